// Switching the interface language while the program runs: the main window and every other open
// window re-label, the navigation pane takes the language's width, and layout files move only
// what no Qt layout places.

#include "app/folders.h"
#include "app/langmodule.h"
#include "ui/app/windowlayout.h"
#include "ui/mainwindow.h"
#include "ui/nav/thinbar.h"
#include "ui/verify/verifyresult.h"
#include "ui_support.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtTest>

namespace {

QStringList menuTitles(TFrmMain& window) {
    QStringList titles;
    for (QAction* action : window.menuBar()->actions())
        if (action->menu())
            titles << action->menu()->title();
    return titles;
}

QStringList tabTexts(const QTabWidget* tabs) {
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

struct Labels {
    QStringList menus;
    QStringList tabs;
    QString open, options, toolOpen, viewType, lifecycleMode, thinBar, verifyTitle;
};

Labels labelsOf(TFrmMain& window) {
    Labels l;
    l.menus = menuTitles(window);
    l.tabs = tabTexts(window.LeftPages());
    l.open = window.Menus().Open->text();
    l.options = window.Menus().Options->text();
    l.toolOpen = window.Menus().TbOpen->text();
    l.viewType = window.statusBar()->findChild<QLabel*>(QStringLiteral("lblViewType"))->text();
    l.lifecycleMode = window.statusBar()->findChild<QLabel*>(QStringLiteral("lblLifecycleMode"))->text();
    l.thinBar = window.NavigationBar()->Caption();
    l.verifyTitle = window.FrmVerifyResult()->windowTitle();
    return l;
}

void saveScreenshot(QWidget* window, const char* name) {
    const QString dir = qEnvironmentVariable("QUELLON_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QTest::qWait(300);
    window->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase() { uitest::UseScratchHomeAndBuildData(m_home); }
    void cleanupTestCase() { SetAppFolderOverride(QString()); }

    void germanAndBackAgain() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.OpenApplication(QStringLiteral(QUELLON_SOURCE_DIR "/samples/eu-demo"), true);
        // A second window that is open while the language changes.
        window.FrmVerifyResult()->show();
        const Labels english = labelsOf(window);
        QCOMPARE(english.menus.first(), QStringLiteral("&File"));
        QCOMPARE(english.viewType, QStringLiteral("Current View"));

        window.ChangeLanguage(QStringLiteral("de"));
        const Labels german = labelsOf(window);
        QCOMPARE(german.menus.first(), QStringLiteral("&Datei"));
        QVERIFY(german.menus.contains(QStringLiteral("&Ansicht")));
        QVERIFY(german.menus.contains(QStringLiteral("&Hilfe")));
        // Every menu title reads differently except the proper name "NeeS".
        for (int i = 0; i < english.menus.size(); ++i)
            if (english.menus.at(i) != QLatin1String("NeeS"))
                QVERIFY2(german.menus.at(i) != english.menus.at(i), qPrintable(english.menus.at(i)));
        QCOMPARE(german.open, QStringLiteral("Antrag/Sequenz ö&ffnen …"));
        QCOMPARE(german.options, QStringLiteral("&Optionen …"));
        QCOMPARE(german.toolOpen, QStringLiteral("Antrag/Sequenz öffnen"));
        QCOMPARE(german.tabs.mid(0, 2), QStringList({"Inhaltsverzeichnis", "Sequenzen"}));
        QCOMPARE(german.viewType, QStringLiteral("Aktuelle Ansicht"));
        QCOMPARE(german.lifecycleMode, QStringLiteral("Expliziter Lebenszyklusmodus"));
        QCOMPARE(german.thinBar, QStringLiteral("Navigationsbereich"));
        QCOMPARE(german.verifyTitle, QStringLiteral("Prüfbericht der Prüfsummen"));
        QTRY_COMPARE(window.NavigationPane()->width(), 466);
        saveScreenshot(&window, "main-window-de");

        window.ChangeLanguage(QStringLiteral("en"));
        const Labels back = labelsOf(window);
        QCOMPARE(back.menus, english.menus);
        QCOMPARE(back.tabs, english.tabs);
        QCOMPARE(back.open, english.open);
        QCOMPARE(back.toolOpen, english.toolOpen);
        QCOMPARE(back.viewType, english.viewType);
        QCOMPARE(back.lifecycleMode, english.lifecycleMode);
        QCOMPARE(back.thinBar, english.thinBar);
        QCOMPARE(back.verifyTitle, english.verifyTitle);
        QTRY_COMPARE(window.NavigationPane()->width(), 386);
        window.FrmVerifyResult()->hide();
        window.close();
    }

    // A layout file places a free control exactly; a control a Qt layout manages only gets the
    // width as its least width, and the layout keeps placing it.
    void layoutFileRespectsQtLayouts() {
        QTemporaryDir app;
        QVERIFY(QDir().mkpath(app.path() + QStringLiteral("/positions/xx")));
        QFile file(app.path() + QStringLiteral("/positions/xx/FrmProbe.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<layout><controls>"
                   "<lblFree height=\"20\" left=\"30\" top=\"40\" width=\"150\"/>"
                   "<lblManaged height=\"25\" left=\"300\" top=\"300\" width=\"222\"/>"
                   "</controls></layout>");
        file.close();
        SetAppFolderOverride(app.path() + QLatin1Char('/'));

        QWidget probe;
        probe.setObjectName(QStringLiteral("FrmProbe"));
        probe.resize(600, 400);
        auto* free = new QLabel(QStringLiteral("free"), &probe);
        free->setObjectName(QStringLiteral("lblFree"));
        auto* holder = new QWidget(&probe);
        holder->setGeometry(0, 100, 600, 100);
        auto* layout = new QVBoxLayout(holder);
        auto* managed = new QLabel(QStringLiteral("managed"), holder);
        managed->setObjectName(QStringLiteral("lblManaged"));
        layout->addWidget(managed);
        probe.show();
        const QPoint managedPos = managed->pos();

        ApplyWindowLayout(&probe, QStringLiteral("xx"));
        QCOMPARE(free->geometry(), QRect(30, 40, 150, 20));
        QCOMPARE(managed->minimumWidth(), 222);
        QCoreApplication::processEvents();
        QCOMPARE(managed->pos(), managedPos);
        SetAppFolderOverride(QStringLiteral(QUELLON_BIN_DIR));
    }
};

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
