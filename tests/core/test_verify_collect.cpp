// Gathering leaves for verification from a navigation tree.

#include "nav/virtualtree.h"
#include "stf/stftypes.h"
#include "verify/collectleaves.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The fixture owns every object the tree nodes point to; tree is declared last, so it is destroyed
// first, before the leaves and infos its nodes refer to.
struct CollectFixture : ::testing::Test {
    TBackboneInfo location;
    TSubmissionInfo sequence;
    std::vector<std::unique_ptr<TLeafInfo>> leaves;
    TSTFLeafInfo study;
    TVirtualTree tree;

    // One sequence, 0000, with its backbone and regional file; every expected list starts with the
    // two backbone entries of this sequence.
    CollectFixture() {
        location.BackboneUrl = QStringLiteral("/dossier/0000/index.xml");
        sequence.SequenceNumber = QStringLiteral("0000");
        sequence.BackboneInfo = &location;
        sequence.RegionXmlFileName = QStringLiteral("/dossier/0000/m1/eu/eu-regional.xml");
    }

    // Leaves sit in unique_ptrs, so the returned pointer stays valid when the vector grows.
    TLeafInfo* newLeaf(const QString& id) {
        auto l = std::make_unique<TLeafInfo>();
        l->ID = id;
        l->url = QStringLiteral("/dossier/0000/") + id + QStringLiteral(".pdf");
        l->SubmInfo = &sequence;
        leaves.push_back(std::move(l));
        return leaves.back().get();
    }

    // Each node gets its type, an optional leaf and the fixture's sequence; structural nodes pass
    // no leaf.
    TVirtualNode* add(TVirtualNode* parent, TNodeType type, TLeafInfo* leaf = nullptr) {
        return tree.AddChild(parent, [&](TVirtualNode* n) {
            n->Data().NodeType = type;
            n->Data().LeafInfo = leaf;
            n->Data().SubmInfo = &sequence;
        });
    }

    // A study document node standing for the backbone leaf target.
    TVirtualNode* addStudyDocument(TVirtualNode* parent, TLeafInfo* target) {
        // The node refers to its document by position, so index is the slot just appended to
        // study.STFDocContentList.
        auto doc = std::make_unique<TSTFDocContent>();
        doc->LinkLeafInfo = target;
        study.STFDocContentList.push_back(std::move(doc));
        const int index = int(study.STFDocContentList.size()) - 1;
        return tree.AddChild(parent, [&](TVirtualNode* n) {
            n->Data().NodeType = ntSTFLeaf;
            n->Data().STFLeafInfo = &study;
            n->Data().STFDocContentIndex = index;
        });
    }

    // Backbone entries are named by title and all others by ID, matching how the expectations are
    // written.
    QStringList ids(const TVerifyList& list) const {
        QStringList out;
        for (const TLeafInfo* e : list.Items())
            out << (e->ChecksumVerifyItem == cviBackboneFile ? e->title : e->ID);
        return out;
    }
};

} // namespace

TEST_F(CollectFixture, WalksInTreeOrderFillingLazyViewNodes) {
    TLeafInfo* a = newLeaf(QStringLiteral("a"));
    TLeafInfo* b = newLeaf(QStringLiteral("b"));
    TLeafInfo* below = newLeaf(QStringLiteral("below-a-leaf"));
    TLeafInfo* linked = newLeaf(QStringLiteral("linked"));
    TLeafInfo* inSequence = newLeaf(QStringLiteral("in-sequence"));

    TVirtualNode* app = add(nullptr, ntApplication);
    TVirtualNode* current = add(app, ntCurrent);
    // A placeholder marks the node's children as not yet built; SetOnInitChildren fills them when
    // collection expands the node.
    tree.AddLoadingPlaceholder(current);
    TVirtualNode* seqNode = add(app, ntSubmission);
    tree.AddLoadingPlaceholder(seqNode);
    int fills = 0;
    tree.SetOnInitChildren([&](TVirtualNode* n) {
        ++fills;
        if (n == current) {
            TVirtualNode* section = add(n, ntSection);
            TVirtualNode* leafA = add(section, ntLeaf, a);
            add(leafA, ntLeaf, below); // a leaf's own children are not looked at
            add(section, ntLeaf, b);
            TVirtualNode* studyNode = add(n, ntSTFCompositeSection);
            TVirtualNode* tag = add(studyNode, ntSTFSection);
            addStudyDocument(tag, linked);
            tree.AddChild(tag, [&](TVirtualNode* d) { // a study node without a document
                d->Data().NodeType = ntSTFLeaf;
                d->Data().STFLeafInfo = &study;
                // Index -1 marks a study node without a document; it adds no entry.
                d->Data().STFDocContentIndex = -1;
            });
            add(n, ntLeaf, nullptr); // a leaf node without a leaf adds nothing
        } else {
            add(n, ntLeaf, inSequence);
            // Leaf a was already collected under the section, so here it adds nothing.
            add(n, ntLeaf, a); // the same leaf again is not listed twice
        }
    });

    TVerifyList list;
    CollectLeavesToVerify(tree, app, list);
    // One fill for each lazy node, which afterwards counts as expanded.
    EXPECT_EQ(fills, 2);
    EXPECT_TRUE(current->IsExpanded());
    EXPECT_TRUE(seqNode->IsExpanded());
    // Tree order: backbones, a, b, then linked and in-sequence; nothing for the leaf below a, the
    // study node without a document or the node without a leaf.
    EXPECT_EQ(ids(list),
              QStringList({"Index Backbone file", "Regional Backbone file", "a", "b", "linked", "in-sequence"}));

    // From one node only that branch is taken; nullptr stands for the whole tree.
    TVerifyList branch;
    CollectLeavesToVerify(tree, seqNode, branch);
    // In a fresh list, a is new, so this branch lists it after in-sequence.
    EXPECT_EQ(ids(branch), QStringList({"Index Backbone file", "Regional Backbone file", "in-sequence", "a"}));
    TVerifyList whole;
    CollectLeavesToVerify(tree, nullptr, whole);
    EXPECT_EQ(ids(whole), ids(list));
}

TEST_F(CollectFixture, LeafOrStudyDocumentNodeAlone) {
    TLeafInfo* a = newLeaf(QStringLiteral("a"));
    TLeafInfo* linked = newLeaf(QStringLiteral("linked"));
    // A node without a parent is its own root; even a lone leaf or study document is preceded by
    // its sequence's backbone entries.
    TVirtualNode* leafNode = add(nullptr, ntLeaf, a);
    TVirtualNode* doc = addStudyDocument(nullptr, linked);

    TVerifyList one;
    CollectLeavesToVerify(tree, leafNode, one);
    EXPECT_EQ(ids(one), QStringList({"Index Backbone file", "Regional Backbone file", "a"}));
    TVerifyList other;
    CollectLeavesToVerify(tree, doc, other);
    EXPECT_EQ(ids(other), QStringList({"Index Backbone file", "Regional Backbone file", "linked"}));
}
