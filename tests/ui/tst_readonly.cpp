// The viewer never changes a dossier: every fixture dossier is opened, every view expanded, its
// checksums verified and a few documents opened, and afterwards every file and folder is exactly
// as it was (content, size, modification time) and nothing was added or removed. Every export the
// window offers refuses a file inside the open dossier, also one reached through a link.

#include "app/folders.h"
#include "app/writetarget.h"
#include "model/dmparse.h"
#include "nav/virtualtree.h"
#include "study/studyview.h"
#include "ui/activity/activityview.h"
#include "ui/docs/documentarea.h"
#include "ui/folder/folderviews.h"
#include "ui/mainwindow.h"
#include "ui/nav/treepopup.h"
#include "ui/navtree.h"
#include "ui/open/openwarningsdialog.h"
#include "ui/reports/reportlist.h"
#include "ui/search/searchcontroller.h"
#include "ui/search/searchdialog.h"
#include "ui/search/searchpane.h"
#include "ui/study/studypage.h"
#include "ui/verify/verifycontroller.h"
#include "ui/verify/verifyresult.h"
#include "ui_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

namespace {

// Checks that opening and exploring a dossier writes nothing to it, and that every export refuses
// a target inside it. snapshot records each entry below a root through lstat plus a SHA-256 of
// file content, and differences turns two snapshots into lines marked removed, changed or added.
// Each of the two dossier tests snapshots a copy of a dossier before a main window opens it and
// again after that window is destroyed. The helpers between drive the window: they expand every
// view, verify checksums and wait for the verify controller, open documents, and answer modal
// dialogs through timers that poll for the active modal widget. A last test checks that the
// comparison itself notices each kind of change.
const QString kSource = QStringLiteral(QUELLON_SOURCE_DIR);

// One line per entry below root, hidden ones included: its kind, size, modification time to the
// nanosecond and, for a file, the hash of its content. A folder's time changes when an entry is
// added or removed in it, even when the entry is gone again.
QMap<QString, QString> snapshot(const QString& root) {
    QMap<QString, QString> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // The root itself is listed first, so adding or removing an entry directly in it shows up as a
    // change of its time.
    QStringList paths{root};
    while (it.hasNext())
        paths.append(it.next());
    for (const QString& path : paths) {
        // lstat, unlike stat, describes a link rather than what it points to, so a link is
        // recorded by its own mode together with its target path.
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
            entries.insert(path, QStringLiteral("unreadable"));
            continue;
        }
        // The mode is written in octal and the nanoseconds padded to nine digits, e.g. 5 ns
        // becomes .000000005, so the time reads as one decimal number.
        QString line = QStringLiteral("mode %1 size %2 mtime %3.%4")
                           .arg(st.st_mode, 0, 8)
                           .arg(qint64(st.st_size))
                           .arg(qint64(st.st_mtim.tv_sec))
                           .arg(qint64(st.st_mtim.tv_nsec), 9, 10, QLatin1Char('0'));
        if (S_ISREG(st.st_mode)) {
            QFile f(path);
            QCryptographicHash hash(QCryptographicHash::Sha256);
            // A file that cannot be opened or read gets a fixed marker instead of a hash, so it
            // still compares equal when nothing changed.
            if (f.open(QIODevice::ReadOnly) && hash.addData(&f))
                line += QStringLiteral(" sha256 ") + QString::fromLatin1(hash.result().toHex());
            else
                line += QStringLiteral(" content unreadable");
        } else if (S_ISLNK(st.st_mode)) {
            line += QStringLiteral(" -> ") + QFile::symLinkTarget(path);
        }
        // Keys are relative to the root, e.g. a/doc.txt, so two snapshots of the same tree compare
        // key by key.
        entries.insert(QDir(root).relativeFilePath(path), line);
    }
    return entries;
}

// Walks before for entries that are missing or different in after, then after for entries absent
// from before. QMap iterates in key order, so the lines within each part come sorted. A changed
// line carries both descriptions, old before the arrow and new after it.
QStringList differences(const QMap<QString, QString>& before, const QMap<QString, QString>& after) {
    QStringList out;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            out.append(QStringLiteral("removed: ") + it.key());
        else if (after.value(it.key()) != it.value())
            out.append(QStringLiteral("changed: %1 (%2 -> %3)").arg(it.key(), it.value(), after.value(it.key())));
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (!before.contains(it.key()))
            out.append(QStringLiteral("added: ") + it.key());
    return out;
}

// Every dossier among the fixtures: folders holding sequences (a subfolder with index.xml).
QStringList fixtureDossiers() {
    QStringList found;
    const QStringList tops{kSource + QStringLiteral("/samples"), kSource + QStringLiteral("/tests/fixtures")};
    for (const QString& top : tops) {
        QDirIterator it(top, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString folder = it.next();
            const QStringList subs = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            for (const QString& sub : subs)
                if (QFileInfo(folder + QLatin1Char('/') + sub + QStringLiteral("/index.xml")).isFile()) {
                    found.append(folder);
                    // A folder is listed once, at the first sequence subfolder found.
                    break;
                }
        }
    }
    // Sorting keeps the data rows in a fixed order from run to run.
    found.sort();
    return found;
}

// A null tree is accepted and left alone.
void expandAll(TNavTree* tree) {
    if (!tree)
        return;
    tree->Tree().FullExpand();
    tree->Refresh();
}

// Finds a page of the left tab widget by object name; nullptr when the window has no such page.
QWidget* leftPage(TFrmMain& window, const char* name) {
    return window.LeftPages()->findChild<QWidget*>(QLatin1String(name));
}

// A page counts as shown only if it exists and its tab is visible; a missing page gives false
// before any index is looked up.
bool pageShown(TFrmMain& window, const char* name) {
    QWidget* page = leftPage(window, name);
    return page && window.LeftPages()->isTabVisible(window.LeftPages()->indexOf(page));
}

// Every view the window offers for the open dossier, fully expanded; returns the number of leaves
// of the table of contents.
int expandEveryView(TFrmMain& window) {
    // Both the current and the cumulative contents views are expanded; leaves are counted in the
    // cumulative one, and the current view is restored before the other trees are expanded.
    window.SetTOCViewType(vtCurrentView);
    expandAll(window.TocTree());
    window.SetTOCViewType(vtCumulativeView);
    expandAll(window.TocTree());
    int leaves = 0;
    for (TVirtualNode* n : window.TocTree()->Tree().Nodes())
        if (n->Data().NodeType == ntLeaf)
            ++leaves;
    window.SetTOCViewType(vtCurrentView);
    expandAll(window.SequenceTree());

    // The regulatory activity of every sequence.
    TNavTree* seq = window.SequenceTree();
    // Sequence nodes are collected first and the popup commands run afterwards, so the walk over
    // Nodes() ends before any command runs.
    QList<TVirtualNode*> sequences;
    for (TVirtualNode* n : seq->Tree().Nodes())
        if (n->Data().NodeType == ntSubmission && n->Data().SubmInfo)
            sequences.append(n);
    for (TVirtualNode* n : sequences) {
        seq->FocusNode(n);
        window.PrepareTreePopup(seq);
        QAction* command = window.TreePopup()->Action(TTreePopupItem::RegulatoryActivityView);
        // The command runs only for sequences where the popup shows and enables it.
        if (command->isVisible() && command->isEnabled())
            command->trigger();
    }
    if (TActivityView* activity = window.ActivityView())
        for (int i = 0; i < activity->GroupCount(); ++i)
            expandAll(activity->Tree(i));

    // Studies: outline and category views (the tab builds them when shown).
    if (pageShown(window, "tsStudyView")) {
        TStudyPage* study = window.StudyPage();
        window.LeftPages()->setCurrentWidget(leftPage(window, "tsStudyView"));
        study->View().Outline().FullExpand();
        // The category page, index 1, is made current before its tree is expanded, then the
        // outline page, index 0, is restored.
        study->Pages()->setCurrentIndex(1);
        study->View().Category().FullExpand();
        study->Pages()->setCurrentIndex(0);
    }

    // The folder and NeeS views.
    if (TFolderViews* folders = window.FolderViews()) {
        // Each of the folder and NeeS pages is made current if its tab is shown, so it is built
        // before the trees are expanded.
        for (const char* name : {"tsFolderView", "tsNeeS"})
            if (pageShown(window, name))
                window.LeftPages()->setCurrentWidget(leftPage(window, name));
        folders->Tree(TFolderViews::FolderView).FullExpand();
        folders->Tree(TFolderViews::NeeSView).FullExpand();
    }
    // The first left page is made current again and pending events processed before the count is
    // returned.
    window.LeftPages()->setCurrentIndex(0);
    QCoreApplication::processEvents();
    return leaves;
}

// Verifies the checksums of the whole dossier (the application node of the contents) and waits.
bool verifyAll(TFrmMain& window) {
    // Returns false when the contents tree is empty or VerifyTreeNode reports failure.
    TNavTree* toc = window.TocTree();
    TVirtualNode* app = toc->Tree().GetFirst();
    if (!app)
        return false;
    toc->FocusNode(app);
    // The spy is connected before verification starts, so a Finished emitted during VerifyTreeNode
    // is not lost; wait gives up after 60000 ms, and a signal already caught still counts through
    // isEmpty.
    QSignalSpy finished(window.VerifyController(), &TVerifyController::Finished);
    if (!window.VerifyTreeNode(toc))
        return false;
    return finished.wait(60000) || !finished.isEmpty();
}

// Opens up to count documents of the contents, each in its own tab.
int openDocuments(TFrmMain& window, int count) {
    // Only leaves whose url names an existing file are candidates, so a dossier without document
    // files opens none; a negative result from OpenDocFile counts as not opened, and fewer than
    // count come back when candidates run out.
    int opened = 0;
    QList<TVirtualNode*> leaves;
    for (TVirtualNode* n : window.TocTree()->Tree().Nodes())
        if (n->Data().NodeType == ntLeaf && n->Data().LeafInfo && QFileInfo(n->Data().LeafInfo->url).isFile())
            leaves.append(n);
    for (TVirtualNode* n : leaves) {
        if (opened == count)
            break;
        if (window.DocumentArea()->OpenDocFile(&n->Data(), true) >= 0)
            ++opened;
    }
    QTest::qWait(200); // documents render in the background
    return opened;
}


// Clicks the export button of the next modal dialog once it shows (the dialog the command opens),
// then closes it.
void exportFromModal(QAction* command, const char* button = "btnExport") {
    // The timer is started before trigger() because the command shows its dialog modally and
    // trigger() returns only once it closes. Every 20 ms inside that modal loop the timer looks
    // for a visible modal dialog, stops itself, clicks the named button only if it exists and is
    // enabled, then rejects the dialog so that trigger() returns.
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&timer, button] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer.stop();
        if (auto* b = dialog->findChild<QPushButton*>(QLatin1String(button)); b && b->isEnabled())
            b->click();
        dialog->reject();
    });
    timer.start();
    command->trigger();
}

// "Search > Table of Contents..." for text; true once the search ended with results.
bool searchThroughMenu(TFrmMain& window, const QString& text) {
    // Same polling as exportFromModal: the timer fills the contents search box of the modal search
    // dialog and clicks Search, rejecting the dialog only if the click left it open. A dialog
    // result other than Accepted gives false; otherwise the search is awaited for up to 20000 ms
    // and must leave at least one top-level item in the contents list.
    TSearchController* search = window.SearchController();
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&timer, &text] {
        auto* dialog = qobject_cast<TfrmSearch*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer.stop();
        dialog->TocSearchBox()->setText(text);
        dialog->findChild<QPushButton*>(QStringLiteral("btnSearch"))->click();
        if (dialog->isVisible())
            dialog->reject();
    });
    timer.start();
    window.Menus().SearchTOC->trigger();
    if (search->Dialog()->result() != QDialog::Accepted)
        return false;
    return QTest::qWaitFor([search] { return !search->IsSearching(); }, 20000) &&
           search->Pane()->TocList()->topLevelItemCount() > 0;
}

} // namespace

class TestReadOnly : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase() { uitest::UseScratchHomeAndBuildData(m_home); }
    // The export file chooser is reset along with the folder override, so no chooser set by a test
    // outlives the run.
    void cleanupTestCase() {
        SetExportFileChooser({});
        SetAppFolderOverride(QString());
    }

    // One row per fixture dossier, named by its path below the source folder. Both samples must be
    // among them, so a fixture search that finds nothing cannot pass unnoticed. A last row opens a
    // module folder of the EU sample, which must be read as NeeS.
    void openingChangesNothing_data() {
        QTest::addColumn<QString>("dossier");
        QTest::addColumn<bool>("nees");
        const QStringList dossiers = fixtureDossiers();
        QVERIFY(dossiers.contains(kSource + QStringLiteral("/samples/eu-demo")));
        QVERIFY(dossiers.contains(kSource + QStringLiteral("/samples/us-demo")));
        for (const QString& d : dossiers)
            QTest::newRow(qPrintable(QDir(kSource).relativeFilePath(d))) << d << false;
        // A folder without backbones, read as NeeS.
        QTest::newRow("samples/eu-demo/0000/m1 (NeeS)") << kSource + QStringLiteral("/samples/eu-demo/0000/m1") << true;
    }

    // The dossier is a copy with a hidden file and folder added, so the listing covers those too.
    void openingChangesNothing() {
        QFETCH(QString, dossier);
        QFETCH(bool, nees);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        // The copy keeps the dossier's folder name inside a temporary folder, so the fixtures
        // themselves are never opened.
        const QString copy = tmp.filePath(QFileInfo(dossier).fileName());
        uitest::CopyTree(dossier, copy);
        {
            QFile hidden(copy + QStringLiteral("/.hidden-note"));
            QVERIFY(hidden.open(QIODevice::WriteOnly));
            hidden.write("kept as it is\n");
            QVERIFY(QDir().mkpath(copy + QStringLiteral("/.meta")));
            QFile inner(copy + QStringLiteral("/.meta/state"));
            QVERIFY(inner.open(QIODevice::WriteOnly));
            inner.write("1");
        }
        // The snapshot is taken after the extra files are written and closed, and must list both
        // hidden entries.
        const QMap<QString, QString> before = snapshot(copy);
        QVERIFY(before.contains(QStringLiteral(".hidden-note")));
        QVERIFY(before.contains(QStringLiteral(".meta/state")));

        {
            // The window lives in its own block, so it is destroyed before the second snapshot.
            TFrmMain window({QStringLiteral("quellon")});
            window.resize(1200, 720);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.OpenApplication(copy, true);
            QCoreApplication::processEvents();
            // The dossier must be read as NeeS exactly when the row says so.
            QCOMPARE(window.DmParse->BackboneInfoManager.BackboneType == btNeeS, nees);
            const int leaves = expandEveryView(window);
            if (!nees) {
                // Verification and opening documents run only for dossiers with backbones;
                // verifyAll's result is not required here.
                verifyAll(window);
                const int opened = openDocuments(window, 3);
                // The small fixtures may hold no document files; the samples do, and must open some.
                if (dossier.startsWith(kSource + QStringLiteral("/samples/"))) {
                    QVERIFY2(leaves > 0, qPrintable(copy));
                    QVERIFY(opened > 0);
                }
            }
            window.close();
        }
        // Pending events are processed once more after the window is gone, so they run before the
        // second snapshot.
        QCoreApplication::processEvents();

        const QStringList changed = differences(before, snapshot(copy));
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
    }

    // Each export the window offers, through its button or menu item, with a file inside the open
    // dossier chosen: refused with the message that names the rule, the dossier left as it was.
    // The same command with a file outside the dossier writes it, so the choice reached the export.
    void exportsIntoDossierRefused_data() {
        // Each row is named by its command, read back through currentDataTag, and gives the sample
        // dossier and an ending the export writes.
        QTest::addColumn<QString>("dossier");
        QTest::addColumn<QString>("ending"); // one the export writes
        QTest::newRow("table of contents") << "eu-demo" << ".txt";
        QTest::newRow("chronology") << "eu-demo" << ".txt";
        QTest::newRow("tracking table") << "eu-demo" << ".txt";
        QTest::newRow("regulatory activities") << "eu-demo" << ".html";
        QTest::newRow("section attributes") << "eu-demo" << ".html";
        QTest::newRow("studies") << "us-demo" << ".html";
        QTest::newRow("search results") << "eu-demo" << ".txt";
        QTest::newRow("verification report") << "eu-demo" << ".txt";
        QTest::newRow("open warnings") << "eu-demo" << ".txt";
    }
    void exportsIntoDossierRefused() {
        QFETCH(QString, dossier);
        QFETCH(QString, ending);
        const QString command = QString::fromLatin1(QTest::currentDataTag());
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        // The copy is named dossier and sits next to a folder outside it, which holds the link and
        // the one export that is allowed.
        const QString copy = tmp.filePath(QStringLiteral("dossier"));
        uitest::CopyTree(kSource + QStringLiteral("/samples/") + dossier, copy);
        const QString outside = tmp.filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(outside));
        // The first sequence's checksum file stands as an existing dossier document, both as the
        // link's target and as a direct target.
        const QString checksums = copy + QStringLiteral("/0000/index-md5.txt");
        QVERIFY(QFileInfo(checksums).isFile());
        // Made now, outside the dossier, leading to one of its documents.
        const QString link = outside + QStringLiteral("/link") + ending;
        QVERIFY(QFile::link(checksums, link));
        // what labels failure messages; path is the file the chooser answers with.
        struct Target {
            const char* what;
            QString path;
        };
        std::vector<Target> targets = {
            {"new file in a sequence folder", copy + QStringLiteral("/0001/export") + ending},
            {"new file in the dossier folder", copy + QStringLiteral("/export") + ending},
            {"link to a dossier document", link},
        };
        // Only an export that writes text may be offered the checksum file's own name.
        if (ending == QLatin1String(".txt"))
            targets.push_back({"checksum file", checksums});
        // The link lies outside the copy, so it is not in the snapshot; it is checked on its own
        // at the end.
        const QMap<QString, QString> before = snapshot(copy);

        {
            TFrmMain window({QStringLiteral("quellon")});
            window.resize(1200, 720);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.OpenApplication(copy, true);
            QCoreApplication::processEvents();
            QVERIFY(window.TocTree()->Tree().GetFirst());

            // Each branch stores a command that asks for a file once; the search and the
            // verification run here, outside the command, so only the export itself is repeated
            // for each target.
            std::function<void()> exportCommand;
            if (command == QLatin1String("table of contents")) {
                // The contents export comes from the tree popup with the application node focused.
                exportCommand = [&window] {
                    TNavTree* toc = window.TocTree();
                    toc->FocusNode(toc->Tree().GetFirst());
                    window.PrepareTreePopup(toc);
                    window.TreePopup()->Action(TTreePopupItem::ExportTOC)->trigger();
                };
            } else if (command == QLatin1String("chronology")) {
                exportCommand = [&window] { exportFromModal(window.Menus().Chronology); };
            } else if (command == QLatin1String("tracking table")) {
                exportCommand = [&window] { exportFromModal(window.Menus().TrackingTable); };
            } else if (command == QLatin1String("regulatory activities")) {
                exportCommand = [&window] { exportFromModal(window.Menus().RegulatoryActivities); };
            } else if (command == QLatin1String("section attributes")) {
                exportCommand = [&window] { exportFromModal(window.Menus().SectionAttributes); };
            } else if (command == QLatin1String("studies")) {
                exportCommand = [&window] { exportFromModal(window.Menus().Studies); };
            } else if (command == QLatin1String("search results")) {
                // The search must end with results, so the pane's export button has something to
                // write.
                QVERIFY(searchThroughMenu(window, QStringLiteral("specification")));
                exportCommand = [&window] {
                    window.SearchController()->Pane()->findChild<QPushButton*>(QStringLiteral("btnExportSearch"))->click();
                };
            } else if (command == QLatin1String("verification report")) {
                QVERIFY(verifyAll(window));
                // The report window is taken from the controller after the menu item shows it, and
                // is closed after each export.
                exportCommand = [&window] {
                    window.Menus().VerificationReport->trigger();
                    TFrmVerifyResult* report = window.VerifyController()->Window();
                    QVERIFY(report->isVisible());
                    report->findChild<QPushButton*>(QStringLiteral("btnExport"))->click();
                    report->close();
                };
            } else {
                // A fresh warnings dialog with one warning line is built on each run; its Save As
                // button is the export.
                exportCommand = [&window] {
                    TFrmOpenSubmErrorInfo warnings({QStringLiteral("0009: the backbone could not be read")}, true,
                                                   &window);
                    warnings.show();
                    warnings.findChild<QPushButton*>(QStringLiteral("btnSaveAs"))->click();
                };
            }

            // Runs the command with file chosen; true when the file was asked for once.
            const auto exportTo = [&](const QString& file) {
                int asked = 0;
                SetExportFileChooser([&](const QString&, const QStringList&) {
                    ++asked;
                    return file;
                });
                exportCommand();
                SetExportFileChooser({});
                return asked == 1;
            };
            for (const Target& t : targets) {
                // WriteTargetRefusal computes the message for the path, which must name both the
                // chosen path and the dossier folder in native separators; after the export,
                // LastExportRefusal must equal it.
                const QString expected = WriteTargetRefusal(t.path);
                QVERIFY2(expected.contains(QDir::toNativeSeparators(t.path)) &&
                             expected.contains(QDir::toNativeSeparators(copy)),
                         qPrintable(QLatin1String(t.what) + QStringLiteral(": ") + expected));
                QVERIFY2(exportTo(t.path), t.what);
                QVERIFY2(LastExportRefusal() == expected, qPrintable(QLatin1String(t.what) + QStringLiteral(": ") +
                                                                      LastExportRefusal()));
            }
            // A file outside the dossier must then be written non-empty with no refusal recorded,
            // which shows the chosen file really reached the export.
            const QString written = outside + QStringLiteral("/export") + ending;
            QVERIFY(exportTo(written));
            QVERIFY2(LastExportRefusal().isEmpty(), qPrintable(LastExportRefusal()));
            QVERIFY2(QFileInfo(written).size() > 0, qPrintable(written));
            window.close();
        }
        QCoreApplication::processEvents();

        // The link must still point at the checksum file, and the dossier must match the snapshot
        // taken before the window opened.
        QCOMPARE(QFile::symLinkTarget(link), checksums);
        const QStringList changed = differences(before, snapshot(copy));
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
    }

    // The comparison itself sees each kind of change.
    void snapshotSeesEveryChange() {
        // Each case runs in a fresh folder holding a/doc.txt with abc, applies one change and
        // needs some difference line containing expected.
        struct Change {
            const char* what;
            std::function<void(const QString&)> apply;
            const char* expected;
        };
        const auto write = [](const QString& path, const QByteArray& content) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        };
        // expected is matched as a substring, so changed: a ( catches a change to the folder a
        // itself; bcd has the same size as abc, so only the hash can tell them apart.
        const std::vector<Change> changes = {
            {"content, same size", [&](const QString& r) { write(r + "/a/doc.txt", "bcd"); }, "changed: a/doc.txt"},
            {"added hidden file", [&](const QString& r) { write(r + "/a/.cache", "x"); }, "added: a/.cache"},
            {"removed file", [](const QString& r) { QFile::remove(r + "/a/doc.txt"); }, "removed: a/doc.txt"},
            {"added and removed again",
             [&](const QString& r) {
                 // The file is gone again before the second snapshot, so only the folder's time
                 // can show that it was there.
                 write(r + "/a/tmp", "x");
                 QFile::remove(r + "/a/tmp");
             },
             "changed: a ("},
            {"modification time only",
             [](const QString& r) {
                 // Only the modification time is set; size and content stay as they were.
                 QFile f(r + "/a/doc.txt");
                 QVERIFY(f.open(QIODevice::ReadWrite));
                 QVERIFY(f.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
             },
             "changed: a/doc.txt"},
        };
        for (const Change& c : changes) {
            QTemporaryDir tmp;
            QVERIFY(QDir().mkpath(tmp.filePath(QStringLiteral("a"))));
            write(tmp.filePath(QStringLiteral("a/doc.txt")), "abc");
            // The folder's time is set in the past, so adding an entry now is bound to change it.
            const struct timespec past[2] = {{978307200, 0}, {978307200, 0}};
            // The first timespec sets the access time and the second the modification time of the
            // folder a.
            QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(tmp.filePath(QStringLiteral("a"))).constData(), past, 0) ==
                    0);
            const QMap<QString, QString> before = snapshot(tmp.path());
            c.apply(tmp.path());
            const QStringList found = differences(before, snapshot(tmp.path()));
            QVERIFY2(!found.filter(QLatin1String(c.expected)).isEmpty(),
                     qPrintable(QLatin1String(c.what) + QStringLiteral(": ") + found.join(QLatin1Char('\n'))));
        }
    }
};

QTEST_MAIN(TestReadOnly)
#include "tst_readonly.moc"
