// The main window opening the bundled dossiers: trees, lazy filling, view switch, warnings.

#include "app/folders.h"
#include "model/dmparse.h"
#include "nav/virtualtree.h"
#include "ui/docs/documentarea.h"
#include "ui/mainwindow.h"
#include "ui/nav/treemodel.h"
#include "ui/nav/treepopup.h"
#include "ui/navtree.h"
#include "ui_support.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QDirIterator>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace {

const QString kSamples = QStringLiteral(QUELLON_SOURCE_DIR "/samples");

// Counts leaves with the given status; leaves without LeafInfo never count. With visibleOnly, a
// leaf counts only if it and every ancestor are visible, because a hidden parent hides the whole
// subtree whatever the leaf's own flag says.
int countLeaves(TVirtualTree& tree, bool visibleOnly, unsigned char status) {
    int n = 0;
    for (TVirtualNode* node : tree.Nodes()) {
        const TItemNodeInfo& r = node->Data();
        if (r.NodeType != ntLeaf || !r.LeafInfo || r.LeafInfo->Status != status)
            continue;
        bool shown = true;
        for (const TVirtualNode* p = node; p; p = p->Parent())
            shown = shown && p->IsVisible();
        if (!visibleOnly || shown)
            ++n;
    }
    return n;
}

// Texts of the shown rows below parent, as the view paints them.
QStringList rowTexts(const QAbstractItemModel* model, const QModelIndex& parent) {
    // Only column 0 of the direct children of parent, as many rows as the model reports.
    QStringList texts;
    for (int row = 0; row < model->rowCount(parent); ++row)
        texts << model->index(row, 0, parent).data(Qt::DisplayRole).toString();
    return texts;
}

// With QUELLON_SCREENSHOT_DIR set, the window as a test leaves it is saved there (the README's pictures).
void saveScreenshot(QWidget* window, const char* name) {
    const QString dir = qEnvironmentVariable("QUELLON_SCREENSHOT_DIR");
    // With the variable unset or empty nothing is saved, so normal runs write no files.
    if (dir.isEmpty())
        return;
    QTest::qWait(500); // documents render in the background
    // Saved as dir/name.png; a failed save is not checked and does not fail the test.
    window->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase() {
        uitest::UseScratchHomeAndBuildData(m_home);
    }
    void cleanupTestCase() { SetAppFolderOverride(QString()); }

    void opensApplicationIntoBothTrees() {
        // The model testers are attached before opening, so every insert and remove made while
        // loading is checked against the model rules and reported as a test failure.
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        QAbstractItemModelTester tocTester(window.TocTree()->Model(),
                                           QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester seqTester(window.SequenceTree()->Model(),
                                           QAbstractItemModelTester::FailureReportingMode::QtTest);
        window.OpenApplication(kSamples + QStringLiteral("/eu-demo"), true);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();

        TVirtualTree& toc = window.TocTree()->Tree();
        TVirtualNode* app = toc.GetFirst();
        QVERIFY(app);
        QCOMPARE(app->Data().NodeType, ntApplication);
        // Opening leaves a current index set in the contents view.
        QVERIFY(window.TocTree()->View()->currentIndex().isValid());

        // The sequences tree lists every sequence, oldest first.
        TVirtualTree& seq = window.SequenceTree()->Tree();
        TVirtualNode* seqApp = seq.GetFirst();
        QVERIFY(seqApp);
        QStringList numbers;
        // Only submission children with SubmInfo are listed; the compare is order sensitive, so it
        // also checks oldest first.
        for (TVirtualNode* child : seqApp->Children())
            if (child->Data().NodeType == ntSubmission && child->Data().SubmInfo)
                numbers << child->Data().SubmInfo->SequenceNumber;
        QCOMPARE(numbers, QStringList({"0000", "0001", "0002", "0003"}));

        // The current view fills lazily: nothing below its root until it is expanded.
        TVirtualNode* viewRoot = app->FirstChild();
        QVERIFY(viewRoot);
        QCOMPARE(viewRoot->Data().NodeType, ntCurrent);
        QVERIFY(viewRoot->HasUnloadedChildren());
        // Expanding through the view triggers the lazy fill; FullExpand then opens everything
        // below, and Refresh brings the view up to date.
        window.TocTree()->View()->expand(window.TocTree()->Model()->IndexOf(viewRoot));
        QVERIFY(!viewRoot->HasUnloadedChildren());
        toc.FullExpand(viewRoot);
        window.TocTree()->Refresh();

        // A replaced leaf is hidden in the current view and shown in the cumulative view.
        QVERIFY(countLeaves(toc, false, 16) > 0);
        QCOMPARE(countLeaves(toc, true, 16), 0);
        const int replaced = countLeaves(toc, false, 16);
        // After the switch the tree is expanded and refreshed again before the visible leaves are
        // counted.
        window.SetTOCViewType(vtCumulativeView);
        toc.FullExpand(viewRoot);
        window.TocTree()->Refresh();
        QCOMPARE(countLeaves(toc, true, 16), replaced);
        // Switching back hides those leaves again without another expand.
        window.SetTOCViewType(vtCurrentView);
        QCOMPARE(countLeaves(toc, true, 16), 0);
        window.close();
    }

    void activatingALeafOpensItsDocumentUntilAnotherDossierOpens() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(kSamples + QStringLiteral("/eu-demo"), true);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TVirtualTree& toc = window.TocTree()->Tree();
        TVirtualNode* viewRoot = toc.GetFirst()->FirstChild();
        window.TocTree()->View()->expand(window.TocTree()->Model()->IndexOf(viewRoot));
        toc.FullExpand(viewRoot);
        TVirtualNode* leafNode = nullptr;
        for (TVirtualNode* node : toc.Nodes())
            if (node->Data().NodeType == ntLeaf && node->Data().LeafInfo &&
                node->Data().LeafInfo->url.endsWith(QStringLiteral(".pdf"))) {
                leafNode = node;
                break;
            }
        QVERIFY(leafNode);
        // NodeActivated is emitted directly, without a mouse event on the row.
        Q_EMIT window.TocTree()->NodeActivated(leafNode);
        TDocumentArea* docs = window.DocumentArea();
        QCOMPARE(docs->TabCount(), 1);
        QVERIFY(!docs->StartPageShown());
        QMenu* documentMenu = window.findChild<QMenu*>(QStringLiteral("miDocument"));
        QVERIFY(documentMenu && documentMenu->isEnabled());
        // The Document menu's first entry carries the opened leaf's title.
        QVERIFY(documentMenu->actions().first()->text().contains(leafNode->Data().LeafInfo->title));

        // Another dossier closes the open documents and brings the start page back.
        window.OpenApplication(kSamples + QStringLiteral("/us-demo"), true);
        QCOMPARE(docs->TabCount(), 0);
        QVERIFY(docs->StartPageShown());
        QVERIFY(!documentMenu->isEnabled());
        window.close();
    }

    void opensSingleSequenceAndNeeS() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        // A path to a single sequence folder is read as a submission backbone, not a whole
        // application.
        window.OpenApplication(kSamples + QStringLiteral("/us-demo/0001"), true);
        QCOMPARE(window.DmParse->BackboneInfoManager.BackboneType, btSubmission);
        QVERIFY(window.TocTree()->Tree().GetFirst());

        QTemporaryDir nees;
        QDir(nees.path()).mkpath(QStringLiteral("m1"));
        // The NeeS folder replaces the previous dossier; its contents tree has no first node.
        window.OpenApplication(nees.path(), true);
        QCOMPARE(window.DmParse->BackboneInfoManager.BackboneType, btNeeS);
        QVERIFY2(!window.TocTree()->Tree().GetFirst(), "the previous dossier tree is gone");
        window.close();
    }

    void brokenSequenceIsReportedAndSkipped() {
        QTemporaryDir app;
        // Three folders: 0000 with an index.xml holding "<broken", 0001 with an empty index.xml
        // plus a copy of a valid index saved as x.xml, and notes with no index at all.
        QDir(app.path()).mkpath(QStringLiteral("0000"));
        QDir(app.path()).mkpath(QStringLiteral("0001"));
        QDir(app.path()).mkpath(QStringLiteral("notes"));
        for (const char* seq : {"0000", "0001"}) {
            QFile f(app.filePath(QLatin1String(seq) + QStringLiteral("/index.xml")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(seq) == "0000" ? QByteArray("<broken") : QByteArray());
        }
        QFile::copy(kSamples + QStringLiteral("/eu-demo/0000/index.xml"), app.filePath(QStringLiteral("0001/x.xml")));
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(app.path(), true);
        // Warnings are shown (on standard error here) and the list is cleared afterwards.
        QVERIFY(window.DmParse->BrokenSubmissionsInfoList.isEmpty());
        QCOMPARE(window.DmParse->ApplicationInfo->GetSubmissionCount(), 0);
        window.close();
    }

    void addSequenceThenPaintTheTrees() {
        QTemporaryDir dir;
        // Three sequences go into the dossier folder and the fourth into a folder outside it, to
        // be added later.
        const QString app = dir.filePath(QStringLiteral("app"));
        for (const char* seq : {"0000", "0001", "0002"})
            uitest::CopyTree(kSamples + QStringLiteral("/eu-demo/") + QLatin1String(seq),
                     app + QLatin1Char('/') + QLatin1String(seq));
        const QString outside = dir.filePath(QStringLiteral("work/0003"));
        uitest::CopyTree(kSamples + QStringLiteral("/eu-demo/0003"), outside);

        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.OpenApplication(app, true);
        TNavTree* trees[] = {window.TocTree(), window.SequenceTree()};
        // Fill what a user would have open: the current view and every sequence, and a document.
        for (TNavTree* tree : trees) {
            // Focus on the first node, then Expand All, fills both trees the way a user would have
            // them open.
            tree->FocusFirstNode();
            tree->ExpandAll();
        }
        for (TVirtualNode* node : window.TocTree()->Tree().Nodes())
            if (node->Data().NodeType == ntLeaf && node->Data().LeafInfo &&
                node->Data().LeafInfo->url.endsWith(QStringLiteral(".pdf"))) {
                Q_EMIT window.TocTree()->NodeActivated(node);
                break;
            }
        QCOMPARE(window.DocumentArea()->TabCount(), 1);

        // Whenever reading lets events run, the trees are painted and may not point at a sequence
        // that is no longer listed (comparing addresses only: a freed sequence is never read).
        TApplicationInfo& info = *window.DmParse->ApplicationInfo;
        int stale = 0;
        int paints = 0;
        // ProcessPendingEvents is the parser's callable for letting events run while it reads; the
        // old one is kept, chained from the hook and put back afterwards.
        const auto original = window.DmParse->ProcessPendingEvents;
        window.DmParse->ProcessPendingEvents = [&] {
            for (TNavTree* tree : trees)
                for (TVirtualNode* node : tree->Tree().Nodes())
                    if (node->Data().SubmInfo && info.GetIndexBySubmission(node->Data().SubmInfo) < 0)
                        ++stale;
            // Once a stale pointer has been seen, both the grab and the original event processing
            // are skipped for this call.
            if (stale > 0)
                return; // painting now would read freed memory
            for (TNavTree* tree : trees) {
                // grab forces each view to paint its rows now.
                tree->View()->grab();
                ++paints;
            }
            if (original)
                original();
        };
        window.AddInprogressSequence(outside);
        // Restored before the checks, since the hook captures this function's locals by reference.
        window.DmParse->ProcessPendingEvents = original;
        QCOMPARE(stale, 0);
        QVERIFY(paints > 0);
        // Adding the sequence closes the open document; 3 + 1 sequences are then listed.
        QCOMPARE(window.DocumentArea()->TabCount(), 0);
        QCOMPARE(info.GetSubmissionCount(), 4);

        // The trees show the four sequences, and every row of the new one paints with its text.
        TTreeModel* seqModel = window.SequenceTree()->Model();
        // Row 0 at the top level is the application node; its children are the sequences.
        const QModelIndex seqApp = seqModel->index(0, 0);
        const QStringList sequences = rowTexts(seqModel, seqApp);
        QCOMPARE(sequences.size(), 4);
        QVERIFY2(sequences.last().contains(QStringLiteral("0003")), qPrintable(sequences.join(QLatin1Char('|'))));
        // Row 3 is the added sequence; NodeOf maps its index back to the node so it can be focused
        // and expanded.
        window.SequenceTree()->FocusNode(seqModel->NodeOf(seqModel->index(3, 0, seqApp)));
        window.SequenceTree()->ExpandAll();
        const QStringList newRows = rowTexts(seqModel, seqModel->index(3, 0, seqApp));
        QVERIFY(!newRows.isEmpty());
        for (const QString& text : newRows)
            QVERIFY(!text.isEmpty());
        for (TNavTree* tree : trees)
            QVERIFY(!tree->View()->grab().isNull());
        window.close();
    }

    void fillingANodeShowsThatTheWindowWorks() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(kSamples + QStringLiteral("/eu-demo"), true);
        // The status label is found by object name.
        auto* status = window.findChild<QLabel*>(QStringLiteral("lblStatusText"));
        QVERIFY(status);
        TNavTree* seq = window.SequenceTree();
        TVirtualNode* first = seq->Tree().GetFirst()->FirstChild();
        QVERIFY(first && first->HasUnloadedChildren());

        // What the user sees whenever the fill lets events run, i.e. while it reads the sequence.
        QStringList texts;
        QList<bool> waitCursor;
        const auto original = window.DmParse->ProcessPendingEvents;
        // Each time the fill lets events run, the hook records the status text and whether a wait
        // cursor is the override cursor.
        window.DmParse->ProcessPendingEvents = [&] {
            texts << status->text();
            const QCursor* cursor = QApplication::overrideCursor();
            waitCursor << (cursor && cursor->shape() == Qt::WaitCursor);
            if (original)
                original();
        };
        // Expanding through the view starts the fill of the first sequence.
        seq->View()->expand(seq->Model()->IndexOf(first));
        window.DmParse->ProcessPendingEvents = original;
        QVERIFY(!first->HasUnloadedChildren());
        QVERIFY(!texts.isEmpty());
        for (const QString& text : texts)
            QCOMPARE(text, QStringLiteral("Processing data..."));
        // The wait cursor must be set at every recorded step, not just at some.
        QVERIFY(!waitCursor.contains(false));
        // Once filled, the cursor and the status pane are back to normal.
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(status->text(), QString());
        window.close();
    }

    void longRowsScrollSideways() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.OpenApplication(kSamples + QStringLiteral("/eu-demo"), true);
        // The sequence view's parent widget is its tab page, so this selects the sequences tab.
        window.LeftPages()->setCurrentWidget(window.SequenceTree()->View()->parentWidget());
        QTreeView* view = window.SequenceTree()->View();
        // A narrow fixed width makes long rows wider than the viewport.
        view->setFixedWidth(180);
        window.SequenceTree()->FocusFirstNode();
        window.SequenceTree()->ExpandAll();

        // The widest row is wider than the pane: the bar scrolls to its end, the hint stays.
        TTreeModel* model = window.SequenceTree()->Model();
        QModelIndex widest;
        for (TVirtualNode* node : window.SequenceTree()->Tree().VisibleNodes()) {
            const QModelIndex index = model->IndexOf(node);
            // The widest row is the one whose visual rectangle reaches furthest right.
            if (!widest.isValid() || view->visualRect(index).right() > view->visualRect(widest).right())
                widest = index;
        }
        QVERIFY(widest.isValid());
        QTRY_VERIFY(view->horizontalScrollBar()->maximum() > 0);
        // The column grows to its content instead of being cut to the viewport, and the widest row
        // still has a tooltip.
        QVERIFY(view->header()->sectionSize(0) > view->viewport()->width());
        QVERIFY(!widest.data(Qt::ToolTipRole).toString().isEmpty());

        // Rows that scroll into view can be reached to their end as well.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        int checked = 0;
        // Walks from the row at the top left of the viewport downward until a row starts below the
        // viewport.
        for (QModelIndex index = view->indexAt(QPoint(1, 1)); index.isValid(); index = view->indexBelow(index)) {
            const QRect rect = view->visualRect(index);
            if (rect.top() > view->viewport()->height())
                break;
            // Left edge in viewport coordinates plus the header offset (horizontal scroll) plus
            // the hint width gives the row's end in column coordinates; it must fit within the
            // section, with one pixel to spare.
            const int end = rect.left() + view->header()->offset() + view->sizeHintForIndex(index).width();
            QVERIFY2(end <= view->header()->sectionSize(0) + 1, qPrintable(index.data().toString()));
            ++checked;
        }
        QVERIFY(checked > 0);

        // Short rows: no bar, and the column still spans the pane.
        window.SequenceTree()->FocusFirstNode();
        // Collapsed and widened to 600, no row is wider than the viewport.
        window.SequenceTree()->CollapseAll();
        view->setFixedWidth(600);
        QTRY_COMPARE(view->horizontalScrollBar()->maximum(), 0);
        // QTRY waits for the header to be laid out again; the column then spans at least the
        // viewport.
        QTRY_VERIFY(view->header()->sectionSize(0) >= view->viewport()->width());
        window.close();
    }

    void coverLetterAndApplicationFormOpenTheirDocuments() {
        TFrmMain window({QStringLiteral("quellon")});
        // Sized before show so the saved screenshot has a fixed size.
        window.resize(1100, 640);
        window.show();
        window.OpenApplication(kSamples + QStringLiteral("/eu-demo"), true);
        TNavTree* seq = window.SequenceTree();
        window.LeftPages()->setCurrentWidget(seq->View()->parentWidget());
        // The first sequence, not filled yet.
        TVirtualNode* first = seq->Tree().GetFirst()->FirstChild();
        QVERIFY(first && first->HasUnloadedChildren());
        seq->FocusNode(first);
        // The sequence is not filled yet, but the cover letter and the application form are
        // already offered.
        QVERIFY(window.PrepareTreePopup(seq));
        QAction* cover = window.TreePopup()->Action(TTreePopupItem::OpenCoverLetter);
        QAction* form = window.TreePopup()->Action(TTreePopupItem::OpenApplicationForm);
        QVERIFY(cover->isVisible() && cover->isEnabled());
        QVERIFY(form->isVisible() && form->isEnabled());

        TDocumentArea* docs = window.DocumentArea();
        // Each command opens its own tab, captioned for that document.
        cover->trigger();
        QCOMPARE(docs->TabCount(), 1);
        QCOMPARE(docs->TabCaption(0), QStringLiteral("Cover letter"));
        form->trigger();
        QCOMPARE(docs->TabCount(), 2);
        QCOMPARE(docs->TabCaption(1), QStringLiteral("Application form"));
        // Again: the tabs are activated, not opened twice.
        cover->trigger();
        QCOMPARE(docs->TabCount(), 2);
        QCOMPARE(docs->ActiveTab(), 0);
        // The menu lists the open tabs, so its size shows no third tab was added.
        QMenu* documentMenu = window.findChild<QMenu*>(QStringLiteral("miDocument"));
        QVERIFY(documentMenu);
        QCOMPARE(documentMenu->actions().size(), 4); // two tabs, a separator, close all

        // The sequence is expanded so the screenshot shows its contents next to the documents.
        seq->FocusNode(first);
        seq->ExpandAll();
        saveScreenshot(&window, "cover-letter-and-form");
        window.close();
    }

    void reopenOfAVanishedFolderChangesNothing() {
        TFrmMain window({QStringLiteral("quellon")});
        // The reopen list is preset; opening a folder that does not exist leaves it exactly as it
        // was.
        window.ConfigItem.ReopenList = {QStringLiteral("/a")};
        window.OpenApplication(QStringLiteral("/no/such/folder"), true);
        QCOMPARE(window.ConfigItem.ReopenList, QStringList({QStringLiteral("/a")}));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
