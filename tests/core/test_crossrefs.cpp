// Cross-references: which leaves count as sharing a file, the window's tree of shared files, and
// the notes the marking writes into a tree.

#include "study_dossier.h"

#include "nav/display.h"
#include "nav/population.h"
#include "nav/virtualtree.h"
#include "reports/crossrefs.h"

using namespace studytest;
using readertest::S;

namespace {

// Each test gets its own temporary dossier folder, and the parse module and display state share
// one config, so the report and tree code read the same settings.
struct CrossRefs : ::testing::Test {
    QTemporaryDir dir;
    TDmParse parse;
    TConfigItem cfg;
    TNodeDisplayState state;

    // The language module is global, so it is pointed at this fixture's user settings and switched
    // to English before anything opens; the note text checked at the end is the English one.
    void SetUp() override {
        DmLang().SetSettings(&parse.UserSettings);
        DmLang().ChangeApplicationLanguage(S("en"));
        parse.Config = &cfg;
        state.Parse = &parse;
        state.Config = &cfg;
    }
    // Detaches the global language module from parse.UserSettings, which is destroyed with the
    // fixture right after, so no later test is left holding a pointer to it.
    void TearDown() override { DmLang().SetSettings(nullptr); }

    // Opens whatever sequences are already in the temporary folder, so every WriteSequence call
    // must come before this.
    void open() { ASSERT_EQ(parse.OpenDossier(dir.path()), btApplication); }

    // "sequence/ID" of each listed leaf.
    static QStringList names(const std::vector<TLeafInfo*>& list) {
        // Keeps list order and duplicates, so the tests check order and count as well as
        // membership: two leaves 0000/a give "0000/a" twice.
        QStringList out;
        for (const TLeafInfo* l : list)
            out << l->SubmInfo->SequenceNumber + "/" + l->ID;
        return out;
    }
    // Returns the first leaf record with that ID in the sequence, so for an ID used twice it is
    // the first occurrence; nullptr when no leaf has the ID.
    TItemNodeInfo* record(const QString& seq, const QString& id) const {
        const TSubmissionInfo* s = parse.ApplicationInfo->GetSubmissionBySequenceNum(seq);
        for (const auto& rec : s->ItemNodeInfoList)
            if (rec->NodeType == ntLeaf && rec->LeafInfo->ID == id)
                return rec.get();
        return nullptr;
    }
};

// name becomes the instance's test name; the two leaf strings are the backbone bodies of sequences
// 0000 and 0001; listed is what a whole-application request (nullptr) must give.
struct SharingCase {
    const char* name;
    QString leaves0000;
    QString leaves0001;
    QStringList listed; // for the whole application
};

class CrossRefSharing : public CrossRefs, public ::testing::WithParamInterface<SharingCase> {};

// Sharing means one resolved file under another sequence or another ID: m5/a.pdf in 0000 and
// ../0000/m5/a.pdf in 0001 are one file, but m5/a.pdf written in each sequence names two files.
TEST_P(CrossRefSharing, ListsOnlyLeavesOfAnotherSequenceOrID) {
    WriteSequence(dir.path(), "0000", GetParam().leaves0000);
    WriteSequence(dir.path(), "0001", GetParam().leaves0001);
    open();
    EXPECT_EQ(names(BuildReferrencedFileList(parse, nullptr)), GetParam().listed);
}

// The last case pins that equal relative paths in different sequences are different files, so
// nothing is listed.
INSTANTIATE_TEST_SUITE_P(Cases, CrossRefSharing,
                         ::testing::Values(SharingCase{"SameSequenceSameIdSameFile",
                                                       Leaf("a", "m5/a.pdf", "A") + Leaf("a", "m5/a.pdf", "A twice"),
                                                       Leaf("z", "m5/z.pdf", "Z"),
                                                       {}},
                                           SharingCase{"SameSequenceOtherId",
                                                       Leaf("a", "m5/a.pdf", "A") + Leaf("b", "m5/a.pdf", "B"),
                                                       Leaf("z", "m5/z.pdf", "Z"),
                                                       {"0000/a", "0000/b"}},
                                           SharingCase{"OtherSequenceSameId",
                                                       Leaf("a", "m5/a.pdf", "A"),
                                                       Leaf("a", "../0000/m5/a.pdf", "A again"),
                                                       {"0000/a", "0001/a"}},
                                           SharingCase{"UniqueFiles",
                                                       Leaf("a", "m5/a.pdf", "A"),
                                                       Leaf("a", "m5/a.pdf", "A of its own"),
                                                       {}}),
                         [](const ::testing::TestParamInfo<SharingCase>& p) { return std::string(p.param.name); });

// Sequence 0003 points its leaf at 0000's file, so a3 and a share m5/a.pdf; each leaf's request
// lists only the other, never itself.
TEST_F(CrossRefs, LeafAndSequenceRequestsListTheOtherLeavesOfTheirFiles) {
    WriteSequence(dir.path(), "0000", Leaf("a", "m5/a.pdf", "A") + Leaf("u", "m5/u.pdf", "Unique"));
    WriteSequence(dir.path(), "0003", Leaf("a3", "../0000/m5/a.pdf", "A again"));
    open();
    EXPECT_EQ(names(BuildReferrencedFileList(parse, record("0003", "a3"))), QStringList({"0000/a"}));
    EXPECT_EQ(names(BuildReferrencedFileList(parse, record("0000", "a"))), QStringList({"0003/a3"}));
    // A unique file has nothing to show: the window gives its no-reference message then.
    EXPECT_TRUE(BuildReferrencedFileList(parse, record("0000", "u")).empty());
    // A submission record made on the stack asks for the whole sequence: 0003's only leaf shares
    // its file with 0000/a, so that is the list.
    TItemNodeInfo sequence;
    sequence.NodeType = ntSubmission;
    sequence.SubmInfo = parse.ApplicationInfo->GetSubmissionBySequenceNum("0003");
    EXPECT_EQ(names(BuildReferrencedFileList(parse, &sequence)), QStringList({"0000/a"}));
}

TEST_F(CrossRefs, ManyLeavesOfOneFileAreListedByWhoAsks) {
    // One file used by leaves of three sequences, twice under the same ID in two of them, and a
    // second file shared by two sequences.
    WriteSequence(dir.path(), "0000",
                  Leaf("a", "m5/f.pdf", "A") + Leaf("a", "m5/f.pdf", "A twice") + Leaf("u", "m5/u.pdf", "Unique"));
    WriteSequence(dir.path(), "0001",
                  Leaf("a", "../0000/m5/f.pdf", "A again") + Leaf("b", "../0000/m5/f.pdf", "B") +
                      Leaf("x", "m5/x.pdf", "X"));
    WriteSequence(dir.path(), "0002",
                  Leaf("c", "../0000/m5/f.pdf", "C") + Leaf("c", "../0000/m5/f.pdf", "C twice") +
                      Leaf("x2", "../0001/m5/x.pdf", "X again"));
    open();
    TItemNodeInfo s0, s1, s2;
    // Builds one sequence-level request record per sequence, each pointing at that sequence's
    // submission.
    for (auto [r, seq] : {std::pair{&s0, "0000"}, std::pair{&s1, "0001"}, std::pair{&s2, "0002"}}) {
        r->NodeType = ntSubmission;
        r->SubmInfo = parse.ApplicationInfo->GetSubmissionBySequenceNum(QLatin1String(seq));
    }
    const struct {
        const char* asked;
        const TItemNodeInfo* record;
        QStringList listed;
    } cases[] = {
        {"application",
         nullptr,
         {"0000/a", "0000/a", "0001/a", "0001/b", "0001/x", "0002/c", "0002/c", "0002/x2"}},
        // All of the sequence's leaves of f share one ID: its own leaves of f are not listed.
        {"sequence 0000", &s0, {"0001/a", "0001/b", "0002/c", "0002/c"}},
        // Two IDs of f in the sequence: each lists the other, and every other leaf of f is listed.
        {"sequence 0001", &s1, {"0000/a", "0000/a", "0001/a", "0001/b", "0002/c", "0002/c", "0002/x2"}},
        {"sequence 0002", &s2, {"0000/a", "0000/a", "0001/a", "0001/b", "0001/x"}},
        {"leaf 0002/c", record("0002", "c"), {"0000/a", "0000/a", "0001/a", "0001/b"}},
        {"leaf 0001/b", record("0001", "b"), {"0000/a", "0000/a", "0001/a", "0002/c", "0002/c"}},
    };
    // The asked label goes into the failure message so a failing row can be told apart from the
    // others.
    for (const auto& c : cases)
        EXPECT_EQ(names(BuildReferrencedFileList(parse, c.record)), c.listed) << c.asked;
}

// The tree groups leaves under a file node and then under one branch per sequence, below a root
// named by the caller; GetReferencedNodeText gives each row's text.
TEST_F(CrossRefs, FileUsedInTwoSequencesIsOneFileNodeWithTwoSequenceBranches) {
    WriteSequence(dir.path(), "0000", Leaf("a", "m5/a.pdf", "A"));
    WriteSequence(dir.path(), "0003", Leaf("a3", "../0000/m5/a.pdf", "A again"));
    open();
    TVirtualTree tree;
    TVirtualNode* focus =
        BuildReferencedFilesTree(tree, parse, BuildReferrencedFileList(parse, nullptr), "Dossier", "m5/a.pdf");
    // Two spaces per level make each row's depth part of the compared string.
    QStringList lines;
    for (TVirtualNode* n : tree.Nodes())
        lines << QString(n->Level() * 2, QLatin1Char(' ')) + GetReferencedNodeText(state, n);
    // Ten rows: the root, one file node, and two four-row branches, one per sequence, each ending
    // in its leaf at level 5 (ten spaces).
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], "Dossier");
    EXPECT_EQ(lines[1], "  m5/a.pdf");
    EXPECT_TRUE(lines[2].startsWith("    0000")) << lines[2].toStdString();
    EXPECT_EQ(lines[5], "          A");
    EXPECT_TRUE(lines[6].startsWith("    0003")) << lines[6].toStdString();
    EXPECT_EQ(lines[9], "          A again");
    EXPECT_EQ(GetReferencedNodeText(state, focus), "m5/a.pdf");
    // With an empty list there is no file node to focus, and the returned node is the root.
    EXPECT_EQ(GetReferencedNodeText(state, BuildReferencedFilesTree(tree, parse, {}, "Dossier", "m5/a.pdf")),
              "Dossier");
}

// Marking walks the table of contents and notes each leaf row whose file is in the list; the note
// names the file as m5/a.pdf even on a1, whose href is ../0000/m5/a.pdf.
TEST_F(CrossRefs, MarkingWritesOneNoteOnTheLeafRowsOfTheTree) {
    WriteSequence(dir.path(), "0000", Leaf("a", "m5/a.pdf", "A") + Leaf("u", "m5/u.pdf", "Unique"));
    WriteSequence(dir.path(), "0001", Leaf("a1", "../0000/m5/a.pdf", "A again"));
    open();
    TVirtualTree toc;
    TTreePopulator populator(parse, toc, TPopulatedTree::TableOfContents, &cfg);
    populator.Attach();
    populator.AddApplicationToTreeView();
    toc.FullExpand();
    const std::vector<TLeafInfo*> list = BuildReferrencedFileList(parse, nullptr);
    // Returns how many leaves were newly marked: a and a1 share a file and u does not, giving 2; a
    // second pass over the same tree counts none.
    EXPECT_EQ(MarkCrossReferences(toc, list, parse.ApplicationInfo->Region, DmLang()), 2);
    // Marking again adds nothing.
    EXPECT_EQ(MarkCrossReferences(toc, list, parse.ApplicationInfo->Region, DmLang()), 0);
    QStringList notes;
    // Regional leaves are left out; each entry is the ID, "=" when referSameFile is set or "-"
    // when not, then the display text.
    for (TVirtualNode* n : toc.Nodes())
        if (n->Data().NodeType == ntLeaf && n->Data().LeafInfo->ID != "regional-0000" &&
            n->Data().LeafInfo->ID != "regional-0001")
            notes << n->Data().LeafInfo->ID + (n->Data().LeafInfo->referSameFile ? "=" : "-") +
                         n->Data().displayText.get();
    // Sorting makes the comparison independent of the order rows appear in the tree.
    notes.sort();
    EXPECT_EQ(notes, QStringList({"a1= <Cross-reference: m5/a.pdf>", "a= <Cross-reference: m5/a.pdf>", "u-"}));
}

} // namespace
