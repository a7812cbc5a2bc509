// Commands of the main window given as a user gives them (menu items, popup items, keys, a drop):
// the search after the dossier changed, "Cross-references...", the revisions of the study and
// activity views, the document-tab keys, the export names, the tabs of the navigation pane and the
// verification report's status line.

#include "model/dmparse.h"
#include "nav/virtualtree.h"
#include "search/searchresults.h"
#include "study/studyview.h"
#include "ui/activity/activityview.h"
#include "ui/docs/documentarea.h"
#include "ui/docs/docviewer.h"
#include "ui/mainwindow.h"
#include "ui/nav/treemodel.h"
#include "ui/nav/treepopup.h"
#include "ui/navtree.h"
#include "app/options.h"
#include "ui/reports/reportlist.h"
#include "ui/revisions/submissionhistory.h"
#include "ui/search/searchcontroller.h"
#include "ui/search/searchdialog.h"
#include "ui/search/searchpane.h"
#include "ui/study/studypage.h"
#include "ui/verify/verifyresult.h"
#include "ui/xref/referrencedsf.h"
#include "ui_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

namespace {

const QString kSamples = QStringLiteral(QUELLON_SOURCE_DIR "/samples");
const QString kFixtures = QStringLiteral(QUELLON_SOURCE_DIR "/tests/fixtures");

// The first node of tree that pred accepts, filling lazy nodes (but not studies) on the way.
template <class Pred> TVirtualNode* findNode(TVirtualTree& tree, Pred pred) {
    for (TVirtualNode* n = tree.GetFirst(); n; n = tree.GetNext(n)) {
        if (pred(n->Data()))
            return n;
        const TNodeType type = n->Data().NodeType;
        if (n->HasUnloadedChildren() && type != ntSTFCompositeSection && type != ntSTFSection)
            tree.InitChildren(n);
    }
    return nullptr;
}

TVirtualNode* leafTitled(TVirtualTree& tree, const QString& title) {
    return findNode(tree, [&](const TItemNodeInfo& d) {
        return d.NodeType == ntLeaf && d.LeafInfo && d.LeafInfo->title == title;
    });
}

TVirtualNode* sequenceNode(TVirtualTree& tree, const QString& number) {
    return findNode(tree, [&](const TItemNodeInfo& d) {
        return d.NodeType == ntSubmission && d.SubmInfo && d.SubmInfo->SequenceNumber == number;
    });
}

// Answers the next modal dialog of the given class once it shows, then waits for it to close.
template <class Dialog, class Answer> void answerModal(QAction* command, Answer answer) {
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&timer, &answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer.stop();
        answer(dialog);
        if (dialog->isVisible())
            dialog->reject(); // the checks after the command fail instead of hanging
    });
    timer.start();
    command->trigger();
}

} // namespace

class TestCommands : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
    QTemporaryDir m_tmp;

    // "Search > Table of Contents...", the text typed, "Search" clicked; true once the search ended.
    static bool searchThroughMenu(TFrmMain& window, const QString& text) {
        TSearchController* search = window.SearchController();
        answerModal<TfrmSearch>(window.Menus().SearchTOC, [&](TfrmSearch* dialog) {
            dialog->TocSearchBox()->setText(text);
            dialog->findChild<QPushButton*>(QStringLiteral("btnSearch"))->click();
        });
        if (search->Dialog()->result() != QDialog::Accepted)
            return false;
        return QTest::qWaitFor([search] { return !search->IsSearching(); }, 20000);
    }

    static QStringList hits(TFrmMain& window) {
        QStringList rows;
        QTreeWidget* list = window.SearchController()->Pane()->TocList();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows << list->topLevelItem(i)->text(2) + QLatin1Char(' ') + list->topLevelItem(i)->text(3);
        return rows;
    }

private Q_SLOTS:
    void initTestCase() { uitest::UseScratchHomeAndBuildData(m_home); }
    void cleanupTestCase() {
        SetExportFileChooser({});
        SetAppFolderOverride(QString());
    }

    // The dialog is filled for the dossier open now: a search in a dossier of other sequences
    // (only 0001) does not keep later searches away from sequence 0000, nor do the sequences an
    // added sequence joins. The rows of the earlier dossier leave the results pane with it.
    void searchFollowsTheOpenDossier_data() {
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("another application") << QStringLiteral("application") << QStringLiteral("clinical overview")
                                             << QStringLiteral("0000 Clinical overview");
        QTest::newRow("a single sequence") << QStringLiteral("sequence") << QStringLiteral("clinical overview")
                                           << QStringLiteral("0000 Clinical overview");
        QTest::newRow("a sequence added") << QStringLiteral("added") << QStringLiteral("specification (final)")
                                          << QStringLiteral("0002 Specification (final)");
    }
    void searchFollowsTheOpenDossier() {
        QFETCH(QString, then);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QTemporaryDir tmp;
        const QString us = tmp.path() + QStringLiteral("/us-demo");
        const QString added = tmp.path() + QStringLiteral("/in-progress/0002");
        uitest::CopyTree(kSamples + QStringLiteral("/us-demo"), us);
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        if (then == QLatin1String("added")) {
            // The application holds 0000 and 0001 when first searched; 0002 is added afterwards.
            QVERIFY(QDir().mkpath(tmp.path() + QStringLiteral("/in-progress")));
            QVERIFY(QDir().rename(us + QStringLiteral("/0002"), added));
            QVERIFY(QDir(us + QStringLiteral("/0003")).removeRecursively());
            window.OpenApplication(us, true);
        } else {
            // Another application whose only sequence is 0001.
            const QString other = tmp.path() + QStringLiteral("/other");
            uitest::CopyTree(us + QStringLiteral("/0001"), other + QStringLiteral("/0001"));
            window.OpenApplication(other, true);
        }
        QVERIFY(searchThroughMenu(window, QStringLiteral("clinical overview")));
        QVERIFY2(!hits(window).isEmpty(), "the first dossier has a hit");

        if (then == QLatin1String("application"))
            window.OpenApplication(us, true);
        else if (then == QLatin1String("sequence"))
            window.OpenApplication(us + QStringLiteral("/0000"), true);
        else
            window.AddInprogressSequence(added);
        QCOMPARE(window.SearchController()->Pane()->TocList()->topLevelItemCount(), 0);
        QVERIFY(window.SearchController()->Results().TocRows.empty());
        QCOMPARE(window.BottomPages()->tabText(0), QStringLiteral("Search Results"));

        QVERIFY(searchThroughMenu(window, text));
        QVERIFY2(hits(window).contains(expected), qPrintable(hits(window).join(u'\n')));
        for (const TSearchResultRow& row : window.SearchController()->Results().TocRows)
            QVERIFY(row.Node);
    }

    // Rebuilding the trees (the options' rebuild) empties the pane: no row is left without its node.
    void rebuiltTreeEmptiesTheResults() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(kSamples + QStringLiteral("/us-demo"), true);
        QVERIFY(searchThroughMenu(window, QStringLiteral("specification")));
        QVERIFY(!hits(window).isEmpty());
        TOptionsChanges changes;
        changes.Rebuild = true;
        window.ApplyStoredOptions(changes);
        QTRY_COMPARE(window.SearchController()->Pane()->TocList()->topLevelItemCount(), 0);
        QVERIFY(window.SearchController()->Results().TocRows.empty());
    }

    // "Report > Cross-references..." follows the focused node: a leaf whose file another sequence
    // shares, yes; a leaf of its own file, no; a sequence (its leaves' shared files), yes.
    void crossReferencesCommandFollowsTheFocus() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(kFixtures + QStringLiteral("/xref/app"), true);
        QAction* command = window.Menus().CrossReferences;
        TNavTree* seq = window.SequenceTree();
        window.LeftPages()->setCurrentWidget(window.LeftPages()->findChild<QWidget*>(QStringLiteral("tsSequences")));
        // Both sequences filled, as a reviewer opening them does; each filled sequence is checked.
        QVERIFY(!findNode(seq->Tree(), [](const TItemNodeInfo&) { return false; }));
        TVirtualNode* shared = leafTitled(seq->Tree(), QStringLiteral("Overview"));
        TVirtualNode* solo = leafTitled(seq->Tree(), QStringLiteral("Solo"));
        QVERIFY(shared && solo);
        // The marks come from a background check.
        QVERIFY(QTest::qWaitFor([&] { return shared->Data().LeafInfo->referSameFile; }, 20000));

        // Listed: the leaf itself and the one sharing its file; for the sequence, the other
        // sequence's leaf its own leaf shares a file with.
        const struct {
            TVirtualNode* node;
            bool enabled;
            int listed;
        } cases[] = {{shared, true, 2}, {solo, false, 0}, {sequenceNode(seq->Tree(), QStringLiteral("0001")), true, 1}};
        for (const auto& c : cases) {
            QVERIFY(c.node);
            seq->FocusNode(c.node);
            QTRY_COMPARE(command->isEnabled(), c.enabled);
            if (!c.enabled)
                continue;
            window.FrmReferrencedSF()->hide();
            command->trigger();
            QVERIFY(window.FrmReferrencedSF()->isVisible());
            QCOMPARE(int(window.FrmReferrencedSF()->ALeafList.size()), c.listed);
        }
        // Nothing open: nothing to list.
        TFrmMain empty({QStringLiteral("quellon")});
        QVERIFY(!empty.Menus().CrossReferences->isEnabled());
    }

    // "View Revisions" of a study document lists the versions against the study tree: a row click
    // selects the document there, without the warning that the list's window has gone.
    void revisionsFromTheStudyView() {
        TFrmMain window({QStringLiteral("quellon")});
        window.resize(1200, 800);
        window.show();
        window.OpenApplication(kSamples + QStringLiteral("/us-demo"), true);
        QWidget* studyTab = window.LeftPages()->findChild<QWidget*>(QStringLiteral("tsStudyView"));
        window.LeftPages()->setCurrentWidget(studyTab);
        TStudyPage* page = window.StudyPage();
        TVirtualTree& outline = page->View().Outline();
        TVirtualNode* study = findNode(outline, [](const TItemNodeInfo& d) { return d.NodeType == ntSTFCompositeSection; });
        QVERIFY(study);
        outline.FullExpand(study);
        TVirtualNode* document = findNode(outline, [](const TItemNodeInfo& d) { return d.NodeType == ntSTFLeaf; });
        QVERIFY(document);

        TFrmSubmissionHistory* history = window.RevisionsWindow();
        QSignalSpy warned(history, &TFrmSubmissionHistory::TreeGoneWarned);
        std::unique_ptr<QMenu> popup = page->MakePopup(true, document);
        QAction* revisions = popup->findChild<QAction*>(QStringLiteral("miSTFViewRevisions"));
        QVERIFY(revisions && revisions->isEnabled());
        revisions->trigger();
        QVERIFY(history->isVisible());
        QCOMPARE(history->myVSTTree, &outline);
        QVERIFY(history->List()->topLevelItemCount() >= 1);

        // Somewhere else first; the click brings the document back into view.
        window.LeftPages()->setCurrentIndex(0);
        page->OutlineView()->setCurrentIndex(QModelIndex());
        QTreeWidget* list = history->List();
        const int row = std::max(0, list->indexOfTopLevelItem(list->currentItem()));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(row)).center());
        QCOMPARE(warned.count(), 0);
        QCOMPARE(window.LeftPages()->currentWidget(), studyTab);
        QCOMPARE(page->FocusedNode(), document);

        // Opening from the list opens the document, again without a warning.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(row)).center());
        QCOMPARE(warned.count(), 0);
        QVERIFY(window.DocumentArea()->TabCount() >= 1);
    }

    // "&Lifecycle" of the activity popup lists the versions against the activity tree, and a row
    // click selects the version there.
    void lifecycleFromTheActivityView() {
        TFrmMain window({QStringLiteral("quellon")});
        window.resize(1200, 800);
        window.show();
        window.OpenApplication(kSamples + QStringLiteral("/us-demo"), true);
        TNavTree* seq = window.SequenceTree();
        seq->FocusNode(sequenceNode(seq->Tree(), QStringLiteral("0001")));
        window.PrepareTreePopup(seq);
        window.TreePopup()->Action(TTreePopupItem::RegulatoryActivityView)->trigger();
        TActivityView* activity = window.ActivityView();
        TNavTree* tree = activity->OpenTree();
        QVERIFY(tree);
        TVirtualNode* leaf = leafTitled(tree->Tree(), QStringLiteral("Clinical overview - addendum"));
        QVERIFY(leaf);
        tree->FocusNode(leaf);
        std::unique_ptr<QMenu> popup = activity->MakeTreePopup(tree, leaf);
        QAction* lifecycle = popup->findChild<QAction*>(QStringLiteral("miAVLifecycle"));
        QVERIFY(lifecycle && lifecycle->isVisible() && lifecycle->isEnabled());
        lifecycle->trigger();

        TFrmSubmissionHistory* history = window.RevisionsWindow();
        QVERIFY(history->isVisible());
        QCOMPARE(history->myVSTTree, &tree->Tree());
        QTreeWidget* list = history->List();
        QVERIFY(list->topLevelItemCount() >= 1);
        TVirtualNode* other = tree->Tree().GetFirst();
        tree->FocusNode(other);
        const int row = list->indexOfTopLevelItem(list->currentItem());
        QVERIFY(row >= 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(row)).center());
        QCOMPARE(tree->FocusedNode(), leaf);
        QCOMPARE(window.SequenceTree()->FocusedNode()->Data().NodeType, ntSubmission);
    }

    // Ctrl+W and Ctrl+F4 close the active tab; Alt+Left and Alt+Right go back and forward in it;
    // Esc closes the revisions window.
    void documentKeys() {
        TFrmMain window({QStringLiteral("quellon")});
        window.ConfigItem.OpenDocInWhichTab = QStringLiteral("0"); // links open in the same tab
        window.resize(1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.OpenApplication(kSamples + QStringLiteral("/eu-demo"), true);
        TDocumentArea* area = window.DocumentArea();
        auto leafFile = [&](const char* file) {
            return findNode(window.SequenceTree()->Tree(), [file](const TItemNodeInfo& d) {
                return d.NodeType == ntLeaf && d.LeafInfo && d.LeafInfo->url.endsWith(QLatin1String(file));
            });
        };
        TVirtualNode* overview = leafFile("clinical-overview.pdf");
        TVirtualNode* report = leafFile("zv-301-report-body.pdf");
        QVERIFY(overview && report);
        Q_EMIT window.OpenNodeRequested(&overview->Data(), true);
        QCOMPARE(area->TabCount(), 1);
        const QString first = overview->Data().LeafInfo->url;
        const QString second = report->Data().LeafInfo->url;
        Q_EMIT area->Viewer(0)->LinkRequested(second, 0, QString());
        QTRY_COMPARE(area->Viewer(0)->CurrentFile(), second);
        QTRY_VERIFY(area->Viewer(0)->CanGoBack());

        window.SequenceTree()->View()->setFocus();
        QTest::keyClick(window.SequenceTree()->View(), Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE(area->Viewer(0)->CurrentFile(), first);
        QTRY_VERIFY(area->Viewer(0)->CanGoForward());
        QTest::keyClick(window.SequenceTree()->View(), Qt::Key_Right, Qt::AltModifier);
        QTRY_COMPARE(area->Viewer(0)->CurrentFile(), second);

        Q_EMIT window.OpenNodeRequested(&overview->Data(), true);
        Q_EMIT window.OpenNodeRequested(&leafFile("drug-product.pdf")->Data(), true);
        QCOMPARE(area->TabCount(), 3);
        QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(area->TabCount(), 2);
        QTest::keyClick(&window, Qt::Key_F4, Qt::ControlModifier);
        QCOMPARE(area->TabCount(), 1);

        // Esc in the revisions window hides it (a document with versions to list).
        QAction* revisions = window.TreePopup()->Action(TTreePopupItem::ViewRevisions);
        TVirtualTree& sequences = window.SequenceTree()->Tree();
        QVERIFY(!findNode(sequences, [](const TItemNodeInfo&) { return false; })); // every sequence filled
        TVirtualNode* versioned = nullptr;
        for (TVirtualNode* n = sequences.GetFirst(); n && !versioned; n = sequences.GetNext(n)) {
            if (n->Data().NodeType != ntLeaf)
                continue;
            window.SequenceTree()->FocusNode(n);
            window.PrepareTreePopup(window.SequenceTree());
            if (revisions->isVisible() && revisions->isEnabled())
                versioned = n;
        }
        QVERIFY(versioned);
        revisions->trigger();
        TFrmSubmissionHistory* history = window.RevisionsWindow();
        QVERIFY(history->isVisible());
        history->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(history));
        QTest::keyClick(history->List(), Qt::Key_Escape);
        QVERIFY(!history->isVisible());
    }

    // Every menu of the menu bar has its own mnemonic, in English and in German.
    void everyMenuHasAMnemonic() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        for (const char* lang : {"en", "de"}) {
            window.ChangeLanguage(QLatin1String(lang));
            QSet<QChar> keys;
            for (QAction* menu : window.menuBar()->actions()) {
                const QString text = menu->text();
                const int amp = text.indexOf(QLatin1Char('&'));
                QVERIFY2(amp >= 0 && amp + 1 < text.size() && text.at(amp + 1) != QLatin1Char('&'),
                         qPrintable(QLatin1String(lang) + QLatin1Char(' ') + text));
                const QChar key = text.at(amp + 1).toLower();
                QVERIFY2(!keys.contains(key), qPrintable(QLatin1String(lang) + QLatin1Char(' ') + text));
                keys.insert(key);
            }
        }
        window.ChangeLanguage(QStringLiteral("en"));
    }

    // A folder dropped on the window is opened; a file is refused.
    void droppedFolderOpens() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        const QString folder = kSamples + QStringLiteral("/us-demo");
        const struct {
            QString path;
            bool accepted;
        } cases[] = {{folder + QStringLiteral("/0000/index.xml"), false}, {folder, true}};
        for (const auto& c : cases) {
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(c.path)});
            // Dropped on the document area: the window takes it.
            QWidget* target = window.DocumentArea();
            const QPointF at(target->width() / 2, target->height() / 2);
            QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            QCOMPARE(enter.isAccepted(), c.accepted);
            if (!c.accepted)
                continue;
            QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &drop);
            QTRY_COMPARE(window.LastOpenRequest(), QFileInfo(folder).absoluteFilePath());
            QVERIFY(window.TocTree()->Tree().GetFirst());
        }
    }

    // Names whose ending the export does not write are refused with a message; ".xls" is written
    // as a workbook named ".xlsx"; the tracking table's HTML ending is ".htm".
    void exportNames_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written"); // empty: refused
        QTest::newRow("tracking table .html") << "tracking" << "t.html" << "";
        QTest::newRow("tracking table .htm") << "tracking" << "t.htm" << "t.htm";
        QTest::newRow("tracking table .xls") << "tracking" << "t.xls" << "t.xlsx";
        QTest::newRow("tree .xls") << "tree" << "toc.xls" << "toc.xlsx";
        QTest::newRow("tree .pdf") << "tree" << "toc.pdf" << "";
        QTest::newRow("tree .html") << "tree" << "toc.HTML" << "toc.HTML";
        QTest::newRow("search .xls") << "search" << "s.xls" << "s.xlsx";
        QTest::newRow("search .doc") << "search" << "s.doc" << "";
    }
    void exportNames() {
        QFETCH(QString, command);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QTemporaryDir out;
        SetExportFileChooser([&](const QString&, const QStringList&) { return out.filePath(chosen); });
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(kSamples + QStringLiteral("/eu-demo"), true);
        if (command == QLatin1String("tracking")) {
            answerModal<QDialog>(window.Menus().TrackingTable, [](QDialog* table) {
                table->findChild<QPushButton*>(QStringLiteral("btnExport"))->click();
            });
        } else if (command == QLatin1String("tree")) {
            TNavTree* toc = window.TocTree();
            toc->FocusNode(toc->Tree().GetFirst());
            window.PrepareTreePopup(toc);
            window.TreePopup()->Action(TTreePopupItem::ExportTOC)->trigger();
        } else {
            QVERIFY(searchThroughMenu(window, QStringLiteral("specification")));
            window.SearchController()->Pane()->findChild<QPushButton*>(QStringLiteral("btnExportSearch"))->click();
        }
        SetExportFileChooser({});
        const QStringList files = QDir(out.path()).entryList(QDir::Files);
        if (written.isEmpty()) {
            QVERIFY2(files.isEmpty(), qPrintable(files.join(u' ')));
            QVERIFY2(LastExportRefusal().contains(chosen), qPrintable(LastExportRefusal()));
        } else {
            QCOMPARE(files, QStringList{written});
            QVERIFY(QFileInfo(out.filePath(written)).size() > 0);
        }
    }

    // At the standard width every tab of the navigation pane can be reached with the mouse: the
    // scroll arrows bring it into view and a click activates it.
    void everyNavigationTabReachable() {
        TFrmMain window({QStringLiteral("quellon")});
        window.resize(1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.OpenApplication(kSamples + QStringLiteral("/us-demo"), true);
        QTabWidget* pages = window.LeftPages();
        QTabBar* bar = pages->tabBar();
        QVERIFY(window.NavigationPane()->width() < kNavigationPaneWidth + 20);
        QToolButton* left = nullptr;
        QToolButton* right = nullptr;
        for (QToolButton* b : bar->findChildren<QToolButton*>()) {
            if (b->arrowType() == Qt::LeftArrow || b->objectName() == QLatin1String("ScrollLeftButton"))
                left = b;
            if (b->arrowType() == Qt::RightArrow || b->objectName() == QLatin1String("ScrollRightButton"))
                right = b;
        }
        QVERIFY(left && right);
        QStringList reached;
        QStringList expected;
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabVisible(i))
                continue;
            expected << pages->widget(i)->objectName();
            // A tab is clickable where neither scroll arrow covers it.
            auto clickable = [&](int index) {
                const QPoint centre = bar->tabRect(index).center();
                if (!bar->rect().contains(centre))
                    return false;
                for (QToolButton* b : {left, right})
                    if (b && b->isVisible() && b->geometry().contains(centre))
                        return false;
                return true;
            };
            for (int clicks = 0; !clickable(i) && clicks < 20; ++clicks) {
                QToolButton* arrow = bar->tabRect(i).center().x() < bar->width() / 2 ? left : right;
                if (!arrow || !arrow->isVisible() || !arrow->isEnabled())
                    break;
                QTest::mouseClick(arrow, Qt::LeftButton);
            }
            if (!clickable(i))
                continue;
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            if (pages->currentIndex() == i)
                reached << pages->widget(i)->objectName();
        }
        QCOMPARE(reached, expected);
        QVERIFY(expected.contains(QStringLiteral("tsFolderView")));
        QVERIFY(expected.contains(QStringLiteral("tsStudyView")));
        const QString shots = qEnvironmentVariable("QUELLON_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            // The last tab reached: the arrows have scrolled the bar to its end.
            QVERIFY(window.NavigationPane()->grab().save(shots + QStringLiteral("/navigation-tabs.png")));
        }
    }

    // The verification report keeps the counts of its last run when shown again from the menu.
    void verificationReportKeepsItsStatusLine() {
        QTemporaryDir tmp;
        const QString app = tmp.path() + QStringLiteral("/three-files");
        uitest::CopyTree(kFixtures + QStringLiteral("/verify/three-files"), app);
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(app, true);
        TNavTree* seq = window.SequenceTree();
        seq->FocusNode(sequenceNode(seq->Tree(), QStringLiteral("0000")));
        window.LeftPages()->setCurrentWidget(window.LeftPages()->findChild<QWidget*>(QStringLiteral("tsSequences")));
        window.Menus().VerifyChecksum->trigger();
        QVERIFY(QTest::qWaitFor([&] { return !window.isVerifing; }, 20000));
        TFrmVerifyResult* report = window.FrmVerifyResult();
        const QString line = report->StatusLine();
        QVERIFY2(line.startsWith(QLatin1String("Checksum verification completed.")), qPrintable(line));
        report->hide();
        window.Menus().VerificationReport->trigger();
        QVERIFY(report->isVisible());
        QCOMPARE(report->StatusLine(), line);
        // Esc closes it.
        report->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(report));
        QTest::keyClick(report, Qt::Key_Escape);
        QVERIFY(!report->isVisible());
    }
};

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
