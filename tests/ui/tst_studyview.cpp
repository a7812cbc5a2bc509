// The study view page on the bundled US dossier (one study, HTX-302, with two tagged documents),
// the study tab, and the cross-references window and marks on a small dossier whose later sequence
// refers to a document of the first (tests/fixtures/xref).

#include "app/folders.h"
#include "app/langmodule.h"
#include "nav/virtualtree.h"
#include "reports/crossrefs.h"
#include "stf/stftypes.h"
#include "study/studytext.h"
#include "ui/docs/documentarea.h"
#include "ui/docs/pagecontrol.h"
#include "ui/folder/folderviews.h"
#include "ui/mainwindow.h"
#include "ui/nav/treemodel.h"
#include "ui/navtree.h"
#include "ui/revisions/submissionhistory.h"
#include "ui/study/studyframe.h"
#include "ui/study/studypage.h"
#include "ui/xref/referrencedsf.h"
#include "ui_support.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

namespace {

const QString kSamples = QStringLiteral(QUELLON_SOURCE_DIR "/samples");

QStringList texts(TFrmMain& window, TVirtualTree& tree) {
    TNodeDisplayState state;
    state.Parse = window.DmParse.get();
    state.Config = &window.ConfigItem;
    QStringList out;
    for (TVirtualNode* n : tree.Nodes())
        if (n->IsVisible())
            out << QString(n->Level() * 2, QLatin1Char(' ')) + GetStudyNodeText(state, n);
    return out;
}

// Two sequences; 0001's leaf refers to the overview of 0000, 0000's "solo" is used once.
const QString kSharedFile = QStringLiteral(QUELLON_SOURCE_DIR "/tests/fixtures/xref/app");

TVirtualNode* leafRow(TNavTree* tree, const QString& id) {
    for (TVirtualNode* n : tree->Tree().Nodes())
        if (n->Data().NodeType == ntLeaf && n->Data().LeafInfo && n->Data().LeafInfo->ID == id)
            return n;
    return nullptr;
}

void saveScreenshot(QWidget* widget, const char* name) {
    const QPixmap picture = widget->grab();
    QVERIFY(!picture.isNull());
    if (const QString dir = qEnvironmentVariable("QUELLON_SCREENSHOT_DIR"); !dir.isEmpty())
        QVERIFY(picture.save(dir + QLatin1Char('/') + QLatin1String(name)));
}

} // namespace

class TestStudyView : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase() { uitest::UseScratchHomeAndBuildData(m_home); }
    void cleanupTestCase() { SetAppFolderOverride(QString()); }

    void studyViewIsBuiltWhenItsTabIsShown() {
        TFrmMain window({QStringLiteral("quellon")});
        window.resize(1200, 720);
        window.show();
        window.OpenApplication(kSamples + QStringLiteral("/us-demo"), true);
        TStudyPage* page = window.StudyPage();
        QVERIFY(page->NeedsBuild());
        QVERIFY(page->View().IsEmpty());
        QWidget* tab = page->parentWidget();
        QVERIFY(window.LeftPages()->isTabVisible(window.LeftPages()->indexOf(tab)));
        window.LeftPages()->setCurrentWidget(tab);
        QVERIFY(!page->NeedsBuild());
        QAbstractItemModelTester outlineTester(page->ModelOf(page->View().Outline()),
                                               QAbstractItemModelTester::FailureReportingMode::QtTest);

        TVirtualTree& outline = page->View().Outline();
        TVirtualNode* study = nullptr;
        for (TVirtualNode* n : outline.Nodes())
            if (n->Data().NodeType == ntSTFCompositeSection)
                study = n;
        QVERIFY(study);
        QCOMPARE(study->Data().STFLeafInfo->STFStudyID, QStringLiteral("HTX-302"));
        QVERIFY(study->HasUnloadedChildren());
        page->OutlineView()->expand(page->ModelOf(outline)->IndexOf(study));
        QVERIFY(!study->HasUnloadedChildren());
        const QStringList rows = texts(window, outline);
        QVERIFY2(rows.contains(QString(study->Level() * 2 + 2, QLatin1Char(' ')) + QStringLiteral("[ich] synopsis")),
                 qPrintable(rows.join(u'\n')));
        QVERIFY2(
            rows.contains(QString(study->Level() * 2 + 4, QLatin1Char(' ')) + QStringLiteral("HTX-302 synopsis<0000>")),
            qPrintable(rows.join(u'\n')));

        // The category view is built when first shown: both categories of the study, and the default.
        page->Pages()->setCurrentIndex(1);
        QAbstractItemModelTester categoryTester(page->ModelOf(page->View().Category()),
                                                QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QStringList categories = texts(window, page->View().Category());
        for (const char* expected : {"  type-of-control", "    [ich] placebo", "  route-of-admin", "    [ich] oral"})
            QVERIFY2(categories.contains(QLatin1String(expected)), qPrintable(categories.join(u'\n')));

        // Opening the study shows its frame with the one tagging file of sequence 0000.
        Q_EMIT page->NodeActivated(study);
        auto* frame = window.DocumentArea()->findChild<TFrameStudy*>();
        QVERIFY(frame);
        QCOMPARE(frame->STFList()->topLevelItemCount(), 1);
        QCOMPARE(frame->STFList()->topLevelItem(0)->text(2), QStringLiteral("0000/us-0000-htx302-stf"));
        QCOMPARE(frame->Categories()->topLevelItemCount(), 3);
        page->Pages()->setCurrentIndex(0);
        outline.FullExpand(study);
        page->OutlineView()->setCurrentIndex(page->ModelOf(outline)->IndexOf(study));
        saveScreenshot(&window, "study-view.png");

        // "View Revisions" of a study document shows the versions of the document it links.
        TVirtualNode* document = nullptr;
        for (TVirtualNode* n = outline.GetNext(study); n && !document; n = outline.GetNext(n))
            if (n->Data().NodeType == ntSTFLeaf)
                document = n;
        QVERIFY(document);
        Q_EMIT page->CommandRequested(TStudyCommand::ViewRevisions, &outline, document);
        QVERIFY(window.RevisionsWindow()->isVisible());
        window.RevisionsWindow()->hide();

        // Collapsing the contents' view root rebuilds what the outline points at: the outline goes,
        // the study tab keeps its own copy of the study.
        TVirtualNode* viewRoot = window.TocTree()->Tree().GetFirst()->FirstChild();
        window.TocTree()->Tree().SetExpanded(viewRoot, false);
        QVERIFY(page->View().IsEmpty());
        QVERIFY(page->NeedsBuild());
        QCOMPARE(window.DocumentArea()->TabRecord(0)->STFLeafInfo->STFStudyID, QStringLiteral("HTX-302"));

        // Switching the view type drops the trees; the page builds again when shown.
        window.SetTOCViewType(vtCumulativeView);
        QVERIFY(!page->NeedsBuild());
        QVERIFY(!page->View().IsEmpty());
        window.LeftPages()->setCurrentIndex(0);
        window.SetTOCViewType(vtCurrentView);
        QVERIFY(page->NeedsBuild());
        QVERIFY(page->View().IsEmpty());
    }

    void emptyStudyViewSaysWhy() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(kSharedFile, true);
        TStudyPage* page = window.StudyPage();
        QVERIFY(page->EmptyLabel()->isHidden());
        // The user shows the page: a dossier without studies builds an empty view and says so.
        window.LeftPages()->setCurrentWidget(page->parentWidget());
        QVERIFY(!page->NeedsBuild());
        QVERIFY(page->View().IsEmpty());
        QVERIFY(page->EmptyLabel()->isVisible());
        QCOMPARE(page->EmptyLabel()->text(), DmLang().GetCommonStr(QStringLiteral("msg.study.view.empty")));
        QVERIFY(!page->EmptyLabel()->text().isEmpty());

        // A dossier with a study has nothing to explain.
        window.LeftPages()->setCurrentIndex(0);
        window.OpenApplication(kSamples + QStringLiteral("/us-demo"), true);
        window.LeftPages()->setCurrentWidget(page->parentWidget());
        QVERIFY(!page->View().IsEmpty());
        QVERIFY(page->EmptyLabel()->isHidden());
        window.close();
    }

    void crossReferencesAreMarkedAndListed() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(kSharedFile, true);
        TNavTree* toc = window.TocTree();
        toc->Tree().FullExpand();
        // The marks come from the background check once the view root was filled.
        TVirtualNode* again = leafRow(toc, QStringLiteral("ov-again"));
        QVERIFY(again);
        QTRY_VERIFY(again->Data().LeafInfo->referSameFile);
        QCOMPARE(again->Data().displayText.get(), QStringLiteral(" <Cross-reference: m2/overview.pdf>"));
        TVirtualNode* solo = leafRow(toc, QStringLiteral("solo"));
        QVERIFY(solo);
        QVERIFY(!solo->Data().LeafInfo->referSameFile);
        // The folder view marks the shared file too, and only that one.
        TVirtualTree& folders = window.FolderViews()->Tree(TFolderViews::FolderView);
        const auto fileRow = [&folders](const QString& tail) -> TPhysicsFileInfo* {
            for (TVirtualNode* n : folders.Nodes())
                if (n->Data().NodeType == ntPhysicsFile && n->Data().PhysicsFileInfo &&
                    n->Data().PhysicsFileInfo->LongFileName.endsWith(tail))
                    return n->Data().PhysicsFileInfo;
            return nullptr;
        };
        TPhysicsFileInfo* shared = fileRow(QStringLiteral("/0000/m2/overview.pdf"));
        QVERIFY(shared);
        QTRY_VERIFY(shared->referSameFile);
        QVERIFY(fileRow(QStringLiteral(".xml")) && !fileRow(QStringLiteral(".xml"))->referSameFile);

        // A unique file gives the message instead of the window.
        QVERIFY(!window.ShowCrossReferences(&solo->Data()));
        QVERIFY(!window.FrmReferrencedSF()->isVisible());
        QVERIFY(window.ShowCrossReferences(&again->Data()));
        TFrmReferrencedSF* form = window.FrmReferrencedSF();
        QVERIFY(form->isVisible());
        QAbstractItemModelTester tester(form->View()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        TVirtualNode* root = form->Tree().GetFirst();
        QVERIFY(root);
        QCOMPARE(root->ChildCount(), 1);           // one file
        QCOMPARE(root->Child(0)->ChildCount(), 2); // two sequence branches
        TNodeDisplayState state;
        state.Parse = window.DmParse.get();
        QCOMPARE(GetReferencedNodeText(state, root->Child(0)), QStringLiteral("m2/overview.pdf"));
        QCOMPARE(form->View()->currentIndex().data().toString(), QStringLiteral("m2/overview.pdf"));
        saveScreenshot(form, "cross-references.png");
        window.close();
    }
};

QTEST_MAIN(TestStudyView)
#include "tst_studyview.moc"
