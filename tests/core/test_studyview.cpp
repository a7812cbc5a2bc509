// The study view: studies merged by study ID, dropped when their current file cannot be read, the
// documents a study shows in the current and cumulative views, tag nodes, the category view, the
// texts and coloured runs of document rows, and the study nodes of the sequences tree.

#include "study_dossier.h"

#include "nav/display.h"
#include "nav/nodeobjects.h"
#include "nav/population.h"
#include "nav/virtualtree.h"
#include "reports/crossrefs.h"
#include "reports/reportlists.h"
#include "stf/stftypes.h"
#include "study/studytext.h"
#include "study/studyview.h"

using namespace studytest;
using readertest::S;

namespace {

struct StudyView : ::testing::Test {
    QTemporaryDir dir;
    TDmParse parse;
    TConfigItem cfg;
    TVirtualTree toc;
    std::unique_ptr<TTreePopulator> populator;
    std::unique_ptr<TStudyView> view;
    TNodeDisplayState state;

    void SetUp() override {
        DmLang().SetSettings(&parse.UserSettings);
        DmLang().ChangeApplicationLanguage(S("en"));
        parse.Config = &cfg;
        state.Parse = &parse;
        state.Config = &cfg;
    }
    void TearDown() override { DmLang().SetSettings(nullptr); }

    QString app() const { return dir.path(); }

    // Opens the dossier, builds the table of contents and the outline.
    void build(TTOCViewType viewType = vtCurrentView) {
        ASSERT_EQ(parse.OpenDossier(app()), btApplication);
        populator = std::make_unique<TTreePopulator>(parse, toc, TPopulatedTree::TableOfContents, &cfg);
        populator->Attach();
        populator->AddApplicationToTreeView();
        view = std::make_unique<TStudyView>(parse, &cfg);
        view->ViewType = viewType;
        state.TOCViewType = viewType;
        view->BuildOutline(toc);
    }

    // Every shown node below the root, indented by level; sections by tag, the rest as the tree reads.
    // Study nodes are expanded (loaded) unless loadStudies is false.
    QStringList dump(TVirtualTree& tree, bool loadStudies = true) {
        if (loadStudies)
            tree.FullExpand();
        QStringList lines;
        for (TVirtualNode* n : tree.Nodes()) {
            bool shown = true;
            for (const TVirtualNode* a = n; a; a = a->Parent())
                shown = shown && a->IsVisible();
            if (!shown || n->Level() == 0 || n->IsLoadingPlaceholder())
                continue;
            const TItemNodeInfo& r = n->Data();
            const QString text = r.NodeType == ntSection ? r.SectionInfo->TagName : GetStudyNodeText(state, n);
            lines << QString((n->Level() - 1) * 2, QLatin1Char(' ')) + text;
        }
        return lines;
    }

    int count(TVirtualTree& tree, TNodeType type) const {
        int n = 0;
        for (TVirtualNode* node : tree.Nodes())
            n += node->Data().NodeType == type && node->IsVisible() ? 1 : 0;
        return n;
    }
};

const QString kM5 = S("m5-clinical-study-reports");
const QString kM53 = S("  m5-3-clinical-study-reports-and-related-information");

TEST_F(StudyView, TwoTaggingFilesOfOneStudyUnderOneSectionGiveOneStudyNode) {
    WriteSequence(
        app(), "0000",
        Leaf("syn", "m5/s-1/syn.pdf", "Synopsis leaf") + Leaf("body", "m5/s-1/body.pdf", "Body leaf") +
            Leaf("stf-a", "m5/s-1/stf-a.xml", "Tagging file A") + Leaf("stf-b", "m5/s-1/stf-b.xml", "Tagging file B"),
        {{"m5/s-1/stf-a.xml", StfXml("S-1", "Study one", {}, Doc("../../index.xml#syn", "Synopsis", Tag("synopsis")))},
         {"m5/s-1/stf-b.xml",
          StfXml("S-1", "Study one", {}, Doc("../../index.xml#body", "Body", Tag("study-report-body")))}});
    build();
    EXPECT_EQ(dump(view->Outline()),
              QStringList({kM5, kM53, "    <S-1> Study one", "      [ich] study-report-body", "        Body<0000>",
                           "      [ich] synopsis", "        Synopsis<0000>"}));
    EXPECT_TRUE(parse.STFFileNameList.isEmpty());
}

// The studies list finds a study's node by its tagging file, so a nonclinical and a clinical study
// that share an ID each lead to their own node; a hidden node is never the answer.
TEST_F(StudyView, StudiesListEntriesFindTheirOwnStudyNode) {
    const QString m4 = S("<m4-nonclinical-study-reports><m4-2-study-reports><m4-2-1-pharmacology>"
                         "<m4-2-1-1-primary-pharmacodynamics>%1</m4-2-1-1-primary-pharmacodynamics>"
                         "</m4-2-1-pharmacology></m4-2-study-reports></m4-nonclinical-study-reports>")
                           .arg(Leaf("pd", "m4/s-1/pd.pdf", "PD leaf") +
                                Leaf("stf-n", "m4/s-1/stf-n.xml", "Nonclinical tagging file"));
    WriteSequence(app(), "0000",
                  Leaf("syn", "m5/s-1/syn.pdf", "Synopsis leaf") + Leaf("stf-c", "m5/s-1/stf-c.xml", "Clinical file"),
                  {{"m4/s-1/stf-n.xml", StfXml("S-1", "Rat study", {}, Doc("../../index.xml#pd", "PD"))},
                   {"m5/s-1/stf-c.xml", StfXml("S-1", "Trial", {}, Doc("../../index.xml#syn", "Synopsis"))}},
                  m4);
    build();
    const std::vector<TStudyListItem> studies = CollectStudies(parse);
    ASSERT_EQ(studies.size(), 2u);
    QStringList found;
    for (const TStudyListItem& study : studies) {
        TVirtualNode* node = FindStudyListNode(view->Outline(), study);
        ASSERT_TRUE(node) << qPrintable(study.StudyType);
        found << study.StudyType + S(": ") + GetStudyNodeText(state, node);
    }
    found.sort();
    EXPECT_EQ(found, QStringList({"Clinical: <S-1> Trial", "Nonclinical: <S-1> Rat study"}));

    // Its own node hidden, a study falls back to a shown one of the same ID.
    TVirtualNode* own = FindStudyListNode(view->Outline(), studies[0]);
    view->Outline().SetVisible(own, false);
    TVirtualNode* other = FindStudyListNode(view->Outline(), studies[0]);
    EXPECT_NE(other, own);
    EXPECT_TRUE(other && other->IsVisible());
}

// The bundled EU dossier has no tagging file; its study view shows the section extension of study
// ZV-301 (listed by 0000 and 0003), and so does the studies list, once.
TEST_F(StudyView, StudiesListHoldsTheSectionExtensionsTheViewShows) {
    const QString eu = S(QUELLON_SOURCE_DIR "/samples/eu-demo");
    ASSERT_EQ(parse.OpenDossier(eu), btApplication);
    populator = std::make_unique<TTreePopulator>(parse, toc, TPopulatedTree::TableOfContents, &cfg);
    populator->Attach();
    populator->AddApplicationToTreeView();
    view = std::make_unique<TStudyView>(parse, &cfg);
    view->BuildOutline(toc);
    const QStringList outline = dump(view->Outline());
    ASSERT_TRUE(outline.contains(S("        node-extension"))) << qPrintable(outline.join(u'\n'));

    const std::vector<TStudyListItem> studies = CollectStudies(parse);
    ASSERT_EQ(studies.size(), 1u);
    EXPECT_EQ(studies[0].StudyID, S("node-extension"));
    EXPECT_EQ(studies[0].StudyTitle, S("Study ZV-301"));
    EXPECT_EQ(studies[0].StudyType, S("Clinical"));
    TVirtualNode* node = FindStudyListNode(view->Outline(), studies[0]);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->Data().SectionInfo->TagName, S("node-extension"));
    EXPECT_EQ(GetStudyNodeText(state, node), S("Study ZV-301"));

    // The command line writes the same list.
    const QString out = dir.filePath(S("studies.html"));
    const readertest::CliRun r = readertest::RunCli({S("report"), S("studies"), eu, S("--out"), out}, 60000);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    QFile html(out);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    EXPECT_TRUE(html.readAll().contains("<td>Study ZV-301</td>"));
}

TEST_F(StudyView, UnreadableCurrentTaggingFileDropsTheStudyAndListsTheFile) {
    WriteSequence(app(), "0000",
                  Leaf("syn", "m5/s-1/syn.pdf", "Synopsis leaf") + Leaf("stf-1", "m5/s-1/stf-s-1.xml", "S-1 file") +
                      Leaf("stf-2", "m5/s-2/stf-s-2.xml", "S-2 file"),
                  {{"m5/s-1/stf-s-1.xml", StfXml("S-1", "Study one", {}, Doc("../../index.xml#syn", "Synopsis"))},
                   {"m5/s-2/stf-s-2.xml", StfXml("S-2", "Study two", {}, Doc("../../index.xml#syn", "Synopsis"))}});
    // The new version of S-2's file is listed but missing.
    WriteSequence(app(), "0001",
                  Leaf("stf-2b", "m5/s-2/stf-s-2.xml", "S-2 file v2", "replace", "../0000/index.xml#stf-2"));
    build();
    EXPECT_EQ(dump(view->Outline(), false), QStringList({kM5, kM53, "    <S-1> Study one"}));
    EXPECT_EQ(parse.STFFileNameList, QStringList({app() + "/0001/m5/s-2/stf-s-2.xml"}));
}

struct ReplacedCase {
    TTOCViewType view;
    QStringList documents; // the rows below the tag node
};

class StudyViewReplaced : public StudyView, public ::testing::WithParamInterface<ReplacedCase> {};

TEST_P(StudyViewReplaced, ShowsADocumentReplacedLaterAsTheViewAsks) {
    WriteSequence(app(), "0000",
                  Leaf("body0", "m5/s-1/body.pdf", "Body leaf") + Leaf("stf0", "m5/s-1/stf-s-1.xml", "File"),
                  {{"m5/s-1/stf-s-1.xml",
                    StfXml("S-1", "Study one", {}, Doc("../../index.xml#body0", "Body", Tag("study-report-body")))}});
    WriteSequence(app(), "0001",
                  Leaf("body1", "m5/s-1/body.pdf", "Body leaf v2", "replace", "../0000/index.xml#body0") +
                      Leaf("stf1", "m5/s-1/stf-s-1.xml", "File v2", "replace", "../0000/index.xml#stf0"),
                  {{"m5/s-1/stf-s-1.xml", StfXml("S-1", "Study one", {},
                                                 Doc("../../index.xml#body1", "Body v2", Tag("study-report-body")))}});
    build(GetParam().view);
    const QStringList lines = dump(view->Outline());
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.mid(0, 4), QStringList({kM5, kM53, "    <S-1> Study one", "      [ich] study-report-body"}));
    EXPECT_EQ(lines.mid(4), GetParam().documents);
}

INSTANTIATE_TEST_SUITE_P(Views, StudyViewReplaced,
                         ::testing::Values(ReplacedCase{vtCurrentView, {"        Body v2<0001>"}},
                                           // The new version sits below the one it replaces.
                                           ReplacedCase{vtCumulativeView,
                                                        {"        Body<0000>", "          Body v2<0001>"}}));

TEST_F(StudyView, DocumentsWithoutTagsShareOneStudyDocumentsTag) {
    WriteSequence(app(), "0000",
                  Leaf("a", "m5/s-1/a.pdf", "A leaf") + Leaf("b", "m5/s-1/b.pdf", "B leaf") +
                      Leaf("stf", "m5/s-1/stf-s-1.xml", "File"),
                  {{"m5/s-1/stf-s-1.xml",
                    StfXml("S-1", "Study one", {}, Doc("../../index.xml#a", "A") + Doc("../../index.xml#b", ""))}});
    build();
    // A document without a title reads as its leaf.
    EXPECT_EQ(dump(view->Outline()), QStringList({kM5, kM53, "    <S-1> Study one", "      Study Documents",
                                                  "        A<0000>", "        B leaf<0000>"}));
}

TEST_F(StudyView, EachTagShowsEveryDocumentThatCarriesItOnce) {
    // Tags shared by several documents, a tag named twice by one document, one name under two
    // info-types and a document without tags.
    WriteSequence(
        app(), "0000",
        Leaf("a", "m5/s-1/a.pdf", "A leaf") + Leaf("b", "m5/s-1/b.pdf", "B leaf") + Leaf("c", "m5/s-1/c.pdf", "C leaf") +
            Leaf("d", "m5/s-1/d.pdf", "D leaf") + Leaf("e", "m5/s-1/e.pdf", "E leaf") +
            Leaf("stf", "m5/s-1/stf-s-1.xml", "File"),
        {{"m5/s-1/stf-s-1.xml",
          StfXml("S-1", "Study one", {},
                 Doc("../../index.xml#a", "A", Tag("synopsis") + Tag("body")) +
                     Doc("../../index.xml#b", "B", Tag("body") + Tag("body")) +
                     Doc("../../index.xml#c", "C", Tag("body", "local")) +
                     Doc("../../index.xml#d", "D", Tag("appendix")) + Doc("../../index.xml#e", "E"))}});
    build();
    EXPECT_EQ(dump(view->Outline()),
              QStringList({kM5, kM53, "    <S-1> Study one", "      [ich] appendix", "        D<0000>",
                           "      [ich] body", "        A<0000>", "        B<0000>", "      [local] body",
                           "        C<0000>", "      Study Documents", "        E<0000>", "      [ich] synopsis",
                           "        A<0000>"}));
}

TEST_F(StudyView, CategoryViewGroupsStudiesByNameInfoTypeAndValue) {
    QString leaves;
    QList<QPair<QString, QByteArray>> files;
    const QList<QStringList> studies = {
        {"S-1", "One", "placebo"}, {"S-2", "Two", "active"}, {"S-3", "Three", "placebo"}};
    for (const QStringList& s : studies) {
        const QString folder = "m5/" + s[0].toLower() + "/";
        leaves += Leaf("doc-" + s[0], folder + "doc.pdf", "Doc") + Leaf("stf-" + s[0], folder + "stf.xml", "File");
        files.append({folder + "stf.xml", StfXml(s[0], s[1], Category("type-of-control", "ich", s[2]),
                                                 Doc("../../index.xml#doc-" + s[0], "Doc"))});
    }
    WriteSequence(app(), "0000", leaves, files);
    build();
    view->BuildCategoryView();
    const QStringList categoryLines = dump(view->Category(), false);
    EXPECT_EQ(categoryLines, QStringList({"Study Documents", "  Study Documents", "    <S-1> One", "    <S-2> Two",
                                          "    <S-3> Three", "type-of-control", "  [ich] placebo", "    <S-1> One",
                                          "    <S-3> Three", "  [ich] active", "    <S-2> Two"}));
    // Each study of the category view loads its own documents: S-1 and S-3 twice, S-2 twice.
    view->Category().FullExpand();
    EXPECT_EQ(count(view->Category(), ntSTFLeaf), 6);
    EXPECT_EQ(count(view->Outline(), ntSTFLeaf), 0);
}

TEST_F(StudyView, DocumentRowsShowSiteAndCrossReferenceInRunsOfTheirOwn) {
    WriteSequence(app(), "0000",
                  Leaf("body", "m5/s-1/body.pdf", "Body leaf") + Leaf("stf", "m5/s-1/stf-s-1.xml", "File"),
                  {{"m5/s-1/stf-s-1.xml",
                    StfXml("S-1", "Study one", {},
                           S(R"(<doc-content xlink:href="../../index.xml#body"><title>Body</title>)"
                             R"(<property name="site-identifier" info-type="ich">SITE-1</property></doc-content>)"))}});
    // A later sequence refers to the same file again.
    WriteSequence(app(), "0001", Leaf("body-again", "../0000/m5/s-1/body.pdf", "Body again"));
    build();
    view->Outline().FullExpand();
    TVirtualNode* row = nullptr;
    for (TVirtualNode* n : view->Outline().Nodes())
        if (n->Data().NodeType == ntSTFLeaf)
            row = n;
    ASSERT_NE(row, nullptr);
    const TTextRuns before = GetStudyTextRuns(state, row);
    EXPECT_EQ(before, TTextRuns({{"Body ([ich] site-identifier: SITE-1)<0000>", trrText}}));

    const std::vector<TLeafInfo*> list = BuildReferrencedFileList(parse, nullptr);
    EXPECT_EQ(MarkCrossReferences(view->Outline(), list, parse.ApplicationInfo->Region, DmLang()), 1);
    const TTextRuns after = GetStudyTextRuns(state, row);
    EXPECT_EQ(after, TTextRuns({{"Body ([ich] site-identifier: SITE-1)<0000>", trrText},
                                {" <Cross-reference: m5/s-1/body.pdf>", trrCrossReference}}));
}

TEST_F(StudyView, Backbone33ShowsItsStudySectionsAsWritten) {
    const QString root = app() + "/0000";
    readertest::WriteFile(root, "index.xml",
                          QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<ectd:ectd xmlns:ectd="http://www.ich.org/ectd" xmlns:xlink="http://www.w3c.org/1999/xlink" dtd-version="3.3">
  <m1-administrative-information-and-prescribing-information>
    <leaf ID="r" operation="new" xlink:type="simple" xlink:href="m1/us/us-regional.xml"><title>Regional</title></leaf>
  </m1-administrative-information-and-prescribing-information>
  <m2-common-technical-document-summaries>
    <m2-5-clinical-overview>%1</m2-5-clinical-overview>
  </m2-common-technical-document-summaries>
  <m4-nonclinical-study-reports>
    <m4-2-study-reports>
      <study>
        <title>Repeat-dose toxicity</title><study-id>TX-1</study-id>
        <study-leaf ID="tx-body" operation="new" xlink:type="simple" xlink:href="m4/tx-1/body.pdf"><title>TX-1 body</title></study-leaf>
      </study>
    </m4-2-study-reports>
  </m4-nonclinical-study-reports>
  <m5-clinical-study-reports>
    <m5-3-clinical-study-reports-and-related-information>%2</m5-3-clinical-study-reports-and-related-information>
  </m5-clinical-study-reports>
</ectd:ectd>
)")
                              .arg(Leaf("ov", "m2/ov.pdf", "Overview"), Leaf("m5doc", "m5/doc.pdf", "Doc"))
                              .toUtf8());
    readertest::WriteFile(root, "m1/us/us-regional.xml", RegionalXml());
    build();
    // Sections outside Modules 4 and 5 stay out; a section holding only plain leaves is hidden.
    EXPECT_EQ(dump(view->Outline(), false), QStringList({"m4-nonclinical-study-reports", "  m4-2-study-reports",
                                                         "    <TX-1> Repeat-dose toxicity", "      TX-1 body<0000>"}));
}

TEST_F(StudyView, StudyNodesOfTheSequencesTreeFillOnExpansion) {
    ASSERT_EQ(parse.OpenDossier(QStringLiteral(QUELLON_FIXTURES_DIR "/toc/eu-app")), btApplication);
    TVirtualTree sequences;
    TTreePopulator seq(parse, sequences, TPopulatedTree::Sequences, &cfg);
    seq.Attach();
    seq.OnFillStudy = [&](TVirtualNode* node) { LoadStudyNode(parse, sequences, node, vtSequenceView, &cfg); };
    seq.AddSubmissionsToSequenceView();
    sequences.FullExpand();
    TVirtualNode* study = nullptr;
    for (TVirtualNode* n : sequences.Nodes())
        if (n->Data().NodeType == ntSTFCompositeSection)
            study = n;
    ASSERT_NE(study, nullptr);
    QStringList below;
    for (TVirtualNode *n = sequences.GetNext(study), *end = sequences.GetNextSkipChildren(study); n && n != end;
         n = sequences.GetNext(n))
        below << GetStudyNodeText(state, n);
    EXPECT_EQ(below, QStringList({"[ich] study-report-body", "ST-1 study report<0000>"}));
}

// Outside the EU too: the US sample's study tagging file is a study node of its sequence.
TEST_F(StudyView, StudyNodesOfTheSequencesTreeInEveryRegion) {
    ASSERT_EQ(parse.OpenDossier(QStringLiteral(QUELLON_SOURCE_DIR "/samples/us-demo")), btApplication);
    TVirtualTree sequences;
    TTreePopulator seq(parse, sequences, TPopulatedTree::Sequences, &cfg);
    seq.Attach();
    seq.OnFillStudy = [&](TVirtualNode* node) { LoadStudyNode(parse, sequences, node, vtSequenceView, &cfg); };
    seq.AddSubmissionsToSequenceView();
    sequences.FullExpand();
    QStringList studies;
    for (TVirtualNode* n : sequences.Nodes())
        if (n->Data().NodeType == ntSTFCompositeSection && n->Data().STFLeafInfo)
            studies << n->Data().STFLeafInfo->STFStudyID;
    EXPECT_TRUE(studies.contains(QStringLiteral("HTX-302"))) << studies.join(QLatin1Char(',')).toStdString();
}

} // namespace

namespace {

struct StudiesCliCase {
    const char* name;
    QStringList args; // after the folder
    int exitCode;
    QStringList lines; // lines the output holds
};

class StudiesCli : public ::testing::TestWithParam<StudiesCliCase> {};

TEST_P(StudiesCli, PrintsTheStudyViewOfTheDemoDossier) {
    const StudiesCliCase& c = GetParam();
    const readertest::CliRun run = readertest::RunCli(
        QStringList({"studies", QStringLiteral(QUELLON_SOURCE_DIR "/samples/us-demo")}) + c.args, 60000);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    const QString out = QString::fromUtf8(run.out);
    for (const QString& line : c.lines)
        EXPECT_TRUE(out.contains(line)) << line.toStdString() << "\n" << out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Views, StudiesCli,
    ::testing::Values(
        StudiesCliCase{"Outline",
                       {},
                       0,
                       {"          <HTX-302> A Randomized", "            [ich] synopsis\n",
                        "              HTX-302 synopsis<0000>\n"}},
        StudiesCliCase{"Category",
                       {"--view", "category"},
                       0,
                       {"  type-of-control\n    [ich] placebo\n      <HTX-302>", "  route-of-admin\n    [ich] oral\n"}},
        StudiesCliCase{"Json",
                       {"--view=outline", "--json"},
                       0,
                       {"\"text\": \"HTX-302 synopsis<0000>\"", "\"type\": \"document\"", "\"unreadable\": ["}},
        StudiesCliCase{"UnknownView", {"--view", "tags"}, 64, {}}),
    [](const ::testing::TestParamInfo<StudiesCliCase>& p) { return std::string(p.param.name); });

} // namespace
