// The main window opening the bundled dossiers: trees, lazy filling, view switch, warnings.

#include "app/folders.h"
#include "model/dmparse.h"
#include "nav/virtualtree.h"
#include "ui/docs/documentarea.h"
#include "ui/mainwindow.h"
#include "ui/nav/treemodel.h"
#include "ui/navtree.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace {

const QString kSamples = QStringLiteral(QUELLON_SOURCE_DIR "/samples");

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

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase() {
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8() + "/xdg");
        qputenv("QUELLON_NO_DIALOGS", "1");
        SetAppFolderOverride(QStringLiteral(QUELLON_BIN_DIR));
    }
    void cleanupTestCase() { SetAppFolderOverride(QString()); }

    void opensApplicationIntoBothTrees() {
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
        QVERIFY(window.TocTree()->View()->currentIndex().isValid());

        // The sequences tree lists every sequence, oldest first.
        TVirtualTree& seq = window.SequenceTree()->Tree();
        TVirtualNode* seqApp = seq.GetFirst();
        QVERIFY(seqApp);
        QStringList numbers;
        for (TVirtualNode* child : seqApp->Children())
            if (child->Data().NodeType == ntSubmission && child->Data().SubmInfo)
                numbers << child->Data().SubmInfo->SequenceNumber;
        QCOMPARE(numbers, QStringList({"0000", "0001", "0002", "0003"}));

        // The current view fills lazily: nothing below its root until it is expanded.
        TVirtualNode* viewRoot = app->FirstChild();
        QVERIFY(viewRoot);
        QCOMPARE(viewRoot->Data().NodeType, ntCurrent);
        QVERIFY(viewRoot->HasUnloadedChildren());
        window.TocTree()->View()->expand(window.TocTree()->Model()->IndexOf(viewRoot));
        QVERIFY(!viewRoot->HasUnloadedChildren());
        toc.FullExpand(viewRoot);
        window.TocTree()->Refresh();

        // A replaced leaf is hidden in the current view and shown in the cumulative view.
        QVERIFY(countLeaves(toc, false, 16) > 0);
        QCOMPARE(countLeaves(toc, true, 16), 0);
        const int replaced = countLeaves(toc, false, 16);
        window.SetTOCViewType(vtCumulativeView);
        toc.FullExpand(viewRoot);
        window.TocTree()->Refresh();
        QCOMPARE(countLeaves(toc, true, 16), replaced);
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
        Q_EMIT window.TocTree()->NodeActivated(leafNode);
        TDocumentArea* docs = window.DocumentArea();
        QCOMPARE(docs->TabCount(), 1);
        QVERIFY(!docs->StartPageShown());
        QMenu* documentMenu = window.findChild<QMenu*>(QStringLiteral("miDocument"));
        QVERIFY(documentMenu && documentMenu->isEnabled());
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
        window.OpenApplication(kSamples + QStringLiteral("/us-demo/0001"), true);
        QCOMPARE(window.DmParse->BackboneInfoManager.BackboneType, btSubmission);
        QVERIFY(window.TocTree()->Tree().GetFirst());

        QTemporaryDir nees;
        QDir(nees.path()).mkpath(QStringLiteral("m1"));
        window.OpenApplication(nees.path(), true);
        QCOMPARE(window.DmParse->BackboneInfoManager.BackboneType, btNeeS);
        QVERIFY2(!window.TocTree()->Tree().GetFirst(), "the previous dossier tree is gone");
        window.close();
    }

    void brokenSequenceIsReportedAndSkipped() {
        QTemporaryDir app;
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

    void reopenOfAVanishedFolderChangesNothing() {
        TFrmMain window({QStringLiteral("quellon")});
        window.ConfigItem.ReopenList = {QStringLiteral("/a")};
        window.OpenApplication(QStringLiteral("/no/such/folder"), true);
        QCOMPARE(window.ConfigItem.ReopenList, QStringList({QStringLiteral("/a")}));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
