// The viewer's entry: checks the data files, shows the splash, runs the main window.

#include "app/folders.h"
#include "app/langmodule.h"
#include "app/log.h"
#include "ui/app/messages.h"
#include "ui/app/splash.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QApplication::setApplicationName(QStringLiteral("Quellon"));
    QApplication::setApplicationVersion(GetVersionString());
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
    TFrmMain mainWindow(arguments);
    mainWindow.hide();

    if (!noSplash) {
        TFrmSplash splash;
        splash.show();
        splash.repaint();
        QEventLoop wait;
        QTimer::singleShot(2000, &wait, &QEventLoop::quit);
        wait.exec();
        splash.hide();
    }
    mainWindow.show();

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
