// The regulatory activity view on the bundled EU dossier: 0001 and 0002 name 0000 as related,
// 0003 names only itself, and 0003 replaces a document of 0000.

#include "app/folders.h"
#include "nav/virtualtree.h"
#include "ui/activity/activityview.h"
#include "ui/bookmarks/bookmarkcommands.h"
#include "ui/bookmarks/bookmarkpane.h"
#include "ui/mainwindow.h"
#include "ui/nav/treemodel.h"
#include "ui/nav/treepopup.h"
#include "ui/navtree.h"
#include "ui_support.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

namespace {

const QString kSamples = QStringLiteral(QUELLON_SOURCE_DIR "/samples");

bool shown(const TVirtualNode* n) {
    for (; n; n = n->Parent())
        if (!n->IsVisible())
            return false;
    return true;
}

// "sequence:file name" of every leaf the tree shows, after building every node.
QStringList shownLeaves(TNavTree* tree) {
    tree->Tree().FullExpand();
    tree->Refresh();
    QStringList out;
    for (TVirtualNode* n : tree->Tree().Nodes()) {
        const TLeafInfo* leaf = n->Data().LeafInfo;
        if (n->Data().NodeType != ntLeaf || !leaf || !leaf->SubmInfo || !shown(n))
            continue;
        out.append(leaf->SubmInfo->SequenceNumber + QLatin1Char(':') + QFileInfo(leaf->xlink_href).fileName());
    }
    return out;
}

TVirtualNode* sequenceNode(TNavTree* tree, const QString& number) {
    for (TVirtualNode* n : tree->Tree().Nodes())
        if (n->Data().NodeType == ntSubmission && n->Data().SubmInfo && n->Data().SubmInfo->SequenceNumber == number)
            return n;
    return nullptr;
}

} // namespace

class TestActivity : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_home;
    std::unique_ptr<QMenu> m_popup;

    // Chooses "Regulatory Activity View" on a sequence of the sequences tab, as the popup does.
    static bool choose(TFrmMain& window, const QString& number) {
        TNavTree* seq = window.SequenceTree();
        TVirtualNode* node = sequenceNode(seq, number);
        if (!node)
            return false;
        seq->FocusNode(node);
        window.PrepareTreePopup(seq);
        QAction* command = window.TreePopup()->Action(TTreePopupItem::RegulatoryActivityView);
        if (!command->isVisible() || !command->isEnabled())
            return false;
        command->trigger();
        return true;
    }

private Q_SLOTS:
    void initTestCase() {
        uitest::UseScratchHomeAndBuildData(m_home);
    }
    void cleanupTestCase() { SetAppFolderOverride(QString()); }

    void groupsFollowTheChosenSequences() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(kSamples + QStringLiteral("/eu-demo"), true);
        TActivityView* view = window.ActivityView();
        QVERIFY(view);
        QVERIFY(view->ShowsDefaultText());
        QVERIFY(!view->SwitchAction()->isEnabled());

        QVERIFY(choose(window, QStringLiteral("0001")));
        QCOMPARE(window.LeftPages()->currentWidget()->objectName(), QStringLiteral("tsRegActivity"));
        QVERIFY(!view->ShowsDefaultText());
        QCOMPARE(view->GroupCount(), 1);
        QCOMPARE(view->OpenGroup(), 0);
        QVERIFY(view->SwitchAction()->isEnabled());
        QCOMPARE(view->CaptionButton(0)->toolTip(), QStringLiteral("0000"));
        QCOMPARE(view->CaptionButton(0)->text(), QStringLiteral("EMEA/H/C/006123 - 0000 <maa>"));
        TNavTree* tree = view->Tree(0);
        QAbstractItemModelTester tester(tree->Model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        TVirtualNode* root = tree->Tree().GetFirst();
        QVERIFY(root);
        QCOMPARE(tree->NodeText(root), QStringLiteral("Regulatory Activity 0000 - Current View"));
        QVERIFY(root->IsExpanded());

        // The current view of 0000-0002: the latest specification is 0002's, the safety summary
        // that 0003 (another activity) replaces is still in force here, and nothing of 0003 shows.
        const QStringList current = shownLeaves(tree);
        QVERIFY2(current.contains(QStringLiteral("0002:specification.pdf")), qPrintable(current.join(u',')));
        QVERIFY(!current.contains(QStringLiteral("0001:specification.pdf")));
        QVERIFY(!current.contains(QStringLiteral("0000:specification.pdf")));
        QVERIFY(current.contains(QStringLiteral("0000:summary-clin-safety.pdf")));
        QVERIFY(current.contains(QStringLiteral("0001:responses-d120.pdf")));
        for (const QString& leaf : current)
            QVERIFY2(!leaf.startsWith(QStringLiteral("0003:")), qPrintable(leaf));
        // The whole application's current view has the newer summary instead.
        const QStringList whole = shownLeaves(window.TocTree());
        QVERIFY(whole.contains(QStringLiteral("0003:summary-clin-safety.pdf")));
        QVERIFY(!whole.contains(QStringLiteral("0000:summary-clin-safety.pdf")));

        // Choosing another member, or the lowest, opens the same group.
        QVERIFY(choose(window, QStringLiteral("0002")));
        QVERIFY(choose(window, QStringLiteral("0000")));
        QCOMPARE(view->GroupCount(), 1);

        // The cumulative view shows the replaced versions too; switching back hides them again.
        view->SwitchView();
        QCOMPARE(view->AVViewType(), vtCumulativeView);
        QVERIFY(view->SwitchAction()->isChecked());
        QCOMPARE(tree->NodeText(tree->Tree().GetFirst()), QStringLiteral("Regulatory Activity 0000 - Cumulative View"));
        const QStringList cumulative = shownLeaves(tree);
        QVERIFY(cumulative.contains(QStringLiteral("0000:specification.pdf")));
        QVERIFY(cumulative.contains(QStringLiteral("0001:specification.pdf")));
        view->SwitchView();
        QCOMPARE(view->AVViewType(), vtCurrentView);
        QVERIFY(!shownLeaves(tree).contains(QStringLiteral("0001:specification.pdf")));

        // 0003 stands alone: a second group, opened in place of the first.
        QVERIFY(choose(window, QStringLiteral("0003")));
        QCOMPARE(view->GroupCount(), 2);
        QCOMPARE(view->OpenGroup(), 1);
        QVERIFY(!view->Tree(0)->View()->isVisible());
        const QStringList alone = shownLeaves(view->Tree(1));
        QVERIFY(!alone.isEmpty());
        for (const QString& leaf : alone)
            QVERIFY2(leaf.startsWith(QStringLiteral("0003:")), qPrintable(leaf));
        QVERIFY(choose(window, QStringLiteral("0001")));
        QCOMPARE(view->GroupCount(), 2);
        QCOMPARE(view->OpenGroup(), 0);

        view->Tree(0)->Tree().FullCollapse(view->Tree(0)->Tree().GetFirst());
        view->Tree(0)->FocusFirstNode();
        QTest::qWait(50);
        // With QUELLON_SCREENSHOT_DIR set the README's picture is saved there; never into the sources.
        const QPixmap picture = window.grab();
        QVERIFY(!picture.isNull());
        if (const QString dir = qEnvironmentVariable("QUELLON_SCREENSHOT_DIR"); !dir.isEmpty())
            QVERIFY(picture.save(dir + QStringLiteral("/activity-view.png")));
    }

    // "View this section only" is a per-tree choice: each group keeps its own, and the table of
    // contents is not touched. The toolbar's expand and collapse act on the open group's tree.
    void sectionOnlyAndToolbarInGroupTrees() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(kSamples + QStringLiteral("/eu-demo"), true);
        TActivityView* view = window.ActivityView();
        QVERIFY(choose(window, QStringLiteral("0001")));
        TNavTree* tree = view->Tree(0);
        TVirtualNode* root = tree->Tree().GetFirst();
        QVERIFY(root);

        // Toolbar: collapse, then expand everything below the focused view root.
        tree->FocusNode(root);
        window.Menus().TbCollapseAll->trigger();
        QVERIFY(!root->IsExpanded());
        window.Menus().TbExpandAll->trigger();
        QVERIFY(root->IsExpanded());
        TVirtualNode* m3 = nullptr;
        TVirtualNode* m1 = nullptr;
        for (TVirtualNode* n = root->FirstChild(); n; n = n->NextSibling()) {
            const TSectionInfo* section = n->Data().SectionInfo;
            if (n->Data().NodeType == ntSection && section && section->TagName == QStringLiteral("m3-quality"))
                m3 = n;
            if (n->Data().NodeType == ntSection && section && section->TagName.startsWith(QStringLiteral("m1")))
                m1 = n;
        }
        QVERIFY(m3 && m1);
        QVERIFY2(m3->IsExpanded(), "expand all reached the sections of the group's tree");

        // The popup of a section offers the mode; of a leaf it does not.
        auto popupAction = [&](TVirtualNode* node, const char* name) -> QAction* {
            tree->FocusNode(node);
            m_popup = view->MakeTreePopup(tree, node);
            return m_popup->findChild<QAction*>(QLatin1String(name));
        };
        QAction* only = popupAction(m3, "miAVViewSectionOnly");
        QVERIFY(only);
        QCOMPARE(only->text(), QStringLiteral("&View this section only"));
        TVirtualNode* leaf = m3;
        while (leaf && leaf->Data().NodeType != ntLeaf)
            leaf = tree->Tree().GetNext(leaf);
        QVERIFY(leaf);
        QVERIFY(popupAction(leaf, "miAVOpen"));
        QVERIFY(!popupAction(leaf, "miAVViewSectionOnly"));
        // A leaf's document commands reach the main window: a bookmark is added.
        QTreeWidget* bookmarks = window.BookmarkCommands()->Pane()->ListView();
        const int before = bookmarks->topLevelItemCount();
        QAction* bookmark = popupAction(leaf, "miAVAddToBookmarks");
        QVERIFY(bookmark && bookmark->isEnabled());
        bookmark->trigger();
        QCOMPARE(bookmarks->topLevelItemCount(), before + 1);
        popupAction(m3, "miAVViewSectionOnly")->trigger();
        QVERIFY(shown(m3));
        QVERIFY(!shown(m1));
        // The table of contents still shows its Module 1 documents.
        bool tocShowsModule1 = false;
        for (const QString& shownLeaf : shownLeaves(window.TocTree()))
            tocShowsModule1 = tocShowsModule1 || shownLeaf.endsWith(QStringLiteral("cover.pdf"));
        QVERIFY(tocShowsModule1);

        // A second group gets its own choice; the first keeps its own.
        QVERIFY(choose(window, QStringLiteral("0003")));
        TNavTree* second = view->Tree(1);
        QVERIFY(!view->SectionOnly(second));
        QVERIFY(view->SectionOnly(tree));
        QVERIFY(choose(window, QStringLiteral("0001")));
        QVERIFY(!shown(m1));
        QVERIFY(shown(m3));

        // And back: the caption says so, and everything returns.
        only = popupAction(m3, "miAVViewSectionOnly");
        QCOMPARE(only->text(), QStringLiteral("&View all sections"));
        only->trigger();
        QVERIFY(shown(m1));
        QVERIFY(!view->SectionOnly(tree));
        m_popup.reset();
    }

    // The arrangement items of the sequences popup carry the View menu's tick.
    void arrangementTicksInThePopup() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(kSamples + QStringLiteral("/eu-demo"), true);
        TNavTree* seq = window.SequenceTree();
        seq->FocusNode(sequenceNode(seq, QStringLiteral("0001")));
        window.PrepareTreePopup(seq);
        QAction* group = window.TreePopup()->Action(TTreePopupItem::GroupByRelatedSequence);
        QVERIFY(group->isCheckable());
        QVERIFY(!group->isChecked());
        group->trigger();
        QVERIFY(window.Menus().GroupByRelated->isChecked());
        seq->FocusNode(sequenceNode(seq, QStringLiteral("0000")));
        window.PrepareTreePopup(seq);
        QVERIFY(window.TreePopup()->Action(TTreePopupItem::GroupByRelatedSequence)->isChecked());
    }

    void removingGroupsFromTheCaptionPopup() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(kSamples + QStringLiteral("/eu-demo"), true);
        TActivityView* view = window.ActivityView();
        QVERIFY(choose(window, QStringLiteral("0002")));
        QVERIFY(choose(window, QStringLiteral("0003")));
        QCOMPARE(view->GroupCount(), 2);

        // A right-click on the first caption picks the group the popup removes.
        QToolButton* first = view->CaptionButton(0);
        Q_EMIT first->customContextMenuRequested(QPoint(2, 2));
        QCOMPARE(view->CurrentGroupIndex(), view->GroupTag(0));
        view->RemoveAction()->trigger();
        QCOMPARE(view->GroupCount(), 1);
        QVERIFY(view->CaptionButton(0)->text().contains(QStringLiteral("- 0003 <")));
        QVERIFY(!view->ShowsDefaultText());

        // Its sequences can form the activity again: a new group, with a tag of its own.
        QVERIFY(choose(window, QStringLiteral("0001")));
        QCOMPARE(view->GroupCount(), 2);
        QVERIFY(view->GroupTag(0) != view->GroupTag(1));
        const int keptTag = view->GroupTag(0);
        Q_EMIT view->CaptionButton(1)->customContextMenuRequested(QPoint(2, 2));
        view->RemoveAction()->trigger();
        QCOMPARE(view->GroupCount(), 1);
        QCOMPARE(view->GroupTag(0), keptTag);

        Q_EMIT view->CaptionButton(0)->customContextMenuRequested(QPoint(2, 2));
        view->RemoveAction()->trigger();
        QCOMPARE(view->GroupCount(), 0);
        QVERIFY(view->ShowsDefaultText());
        QVERIFY(!view->SwitchAction()->isEnabled());
        QCOMPARE(view->AVViewType(), vtCurrentView);

        // Opening another dossier clears the view.
        QVERIFY(choose(window, QStringLiteral("0000")));
        window.OpenApplication(kSamples + QStringLiteral("/eu-demo"), true);
        QCOMPARE(view->GroupCount(), 0);
        QVERIFY(view->ShowsDefaultText());
        QVERIFY(view->Activities().SequenceInAVList.isEmpty());
    }
};

QTEST_MAIN(TestActivity)
#include "tst_activity.moc"
