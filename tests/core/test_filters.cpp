// Filter passes over hand-built table-of-contents and sequences trees: the judging rules, the
// empty-container and never-blank rules, the hidden-node lists, module commands, dialog results and
// view-this-section-only mode.

#include "app/config.h"
#include "app/langmodule.h"
#include "model/dmparse.h"
#include "nav/filters.h"
#include "nav/metadatanodes.h"
#include "nav/virtualtree.h"
#include "regional/admintypes.h"

#include "model_builder.h"

#include <array>
#include <gtest/gtest.h>

namespace {

// Fixture shared by every test below: one parse, config and global filter, with filters built over
// them. Declaration order matters because members are initialized in that order, so parse, cfg and
// filter must come before filters. The sections and metadata vectors own the section and metadata
// records that tree nodes point to, so those records stay alive for the whole test.
struct Filters : ::testing::Test {
    TDmParse parse;
    TConfigItem cfg;
    TGlobalFilter filter;
    // The tests change filter and cfg between passes and expect the next pass to act on the new
    // settings, so filters must keep reading these members rather than a snapshot taken here.
    TTreeFilters filters{parse, filter, &cfg};
    TVirtualTree tree;
    std::vector<std::unique_ptr<TSectionInfo>> sections;
    std::vector<std::unique_ptr<TMetaDataInfo>> metadata;

    // Points the language module at this parse's user settings and switches to English before any
    // node is built. The application backbone is the default; TheTreeNeverBecomesBlank switches it
    // to show how the root rule differs.
    void SetUp() override {
        DmLang().SetSettings(&parse.UserSettings);
        DmLang().ChangeApplicationLanguage(QStringLiteral("en"));
        parse.BackboneInfoManager.BackboneType = btApplication;
    }
    // Clears the language module's settings pointer so it does not keep pointing into this fixture
    // after the fixture is destroyed.
    void TearDown() override { DmLang().SetSettings(nullptr); }

    // Adds a child under parent, or a root when parent is null, and sets its node type inside the
    // AddChild callback.
    TVirtualNode* node(TVirtualNode* parent, TNodeType type) {
        return tree.AddChild(parent, [&](TVirtualNode* n) { n->Data().NodeType = type; });
    }
    // The application root carries parse.ApplicationInfo, so region and MaxSeqNum set on the parse
    // are what the passes read for this node.
    TVirtualNode* appNode() {
        TVirtualNode* app = node(nullptr, ntApplication);
        app->Data().AppInfo = parse.ApplicationInfo.get();
        return app;
    }
    TVirtualNode* sequenceNode(TVirtualNode* parent, TSubmissionInfo* q) {
        TVirtualNode* n = node(parent, ntSubmission);
        n->Data().SubmInfo = q;
        return n;
    }
    // Each call makes a new section record owned by the sections vector, so the node's pointer
    // stays valid until the fixture ends; q may be null for a section with no sequence.
    TVirtualNode* sectionNode(TVirtualNode* parent, const QString& tag, TSubmissionInfo* q = nullptr) {
        sections.push_back(std::make_unique<TSectionInfo>());
        sections.back()->TagName = tag;
        sections.back()->SubmInfo = q;
        TVirtualNode* n = node(parent, ntSection);
        n->Data().SectionInfo = sections.back().get();
        return n;
    }
    // The leaf id comes from the tree's node count before the node is added, so each leaf gets its
    // own id; for example, with three nodes already in the tree the id is "id3". The default
    // country is empty, which the country test treats as a leaf of no country.
    TVirtualNode* leafNode(TVirtualNode* parent, TSubmissionInfo* q, const QString& op = QStringLiteral("new"),
                           const QString& country = QString()) {
        TLeafInfo* leaf = AddModelLeaf(q, QStringLiteral("id%1").arg(tree.TotalCount()), QStringLiteral("doc"),
                                       QStringLiteral("m2/doc.pdf"), op);
        leaf->SectionSpecificCountry = country;
        TVirtualNode* n = node(parent, ntLeaf);
        n->Data().LeafInfo = leaf;
        return n;
    }
    // Walks from n up through every ancestor and returns false at the first one that is not
    // visible. This lets a test tell a version moved out from under a hidden leaf apart from one
    // still nested below it.
    static bool shown(const TVirtualNode* n) {
        for (; n; n = n->Parent())
            if (!n->IsVisible())
                return false;
        return true;
    }
};

// ---- sequences: type, date, number ----

struct SequenceCase {
    // Each row gives the sequence's type, date and number, the filter settings, and whether the
    // sequence is expected to stay.
    const char* what;
    const char* type;
    const char* date;
    const char* number;
    bool typeFilterOn;
    QStringList types;
    const char* from; // empty: open
    const char* to;
    QStringList hiddenSequences;
    bool kept;
};

// Each row is checked twice: once by KeepSequence directly, and once by a full sequences pass over
// a tree holding one sequence. The pass and the predicate must agree on every row.
TEST_F(Filters, SequenceTestsByTypeDateAndNumber) {
    // The rows cover these rules. An empty type is never hidden by type. The type filter with
    // nothing ticked hides every typed sequence. An empty bound leaves its side of the range open.
    // A compact date such as 20210501 is still compared and falls after To. An unreadable date is
    // kept. A number in the hidden list is hidden.
    const SequenceCase cases[] = {
        {"listed type", "original-application", "2020-05-01", "0001", true, {"original-application"}, "", "", {}, true},
        {"unlisted type", "amendment", "2020-05-01", "0001", true, {"original-application"}, "", "", {}, false},
        {"empty type is never hidden by type", "", "2020-05-01", "0001", true, {}, "", "", {}, true},
        {"no type ticked hides every typed sequence", "amendment", "2020-05-01", "0001", true, {}, "", "", {}, false},
        {"type filter off", "amendment", "2020-05-01", "0001", false, {}, "", "", {}, true},
        {"inside the range", "", "2020-05-01", "0001", false, {}, "2020-01-01", "2020-12-31", {}, true},
        {"before From", "", "2019-05-01", "0001", false, {}, "2020-01-01", "2020-12-31", {}, false},
        {"after To", "", "2021-05-01", "0001", false, {}, "2020-01-01", "2020-12-31", {}, false},
        {"open From bound", "", "1999-05-01", "0001", false, {}, "", "2020-12-31", {}, true},
        {"compact date form", "", "20210501", "0001", false, {}, "2020-01-01", "2020-12-31", {}, false},
        {"unreadable date passes", "", "someday", "0001", false, {}, "2020-01-01", "2020-12-31", {}, true},
        {"hidden sequence number", "", "2020-05-01", "0002", false, {}, "", "", {"0002"}, false},
        {"other sequence number", "", "2020-05-01", "0003", false, {}, "", "", {"0002"}, true},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.what);
        TSubmissionInfo seqInfo;
        TSubmissionInfo* q = &seqInfo;
        q->SequenceNumber = QString::fromLatin1(c.number);
        q->SubmissionType = QString::fromLatin1(c.type);
        q->SubmissionDate = QString::fromLatin1(c.date);
        // The filter is reset for every row so no setting carries over from the row before.
        filter = TGlobalFilter();
        filter.SubmissionTypeFilterOn = c.typeFilterOn;
        filter.SubmissionTypeFilters = c.types;
        filter.SequenceFilters = c.hiddenSequences;
        const QString from = QString::fromLatin1(c.from);
        const QString to = QString::fromLatin1(c.to);
        // The date filter is on only when at least one bound is given. An empty bound becomes a
        // null QDateTime. For example, in the "open From bound" row, From is null and To is
        // 2020-12-31, so 1999-05-01 is kept.
        filter.SubmissionDateFilter = !from.isEmpty() || !to.isEmpty();
        filter.SubmDateFrom =
            from.isEmpty() ? QDateTime() : QDateTime(QDate::fromString(from, Qt::ISODate), QTime(0, 0));
        filter.SubmDateTo = to.isEmpty() ? QDateTime() : QDateTime(QDate::fromString(to, Qt::ISODate), QTime(0, 0));
        EXPECT_EQ(filters.KeepSequence(*q), c.kept);

        // Clearing before and after each row matters because the node points at seqInfo, a
        // loop-local object that is gone once this iteration ends.
        tree.Clear();
        TVirtualNode* seq = sequenceNode(appNode(), q);
        filters.DoAllFilters(tree, fkSequences);
        EXPECT_EQ(seq->IsVisible(), c.kept) << "the pass hides what the test rejects";
        tree.Clear();
    }
}

// Swiss sequences take their types from the envelope list. With the envelope types new-mah and
// variation, ticking variation keeps the sequence and ticking only renewal hides it.
TEST_F(Filters, SwissSequencesAreJudgedByTheirEnvelopeTypes) {
    TSubmissionInfo* typed = AddModelSequence(parse, QStringLiteral("0001"), QStringLiteral("ch"));
    auto envelope = std::make_unique<TCHEnvelope>();
    envelope->SubmissionType = QStringList{QStringLiteral("new-mah"), QStringLiteral("variation")};
    typed->CHEnvelopeList.push_back(std::move(envelope));
    TSubmissionInfo* untyped = AddModelSequence(parse, QStringLiteral("0002"), QStringLiteral("ch"));
    filter.SubmissionTypeFilterOn = true;
    filter.SubmissionTypeFilters = {QStringLiteral("variation")};
    EXPECT_TRUE(filters.KeepSequence(*typed)) << "one listed type of the envelope is enough";
    filter.SubmissionTypeFilters = {QStringLiteral("renewal")};
    EXPECT_FALSE(filters.KeepSequence(*typed));
    EXPECT_TRUE(filters.KeepSequence(*untyped)) << "a sequence without types is not hidden by type";
}

// ---- modules ----

struct ModuleCase {
    // Each row gives the application region, a top-level section tag, the one module button
    // switched on, and whether that section is expected to stay.
    const char* region;
    const char* tag;
    int hiddenModule;
    bool kept;
};

TEST_F(Filters, ModuleSectionsAreJudgedBySecondCharacterOfTheirTag) {
    // In region us, "jp-module1" is not hit by module 1, while in region jp it is. The m-tags are
    // hit only by their own module's number, so m1-regional stays when module 2 is hidden.
    const ModuleCase cases[] = {
        {"us", "m1-regional", 1, false}, {"us", "m1-regional", 2, true}, {"us", "m2-common", 2, false},
        {"us", "m3-quality", 3, false},  {"us", "m5-clinical", 4, true}, {"us", "jp-module1", 1, true},
        {"jp", "jp-module1", 1, false},  {"jp", "jp-module1", 3, true},  {"eu", "m4-nonclinical", 4, false},
    };
    TSubmissionInfo* q = AddModelSequence(parse, QStringLiteral("0001"), QStringLiteral("us"));
    for (const ModuleCase& c : cases) {
        SCOPED_TRACE(std::string(c.region) + " " + c.tag + " module " + std::to_string(c.hiddenModule));
        parse.ApplicationInfo->Region = QString::fromLatin1(c.region);
        filter = TGlobalFilter();
        *filter.ModuleFlag(c.hiddenModule) = true;
        tree.Clear();
        // Module sections sit directly under the ntCurrent view root, which is where these rows
        // expect the module rule to apply.
        TVirtualNode* view = node(appNode(), ntCurrent);
        TVirtualNode* module = sectionNode(view, QString::fromLatin1(c.tag), q);
        // The leaf keeps the section from being empty, so only the module rule decides its
        // visibility.
        leafNode(module, q);
        filters.DoAllFilters(tree, fkTableOfContents);
        EXPECT_EQ(module->IsVisible(), c.kept);
    }
}

// Module 3 is hidden, yet the m3-2-s section stays shown because it sits below m2-common rather
// than directly under the sequence. The module buttons judge only top-level module sections.
TEST_F(Filters, OnlyModuleSectionsFollowTheModuleButtons) {
    TSubmissionInfo* q = AddModelSequence(parse, QStringLiteral("0001"), QStringLiteral("us"));
    TVirtualNode* seq = sequenceNode(appNode(), q);
    TVirtualNode* m2 = sectionNode(seq, QStringLiteral("m2-common"), q);
    // A Module 3 tag below Module 2 is not a module section.
    TVirtualNode* inner = sectionNode(m2, QStringLiteral("m3-2-s"), q);
    leafNode(inner, q);
    filter.Module3Filter = true;
    filters.DoAllFilters(tree, fkSequences);
    EXPECT_TRUE(shown(inner));
}

// ---- leaves: operations, sequences, countries, Japanese rule ----

TEST_F(Filters, OperationFiltersApplyOnlyOutsideViewRoots) {
    // The same replace and new leaves appear twice: once under the ntCurrent view root and once
    // under a sequence node. The replace filter hides only the copy under the sequence.
    TSubmissionInfo* q = AddModelSequence(parse, QStringLiteral("0001"), QStringLiteral("us"));
    TVirtualNode* app = appNode();
    TVirtualNode* view = node(app, ntCurrent);
    TVirtualNode* tocSection = sectionNode(view, QStringLiteral("m2-common"), q);
    TVirtualNode* tocReplace = leafNode(tocSection, q, QStringLiteral("replace"));
    TVirtualNode* tocNew = leafNode(tocSection, q, QStringLiteral("new"));
    TVirtualNode* seq = sequenceNode(app, q);
    TVirtualNode* seqSection = sectionNode(seq, QStringLiteral("m2-common"), q);
    TVirtualNode* seqReplace = leafNode(seqSection, q, QStringLiteral("replace"));
    TVirtualNode* seqNew = leafNode(seqSection, q, QStringLiteral("new"));
    filter.OperationReplaceFilter = true;
    filters.DoAllFilters(tree, fkSequences);
    EXPECT_TRUE(tocReplace->IsVisible()) << "not applied below the current view";
    EXPECT_TRUE(tocNew->IsVisible());
    EXPECT_FALSE(seqReplace->IsVisible());
    EXPECT_TRUE(seqNew->IsVisible());
}

// The section belongs to the old sequence, yet each leaf is judged by its own sequence's date.
// With From set to 2020-01-01, the 2019 leaf goes and the 2021 leaf stays. The hidden leaf is
// recorded in GlobleFilterdList after this table-of-contents pass.
TEST_F(Filters, LeavesBelowTheViewRootTakeTheirSequenceTests) {
    TSubmissionInfo* old = AddModelSequence(parse, QStringLiteral("0000"), QStringLiteral("us"), {}, "2019-03-01");
    TSubmissionInfo* recent = AddModelSequence(parse, QStringLiteral("0001"), QStringLiteral("us"), {}, "2021-03-01");
    TVirtualNode* view = node(appNode(), ntCurrent);
    TVirtualNode* section = sectionNode(view, QStringLiteral("m2-common"), old);
    TVirtualNode* oldLeaf = leafNode(section, old);
    TVirtualNode* recentLeaf = leafNode(section, recent);
    filter.SubmissionDateFilter = true;
    filter.SubmDateFrom = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
    filters.DoAllFilters(tree, fkTableOfContents);
    EXPECT_FALSE(oldLeaf->IsVisible());
    EXPECT_TRUE(recentLeaf->IsVisible());
    EXPECT_TRUE(filters.GlobleFilterdList.Contains(oldLeaf));
}

// The country list mixes ", " and "," separators. The lowercase "germany" is still hidden by
// "Germany", while "Niger" stays because only the whole name Nigeria is listed.
TEST_F(Filters, CountriesAreMatchedByWholeName) {
    parse.ApplicationInfo->Region = QStringLiteral("eu");
    TSubmissionInfo* q = AddModelSequence(parse, QStringLiteral("0001"), QStringLiteral("eu"));
    TVirtualNode* seq = sequenceNode(appNode(), q);
    TVirtualNode* section = sectionNode(seq, QStringLiteral("m1-eu"), q);
    TVirtualNode* german = leafNode(section, q, "new", QStringLiteral("germany"));
    TVirtualNode* niger = leafNode(section, q, "new", QStringLiteral("Niger"));
    TVirtualNode* common = leafNode(section, q, "new", QString());
    metadata.push_back(std::make_unique<TMetaDataInfo>());
    metadata.back()->Element = QStringLiteral("Envelope");
    metadata.back()->Value = QStringLiteral("fr");
    // A metadata node whose Element is Envelope and whose Value is fr is expected to fall under
    // the listed France.
    TVirtualNode* envelope = node(seq, ntMetaData);
    envelope->Data().MetaDataInfo = metadata.back().get();
    filter.CountryFilterStr = QStringLiteral("France, Germany,Nigeria");
    filter.CountryFilter = true;
    filters.DoAllFilters(tree, fkSequences);
    EXPECT_FALSE(german->IsVisible());
    EXPECT_TRUE(niger->IsVisible()) << "Niger is not Nigeria";
    EXPECT_TRUE(common->IsVisible()) << "a leaf of no country is not hidden";
    EXPECT_FALSE(envelope->IsVisible()) << "the envelope of fr (France) is hidden";
}

TEST_F(Filters, JapaneseOlderNewLeavesLeaveTheTableOfContentsOnly) {
    TSubmissionInfo* first = AddModelSequence(parse, QStringLiteral("0001"), QStringLiteral("jp"));
    TSubmissionInfo* last = AddModelSequence(parse, QStringLiteral("0003"), QStringLiteral("jp"));
    // MaxSeqNum marks 0003 as the latest sequence. In a jp table of contents, "new" leaves from
    // earlier sequences are dropped, while replace leaves and 0003's own new leaf stay.
    parse.ApplicationInfo->MaxSeqNum = QStringLiteral("0003");
    TVirtualNode* app = appNode();
    TVirtualNode* view = node(app, ntCurrent);
    TVirtualNode* section = sectionNode(view, QStringLiteral("m2-common"), first);
    TVirtualNode* oldNew = leafNode(section, first, QStringLiteral("new"));
    TVirtualNode* oldReplace = leafNode(section, first, QStringLiteral("replace"));
    TVirtualNode* lastNew = leafNode(section, last, QStringLiteral("new"));
    TVirtualNode* child = leafNode(oldReplace, first, QStringLiteral("new"));
    TVirtualNode* seq = sequenceNode(app, first);
    TVirtualNode* seqSection = sectionNode(seq, QStringLiteral("m2-common"), first);
    TVirtualNode* seqOldNew = leafNode(seqSection, first, QStringLiteral("new"));

    // seqOldNew sits under a sequence node and is not asserted here; only the nodes under the view
    // root are checked against the jp rule.
    filters.DoAllFilters(tree, fkTableOfContents);
    EXPECT_FALSE(oldNew->IsVisible());
    EXPECT_TRUE(oldReplace->IsVisible());
    EXPECT_TRUE(lastNew->IsVisible());
    EXPECT_TRUE(child->IsVisible()) << "a leaf below a leaf is kept";

    // The rule is the table of contents' only.
    filters.DoAllFilters(tree, fkSequences);
    // The later sequences pass shows oldNew again, so hiding from an earlier table-of-contents
    // pass does not carry over into this one.
    EXPECT_TRUE(oldNew->IsVisible());
    EXPECT_TRUE(seqOldNew->IsVisible());
}

// ---- containers, never blank, lists ----

TEST_F(Filters, EmptyContainersFollowTheEmptySectionOption) {
    // Hiding sequence 0001 empties m2-3-quality, whose only leaf belongs to 0001. m2-4-nonclin
    // also carries 0001 but holds a 0002 leaf and stays, so a section is not hidden by its own
    // sequence, only by being left empty. m2-5-clin has no children and is flagged EmptySection.
    TSubmissionInfo* q = AddModelSequence(parse, QStringLiteral("0001"), QStringLiteral("us"));
    TSubmissionInfo* other = AddModelSequence(parse, QStringLiteral("0002"), QStringLiteral("us"));
    TVirtualNode* view = node(appNode(), ntCurrent);
    TVirtualNode* module = sectionNode(view, QStringLiteral("m2-common"), q);
    TVirtualNode* emptied = sectionNode(module, QStringLiteral("m2-3-quality"), q);
    leafNode(emptied, q);
    TVirtualNode* keptSection = sectionNode(module, QStringLiteral("m2-4-nonclin"), q);
    leafNode(keptSection, other);
    TVirtualNode* flagged = sectionNode(module, QStringLiteral("m2-5-clin"), q);
    flagged->Data().SectionInfo->EmptySection = true;
    filter.SequenceFilters = {QStringLiteral("0001")};

    // With ShowEmptySections off, both the emptied section and the flagged one go. The module
    // stays because one of its sections is still visible.
    cfg.ShowEmptySections = false;
    filters.DoAllFilters(tree, fkTableOfContents);
    EXPECT_FALSE(emptied->IsVisible());
    EXPECT_FALSE(flagged->IsVisible());
    EXPECT_TRUE(keptSection->IsVisible());
    EXPECT_TRUE(module->IsVisible());

    cfg.ShowEmptySections = true;
    filters.DoAllFilters(tree, fkTableOfContents);
    EXPECT_TRUE(emptied->IsVisible());
    EXPECT_TRUE(flagged->IsVisible());

    // Hiding by tag overrides ShowEmptySections being on.
    filters.SetFilteredSections({QStringLiteral("m2-5-clin")});
    filters.DoAllFilters(tree, fkTableOfContents);
    EXPECT_FALSE(flagged->IsVisible()) << "a hidden tag stays hidden even when empty sections are shown";
}

TEST_F(Filters, TheTreeNeverBecomesBlank) {
    TSubmissionInfo* q = AddModelSequence(parse, QStringLiteral("0001"), QStringLiteral("us"));
    TVirtualNode* app = appNode();
    TVirtualNode* view = node(app, ntCurrent);
    TVirtualNode* module = sectionNode(view, QStringLiteral("m2-common"), q);
    leafNode(module, q);
    // Every node of the tree goes into this tree's OnlySectionList. After the pass the module is
    // hidden, but the root, and on an application backbone the view root, are expected to stay.
    for (TVirtualNode* n : tree.Nodes())
        filters.OnlySectionList(tree).Add(n);
    filters.DoAllFilters(tree, fkTableOfContents);
    EXPECT_TRUE(app->IsVisible());
    EXPECT_TRUE(view->IsVisible()) << "the view root of an application stays";
    EXPECT_FALSE(module->IsVisible());

    // On a submission backbone only the root is kept, and the ntCurrent node is hidden too.
    parse.BackboneInfoManager.BackboneType = btSubmission;
    filters.DoAllFilters(tree, fkTableOfContents);
    EXPECT_TRUE(app->IsVisible());
    EXPECT_FALSE(view->IsVisible()) << "only the root for a single sequence";
}

// After an operation-delete pass, one delete leaf is hidden and listed in GlobleFilterdListSV.
TEST_F(Filters, HiddenNodeListsForgetFreedNodes) {
    TSubmissionInfo* q = AddModelSequence(parse, QStringLiteral("0001"), QStringLiteral("us"));
    TVirtualNode* seq = sequenceNode(appNode(), q);
    TVirtualNode* section = sectionNode(seq, QStringLiteral("m2-common"), q);
    leafNode(section, q, QStringLiteral("delete"));
    leafNode(section, q, QStringLiteral("new"));
    filter.OperationDeleteFilter = true;
    filters.DoAllFilters(tree, fkSequences);
    EXPECT_EQ(filters.GlobleFilterdListSV.Count(), 1);
    // Freeing the section's children removes the hidden leaf from the list at once, without
    // another pass, so the list never holds a freed node.
    tree.DeleteChildren(section);
    EXPECT_EQ(filters.GlobleFilterdListSV.Count(), 0);
    filters.DoAllFilters(tree, fkSequences);
    tree.Clear();
    EXPECT_TRUE(filters.GlobleFilterdListSV.IsEmpty());
}

// The first pass runs with only 0002 hidden. Then the first sequence is filled and the delete
// filter is switched on. DoAllFilters_2 judges only the subtree of first.
TEST_F(Filters, PassAfterFillingJudgesTheNewSubtreeAndKeepsEarlierHiding) {
    TSubmissionInfo* q = AddModelSequence(parse, QStringLiteral("0001"), QStringLiteral("us"));
    TSubmissionInfo* hiddenSeq = AddModelSequence(parse, QStringLiteral("0002"), QStringLiteral("us"));
    TVirtualNode* app = appNode();
    TVirtualNode* first = sequenceNode(app, q);
    TVirtualNode* second = sequenceNode(app, hiddenSeq);
    filter.SequenceFilters = {QStringLiteral("0002")};
    filters.DoAllFilters(tree, fkSequences);
    ASSERT_FALSE(second->IsVisible());
    // The first sequence is filled later.
    TVirtualNode* section = sectionNode(first, QStringLiteral("m2-common"), q);
    TVirtualNode* del = leafNode(section, q, QStringLiteral("delete"));
    TVirtualNode* kept = leafNode(section, q, QStringLiteral("new"));
    TVirtualNode* emptied = sectionNode(first, QStringLiteral("m3-quality"), q);
    leafNode(emptied, q, QStringLiteral("delete"));
    filter.OperationDeleteFilter = true;
    // Within first, the delete leaf is hidden, the new leaf stays, and m3-quality, whose only leaf
    // is a delete, is hidden as empty.
    filters.DoAllFilters_2(tree, first, fkSequences);
    EXPECT_FALSE(del->IsVisible());
    EXPECT_TRUE(kept->IsVisible());
    EXPECT_FALSE(emptied->IsVisible()) << "a section left empty by the new judgements goes";
    EXPECT_TRUE(first->IsVisible());
    EXPECT_FALSE(second->IsVisible()) << "nodes the last pass hid stay hidden";
}

// The cumulative view nests older versions below the newer leaf: hiding the newer one's sequence
// keeps the older versions in view, and the next pass puts them back where they were.
TEST_F(Filters, HiddenSequenceKeepsOtherSequencesVersionsNestedBelowIt) {
    // The chain is section → before(0000), newest(0003 replace) → middle(0001 replace) →
    // oldest(0000), then after(0000) as the last child of section.
    TSubmissionInfo* s0 = AddModelSequence(parse, QStringLiteral("0000"), QStringLiteral("eu"));
    TSubmissionInfo* s1 = AddModelSequence(parse, QStringLiteral("0001"), QStringLiteral("eu"));
    TSubmissionInfo* s3 = AddModelSequence(parse, QStringLiteral("0003"), QStringLiteral("eu"));
    TVirtualNode* view = node(appNode(), ntCurrent);
    TVirtualNode* section = sectionNode(view, QStringLiteral("m2-common"), s0);
    TVirtualNode* before = leafNode(section, s0);
    TVirtualNode* newest = leafNode(section, s3, QStringLiteral("replace"));
    TVirtualNode* middle = leafNode(newest, s1, QStringLiteral("replace"));
    TVirtualNode* oldest = leafNode(middle, s0);
    TVirtualNode* after = leafNode(section, s0);
    const auto children = [](const TVirtualNode* n) { return n->Children(); };
    // Snapshot of section's child order before any pass, compared once the last row has rebuilt
    // the chain.
    const std::vector<TVirtualNode*> original = children(section);

    const struct {
        const char* what;
        QStringList hidden;
        std::vector<const TVirtualNode*> shownLeaves;
        std::vector<const TVirtualNode*> hiddenLeaves;
    } cases[] = {
        {"newest hidden", {QStringLiteral("0003")}, {before, middle, oldest, after}, {newest}},
        {"middle hidden", {QStringLiteral("0001")}, {before, newest, oldest, after}, {middle}},
        {"newest and middle hidden", {QStringLiteral("0003"), QStringLiteral("0001")}, {before, oldest, after},
         {newest, middle}},
        {"oldest's sequence hidden", {QStringLiteral("0000")}, {newest, middle}, {before, oldest, after}},
        {"nothing hidden", {}, {before, newest, middle, oldest, after}, {}},
    };
    // The rows run in order and share one tree, so each pass must undo the moves made by the pass
    // before. The last row, with nothing hidden, restores the first layout.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        filter.SequenceFilters = c.hidden;
        filters.DoAllFilters(tree, fkTableOfContents);
        // shown() checks the whole ancestor chain. A version left under its hidden newer leaf
        // would therefore fail here, even if it were visible itself.
        for (const TVirtualNode* n : c.shownLeaves)
            EXPECT_TRUE(shown(n)) << n->Data().LeafInfo->SubmInfo->SequenceNumber.toStdString();
        for (const TVirtualNode* n : c.hiddenLeaves)
            EXPECT_FALSE(n->IsVisible()) << n->Data().LeafInfo->SubmInfo->SequenceNumber.toStdString();
    }
    // With nothing hidden every version is back in its chain.
    EXPECT_EQ(children(section), original);
    EXPECT_EQ(middle->Parent(), newest);
    EXPECT_EQ(oldest->Parent(), middle);
}

// ---- commands ----

TEST_F(Filters, ReverseModuleSelectionsTwiceRestores) {
    // For each of three module states, reversing flips all five modules and leaves Filtered equal
    // to AnyModuleFilter(); reversing again restores the state. Index n-1 of the state goes with
    // module n.
    const std::vector<std::array<bool, 5>> states = {
        {false, false, false, false, false}, {true, false, true, false, false}, {true, true, true, true, true}};
    for (const auto& s : states) {
        for (int n = 1; n <= 5; ++n)
            *filter.ModuleFlag(n) = s[size_t(n - 1)];
        filters.ReverseModuleSelections();
        for (int n = 1; n <= 5; ++n)
            EXPECT_NE(filter.ModuleHidden(n), s[size_t(n - 1)]) << "module " << n;
        EXPECT_EQ(filter.Filtered, filter.AnyModuleFilter());
        filters.ReverseModuleSelections();
        for (int n = 1; n <= 5; ++n)
            EXPECT_EQ(filter.ModuleHidden(n), s[size_t(n - 1)]) << "module " << n;
    }
}

TEST_F(Filters, ToggleModuleDropsThatModulesSectionEntries) {
    // Toggling module 3 removes the hidden-section entry m3-2-s but keeps m31-x, so the match is
    // not a bare "m3" prefix. Entries of other modules, such as m2-3-quality, are untouched.
    filters.SetFilteredSections({QStringLiteral("m3-2-s"), QStringLiteral("m2-3-quality"), QStringLiteral("m31-x")});
    filters.ToggleModule(3);
    EXPECT_TRUE(filter.Module3Filter);
    EXPECT_EQ(filters.FilteredSectionsNameList(), (QStringList{"m2-3-quality", "m31-x"}));
    EXPECT_TRUE(filter.Filtered);
    filters.ToggleModule(3);
    EXPECT_FALSE(filter.Module3Filter);
    // Toggling module 3 off clears its flag, but the two remaining hidden sections keep Filtered
    // true.
    EXPECT_TRUE(filter.Filtered) << "a hidden section is still a filter";
}

TEST_F(Filters, DialogDatesMustBeInOrder) {
    const QDate a(2020, 1, 1);
    const QDate b(2021, 1, 1);
    // The arguments are the From tick, From date, To tick and To date. The result is false only
    // when both bounds are ticked and From is after To; equal dates count as in order.
    EXPECT_FALSE(FilterDatesInOrder(true, b, true, a));
    EXPECT_TRUE(FilterDatesInOrder(true, a, true, b));
    EXPECT_TRUE(FilterDatesInOrder(true, a, true, a));
    EXPECT_TRUE(FilterDatesInOrder(false, b, true, a)) << "an unticked bound is not compared";
    EXPECT_TRUE(FilterDatesInOrder(true, b, false, a));
}

// Only From is ticked, so To takes end, the application's latest date. Two codes are ticked out of
// two listed, so the type filter stays off. With none ticked out of two, it switches on.
TEST_F(Filters, DialogResultSetsTheFilter) {
    TFilterDialogResult r;
    r.FromChecked = true;
    r.From = QDate(2020, 2, 1);
    r.TickedTypeCodes = {QStringLiteral("a"), QStringLiteral("b")};
    r.ListedTypeCount = 2;
    const QDateTime start(QDate(2019, 1, 1), QTime(0, 0));
    const QDateTime end(QDate(2022, 1, 1), QTime(0, 0));
    filters.ApplySettings(r, start, end, {}, false);
    EXPECT_TRUE(filter.SubmissionDateFilter);
    EXPECT_EQ(filter.SubmDateFrom, QDateTime(QDate(2020, 2, 1), QTime(0, 0)));
    EXPECT_EQ(filter.SubmDateTo, end) << "an unticked bound takes the application's latest date";
    EXPECT_FALSE(filter.SubmissionTypeFilterOn) << "every listed type ticked filters nothing";
    EXPECT_TRUE(filter.Filtered);

    TFilterDialogResult none;
    none.ListedTypeCount = 2;
    none.AnyCountryUnticked = true;
    none.CountryString = QStringLiteral("France");
    // With the last argument false, the country string is not stored even though a country is
    // unticked.
    filters.ApplySettings(none, start, end, {}, false);
    EXPECT_TRUE(filter.SubmissionTypeFilterOn);
    EXPECT_TRUE(filter.Filtered) << "fewer types ticked than listed";
    EXPECT_TRUE(filter.CountryFilterStr.isEmpty()) << "countries only apply to eu and gc";

    none.ListedTypeCount = 0;
    // With no listed types and the last argument true, the country string is stored, and that
    // alone sets Filtered.
    filters.ApplySettings(none, start, end, {}, true);
    EXPECT_EQ(filter.CountryFilterStr, QStringLiteral("France"));
    EXPECT_TRUE(filter.Filtered) << "an excluded country is a filter";
}

// Choosing m2-3-quality turns TocSectionOnly on and empties the hidden-section names. It also
// shows the chosen section with its ancestors and the leaf below, and hides its sibling and the
// other module.
TEST_F(Filters, ViewThisSectionOnlyAndBack) {
    TSubmissionInfo* q = AddModelSequence(parse, QStringLiteral("0001"), QStringLiteral("us"));
    TVirtualNode* app = appNode();
    TVirtualNode* view = node(app, ntCurrent);
    TVirtualNode* m2 = sectionNode(view, QStringLiteral("m2-common"), q);
    TVirtualNode* chosen = sectionNode(m2, QStringLiteral("m2-3-quality"), q);
    TVirtualNode* below = leafNode(chosen, q);
    TVirtualNode* sibling = sectionNode(m2, QStringLiteral("m2-4-nonclin"), q);
    leafNode(sibling, q);
    TVirtualNode* m3 = sectionNode(view, QStringLiteral("m3-quality"), q);
    leafNode(m3, q);
    filters.SetFilteredSections({QStringLiteral("m2-3-quality")});

    filters.ViewThisSectionOnly(tree, chosen, fkTableOfContents);
    EXPECT_TRUE(filters.TocSectionOnly);
    EXPECT_TRUE(filters.FilteredSectionsNameList().isEmpty());
    EXPECT_TRUE(shown(below));
    EXPECT_FALSE(sibling->IsVisible());
    EXPECT_FALSE(m3->IsVisible());

    // Another tree's pass leaves this tree's choice alone, and so does turning the mode on there.
    TVirtualTree other;
    // The second tree is built through AddChild directly because the fixture helpers add to tree.
    TVirtualNode* otherRoot = other.AddChild(nullptr, [](TVirtualNode* n) { n->Data().NodeType = ntApplication; });
    TVirtualNode* otherKept = other.AddChild(otherRoot, [](TVirtualNode* n) { n->Data().NodeType = ntSubmission; });
    TVirtualNode* otherHidden = other.AddChild(otherRoot, [](TVirtualNode* n) { n->Data().NodeType = ntSubmission; });
    // A full pass on the other tree leaves the first tree's section-only choice in place.
    filters.DoAllFilters(other, fkSequences);
    EXPECT_FALSE(m3->IsVisible());
    filters.ViewThisSectionOnly(other, otherKept, fkSequences);
    EXPECT_FALSE(otherHidden->IsVisible());
    filters.DoAllFilters(tree, fkTableOfContents);
    EXPECT_FALSE(m3->IsVisible()) << "the first tree still shows only its section";
    // The section-only mode is held per tree, so SectionOnly reports true for each tree that
    // turned it on.
    EXPECT_TRUE(filters.SectionOnly(tree));
    EXPECT_TRUE(filters.SectionOnly(other));

    // Ending the mode in tree clears TocSectionOnly and shows the other sections again, but leaves
    // other in section-only mode.
    filters.ViewAllSections(tree, fkTableOfContents);
    EXPECT_FALSE(filters.TocSectionOnly);
    EXPECT_FALSE(filters.SectionOnly(tree));
    EXPECT_TRUE(sibling->IsVisible());
    EXPECT_TRUE(m3->IsVisible());
    filters.DoAllFilters(other, fkSequences);
    EXPECT_FALSE(otherHidden->IsVisible()) << "ending the mode in one tree keeps it in the other";

    // A tree that goes away takes its mode with it.
    {
        // This tree lives only inside the block; its mode is turned on for the activity kind.
        TVirtualTree group;
        TVirtualNode* r = group.AddChild(nullptr, [](TVirtualNode* n) { n->Data().NodeType = ntCurrent; });
        TVirtualNode* a = group.AddChild(r, [](TVirtualNode* n) { n->Data().NodeType = ntSection; });
        group.AddChild(r, [](TVirtualNode* n) { n->Data().NodeType = ntSection; });
        filters.ViewThisSectionOnly(group, a, fkActivity);
        EXPECT_TRUE(filters.SectionOnly(group));
    }
    // later is built after group is destroyed and may reuse its address. SectionOnly(later) being
    // false shows that the mode left with group.
    TVirtualTree later;
    EXPECT_FALSE(filters.SectionOnly(later));
    // ResetFilters ends the section-only mode for every remaining tree, including other.
    filters.ResetFilters();
    EXPECT_FALSE(filters.SectionOnly(other));
}

} // namespace
