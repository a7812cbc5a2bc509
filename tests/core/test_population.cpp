// Tree population: first builds with their loading placeholders, the current view and sequence
// nodes filled on expansion, lifecycle nesting, leaf numbering, study nodes, captions and drug
// names, the metadata branch, and the trees quellon-cli prints for two small dossiers.

#include "app/config.h"
#include "app/inifile.h"
#include "app/langmodule.h"
#include "model/dmparse.h"
#include "nav/display.h"
#include "nav/metadatanodes.h"
#include "nav/nodeobjects.h"
#include "nav/population.h"
#include "nav/virtualtree.h"
#include "regional/admintypes.h"
#include "stf/stftypes.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

// Prints a QString quoted in failed expectations, as in the other test files.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
// Prints a QStringList as "[a, b, c]", so a failed childIds() comparison shows both ID lists in a
// readable form.
[[maybe_unused]] static void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(", ").toStdString() << ']';
}

namespace {

// QUELLON_FIXTURES_DIR is a compile-time string, joined to "/toc/" by literal concatenation. The
// trailing slash lets tests append a fixture name directly.
const QString kFixtures = QStringLiteral(QUELLON_FIXTURES_DIR "/toc/");

// Each test builds a TTreePopulator on these three members. The populator fills tree from what
// parse has read, using cfg.
struct Population : ::testing::Test {
    TDmParse parse;
    TConfigItem cfg;
    TVirtualTree tree;

    void SetUp() override {
        // The language module is process-wide, so it is pointed at this fixture's settings and
        // switched to English. That makes translated texts such as the loading caption compare as
        // English.
        DmLang().SetSettings(&parse.UserSettings);
        DmLang().ChangeApplicationLanguage(QStringLiteral("en"));
        // The parser holds a raw pointer to cfg, which lives exactly as long as the fixture.
        parse.Config = &cfg;
    }
    // The process-wide language module must not keep pointing at this fixture's settings.
    void TearDown() override { DmLang().SetSettings(nullptr); }

    // Linear scan in tree order that returns the first leaf with a matching ID, or nullptr. Leaf
    // nodes without a LeafInfo record are skipped rather than dereferenced.
    TVirtualNode* findLeaf(const QString& id) const {
        for (TVirtualNode* n : tree.Nodes())
            if (n->Data().NodeType == ntLeaf && n->Data().LeafInfo && n->Data().LeafInfo->ID == id)
                return n;
        return nullptr;
    }
    // Same scan as findLeaf, but over section nodes matched by tag name.
    TVirtualNode* findSection(const QString& tag) const {
        for (TVirtualNode* n : tree.Nodes())
            if (n->Data().NodeType == ntSection && n->Data().SectionInfo && n->Data().SectionInfo->TagName == tag)
                return n;
        return nullptr;
    }
    // Gives a leaf its ID, a section its tag name, and any other node "#" plus its numeric
    // NodeType. That is why a metadata root appears as a "#" entry and is dropped with mid(1)
    // further down.
    static QString idOf(const TVirtualNode* n) {
        const TItemNodeInfo& r = n->Data();
        if (r.LeafInfo)
            return r.LeafInfo->ID;
        if (r.SectionInfo)
            return r.SectionInfo->TagName;
        return QStringLiteral("#%1").arg(int(r.NodeType));
    }
    // Lists only the direct children, in tree order. Deeper nodes need their own call.
    static QStringList childIds(const TVirtualNode* n) {
        QStringList out;
        for (const TVirtualNode* c : n->Children())
            out << idOf(c);
        return out;
    }
};

TEST_F(Population, FirstBuildOfAnApplicationIsTheViewRootWithAPlaceholder) {
    ASSERT_EQ(parse.OpenDossier(kFixtures + "eu-app"), btApplication);
    TTreePopulator toc(parse, tree, TPopulatedTree::TableOfContents, &cfg);
    toc.Attach();
    // This call builds only the application node, its current-view child, and a loading
    // placeholder under that child.
    toc.AddApplicationToTreeView();

    ASSERT_EQ(tree.RootNode()->ChildCount(), 1);
    TVirtualNode* app = tree.GetFirst();
    EXPECT_EQ(app->Data().NodeType, ntApplication);
    EXPECT_EQ(app->Data().AppInfo, parse.ApplicationInfo.get());
    // Until more is read, the application caption holds the translated loading text. This is why
    // SetUp selects English.
    EXPECT_EQ(parse.ApplicationInfo->Caption, "Loading, please wait...");
    ASSERT_EQ(app->ChildCount(), 1);
    TVirtualNode* current = app->FirstChild();
    EXPECT_EQ(current->Data().NodeType, ntCurrent);
    ASSERT_EQ(current->ChildCount(), 1);
    EXPECT_TRUE(current->FirstChild()->IsLoadingPlaceholder());
    EXPECT_EQ(current->FirstChild()->Data().NodeType, ntTempLoading);
    EXPECT_EQ(current->FirstChild()->Data().TempLoadingObject->DisplayName, "Loading");
    // The count of 3 is the application node, the current-view root, and the placeholder.
    EXPECT_EQ(tree.TotalCount(), 3) << "nothing is read before the view root is expanded";
}

TEST_F(Population, CurrentViewOfAOneSequenceApplicationIsNotNested) {
    ASSERT_EQ(parse.OpenDossier(kFixtures + "us-one"), btApplication);
    TTreePopulator toc(parse, tree, TPopulatedTree::TableOfContents, &cfg);
    toc.Attach();
    toc.AddApplicationToTreeView();
    // FullExpand expands the current-view root, which swaps its placeholder for the real content.
    tree.FullExpand();

    TVirtualNode* current = tree.GetFirst()->FirstChild();
    // With a single sequence, the module sections hang directly under the view root, with no
    // sequence level between.
    EXPECT_EQ(childIds(current), (QStringList{"m1-regional", "m2-common-technical-document-summaries", "m3-quality"}));
    EXPECT_TRUE(current->FirstChild()->Data().SectionInfo->IsM1SectionNode);
    QStringList leaves;
    for (TVirtualNode* n : tree.Nodes()) {
        if (n->Data().NodeType != ntLeaf)
            continue;
        leaves << n->Data().LeafInfo->ID;
        EXPECT_EQ(n->ChildCount(), 0) << n->Data().LeafInfo->ID.toStdString();
        // With one sequence there is no lifecycle nesting. Every leaf is childless, marked as
        // under the current view, and flagged for manual freeing.
        EXPECT_TRUE(n->Data().isUnderCurrentView);
        EXPECT_TRUE(n->Data().NeedFreeManually);
    }
    // The IDs follow document order across all sections, not grouping by section.
    EXPECT_EQ(leaves, (QStringList{"cover", "over", "bio", "r-b", "r-a"}));
    // Leaves of a section are numbered from 1 in document order.
    TVirtualNode* regional = findSection("m3-2-r-regional-information");
    ASSERT_NE(regional, nullptr);
    EXPECT_EQ(regional->Child(0)->Data().orderIndex, 1);
    EXPECT_EQ(regional->Child(1)->Data().orderIndex, 2);
    // The section records are linked the way the model links them.
    TSectionInfo* r = regional->Data().SectionInfo;
    ASSERT_EQ(r->ChildECTDsList.size(), 2u);
    EXPECT_EQ(r->ChildECTDsList[0].Leaf(), regional->Child(0)->Data().LeafInfo);
    EXPECT_EQ(regional->Child(0)->Data().ParentItemNodeInfo, &regional->Data());
    // Node parent links and model parent links must agree: the section record's parent is the
    // record of the node above it.
    EXPECT_EQ(r->parentSectionInfo, regional->Parent()->Data().SectionInfo);
    EXPECT_TRUE(findSection("m2-7-clinical-summary")->Data().SectionInfo->HasEmptySection);
}

TEST_F(Population, LifecycleVersionsAreNestedUnderTheLeafTheyConcern) {
    // This fixture holds two sequences, whose leaf IDs start with "a-" and "b-", merged into one
    // current view.
    ASSERT_EQ(parse.OpenDossier(kFixtures + "eu-app"), btApplication);
    TTreePopulator toc(parse, tree, TPopulatedTree::TableOfContents, &cfg);
    toc.Attach();
    toc.AddApplicationToTreeView();
    tree.FullExpand();

    // A replaced leaf hangs under its replacer, a delete leaf under the leaf it deletes.
    TVirtualNode* replacer = findLeaf("b-over");
    ASSERT_NE(replacer, nullptr);
    EXPECT_EQ(childIds(replacer), QStringList{"a-over"});
    TVirtualNode* deleted = findLeaf("a-p1-comp");
    ASSERT_NE(deleted, nullptr);
    EXPECT_EQ(childIds(deleted), QStringList{"b-p1-comp-del"});
    // A second delete leaf in another section nests the same way, so the rule is not tied to one
    // section.
    EXPECT_EQ(childIds(findLeaf("a-p31")), QStringList{"b-p31-del"});

    // Numbering follows the merged section; nested versions count within their own parent.
    TVirtualNode* p1 = findSection("m3-2-p-1-description-and-composition-of-the-drug-product");
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(childIds(p1), (QStringList{"a-p1-desc", "a-p1-table", "a-p1-comp"}));
    // The three leaves of the merged section are numbered 1, 2, 3 in the order listed just above.
    for (int i = 0; i < p1->ChildCount(); ++i)
        EXPECT_EQ(p1->Child(i)->Data().orderIndex, i + 1);
    // The nested delete leaf counts from 1 again inside its parent leaf, although that parent is
    // third in its section.
    EXPECT_EQ(deleted->FirstChild()->Data().orderIndex, 1);
    // A nested version's parent record is the leaf it concerns, not the section above.
    EXPECT_EQ(deleted->FirstChild()->Data().ParentItemNodeInfo, &deleted->Data());

    // The cover letters of both sequences merge into one regional section, the newer first.
    TVirtualNode* cover = findLeaf("b-cover");
    ASSERT_NE(cover, nullptr);
    // "b-cover" comes before "a-cover": the newer sequence's leaf is listed first within the
    // merged section.
    EXPECT_EQ(childIds(cover->Parent()), (QStringList{"b-cover", "a-cover"}));
    // In the table of contents a study tagging file is an ordinary leaf.
    EXPECT_EQ(findLeaf("a-stf")->Data().NodeType, ntLeaf);
}

TEST_F(Population, CollapsingTheViewRootRebuildsItOnTheNextExpansion) {
    ASSERT_EQ(parse.OpenDossier(kFixtures + "eu-app"), btApplication);
    TTreePopulator toc(parse, tree, TPopulatedTree::TableOfContents, &cfg);
    toc.Attach();
    int fills = 0;
    // The lambda captures fills by reference and runs once per fill of a view root. The check
    // inside confirms no other node type is reported.
    toc.OnFilled = [&](TVirtualNode* n) {
        EXPECT_EQ(n->Data().NodeType, ntCurrent);
        ++fills;
    };
    toc.AddApplicationToTreeView();
    TVirtualNode* current = tree.GetFirst()->FirstChild();
    tree.FullExpand();
    // The total after the first fill is kept to compare against after the rebuild.
    const int filled = tree.TotalCount();

    // Collapsing discards the filled children and puts back a single placeholder. Only the
    // application, view root, and placeholder remain.
    tree.SetExpanded(current, false);
    ASSERT_EQ(current->ChildCount(), 1);
    EXPECT_TRUE(current->FirstChild()->IsLoadingPlaceholder());
    tree.FullExpand();
    EXPECT_EQ(tree.TotalCount(), filled);
    // A count of two fills shows the content is built again on each expansion rather than kept
    // from the first one. The rebuilt tree has the same size and the same nesting.
    EXPECT_EQ(fills, 2);
    EXPECT_EQ(childIds(findLeaf("b-over")), QStringList{"a-over"});
}

TEST_F(Population, SequenceTreeListsSequencesOldestFirstEachFilledFromItsFiles) {
    ASSERT_EQ(parse.OpenDossier(kFixtures + "eu-app"), btApplication);
    TTreePopulator seq(parse, tree, TPopulatedTree::Sequences, &cfg);
    seq.Attach();
    // One node is created per sequence, oldest first, each holding only a placeholder. No sequence
    // content is read yet.
    seq.AddSubmissionsToSequenceView();

    TVirtualNode* app = tree.GetFirst();
    ASSERT_EQ(app->ChildCount(), 2);
    EXPECT_EQ(app->Child(0)->Data().SubmInfo->SequenceNumber, "0000");
    EXPECT_EQ(app->Child(1)->Data().SubmInfo->SequenceNumber, "0001");
    for (TVirtualNode* s : app->Children()) {
        ASSERT_EQ(s->ChildCount(), 1);
        EXPECT_TRUE(s->FirstChild()->IsLoadingPlaceholder());
    }

    TVirtualNode* first = app->Child(0);
    // Expanding one sequence fills only that sequence; its sibling keeps its placeholder.
    tree.SetExpanded(first, true);
    EXPECT_EQ(first->FirstChild()->Data().NodeType, ntMetadataRoot);
    // The first child is the metadata root, which idOf shows as a "#" entry. mid(1) skips it
    // before the module sections are compared.
    EXPECT_EQ(childIds(first).mid(1), (QStringList{"m1-eu", "m2-common-technical-document-summaries", "m3-quality",
                                                   "m5-clinical-study-reports"}));
    // Each sequence shows its own leaves, without lifecycle nesting.
    EXPECT_EQ(findLeaf("a-over")->ChildCount(), 0);
    // "b-over" belongs to sequence 0001, which is still unexpanded, so no node exists for it yet.
    EXPECT_EQ(findLeaf("b-over"), nullptr);
}

TEST_F(Population, EuStudyTaggingFileInTheSequenceTreeIsACollapsedStudyNode) {
    ASSERT_EQ(parse.OpenDossier(kFixtures + "eu-app"), btApplication);
    TTreePopulator seq(parse, tree, TPopulatedTree::Sequences, &cfg);
    seq.Attach();
    seq.AddSubmissionsToSequenceView();
    TVirtualNode* first = tree.GetFirst()->Child(0);
    tree.SetExpanded(first, true);

    TVirtualNode* study = nullptr;
    // The scan keeps the last composite-section node it meets. The test asserts only that one was
    // found.
    for (TVirtualNode* n : tree.Nodes())
        if (n->Data().NodeType == ntSTFCompositeSection)
            study = n;
    ASSERT_NE(study, nullptr);
    const TItemNodeInfo& r = study->Data();
    ASSERT_NE(r.STFLeafInfo, nullptr);
    EXPECT_EQ(r.STFLeafInfo->STFStudyID, "ST-1");
    EXPECT_EQ(r.STFLeafInfo->LeafID, "a-stf");
    EXPECT_EQ(r.STFLeafInfo->LeafOperation, "new");
    // The study node itself carries -1 rather than a position in a document list.
    EXPECT_EQ(r.STFDocContentIndex, -1);
    ASSERT_FALSE(r.STFLeafInfo->STFLeafInfoList.empty());
    EXPECT_EQ(r.STFLeafInfo->STFLeafInfoList.front()->ID, "a-stf");
    EXPECT_FALSE(study->IsExpanded());
    ASSERT_EQ(study->ChildCount(), 1);
    EXPECT_TRUE(study->FirstChild()->IsLoadingPlaceholder());
    // The study placeholder reads "Loading...", unlike the "Loading" placeholder under the
    // table-of-contents view root.
    EXPECT_EQ(study->FirstChild()->Data().TempLoadingObject->DisplayName, "Loading...");
    // The study tagging file is not counted among the numbered leaves.
    EXPECT_EQ(findLeaf("a-csr")->Data().orderIndex, 1);

    // Expanding the study hands it to the study view's loader.
    TVirtualNode* handed = nullptr;
    // The hook is assigned only after the study node exists. Expanding the node afterwards passes
    // that node to the hook.
    seq.OnFillStudy = [&](TVirtualNode* n) { handed = n; };
    tree.SetExpanded(study, true);
    EXPECT_EQ(handed, study);
}

TEST_F(Population, StudyElementsOfABackboneBecomeStudyNodes) {
    // This fixture sits under "stf", not under the "toc" folder the other tests use.
    ASSERT_EQ(parse.OpenDossier(QStringLiteral(QUELLON_FIXTURES_DIR "/stf/app")), btApplication);
    TTreePopulator toc(parse, tree, TPopulatedTree::TableOfContents, &cfg);
    toc.Attach();
    toc.AddApplicationToTreeView();
    tree.FullExpand();

    TVirtualNode* study = nullptr;
    for (TVirtualNode* n : tree.Nodes())
        if (n->Data().NodeType == ntStudySection)
            study = n;
    ASSERT_NE(study, nullptr);
    ASSERT_NE(study->Data().StudySection, nullptr);
    EXPECT_EQ(study->Data().StudySection->StudyID, "TX-1");
    EXPECT_EQ(childIds(study), (QStringList{"tx-body", "tx-app"}));
    for (TVirtualNode* leaf : study->Children()) {
        EXPECT_EQ(leaf->Data().StudySection, study->Data().StudySection);
        EXPECT_EQ(leaf->Data().ParentItemNodeInfo, &study->Data());
        EXPECT_FALSE(leaf->Data().NeedFreeManually) << "the study owns its leaves";
    }
    TSectionInfo* parent = study->Parent()->Data().SectionInfo;
    ASSERT_NE(parent, nullptr);
    ASSERT_FALSE(parent->ChildECTDsList.empty());
    // A section's child list holds both leaves and studies. Here the last entry is the study,
    // reached through Study() rather than Leaf().
    EXPECT_EQ(parent->ChildECTDsList.back().Study(), study->Data().StudySection);
}

TEST_F(Population, CaptionAndDrugNamesFromTheSequences) {
    ASSERT_EQ(parse.OpenDossier(kFixtures + "us-one"), btApplication);
    TVirtualTree toc;
    // Neither populator is attached; only the two build calls run. The caption and drug names are
    // read back after both have run.
    TTreePopulator tocPopulator(parse, toc, TPopulatedTree::TableOfContents, &cfg);
    tocPopulator.AddApplicationToTreeView();
    TTreePopulator seq(parse, tree, TPopulatedTree::Sequences, &cfg);
    seq.AddSubmissionsToSequenceView();

    const TApplicationInfo& app = *parse.ApplicationInfo;
    EXPECT_EQ(app.Caption, "NDA 123456");
    EXPECT_EQ(app.DrugNames, "Calvanex (tolvaprine)");
    EXPECT_EQ(app.GetSubmissionByIndex(0)->ProductNameString, "Calvanex (tolvaprine)");
    TNodeDisplayState st;
    st.Parse = &parse;
    // The node text joins the caption and the drug names with one space.
    EXPECT_EQ(GetTOCNodeText(st, toc.GetFirst()), "NDA 123456 Calvanex (tolvaprine)");
}

// Each row gives name/type pairs and the expected composed text. The rows show several rules. A
// proprietary name comes first, with the established name in parentheses. A generic name equal to
// the proprietary one after trimming is dropped. A code name alone wins over a chemical name. A
// chemical name stands in for a missing established one. Type matching ignores case, since
// "Proprietary" also counts. Duplicate and unknown types are ignored, several established names
// are comma-joined, and no names give "".
TEST(DrugNames, ComposedFromProprietaryAndGenericNames) {
    const struct {
        std::vector<TProductName> names;
        const char* expected;
    } cases[] = {
        {{{"Calvanex", "proprietary"}, {"tolvaprine", "established"}}, "Calvanex (tolvaprine)"},
        {{{"tolvaprine", "established"}}, "tolvaprine"},
        {{{"Calvanex", "proprietary"}}, "Calvanex"},
        {{{"Calvanex", "proprietary"}, {" Calvanex ", "established"}}, "Calvanex"},
        {{{"CX-12", "code"}, {"tolvaprine HCl", "chemical"}}, "CX-12"},
        {{{"tolvaprine HCl", "chemical"}, {"Calvanex", "Proprietary"}}, "Calvanex (tolvaprine HCl)"},
        {{{"tolvaprine", "established"}, {"tolvaprine", "established"}, {"x", "other"}}, "tolvaprine"},
        {{{"a", "established"}, {"b", "established"}}, "a, b"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        TDrugNameCollector names;
        names.Add(c.names);
        EXPECT_EQ(names.Compose(), QString::fromUtf8(c.expected)) << c.expected;
    }
    // Names already contained in a collection are not repeated across sequences either.
    TDrugNameCollector names;
    names.Add({{"tolvaprine sodium", "established"}});
    names.Add({{"tolvaprine", "established"}, {"velotrine", "established"}});
    // The second Add drops the name already contained in "tolvaprine sodium" and keeps only
    // "velotrine". Established therefore ends as the first name, a comma, and the new one.
    EXPECT_EQ(names.Established, "tolvaprine sodium, velotrine");
}

// ---- metadata branch ----

struct MetadataNodes : ::testing::Test {
    TVirtualTree tree;
    TSubmissionInfo q;
    TIniFile labels;
    // Three keys get fixed English texts. Any other key comes back unchanged, so an untranslated
    // key shows up verbatim in the expected lines.
    std::function<QString(const QString&)> text = [](const QString& key) {
        if (key == QLatin1String("str.metadata"))
            return QStringLiteral("Metadata");
        if (key == QLatin1String("str.envelope"))
            return QStringLiteral("Envelope");
        if (key == QLatin1String("str.admin.info"))
            return QStringLiteral("Administrative Information");
        return key;
    };

    // Every tree that receives metadata nodes gets this call before nodes are added. The second
    // tree in a later test repeats it.
    void SetUp() override { OwnNodeObjects(tree); }

    // EuEnvelopeList owns the envelope through unique_ptr, while EnvelopeList holds the same raw
    // pointer. The pointer taken before the move stays valid, because moving a unique_ptr does not
    // move the object.
    TEuEnvelope* addEnvelope(const QString& country, const QString& applicant) {
        auto env = std::make_unique<TEuEnvelope>();
        env->Country = country;
        env->Applicant = applicant;
        q.EnvelopeList.push_back(env.get());
        q.EuEnvelopeList.push_back(std::move(env));
        return q.EuEnvelopeList.back().get();
    }
    // Each node as its display text, indented by depth below the sequence node.
    QStringList lines(TVirtualNode* sequenceNode) const {
        QStringList out;
        // Walks the whole tree in order, keeping only descendants of the sequence node. Direct
        // children must be metadata roots, deeper nodes metadata fields, and all must be flagged
        // for manual freeing.
        for (TVirtualNode* n : tree.Nodes()) {
            if (n == sequenceNode || !tree.IsAncestorOf(sequenceNode, n))
                continue;
            const TItemNodeInfo& r = n->Data();
            EXPECT_EQ(r.NodeType, n->Parent() == sequenceNode ? ntMetadataRoot : ntMetaData);
            EXPECT_TRUE(r.NeedFreeManually);
            // The indent is two spaces per level below the sequence. The sequence is at level 0,
            // so the root at level 1 gets none and the envelope group at level 2 gets two spaces.
            out << QString((n->Level() - 1) * 2, QLatin1Char(' ')) + r.MetaDataInfo->DisplayText;
        }
        return out;
    }
};

TEST_F(MetadataNodes, OnlyLabelledFieldsAreShown) {
    q.Region = QStringLiteral("eu");
    // The invented name has no label, so it produces no row. Only the labelled Applicant appears
    // under each envelope.
    addEnvelope("fr", "Acme Pharma")->InventedNames = QStringList{"Zelbrix"};
    addEnvelope("de", "Acme GmbH");
    labels.WriteString("TEuEnvelope", "Applicant", "Applicant");
    TVirtualNode* seq = tree.AddChild(nullptr);
    TVirtualNode* root = AddMetadataNodes(tree, q, seq, labels, text);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(lines(seq), (QStringList{"Metadata", "  EU Envelope", "    Envelope: fr", "      Applicant: Acme Pharma",
                                       "    Envelope: de", "      Applicant: Acme GmbH"}));
    EXPECT_EQ(root->Data().MetaDataInfo->Element, "Metadata");
}

TEST_F(MetadataNodes, PluralLabelsLoseTheirLastLowerCaseS) {
    q.Region = QStringLiteral("eu");
    TEuEnvelope* env = addEnvelope("fr", QString());
    // A list field gives one row holding its label and one child row per value, labelled in the
    // singular.
    env->InventedNames = QStringList{"Zelbrix", "Zelbrix Junior"};
    env->Atcs = QStringList{"R03"};
    env->Inns = QStringList{};
    labels.WriteString("TEuEnvelope", "InventedNames", "Invented names");
    labels.WriteString("TEuEnvelope", "Atcs", "Status");
    // "INNS" ends in a capital S, and the Inns list is empty. An empty list gives no row even with
    // a label, so no line for it is expected.
    labels.WriteString("TEuEnvelope", "Inns", "INNS");
    labels.WriteString("TEuEnvelope", "Applicant", "Applicant"); // empty value: no row
    labels.WriteString("TEuEnvelope", "Country", "Country");     // the envelope row names it already
    TVirtualNode* seq = tree.AddChild(nullptr);
    AddMetadataNodes(tree, q, seq, labels, text);
    // Rows follow the field order of the envelope, not the order of the label file.
    EXPECT_EQ(lines(seq), (QStringList{"Metadata", "  EU Envelope", "    Envelope: fr", "      Status",
                                       "        Statu: R03", "      Invented names", "        Invented name: Zelbrix",
                                       "        Invented name: Zelbrix Junior"}));
}

TEST_F(MetadataNodes, WithoutLabelsOnlyTheFrameRemains) {
    q.Region = QStringLiteral("eu");
    addEnvelope("fr", "Acme Pharma");
    TVirtualNode* seq = tree.AddChild(nullptr);
    AddMetadataNodes(tree, q, seq, labels, text);
    // With no labels, only the frame rows remain: the root, the envelope group, and one row per
    // envelope.
    EXPECT_EQ(lines(seq), (QStringList{"Metadata", "  EU Envelope", "    Envelope: fr"}));

    TVirtualTree other;
    OwnNodeObjects(other);
    TSubmissionInfo za;
    za.Region = QStringLiteral("za");
    TVirtualNode* zaSeq = other.AddChild(nullptr);
    AddMetadataNodes(other, za, zaSeq, labels, text);
    ASSERT_EQ(zaSeq->ChildCount(), 1);
    ASSERT_EQ(zaSeq->FirstChild()->ChildCount(), 1);
    // The "za" sequence has no envelopes, so its envelope group has a caption and no children.
    EXPECT_EQ(zaSeq->FirstChild()->FirstChild()->Data().MetaDataInfo->DisplayText, "ZA Envelope");
    EXPECT_EQ(zaSeq->FirstChild()->FirstChild()->ChildCount(), 0);

    TSubmissionInfo unknown;
    unknown.Region = QStringLiteral("xx");
    TVirtualNode* unknownSeq = other.AddChild(nullptr);
    // For a region it does not handle, the call returns nullptr and adds nothing, not even a
    // metadata root.
    EXPECT_EQ(AddMetadataNodes(other, unknown, unknownSeq, labels, text), nullptr);
    EXPECT_EQ(unknownSeq->ChildCount(), 0);
}

TEST_F(MetadataNodes, UsAdministrativeBlockIsWalkedByField) {
    q.Region = QStringLiteral("us");
    q.USAdmin->ApplicantInfo.CompanyName = QStringLiteral("Brightwater Labs");
    // Labels are looked up by class name. The labelled ApplicantInfo member becomes a group row,
    // and its own labelled fields come from the "TUSApplicantInfo" section.
    labels.WriteString("TUSAdmin", "ApplicantInfo", "Applicant");
    labels.WriteString("TUSApplicantInfo", "CompanyName", "Company name");
    TVirtualNode* seq = tree.AddChild(nullptr);
    AddMetadataNodes(tree, q, seq, labels, text);
    EXPECT_EQ(lines(seq), (QStringList{"Metadata", "  US Administrative Information", "    Applicant",
                                       "      Company name: Brightwater Labs"}));
}

// ---- the trees quellon-cli prints ----

QString readFile(const QString& path) {
    QFile f(path);
    // Returns an empty string when the file cannot be opened. The golden test asserts non-empty
    // content, so a missing golden file fails instead of matching empty output.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString firstDifference(const QString& expected, const QString& actual) {
    const QStringList e = expected.split(QLatin1Char('\n'));
    const QStringList a = actual.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::max(e.size(), a.size()); ++i) {
        const QString el = i < e.size() ? e.at(i) : QStringLiteral("<end>");
        const QString al = i < a.size() ? a.at(i) : QStringLiteral("<end>");
        if (el != al)
            return QStringLiteral("line %1\n  expected: %2\n  actual:   %3").arg(i + 1).arg(el, al);
    }
    return {};
}

TEST(CliTrees, OutputMatchesTheGoldenFiles) {
    const struct {
        QStringList args;
        const char* golden;
    } cases[] = {
        {{"toc", kFixtures + "eu-app"}, "toc-eu-app-current.txt"},
        {{"toc", kFixtures + "eu-app", "--all"}, "toc-eu-app-current-all.txt"},
        {{"toc", kFixtures + "eu-app", "--view", "cumulative"}, "toc-eu-app-cumulative.txt"},
        {{"sequences", kFixtures + "eu-app"}, "sequences-eu-app.txt"},
        {{"toc", kFixtures + "us-one", "--all"}, "toc-us-one-all.txt"},
        {{"toc", kFixtures + "us-one", "--json"}, "toc-us-one.json"},
    };
    for (const auto& c : cases) {
        QProcess p;
        // Runs the built CLI binary from QUELLON_BIN_DIR, once per row, comparing its stdout with
        // a golden file under the fixtures folder.
        p.start(QStringLiteral(QUELLON_BIN_DIR "/quellon-cli"), c.args);
        // The wait is capped at 120000 ms, that is two minutes, per run.
        ASSERT_TRUE(p.waitForFinished(120000)) << c.golden;
        // Stderr is attached to the exit-code failure, so a crash or usage error shows why.
        EXPECT_EQ(p.exitCode(), 0) << c.golden << ": " << p.readAllStandardError().toStdString();
        const QString actual = QString::fromUtf8(p.readAllStandardOutput());
        const QString expected = readFile(kFixtures + QLatin1String(c.golden));
        ASSERT_FALSE(expected.isEmpty()) << c.golden;
        // EXPECT_TRUE on the comparison keeps the failure message to the first differing line
        // instead of both whole outputs.
        EXPECT_TRUE(actual == expected) << c.golden << ": " << firstDifference(expected, actual).toStdString();
    }
}

TEST(CliTrees, RejectsWhatItCannotShow) {
    const struct {
        QStringList args;
        int exitCode;
    } cases[] = {
        {{"toc"}, 64},
        {{"toc", kFixtures + "eu-app", "--view", "sideways"}, 64},
        {{"toc", kFixtures + "eu-app", "--bogus"}, 64},
        {{"sequences", kFixtures + "eu-app", "--all"}, 64},
        {{"toc", kFixtures + "no-such-folder"}, 2},
        {{"toc", kFixtures}, 1},
    };
    for (const auto& c : cases) {
        QProcess p;
        p.start(QStringLiteral(QUELLON_BIN_DIR "/quellon-cli"), c.args);
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), c.exitCode) << c.args.join(' ').toStdString();
        // Every rejected run must leave stdout empty, whatever its exit code.
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    }
}

} // namespace
