// The search rules on hand-built trees, the walk and its stop, the result lists and their export,
// and quellon-cli search on the demo dossier (whose lifecycle replaces product information).

#include "app/settings.h"
#include "model/lifecyclestatus.h"
#include "nav/virtualtree.h"
#include "reader_support.h"
#include "search/searchresults.h"
#include "search/searchrules.h"
#include "search/searchthread.h"
#include "search/searchwalk.h"
#include "stf/stftypes.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

// Prints QString values in quotes so that leading and trailing blanks, which several search cases
// rely on, are visible in failure messages.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Decodes the literal as UTF-8, which the non-ASCII search texts below need.
QString S(const char* s) {
    return QString::fromUtf8(s);
}

// Application > current view > sections and leaves of two sequences, with statuses set by hand.
class TocTree {
public:
    // Builds two EU sequences, 0000 of type maa and 0001 of type var-type2, and a tree with an
    // application root and one current-view node below it, where the tests hang their sections and
    // leaves.
    TocTree() {
        for (auto* s : {&m_seq0, &m_seq1}) {
            *s = std::make_unique<TSubmissionInfo>();
            (*s)->Region = QStringLiteral("eu");
        }
        m_seq0->SequenceNumber = QStringLiteral("0000");
        m_seq0->SubmissionType = QStringLiteral("maa");
        m_seq1->SequenceNumber = QStringLiteral("0001");
        m_seq1->SubmissionType = QStringLiteral("var-type2");
        // AddChild takes a callback that fills the new node's data before the node is used.
        app = Tree.AddChild(nullptr, [](TVirtualNode* n) { n->Data().NodeType = ntApplication; });
        current = Tree.AddChild(app, [](TVirtualNode* n) { n->Data().NodeType = ntCurrent; });
    }
    TSubmissionInfo* Seq0() const { return m_seq0.get(); }
    TSubmissionInfo* Seq1() const { return m_seq1.get(); }

    // The section info is handed to the submission, which owns it; the tree node only keeps the
    // raw pointer, so the submission must stay alive while the tree is searched.
    TVirtualNode* Section(TVirtualNode* parent, const char* tag, const char* heading, TSubmissionInfo* s) {
        auto info = std::make_unique<TSectionInfo>();
        info->TagName = S(tag);
        info->CompositeName = S(heading);
        info->SubmInfo = s;
        TSectionInfo* section = s->AdoptSection(std::move(info));
        return Tree.AddChild(parent, [&](TVirtualNode* n) {
            n->Data().NodeType = ntSection;
            n->Data().SectionInfo = section;
            n->Data().SubmInfo = s;
        });
    }
    // The leaf's url is built from the sequence and href, so href m3/spec-v2.pdf in sequence 0001
    // gives /dossier/0001/m3/spec-v2.pdf. Without arguments a leaf is Current with operation new.
    TVirtualNode* Leaf(TVirtualNode* parent, const char* title, const char* href, TSubmissionInfo* s,
                       unsigned char status = LeafStatus::Current, const char* operation = "new") {
        auto info = std::make_unique<TLeafInfo>();
        info->title = S(title);
        info->xlink_href = S(href);
        info->url = QStringLiteral("/dossier/") + s->SequenceNumber + QLatin1Char('/') + S(href);
        info->operation = S(operation);
        info->Status = status;
        info->SubmInfo = s;
        TLeafInfo* leaf = s->AdoptLeaf(std::move(info));
        return Tree.AddChild(parent, [&](TVirtualNode* n) {
            n->Data().NodeType = ntLeaf;
            n->Data().LeafInfo = leaf;
            n->Data().SubmInfo = s;
        });
    }

    // Public so tests can add nodes directly and pass the tree to the search functions.
    TVirtualTree Tree;
    TVirtualNode* app = nullptr;
    TVirtualNode* current = nullptr;

private:
    // The fixture owns both submissions, which in turn own every section and leaf info the tree
    // points to.
    std::unique_ptr<TSubmissionInfo> m_seq0;
    std::unique_ptr<TSubmissionInfo> m_seq1;
};

// The titles of the hits, in the order the walk finds them.
QStringList Search(const TVirtualTree& tree, const TTocSearchCriteria& c, const TSettings& settings = {}) {
    // Takes a snapshot of the tree for the criteria, then walks it with a stop flag that is never
    // set; hits arrive as indices into the snapshot, and Text1 is the title or heading of each
    // hit.
    const TSearchSnapshot items = TakeTocSnapshot(tree, c, settings);
    QStringList titles;
    const std::atomic<bool> never{false};
    // The walk must report that it ran to the end, since nothing ever asks it to stop.
    EXPECT_TRUE(RunTocSearch(items, c, never, [&](const std::vector<int>& hits) {
        for (int i : hits)
            titles << items[size_t(i)].Text1;
    }));
    return titles;
}

// Module 1 with a cover letter, module 3 with two specifications (one replaced), in two sequences.
struct SampleToc : TocTree {
    // The two ich hits under default criteria are both sequence 0001 leaves: the cover letter in
    // m1 and the current replacing specification in m3. The sections themselves belong to sequence
    // 0000.
    SampleToc() {
        m1 = Section(current, "m1-eu", "Module 1 EU Regional Information", Seq0());
        Leaf(m1, "Cover letter ICH Q6A", "m1/cover.pdf", Seq1());
        m3 = Section(current, "m3-quality", "Module 3 Quality", Seq0());
        specifications = Section(m3, "m3-2-p-5-1-specifications", "3.2.P.5.1 Specifications", Seq0());
        Leaf(specifications, "ICH Q6A specifications", "m3/spec-v2.pdf", Seq1(), LeafStatus::CurrentReplace, "replace");
        Leaf(specifications, "Specifications old", "m3/spec.pdf", Seq0(), LeafStatus::Replaced);
        Leaf(specifications, "Withdrawn method", "m3/Method.PDF", Seq0(), LeafStatus::Deleted);
    }
    TVirtualNode* m1 = nullptr;
    TVirtualNode* m3 = nullptr;
    TVirtualNode* specifications = nullptr;
};

// Criteria with only a text: replaced and deleted leaves, section headings and all filters stay
// off by default.
TTocSearchCriteria Text(const char* text) {
    TTocSearchCriteria c;
    c.Text = S(text);
    return c;
}

} // namespace

// Matching is a case-insensitive substring test in which blanks typed at either end of the search
// text must appear in the candidate, and characters such as * have no special meaning.
TEST(SearchText, LowerCasedSubstringWithTheBlanksAsTyped) {
    const struct {
        const char* search;
        const char* candidate;
        bool match;
    } cases[] = {
        {" ich", "Guideline ICH Q6A", true},
        {" ich", "ICH Q6A guideline", false}, // the blank is part of what is looked for
        {"ich ", "ICH Q6A", true},
        {"q6a", "ICH Q6A", true},
        {"Ä", "Prüfung ä", true},
        {"a*", "abc", false}, // no wildcards
        {"ABC", "xabcx", true},
        {"abc", "ab c", false},
    };
    for (const auto& tc : cases)
        EXPECT_EQ(SearchTextMatches(S(tc.search), S(tc.candidate)), tc.match) << tc.search << " in " << tc.candidate;
}

// "ICH Q6A specifications" starts with ICH, so there is no blank before it and only the cover
// letter matches " ich".
TEST(SearchToc, LeadingBlankFindsOnlyTitlesWithBlankBeforeTheText) {
    SampleToc t;
    EXPECT_EQ(Search(t.Tree, Text(" ich")), QStringList{S("Cover letter ICH Q6A")});
    EXPECT_EQ(Search(t.Tree, Text("ich")), (QStringList{S("Cover letter ICH Q6A"), S("ICH Q6A specifications")}));
}

// By default only current leaves are candidates; IncludeReplaced adds replaced and deleted leaves.
// "method.pdf" matches because the href m3/Method.PDF is compared as well, case-insensitively.
TEST(SearchToc, ReplacedAndDeletedLeavesOnlyWhenIncluded) {
    SampleToc t;
    TTocSearchCriteria c = Text("spec");
    EXPECT_EQ(Search(t.Tree, c), QStringList{S("ICH Q6A specifications")});
    c.IncludeReplaced = true;
    EXPECT_EQ(Search(t.Tree, c), (QStringList{S("ICH Q6A specifications"), S("Specifications old")}));
    // The file name is the second candidate, also for a deleted leaf once included.
    c.Text = QStringLiteral("method.pdf");
    EXPECT_EQ(Search(t.Tree, c), QStringList{S("Withdrawn method")});
    c.IncludeReplaced = false;
    EXPECT_TRUE(Search(t.Tree, c).isEmpty());
}

// Headings become candidates only with IncludeSections; the section is found before its leaves,
// since the walk visits a parent before its children.
TEST(SearchToc, SectionHeadingsOnlyWhenAsked) {
    SampleToc t;
    TTocSearchCriteria c = Text("specifications");
    EXPECT_EQ(Search(t.Tree, c), QStringList{S("ICH Q6A specifications")});
    c.IncludeSections = true;
    EXPECT_EQ(Search(t.Tree, c), (QStringList{S("3.2.P.5.1 Specifications"), S("ICH Q6A specifications")}));
}

// The module is taken from the section the node lies under, so a leaf under m3 gives "m3" and the
// current-view node gives an empty text. An empty module list filters nothing; listing a module
// that holds no hit keeps nothing.
TEST(SearchToc, ModuleFilterIsOffWithoutTicksAndKeepsTickedModules) {
    SampleToc t;
    EXPECT_EQ(GetNodeBelongingModule(t.specifications->FirstChild()), QStringLiteral("m3"));
    EXPECT_EQ(GetNodeBelongingModule(t.m1), QStringLiteral("m1"));
    EXPECT_EQ(GetNodeBelongingModule(t.current), QString());
    const struct {
        QStringList modules;
        QStringList hits;
    } cases[] = {
        {{}, {S("Cover letter ICH Q6A"), S("ICH Q6A specifications")}},
        {{S("m3")}, {S("ICH Q6A specifications")}},
        {{S("m1"), S("m2")}, {S("Cover letter ICH Q6A")}},
        {{S("m4"), S("m5")}, {}},
    };
    for (const auto& tc : cases) {
        TTocSearchCriteria c = Text("ich");
        c.Modules = tc.modules;
        EXPECT_EQ(Search(t.Tree, c), tc.hits) << tc.modules.join(QLatin1Char(',')).toStdString();
    }
}

// The filter uses the sequence of the leaf, not of its sections: "0001" keeps both hits, "0000"
// keeps none although the sections belong to 0000, and "1" does not match "0001".
TEST(SearchToc, SequenceFilterComparesTheNumberExactly) {
    SampleToc t;
    const struct {
        QStringList sequences;
        QStringList hits;
    } cases[] = {
        {{}, {S("Cover letter ICH Q6A"), S("ICH Q6A specifications")}},
        {{S("0001")}, {S("Cover letter ICH Q6A"), S("ICH Q6A specifications")}},
        {{S("0000")}, {}},
        {{S("1")}, {}},
    };
    for (const auto& tc : cases) {
        TTocSearchCriteria c = Text("ich");
        c.Sequences = tc.sequences;
        EXPECT_EQ(Search(t.Tree, c), tc.hits) << tc.sequences.join(QLatin1Char(',')).toStdString();
    }
}

// The display text at position i stands for the codes at position i, which can be several whole
// codes separated by "|". The code is trimmed and compared without case; a fragment of a code, on
// either side of a "|", does not match.
TEST(SearchSubmissionType, DisplayTextStandsForEveryCodeOfItsEntry) {
    const QStringList codes = {S("maa"), S("var-type1|var-type1a"), S("var-type2")};
    const QStringList displays = {S("Marketing Authorisation"), S("Variation Type I"), S("Variation Type II")};
    const struct {
        const char* code;
        const char* display;
        bool match;
    } cases[] = {
        {"var-type1", "Variation Type I", true},    {"var-type1a", "Variation Type I", true},
        {" VAR-TYPE1A ", "variation type i", true}, // code trimmed, comparisons ignore case
        {"var-type2", "Variation Type I", false},   {"maa", "Marketing Authorisation", true},
        {"ma", "Marketing Authorisation", false},   {"maa", "Unknown display", false},
        // A part of a code is no code: neither before nor after a "|".
        {"type1", "Variation Type I", false},       {"ar-type1a", "Variation Type I", false},
        {"var-type", "Variation Type I", false},
    };
    for (const auto& tc : cases)
        EXPECT_EQ(SubmissionTypeMatches(S(tc.code), S(tc.display), codes, displays), tc.match)
            << tc.code << " / " << tc.display;
    // A display text without a code-list entry at its position matches nothing.
    EXPECT_FALSE(SubmissionTypeMatches(S("x"), S("Extra"), {S("x")}, {S("Other"), S("Extra")}));
}

// The EU table maps "Variations" to var-type1 and var-type2; both hits are in sequence 0001, whose
// type is var-type2, so both pass. "Marketing Authorisation" maps to maa, the type of sequence
// 0000 only, so nothing passes.
TEST(SearchSubmissionType, FilterUsesTheRegionTablesAndTheTaiwaneseHeader) {
    TSettings settings;
    settings.EUSubmTypes = {};
    settings.EUSubmTypes << S("maa") << S("var-type1|var-type2");
    settings.EUSubmTpesDisp << S("Marketing Authorisation") << S("Variations");
    SampleToc t;
    TTocSearchCriteria c = Text("ich");
    c.Region = QStringLiteral("eu");
    c.SubmissionTypes = {S("Variations")};
    EXPECT_EQ(Search(t.Tree, c, settings), (QStringList{S("Cover letter ICH Q6A"), S("ICH Q6A specifications")}));
    c.SubmissionTypes = {S("Marketing Authorisation")};
    EXPECT_TRUE(Search(t.Tree, c, settings).isEmpty());

    // Taiwan reads the type of its own header, not the sequence's.
    TSubmissionInfo tw;
    settings.TWSubmTypes << S("nda");
    settings.TWSubmTpesDisp << S("New Drug");
    tw.SubmissionType = S("nda");
    // tw's SubmissionType is nda and the table maps it to "New Drug", yet the result is false
    // because for region tw that field is not what is compared.
    EXPECT_FALSE(SubmissionMatchesTypes(tw, S("tw"), {S("New Drug")}, settings));
}

// The last argument sets one hit per batch. The callback sets stop after the first batch, so the
// walk returns false and hands over nothing more; with sections included, the first item
// containing "i" is the m1 heading.
TEST(SearchWalk, StopKeepsTheHitsHandedOverBeforeIt) {
    SampleToc t;
    TTocSearchCriteria c = Text("i");
    c.IncludeSections = true;
    const TSearchSnapshot items = TakeTocSnapshot(t.Tree, c, {});
    std::atomic<bool> stop{false};
    std::vector<int> got;
    const bool completed = RunTocSearch(
        items, c, stop,
        [&](const std::vector<int>& hits) {
            got.insert(got.end(), hits.begin(), hits.end());
            stop = true; // the user presses Stop after the first batch
        },
        1);
    EXPECT_FALSE(completed);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(items[size_t(got[0])].Text1, S("Module 1 EU Regional Information"));
}

// 500 leaves alternate even and odd titles, so 250 are odd; at most 200 hits per batch means at
// least two batches. The generation 7 given to the thread comes back with every signal.
TEST(SearchWalk, ThreadDeliversTheSameHitsInBatches) {
    TocTree t;
    TVirtualNode* m2 = t.Section(t.current, "m2-summaries", "Module 2", t.Seq0());
    for (int i = 0; i < 500; ++i)
        t.Leaf(m2, i % 2 ? "Summary odd" : "Summary even", "m2/x.pdf", t.Seq0());
    TTocSearchCriteria c = Text("odd");
    TSearchThread thread(TakeTocSnapshot(t.Tree, c, {}), c, 7);
    QList<int> hits;
    int batches = 0;
    bool completed = false;
    // The lambdas take the loop as context, so signals from the search thread are queued and run
    // on this thread while loop.exec() runs; the 10-second timer ends the loop if SearchFinished
    // never comes.
    QEventLoop loop;
    QObject::connect(&thread, &TSearchThread::HitsFound, &loop, [&](quint64 generation, const QList<int>& batch) {
        EXPECT_EQ(generation, 7u);
        hits += batch;
        ++batches;
    });
    QObject::connect(&thread, &TSearchThread::SearchFinished, &loop, [&](quint64, bool done) {
        completed = done;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    thread.start();
    loop.exec();
    EXPECT_TRUE(completed);
    ASSERT_EQ(hits.size(), 250);
    EXPECT_GE(batches, 2); // 200 hits at most per batch
    for (int i : hits)
        EXPECT_EQ(thread.Snapshot()[size_t(i)].Text1, S("Summary odd"));
}

// The submission node has only a loading placeholder; its real children exist only after the init
// callback runs. Until FillAllSearchNodes has run that callback the toxicology leaf is not
// searched; filling does not expand the node.
TEST(SearchWalk, UnfilledSequenceNodesAreFilledWithoutExpandingThem) {
    TocTree t;
    TVirtualNode* seq = t.Tree.AddChild(t.app, [](TVirtualNode* n) { n->Data().NodeType = ntSubmission; });
    t.Tree.AddLoadingPlaceholder(seq);
    t.Tree.SetOnInitChildren([&](TVirtualNode* n) {
        TVirtualNode* m4 = t.Section(n, "m4-nonclinical", "Module 4", t.Seq1());
        t.Leaf(m4, "Toxicology report", "m4/tox.pdf", t.Seq1());
    });
    EXPECT_EQ(UnfilledSearchNodes(t.Tree), std::vector<TVirtualNode*>{seq});
    EXPECT_TRUE(Search(t.Tree, Text("toxicology")).isEmpty());
    FillAllSearchNodes(t.Tree);
    EXPECT_TRUE(UnfilledSearchNodes(t.Tree).empty());
    EXPECT_FALSE(seq->IsExpanded());
    TTocSearchCriteria c = Text("toxicology");
    c.Modules = {S("m4")};
    // The module filter on m4 shows that the section created inside the callback is seen by the
    // walk like any other.
    EXPECT_EQ(Search(t.Tree, c), QStringList{S("Toxicology report")});
}

// ---- study search ----

namespace {

// A study view outline: module 4 with one study file, module 5 with a study file, a backbone study
// section and a node extension holding a study file.
struct StudyTree : TocTree {
    // Sections hang directly from the root here. Candidates include the two study files, the
    // backbone study section CLIN-200 and the node extension holding POOL-A; the second node
    // extension holds no study.
    StudyTree() {
        m4 = Section(Tree.RootNode(), "m4-nonclinical", "Module 4", Seq0());
        m5 = Section(Tree.RootNode(), "m5-clinical", "Module 5", Seq0());
        tox = Study(m4, "TOX-001", "Rat toxicity", {{S("species"), S("ich"), S("rat")}}, {S("study-report")});
        eff = Study(m5, "CLIN-101", "Efficacy in adults", {{S("species"), S("ich"), S("human")}}, {S("synopsis")});
        auto section = std::make_unique<TStudySection>();
        section->StudyID = S("CLIN-200");
        section->StudyTitle = S("Safety extension study");
        backbone = Tree.AddChild(m5, [&](TVirtualNode* n) {
            n->Data().NodeType = ntStudySection;
            n->Data().StudySection = section.get();
        });
        m_sections.push_back(std::move(section));
        ext = Section(m5, "node-extension", "Pooled clinical studies", Seq0());
        Study(ext, "POOL-A", "Pooled analysis", {}, {});
        Section(m5, "node-extension", "Pooled data without studies", Seq0());
    }
    // Each tag becomes one document holding a single file tag, so a study with no tags has no
    // documents.
    TVirtualNode* Study(TVirtualNode* parent, const char* id, const char* title, std::vector<TSTFCategory> categories,
                        const QStringList& tags) {
        auto study = std::make_unique<TSTFLeafInfo>();
        study->STFStudyID = S(id);
        study->STFTitle = S(title);
        study->STFCategoryList = std::move(categories);
        for (const QString& name : tags) {
            auto doc = std::make_unique<TSTFDocContent>();
            auto tag = std::make_unique<TSTFFileTag>();
            tag->Name = name;
            doc->STFFileTagList.push_back(std::move(tag));
            study->STFDocContentList.push_back(std::move(doc));
        }
        TSTFLeafInfo* s = study.get();
        m_studies.push_back(std::move(study));
        return Tree.AddChild(parent, [&](TVirtualNode* n) {
            n->Data().NodeType = ntSTFCompositeSection;
            n->Data().STFLeafInfo = s;
        });
    }
    TVirtualNode* m4 = nullptr;
    TVirtualNode* m5 = nullptr;
    TVirtualNode* tox = nullptr;
    TVirtualNode* eff = nullptr;
    TVirtualNode* backbone = nullptr;
    TVirtualNode* ext = nullptr;

private:
    // The tree stores raw pointers to these, so the fixture keeps them alive for the tree's whole
    // life.
    std::vector<std::unique_ptr<TSTFLeafInfo>> m_studies;
    std::vector<std::unique_ptr<TStudySection>> m_sections;
};

// Each hit becomes "<study number> <title>", built from the snapshot item alone, as no tree is
// passed to the row builder.
QStringList StudySearch(const TVirtualTree& tree, const TStudySearchCriteria& c) {
    const TSearchSnapshot items = TakeStudySnapshot(tree);
    QStringList rows;
    const std::atomic<bool> never{false};
    RunStudySearch(items, c, never, [&](const std::vector<int>& hits) {
        for (int i : hits) {
            const TSearchResultRow row = MakeStudyResultRow(items[size_t(i)], nullptr);
            rows << row.StudyNumber + QLatin1Char(' ') + row.Title;
        }
    });
    return rows;
}

} // namespace

// Text made only of blanks counts as empty, and that refusal comes first: the first case has
// neither option ticked yet reports EmptyText. The TOC check treats blanks the same way.
TEST(SearchStudy, EmptyTextIsReportedBeforeTheClinicalChoice) {
    const struct {
        const char* text;
        bool nonClinical;
        bool clinical;
        TSearchRefusal refusal;
    } cases[] = {
        {"", false, false, TSearchRefusal::EmptyText},
        {"   ", true, true, TSearchRefusal::EmptyText},
        {"x", false, false, TSearchRefusal::NoClinicalOption},
        {"x", true, false, TSearchRefusal::None},
    };
    for (const auto& tc : cases) {
        TStudySearchCriteria c;
        c.Text = S(tc.text);
        c.NonClinical = tc.nonClinical;
        c.Clinical = tc.clinical;
        EXPECT_EQ(CheckStudyCriteria(c), tc.refusal) << "'" << tc.text << "'";
    }
    EXPECT_EQ(SearchRefusalKey(TSearchRefusal::EmptyText), QStringLiteral("msg.searchunit.input.searchstring"));
    EXPECT_EQ(CheckTocCriteria(Text(" ")), TSearchRefusal::EmptyText);
}

// NonClinical covers module 4 and Clinical module 5, so "tox" finds nothing without NonClinical. A
// node extension is listed with its tag as study number, and "study" misses "Pooled clinical
// studies" because that heading says "studies".
TEST(SearchStudy, CandidatesAndClinicalFilter) {
    StudyTree t;
    EXPECT_EQ(GetNodeBelongingModuleInSTF(t.tox), QStringLiteral("m4"));
    EXPECT_TRUE(IsStudyNodeExtension(t.ext));
    const struct {
        const char* text;
        bool nonClinical;
        bool clinical;
        QStringList rows;
    } cases[] = {
        {"tox", true, true, {S("TOX-001 Rat toxicity")}},
        {"tox", false, true, {}},
        {"study", true, true, {S("CLIN-200 Safety extension study")}},
        {"clin-", true, true, {S("CLIN-101 Efficacy in adults"), S("CLIN-200 Safety extension study")}},
        // A node extension is a candidate only when it holds studies.
        {"pooled", true, true, {S("node-extension Pooled clinical studies"), S("POOL-A Pooled analysis")}},
    };
    for (const auto& tc : cases) {
        TStudySearchCriteria c;
        c.Text = S(tc.text);
        c.NonClinical = tc.nonClinical;
        c.Clinical = tc.clinical;
        EXPECT_EQ(StudySearch(t.Tree, c), tc.rows) << tc.text;
    }
}

// Text "1" matches the IDs TOX-001 and CLIN-101. A filter restricts only when some but not all of
// its values are ticked: two of two category values, or one of one tag, filter nothing; values
// compare exactly; when both filters apply a study must pass both.
TEST(SearchStudy, CategoryAndFileTagFiltersApplyOnlyWhenSomeButNotAllAreTicked) {
    StudyTree t;
    const struct {
        std::vector<std::pair<QString, QString>> values;
        int allValues;
        QStringList tags;
        int allTags;
        QStringList rows;
    } cases[] = {
        {{}, 3, {}, 4, {S("TOX-001 Rat toxicity"), S("CLIN-101 Efficacy in adults")}},
        {{{S("species"), S("rat")}}, 3, {}, 4, {S("TOX-001 Rat toxicity")}},
        {{{S("species"), S("rat")}, {S("species"), S("human")}},
         2,
         {},
         4,
         {S("TOX-001 Rat toxicity"), S("CLIN-101 Efficacy in adults")}},
        {{{S("Species"), S("rat")}}, 3, {}, 4, {}}, // exact comparison
        {{}, 3, {S("synopsis")}, 4, {S("CLIN-101 Efficacy in adults")}},
        {{}, 3, {S("synopsis")}, 1, {S("TOX-001 Rat toxicity"), S("CLIN-101 Efficacy in adults")}},
        {{{S("species"), S("rat")}}, 3, {S("synopsis")}, 4, {}},
    };
    for (const auto& tc : cases) {
        TStudySearchCriteria c;
        c.Text = QStringLiteral("1");
        c.CheckedCategoryValues = tc.values;
        c.AllCategoryValues = tc.allValues;
        c.CheckedFileTags = tc.tags;
        c.AllFileTags = tc.allTags;
        EXPECT_EQ(StudySearch(t.Tree, c), tc.rows) << tc.rows.join(QLatin1Char(',')).toStdString();
    }
    // The node forms of the filters: only a study file node can pass a restriction.
    TStudySearchCriteria rat;
    rat.CheckedCategoryValues = {{S("species"), S("rat")}};
    rat.AllCategoryValues = 3;
    EXPECT_TRUE(SearchNodeInSTFCategories(t.tox, rat));
    EXPECT_FALSE(SearchNodeInSTFCategories(t.eff, rat));
    EXPECT_FALSE(SearchNodeInSTFCategories(t.backbone, rat));
    // A study read only up to its header has no documents: a tag restriction leaves it out.
    TSTFLeafInfo headerOnly;
    TStudySearchCriteria c;
    c.CheckedFileTags = {S("synopsis")};
    c.AllFileTags = 4;
    EXPECT_FALSE(FileTagsMatch(STFFileTagNames(headerOnly), c));
}

// ---- results ----

TEST(SearchResults, StopKeepsRowsWithoutCountAndRemovalCounts) {
    // Without the finished flag the caption shows no count; StartSearch clears the previous rows;
    // after a finished search each removal updates the count down to [0], and RemoveAll returns to
    // the caption without a count.
    SampleToc t;
    const TSearchSnapshot items = TakeTocSnapshot(t.Tree, Text("ich"), {});
    TSearchResults results;
    results.StartSearch(false);
    results.Add(MakeTocResultRow(items[1], &t.Tree));
    results.FinishSearch(false);
    EXPECT_EQ(results.Caption(), QStringLiteral("Search Results"));
    EXPECT_EQ(results.TocRows.size(), 1u);

    results.StartSearch(false);
    EXPECT_TRUE(results.TocRows.empty());
    results.Add(MakeTocResultRow(items[1], &t.Tree));
    results.Add(MakeTocResultRow(items[1], &t.Tree));
    results.FinishSearch(true);
    EXPECT_EQ(results.Caption(), QStringLiteral("Search Results [2]"));
    results.RemoveRow(0);
    results.RemoveRow(0);
    EXPECT_EQ(results.Caption(), QStringLiteral("Search Results [0]"));
    results.Add(MakeTocResultRow(items[1], &t.Tree));
    results.RemoveAll();
    EXPECT_EQ(results.Caption(), QStringLiteral("Search Results"));
}

// With IncludeReplaced the leaves come in walk order: cover letter, Plain current (added under m1
// after it), the replacing, replaced and deleted specifications. ForgetNode clears only the row
// for that node; ForgetTree clears every row from that tree.
TEST(SearchResults, RowsCarryStatusAndForgetFreedNodes) {
    SampleToc t;
    t.Leaf(t.m1, "Plain current", "m1/plain.pdf", t.Seq1(), LeafStatus::Current, "replace");
    TTocSearchCriteria c = Text("spec");
    c.IncludeReplaced = true;
    const TSearchSnapshot items = TakeTocSnapshot(t.Tree, c, {});
    std::vector<TSearchResultRow> rows;
    for (const TSearchItem& item : items)
        if (item.Type == ntLeaf)
            rows.push_back(MakeTocResultRow(item, &t.Tree));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].Title, S("Cover letter ICH Q6A"));
    EXPECT_TRUE(rows[0].HasIcon); // current, but its operation is "new"
    EXPECT_EQ(rows[1].Title, S("Plain current"));
    EXPECT_FALSE(rows[1].HasIcon); // plain current status of a non-new leaf
    EXPECT_EQ(rows[2].Sequence, S("0001"));
    EXPECT_EQ(rows[2].Path, S("/dossier/0001/m3/spec-v2.pdf"));
    EXPECT_TRUE(rows[2].HasIcon);
    EXPECT_EQ(rows[3].Status, LeafStatus::Replaced);

    TSearchResults results;
    results.StartSearch(false);
    for (auto& r : rows)
        results.Add(r);
    results.ForgetNode(rows[3].Node);
    EXPECT_EQ(results.TocRows[3].Node, nullptr);
    EXPECT_NE(results.TocRows[2].Node, nullptr);
    results.ForgetTree(&t.Tree);
    EXPECT_EQ(results.TocRows[2].Node, nullptr);
}

// The format follows the extension without regard to case. Study results export with a Study
// Number column and no lifecycle status; .xls is written as .xlsx and the path actually written is
// reported; .csv is refused without creating a file.
TEST(SearchResults, ExportWritesTheVisibleListByExtension) {
    StudyTree study;
    TSearchResults results;
    const TSearchSnapshot items = TakeStudySnapshot(study.Tree);
    results.StartSearch(true);
    results.Add(MakeStudyResultRow(items[0], &study.Tree));
    results.FinishSearch(true);
    QTemporaryDir dir;
    QString written;

    EXPECT_EQ(ExportSearchResults(results, dir.filePath(S("r.HTML")), S("App"), &written),
              TSearchExportResult::Written);
    QFile html(written);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(html.readAll());
    EXPECT_TRUE(page.contains(S("Study Number")));
    EXPECT_TRUE(page.contains(S("TOX-001")));
    EXPECT_FALSE(page.contains(S("Lifecycle Status")));

    EXPECT_EQ(ExportSearchResults(results, dir.filePath(S("r.txt")), S("App"), &written), TSearchExportResult::Written);
    QFile text(written);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text.readAll().contains("Rat toxicity"));

    EXPECT_EQ(ExportSearchResults(results, dir.filePath(S("r.xls")), S("App"), &written), TSearchExportResult::Written);
    EXPECT_TRUE(written.endsWith(S("r.xlsx")));
    EXPECT_TRUE(QFile::exists(written));

    EXPECT_EQ(ExportSearchResults(results, dir.filePath(S("r.csv")), S("App")),
              TSearchExportResult::UnsupportedExtension);
    EXPECT_FALSE(QFile::exists(dir.filePath(S("r.csv"))));

    // An empty result list is refused before any file is written; the proposed name appends year,
    // month, day, hour and minute as digits.
    TSearchResults empty;
    EXPECT_EQ(ExportSearchResults(empty, dir.filePath(S("e.html")), S("App")), TSearchExportResult::NothingToExport);
    EXPECT_EQ(ProposedSearchExportName(QDateTime(QDate(2026, 3, 4), QTime(5, 6))),
              S("Quellon Search Results 202603040506"));
}

// ---- the command line on the demo dossier ----

TEST(SearchCli, ReplacedDocumentsModulesAndJson) {
    // Runs the command-line search on the demo dossier with a 60-second limit; with --json the
    // output is an array of objects carrying sequence, status, title and section.
    const QString demo = QStringLiteral(QUELLON_SOURCE_DIR "/samples/eu-demo");
    auto titles = [&](const QStringList& extra) {
        const readertest::CliRun run =
            readertest::RunCli(QStringList{S("search"), demo} + extra + QStringList{S("--json")}, 60000);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        QStringList out;
        for (const QJsonValue v : QJsonDocument::fromJson(run.out).array())
            out << v[QLatin1String("sequence")].toString() + QLatin1Char(' ') + v[QLatin1String("status")].toString() +
                       QLatin1Char(' ') + v[QLatin1String("title")].toString();
        return out;
    };
    // Only the current version is found by default; --include-replaced brings the total to three,
    // among them the replaced one from sequence 0000, and limiting modules to 2 and 3 leaves no
    // hit.
    const QStringList current = titles({S("Product information - English")});
    EXPECT_EQ(current, QStringList{S("0003 Current Product information - English (variation II/0001)")});
    const QStringList all = titles({S("Product information - English"), S("--include-replaced")});
    EXPECT_EQ(all.size(), 3);
    EXPECT_TRUE(all.contains(S("0000 Replaced Product information - English")));
    EXPECT_TRUE(titles({S("Product information"), S("--modules"), S("2,3")}).isEmpty());

    const readertest::CliRun json = readertest::RunCli({S("search"), demo, S("risk management"), S("--json")}, 60000);
    const QJsonArray hits = QJsonDocument::fromJson(json.out).array();
    ASSERT_EQ(hits.size(), 1);
    EXPECT_TRUE(hits[0][QLatin1String("section")].toString().contains(S("1.8.2 Risk-management System")));

    // Both a blank search text and an unknown module number end with exit code 64 rather than a
    // search.
    EXPECT_EQ(readertest::RunCli({S("search"), demo, S("  ")}, 60000).exitCode, 64);
    EXPECT_EQ(readertest::RunCli({S("search"), demo, S("x"), S("--modules"), S("6")}, 60000).exitCode, 64);
}
