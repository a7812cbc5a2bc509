// "Open Cover Letter" and "Open Application Form": the leaves each opens for a focused sequence.

#include "nav/sequencedocs.h"

#include "model/model.h"
#include "nav/virtualtree.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// The fixture owns the model objects in vectors of unique_ptr, so the raw pointers stored in node
// data stay valid as long as the fixture does. The tree itself holds only those pointers.
struct SequenceDocs : ::testing::Test {
    TVirtualTree tree;
    std::vector<std::unique_ptr<TSubmissionInfo>> sequences;
    std::vector<std::unique_ptr<TSectionInfo>> sections;
    std::vector<std::unique_ptr<TLeafInfo>> leaves;

    TVirtualNode* sequence(const QString& number) {
        sequences.push_back(std::make_unique<TSubmissionInfo>());
        sequences.back()->SequenceNumber = number;
        TSubmissionInfo* s = sequences.back().get();
        // Sequences are added under the tree's first node, so SetUp must create the application
        // node before the first call.
        return tree.AddChild(tree.GetFirst(), [s](TVirtualNode* n) {
            n->Data().NodeType = ntSubmission;
            n->Data().SubmInfo = s;
        });
    }
    TVirtualNode* section(TVirtualNode* parent, const QString& tag) {
        sections.push_back(std::make_unique<TSectionInfo>());
        TSectionInfo* s = sections.back().get();
        s->TagName = tag;
        return tree.AddChild(parent, [s](TVirtualNode* n) {
            n->Data().NodeType = ntSection;
            n->Data().SectionInfo = s;
        });
    }
    // A leaf in the section element named sectionTag.
    TVirtualNode* leaf(TVirtualNode* parent, const QString& sectionTag, const QString& file) {
        // SectionNodeName can differ from the tag of the section the leaf sits in, as pi.pdf
        // shows. The url is built under a fixed /d/0000/m1/ path and ends in the file name.
        leaves.push_back(std::make_unique<TLeafInfo>());
        TLeafInfo* l = leaves.back().get();
        l->SectionNodeName = sectionTag;
        l->url = QStringLiteral("/d/0000/m1/") + file;
        l->title = file;
        return tree.AddChild(parent, [l](TVirtualNode* n) {
            n->Data().NodeType = ntLeaf;
            n->Data().LeafInfo = l;
        });
    }
    // Reads LeafInfo without checking the node type, so every node passed in must be a leaf.
    static QStringList titles(const std::vector<TVirtualNode*>& nodes) {
        QStringList t;
        for (const TVirtualNode* n : nodes)
            t << n->Data().LeafInfo->title;
        return t;
    }

    // 0000 is filled on first expansion (cover letter with country parts, no form); 0001 has a form.
    TVirtualNode* seq0 = nullptr;
    TVirtualNode* seq1 = nullptr;
    TVirtualNode* m1Of1 = nullptr;
    // Builds the application node, then 0000 with only a loading placeholder, then 0001 → m1-eu →
    // m1-2-form → specific with two leaves. 0000 gets real content only through the init-children
    // callback.
    void SetUp() override {
        tree.AddChild(nullptr, [](TVirtualNode* n) { n->Data().NodeType = ntApplication; });
        seq0 = sequence(QStringLiteral("0000"));
        // The placeholder makes seq0 report unloaded children until its content is initialized.
        tree.AddLoadingPlaceholder(seq0);
        // Every node except seq0 is ignored. Under seq0 the callback builds m1-eu, holding a cover
        // section (cover.pdf, then a specific part with a.pdf, b.docx and c.pdf) and an m1-3-pi
        // section.
        tree.SetOnInitChildren([this](TVirtualNode* node) {
            if (node != seq0)
                return;
            TVirtualNode* m1 = section(node, QStringLiteral("m1-eu"));
            TVirtualNode* cover = section(m1, QStringLiteral("m1-0-cover"));
            leaf(cover, QStringLiteral("m1-0-cover"), QStringLiteral("cover.pdf"));
            TVirtualNode* country = section(cover, QStringLiteral("specific"));
            leaf(country, QStringLiteral("specific"), QStringLiteral("a.pdf"));
            leaf(country, QStringLiteral("specific"), QStringLiteral("b.docx"));
            leaf(country, QStringLiteral("specific"), QStringLiteral("c.pdf"));
            TVirtualNode* other = section(m1, QStringLiteral("m1-3-pi"));
            // pi.pdf carries the specific tag but sits outside the cover section, so a cover
            // letter search must not return it.
            leaf(other, QStringLiteral("specific"), QStringLiteral("pi.pdf"));
        });
        seq1 = sequence(QStringLiteral("0001"));
        m1Of1 = section(seq1, QStringLiteral("m1-eu"));
        TVirtualNode* form = section(m1Of1, QStringLiteral("m1-2-form"));
        TVirtualNode* country = section(form, QStringLiteral("specific"));
        leaf(country, QStringLiteral("specific"), QStringLiteral("form.pdf"));
        leaf(country, QStringLiteral("specific"), QStringLiteral("form-annex.docx"));
    }
};

} // namespace

TEST_F(SequenceDocs, CoverLetterFillsTheSequenceAndOpensItsPdfsUntilTheFirstOtherFile) {
    ASSERT_TRUE(seq0->HasUnloadedChildren());
    const auto found = FindSequenceDocuments(tree, seq0, TSequenceDocument::CoverLetter, QStringLiteral("eu"));
    // c.pdf is a PDF too, but b.docx comes before it and ends the scan of the country part, so the
    // result stops at a.pdf.
    EXPECT_EQ(titles(found), QStringList({"cover.pdf", "a.pdf"}))
        << "the country part is scanned for its own tag, and its scan stops at the Word file";
    // FindSequenceDocuments loads seq0's content itself through the init callback and afterwards
    // leaves the node collapsed.
    EXPECT_FALSE(seq0->HasUnloadedChildren());
    EXPECT_FALSE(seq0->IsExpanded()) << "the node is collapsed again";
    // A region without a cover letter opens nothing.
    EXPECT_TRUE(FindSequenceDocuments(tree, seq0, TSequenceDocument::CoverLetter, QStringLiteral("za")).empty());
}

TEST_F(SequenceDocs, ApplicationFormStaysWithinItsSequence) {
    // seq0 has no form section of its own, and 0001's form follows in the tree; the search from
    // seq0 must not reach into that next sequence.
    EXPECT_TRUE(FindSequenceDocuments(tree, seq0, TSequenceDocument::ApplicationForm, QStringLiteral("eu")).empty())
        << "the form of the next sequence is not this sequence's";
    // Unlike the cover letter scan, the form result keeps the Word file that follows the PDF.
    const QStringList form({"form.pdf", "form-annex.docx"});
    EXPECT_EQ(titles(FindSequenceDocuments(tree, seq1, TSequenceDocument::ApplicationForm, QStringLiteral("eu"))),
              form);
    // Starting from the m1-eu section node inside 0001 gives the same result as starting from the
    // sequence node.
    EXPECT_EQ(titles(FindSequenceDocuments(tree, m1Of1, TSequenceDocument::ApplicationForm, QStringLiteral("eu"))),
              form);
}

TEST(SequenceDocsTags, ApplicationFormTagByRegion) {
    const struct {
        const char* region;
        QString sectionTag;
        bool found;
    } cases[] = {
        {"eu", QStringLiteral("M1-2-FORM"), true}, // compared without case
        {"us", QStringLiteral("m1-1-forms"), true},
        {"us", QStringLiteral("m1-2-form"), false},
        {"ch", QStringLiteral("m1-2-1-foapplvar"), true},
        {"ca", QStringLiteral("m1-2-application-information"), true},
        {"za", QStringLiteral("m1-2-1-application-form"), true},
        {"jp", QStringLiteral("m1-01"), true},
        {"jp", QStringLiteral("m1-02"), false},
        {"tw", QStringLiteral("m1-2-1-The-Original-Of-Application-Form"), true}, // either of the two tags
        {"tw", QStringLiteral("m1-2-1-正本"), true},
    };
    // Each case builds a fresh tree: a sequence, one section carrying the case's tag, and a single
    // PDF leaf. The model objects are locals of this iteration, so every tree points only at
    // objects that live as long as it does.
    for (const auto& c : cases) {
        TVirtualTree tree;
        TSubmissionInfo sequence;
        TSectionInfo form;
        form.TagName = c.sectionTag;
        TLeafInfo leaf;
        leaf.url = QStringLiteral("/d/0000/m1/form.pdf");
        TVirtualNode* seq = tree.AddChild(nullptr, [&](TVirtualNode* n) {
            n->Data().NodeType = ntSubmission;
            n->Data().SubmInfo = &sequence;
        });
        TVirtualNode* section = tree.AddChild(seq, [&](TVirtualNode* n) {
            n->Data().NodeType = ntSection;
            n->Data().SectionInfo = &form;
        });
        tree.AddChild(section, [&](TVirtualNode* n) {
            n->Data().NodeType = ntLeaf;
            n->Data().LeafInfo = &leaf;
        });
        const auto found =
            FindSequenceDocuments(tree, seq, TSequenceDocument::ApplicationForm, QLatin1String(c.region));
        EXPECT_EQ(found.size(), c.found ? 1u : 0u) << c.region << " " << c.sectionTag.toStdString();
    }
    // SequenceDocumentTags gives jp no cover letter tag at all, and gc exactly the one tag
    // m1-0-cover.
    EXPECT_TRUE(SequenceDocumentTags(TSequenceDocument::CoverLetter, QStringLiteral("jp")).isEmpty());
    EXPECT_EQ(SequenceDocumentTags(TSequenceDocument::CoverLetter, QStringLiteral("gc")), QStringList({"m1-0-cover"}));
}
