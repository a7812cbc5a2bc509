// Rows of the revisions window on the lifecycle fixture application: one row per version in
// sequence order, the version each modifies, statuses and their icons, the selected row.

#include "app/langmodule.h"
#include "model/dmparse.h"
#include "nav/revisions.h"
#include "nav/virtualtree.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct RevisionRows : ::testing::Test {
    TDmParse dm;
    void SetUp() override {
        DmLang().SetSettings(&dm.UserSettings);
        DmLang().ChangeApplicationLanguage(QStringLiteral("en"));
        ASSERT_EQ(dm.OpenDossier(QStringLiteral(QUELLON_FIXTURES_DIR "/lifecycle/us-app")), btApplication);
    }
    void TearDown() override { DmLang().SetSettings(nullptr); }

    TLeafInfo* leaf(const char* seq, const char* id) {
        const TSubmissionInfo* s = dm.ApplicationInfo->GetSubmissionBySequenceNum(QLatin1String(seq));
        if (s)
            for (const auto& rec : s->ItemNodeInfoList)
                if (rec->NodeType == ntLeaf && rec->LeafInfo && rec->LeafInfo->ID == QLatin1String(id))
                    return rec->LeafInfo;
        ADD_FAILURE() << seq << ":" << id;
        return nullptr;
    }
};

// Sequence/ID | Modified File | Status | status icon, one line per row.
std::string lines(const TRevisionList& list) {
    std::string out;
    for (const TRevisionRow& r : list.Rows)
        out +=
            QString(r.SequenceId + " | " + r.ModifiedFile + " | " + r.Status + " | " + QString::number(r.StatusImage))
                .toStdString() +
            "\n";
    return out;
}

TEST_F(RevisionRows, VersionsOfAReplacedDocument) {
    struct Case {
        const char* seq;
        const char* id;
        int selected;
    } cases[] = {{"0000", "b0", 0}, {"0001", "b1", 1}, {"0002", "b2", 2}};
    // Whichever version is asked for, the list is the same; only the selected row follows it.
    for (const Case& c : cases) {
        const TRevisionList list = BuildRevisionRows(dm, leaf(c.seq, c.id), QStringLiteral("us"));
        EXPECT_EQ(lines(list), "0000/b0 |  | Replaced | 16\n"
                               "0001/b1 | 0000/b0 | Current | 17\n"
                               "0002/b2 | 0000/b0 | Current | 17\n")
            << c.id;
        EXPECT_EQ(list.SelectedRow, c.selected) << c.id;
        ASSERT_EQ(list.Rows.size(), 3u);
        EXPECT_EQ(list.Rows[1].Title, QStringLiteral("Document b1"));
        EXPECT_EQ(list.Rows[1].Operation, QStringLiteral("replace"));
        EXPECT_EQ(list.Rows[1].FileImage, 2);
        EXPECT_EQ(list.Rows[1].Leaf, leaf("0001", "b1"));
        EXPECT_FALSE(list.SequenceLinkCaption);
    }
}

TEST_F(RevisionRows, NeverModifiedAndDeletedDocuments) {
    // A new document nobody changed: one row, no status icon.
    EXPECT_EQ(lines(BuildRevisionRows(dm, leaf("0000", "e0"), QStringLiteral("us"))), "0000/e0 |  | Current | -1\n");
    // The delete row reads "N/A" with the delete icon; the deleted version is shown as deleted.
    const TRevisionList deleted = BuildRevisionRows(dm, leaf("0001", "d1"), QStringLiteral("us"));
    EXPECT_EQ(lines(deleted), "0000/d0 |  | Deleted | 6\n"
                              "0001/d1 | 0000/d0 | N/A | 18\n");
    EXPECT_EQ(deleted.SelectedRow, 1);
    EXPECT_TRUE(BuildRevisionRows(dm, nullptr, QStringLiteral("us")).Rows.empty());
}

TEST_F(RevisionRows, StudyDocumentRowsLeaveModifiedFileEmptyWithoutAPreviousVersion) {
    const TRevisionList list = BuildRevisionRows(dm, leaf("0001", "d1"), QStringLiteral("us"), true);
    ASSERT_EQ(list.Rows.size(), 2u);
    EXPECT_EQ(list.Rows[0].ModifiedFile, QString());
    EXPECT_EQ(list.Rows[1].ModifiedFile, QStringLiteral("0000/d0"));
}

TEST_F(RevisionRows, ColumnSortUsesTheWindowsTexts) {
    const TRevisionList list = BuildRevisionRows(dm, leaf("0001", "b1"), QStringLiteral("us"));
    ASSERT_EQ(list.Rows.size(), 3u);
    const TListViewData::TRow first = RevisionListRow(list.Rows[0]);
    const TListViewData::TRow second = RevisionListRow(list.Rows[1]);
    EXPECT_EQ(TListViewData::Cell(second, 2), QStringLiteral("0001/b1"));
    EXPECT_EQ(TListViewData::Cell(second, 6), QStringLiteral("Current"));
    // Status column: "Current" sorts before "Replaced", and the other way round descending.
    EXPECT_GT(CompareListItemsByColumn(first, second, 6, true), 0);
    EXPECT_LT(CompareListItemsByColumn(first, second, 6, false), 0);
}

TEST_F(RevisionRows, FindVersionNodeFillsLazyNodesButNotStudies) {
    // A tree whose second branch is filled on first expansion and holds b1; a study branch that is
    // never to be filled; b2 only under the study branch.
    TVirtualTree tree;
    TLeafInfo* b1 = leaf("0001", "b1");
    TLeafInfo* b2 = leaf("0002", "b2");
    int filled = 0;
    tree.SetOnInitChildren([&](TVirtualNode* n) {
        ++filled;
        if (n->Data().NodeType == ntSTFCompositeSection) {
            ADD_FAILURE() << "a study node was filled";
            return;
        }
        tree.AddChild(n, [&](TVirtualNode* c) {
            c->Data().NodeType = ntLeaf;
            c->Data().LeafInfo = b1;
        });
    });
    TVirtualNode* study = tree.AddChild(nullptr, [](TVirtualNode* n) { n->Data().NodeType = ntSTFCompositeSection; });
    tree.AddLoadingPlaceholder(study);
    TVirtualNode* section = tree.AddChild(nullptr, [](TVirtualNode* n) { n->Data().NodeType = ntSection; });
    tree.AddLoadingPlaceholder(section);

    TVirtualNode* found = FindVersionNode(tree, b1);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Parent(), section);
    EXPECT_EQ(filled, 1);
    EXPECT_EQ(FindVersionNode(tree, b2), nullptr);
    EXPECT_EQ(FindVersionNode(tree, nullptr), nullptr);
}

} // namespace
