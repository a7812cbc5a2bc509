// The properties windows' contents: which window a node opens, the region pages of a sequence,
// the leaf pages, section and study rows, and the file size texts.

#include "model/dmparse.h"
#include "model/lifecyclestatus.h"
#include "model_builder.h"
#include "regional/admintypes.h"
#include "regional/properties.h"
#include "stf/stftypes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Turns a UTF-8 C string into a QString, so the accented literals in the tables compare as text
// rather than as bytes.
QString S(const char* s) {
    return QString::fromUtf8(s);
}

// Both roots end in a slash, so a folder name can be appended directly. Region fixtures are under
// kFixtures and demo dossiers under kSamples.
const QString kFixtures = QStringLiteral(QUELLON_FIXTURES_DIR "/regional/");
const QString kSamples = QStringLiteral(QUELLON_SOURCE_DIR "/samples/");

// Linear search by SequenceNumber that returns the first match, or nullptr when none matches.
// SwissAndSouthAfricanTables dereferences the result unchecked, so its fixtures must hold sequence
// 0001.
const TSubmissionInfo* sequence(const TDmParse& dm, const QString& number) {
    for (int i = 0; i < dm.ApplicationInfo->GetSubmissionCount(); ++i)
        if (dm.ApplicationInfo->GetSubmissionByIndex(i)->SequenceNumber == number)
            return dm.ApplicationInfo->GetSubmissionByIndex(i);
    return nullptr;
}

// Every field a page names must be one of the page's designed fields, or the window would drop it.
bool fieldIsOnPages(const TDetailContent& c, const QString& field) {
    // Searches the designed groups of every page in c.Pages and stops at the first name match. An
    // empty Pages list always gives false.
    for (TDetailPage page : c.Pages)
        for (const TDetailGroup& g : DetailPageDef(page).Groups)
            for (const TDetailField& f : g.Fields)
                if (f.Name == field)
                    return true;
    return false;
}

// One region's expected sequence page. An empty frontGroup means no front group is expected. An
// empty countries list means Countries is not checked. hidden is compared exactly, so an empty
// list means no field may be hidden.
struct RegionCase {
    const char* folder;
    const char* sequence;
    TDetailPage page;
    const char* frontGroup;
    std::vector<std::pair<const char*, const char*>> fields;
    QStringList countries;
    QStringList hidden;
};

// Each region must give exactly one page, with its values, country list and hidden fields. Both
// directions are checked: expected fields must exist on the page, and every filled value must
// belong to a designed field.
TEST(Properties, SequencePageOfEveryRegion) {
    const std::vector<RegionCase> cases = {
        {"us-demo",
         "0001",
         TDetailPage::SubmissionInfo,
         "",
         {{"CompanyName", "Halvern Therapeutics, Inc."}, {"SequenceNumber", "0001"}, {"ApplicationNumber", "219876"}},
         {},
         {}},
        {"regional/tw-app",
         "0001",
         TDetailPage::SubmissionInfo,
         "",
         {{"CompanyName", "Formosa Pharma"}, {"ApplicationType", "NDA"}, {"SubmissionType", "Original Application"}},
         {},
         {}},
        {"regional/ca-app",
         "0001",
         TDetailPage::CASubmission,
         "",
         {{"CAApplicant", "Maple Pharma Inc."},
          {"CAProductName", "Zorvanta"},
          {"CADescription", "Response to clarification request"},
          {"CASubmissionDate", ""}},
         {},
         {S("CASubmissionDate")}},
        {"regional/jp-app", "0001", TDetailPage::JPHeader, "", {}, {}, {}},
        {"eu-demo",
         "0001",
         TDetailPage::Envelopes,
         "gbEU",
         {{"EUApplicant", "Norbridge Pharma B.V."}, {"EUSequence", "0001"}, {"EURelatedSequences", "0000"}},
         {S("ema - European Medicines Agency")},
         {S("EUAtc")}},
        {"regional/ch-app",
         "0001",
         TDetailPage::Envelopes,
         "gbCH",
         {{"CHApplicant", "Norbridge AG"},
          {"CHAgencyName", "CH-Swissmedic"},
          {"CHApplication", "65745"},
          {"CHSubmissionType", "New Application - New Active Substance, Variation Type II"},
          {"CHDescription", "Neuzulassung"}},
         {},
         {}},
        {"regional/gc-app",
         "0001",
         TDetailPage::GCSubmission,
         "",
         {{"GCApplicant", "Gulf Pharma"},
          {"GCAgencyCode", "SA-SFDA"},
          {"GCSequence", "0001"},
          {"GCDescription", "Initial application"}},
         {},
         {}},
        {"regional/za-app",
         "0001",
         TDetailPage::ZASubmission,
         "",
         {{"ZAApplicant", "Cape Pharma"},
          {"ZAProprietaryName", "Zorvanta 10 mg"},
          {"ZARelatedSequences", "0000"},
          {"ZASubmissionType", "Amendment"}},
         {},
         {}},
    };
    for (const RegionCase& rc : cases) {
        const QString folder = QString::fromUtf8(rc.folder);
        TDmParse dm;
        // "regional/" is 9 characters long, so "regional/tw-app" becomes kFixtures + "tw-app". A
        // plain name such as "us-demo" is looked up under kSamples.
        const QString path =
            folder.startsWith(QLatin1String("regional/")) ? kFixtures + folder.mid(9) : kSamples + folder;
        ASSERT_EQ(dm.OpenDossier(path), btApplication) << rc.folder;
        const TSubmissionInfo* q = sequence(dm, S(rc.sequence));
        ASSERT_NE(q, nullptr) << rc.folder;
        // No envelope index is passed here, unlike in EnvelopeEdgeCases.
        const TDetailContent c = GetSequenceDetail(dm.UserSettings, *q);
        // An ASSERT failure ends the whole test, so a broken region hides the checks of every
        // region listed after it.
        ASSERT_EQ(c.Pages.size(), 1u) << rc.folder;
        EXPECT_EQ(c.Pages.front(), rc.page) << rc.folder;
        EXPECT_EQ(c.FrontGroup, S(rc.frontGroup)) << rc.folder;
        for (const auto& [field, value] : rc.fields) {
            EXPECT_TRUE(fieldIsOnPages(c, S(field))) << rc.folder << " " << field;
            // value() returns an empty QString for a missing key. The Canadian pair
            // {"CASubmissionDate", ""} therefore passes whether the key is absent or filled with
            // empty text.
            EXPECT_EQ(c.Values.value(S(field)), S(value)) << rc.folder << " " << field;
        }
        // This is the reverse of the loop above: a value whose key no page designs would be
        // dropped by the window, so it fails the test.
        for (auto it = c.Values.cbegin(); it != c.Values.cend(); ++it)
            EXPECT_TRUE(fieldIsOnPages(c, it.key())) << rc.folder << " fills unknown field " << it.key().toStdString();
        if (!rc.countries.isEmpty()) {
            EXPECT_EQ(c.Countries, rc.countries) << rc.folder;
        }
        EXPECT_EQ(c.HiddenFields, rc.hidden) << rc.folder;
    }
}

// The tables are checked per row, because neither region's values list can hold repeated product
// or efficacy entries.
TEST(Properties, SwissAndSouthAfricanTables) {
    TDmParse ch;
    ASSERT_EQ(ch.OpenDossier(kFixtures + S("ch-app")), btApplication);
    const TDetailContent c = GetSequenceDetail(ch.UserSettings, *sequence(ch, S("0001")));
    ASSERT_EQ(c.Tables.value(S("CHGalenicForms")).Rows.size(), 1u);
    EXPECT_EQ(c.Tables.value(S("CHGalenicForms")).Rows[0],
              QStringList({S("Filmtabletten"), S("65745001"), S("Filmtabletten")}));

    TDmParse za;
    ASSERT_EQ(za.OpenDossier(kFixtures + S("za-app")), btApplication);
    const TDetailContent z = GetSequenceDetail(za.UserSettings, *sequence(za, S("0001")));
    ASSERT_EQ(z.Tables.value(S("ZAEfficacies")).Rows.size(), 1u);
    // Only the column count and a non-empty second cell are fixed, not the exact text of the
    // efficacy row.
    EXPECT_EQ(z.Tables.value(S("ZAEfficacies")).Rows[0].size(), 2);
    EXPECT_FALSE(z.Tables.value(S("ZAEfficacies")).Rows[0].at(1).isEmpty());
}

TEST(Properties, EnvelopeEdgeCases) {
    TDmParse dm;
    // EU without envelopes: "<none>" and only the submission number.
    TSubmissionInfo* eu = AddModelSequence(dm, S("0007"), S("eu"));
    TDetailContent c = GetSequenceDetail(dm.UserSettings, *eu);
    EXPECT_EQ(c.Countries, QStringList{S("<none>")});
    EXPECT_EQ(c.Values.size(), 1);
    EXPECT_EQ(c.Values.value(S("EUSubmissionNumber")), S("0007"));

    // Two envelopes: the selected one fills the fields.
    for (const char* country : {"de", "fr"}) {
        auto e = std::make_unique<TEuEnvelope>();
        e->Country = S(country);
        e->Applicant = S("Applicant ") + S(country);
        e->TrackingNumbers = {S("T1"), S("T2")};
        eu->EuEnvelopeList.push_back(std::move(e));
    }
    // Index 1 picks the second envelope, "fr". Countries still lists both envelopes, each entry
    // starting with the code and " - ".
    c = GetSequenceDetail(dm.UserSettings, *eu, 1);
    EXPECT_EQ(c.CountryIndex, 1);
    EXPECT_EQ(c.Countries.size(), 2);
    EXPECT_TRUE(c.Countries.at(0).startsWith(S("de - ")));
    EXPECT_EQ(c.Values.value(S("EUApplicant")), S("Applicant fr"));
    // Only the first of the two tracking numbers is shown.
    EXPECT_EQ(c.Values.value(S("EUTrackingNumber")), S("T1"));
    // Index 9 is past the two envelopes, and the result falls back to the first envelope, "de".
    EXPECT_EQ(GetSequenceDetail(dm.UserSettings, *eu, 9).Values.value(S("EUApplicant")), S("Applicant de"));

    // Swiss paragraph 13: the LTP value before backbone 1.2, TPA from 1.2 on.
    TSubmissionInfo* ch = AddModelSequence(dm, S("0008"), S("ch"));
    auto e = std::make_unique<TCHEnvelope>();
    e->Paragraph13Ltp = S("ltp");
    e->Paragraph13Tpa = S("tpa");
    ch->CHEnvelopeList.push_back(std::move(e));
    // The version is compared as a version, not as equal text. "1.1" gives the LTP value, while
    // "1.2" and "1.3" both give the TPA value.
    for (const auto& [version, expected] : {std::pair{"1.1", "ltp"}, {"1.2", "tpa"}, {"1.3", "tpa"}}) {
        ch->DTDVersion = S(version);
        EXPECT_EQ(GetSequenceDetail(dm.UserSettings, *ch).Values.value(S("CHParagraph13")), S(expected)) << version;
    }

    // GC without envelopes: "<none>" from the language and only the sequence number.
    TSubmissionInfo* gc = AddModelSequence(dm, S("0009"), S("gc"));
    c = GetSequenceDetail(dm.UserSettings, *gc);
    ASSERT_EQ(c.Countries.size(), 1);
    // The placeholder text comes from the language file, so only its angle brackets are fixed.
    EXPECT_TRUE(c.Countries.at(0).startsWith(QLatin1Char('<')) && c.Countries.at(0).endsWith(QLatin1Char('>')));
    EXPECT_EQ(c.Values.value(S("GCSequence")), S("0009"));

    // Canada: a header other than 2.2 shows the date and hides the description.
    TSubmissionInfo* ca = AddModelSequence(dm, S("0010"), S("ca"));
    // A Canadian header version other than 2.2 fills CASubmissionDate and hides CADescription.
    // This is the reverse of the 2.2 sample in SequencePageOfEveryRegion.
    ca->M1DTDVersion = S("1.0");
    ca->SubmissionDate = S("2013-01-12");
    ca->SequenceDescription = S("desc");
    c = GetSequenceDetail(dm.UserSettings, *ca);
    EXPECT_EQ(c.Values.value(S("CASubmissionDate")), S("2013-01-12"));
    EXPECT_EQ(c.Values.value(S("CADescription")), QString());
    EXPECT_EQ(c.HiddenFields, QStringList{S("CADescription")});

    // An unknown region shows nothing.
    TSubmissionInfo* xx = AddModelSequence(dm, S("0011"), S("xx"));
    // Region "xx" matches no page, so the window has nothing to show.
    EXPECT_TRUE(GetSequenceDetail(dm.UserSettings, *xx).Pages.empty());
}

// Sizes up to and including 1024 stay in bytes, with a thousands separator. Larger sizes are
// divided by 1024 with one decimal: 1025/1024 gives "1.0 KB" and 1536/1024 gives "1.5 KB". 1048576
// is still "1024.0 KB", and MB starts one byte later; 5*1048576/2 = 2621440 gives "2.5 MB".
TEST(Properties, FileSizeTexts) {
    const struct {
        qint64 size;
        const char* text;
    } cases[] = {{0, "0 Bytes"},   {12, "12 Bytes"},       {1024, "1,024 Bytes"}, {1025, "1.0 KB"},
                 {1536, "1.5 KB"}, {1048576, "1024.0 KB"}, {1048577, "1.0 MB"},   {5 * 1048576 / 2, "2.5 MB"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatFileSizeText(c.size), S(c.text)) << c.size;
}

TEST(Properties, LeafPages) {
    QTemporaryDir dir;
    TDmParse dm;
    TSubmissionInfo* q = AddModelSequence(dm, S("0002"), S("us"));
    // RootPath is taken from this root, trailing slash included, as the check further down shows.
    q->BackboneInfo->BackboneRootUrl = dir.path() + S("/0002/");
    QDir().mkpath(dir.path() + S("/0002/m2"));
    QFile file(dir.path() + S("/0002/m2/present.pdf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A 1536-byte file gives "1.5 KB" in the FileSize field.
    file.write(QByteArray(1536, 'x'));
    file.close();
    TLeafInfo* present = AddModelLeaf(q, S("L1"), S("Present"), S("m2/present.pdf"), S("replace"));
    present->url = dir.path() + S("/0002/m2/present.pdf");
    present->checksum = S("abc");
    // A failed verification status shows the text "Checksum does not match" on the Technical page.
    present->ChecksumVerifyStatus = cvsVerifiedFailed;
    TLeafInfo* missing = AddModelLeaf(q, S("L2"), S("Missing"), S("m2/missing.pdf"));
    missing->url = dir.path() + S("/0002/m2/missing.pdf");
    // The deleted leaf points at a file that exists, yet its FileSize stays empty and FileMissing
    // stays false.
    TLeafInfo* deleted = AddModelLeaf(q, S("L3"), S("Deleted"), S("m2/present.pdf"), S("delete"));
    deleted->url = present->url;

    TLeafDetailInput in;
    in.Leaf = present;
    in.BackboneType = btApplication;
    in.LifecycleStatus = LeafStatus::CurrentReplace;
    TDetailContent c = GetLeafDetail(in);
    EXPECT_EQ(c.Pages, (std::vector<TDetailPage>{TDetailPage::LeafDocument, TDetailPage::Technical}));
    // The caption ends with the sequence number and the leaf ID.
    EXPECT_TRUE(c.Caption.endsWith(S(" - 0002: L1")));
    EXPECT_EQ(c.Values.value(S("RootPath")), dir.path() + S("/0002/"));
    EXPECT_EQ(c.Values.value(S("RelativePath")), S("m2/present.pdf"));
    EXPECT_EQ(c.Values.value(S("FileSize")), S("1.5 KB"));
    EXPECT_FALSE(c.FileMissing);
    EXPECT_EQ(c.Values.value(S("Operation")), S("replace"));
    EXPECT_EQ(c.Values.value(S("Checksum")), S("abc"));
    EXPECT_EQ(c.Values.value(S("VerifyResult")), S("Checksum does not match"));
    EXPECT_EQ(c.Values.value(S("LifecycleStatus")), S("Current"));

    // The lifecycle button: only in an application, and not for a plain current leaf.
    const struct {
        TBackboneType type;
        unsigned char status;
        bool enabled;
    } buttons[] = {{btApplication, LeafStatus::CurrentReplace, true},
                   {btApplication, LeafStatus::Replaced, true},
                   {btApplication, LeafStatus::Current, false},
                   {btSubmission, LeafStatus::Replaced, false}};
    for (const auto& b : buttons) {
        in.BackboneType = b.type;
        in.LifecycleStatus = b.status;
        EXPECT_EQ(GetLeafDetail(in).LifecycleButtonEnabled, b.enabled) << int(b.type) << " " << int(b.status);
    }

    in.Leaf = missing;
    c = GetLeafDetail(in);
    EXPECT_TRUE(c.FileMissing);
    EXPECT_EQ(c.Values.value(S("FileSize")), S("File not found"));

    in.Leaf = deleted;
    c = GetLeafDetail(in);
    EXPECT_FALSE(c.FileMissing);
    EXPECT_EQ(c.Values.value(S("FileSize")), QString());
    EXPECT_EQ(c.Values.value(S("LifecycleStatus")), S("N/A"));

    // File mode: the path below the opened folder.
    TLeafDetailInput file_;
    // File mode sets no Leaf, only a file path and the opened folder. The lifecycle button is then
    // hidden.
    file_.FilePath = present->url;
    file_.BackbonePath = dir.path();
    c = GetLeafDetail(file_);
    EXPECT_EQ(c.Values.value(S("RootPath")), dir.path() + S("/"));
    // The relative path is the file path minus the opened folder and a slash: dir +
    // "/0002/m2/present.pdf" gives "0002/m2/present.pdf".
    EXPECT_EQ(c.Values.value(S("RelativePath")), S("0002/m2/present.pdf"));
    EXPECT_EQ(c.Values.value(S("FileSize")), S("1.5 KB"));
    EXPECT_FALSE(c.LifecycleButtonVisible);
}

TEST(Properties, StudyAndSectionRows) {
    TSTFLeafInfo stf;
    stf.STFStudyID = S("ST-1");
    stf.STFTitle = S("A study");
    // A category triple holds name, info type and value. It becomes the two-cell row {"species",
    // "[ich] rat"}.
    stf.STFCategoryList = {{S("species"), S("ich"), S("rat")}};
    auto doc = std::make_unique<TSTFDocContent>();
    auto tag = std::make_unique<TSTFFileTag>();
    tag->Name = S("file-tag");
    tag->InfoType = S("ich");
    tag->Value = S("study-report");
    doc->STFFileTagList.push_back(std::move(tag));
    stf.STFDocContentList.push_back(std::move(doc));

    const TStudyDetail d = GetStudyDetail(stf);
    EXPECT_EQ(d.StudyNumber, S("ST-1"));
    // Row 1 holds the category, and row 0 is not checked here.
    ASSERT_EQ(d.Rows.size(), 2u);
    EXPECT_EQ(d.Rows[1], QStringList({S("species"), S("[ich] rat")}));

    TLeafInfo leaf;
    leaf.ID = S("X");
    TLeafDetailInput in;
    in.Leaf = &leaf;
    in.Study = &stf;
    // Index 0 picks the first document content, whose file tags fill the StudyTags table. The
    // StudyLeaf page comes last.
    in.StudyDocContentIndex = 0;
    const TDetailContent c = GetLeafDetail(in);
    ASSERT_EQ(c.Pages.back(), TDetailPage::StudyLeaf);
    EXPECT_EQ(c.Values.value(S("StudyID")), S("ST-1"));
    EXPECT_EQ(c.Tables.value(S("StudyTags")).Rows,
              (std::vector<QStringList>{{S("file-tag"), S("ich"), S("study-report")}}));

    TSectionInfo section;
    section.FriendlyName = S("3.2.P Drug Product");
    section.PropertyValueObjectList.push_back({S("product-name"), S("Product Name"), S("Zorvanta")});
    // The section row shows the property's display name, "Product Name", and its value. The key
    // "product-name" is not shown. Row 0 is not checked.
    const TSectionDetail s = GetSectionDetail(section);
    EXPECT_EQ(s.Title, S("3.2.P Drug Product"));
    ASSERT_EQ(s.Rows.size(), 2u);
    EXPECT_EQ(s.Rows[1], QStringList({S("Product Name"), S("Zorvanta")}));
}

// Maps each node type to the properties window it opens, and checks which sequence or file that
// window then shows.
TEST(Properties, WindowOfEachNodeKind) {
    TSubmissionInfo q;
    TSectionInfo m1;
    // Only an M1 section that carries SubmInfo opens the sequence window. A plain section opens
    // the section window.
    m1.IsM1SectionNode = true;
    m1.SubmInfo = &q;
    TSectionInfo plain;
    TLeafInfo leaf;
    TPhysicsFileInfo file{S("/d/f.pdf"), S("f.pdf")};
    const struct {
        TNodeType type;
        TSectionInfo* section;
        bool substitute;
        TPropertiesKind kind;
    } cases[] = {{ntApplication, nullptr, false, TPropertiesKind::Chronology},
                 {ntSubmission, nullptr, false, TPropertiesKind::Sequence},
                 {ntSection, &m1, false, TPropertiesKind::Sequence},
                 {ntSection, &plain, false, TPropertiesKind::Section},
                 {ntLeaf, nullptr, false, TPropertiesKind::Leaf},
                 {ntLeaf, nullptr, true, TPropertiesKind::File},
                 {ntPhysicsFile, nullptr, false, TPropertiesKind::File},
                 {ntSTFLeaf, nullptr, false, TPropertiesKind::None},
                 {ntCategory, nullptr, false, TPropertiesKind::None}};
    // Every node gets all its pointers set, so only NodeType, SectionInfo and NotLeafInfo decide
    // the window kind.
    for (const auto& c : cases) {
        TItemNodeInfo node;
        node.NodeType = c.type;
        node.SubmInfo = &q;
        node.SectionInfo = c.section;
        node.LeafInfo = &leaf;
        node.PhysicsFileInfo = &file;
        // A non-empty NotLeafInfo turns a leaf node into a file window for that path, instead of
        // the one in PhysicsFileInfo.
        if (c.substitute)
            node.NotLeafInfo = S("/d/other.pdf");
        const TPropertiesTarget t = ResolvePropertiesTarget(node);
        EXPECT_EQ(t.Kind, c.kind) << int(c.type);
        if (c.kind == TPropertiesKind::Sequence) {
            EXPECT_EQ(t.Sequence, &q);
        }
        if (c.kind == TPropertiesKind::File) {
            EXPECT_EQ(t.FilePath, c.substitute ? S("/d/other.pdf") : S("/d/f.pdf"));
        }
    }
}

} // namespace
