// Node display rules of the table-of-contents and sequences trees on hand-built models: texts,
// formatted leaf titles, delete-leaf texts, icons, colours, sibling order and the visibility the
// current view computes after painting.

#include "app/config.h"
#include "app/langmodule.h"
#include "model/displaylookup.h"
#include "model/dmparse.h"
#include "nav/display.h"
#include "nav/globalfilter.h"
#include "nav/metadatanodes.h"
#include "nav/virtualtree.h"
#include "regional/admintypes.h"
#include "regional/captions.h"
#include "stf/stftypes.h"

#include <QString>
#include "model_builder.h"

#include <gtest/gtest.h>
#include <ostream>

[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

struct Display : ::testing::Test {
    TDmParse parse;
    TConfigItem cfg;
    TGlobalFilter filter;
    TNodeDisplayState st;
    TVirtualTree tree;

    void SetUp() override {
        DmLang().SetSettings(&parse.UserSettings);
        DmLang().ChangeApplicationLanguage(QStringLiteral("en"));
        parse.BackboneInfoManager.BackboneType = btApplication;
        st.Parse = &parse;
        st.Config = &cfg;
        st.Filter = &filter;
    }
    // The process-wide language module must not keep pointing at this fixture's settings.
    void TearDown() override { DmLang().SetSettings(nullptr); }

    TSubmissionInfo* addSequence(const QString& number, const QString& region, const QString& type = QString(),
                                 const QString& date = QString()) {
        return AddModelSequence(parse, number, region, type, date);
    }

    // A leaf of the sequence's model, read from its index.xml.
    TLeafInfo* addLeaf(TSubmissionInfo* q, const QString& id, const QString& title, const QString& operation = "new",
                       const QString& modified = QString(), const QString& href = QStringLiteral("m2/doc.pdf")) {
        return AddModelLeaf(q, id, title, href, operation, modified);
    }

    TVirtualNode* node(TVirtualNode* parent, TNodeType type) {
        return tree.AddChild(parent, [&](TVirtualNode* n) { n->Data().NodeType = type; });
    }
    TVirtualNode* leafNode(TVirtualNode* parent, TLeafInfo* leaf, int order = 0) {
        TVirtualNode* n = node(parent, ntLeaf);
        n->Data().LeafInfo = leaf;
        n->Data().orderIndex = order;
        return n;
    }
    TVirtualNode* sectionNode(TVirtualNode* parent, TSectionInfo* section) {
        TVirtualNode* n = node(parent, ntSection);
        n->Data().SectionInfo = section;
        return n;
    }
    // Application node and current-view root.
    TVirtualNode* viewRoot() {
        TVirtualNode* app = node(nullptr, ntApplication);
        app->Data().AppInfo = parse.ApplicationInfo.get();
        return node(app, ntCurrent);
    }
    std::vector<std::unique_ptr<TSectionInfo>> sections;
    TSectionInfo* section(const QString& tag, const QString& name, TSubmissionInfo* q = nullptr) {
        sections.push_back(std::make_unique<TSectionInfo>());
        sections.back()->TagName = tag;
        sections.back()->CompositeName = name;
        sections.back()->FriendlyName = name;
        sections.back()->SubmInfo = q;
        return sections.back().get();
    }
};

TEST(DisplayIcons, FileIconsByTheLastFourCharacters) {
    const struct {
        const char* url;
        int icon;
    } cases[] = {
        {"/a/report.pdf", TreeIcon::Pdf},
        {"/a/REPORT.PDF", TreeIcon::Pdf},
        {"/a/letter.doc", TreeIcon::WordProcessor},
        {"/a/LETTER.DOCX", TreeIcon::WordProcessor},
        {"/a/note.rtf", TreeIcon::WordProcessor},
        {"/a/data.XLSX", TreeIcon::Spreadsheet},
        {"/a/data.xls", TreeIcon::Spreadsheet},
        {"/a/report.pdf.txt", TreeIcon::Text},
        {"/a/index.xml", TreeIcon::Xml},
        {"/a/ds.xpt", TreeIcon::Sas},
        {"/a/prog.sas", TreeIcon::Sas},
        {"/a/pack.zip", TreeIcon::Archive},
        {"/a/pack.rar", TreeIcon::Archive},
        {"/a/page.htm", TreeIcon::WebPage},
        {"/a/page.html", TreeIcon::WebPage},
        {"/a/pic.jpg", TreeIcon::Jpeg},
        {"/a/pic.jpeg", TreeIcon::Jpeg},
        {"/a/pic.gif", TreeIcon::Gif},
        {"/a/pic.png", TreeIcon::Png},
        {"/a/video.mp4", TreeIcon::OtherFile},
        {"", TreeIcon::OtherFile},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetImageIndex(QString::fromUtf8(c.url)), c.icon) << c.url;
}

TEST(DisplayIcons, RegionIcons) {
    EXPECT_EQ(GetRegionImageIndex("us", false), 39);
    EXPECT_EQ(GetRegionImageIndex("eu", false), 40);
    EXPECT_EQ(GetRegionImageIndex("eu", true), 48);
    EXPECT_EQ(GetRegionImageIndex("ca", false), 41);
    EXPECT_EQ(GetRegionImageIndex("jp", false), 42);
    EXPECT_EQ(GetRegionImageIndex("ch", false), 44);
    EXPECT_EQ(GetRegionImageIndex("tw", false), 45);
    EXPECT_EQ(GetRegionImageIndex("gc", false), 54);
    EXPECT_EQ(GetRegionImageIndex("za", false), 55);
    EXPECT_EQ(GetRegionImageIndex("au", false), TreeIcon::None);
}

TEST_F(Display, FormattedLeafTitleUnderEachCombinationOfTheDecorationSwitches) {
    TSubmissionInfo* q = addSequence("0003", "us", "labeling-supplement", "20240315");
    TLeafInfo* leaf = addLeaf(q, "l1", "Draft labeling");
    TItemNodeInfo info;
    info.LeafInfo = leaf;
    const struct {
        bool seq, date, type;
        const char* expected;
    } cases[] = {
        {true, true, true, "Draft labeling <0003/2024-03-15/Labeling Supplement>"},
        {true, true, false, "Draft labeling <0003/2024-03-15>"},
        {true, false, true, "Draft labeling <0003/Labeling Supplement>"},
        {false, true, true, "Draft labeling <2024-03-15/Labeling Supplement>"},
        {false, true, false, "Draft labeling <2024-03-15>"},
        {false, false, true, "Draft labeling <Labeling Supplement>"},
        {true, false, false, "Draft labeling <0003>"},
        {false, false, false, "Draft labeling"},
    };
    TVirtualNode* root = viewRoot();
    TVirtualNode* n = leafNode(root, leaf);
    for (const auto& c : cases) {
        cfg.ShowSequence = c.seq;
        cfg.ShowSubmissionDate = c.date;
        cfg.ShowSubmissionType = c.type;
        EXPECT_EQ(GetFormattedLeafTitle(parse, info, cfg, DmLang()), QString::fromUtf8(c.expected));
        // The tree shows the same text, drawn in runs that join to it.
        EXPECT_EQ(GetTOCNodeText(st, n), QString::fromUtf8(c.expected));
        EXPECT_EQ(JoinTextRuns(GetTOCTextRuns(st, n)), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(info.colorSDateText, "2024-03-15");
    EXPECT_EQ(info.colorSTypeText, "Labeling Supplement");
    EXPECT_EQ(info.colorSequenceText, "0003");

    cfg = TConfigItem();
    const TTextRuns runs = GetTOCTextRuns(st, n);
    const TTextRuns expected = {{"Draft labeling", trrText},
                                {" <", trrText},
                                {"0003", trrSequence},
                                {"/", trrText},
                                {"2024-03-15", trrDate},
                                {"/", trrText},
                                {"Labeling Supplement", trrType},
                                {">", trrText}};
    EXPECT_EQ(runs, expected);
}

TEST_F(Display, FormattedLeafTitleNeedsTheLeafsSequence) {
    TSubmissionInfo* q = addSequence("0000", "us", "original-application", "20240101");
    TLeafInfo* leaf = addLeaf(q, "l1", "Orphan");
    leaf->containerFile = QStringLiteral("/elsewhere/index.xml");
    TItemNodeInfo info;
    info.LeafInfo = leaf;
    EXPECT_EQ(GetFormattedLeafTitle(parse, info, cfg, DmLang()), QString());
    leaf->containerFile.clear();
    EXPECT_EQ(GetFormattedLeafTitle(parse, info, cfg, DmLang()), QString());
}

TEST_F(Display, EuTypeComesFromTheSubmissionTypeTable) {
    TSubmissionInfo* q = addSequence("0001", "eu", "maa");
    TLeafInfo* leaf = addLeaf(q, "l1", "Cover");
    TItemNodeInfo info;
    info.LeafInfo = leaf;
    const QString display = LookupDisplayValue(parse.UserSettings.EUSubmTypeNames, parse.UserSettings.EUSubmTypeValueEX,
                                               QStringLiteral("maa"));
    ASSERT_NE(display, "maa") << "the installed vocabulary lists maa";
    EXPECT_EQ(GetFormattedLeafTitle(parse, info, cfg, DmLang()), "Cover <0001/" + display + ">");
}

TEST_F(Display, DeleteLeafTextsWithAndWithoutTarget) {
    TSubmissionInfo* q0 = addSequence("0000", "us", "original-application", "20240101");
    TSubmissionInfo* q1 = addSequence("0001", "us", "amendment", "20240201");
    TLeafInfo* target = addLeaf(q0, "x", "Specification");
    TLeafInfo* del = addLeaf(q1, "d1", "ignored", "delete", "../0000/index.xml#x");
    TLeafInfo* lost = addLeaf(q1, "d2", "ignored", "delete", "../0000/index.xml#missing");
    del->parentSecProperties = QStringLiteral(" [manufacturer: Acme]");
    lost->parentSecProperties = QStringLiteral(" [manufacturer: Acme]");

    TVirtualNode* root = viewRoot();
    TVirtualNode* targetNode = leafNode(root, target);
    TVirtualNode* delNode = leafNode(targetNode, del);
    TVirtualNode* lostNode = leafNode(root, lost);

    st.TOCViewType = vtCumulativeView;
    EXPECT_EQ(GetTOCNodeText(st, delNode),
              "<Delete 0000> Specification <0001/2024-02-01/Amendment> [manufacturer: Acme]");
    EXPECT_EQ(GetTOCNodeText(st, lostNode),
              "<Delete ../0000/index.xml#missing> <0001/2024-02-01/Amendment> [manufacturer: Acme]");
    EXPECT_EQ(GetTOCNodeHint(st, delNode), "<Delete 0000> Specification [manufacturer: Acme]");
    EXPECT_EQ(GetTOCNodeHint(st, lostNode), "<Delete> [manufacturer: Acme]");
    const TTextRuns runs = GetTOCTextRuns(st, delNode);
    ASSERT_FALSE(runs.isEmpty());
    EXPECT_EQ(runs.first(), (TTextRun{"<Delete 0000>", trrDeleteMark}));
    EXPECT_EQ(runs.last(), (TTextRun{" [manufacturer: Acme]", trrSectionAttributes}));

    st.TOCViewType = vtCurrentView;
    EXPECT_EQ(GetTOCNodeText(st, delNode), "[DELETE] <0001/2024-02-01/Amendment> [manufacturer: Acme]");

    // Below a sequence node: the mark and the target, without suffix or attributes.
    TVirtualNode* seq = node(nullptr, ntSubmission);
    seq->Data().SubmInfo = q1;
    TVirtualNode* plainDel = leafNode(seq, del);
    TVirtualNode* plainLost = leafNode(seq, lost);
    EXPECT_EQ(GetTOCNodeText(st, plainDel), "<Delete 0000> Specification");
    EXPECT_EQ(GetSVNodeText(st, plainDel), "<Delete 0000> Specification");
    EXPECT_EQ(GetSVNodeText(st, plainLost), "<Delete ../0000/index.xml#missing>");
}

TEST_F(Display, SequencesTreeLeafCarriesAttributesCrossReferenceAndRelativePath) {
    TSubmissionInfo* q = addSequence("0000", "us");
    TLeafInfo* leaf = addLeaf(q, "x", "  Specification  ", "new", QString(), QStringLiteral("m3/spec.pdf"));
    leaf->parentSecProperties = QStringLiteral(" [country: fr]");
    TVirtualNode* seq = node(nullptr, ntSubmission);
    seq->Data().SubmInfo = q;
    TVirtualNode* n = leafNode(seq, leaf);
    n->Data().displayText = QStringLiteral(" (shared)");

    EXPECT_EQ(GetSVNodeText(st, n), "Specification [country: fr] <m3/spec.pdf>");
    leaf->referSameFile = true;
    EXPECT_EQ(GetSVNodeText(st, n), "Specification [country: fr] (shared) <m3/spec.pdf>");
    const TTextRuns expected = {{"Specification", trrText},
                                {" [country: fr]", trrSectionAttributes},
                                {" (shared)", trrCrossReference},
                                {" <m3/spec.pdf>", trrRelativePath}};
    EXPECT_EQ(GetSVTextRuns(st, n), expected);
    // The table of contents below a sequence node shows the title and the cross-reference only.
    EXPECT_EQ(GetTOCNodeText(st, n), "Specification (shared)");
}

TEST_F(Display, ApplicationAndViewRootTexts) {
    TApplicationInfo& app = *parse.ApplicationInfo;
    TVirtualNode* appNode = node(nullptr, ntApplication);
    appNode->Data().AppInfo = &app;
    TVirtualNode* current = node(appNode, ntCurrent);
    app.Caption = QStringLiteral("NDA 123456");
    app.AppFolderName = QStringLiteral("velotrine");
    app.DrugNames = QStringLiteral("Calvanex (tolvaprine)");
    filter.CountryFilterStr = QStringLiteral("fr, de");

    const struct {
        const char* region;
        const char* text;
        const char* hint;
    } cases[] = {
        {"us", "NDA 123456 Calvanex (tolvaprine)", "NDA 123456 Calvanex (tolvaprine)"},
        {"tw", "NDA 123456 Calvanex (tolvaprine)", "NDA 123456 Calvanex (tolvaprine)"},
        {"za", "NDA 123456 Calvanex (tolvaprine)", ""},
        {"eu", "velotrine <fr, de>", "velotrine <fr, de>"},
        {"ch", "velotrine <fr, de>", "velotrine <fr, de>"},
        {"gc", "velotrine <fr, de>", ""},
        {"ca", "velotrine Calvanex (tolvaprine)", "velotrine"},
        {"jp", "NDA 123456", "NDA 123456"},
        {"xx", "", ""},
    };
    for (const auto& c : cases) {
        app.Region = QString::fromUtf8(c.region);
        EXPECT_EQ(GetTOCNodeText(st, appNode), QString::fromUtf8(c.text)) << c.region;
        EXPECT_EQ(GetTOCNodeHint(st, appNode), QString::fromUtf8(c.hint)) << c.region;
        EXPECT_EQ(st.AppDisplayInfo, QString::fromUtf8(c.text)) << c.region;
    }
    app.Region = QStringLiteral("us");
    app.DrugNames = QStringLiteral("   ");
    EXPECT_EQ(GetTOCNodeText(st, appNode), "NDA 123456");

    EXPECT_EQ(GetTOCNodeText(st, current), "Current View");
    st.TOCViewType = vtCumulativeView;
    EXPECT_EQ(GetTOCNodeText(st, current), "Cumulative View");
    st.TOCViewType = vtHierarchicView;
    EXPECT_EQ(GetTOCNodeText(st, current), "");
    EXPECT_EQ(GetTOCNodeHint(st, current), "Cumulative View");
}

TEST_F(Display, SectionTexts) {
    TSubmissionInfo* q = addSequence("0000", "eu");
    TSectionInfo* plain = section("m1-2-foapplvar", "Forms as read", q);
    TSectionInfo* ext = section("node-extension", "Study ZV-301", q);
    TVirtualNode* root = viewRoot();
    TVirtualNode* underView = sectionNode(root, plain);
    TVirtualNode* extNode = sectionNode(root, ext);
    TVirtualNode* seq = node(nullptr, ntSubmission);
    seq->Data().SubmInfo = q;
    TVirtualNode* underSeq = sectionNode(seq, plain);

    // Below the view root a renamed section is titled through the title list of its region.
    EXPECT_EQ(GetTOCNodeText(st, underSeq), "Forms as read");
    EXPECT_EQ(GetTOCNodeText(st, underView), "1.2 Application Forms");
    EXPECT_EQ(GetTOCNodeText(st, extNode), "Study ZV-301");
    parse.ApplicationInfo->Region = QStringLiteral("ch");
    EXPECT_EQ(GetTOCNodeText(st, sectionNode(root, section("m1-2-foapplvar", "Swiss as read", q))), "Swiss as read");

    parse.ApplicationInfo->Region = QStringLiteral("jp");
    TSectionInfo* m1 = section("m1", "Module 1", q);
    TSectionInfo* m1sub = section("m1-2", "Forms", q);
    TVirtualNode* m1Node = sectionNode(root, m1);
    TVirtualNode* subNode = sectionNode(m1Node, m1sub);
    EXPECT_EQ(GetTOCNodeText(st, m1Node), "1. Module 1");
    EXPECT_EQ(GetTOCNodeText(st, subNode), "[m1-2] Forms");
    EXPECT_EQ(GetTOCNodeHint(st, subNode), "Forms");
    EXPECT_EQ(GetSVNodeText(st, subNode), "Forms");
    EXPECT_EQ(GetSVNodeText(st, m1Node), "1. Module 1");
}

TEST_F(Display, RepeatedSectionsAreMarkedAndDrawnInTheirRole) {
    TSectionInfo* a = section("m3-2-s-drug-substance", "Drug substance <A>");
    TSectionInfo* b = section("m3-2-s-drug-substance", "Drug substance <B>");
    TSectionInfo* e1 = section("node-extension", "Extra");
    TSectionInfo* e2 = section("node-extension", "Extra");
    TVirtualNode* seq = node(nullptr, ntSubmission);
    TVirtualNode* na = sectionNode(seq, a);
    TVirtualNode* nb = sectionNode(seq, b);
    TVirtualNode* ne1 = sectionNode(seq, e1);
    sectionNode(seq, e2);
    EXPECT_EQ(GetSVTextRuns(st, na), (TTextRuns{{"Drug substance <A>", trrRepeatSection}}));
    EXPECT_TRUE(nb->Data().isRepeatSection);
    EXPECT_EQ(GetSVTextRuns(st, ne1), (TTextRuns{{"Extra", trrText}}));
    EXPECT_FALSE(ne1->Data().isRepeatSection);
}

TEST_F(Display, MetadataTexts) {
    TSubmissionInfo* q = addSequence("0000", "eu");
    (void)q;
    TVirtualNode* seq = node(nullptr, ntSubmission);
    auto meta = [&](TNodeType type, const QString& element, const QString& value, const QString& displayText) {
        TVirtualNode* n = node(seq, type);
        n->Data().MetaDataInfo = new TMetaDataInfo{element, value, displayText};
        return n;
    };
    const TSettings& s = parse.UserSettings;
    const QString country = LookupDisplayValue(s.DestinationCodeNames, s.DestinationCodeValues, "ema");
    const QString language = LookupDisplayValue(s.LangCodeList, s.LangNameList, "de");
    std::vector<TVirtualNode*> made;
    made.push_back(meta(ntMetadataRoot, "Metadata", "", "Metadata"));
    made.push_back(meta(ntMetaData, "Envelope", "ema", "Envelope: ema"));
    made.push_back(meta(ntMetaData, "Envelope", "", "Envelope"));
    made.push_back(meta(ntMetaData, "Submission Type", "var-type2", "x"));
    made.push_back(meta(ntMetaData, "Language", "de", "x"));
    made.push_back(meta(ntMetaData, "Application Type", "nda", "Application Type: as composed"));
    made.push_back(meta(ntMetaData, "Applicant", "Acme", "x"));
    made.push_back(meta(ntMetaData, "Invented names", "", "x"));
    EXPECT_EQ(GetSVNodeText(st, made[0]), "Metadata");
    EXPECT_EQ(GetSVNodeText(st, made[1]), "Envelope: " + country);
    EXPECT_EQ(GetSVNodeText(st, made[2]), "Envelope");
    EXPECT_EQ(GetSVNodeText(st, made[3]),
              "Submission Type: " + GetFormatedSubmissionType(s, QStringLiteral("var-type2"), QStringLiteral("eu")));
    EXPECT_EQ(GetSVNodeText(st, made[4]), "Language: " + language);
    EXPECT_EQ(GetSVNodeText(st, made[5]), "Application Type: as composed");
    EXPECT_EQ(GetSVNodeText(st, made[6]), "Applicant: Acme");
    EXPECT_EQ(GetSVNodeText(st, made[7]), "Invented names");
    // The element part is drawn bold, the rest after it.
    EXPECT_EQ(GetSVTextRuns(st, made[6]), (TTextRuns{{"Applicant", trrMetadataElement}, {": Acme", trrText}}));
    for (TVirtualNode* n : made) {
        EXPECT_EQ(GetNodeImages(st, n).Normal, TreeIcon::Metadata);
        delete n->Data().MetaDataInfo;
        n->Data().MetaDataInfo = nullptr;
    }
}

TEST_F(Display, LeafStatusFollowsANewSequence) {
    TSubmissionInfo* q0 = addSequence("0000", "us");
    TLeafInfo* doc = addLeaf(q0, "a", "A");
    TVirtualNode* node = leafNode(viewRoot(), doc);
    ASSERT_TRUE(RefreshLeafStatus(st, node));
    const unsigned char before = doc->Status;
    // Statuses are kept between refreshes while the sequences stay as they are...
    ASSERT_TRUE(RefreshLeafStatus(st, node));
    EXPECT_EQ(doc->Status, before);
    // ...and computed again once a sequence replaces the document.
    TSubmissionInfo* q1 = addSequence("0001", "us");
    addLeaf(q1, "b", "B", "replace", "../0000/index.xml#a");
    ASSERT_TRUE(RefreshLeafStatus(st, node));
    EXPECT_NE(doc->Status, before);
    EXPECT_EQ(doc->Status, 16);
    EXPECT_EQ(doc->ImageIndex, 16);
}

TEST_F(Display, LeafIcons) {
    TSubmissionInfo* q0 = addSequence("0000", "us");
    TLeafInfo* pdf = addLeaf(q0, "a", "A");
    TLeafInfo* stf = addLeaf(q0, "s", "Study", "new", QString(), QStringLiteral("m5/stf-1.xml"));
    TLeafInfo* del = addLeaf(q0, "d", "D", "delete", "../0000/index.xml#a");
    TVirtualNode* root = viewRoot();
    TVirtualNode* pdfNode = leafNode(root, pdf);
    TVirtualNode* stfNode = leafNode(root, stf);
    TVirtualNode* delNode = leafNode(root, del);

    // Not yet painted: no state icon.
    EXPECT_EQ(GetNodeImages(st, pdfNode).State, TreeIcon::None);
    ASSERT_TRUE(RefreshLeafStatus(st, pdfNode));
    ASSERT_TRUE(RefreshLeafStatus(st, delNode));
    EXPECT_EQ(pdf->Status, 6);
    EXPECT_EQ(pdf->ImageIndex, 6);
    EXPECT_EQ(GetNodeImages(st, pdfNode).Normal, TreeIcon::Pdf);
    EXPECT_EQ(GetNodeImages(st, pdfNode).State, 6);
    EXPECT_EQ(GetNodeImages(st, stfNode).Normal, TreeIcon::StudyTaggingFile);
    EXPECT_EQ(GetNodeImages(st, delNode).Normal, TreeIcon::None);
    EXPECT_EQ(GetNodeImages(st, delNode).State, TreeIcon::DeleteLeaf);
    // A current new leaf shows no state icon.
    RefreshLeafStatus(st, stfNode);
    EXPECT_EQ(stf->Status, 21);
    EXPECT_EQ(GetNodeImages(st, stfNode).State, TreeIcon::None);

    st.IsBuildingHierarchical = true;
    EXPECT_EQ(GetNodeImages(st, pdfNode).Normal, TreeIcon::None);
}

TEST_F(Display, ContainerIcons) {
    TSubmissionInfo* q = addSequence("0000", "eu");
    parse.BackboneInfoManager.isCroatia = true;
    TVirtualNode* appNode = node(nullptr, ntApplication);
    TVirtualNode* current = node(appNode, ntCurrent);
    TVirtualNode* m4 = sectionNode(current, section("m4-2-study-reports", "Study reports", q));
    TVirtualNode* ext = sectionNode(m4, section("node-extension", "Extra", q));
    TVirtualNode* study4 = node(ext, ntSTFCompositeSection);
    TVirtualNode* m5 = sectionNode(current, section("m5-3-clinical-study-reports", "Reports", q));
    TVirtualNode* study5 = node(m5, ntSTFCompositeSection);
    node(study5, ntTempLoading);

    EXPECT_EQ(GetNodeImages(st, appNode).State, TreeIcon::RegionEUCroatia);
    EXPECT_EQ(GetNodeImages(st, current).State, TreeIcon::ViewRootClosed);
    EXPECT_EQ(GetNodeImages(st, m4).Normal, TreeIcon::FolderClosed);
    EXPECT_EQ(GetNodeImages(st, ext).Normal, TreeIcon::NodeExtensionClosed);
    EXPECT_EQ(GetNodeImages(st, study4).State, TreeIcon::StudyModule4);
    EXPECT_EQ(GetNodeImages(st, study5).State, TreeIcon::Study);
    tree.SetExpanded(current, true);
    tree.SetExpanded(m4, true);
    tree.SetExpanded(ext, true);
    EXPECT_EQ(GetNodeImages(st, current).State, TreeIcon::ViewRootOpen);
    EXPECT_EQ(GetNodeImages(st, m4).Normal, TreeIcon::FolderOpen);
    EXPECT_EQ(GetNodeImages(st, ext).Normal, TreeIcon::NodeExtensionOpen);
}

TEST_F(Display, FontColours) {
    TSubmissionInfo* q = addSequence("0000", "us");
    TLeafInfo* leaf = addLeaf(q, "a", "A");
    TVirtualNode* seq = node(nullptr, ntSubmission);
    seq->Data().SubmInfo = q;
    TVirtualNode* n = leafNode(seq, leaf);
    const struct {
        TInProcessType process;
        TChecksumVerifyStatus status;
        QColor colour;
    } cases[] = {
        {iptNormal, cvsUnverified, Qt::black},
        {iptInProcess, cvsUnverified, Qt::black},
        // A dark green: pure green on white is barely legible.
        {iptNormal, cvsVerifiedSucc, QColor(0x00, 0x80, 0x00)},
        {iptInProcess, cvsVerifiedSucc, QColor(0x00, 0x80, 0x00)},
        {iptNormal, cvsVerifiedFailed, Qt::red},
        {iptInProcess, cvsFileNotFound, Qt::red},
        {iptNormal, cvsFileNotFound, Qt::black},
        {iptInProcess, cvsEmptyUrl, Qt::red},
    };
    for (const auto& c : cases) {
        q->InProcessType = c.process;
        leaf->ChecksumVerifyStatus = c.status;
        EXPECT_EQ(GetNodeFontColor(st, n, false), QColor(c.colour)) << int(c.process) << ' ' << int(c.status);
    }
    EXPECT_EQ(GetNodeFontColor(st, n, true), QColor(Qt::white));
    q->InProcessType = iptInProcess;
    EXPECT_EQ(GetNodeFontColor(st, seq, false), QColor(Qt::red));
    q->InProcessType = iptNormal;
    EXPECT_EQ(GetNodeFontColor(st, seq, false), QColor(Qt::black));
    EXPECT_FALSE(GetNodeFontColor(st, node(nullptr, ntSection), false).isValid());
}

// Current view hides replaced, deleted and delete leaves; the cumulative view keeps them.
TEST_F(Display, CurrentViewHidesReplacedAndDeletedLeaves) {
    TSubmissionInfo* q0 = addSequence("0000", "us");
    TSubmissionInfo* q1 = addSequence("0001", "us");
    TLeafInfo* old = addLeaf(q0, "r", "Old");
    TLeafInfo* replacer = addLeaf(q1, "r1", "New", "replace", "../0000/index.xml#r");
    TLeafInfo* gone = addLeaf(q0, "g", "Gone");
    TLeafInfo* del = addLeaf(q1, "g1", "Gone", "delete", "../0000/index.xml#g");
    TLeafInfo* kept = addLeaf(q0, "k", "Kept");

    for (TTOCViewType view : {vtCurrentView, vtCumulativeView}) {
        tree.Clear();
        TVirtualNode* root = viewRoot();
        TVirtualNode* s = sectionNode(root, section("m2-5-clinical-overview", "Overview", q0));
        TVirtualNode* replacerNode = leafNode(s, replacer);
        TVirtualNode* oldNode = leafNode(replacerNode, old);
        TVirtualNode* goneNode = leafNode(s, gone);
        TVirtualNode* delNode = leafNode(goneNode, del);
        TVirtualNode* keptNode = leafNode(s, kept);
        tree.FullExpand();
        st.TOCViewType = view;
        RefreshTOCVisibility(st, tree);
        const bool cumulative = view == vtCumulativeView;
        EXPECT_TRUE(replacerNode->IsVisible());
        EXPECT_TRUE(keptNode->IsVisible());
        EXPECT_EQ(oldNode->IsVisible(), cumulative);
        EXPECT_EQ(goneNode->IsVisible(), cumulative);
        EXPECT_EQ(old->Status, 16);
        EXPECT_EQ(gone->Status, 6);
        EXPECT_EQ(replacer->Status, 17);
        // The delete leaf below a hidden target is never painted in the current view.
        if (cumulative) {
            EXPECT_TRUE(delNode->IsVisible());
            EXPECT_EQ(del->Status, 18);
        }
    }
}

TEST_F(Display, SingleSequenceKeepsEveryNode) {
    parse.BackboneInfoManager.BackboneType = btSubmission;
    TSubmissionInfo* q0 = addSequence("0000", "us");
    TLeafInfo* gone = addLeaf(q0, "g", "Gone", "delete", "../0000/index.xml#x");
    TVirtualNode* root = viewRoot();
    TVirtualNode* s = sectionNode(root, section("m2", "Empty"));
    TVirtualNode* n = leafNode(root, gone);
    tree.FullExpand();
    EXPECT_EQ(RefreshTOCVisibility(st, tree), 0);
    EXPECT_TRUE(s->IsVisible());
    EXPECT_TRUE(n->IsVisible());
}

TEST_F(Display, EmptySectionPruning) {
    TSubmissionInfo* q0 = addSequence("0000", "us");
    TSubmissionInfo* q1 = addSequence("0001", "us");
    TLeafInfo* gone = addLeaf(q0, "g", "Gone");
    TLeafInfo* del = addLeaf(q1, "g1", "Gone", "delete", "../0000/index.xml#g");
    TLeafInfo* kept = addLeaf(q0, "k", "Kept");

    for (bool show : {false, true}) {
        tree.Clear();
        cfg.ShowEmptySections = show;
        TVirtualNode* root = viewRoot();
        TVirtualNode* module = sectionNode(root, section("m3-quality", "Quality", q0));
        TVirtualNode* outer = sectionNode(module, section("m3-2-p-3-manufacture", "Manufacture", q0));
        TVirtualNode* inner = sectionNode(outer, section("m3-2-p-3-1-manufacturers", "Manufacturers", q0));
        TVirtualNode* goneNode = leafNode(inner, gone);
        leafNode(goneNode, del);
        TVirtualNode* empty = sectionNode(module, section("m3-2-p-4-control-of-excipients", "Excipients", q0));
        TVirtualNode* full = sectionNode(module, section("m3-2-p-5-control-of-drug-product", "Control", q0));
        leafNode(full, kept);
        tree.FullExpand();
        RefreshTOCVisibility(st, tree);
        EXPECT_FALSE(goneNode->IsVisible());
        EXPECT_EQ(inner->IsVisible(), show) << show;
        EXPECT_EQ(outer->IsVisible(), show) << show;
        EXPECT_EQ(empty->IsVisible(), show) << show;
        EXPECT_TRUE(full->IsVisible());
        EXPECT_TRUE(module->IsVisible());
        EXPECT_TRUE(root->IsVisible());
    }
}

// A Japanese sequence may list a document of an older one again; the older entry then gives way in
// both views. A document no later sequence lists is in force and stays.
TEST_F(Display, JapaneseOlderEntryGivesWayOnlyToTheSameFileListedLater) {
    TSubmissionInfo* q0 = addSequence("0000", "jp");
    TSubmissionInfo* q1 = addSequence("0001", "jp");
    parse.ApplicationInfo->MaxSeqNum = QStringLiteral("0001");
    TLeafInfo* relisted = addLeaf(q0, "a", "Listed again", "new", QString(), QStringLiteral("m1/toc.pdf"));
    TLeafInfo* inForce = addLeaf(q0, "c", "In force", "new", QString(), QStringLiteral("m1/form.pdf"));
    TLeafInfo* again = addLeaf(q1, "b", "Listed again", "new", QString(), QStringLiteral("../0000/m1/toc.pdf"));
    for (TTOCViewType view : {vtCurrentView, vtCumulativeView}) {
        tree.Clear();
        TVirtualNode* root = viewRoot();
        TVirtualNode* s = sectionNode(root, section("m1", "Module 1", q0));
        TVirtualNode* relistedNode = leafNode(s, relisted);
        TVirtualNode* inForceNode = leafNode(s, inForce);
        TVirtualNode* againNode = leafNode(s, again);
        tree.FullExpand();
        st.TOCViewType = view;
        RefreshTOCVisibility(st, tree);
        EXPECT_FALSE(relistedNode->IsVisible());
        EXPECT_TRUE(inForceNode->IsVisible());
        EXPECT_TRUE(againNode->IsVisible());
    }
}

TEST_F(Display, SequencesTreeOnlyPrunes) {
    parse.BackboneInfoManager.BackboneType = btApplication;
    TSubmissionInfo* q = addSequence("0000", "us");
    TLeafInfo* leaf = addLeaf(q, "a", "A", "delete", "../0000/index.xml#x");
    TVirtualNode* seq = node(nullptr, ntSubmission);
    seq->Data().SubmInfo = q;
    TVirtualNode* empty = sectionNode(seq, section("m2", "Summaries", q));
    TVirtualNode* full = sectionNode(seq, section("m3", "Quality", q));
    TVirtualNode* n = leafNode(full, leaf);
    tree.FullExpand();
    RefreshSVVisibility(st, tree);
    EXPECT_FALSE(empty->IsVisible());
    EXPECT_TRUE(full->IsVisible());
    EXPECT_TRUE(n->IsVisible());
}

TEST_F(Display, LeafOrders) {
    TSubmissionInfo* q = addSequence("0000", "us");
    TLeafInfo* a = addLeaf(q, "a", "zeta", "new", QString(), QStringLiteral("m2/b.pdf"));
    TLeafInfo* b = addLeaf(q, "b", "Alpha", "new", QString(), QStringLiteral("m2/A.pdf"));
    TLeafInfo* c = addLeaf(q, "c", "beta", "new", QString(), QStringLiteral("m2/c.pdf"));
    TVirtualNode* seq = node(nullptr, ntSubmission);
    auto names = [&] {
        QStringList out;
        for (TVirtualNode* n : seq->Children())
            out << (n->Data().LeafInfo ? n->Data().LeafInfo->ID : n->Data().SectionInfo->TagName);
        return out.join(QLatin1Char(' '));
    };
    // A section between the leaves keeps its place; the leaves are ordered among their own slots.
    leafNode(seq, c, 3);
    sectionNode(seq, section("sec", "Section"));
    leafNode(seq, a, 1);
    leafNode(seq, b, 2);

    const struct {
        TOrderOfLeafType order;
        const char* expected;
    } cases[] = {
        {oltDefault, "a sec b c"},
        {oltFileName, "b sec a c"},
        {oltLeafTitle, "b sec c a"},
    };
    for (const auto& k : cases) {
        cfg.OrderOfLeafType = k.order;
        SortChildren(st, tree, nullptr, true);
        EXPECT_EQ(names(), QString::fromUtf8(k.expected)) << int(k.order);
    }
    // Nodes of different kinds are not ordered against each other.
    EXPECT_EQ(CompareNodes(st, seq->Child(0), seq->Child(1)), 0);
}

TEST_F(Display, StudyOrders) {
    TSubmissionInfo* q = addSequence("0000", "us");
    TLeafInfo* la = addLeaf(q, "la", "Listing", "new", QString(), QStringLiteral("m5/z-listing.pdf"));
    TLeafInfo* lb = addLeaf(q, "lb", "Body", "new", QString(), QStringLiteral("m5/a-body.pdf"));
    TSTFLeafInfo study;
    for (TLeafInfo* l : {la, lb}) {
        auto doc = std::make_unique<TSTFDocContent>();
        doc->LinkLeafInfo = l;
        study.STFDocContentList.push_back(std::move(doc));
    }
    study.STFDocContentList[0]->title = QStringLiteral("b listing");
    study.STFDocContentList[1]->title = QStringLiteral("a body");
    TVirtualNode* parent = node(nullptr, ntSTFCompositeSection);
    TVirtualNode* d0 = node(parent, ntSTFLeaf);
    TVirtualNode* d1 = node(parent, ntSTFLeaf);
    for (int i : {0, 1}) {
        TVirtualNode* d = i == 0 ? d0 : d1;
        d->Data().STFLeafInfo = &study;
        d->Data().STFDocContentIndex = i;
    }
    cfg.OrderOfLeafType = oltDefault;
    EXPECT_LT(CompareNodes(st, d0, d1), 0);
    cfg.OrderOfLeafType = oltFileName;
    EXPECT_GT(CompareNodes(st, d0, d1), 0);
    cfg.OrderOfLeafType = oltLeafTitle;
    EXPECT_GT(CompareNodes(st, d0, d1), 0);
    study.STFDocContentList[1]->title.clear(); // falls back to the linked leaves' titles
    EXPECT_GT(CompareNodes(st, d0, d1), 0);
    la->title = QStringLiteral("A listing");
    EXPECT_LT(CompareNodes(st, d0, d1), 0);

    TVirtualNode* t0 = node(parent, ntSTFSection);
    TVirtualNode* t1 = node(parent, ntSTFSection);
    t0->Data().stfSectionFileTagName = QStringLiteral("synopsis");
    t1->Data().stfSectionFileTagName = QStringLiteral("Study-report-body");
    for (TVirtualNode* t : {t0, t1}) {
        t->Data().STFLeafInfo = &study;
        t->Data().STFDocContentIndex = 0;
    }
    t0->Data().STFFileTagIndex = 0;
    t1->Data().STFFileTagIndex = 1;
    cfg.OrderOfSTFFileTag = olsTagName;
    EXPECT_GT(CompareNodes(st, t0, t1), 0);
    cfg.OrderOfSTFFileTag = olsDefault;
    EXPECT_EQ(CompareNodes(st, t0, t1), 0) << "the document has no tags";
    study.STFDocContentList[0]->STFFileTagList.push_back(std::make_unique<TSTFFileTag>());
    EXPECT_LT(CompareNodes(st, t0, t1), 0);
}

TEST_F(Display, StudyTexts) {
    TSubmissionInfo* q = addSequence("0000", "us");
    TLeafInfo* linked = addLeaf(q, "l", "Linked title", "new", QString(), QStringLiteral("m5/s1/body.pdf"));
    TSTFLeafInfo study;
    study.STFStudyID = QStringLiteral("ST-1");
    study.STFTitle = QStringLiteral("Controlled study");
    TSTFContentBlock block;
    auto blockTag = std::make_unique<TSTFFileTag>();
    blockTag->Name = QStringLiteral("synopsis");
    blockTag->InfoType = QStringLiteral("ich");
    block.STFFileTagList.push_back(std::move(blockTag));
    auto doc = std::make_unique<TSTFDocContent>();
    doc->LinkLeafInfo = linked;
    doc->ParentContentBlock = &block;
    auto site = std::make_unique<TSTFProperty>();
    site->Name = QStringLiteral("site-identifier");
    site->InfoType = QStringLiteral("us");
    site->Value = QStringLiteral("S-4");
    doc->STFPropertyList.push_back(std::move(site));
    study.STFDocContentList.push_back(std::move(doc));

    TVirtualNode* composite = node(nullptr, ntSTFCompositeSection);
    composite->Data().STFLeafInfo = &study;
    TVirtualNode* tag = node(composite, ntSTFSection);
    tag->Data().STFLeafInfo = &study;
    tag->Data().STFDocContentIndex = 0;
    tag->Data().STFFileTagIndex = 0;
    TVirtualNode* docNode = node(tag, ntSTFLeaf);
    docNode->Data().STFLeafInfo = &study;
    docNode->Data().STFDocContentIndex = 0;

    EXPECT_EQ(GetTOCNodeText(st, composite), "<ST-1> Controlled study");
    EXPECT_EQ(GetTOCNodeText(st, docNode), "Linked title ([us] site-identifier: S-4) <m5/s1/body.pdf>");
    // Without tags of its own the document borrows its block's tag in the sequences tree only.
    EXPECT_EQ(GetSVNodeText(st, tag), "[ich] synopsis");
    EXPECT_EQ(GetTOCNodeText(st, tag), "");
    block.STFFileTagList.clear();
    EXPECT_EQ(GetSVNodeText(st, tag), "Study Documents");
    auto own = std::make_unique<TSTFFileTag>();
    own->Name = QStringLiteral("Study report");
    own->InfoType = QStringLiteral("Study Documents");
    study.STFDocContentList[0]->STFFileTagList.push_back(std::move(own));
    EXPECT_EQ(GetTOCNodeText(st, tag), "Study report");

    TStudySection section;
    section.StudyID = QStringLiteral("TX-1");
    section.StudyTitle = QStringLiteral("Toxicity");
    TVirtualNode* studySection = node(nullptr, ntStudySection);
    studySection->Data().StudySection = &section;
    EXPECT_EQ(GetTOCNodeText(st, studySection), "TX-1: Toxicity");
}

} // namespace
