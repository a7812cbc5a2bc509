// The viewer's entry: checks the data files, shows the splash, runs the main window.

#include "app/hugepages.h"
#include "app/folders.h"
#include "app/langmodule.h"
#include "app/log.h"
#include "ui/app/messages.h"
#include "ui/app/splash.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

// For the start-up benchmark: prints the wall-clock time of the main window's first paint and quits.
class FirstPaintProbe final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            std::printf("first-paint-ns %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
            // Asked again until it takes: opening a dossier may be running a local event loop.
            auto* again = new QTimer(qApp);
            QObject::connect(again, &QTimer::timeout, qApp, &QCoreApplication::quit);
            again->start(50);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_done = false;
};

} // namespace

int main(int argc, char* argv[]) {
    RestartWithHeapOnHugePages(argv);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QApplication::setApplicationName(QStringLiteral("Quellon"));
    QApplication::setApplicationVersion(GetVersionString());
    QApplication::setDesktopFileName(QStringLiteral("com.tarnwick.Quellon"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/app/quellon.svg")));
    const QStringList arguments = QApplication::arguments();
    if (arguments.contains(QLatin1String("--version"))) {
        std::printf("quellon %s\n", qPrintable(GetVersionString()));
        return 0;
    }
    const bool noSplash = arguments.contains(QLatin1String("--no-splash"));

    TDmLang& lang = DmLang();
    if (const auto refusal = CheckRequiredDataFiles(&lang)) {
        ShowMessageBox(nullptr, QMessageBox::Critical, refusal->text, refusal->caption);
        return 1;
    }

    SetLogFailureHandler([](const QString& text, const QString& caption) {
        // A worker that fails to log must not open a window: the box goes to the window thread.
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [text, caption] { ShowMessageBox(nullptr, QMessageBox::Warning, text, caption); },
                Qt::QueuedConnection);
            return;
        }
        ShowMessageBox(nullptr, QMessageBox::Warning, text, caption);
    });

    const bool hadConfig = QFile::exists(GetConfigFileName());
    // The splash stands only while the main window is being built: a fixed wait would only delay
    // the user.
    std::unique_ptr<TFrmSplash> splash;
    if (!noSplash) {
        splash = std::make_unique<TFrmSplash>();
        splash->show();
        splash->repaint();
        QApplication::processEvents();
    }
    TFrmMain mainWindow(arguments);
    FirstPaintProbe probe;
    if (qEnvironmentVariableIsSet("QUELLON_STARTUP_PROBE"))
        mainWindow.installEventFilter(&probe);
    mainWindow.show();
    splash.reset();

    lang.ChangeApplicationLanguage(mainWindow.ConfigItem.ApplicationLang);
    if (hadConfig) {
        // A configuration from an earlier run: an upgrade may have happened since.
        try {
            mainWindow.RunUpgradeSteps();
        } catch (...) {
            WriteLog(QStringLiteral("Error occured in the upgrade steps"));
        }
    }
    const int rc = QApplication::exec();
    SetLogFailureHandler(nullptr);
    return rc;
}
