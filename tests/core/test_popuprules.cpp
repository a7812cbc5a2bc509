// Commands the main window offers: the tree popup for each kind of focused node, the document tab
// popup, the menus after opening, the items a tab change sets, and the navigation pane width.

#include "model/lifecyclestatus.h"
#include "nav/popuprules.h"
#include "nav/virtualtree.h"
#include "stf/stftypes.h"

#include <QString>
#include <gtest/gtest.h>
#include <ostream>

// Prints a QString quoted in failed expectations.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using P = TTreePopupItem;

// Every node points at the one shared sequence. Leaf and section records are held through
// unique_ptr in vectors, so the raw pointers given to nodes stay valid when the vectors grow.
struct PopupRules : ::testing::Test {
    TVirtualTree tree;
    TSubmissionInfo sequence;
    std::vector<std::unique_ptr<TSectionInfo>> sections;
    std::vector<std::unique_ptr<TLeafInfo>> leaves;

    // The lambda fills the new node's data as it is added. parent defaults to nullptr, which makes
    // the node a top-level one.
    TVirtualNode* node(TNodeType type, TVirtualNode* parent = nullptr) {
        return tree.AddChild(parent, [&](TVirtualNode* n) {
            n->Data().NodeType = type;
            n->Data().SubmInfo = &sequence;
        });
    }
    // Status takes a raw LeafStatus value. The default url is a PDF, so only rows that pass a .zip
    // url test the archive rules.
    TLeafInfo* leaf(const QString& operation, unsigned char status, const QString& url = "/d/0000/m2/a.pdf") {
        leaves.push_back(std::make_unique<TLeafInfo>());
        TLeafInfo* l = leaves.back().get();
        l->operation = operation;
        l->Status = status;
        l->url = url;
        l->SubmInfo = &sequence;
        return l;
    }
    TVirtualNode* leafNode(TLeafInfo* l) {
        TVirtualNode* n = node(ntLeaf);
        n->Data().LeafInfo = l;
        return n;
    }
    TVirtualNode* sectionNode(bool m1, bool attributes) {
        sections.push_back(std::make_unique<TSectionInfo>());
        TSectionInfo* s = sections.back().get();
        s->IsM1SectionNode = m1;
        s->SubmInfo = &sequence;
        // A single property entry is what makes the Properties item enabled on a non-M1 section,
        // as SectionsAndSectionOnlyMode shows.
        if (attributes)
            s->PropertyValueObjectList.push_back({QStringLiteral("substance"), QStringLiteral("Substance"), "x"});
        TVirtualNode* n = node(ntSection);
        n->Data().SectionInfo = s;
        return n;
    }
    static TTreePopupContext context(const QString& region, TNavTab tab = TNavTab::TableOfContents,
                                     TBackboneType type = btApplication) {
        TTreePopupContext c;
        c.Region = region;
        c.Tab = tab;
        c.Backbone = type;
        return c;
    }
};

// What a test expects of one item: visible, enabled.
struct Expect {
    P item;
    bool visible;
    bool enabled;
};

// The enabled state is checked only for items expected to be visible, so the enabled flag in a
// hidden expectation is ignored. The item prints as its enum index.
void expectItems(const TTreePopupState& s, std::initializer_list<Expect> expected, const char* where) {
    for (const Expect& e : expected) {
        EXPECT_EQ(s[e.item].Visible, e.visible) << where << ": visibility of item " << int(e.item);
        if (e.visible) {
            EXPECT_EQ(s[e.item].Enabled, e.enabled) << where << ": enabled state of item " << int(e.item);
        }
    }
}

TEST_F(PopupRules, ApplicationRootByRegionAndTab) {
    TVirtualNode* app = node(ntApplication);
    {
        const TTreePopupState s = ComputeTreePopup(app, context("eu"));
        SCOPED_TRACE("eu application");
        expectItems(s,
                    {{P::TrackingTable, true, true},
                     {P::Properties, false, false},
                     {P::Open, false, false},
                     {P::ViewRevisions, false, false},
                     {P::ExpandAll, true, false},
                     {P::CollapseAll, true, true},
                     {P::AddToPrintJob, true, false},
                     {P::AddToBookmarks, true, false},
                     {P::GroupByRelatedSequence, false, false}},
                    "eu toc");
    }
    const TTreePopupState us = ComputeTreePopup(app, context("us"));
    expectItems(us, {{P::TrackingTable, false, false}, {P::Properties, true, true}}, "us toc");
    // In the US the Properties item stands for the chronology and carries no image.
    EXPECT_EQ(us[P::Properties].CaptionKey, "msg.mainunit.mi.chronology");
    EXPECT_EQ(us[P::Properties].ImageIndex, MenuImage::None);

    expectItems(ComputeTreePopup(app, context("us", TNavTab::Sequences)), {{P::GroupByRelatedSequence, true, true}},
                "us sequences");
    // Grouping by related sequence is offered in the US sequences tab, not in the Japanese one.
    expectItems(ComputeTreePopup(app, context("jp", TNavTab::Sequences)), {{P::GroupByRelatedSequence, false, false}},
                "jp sequences");
}

TEST_F(PopupRules, SequenceByRegion) {
    TVirtualNode* seq = node(ntSubmission);
    struct Case {
        const char* region;
        TBackboneType type;
        bool coverLetterFlag;
        bool coverVisible, coverEnabled, activityView, sectionOnly;
    } cases[] = {
        {"jp", btApplication, true, false, false, false, true},
        {"us", btApplication, true, true, true, true, true},
        {"eu", btApplication, false, true, false, true, true},
        {"za", btApplication, true, false, false, true, true},
        {"ca", btSubmission, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.region);
        sequence.Region = QLatin1String(c.region);
        sequence.ShowCoverLetterMenu = c.coverLetterFlag;
        const TTreePopupState s = ComputeTreePopup(seq, context(c.region, TNavTab::Sequences, c.type));
        expectItems(s,
                    {{P::OpenApplicationForm, true, true},
                     {P::OpenCoverLetter, c.coverVisible, c.coverEnabled},
                     {P::RegulatoryActivityView, c.activityView, true},
                     {P::ViewSectionOnly, c.sectionOnly, true},
                     {P::Open, false, false},
                     {P::ExpandAll, true, true},
                     {P::CollapseAll, true, true}},
                    c.region);
        // Whatever the region, a sequence's Properties item opens the submission information.
        EXPECT_EQ(s[P::Properties].CaptionKey, "msg.mainunit.mi.subm.info");
    }
}

// Verify is offered on every node that has leaves at or below it, never on a delete leaf (no file)
// or a study node, and is disabled on all of them while a verification runs.
TEST_F(PopupRules, VerifyByNodeKindAndWhileAVerificationRuns) {
    const struct {
        const char* name;
        TVirtualNode* node;
        bool enabled;
    } cases[] = {
        {"application", node(ntApplication), true},
        {"current view", node(ntCurrent), true},
        {"sequence", node(ntSubmission), true},
        {"section", sectionNode(false, false), true},
        {"leaf", leafNode(leaf("new", LeafStatus::Current)), true},
        {"delete leaf", leafNode(leaf("delete", LeafStatus::Current)), false},
        {"study", node(ntSTFCompositeSection), false},
    };
    for (const auto& c : cases) {
        TTreePopupContext running = context("us");
        EXPECT_EQ(ComputeTreePopup(c.node, running)[P::VerifyChecksum].Enabled, c.enabled) << c.name;
        // The same context is reused with only IsVerifying switched on. Every case must then stay
        // visible but disabled.
        running.IsVerifying = true;
        const TTreePopupState s = ComputeTreePopup(c.node, running);
        EXPECT_TRUE(s[P::VerifyChecksum].Visible) << c.name;
        EXPECT_FALSE(s[P::VerifyChecksum].Enabled) << c.name;
    }
}

TEST_F(PopupRules, LeafCommands) {
    struct Case {
        const char* name;
        const char* operation;
        unsigned char status;
        const char* url;
        const char* region;
        TBackboneType type;
        bool open, newWindow, copyLink, revisionsVisible, revisions, print;
        // Each row gives the expected enabled state of Open, new window, print, and lifecycle. A
        // delete leaf disables opening and printing and hides Copy link. A .zip leaf stays
        // openable but not printable and relabels the new-window item to Save. A single-submission
        // backbone hides the lifecycle item.
        const char* newWindowKey;
    } cases[] = {
        {"new pdf", "new", LeafStatus::Replaced, "/d/a.pdf", "us", btApplication, true, true, true, true, true, true,
         "msg.mainunit.mi.open.in.new.window"},
        {"delete", "delete", LeafStatus::DeleteLeaf, "/d/a.pdf", "us", btApplication, false, false, false, true, false,
         false, "msg.mainunit.mi.open.in.new.window"},
        {"archive", "new", LeafStatus::Replaced, "/d/pim.zip", "eu", btApplication, true, true, true, true, true,
         false, "msg.mainunit.mi.save"},
        {"current", "replace", LeafStatus::Current, "/d/a.pdf", "us", btApplication, true, true, true, true, false,
         true, "msg.mainunit.mi.open.in.new.window"},
        {"jp current new", "new", LeafStatus::Current, "/d/a.pdf", "jp", btApplication, true, true, true, true, true,
         true, "msg.mainunit.mi.open.in.new.window"},
        {"single sequence", "new", LeafStatus::Current, "/d/a.pdf", "us", btSubmission, true, true, true, false, false,
         true, "msg.mainunit.mi.open.in.new.window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVirtualNode* n = leafNode(leaf(QLatin1String(c.operation), c.status, QLatin1String(c.url)));
        const TTreePopupState s = ComputeTreePopup(n, context(c.region, TNavTab::TableOfContents, c.type));
        expectItems(s,
                    {{P::Open, true, c.open},
                     {P::OpenInNewWindow, true, c.newWindow},
                     {P::CopyLink, c.copyLink, true},
                     {P::ViewRevisions, c.revisionsVisible, c.revisions},
                     {P::AddToPrintJob, true, c.print},
                     {P::ExpandAll, false, false},
                     {P::CollapseAll, false, false},
                     {P::ExportTOC, false, false}},
                    c.name);
        EXPECT_EQ(s[P::OpenInNewWindow].CaptionKey, QLatin1String(c.newWindowKey));
    }
}

TEST_F(PopupRules, CrossReferencedLeafOutsideJapan) {
    TLeafInfo* l = leaf("new", LeafStatus::Current);
    l->referSameFile = true;
    TVirtualNode* n = leafNode(l);
    expectItems(ComputeTreePopup(n, context("eu")), {{P::LeafsReferenceSameFile, true, true}}, "eu");
    // Japan keeps the same-file item visible but disabled even when the leaf is cross-referenced.
    // Elsewhere it is enabled only while referSameFile is set.
    expectItems(ComputeTreePopup(n, context("jp")), {{P::LeafsReferenceSameFile, true, false}}, "jp");
    l->referSameFile = false;
    expectItems(ComputeTreePopup(n, context("eu")), {{P::LeafsReferenceSameFile, true, false}}, "not referenced");
}

TEST_F(PopupRules, SectionsAndSectionOnlyMode) {
    TVirtualNode* plain = sectionNode(false, false);
    TVirtualNode* withAttributes = sectionNode(false, true);
    TVirtualNode* m1 = sectionNode(true, false);
    sequence.Region = QStringLiteral("us");

    expectItems(ComputeTreePopup(plain, context("us")),
                {{P::Properties, true, false}, {P::ViewSectionOnly, true, true}, {P::Open, false, false}}, "plain");
    expectItems(ComputeTreePopup(withAttributes, context("us")), {{P::Properties, true, true}}, "attributes");
    expectItems(ComputeTreePopup(m1, context("us")),
                {{P::Properties, false, false}, {P::OpenCoverLetter, false, false}}, "m1 in toc");
    // An M1 section hides Properties in the table of contents. In the sequences tab it offers
    // submission information, cover letter, and application form.
    const TTreePopupState m1Seq = ComputeTreePopup(m1, context("us", TNavTab::Sequences));
    expectItems(m1Seq, {{P::Properties, true, true}, {P::OpenCoverLetter, true, true}, {P::OpenApplicationForm, true, true}},
                "m1 in sequences");
    EXPECT_EQ(m1Seq[P::Properties].CaptionKey, "msg.mainunit.mi.subm.info");

    TTreePopupContext on = context("us");
    on.SectionOnly = true;
    const TTreePopupState s = ComputeTreePopup(plain, on);
    EXPECT_EQ(s[P::ViewSectionOnly].CaptionKey, "str.view.all.sections");
    // In section-only mode the item switches to "view all sections" and carries Tag 1; otherwise
    // Tag is 0.
    EXPECT_EQ(s[P::ViewSectionOnly].Tag, 1);
    EXPECT_EQ(ComputeTreePopup(plain, context("us"))[P::ViewSectionOnly].Tag, 0);
}

TEST_F(PopupRules, NeeSFolderHidesViewThisSectionOnly) {
    TVirtualNode* section = sectionNode(false, false);
    EXPECT_TRUE(ComputeTreePopup(section, context("eu"))[P::ViewSectionOnly].Visible);
    // A NeeS backbone hides View this section only, while the same section under an eCTD backbone
    // shows it.
    EXPECT_FALSE(ComputeTreePopup(section, context("eu", TNavTab::TableOfContents, btNeeS))[P::ViewSectionOnly].Visible);
}

TEST_F(PopupRules, ViewRootSwitchFollowsTheViewType) {
    TVirtualNode* root = node(ntCurrent);
    TTreePopupContext c = context("us");
    // With the context's default view type, the view root offers a switch to the cumulative view,
    // and its Properties item is disabled.
    TTreePopupState s = ComputeTreePopup(root, c);
    EXPECT_TRUE(s[P::SwitchViewType].Visible);
    EXPECT_EQ(s[P::SwitchViewType].CaptionKey, "msg.mainunit.mi.to.cumulative.view");
    EXPECT_EQ(s[P::SwitchViewType].ImageIndex, MenuImage::ToCumulativeView);
    EXPECT_FALSE(s[P::Properties].Enabled);
    c.ViewType = vtCumulativeView;
    s = ComputeTreePopup(root, c);
    EXPECT_EQ(s[P::SwitchViewType].CaptionKey, "msg.mainunit.mi.to.current.view");
    EXPECT_EQ(s[P::SwitchViewType].ImageIndex, MenuImage::ToCurrentView);
    // A single-submission backbone hides the view switch altogether.
    EXPECT_FALSE(ComputeTreePopup(root, context("us", TNavTab::TableOfContents, btSubmission))[P::SwitchViewType].Visible);
}

TEST_F(PopupRules, MetadataNodesExpandOnlyWithChildren) {
    TVirtualNode* root = node(ntMetadataRoot);
    TVirtualNode* field = node(ntMetaData, root);
    for (TVirtualNode* n : {root, field}) {
        // Only the root has a child here, so node identity decides whether Expand and Collapse
        // should be enabled. Every other item is hidden on both nodes.
        const bool children = n == root;
        const TTreePopupState s = ComputeTreePopup(n, context("eu"));
        expectItems(s,
                    {{P::ExpandAll, true, children},
                     {P::CollapseAll, true, children},
                     {P::AddToPrintJob, false, false},
                     {P::AddToBookmarks, false, false},
                     {P::VerifyChecksum, false, false},
                     {P::ExportTOC, false, false},
                     {P::Properties, false, false},
                     {P::Open, false, false},
                     {P::ViewRevisions, false, false}},
                    children ? "metadata root" : "metadata field");
    }
}

TEST_F(PopupRules, StudyNodes) {
    TSTFLeafInfo study;
    study.STFDocContentList.push_back(std::make_unique<TSTFDocContent>());
    // The one document entry links a delete leaf, so the document node borrows that leaf's
    // commands.
    TLeafInfo* linked = leaf("delete", LeafStatus::Current);
    study.STFDocContentList[0]->LinkLeafInfo = linked;

    TVirtualNode* studyNode = node(ntSTFCompositeSection);
    TVirtualNode* tag = node(ntSTFSection, studyNode);
    TVirtualNode* doc = node(ntSTFLeaf, tag);
    // Study, tag, and document nodes share one study record. The document node picks its entry by
    // index, here 0.
    for (TVirtualNode* n : {studyNode, tag, doc})
        n->Data().STFLeafInfo = &study;
    doc->Data().STFDocContentIndex = 0;

    // The study node keeps Open, revisions, and Expand all visible but disabled, and offers
    // Properties.
    expectItems(ComputeTreePopup(studyNode, context("us")),
                {{P::Open, true, false},
                 {P::ViewRevisions, true, false},
                 {P::ExpandAll, true, false},
                 {P::Properties, true, true}},
                "study");
    expectItems(ComputeTreePopup(tag, context("us")), {{P::Properties, false, false}, {P::CollapseAll, true, false}},
                "file tag");
    // A document linking a delete leaf is offered as an openable leaf, without printing.
    expectItems(ComputeTreePopup(doc, context("us")),
                {{P::Open, true, true},
                 {P::CopyLink, true, true},
                 {P::ViewRevisions, true, false},
                 {P::AddToPrintJob, true, false},
                 {P::ExpandAll, false, false}},
                "study document");
    // A document node's link text is the url of the leaf its entry links.
    EXPECT_EQ(NodeLinkText(doc->Data()), linked->url);
    doc->Data().STFDocContentIndex = 5;
    // Index 5 is past the one-entry list, so no leaf is found and the link text is empty.
    EXPECT_EQ(StudyDocumentLeaf(doc->Data()), nullptr);
    EXPECT_TRUE(NodeLinkText(doc->Data()).isEmpty());
}

TEST_F(PopupRules, NoFocusedNodeShowsNothing) {
    const TTreePopupState s = ComputeTreePopup(nullptr, context("us"));
    // With no focused node, every item in Items is hidden.
    for (const TMenuItemState& item : s.Items)
        EXPECT_FALSE(item.Visible);
}

TEST(PagePopup, ByTabKind) {
    TLeafInfo archive;
    archive.url = QStringLiteral("/d/0001/m1/pim.zip");
    archive.referSameFile = true;
    TItemNodeInfo leafTab;
    leafTab.NodeType = ntLeaf;
    leafTab.LeafInfo = &archive;
    TPagePopupContext c;
    c.Region = QStringLiteral("eu");
    c.BackVisible = true;
    using G = TPagePopupItem;
    // The archive leaf tab shows Back because BackVisible is set, and hides Forward because
    // ForwardVisible is left unset. Unlike the tree popup, the page popup keeps printing enabled
    // for this .zip leaf.
    TPagePopupState s = ComputePagePopup(&leafTab, c);
    EXPECT_TRUE(s[G::Back].Visible);
    EXPECT_FALSE(s[G::Forward].Visible);
    EXPECT_TRUE(s[G::LeafListSameFile].Visible && s[G::LeafListSameFile].Enabled);
    EXPECT_EQ(s[G::OpenInNewWindow].CaptionKey, "msg.mainunit.mi.save");
    EXPECT_EQ(s[G::Properties].ImageIndex, MenuImage::Properties);
    EXPECT_TRUE(s[G::AddToPrintJob].Enabled);
    archive.operation = QStringLiteral("delete");
    c.Region = QStringLiteral("jp");
    // Operation and region change together, so this step does not separate which one disables
    // printing and the same-file list.
    s = ComputePagePopup(&leafTab, c);
    EXPECT_FALSE(s[G::AddToPrintJob].Enabled);
    EXPECT_FALSE(s[G::LeafListSameFile].Enabled);

    TPhysicsFileInfo file;
    file.LongFileName = QStringLiteral("/d/notes.txt");
    TItemNodeInfo fileTab;
    fileTab.NodeType = ntPhysicsFile;
    fileTab.PhysicsFileInfo = &file;
    // A plain file tab, with no leaf behind it, disables the leaf commands and drops their images,
    // hides the same-file list, and keeps the plain new-window caption.
    s = ComputePagePopup(&fileTab, c);
    for (G item : {G::AddToPrintJob, G::AddToBookmarks, G::VerifyChecksum, G::Properties}) {
        EXPECT_FALSE(s[item].Enabled) << int(item);
        EXPECT_EQ(s[item].ImageIndex, MenuImage::None) << int(item);
    }
    EXPECT_FALSE(s[G::LeafListSameFile].Visible);
    EXPECT_EQ(s[G::OpenInNewWindow].CaptionKey, "msg.mainunit.mi.open.in.new.window");

    TItemNodeInfo studyTab;
    studyTab.NodeType = ntSTFCompositeSection;
    c.ForwardVisible = true;
    // A study tab hides Back and Forward even though both flags are now set in c.
    s = ComputePagePopup(&studyTab, c);
    for (G item : {G::OpenInNewWindow, G::CopyLink, G::AddToPrintJob, G::AddToBookmarks, G::VerifyChecksum, G::Back,
                   G::Forward})
        EXPECT_FALSE(s[item].Visible) << int(item);
    EXPECT_TRUE(s[G::Properties].Visible);
}

TEST(MenuAfterOpen, NeeSFolder) {
    // {} value-initialises every entry to false; only M2 and M4 are then marked found.
    std::array<bool, size_t(TNeeSToc::Count)> found{};
    found[size_t(TNeeSToc::M2)] = true;
    found[size_t(TNeeSToc::M4)] = true;
    const TMainMenuState m = ComputeMenuStateAfterOpen(btNeeS, QString(), found);
    EXPECT_TRUE(m.NeeSMenuEnabled);
    // The first item to open is the lowest found entry, M2, and item visibility mirrors the found
    // array exactly.
    EXPECT_EQ(m.NeeSOpenFirst, int(TNeeSToc::M2));
    EXPECT_EQ(m.NeeSItemVisible, found);
    EXPECT_FALSE(m.SearchEnabled);
    EXPECT_FALSE(m.ReportMenuVisible);
    EXPECT_FALSE(m.ViewItemsVisible);
    EXPECT_FALSE(m.AddSequenceVisible);
    EXPECT_FALSE(m.ToolbarSearchVisible);

    const TMainMenuState none = ComputeMenuStateAfterOpen(btNeeS, QString(), {});
    EXPECT_FALSE(none.NeeSMenuEnabled);
    // With nothing found, the NeeS menu is disabled and the first item to open is -1.
    EXPECT_EQ(none.NeeSOpenFirst, -1);
}

TEST(MenuAfterOpen, ApplicationByRegion) {
    struct Case {
        const char* region;
        // Each row gives the per-region menus. Search, reports, and view items stay on for every
        // application, while bookmarks and the tracking table stay off.
        bool crossReferences, studies, activities, studySearch, chronology, displayItems;
    } cases[] = {
        {"eu", true, true, true, true, false, true},
        {"jp", false, false, false, false, true, false},
        {"ch", true, false, true, false, true, true},
        {"us", true, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.region);
        const TMainMenuState m = ComputeMenuStateAfterOpen(btApplication, QLatin1String(c.region), {});
        EXPECT_TRUE(m.SearchEnabled);
        EXPECT_TRUE(m.ReportMenuVisible);
        EXPECT_TRUE(m.ViewItemsVisible);
        EXPECT_FALSE(m.FileBookmarksVisible);
        EXPECT_FALSE(m.TrackingTableVisible);
        EXPECT_EQ(m.CrossReferencesVisible, c.crossReferences);
        EXPECT_EQ(m.StudiesVisible, c.studies);
        EXPECT_EQ(m.RegulatoryActivitiesVisible, c.activities);
        EXPECT_EQ(m.StudySearchVisible, c.studySearch);
        EXPECT_EQ(m.ChronologyVisible, c.chronology);
        EXPECT_EQ(m.DisplayItemsVisible, c.displayItems);
        EXPECT_FALSE(m.NeeSMenuEnabled);
    }
}

TEST_F(PopupRules, TabChange) {
    TVirtualNode* app = node(ntApplication);
    TVirtualNode* seq = node(ntSubmission, app);
    struct Case {
        TNavTab tab;
        TBackboneType type;
        const char* region;
        TVirtualNode* focused;
        bool viewItems, expand, group;
    } cases[] = {
        {TNavTab::TableOfContents, btApplication, "eu", app, true, false, false},
        {TNavTab::TableOfContents, btSubmission, "eu", seq, false, true, false},
        {TNavTab::Sequences, btApplication, "eu", seq, false, true, true},
        {TNavTab::Sequences, btApplication, "jp", app, false, false, false},
        {TNavTab::Sequences, btApplication, "us", nullptr, false, true, true},
    };
    // The counter gives each row a trace label, since the rows have no names.
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i++);
        const TTabChangeState t = ComputeTabChange(c.tab, c.type, QLatin1String(c.region), c.focused);
        EXPECT_EQ(t.ViewItemsVisible, c.viewItems);
        EXPECT_EQ(t.ExpandAllEnabled, c.expand);
        EXPECT_EQ(t.GroupByRelatedVisible, c.group);
    }
}

TEST_F(PopupRules, ExpandAllModes) {
    TVirtualNode* study = node(ntSTFCompositeSection);
    TVirtualNode* tag = node(ntSTFSection, study);
    TVirtualNode* doc = node(ntSTFLeaf, tag);
    TVirtualNode* seq = node(ntSubmission);
    const struct {
        TNavTab tab;
        TVirtualNode* focused;
        TExpandAllMode mode;
    } cases[] = {
        {TNavTab::TableOfContents, seq, TExpandAllMode::Everything},
        {TNavTab::TableOfContents, nullptr, TExpandAllMode::Nothing},
        {TNavTab::Sequences, seq, TExpandAllMode::SkipStudies},
        {TNavTab::Sequences, study, TExpandAllMode::Everything},
        {TNavTab::Sequences, tag, TExpandAllMode::Everything},
        {TNavTab::Sequences, doc, TExpandAllMode::Nothing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandAllMode(c.tab, c.focused), c.mode) << (c.focused ? int(c.focused->Data().NodeType) : -1);
}

TEST(NavigationPane, WidthAfterLanguageChange) {
    const struct {
        const char* lang;
        int width;
    } cases[] = {{"en", 386}, {"fr", 406}, {"de", 466}, {"ja", 466}, {"zh-CN", 336}, {"it", 500}, {"zh", 500}};
    for (const auto& c : cases)
        EXPECT_EQ(NavigationPaneWidthForLanguage(QLatin1String(c.lang), 500), c.width) << c.lang;
}

TEST_F(PopupRules, LinkTextOfNodes) {
    TLeafInfo* l = leaf("new", LeafStatus::Current, "/d/0000/m3/quality.pdf");
    // A leaf's link text is its url; a section has none.
    EXPECT_EQ(NodeLinkText(leafNode(l)->Data()), QStringLiteral("/d/0000/m3/quality.pdf"));
    EXPECT_TRUE(NodeLinkText(sectionNode(false, false)->Data()).isEmpty());
}

} // namespace

// The popup of an activity group's tree: one signature character per item, '-' hidden, 'd' disabled,
// 'E' enabled, in the order Open, New window, Lifecycle, Copy link, Properties, Print, Bookmarks,
// Verify, Expand, Collapse, Section only, Switch.
TEST_F(PopupRules, ActivityPopupByNodeKind) {
    using A = TActivityPopupItem;
    // Builds one character per item, in enum order from 0 to Count-1. For example, the view root's
    // "--------EE-E" means Expand and Collapse are enabled, Section only is hidden, and Switch is
    // enabled.
    const auto signature = [](const TActivityPopupState& s) {
        QString out;
        for (int i = 0; i < int(A::Count); ++i) {
            const TMenuItemState& item = s.Items[size_t(i)];
            out += !item.Visible ? QLatin1Char('-') : item.Enabled ? QLatin1Char('E') : QLatin1Char('d');
        }
        return out;
    };
    TApplicationInfo app;
    TVirtualNode* root = node(ntCurrent);
    root->Data().AppInfo = &app;
    TVirtualNode* section = sectionNode(false, false);
    struct TCase {
        const char* Name;
        TVirtualNode* Node;
        bool Verifying;
        const char* Expected;
    };
    // The delete leaf row "ddE-EdEd----" disables Open, New window, Print, and Verify, and hides
    // Copy link, leaving Lifecycle, Properties, and Bookmarks enabled. The archive differs from a
    // replacing leaf only in Print, and the verifying case only in Verify.
    const TCase cases[] = {
        {"view root", root, false, "--------EE-E"},
        {"section", section, false, "--------EEE-"},
        {"new leaf never changed", leafNode(leaf("new", LeafStatus::Current)), false, "EEdEEEEE----"},
        {"replacing leaf", leafNode(leaf("replace", LeafStatus::Current)), false, "EEEEEEEE----"},
        {"delete leaf", leafNode(leaf("delete", LeafStatus::Current)), false, "ddE-EdEd----"},
        {"archive", leafNode(leaf("new", LeafStatus::Replaced, "/d/0000/m1/pi.zip")), false, "EEEEEdEE----"},
        {"while verifying", leafNode(leaf("replace", LeafStatus::Current)), true, "EEEEEEEd----"},
    };
    // The second argument is the section-only flag and the third is the verifying flag. A fourth
    // argument, used below, marks a NeeS folder.
    for (const TCase& c : cases)
        EXPECT_EQ(signature(ComputeActivityPopup(c.Node, false, c.Verifying)), QLatin1String(c.Expected)) << c.Name;
    const TActivityPopupState on = ComputeActivityPopup(section, true, false);
    EXPECT_EQ(on[A::ViewSectionOnly].CaptionKey, QStringLiteral("str.view.all.sections"));
    EXPECT_EQ(ComputeActivityPopup(section, false, false, true)[A::ViewSectionOnly].Visible, false)
        << "a NeeS folder has no sections to single out";
    // As in the tree and page popups, a .zip leaf names the new-window command Save.
    const TActivityPopupState archive = ComputeActivityPopup(leafNode(leaf("new", 8, "/d/0000/m1/pi.zip")), false, false);
    EXPECT_EQ(archive[A::OpenInNewWindow].CaptionKey, QStringLiteral("msg.mainunit.mi.save"));
}
