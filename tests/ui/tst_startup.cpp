// Start-up of the viewer: refusal without data files, the main window, and language strings on widgets.

#include "app/folders.h"
#include "app/langmodule.h"
#include "app/settings.h"
#include "ui/app/formstrings.h"
#include "ui/mainwindow.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Copies every regular file under from into to at the same relative path, leaving out the single
// file whose path relative to from equals skipRelative. It returns false at the first failed copy
// and true otherwise, including when from holds no files. QFile::copy refuses to overwrite an
// existing file, so the target is expected to be a fresh directory.
bool copyTree(const QString& from, const QString& to, const QString& skipRelative) {
    // QDir::Files with Subdirectories yields files at every depth but never directories, so empty
    // source folders are not recreated.
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        // The relative path uses forward slashes, for example "system/US-NodeTitle.xml", which is
        // the form the data rows below pass as skipRelative.
        const QString rel = QDir(from).relativeFilePath(src);
        if (rel == skipRelative)
            continue;
        const QString dst = to + QLatin1Char('/') + rel;
        // QFile::copy does not create missing folders, so the parent chain of each target is made
        // first.
        QDir().mkpath(QFileInfo(dst).absolutePath());
        if (!QFile::copy(src, dst))
            return false;
    }
    return true;
}

} // namespace

// Start-up checks: a separate process that must refuse to run when one data file is missing, the
// main window built in this process with a folder argument, and language strings applied to a
// hand-built form by object name.
class TestStartup : public QObject {
    Q_OBJECT
private:
    // Scratch home for the whole run, removed when the test object is destroyed. Its path is used
    // as XDG_DATA_HOME so nothing is written to the real user data folder.
    QTemporaryDir m_home;

private Q_SLOTS:
    // Runs once before every test function, so windows built later in this process see both
    // variables. The child processes started below get their own XDG_DATA_HOME.
    void initTestCase() {
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8() + "/xdg");
        qputenv("QUELLON_NO_DIALOGS", "1");
    }

    // Each row gives the file to leave out, as a path relative to the data folder, and the text
    // expected on standard error. "%1" stands for the install folder and is filled in by the test;
    // a row without it is compared as written.
    void refusesWithoutDataFile_data() {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("message");
        QTest::newRow("node titles") << QStringLiteral("system/US-NodeTitle.xml")
                                     << QStringLiteral("'US-NodeTitle.xml' does not exist in '%1/system/' . The "
                                                       "program will be terminated.");
        QTest::newRow("section filter")
            << QStringLiteral("system/SectionFilterSettingsFile/JP_FiltersSettings.xml")
            << QStringLiteral("'JP_FiltersSettings.xml' does not exist in '%1/system/SectionFilterSettingsFile/' . "
                              "The program will be terminated.");
        QTest::newRow("language") << QStringLiteral("languages/language_en.xml")
                                  << QStringLiteral("The default language file (language_en.xml) does not exist. The "
                                                    "program will be terminated.");
    }

    // Builds an install folder that lacks one data file, copies the executable into it and runs
    // it, expecting exit code 1 and the refusal text. The expected text names install.path(), so
    // the run must use the copied executable for the data to be looked up in that folder.
    void refusesWithoutDataFile() {
        QFETCH(QString, missing);
        QFETCH(QString, message);
        QTemporaryDir install;
        QVERIFY(copyTree(QStringLiteral(QUELLON_DATA_DIR), install.path(), missing));
        const QString exe = install.filePath(QStringLiteral("quellon"));
        QVERIFY(QFile::copy(QStringLiteral(QUELLON_BIN_DIR "/quellon"), exe));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child start without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A subfolder of its own, so the config check at the end only sees what this child could
        // have written.
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path() + QStringLiteral("/refusal"));
        p.setProcessEnvironment(env);
        p.start(exe, {QStringLiteral("--no-splash")});
        // Waits at most 30 seconds; a child that is still running by then fails the check.
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        // For the node titles row, "'%1/system/'" becomes the install path followed by "/system/".
        const QString expected = message.contains(QLatin1String("%1")) ? message.arg(install.path()) : message;
        // On failure the whole standard error output is printed.
        QVERIFY2(err.contains(expected), qPrintable(err));
        // No main window came up, so nothing was configured or logged.
        QVERIFY(!QFileInfo::exists(m_home.path() + QStringLiteral("/refusal/Tarnwick/LumivexQuellonR42/config.xml")));
    }

    void mainWindowStartsAndOpensTheArgumentFolder() {
        // Data files now come from the build data folder instead of next to the test executable.
        SetAppFolderOverride(QStringLiteral(QUELLON_DATA_DIR));
        QTemporaryDir dossier;
        // Arguments in argv order: the program name, a flag, then the folder to open.
        TFrmMain window({QStringLiteral("quellon"), QStringLiteral("--no-splash"), dossier.path()});
        // Before show() the folder is only pending, and it is already made absolute.
        QCOMPARE(window.PendingOpenFolder(), QFileInfo(dossier.path()).absoluteFilePath());
        // Set before show() so that the opening has two existing entries to push down.
        window.ConfigItem.ReopenList = {QStringLiteral("/data/one"), QStringLiteral("/data/two")};
        window.show();
        // The folder is opened after show(), through the event loop, so the check polls until the
        // request arrives.
        QTRY_COMPARE(window.LastOpenRequest(), QFileInfo(dossier.path()).absoluteFilePath());
        QCOMPARE(window.windowTitle(), DmLang().GetCommonStr(QStringLiteral("application.title")));
        // Guards against both sides of the comparison above being empty.
        QVERIFY(!window.windowTitle().isEmpty());

        // The opened folder went to the front of the recent list, and the File menu lists it first,
        // before the closing separator and Exit.
        const QString opened = QFileInfo(dossier.path()).absoluteFilePath();
        QCOMPARE(window.ConfigItem.ReopenList,
                 QStringList({opened, QStringLiteral("/data/one"), QStringLiteral("/data/two")}));
        QMenu* file = window.findChild<QMenu*>(QStringLiteral("miFile"));
        QVERIFY(file);
        const QList<QAction*> actions = file->actions();
        QCOMPARE(actions.last()->objectName(), QStringLiteral("miExit"));
        // The menu ends "&1. <opened>", "&2. /data/one", "&3. /data/two", a separator, then Exit.
        // Counted from the end, Exit is last, "&3." is third from the end and "&1." is fifth.
        QCOMPARE(actions.at(actions.size() - 3)->text(), QStringLiteral("&3. /data/two"));
        QCOMPARE(actions.at(actions.size() - 5)->text(), QStringLiteral("&1. ") + opened);
        // An empty folder has no backbone and fails the NeeS test: only the folder view shows.
        QTabWidget* pages = window.LeftPages();
        // Each tab page is found by its object name, and its index is then used to ask for tab
        // visibility.
        QVERIFY(pages->isTabVisible(pages->indexOf(pages->findChild<QWidget*>(QStringLiteral("tsFolderView")))));
        QVERIFY(!pages->isTabVisible(pages->indexOf(pages->findChild<QWidget*>(QStringLiteral("tsNeeS")))));
        QVERIFY(!pages->isTabVisible(pages->indexOf(pages->findChild<QWidget*>(QStringLiteral("tsTOC")))));
        // Rebuilding does not duplicate the entries.
        window.RebuildReopenMenu();
        // Compared with the action count taken before the rebuild.
        QCOMPARE(file->actions().size(), actions.size());
        // Captions come from the language file.
        QAction* open = window.findChild<QAction*>(QStringLiteral("miOpen"));
        QVERIFY(open);
        // The lookup takes the form name, the component name and the attribute name.
        QCOMPARE(open->text(), DmLang().GetFormStr(QStringLiteral("FrmMain"), QStringLiteral("miOpen"),
                                                   QStringLiteral("Caption")));
        window.close();
        SetAppFolderOverride(QString());
    }

    // Writes a minimal language file into a temporary install, loads it into a local TDmLang and
    // applies it to a hand-built form. Each widget is matched by object name against the category
    // named after the form.
    void formStringsApplyByObjectName() {
        QTemporaryDir install;
        QDir(install.path()).mkpath(QStringLiteral("languages"));
        QFile f(install.filePath(QStringLiteral("languages/language_en.xml")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // "&amp;" becomes "&" once the XML is parsed. acDo uses the lower-case attribute
        // "caption", and the check on it below shows that the attribute name is matched regardless
        // of case.
        f.write(R"(<language><category name="common"/>
<category name="FrmTest" caption="Test Window">
  <string componentname="lblName" attrname="Caption">Name:</string>
  <string componentname="lblName" attrname="Hint">The name</string>
  <string componentname="tvList" attrname="Strings">First|Second|</string>
  <string componentname="cbChoice" attrname="Strings">a|b|c</string>
  <string componentname="cbEmpty" attrname="Strings"></string>
  <string componentname="btnOK" attrname="Caption">&amp;OK</string>
  <string componentname="tsPage" attrname="Caption">Page title</string>
  <string componentname="acDo" attrname="caption">&amp;Do it</string>
  <string componentname="acDo" attrname="Hint">Does it</string>
</category></language>)");
        f.close();
        // Makes the language file be read from the temporary install.
        SetAppFolderOverride(install.path());
        TSettings settings;
        // Names the category of common strings; here it is the empty "common" category of the
        // file.
        settings.LanguageCategoryCommon = QStringLiteral("common");
        TDmLang lang;
        lang.SetSettings(&settings);
        // Loads languages/language_en.xml from the overridden folder.
        lang.ChangeApplicationLanguage(QStringLiteral("en"));

        QWidget form;
        // The form's object name selects the "FrmTest" category, and that category's caption
        // becomes the window title.
        form.setObjectName(QStringLiteral("FrmTest"));
        auto* layout = new QVBoxLayout(&form);
        auto* label = new QLabel(QStringLiteral("x"), &form);
        label->setObjectName(QStringLiteral("lblName"));
        layout->addWidget(label);
        auto* tree = new QTreeWidget(&form);
        tree->setObjectName(QStringLiteral("tvList"));
        tree->setHeaderLabels({QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3")});
        layout->addWidget(tree);
        auto* combo = new QComboBox(&form);
        combo->setObjectName(QStringLiteral("cbChoice"));
        combo->addItem(QStringLiteral("old"));
        layout->addWidget(combo);
        auto* empty = new QComboBox(&form);
        empty->setObjectName(QStringLiteral("cbEmpty"));
        empty->addItem(QStringLiteral("kept"));
        layout->addWidget(empty);
        auto* button = new QPushButton(QStringLiteral("ok"), &form);
        button->setObjectName(QStringLiteral("btnOK"));
        layout->addWidget(button);
        auto* tabs = new QTabWidget(&form);
        // The page has no parent until addTab reparents it. Its tab text is then matched through
        // the page's own object name.
        auto* page = new QWidget();
        page->setObjectName(QStringLiteral("tsPage"));
        tabs->addTab(page, QStringLiteral("old"));
        layout->addWidget(tabs);
        // The action is only a QObject child of the form, not a widget in the layout, and it still
        // receives its caption and hint.
        auto* action = new QAction(QStringLiteral("x"), &form);
        action->setObjectName(QStringLiteral("acDo"));

        ChangeFormDisplayStrings(&form, lang);
        QCOMPARE(form.windowTitle(), QStringLiteral("Test Window"));
        QCOMPARE(label->text(), QStringLiteral("Name:"));
        QCOMPARE(label->toolTip(), QStringLiteral("The name"));
        // Two names each followed by "|" on three columns: the third keeps its title.
        QCOMPARE(tree->headerItem()->text(0), QStringLiteral("First"));
        QCOMPARE(tree->headerItem()->text(1), QStringLiteral("Second"));
        QCOMPARE(tree->headerItem()->text(2), QStringLiteral("c3"));
        // The old item is replaced by the three listed ones, a, b and c.
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(2), QStringLiteral("c"));
        // An empty Strings value leaves the existing items alone.
        QCOMPARE(empty->itemText(0), QStringLiteral("kept"));
        QCOMPARE(button->text(), QStringLiteral("&OK"));
        QCOMPARE(tabs->tabText(0), QStringLiteral("Page title"));
        QCOMPARE(action->text(), QStringLiteral("&Do it"));
        QCOMPARE(action->toolTip(), QStringLiteral("Does it"));
        SetAppFolderOverride(QString());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
