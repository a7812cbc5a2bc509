// Regional data of whole dossiers read by the real reader: the region fixtures, the demo dossiers
// and the public EU samples (skipped when that folder is absent).

#include "app/inifile.h"
#include "app/xmlutil.h"
#include "model/dmparse.h"
#include "model/lifecycle.h"
#include "model/regions.h"
#include "regional/admintypes.h"
#include "regional/captions.h"
#include "regional/metadata.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Opens dossier folders with TDmParse::OpenDossier and checks what the reader took from each
// region's header or envelope: the region, identifiers, the applicant, the application caption and
// the per-sequence captions from GetFormatSubmissionCaption. Several tests then build the metadata
// branch with BuildMetadataBranch, using the region's label file and an identity translator so
// that keys such as str.metadata show up unchanged, and compare the branch as indented lines. One
// test also builds the current view and walks its regional XML with small libxml2 helpers. Each
// test owns its own TDmParse, so tests share no state. The public samples skip the whole test when
// their folder is absent, and skip any single sample folder that is missing.
QString S(const char* s) { return QString::fromUtf8(s); }

// Each root comes from a build-time macro and ends in a slash, because tests append a bare folder
// name such as "ch-app" to it.
const QString kFixtures = QStringLiteral(QUELLON_FIXTURES_DIR "/regional/");
const QString kSamples = QStringLiteral(QUELLON_SOURCE_DIR "/samples/");
// This root lies one level above the source tree, so the only test that uses it checks that the
// folder exists before reading.
const QString kPublic = QStringLiteral(QUELLON_SOURCE_DIR "/../shared/ectd-samples/eu/");

// The captions of an opened application, newest sequence first.
QStringList captions(const TDmParse& dm) {
    QStringList out;
    // Each caption is built from the parser's UserSettings and one submission, in the order
    // GetSubmissionByIndex returns them.
    for (int i = 0; i < dm.ApplicationInfo->GetSubmissionCount(); ++i)
        out << GetFormatSubmissionCaption(dm.UserSettings, *dm.ApplicationInfo->GetSubmissionByIndex(i));
    return out;
}

// The count check is non-fatal, so a wrong count is reported and the first submission is still
// returned; the single-sequence fixtures rely on this helper.
const TSubmissionInfo& only(const TDmParse& dm) {
    EXPECT_EQ(dm.ApplicationInfo->GetSubmissionCount(), 1);
    return *dm.ApplicationInfo->GetSubmissionByIndex(0);
}

// The expected application caption here equals the first five characters of the galenic form's
// number, not the folder name.
TEST(RegionalDossiers, SwissEnvelopeThroughTheInstalledMapping) {
    TDmParse dm;
    ASSERT_EQ(dm.OpenDossier(kFixtures + S("ch-app")), btApplication);
    const TSubmissionInfo& q = only(dm);
    EXPECT_EQ(q.Region, Regions::CH);
    ASSERT_EQ(q.CHEnvelopeList.size(), 1u);
    const TCHEnvelope& e = *q.CHEnvelopeList[0];
    EXPECT_EQ(e.Agency, S("CH-Swissmedic"));
    ASSERT_EQ(e.GalenicForms.size(), 1u);
    EXPECT_EQ(e.GalenicForms[0]->SwissmedicNumber, S("65745001"));
    EXPECT_EQ(q.Applicant, S("Norbridge AG"));
    EXPECT_EQ(dm.ApplicationInfo->Caption, S("65745"));
    EXPECT_EQ(captions(dm),
              QStringList({S("0001 <New Application - New Active Substance, Variation Type II>")}));
}

// Each dossier gets its own parser, so the Gulf and South African checks cannot affect each other.
TEST(RegionalDossiers, GulfAndSouthAfricanEnvelopes) {
    TDmParse gc;
    ASSERT_EQ(gc.OpenDossier(kFixtures + S("gc-app")), btApplication);
    EXPECT_EQ(only(gc).Region, Regions::GC);
    EXPECT_EQ(only(gc).GCEnvelopeList.size(), 1u);
    EXPECT_EQ(gc.ApplicationInfo->Caption, S("SA-0042"));
    EXPECT_EQ(captions(gc), QStringList({S("0001 <New Application - Generic>")}));

    // Apart from the region, the South African check also reaches into the envelope's submission
    // type down to its single efficacy entry.
    TDmParse za;
    ASSERT_EQ(za.OpenDossier(kFixtures + S("za-app")), btApplication);
    const TSubmissionInfo& q = only(za);
    EXPECT_EQ(q.Region, Regions::ZA);
    ASSERT_EQ(q.ZAEnvelopeList.size(), 1u);
    ASSERT_EQ(q.ZAEnvelopeList[0]->ZASubmissionType.Efficacies.size(), 1u);
    EXPECT_EQ(q.ZAEnvelopeList[0]->ZASubmissionType.Efficacies[0]->DataType, S("clinical"));
    EXPECT_EQ(za.ApplicationInfo->Caption, S("ZA-0042"));
    EXPECT_EQ(captions(za), QStringList({S("0001 <Amendment>")}));
}

TEST(RegionalDossiers, CanadianHeaderOfVersion22) {
    TDmParse dm;
    ASSERT_EQ(dm.OpenDossier(kFixtures + S("ca-app")), btApplication);
    const TSubmissionInfo& q = only(dm);
    EXPECT_EQ(q.Region, Regions::CA);
    EXPECT_EQ(q.M1DTDVersion, S("2.2"));
    EXPECT_EQ(q.CAAdmin->DossierIdentifier, S("e123456"));
    EXPECT_EQ(q.CAAdmin->RegulatoryActivityLead, S("Pharmaceutical"));
    // No application number in a Canadian header: the folder name stands in.
    EXPECT_EQ(q.ApplicationNumber, S("ca-app"));
    // The application caption follows the admin header's dossier identifier, even though
    // ApplicationNumber falls back to the folder name.
    EXPECT_EQ(dm.ApplicationInfo->Caption, S("e123456"));
    EXPECT_EQ(captions(dm), QStringList({S("0001 <Nds>(Response to clarification request)")}));
}

TEST(RegionalDossiers, TaiwaneseHeaderTakesTheSequencesNumbers) {
    TDmParse dm;
    ASSERT_EQ(dm.OpenDossier(kFixtures + S("tw-app")), btApplication);
    const TSubmissionInfo& q = only(dm);
    EXPECT_EQ(q.Region, Regions::TW);
    EXPECT_EQ(q.TWSubmInfo->CompanyName, S("Formosa Pharma"));
    // The header's own numbers give way to the sequence's after reading.
    EXPECT_EQ(q.TWSubmInfo->ApplicationNum, S("tw-app"));
    EXPECT_EQ(q.TWSubmInfo->SequenceNum, S("0001"));
    EXPECT_EQ(dm.ApplicationInfo->Caption, S("tw-app"));
    EXPECT_EQ(captions(dm), QStringList({S("0001 <Original Application>")}));
    // The older layout has no envelope: its header stays the metadata branch.
    EXPECT_TRUE(q.TWEnvelopeList.empty());
    // The label file is per region; a load failure is fatal because the branch below cannot be
    // labelled without it.
    TIniFile labels;
    ASSERT_TRUE(labels.Load(MetadataLabelFileName(Regions::TW)));
    // The identity translator returns each key as given, so translated captions appear as raw
    // keys, e.g. "TW str.admin.info".
    const std::optional<TMetadataNode> branch = BuildMetadataBranch(q, labels, [](const QString& k) { return k; });
    ASSERT_TRUE(branch);
    // A single child means the header is the only metadata section for this older layout.
    ASSERT_EQ(branch->Children.size(), 1u);
    EXPECT_EQ(branch->Children[0].DisplayText, S("TW str.admin.info"));
    ASSERT_FALSE(branch->Children[0].Children.empty());
    EXPECT_EQ(branch->Children[0].Children[0].DisplayText, S("Company name: Formosa Pharma"));
}

// The metadata branch as indented display texts, two blanks a level.
void flatten(const TMetadataNode& n, int depth, QStringList& out) {
    // The listing is pre-order, so each node comes before its children; at depth 3 the prefix is
    // six blanks.
    out << QString(depth * 2, QLatin1Char(' ')) + n.DisplayText;
    for (const TMetadataNode& c : n.Children)
        flatten(c, depth + 1, out);
}

// Filters ItemNodeInfoList to section nodes in list order and keeps their composite names, which
// carry number and title, e.g. "1.3.1 Labeling".
QStringList sectionTitles(const TSubmissionInfo& q) {
    QStringList out;
    for (const auto& r : q.ItemNodeInfoList)
        if (r->NodeType == ntSection)
            out << r->SectionInfo->CompositeName;
    return out;
}

// Only direct element children are named; text and comment nodes are skipped, and a null node
// gives an empty string.
QString childNames(const xmlNode* n) {
    QStringList names;
    for (const xmlNode* c = n ? n->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            names << qx::name(c);
    return names.join(QLatin1Char(' '));
}

// Follows a path of element names and takes the first matching child at each step. If a step finds
// nothing, n becomes null, every later step stays null, and the result is null.
xmlNode* descend(xmlNode* n, const QStringList& names) {
    for (const QString& name : names) {
        xmlNode* next = nullptr;
        for (xmlNode* c = n ? n->children : nullptr; c && !next; c = c->next)
            if (c->type == XML_ELEMENT_NODE && qx::name(c) == name)
                next = c;
        n = next;
    }
    return n;
}

// Leaves below n as "id" or "id(nested leaves)".
QString leafTree(const xmlNode* n) {
    QStringList out;
    // Only elements named leaf are listed or recursed into; leaves under other elements are not
    // reached.
    for (const xmlNode* c = n ? n->children : nullptr; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE || qx::name(c) != QLatin1String("leaf"))
            continue;
        // Recursion builds the bracketed part: a leaf with ID tw1-chilab holding a leaf tw0-chilab
        // gives "tw1-chilab(tw0-chilab)", and sibling leaves are joined by spaces.
        const QString nested = leafTree(c);
        out << qx::attr(c, "ID") + (nested.isEmpty() ? QString() : QLatin1Char('(') + nested + QLatin1Char(')'));
    }
    return out.join(QLatin1Char(' '));
}

TEST(RegionalDossiers, Taiwanese20EnvelopeCaptionsMetadataAndSections) {
    TDmParse dm;
    ASSERT_EQ(dm.OpenDossier(kFixtures + S("tw2-app")), btApplication);
    ASSERT_EQ(dm.ApplicationInfo->GetSubmissionCount(), 2);
    EXPECT_EQ(dm.ApplicationInfo->Region, Regions::TW);
    // Looking sequences up by number keeps the checks independent of the order in which
    // submissions are stored.
    const TSubmissionInfo* first = dm.ApplicationInfo->GetSubmissionBySequenceNum(S("0000"));
    const TSubmissionInfo* second = dm.ApplicationInfo->GetSubmissionBySequenceNum(S("0001"));
    ASSERT_TRUE(first && second);
    // The application number and applicant must match across both sequences, since each carries
    // its own envelope.
    for (const TSubmissionInfo* q : {first, second}) {
        EXPECT_EQ(q->Region, Regions::TW);
        ASSERT_EQ(q->TWEnvelopeList.size(), 1u);
        EXPECT_EQ(q->ApplicationNumber, S("TW-2026-000123"));
        EXPECT_EQ(q->Applicant, S("Formosa Pharma Co., Ltd."));
    }
    EXPECT_EQ(dm.ApplicationInfo->Caption, S("TW-2026-000123"));
    // The list is newest first, so 0001 comes before 0000.
    EXPECT_EQ(captions(dm), QStringList({S("0001 <New Drugs Application, New, Response>(Response to the labeling "
                                           "questions)"),
                                         S("0000 <New Drugs Application, New, Initial>(Initial application)")}));

    // Sections carry the agency's numbers and titles.
    EXPECT_EQ(sectionTitles(*first),
              QStringList({S("Module 1 Taiwan Regional Information"), S("1.1 Official Letter and Document"),
                           S("1.1.1 Application Form / Official Letter / Response Letter"),
                           S("1.3 Labeling and Artwork"), S("1.3.1 Labeling"), S("1.3.1.1 Chinese Labeling")}));

    TIniFile labels;
    ASSERT_TRUE(labels.Load(MetadataLabelFileName(Regions::TW)));
    // The metadata is taken from sequence 0000, the one whose envelope starts the application.
    const std::optional<TMetadataNode> branch = BuildMetadataBranch(*first, labels, [](const QString& k) { return k; });
    ASSERT_TRUE(branch);
    QStringList shown;
    flatten(*branch, 0, shown);
    // On failure, the actual lines are streamed one per line so the differing entry is easy to
    // find.
    EXPECT_EQ(shown, QStringList({
                         S("str.metadata"),
                         S("  TW str.envelope"),
                         S("    Identifier: 3f1c9a4e-5b2d-4c8e-9a71-0d2e6b4f8c13"),
                         S("    Submission type (tier 1): import"),
                         S("    Submission type (tier 2): new-drugs-application"),
                         S("    Submission type (tier 3): prescription"),
                         S("    Submission type (tier 4): new-chemical-entity"),
                         S("    Submission objective: new"),
                         S("    Submission unit: initial"),
                         S("    Applicant"),
                         S("      Name: Formosa Pharma Co., Ltd."),
                         S("      Corporate certification authority: Taipei City Government"),
                         S("      Phone numbers"),
                         S("        Phone number: +886-2-2345-6789"),
                         S("      Email"),
                         S("        Email: ra@formosa-pharma.example"),
                         S("    Procedure: national"),
                         S("    Invented names"),
                         S("      Invented name"),
                         S("        Name: Zorvanta 50 mg Film-coated Tablets"),
                         S("        Pre-assigned application number: TW-2026-000123"),
                         S("        Codes"),
                         S("          Code: ZV-50"),
                         S("    INNs"),
                         S("      INN: quelarstat"),
                         S("    Sequence: 0000"),
                         S("    Related sequences"),
                         S("      Related sequence: 0000"),
                         S("    Submission description: Initial application"),
                     }))
        << shown.join(S("\n")).toStdString();

    // Current view: the affidavit section of 0001 stands between the sections of 0000, as the
    // agency orders them, and the replaced labeling is nested under its replacement.
    TCurrentViewDocuments view = dm.BuildCurrentViewDocuments();
    // The regional part of the current view is an XML document; the checks start from its root
    // element.
    xmlNode* regional = qx::root(view.Regional.get());
    ASSERT_NE(regional, nullptr);
    EXPECT_EQ(childNames(descend(regional, {S("m1-tw")})), S("m1-1-offdoc m1-2-affi m1-3-labart"));
    // The path ends at the Chinese labeling section, where the replacing leaf must hold the leaf
    // it replaced.
    EXPECT_EQ(leafTree(descend(regional, {S("m1-tw"), S("m1-3-labart"), S("m1-3-1-lab"), S("m1-3-1-1-chilab")})),
              S("tw1-chilab(tw0-chilab)"));
}

TEST(RegionalDossiers, JapaneseHeaderWithoutDocId) {
    TDmParse dm;
    ASSERT_EQ(dm.OpenDossier(kFixtures + S("jp-app")), btApplication);
    const TSubmissionInfo& q = only(dm);
    EXPECT_EQ(q.Region, Regions::JP);
    // The expected DocID is the folder name joined to the sequence number, since the header
    // supplies none.
    EXPECT_EQ(q.JPHeader->DocID, S("jp-app-0001"));
    EXPECT_EQ(q.SequenceNumber, S("0001"));
    EXPECT_EQ(q.SubmissionIdentifier, S("Shinsei"));
    EXPECT_EQ(q.Applicant, S("Kabushiki Kaisha"));
    EXPECT_EQ(dm.ApplicationInfo->Caption, S("jp-app-0001"));
    // The sequence caption is the DocID alone, with no bracketed type or description.
    EXPECT_EQ(captions(dm), QStringList({S("jp-app-0001")}));
}

TEST(DemoDossiers, EuropeanCaptionsAndMetadata) {
    TDmParse dm;
    ASSERT_EQ(dm.OpenDossier(kSamples + S("eu-demo")), btApplication);
    EXPECT_EQ(dm.ApplicationInfo->Caption, S("quelarstat"));
    EXPECT_EQ(captions(dm),
              QStringList({S("0003 <Variation Type II>(Type II variation: update of sections 4.8 and 5.1 of the "
                             "SmPC with long-term data from study ZV-305)"),
                           S("0002 <Marketing Authorisation Application>(Responses to the day 180 list of "
                             "outstanding issues and product information translations)"),
                           S("0001 <Marketing Authorisation Application>(Responses to the day 120 list of "
                             "questions)"),
                           S("0000 <Marketing Authorisation Application>(Initial marketing authorisation "
                             "application for Zorvanta)")}));
    // With four sequences listed newest first, index 2 is sequence 0001.
    const TSubmissionInfo& q = *dm.ApplicationInfo->GetSubmissionByIndex(2);
    ASSERT_EQ(q.EuEnvelopeList.size(), 1u);
    // Module 1 version 3 keeps the tracking numbers in procedure-tracking.
    EXPECT_EQ(q.EuEnvelopeList[0]->TrackingNumbers, QStringList({S("EMEA/H/C/006123")}));
    EXPECT_EQ(q.EuEnvelopeList[0]->SubmissionNumber, S("EMEA/H/C/006123"));

    TIniFile labels;
    ASSERT_TRUE(labels.Load(MetadataLabelFileName(Regions::EU)));
    const std::optional<TMetadataNode> branch =
        BuildMetadataBranch(q, labels, [](const QString& key) { return key; });
    ASSERT_TRUE(branch);
    ASSERT_EQ(branch->Children.size(), 1u);
    // The path is root, then a single regional section, then a single envelope; any extra level
    // would fail these size checks.
    ASSERT_EQ(branch->Children[0].Children.size(), 1u);
    const TMetadataNode& envelope = branch->Children[0].Children[0];
    // The untranslated key is followed by the envelope's agency value.
    EXPECT_EQ(envelope.DisplayText, S("str.envelope: ema"));
    QStringList shown;
    // Only direct children of the envelope are collected, and the checks use contains, so other
    // lines may appear without failing.
    for (const TMetadataNode& n : envelope.Children)
        shown << n.DisplayText;
    EXPECT_TRUE(shown.contains(S("Applicant: Norbridge Pharma B.V."))) << shown.join(S(" | ")).toStdString();
    EXPECT_TRUE(shown.contains(S("Sequence number: 0001"))) << shown.join(S(" | ")).toStdString();
}

TEST(DemoDossiers, UnitedStatesRegional33) {
    TDmParse dm;
    ASSERT_EQ(dm.OpenDossier(kSamples + S("us-demo")), btApplication);
    ASSERT_EQ(dm.ApplicationInfo->GetSubmissionCount(), 4);
    // Index 0 is the newest sequence, 0003, whose admin header supplies the applicant and
    // application fields.
    const TSubmissionInfo& q = *dm.ApplicationInfo->GetSubmissionByIndex(0);
    EXPECT_EQ(q.Region, Regions::US);
    EXPECT_EQ(q.USAdmin->ApplicantInfo.CompanyName, S("Halvern Therapeutics, Inc."));
    EXPECT_EQ(q.ApplicationNumber, S("219876"));
    EXPECT_EQ(q.ApplicationType, S("nda"));
    EXPECT_EQ(dm.ApplicationInfo->Caption, S("219876"));
    EXPECT_EQ(
        captions(dm),
        QStringList({S("0003 <Labeling Supplement, Application>"), S("0002 <Original Application, Amendment>"),
                     S("0001 <Original Application, Amendment>"), S("0000 <Original Application, Application>")}));
    // The amendments belong to the submission that 0000 began; 0003 begins its own.
    for (int i = 0; i < 4; ++i) {
        const TSubmissionInfo& s = *dm.ApplicationInfo->GetSubmissionByIndex(i);
        // Only 0001 and 0002 should name 0000 as related; 0000 and 0003 must have an empty list.
        const QStringList expected =
            s.SequenceNumber == QLatin1String("0001") || s.SequenceNumber == QLatin1String("0002")
                ? QStringList{S("0000")}
                : QStringList();
        // The sequence number is printed with a failure so the mismatched submission can be
        // identified.
        EXPECT_EQ(s.RelatedSeqNumberList, expected) << qPrintable(s.SequenceNumber);
    }
}

TEST(RegionalDossiers, UnitedStatesRegional33CaptionsAndMetadata) {
    TDmParse dm;
    ASSERT_EQ(dm.OpenDossier(kFixtures + S("us33-app")), btApplication);
    ASSERT_EQ(dm.ApplicationInfo->GetSubmissionCount(), 2);
    EXPECT_EQ(dm.ApplicationInfo->Caption, S("123456"));
    EXPECT_EQ(captions(dm), QStringList({S("0001 <Original Application, Amendment>"),
                                         S("0000 <Original Application, Application>")}));

    TIniFile labels;
    ASSERT_TRUE(labels.Load(MetadataLabelFileName(Regions::US)));
    // The lambda builds the branch with identity keys and returns it as indented lines, two blanks
    // per level.
    const auto metadata = [&](const TSubmissionInfo& q) {
        QStringList lines;
        const std::optional<TMetadataNode> branch =
            BuildMetadataBranch(q, labels, [](const QString& key) { return key; });
        // The expectation is non-fatal: a missing branch yields an empty list, and the comparison
        // below then shows the difference.
        EXPECT_TRUE(branch);
        // std::function lets the lambda call itself by capturing its own name by reference; a
        // plain auto lambda could not do this.
        const std::function<void(const TMetadataNode&, int)> walk = [&](const TMetadataNode& n, int depth) {
            lines << QString(depth * 2, QLatin1Char(' ')) + n.DisplayText;
            for (const TMetadataNode& c : n.Children)
                walk(c, depth + 1);
        };
        if (branch)
            walk(*branch, 0);
        return lines;
    };
    // Sequence 0000: the second application is the one holding the files.
    EXPECT_EQ(
        metadata(*dm.ApplicationInfo->GetSubmissionByIndex(1)),
        QStringList({S("str.metadata"), S("  US str.admin.info"), S("    Applicant"),
                     S("      Company name: Brightwater Labs"), S("      Submission date"), S("    Product"),
                     S("      Application number: 123456"), S("    Application"), S("      Application type: nda"),
                     S("      Submission"), S("        Submission Type: original-application"),
                     S("        Submission sub-type: Application"), S("        Sequence number: 0000")}));
    // Sequence 0001: no application is marked, so the first one counts; it names 0000 as its submission.
    EXPECT_EQ(
        metadata(*dm.ApplicationInfo->GetSubmissionByIndex(0)),
        QStringList({S("str.metadata"), S("  US str.admin.info"), S("    Applicant"),
                     S("      Company name: Brightwater Labs"), S("      Submission date"), S("    Product"),
                     S("      Application number: 123456"), S("    Application"), S("      Application type: nda"),
                     S("      Submission"), S("        Submission Type: original-application"),
                     S("        Submission sub-type: Amendment"), S("        Sequence number: 0001"),
                     S("        Related sequence numbers"), S("          Related sequence number: 0000")}));
}

// One expected outcome per public sample folder, stored as UTF-8 literals and converted with S
// when compared.
struct PublicSample {
    const char* folder;
    const char* caption;
    const char* applicationCaption;
    const char* applicationNumber;
};

TEST(PublicEUSamples, CaptionsReadAsAReviewerExpects) {
    if (!QFileInfo(kPublic).isDir())
        GTEST_SKIP() << "public samples not present";
    // The applicationNumber column shows where the reader falls back to the folder name, e.g.
    // "00002", and where the envelope supplies a number.
    const PublicSample samples[] = {
        {"00001", "0001 <Supplemental Information>(RTQ - Validation - Day 0)", "denosumab", "001120"},
        {"00002", "0001 <Supplemental Information>(Validation Response June 2011)", "Aflibercept", "00002"},
        // No inn in the envelope: the folder names the application.
        {"00003", "0000 <Renewal>(Renewal)", "00003", "EMEA/H/C/000554"},
        {"00005",
         "0000 <Initial Marketing Authorisation Application>(Initial Marketing Authorisation Application)",
         "Para-aminosalicylic acid", "00005"},
        {"00018", "0018 <Follow-up Measure>(RMP version 7)", "belatacept", "00018"},
        {"00030", "0030 <Supplemental Information>(Renewal - RSI)", "Pioglitazone hydrochloride", "00030"},
    };
    for (const PublicSample& s : samples) {
        const QString folder = kPublic + QLatin1String(s.folder);
        // A single missing folder is skipped without failing, so a partial copy of the samples
        // still tests what is there.
        if (!QFileInfo(folder).isDir())
            continue;
        TDmParse dm;
        // The folder name is streamed with every check, so a failure names the sample that caused
        // it.
        ASSERT_EQ(dm.OpenDossier(folder), btApplication) << s.folder;
        ASSERT_EQ(dm.ApplicationInfo->GetSubmissionCount(), 1) << s.folder;
        const TSubmissionInfo& q = *dm.ApplicationInfo->GetSubmissionByIndex(0);
        EXPECT_EQ(q.Region, Regions::EU) << s.folder;
        EXPECT_EQ(GetFormatSubmissionCaption(dm.UserSettings, q), S(s.caption)) << s.folder;
        // The application caption is trimmed before comparison, so surrounding whitespace in the
        // source value is ignored.
        EXPECT_EQ(dm.ApplicationInfo->Caption.trimmed(), S(s.applicationCaption)) << s.folder;
        EXPECT_EQ(q.ApplicationNumber, S(s.applicationNumber)) << s.folder;
    }
}

} // namespace
