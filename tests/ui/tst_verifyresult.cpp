// Checksum verification in the main window: the commands, the report window's rows, details and
// counts, the leaf colours, Cancel, Re-verify, and stopping when the dossier goes away.

#include "app/folders.h"
#include "model/dmparse.h"
#include "nav/popuprules.h"
#include "nav/virtualtree.h"
#include "ui/docs/documentarea.h"
#include "ui/mainwindow.h"
#include "ui/nav/treemodel.h"
#include "ui/nav/treepopup.h"
#include "ui/navtree.h"
#include "ui/verify/verifycontroller.h"
#include "ui/verify/verifyresult.h"
#include "ui_support.h"

#include <QAbstractItemModelTester>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Foreground colour of a leaf whose checksum passed, compared with the model's ForegroundRole
// brush.
const QColor kGreen(0x00, 0x80, 0x00);

// Creates any missing parent folders, then truncates the file. QVERIFY returns only from this
// helper, so a failed open marks the test failed while the caller goes on.
void writeFile(const QString& fileName, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile f(fileName);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Linear search in Nodes() order; returns the first match or nullptr.
TVirtualNode* findNode(TVirtualTree& tree, const std::function<bool(const TItemNodeInfo&)>& match) {
    for (TVirtualNode* n : tree.Nodes())
        if (match(n->Data()))
            return n;
    return nullptr;
}

// Matches leaf nodes by the ID of their LeafInfo; nodes without LeafInfo never match.
TVirtualNode* leafNode(TVirtualTree& tree, const QString& id) {
    return findNode(tree,
                    [&](const TItemNodeInfo& r) { return r.NodeType == ntLeaf && r.LeafInfo && r.LeafInfo->ID == id; });
}

// Matches sequence nodes by their SubmInfo sequence number, for example "0000".
TVirtualNode* sequenceNode(TVirtualTree& tree, const QString& number) {
    return findNode(tree, [&](const TItemNodeInfo& r) {
        return r.NodeType == ntSubmission && r.SubmInfo && r.SubmInfo->SequenceNumber == number;
    });
}

// Returns a default, invalid QColor when the leaf is absent, so any comparison with a real colour
// fails.
QColor leafColour(TNavTree* tree, const QString& id) {
    TVirtualNode* node = leafNode(tree->Tree(), id);
    if (!node)
        return {};
    // Only rows whose ancestors are open are rows of the view.
    for (TVirtualNode* p = node->Parent(); p && p != tree->Tree().RootNode(); p = p->Parent())
        tree->Tree().SetExpanded(p, true);
    // Every ancestor up to the root has been expanded first, so the node has a model index when
    // its colour is read.
    return tree->Model()->data(tree->Model()->IndexOf(node), Qt::ForegroundRole).value<QBrush>().color();
}

// The report's row of a leaf ID (or of a backbone file path ending), or -1.
int rowOf(const TFrmVerifyResult& form, const QString& idOrPathEnd) {
    // A row matches on the leaf ID, or on a backbone-file row whose url ends with the given text,
    // such as "/0000/index.xml". Other rows are never matched by path.
    const auto& rows = form.Model()->Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const TLeafInfo* leaf = rows[i].Leaf;
        if (leaf && (leaf->ID == idOrPathEnd ||
                     (leaf->ChecksumVerifyItem == cviBackboneFile && leaf->url.endsWith(idOrPathEnd))))
            return int(i);
    }
    return -1;
}

} // namespace

class TestVerifyResult : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_home;
    QString m_screenshots; // where the report's screenshot goes, when asked for

    // A copy of a fixture the test may change.
    QString copyOf(const QString& source, QTemporaryDir& into) {
        // The copy goes into the temporary directory under the source folder's own name, so later
        // writes leave the fixture itself untouched.
        const QString app = into.filePath(QFileInfo(source).fileName());
        uitest::CopyTree(source, app);
        return app;
    }

    // Starts the verify command on node and waits for the run's end; false when it did not start.
    static bool verifyAndWait(TFrmMain& window, TNavTree* tree, TVirtualNode* node, bool* completed = nullptr) {
        // The spy exists before the command is given, so a Finished emitted at once is still
        // recorded.
        tree->FocusNode(node);
        QSignalSpy finished(window.VerifyController(), &TVerifyController::Finished);
        // VerifyTreeNode returns false when the window refuses the command, for example while
        // another run goes on.
        if (!window.VerifyTreeNode(tree))
            return false;
        // A Finished already recorded still counts when wait times out. Only a run with no
        // Finished at all returns false.
        if (!finished.wait(60000) && finished.isEmpty())
            return false;
        if (completed)
            *completed = finished.first().at(0).toBool();
        return true;
    }

private Q_SLOTS:
    void initTestCase() {
        uitest::UseScratchHomeAndBuildData(m_home);
        // Stays empty when the variable is unset, and then no screenshots are taken.
        m_screenshots = qEnvironmentVariable("QUELLON_SCREENSHOT_DIR");
    }
    void cleanupTestCase() { SetAppFolderOverride(QString()); }

    // One good, one bad and one missing document in a sequence: rows, details, counts, colours; then
    // the bad file is repaired and Re-verify turns its row and its leaf green.
    void verifiesASequenceThenReverifiesAfterARepair() {
        QTemporaryDir tmp;
        const QString app = copyOf(QStringLiteral(QUELLON_SOURCE_DIR "/tests/fixtures/verify/three-files"), tmp);
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(app, true);
        TFrmVerifyResult* form = window.FrmVerifyResult();
        // Checks the report model's consistency on each change for the rest of the test and
        // reports failures through QtTest.
        QAbstractItemModelTester tester(form->Model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(window.Menus().VerifyChecksum->isEnabled());

        TNavTree* seqTree = window.SequenceTree();
        TVirtualNode* sequence = sequenceNode(seqTree->Tree(), QStringLiteral("0000"));
        QVERIFY(sequence);
        bool completed = false;
        // completed starts false, so only a Finished carrying true lets the next check pass.
        QVERIFY(verifyAndWait(window, seqTree, sequence, &completed));
        QVERIFY(completed);
        QVERIFY(form->isVisible());
        QVERIFY(!window.isVerifing);

        // Both backbone files and the three documents, in list order.
        QCOMPARE(form->Model()->rowCount(), 5);
        // Five rows are expected: the two backbone files, found by path ending, then the three
        // leaves, found by ID. The loop also checks that each key sits at its own index, which is
        // list order.
        const struct {
            const char* key;
            TChecksumVerifyStatus status;
            const char* result;
        } expected[] = {
            {"/0000/index.xml", cvsVerifiedSucc, "Checksum verified"},
            {"/0000/m1/eu/eu-regional.xml", cvsVerifiedSucc, "Checksum verified"},
            {"good", cvsVerifiedSucc, "Checksum verified"},
            {"bad", cvsVerifiedFailed, "Checksum does not match"},
            {"missing", cvsFileNotFound, "File not found"},
        };
        for (int i = 0; i < 5; ++i) {
            const int row = rowOf(*form, QLatin1String(expected[i].key));
            QCOMPARE(row, i);
            QCOMPARE(form->Model()->Rows()[size_t(row)].Status, expected[i].status);
            QCOMPARE(form->Model()->Rows()[size_t(row)].ResultText(), QLatin1String(expected[i].result));
        }
        // The title column shows the leaf's title, and for a backbone row it ends with the file
        // path.
        QCOMPARE(form->Model()->index(rowOf(*form, QStringLiteral("bad")), vrcTitle).data().toString(),
                 QStringLiteral("Bad document"));
        QVERIFY(form->Model()->index(0, vrcTitle).data().toString().endsWith(QLatin1String("/0000/index.xml")));
        // The progress bar and the Cancel button are hidden once a run has finished.
        QVERIFY(!form->ProgressBar()->isVisible());
        QVERIFY(!form->CancelButton()->isVisible());
        QVERIFY2(form->StatusLine().startsWith(QLatin1String("Checksum verification completed.")),
                 qPrintable(form->StatusLine()));
        QVERIFY(form->StatusLine().endsWith(QLatin1String("files checked: 5.")));

        // The details of the failed row, its result in red.
        form->HistoryView()->setCurrentIndex(form->Model()->index(rowOf(*form, QStringLiteral("bad")), vrcSequence));
        // Making the row current in the history view fills the detail fields from that row.
        QCOMPARE(form->DetailText(TFrmVerifyResult::dfSequence), QStringLiteral("0000"));
        QCOMPARE(form->DetailText(TFrmVerifyResult::dfID), QStringLiteral("bad"));
        QCOMPARE(form->DetailText(TFrmVerifyResult::dfResult), QStringLiteral("Checksum does not match"));
        QCOMPARE(form->DetailColor(TFrmVerifyResult::dfResult), QColor(Qt::red));
        QCOMPARE(form->DetailText(TFrmVerifyResult::dfStated), QStringLiteral("83c5e3cb7195a5ab2f7cf3cf9f4eaebd"));
        // The calculated checksum is checked only for length, since the fixture states its own
        // value.
        QCOMPARE(form->DetailText(TFrmVerifyResult::dfCalculated).size(), 32);
        QVERIFY(form->DetailText(TFrmVerifyResult::dfLocation).endsWith(QLatin1String("/0000/m2/bad.txt")));
        form->HistoryView()->setCurrentIndex(
            form->Model()->index(rowOf(*form, QStringLiteral("missing")), vrcSequence));
        // A missing file has nothing to hash, so its calculated field is empty.
        QCOMPARE(form->DetailText(TFrmVerifyResult::dfCalculated), QString());
        form->HistoryView()->setCurrentIndex(form->Model()->index(rowOf(*form, QStringLiteral("good")), vrcSequence));
        // A passed row's result is drawn in black, unlike the red of a failed one.
        QCOMPARE(form->DetailColor(TFrmVerifyResult::dfResult), QColor(Qt::black));

        // Counts in the status bar; colours in the tree that was verified and in the table of contents,
        // whose leaves are objects of their own.
        auto* status = window.statusBar()->findChild<QLabel*>(QStringLiteral("lblStatusText"));
        QVERIFY(status);
        // Three passed (the two backbone files and "good") and two failed ("bad" and "missing").
        QCOMPARE(status->text(), QStringLiteral("Checksum verification completed. 3 passed, 2 failed."));
        QCOMPARE(leafColour(seqTree, QStringLiteral("good")), kGreen);
        QCOMPARE(leafColour(seqTree, QStringLiteral("bad")), QColor(Qt::red));
        // The missing leaf stays black in the tree even though it counts as failed; only a
        // mismatch is red.
        QCOMPARE(leafColour(seqTree, QStringLiteral("missing")), QColor(Qt::black));
        TNavTree* toc = window.TocTree();
        // The view root is the first child of the first top-level node, or nullptr when the tree
        // is empty.
        TVirtualNode* viewRoot = toc->Tree().GetFirst() ? toc->Tree().GetFirst()->FirstChild() : nullptr;
        QVERIFY(viewRoot);
        toc->View()->expand(toc->Model()->IndexOf(viewRoot));
        toc->Tree().FullExpand(viewRoot);
        QVERIFY(leafNode(toc->Tree(), QStringLiteral("good")));
        // The table of contents and the sequences tree hold distinct LeafInfo objects for the same
        // leaf, so matching colours in both show the results reach each of them.
        QVERIFY(leafNode(toc->Tree(), QStringLiteral("good"))->Data().LeafInfo !=
                leafNode(seqTree->Tree(), QStringLiteral("good"))->Data().LeafInfo);
        QCOMPARE(leafColour(toc, QStringLiteral("good")), kGreen);
        QCOMPARE(leafColour(toc, QStringLiteral("bad")), QColor(Qt::red));

        // Repair the file; Re-verify lists the same entries again, the bad one now verified.
        writeFile(app + QStringLiteral("/0000/m2/bad.txt"), "fixed document\n");
        // The spy is made before the click, so no Finished from the second run is missed.
        QSignalSpy finished(window.VerifyController(), &TVerifyController::Finished);
        QTest::mouseClick(form->ReverifyButton(), Qt::LeftButton);
        QVERIFY(finished.wait(30000));
        // Re-verify lists the same five entries again rather than adding rows to the earlier ones.
        QCOMPARE(form->Model()->rowCount(), 5);
        const int bad = rowOf(*form, QStringLiteral("bad"));
        QVERIFY(bad >= 0);
        QCOMPARE(form->Model()->Rows()[size_t(bad)].Status, cvsVerifiedSucc);
        QCOMPARE(leafColour(seqTree, QStringLiteral("bad")), kGreen);
        QCOMPARE(leafColour(toc, QStringLiteral("bad")), kGreen);
        // Now four passed and one failed: "bad" passes and only "missing" still fails.
        QVERIFY2(status->text().contains(QLatin1String("4 passed, 1 failed")), qPrintable(status->text()));

        // Sorting by a column keeps every row and the selected row.
        form->HistoryView()->setCurrentIndex(form->Model()->index(bad, vrcSequence));
        // Emitting sectionClicked directly sorts as a header click would. The current row is then
        // read again through currentIndex, because sorting may move it.
        form->HistoryView()->horizontalHeader()->sectionClicked(vrcLeafID);
        QCOMPARE(form->Model()->rowCount(), 5);
        QCOMPARE(form->Model()->Rows()[size_t(form->HistoryView()->currentIndex().row())].Leaf->ID,
                 QStringLiteral("bad"));
    }

    // The document tab's command verifies the tab's leaf and the backbones of its sequence.
    void documentTabVerifiesItsLeaf() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(QStringLiteral(QUELLON_SOURCE_DIR "/tests/fixtures/verify/three-files"), true);
        TNavTree* seqTree = window.SequenceTree();
        TVirtualNode* sequence = sequenceNode(seqTree->Tree(), QStringLiteral("0000"));
        QVERIFY(sequence);
        seqTree->Tree().FullExpand(sequence);
        TVirtualNode* good = leafNode(seqTree->Tree(), QStringLiteral("good"));
        QVERIFY(good);
        // OpenDocFile gives the new tab's index, or a negative value when no tab opens.
        const int tab = window.DocumentArea()->OpenDocFile(&good->Data());
        QVERIFY(tab >= 0);
        QSignalSpy finished(window.VerifyController(), &TVerifyController::Finished);
        QVERIFY(window.VerifyTab(tab));
        QVERIFY(finished.wait(30000));
        TFrmVerifyResult* form = window.FrmVerifyResult();
        // Three rows: the sequence's two backbone files, then the tab's leaf last, at index 2.
        QCOMPARE(form->Model()->rowCount(), 3);
        QCOMPARE(form->Model()->Rows()[2].Leaf->ID, QStringLiteral("good"));
        QCOMPARE(form->Model()->Rows()[2].Status, cvsVerifiedSucc);
        // The report takes its caption from the open application.
        QCOMPARE(form->DisplayCaption, window.DmParse->ApplicationInfo->Caption);
    }

    // The commands are there on the nodes the rules name and disabled while a run goes on.
    void commandsFollowTheRun() {
        QTemporaryDir tmp;
        const QString app = tmp.filePath(QStringLiteral("many"));
        // Many files keep the run going long enough to check the commands while it is still in
        // progress.
        writeManyFiles(app, 3000);
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(app, true);
        TNavTree* seqTree = window.SequenceTree();
        TVirtualNode* sequence = sequenceNode(seqTree->Tree(), QStringLiteral("0000"));
        QVERIFY(sequence);
        seqTree->FocusNode(sequence);
        QVERIFY(window.PrepareTreePopup(seqTree));
        QAction* verify = window.TreePopup()->Action(TTreePopupItem::VerifyChecksum);
        QVERIFY(verify->isVisible());
        QVERIFY(verify->isEnabled());

        QSignalSpy finished(window.VerifyController(), &TVerifyController::Finished);
        // Triggering the action starts the run at once, so the state checks below see the run in
        // progress.
        verify->trigger();
        QVERIFY(window.isVerifing);
        QVERIFY(!window.Menus().VerifyChecksum->isEnabled());
        QVERIFY(window.PrepareTreePopup(seqTree));
        QVERIFY(!window.TreePopup()->Action(TTreePopupItem::VerifyChecksum)->isEnabled());
        // A second run is refused while one goes on, and VerifyTreeNode reports that by returning
        // false.
        QVERIFY2(!window.VerifyTreeNode(seqTree), "a second run is refused while one goes on");
        QVERIFY(finished.wait(60000));
        QVERIFY(!window.isVerifing);
        QVERIFY(window.Menus().VerifyChecksum->isEnabled());
        QVERIFY(window.PrepareTreePopup(seqTree));
        QVERIFY(window.TreePopup()->Action(TTreePopupItem::VerifyChecksum)->isEnabled());
    }

    // Cancelling after the first result: the rows are exactly the entries that were verified, in
    // list order, and the entries after them keep their earlier state.
    void cancelHalfWayLeavesAConsistentTable() {
        QTemporaryDir tmp;
        const QString app = tmp.filePath(QStringLiteral("many"));
        // More files than in the other tests, so the cancel lands well before the last entry.
        writeManyFiles(app, 6000);
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(app, true);
        TVerifyController* controller = window.VerifyController();
        // Cancel is connected to EntryReceived, so the run is cancelled on its first result.
        // Entries already processed may still add rows, which is why only "at least one and fewer
        // than the list" is required.
        connect(controller, &TVerifyController::EntryReceived, controller, &TVerifyController::Cancel);
        TNavTree* seqTree = window.SequenceTree();
        // completed starts true, so a false afterwards proves that Finished reported a cancelled
        // run.
        bool completed = true;
        QVERIFY(verifyAndWait(window, seqTree, sequenceNode(seqTree->Tree(), QStringLiteral("0000")), &completed));
        QVERIFY(!completed);
        TFrmVerifyResult* form = window.FrmVerifyResult();
        const TVerifyList& list = controller->List();
        const int rows = form->Model()->rowCount();
        QVERIFY(rows >= 1);
        QVERIFY2(rows < list.Count(), "cancelled before the end");
        // Each entry before index rows must be the very LeafInfo of its row, with the same status.
        // That status is passed, since writeManyFiles writes matching checksums. Every later entry
        // must still be unverified.
        for (int i = 0; i < list.Count(); ++i) {
            const TLeafInfo* entry = list.At(i);
            if (i < rows) {
                QCOMPARE(form->Model()->Rows()[size_t(i)].Leaf, entry);
                QCOMPARE(form->Model()->Rows()[size_t(i)].Status, entry->ChecksumVerifyStatus);
                QCOMPARE(entry->ChecksumVerifyStatus, cvsVerifiedSucc);
            } else {
                QCOMPARE(entry->ChecksumVerifyStatus, cvsUnverified);
            }
        }
        QVERIFY2(form->StatusLine().startsWith(QLatin1String("Checksum verification was cancelled.")),
                 qPrintable(form->StatusLine()));
        QVERIFY(!form->ProgressBar()->isVisible());
        QVERIFY(!window.isVerifing);
        // The export writes what is listed, no more.
        const QString html = tmp.filePath(QStringLiteral("cancelled.html"));
        // ExportTo returns false when the file cannot be written.
        QVERIFY(form->ExportTo(html));
        QFile f(html);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Counts the passed-result cells in the HTML; with one listed row there must be exactly
        // one.
        QCOMPARE(int(f.readAll().count("<td>Checksum verified</td>")), rows);
    }

    // Opening another dossier and closing the window while a run goes on stop it cleanly: no late
    // result reaches a row, and the model can go. Both happen on the first result, while the worker
    // is still hashing.
    void openingAnotherOrClosingStopsTheRun() {
        QTemporaryDir tmp;
        const QString app = tmp.filePath(QStringLiteral("many"));
        writeManyFiles(app, 3000);
        // Step 0 opens another dossier during the run and step 1 closes the window during the run.
        // Each step builds a fresh window.
        for (int step = 0; step < 2; ++step) {
            auto window = std::make_unique<TFrmMain>(QStringList{QStringLiteral("quellon")});
            window->show();
            window->OpenApplication(app, true);
            TNavTree* seqTree = window->SequenceTree();
            seqTree->FocusNode(sequenceNode(seqTree->Tree(), QStringLiteral("0000")));
            TFrmMain* w = window.get();
            bool acted = false, wasRunning = false;
            QSignalSpy finished(w->VerifyController(), &TVerifyController::Finished);
            // The acted flag makes the lambda act only once. It records whether the run was still
            // going at the first result, then acts. With w as context object, the connection ends
            // when the window is destroyed.
            connect(w->VerifyController(), &TVerifyController::EntryReceived, w, [&, step, w] {
                if (acted)
                    return;
                acted = true;
                wasRunning = w->isVerifing;
                if (step == 0)
                    w->OpenApplication(QStringLiteral(QUELLON_SOURCE_DIR "/samples/us-demo"), true);
                else
                    w->close();
            });
            QVERIFY(w->VerifyTreeNode(seqTree));
            // Polls while processing events until the lambda has run, failing after 30 seconds.
            QTRY_VERIFY_WITH_TIMEOUT(acted, 30000);
            QVERIFY(wasRunning);
            // By the time the action has returned, the run is stopped, the report is empty and the
            // controller's list is cleared.
            QVERIFY(!w->isVerifing);
            QCOMPARE(w->FrmVerifyResult()->Model()->rowCount(), 0);
            QVERIFY(w->VerifyController()->List().IsEmpty());
            QTest::qWait(200); // whatever the stopped run had queued arrives now and is dropped
            QCOMPARE(w->FrmVerifyResult()->Model()->rowCount(), 0);
            // A run stopped this way emits no Finished at all.
            QCOMPARE(finished.count(), 0);
            // Step 0 checks that the other dossier is now loaded; step 1 checks that the window is
            // hidden.
            if (step == 0)
                QCOMPARE(w->DmParse->ApplicationInfo->Region, QStringLiteral("us"));
            else
                QVERIFY(!w->isVisible());
            // The window is destroyed inside the loop, before the next step builds its own.
            window.reset();
        }
    }

    // The sample EU dossier with one document changed: one failed row among the verified ones.
    void euDemoWithOneChangedFile() {
        QTemporaryDir tmp;
        const QString app = copyOf(QStringLiteral(QUELLON_SOURCE_DIR "/samples/eu-demo"), tmp);
        {
            // Appending bytes changes the document, so its checksum no longer matches the one
            // stated. The block scope closes the file before the window reads it.
            QFile f(app + QStringLiteral("/0000/m2/23-qos/introduction.pdf"));
            QVERIFY(f.open(QIODevice::Append));
            f.write("\n% changed after submission\n");
        }
        TFrmMain window({QStringLiteral("quellon")});
        window.resize(1100, 760);
        window.show();
        window.OpenApplication(app, true);
        TNavTree* toc = window.TocTree();
        TVirtualNode* root = toc->Tree().GetFirst();
        QVERIFY(root);
        QCOMPARE(root->Data().NodeType, ntApplication);
        // Verifying from the application root covers every sequence of the dossier.
        QVERIFY(verifyAndWait(window, toc, root));
        TFrmVerifyResult* form = window.FrmVerifyResult();
        const TVerifyCounts counts = CountVerifyReportRows(form->Model()->Rows());
        QCOMPARE(counts.Failed, 1);
        // Only the changed document fails; the sample holds more than twenty other entries that
        // pass.
        QVERIFY(counts.Passed > 20);
        const int changed = rowOf(*form, QStringLiteral("eu-0000-qos-intro"));
        QVERIFY2(changed >= 0, "the changed document is listed");
        QCOMPARE(form->Model()->Rows()[size_t(changed)].Status, cvsVerifiedFailed);

        // The table of contents, built after the run, shows the results too.
        TVirtualNode* viewRoot = root->FirstChild();
        // The first child of the application root is the view root, expanded in both the view and
        // the tree before colours are read.
        QVERIFY(viewRoot);
        toc->View()->expand(toc->Model()->IndexOf(viewRoot));
        toc->Tree().FullExpand(viewRoot);
        QCOMPARE(leafColour(toc, QStringLiteral("eu-0000-qos-intro")), QColor(Qt::red));
        QCOMPARE(leafColour(toc, QStringLiteral("eu-0000-qos-s")), kGreen);

        // Only when a screenshot folder is set are the report and the tree arranged and saved as
        // images.
        if (!m_screenshots.isEmpty()) {
            form->HistoryView()->setCurrentIndex(form->Model()->index(changed, vrcSequence));
            form->HistoryView()->scrollTo(form->HistoryView()->currentIndex(), QAbstractItemView::PositionAtCenter);
            form->resize(860, 640);
            toc->FocusNode(viewRoot);
            // Everything under the focused view root is expanded, so the leaves scrolled to next
            // are visible rows.
            toc->ExpandAll();
            toc->FocusNode(leafNode(toc->Tree(), QStringLiteral("eu-0000-clin-over")));
            toc->View()->scrollTo(toc->Model()->IndexOf(leafNode(toc->Tree(), QStringLiteral("eu-0000-qos-intro"))),
                                  QAbstractItemView::PositionAtTop);
            QCoreApplication::processEvents();
            QVERIFY(form->grab().save(m_screenshots + QStringLiteral("/verify-report.png")));
            QVERIFY(window.grab().save(m_screenshots + QStringLiteral("/verify-tree.png")));
        }
    }

private:
    // One sequence of count small documents whose checksums match.
    void writeManyFiles(const QString& app, int count) {
        // Writes a regional backbone, count documents and an index listing the regional file and
        // every document, each with the MD5 of the exact bytes written. It then writes
        // index-md5.txt with the index's own MD5, so every entry of a run passes.
        const QString seq = app + QStringLiteral("/0000/");
        const QByteArray regional = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<eu:eu-backbone xmlns:eu=\"http://europa.eu.int\" "
                                    "xmlns:xlink=\"http://www.w3c.org/1999/xlink\" dtd-version=\"3.1\">\n"
                                    "<eu-envelope><envelope country=\"ema\"><submission type=\"maa\"/>"
                                    "<applicant>A</applicant><sequence>0000</sequence></envelope></eu-envelope>\n"
                                    "<m1-eu/>\n</eu:eu-backbone>\n";
        writeFile(seq + QStringLiteral("m1/eu/eu-regional.xml"), regional);
        QByteArray body;
        for (int i = 0; i < count; ++i) {
            // Each document is "document N" followed by 2048 'x' bytes; for N = 7 that is 10 +
            // 2048 = 2058 bytes.
            const QByteArray content = QByteArray("document ") + QByteArray::number(i) + QByteArray(2048, 'x');
            writeFile(seq + QStringLiteral("m2/d%1.txt").arg(i), content);
            // Leaf IDs run d0 to d(count-1), with hrefs m2/dN.txt relative to the sequence folder,
            // matching the files just written.
            body += "<leaf ID=\"d" + QByteArray::number(i) + "\" operation=\"new\" checksum-type=\"md5\" checksum=\"" +
                    QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex() +
                    "\" xlink:type=\"simple\" xlink:href=\"m2/d" + QByteArray::number(i) + ".txt\"><title>D" +
                    QByteArray::number(i) + "</title></leaf>\n";
        }
        // The regional leaf's checksum is computed from the same bytes written to eu-regional.xml
        // above.
        const QByteArray index =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<ectd:ectd xmlns:ectd=\"http://www.ich.org/ectd\" xmlns:xlink=\"http://www.w3c.org/1999/xlink\" "
            "dtd-version=\"3.2\">\n<m1-administrative-information-and-prescribing-information>\n"
            "<leaf ID=\"regional\" operation=\"new\" checksum-type=\"md5\" checksum=\"" +
            QCryptographicHash::hash(regional, QCryptographicHash::Md5).toHex() +
            "\" xlink:type=\"simple\" xlink:href=\"m1/eu/eu-regional.xml\"><title>R</title></leaf>\n"
            "</m1-administrative-information-and-prescribing-information>\n"
            "<m2-common-technical-document-summaries><m2-3-quality-overall-summary><m2-3-introduction>\n" +
            body +
            "</m2-3-introduction></m2-3-quality-overall-summary></m2-common-technical-document-summaries>\n"
            "</ectd:ectd>\n";
        writeFile(seq + QStringLiteral("index.xml"), index);
        // Hashed from the very bytes written to index.xml, so the index's own checksum matches.
        writeFile(seq + QStringLiteral("index-md5.txt"),
                  QCryptographicHash::hash(index, QCryptographicHash::Md5).toHex());
    }
};

QTEST_MAIN(TestVerifyResult)
#include "tst_verifyresult.moc"
