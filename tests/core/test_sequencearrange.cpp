// Arranging the sequences tree: nesting by related sequences, flattening back, the "Go to:" list.

#include "model/dmparse.h"
#include "nav/sequencearrange.h"
#include "nav/virtualtree.h"
#include "regional/admintypes.h"

#include "model_builder.h"

#include <gtest/gtest.h>

namespace {

// Fixture holding one parse model and the virtual tree built over it. root stays null until build
// has run, then points at the single application node.
struct Arrange : ::testing::Test {
    TDmParse parse;
    TVirtualTree tree;
    TVirtualNode* root = nullptr;

    // Sequences as the sequences tree first shows them: oldest first, each with content.
    void build(const QString& region, const std::vector<std::pair<const char*, QStringList>>& sequences) {
        // For eu the related numbers go into a new envelope appended to the sequence, while other
        // regions set RelatedSeqNumberList directly. This is why the eu case in NestingCases finds
        // its relations only through the envelopes.
        for (const auto& [number, related] : sequences) {
            TSubmissionInfo* q = AddModelSequence(parse, QString::fromLatin1(number), region);
            if (region == QLatin1String("eu")) {
                auto envelope = std::make_unique<TEuEnvelope>();
                envelope->RelatedSeqNumbers = related;
                q->EuEnvelopeList.push_back(std::move(envelope));
            } else {
                q->RelatedSeqNumberList = related;
            }
        }
        root = tree.AddChild(nullptr, [&](TVirtualNode* n) {
            n->Data().NodeType = ntApplication;
            n->Data().AppInfo = parse.ApplicationInfo.get();
        });
        // Sequence nodes are added from the highest submission index down to 0. Each one gets a
        // single ntSection child as its content, which the unloaded-children checks later look at.
        for (int i = parse.ApplicationInfo->GetSubmissionCount() - 1; i >= 0; --i) {
            TVirtualNode* seq = tree.AddChild(root, [&](TVirtualNode* n) {
                n->Data().NodeType = ntSubmission;
                n->Data().SubmInfo = parse.ApplicationInfo->GetSubmissionByIndex(i);
            });
            tree.AddChild(seq, [](TVirtualNode* n) { n->Data().NodeType = ntSection; });
        }
    }

    // "0001(0002(0003))": each sequence node with its nested sequences, content left out.
    static QString shape(const TVirtualNode* n) {
        // Only ntSubmission children are visited, so section nodes never show in the string. For
        // 0001 holding 0002 holding 0003, the inner call returns "0002(0003)" and the outer one
        // gives "0001(0002(0003))". Siblings are joined by a space, and a node without sequence
        // children gives an empty string.
        QStringList parts;
        for (const TVirtualNode* c : n->Children()) {
            if (c->Data().NodeType != ntSubmission)
                continue;
            QString part = c->Data().SubmInfo->SequenceNumber;
            const QString inner = shape(c);
            if (!inner.isEmpty())
                part += QLatin1Char('(') + inner + QLatin1Char(')');
            parts.append(part);
        }
        return parts.join(QLatin1Char(' '));
    }
};

TEST_F(Arrange, ChainsNestOverSeveralLevels) {
    // The related number " 0002 " carries surrounding spaces, so nesting 0003 under 0002 shows
    // that related numbers are matched after trimming.
    build(QStringLiteral("us"), {{"0001", {}}, {"0002", {"0001"}}, {"0003", {" 0002 "}}});
    TSequenceArranger arranger(tree, *parse.ApplicationInfo);
    ASSERT_TRUE(arranger.Nest());
    EXPECT_EQ(shape(root), QStringLiteral("0001(0002(0003))"));
    // Content is rebuilt on demand: every sequence node waits for its filling.
    for (TVirtualNode* n : tree.Nodes()) {
        if (n->Data().NodeType == ntSubmission && !n->IsExpanded()) {
            EXPECT_TRUE(n->HasUnloadedChildren()) << qPrintable(n->Data().SubmInfo->SequenceNumber);
        }
    }
}

TEST_F(Arrange, NestingCases) {
    struct Case {
        const char* what;
        const char* region;
        std::vector<std::pair<const char*, QStringList>> sequences;
        const char* nested;
    };
    // A sequence naming two others appears under each of them. Two sequences naming each other
    // each appear once under the other, and the nested copy holds nothing further.
    const Case cases[] = {
        {"an unmatched related number stays top level", "us", {{"0001", {}}, {"0002", {"0009"}}}, "0001 0002"},
        {"a sequence naming two is under each",
         "us",
         {{"0001", {}}, {"0002", {}}, {"0003", {"0001", "0002"}}},
         "0001(0003) 0002(0003)"},
        {"sequences naming each other both stay",
         "us",
         {{"0001", {"0002"}}, {"0002", {"0001"}}},
         "0001(0002) 0002(0001)"},
        {"eu relations come from the envelopes", "eu", {{"0000", {}}, {"0001", {"0000"}}}, "0000(0001)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both the submission list and the tree are cleared before build, so sequences and nodes
        // from an earlier case cannot leak into this one.
        parse.ApplicationInfo->ClearSubmissionList();
        tree.Clear();
        build(QString::fromLatin1(c.region), c.sequences);
        TSequenceArranger arranger(tree, *parse.ApplicationInfo);
        // Nest's return value is ignored here; only the resulting shape is compared.
        arranger.Nest();
        EXPECT_EQ(shape(root), QString::fromLatin1(c.nested));
    }
}

TEST_F(Arrange, WithoutRelationsNothingChanges) {
    // za sequences name no related sequences.
    build(QStringLiteral("za"), {{"0001", {}}, {"0002", {}}});
    // The related number is set by hand on the first submission, yet Nest still returns false for
    // za and leaves both the shape and the first sequence's content untouched.
    parse.ApplicationInfo->GetSubmissionByIndex(0)->RelatedSeqNumberList = {QStringLiteral("0001")};
    TSequenceArranger arranger(tree, *parse.ApplicationInfo);
    EXPECT_FALSE(arranger.Nest());
    EXPECT_EQ(shape(root), QStringLiteral("0001 0002"));
    EXPECT_FALSE(root->Child(0)->HasUnloadedChildren()) << "content was left alone";
}

TEST_F(Arrange, FlattenAfterNestIsAscendingWithoutDuplicates) {
    build(QStringLiteral("us"),
          {{"0001", {}}, {"0002", {"0001"}}, {"0003", {"0002", "0001"}}, {"0004", {}}, {"0005", {"0004", "0003"}}});
    TSequenceArranger arranger(tree, *parse.ApplicationInfo);
    ASSERT_TRUE(arranger.Nest());
    // Guards that nesting actually changed the shape; otherwise the flatten check below would pass
    // without proving anything.
    ASSERT_NE(shape(root), QStringLiteral("0001 0002 0003 0004 0005"));
    arranger.Flatten();
    EXPECT_EQ(shape(root), QStringLiteral("0001 0002 0003 0004 0005"));
    // Every top-level node must be re-parented to root after flattening.
    for (TVirtualNode* n : root->Children())
        EXPECT_EQ(n->Parent(), root);
    arranger.Flatten();
    EXPECT_EQ(shape(root), QStringLiteral("0001 0002 0003 0004 0005")) << "flattening twice changes nothing";
}

TEST_F(Arrange, GoToListFollowsTheTopLevel) {
    build(QStringLiteral("us"), {{"0001", {}}, {"0002", {"0001"}}, {"0003", {}}});
    const auto caption = [](const TSubmissionInfo& s) -> QString { return QStringLiteral("seq ") + s.SequenceNumber; };
    // The Go to list is the given application caption followed by one caption per top-level
    // sequence node, in tree order.
    EXPECT_EQ(SequenceGoToEntries(tree, QStringLiteral("App"), caption),
              (QStringList{"App", "seq 0001", "seq 0002", "seq 0003"}));
    TSequenceArranger arranger(tree, *parse.ApplicationInfo);
    arranger.Nest();
    // After nesting, 0002 sits under 0001 and drops out of the list. Index 0 maps to root, index 2
    // maps to 0003, and index 3 is past the end of the list, so it gives nullptr.
    EXPECT_EQ(SequenceGoToEntries(tree, QStringLiteral("App"), caption), (QStringList{"App", "seq 0001", "seq 0003"}));
    EXPECT_EQ(SequenceGoToNode(tree, 0), root);
    EXPECT_EQ(SequenceGoToNode(tree, 2)->Data().SubmInfo->SequenceNumber, QStringLiteral("0003"));
    EXPECT_EQ(SequenceGoToNode(tree, 3), nullptr);
}

} // namespace
