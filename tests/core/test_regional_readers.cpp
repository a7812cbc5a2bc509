// Readers of the administrative blocks: US admin, EU envelopes, CA/TW/JP headers.

#include "app/settings.h"
#include "app/xmlutil.h"
#include "model/model.h"
#include "regional/admintypes.h"
#include "regional/regionalparts.h"
#include "regional/regionalreaders.h"

#include <gtest/gtest.h>

namespace {

// A parsed snippet; the root is the element handed to a reader.
struct Xml {
    qx::DocPtr doc;
    explicit Xml(const QByteArray& text) {
        qx::ParseResult r = qx::parseMemory(text);
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        doc = std::move(r.doc);
    }
    xmlNode* root() const { return qx::root(doc.get()); }
    xmlNode* first() const { return qx::firstElementChild(root()); }
};

QString S(const char* s) { return QString::fromUtf8(s); }

// ---- US ----

struct DateShape {
    const char* name;
    const char* dateOfSubmission;
    const char* value;
    const char* format;
};

class USDateShape : public ::testing::TestWithParam<DateShape> {};

TEST_P(USDateShape, OnlyALoneDateElementGivesTheDate) {
    const DateShape& c = GetParam();
    const QByteArray xml = QByteArray("<admin><applicant-info>") + c.dateOfSubmission + "</applicant-info></admin>";
    Xml x(xml);
    TSubmissionInfo q;
    q.SubmissionDate = S("stale");
    ParseUSAdminInfo(x.root(), &q);
    EXPECT_EQ(q.SubmissionDate, S(c.value));
    EXPECT_EQ(q.USAdmin->ApplicantInfo.SubmissionDate.DateValue, S(c.value));
    EXPECT_EQ(q.USAdmin->ApplicantInfo.SubmissionDate.DateFormat, S(c.format));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, USDateShape,
    ::testing::Values(
        DateShape{"date_with_format", "<date-of-submission><date format=\"yyyymmdd\">20130112</date></date-of-submission>",
                  "20130112", "yyyymmdd"},
        DateShape{"date_without_format", "<date-of-submission><date>20130112</date></date-of-submission>", "20130112",
                  ""},
        DateShape{"blanks_and_comment_around_the_date",
                  "<date-of-submission>\n  <!-- c --><date format=\"x\">20130112</date>\n</date-of-submission>",
                  "20130112", "x"},
        DateShape{"two_elements", "<date-of-submission><date>20130112</date><date>20130113</date></date-of-submission>",
                  "", ""},
        DateShape{"other_name", "<date-of-submission><day>20130112</day></date-of-submission>", "", ""},
        DateShape{"no_child", "<date-of-submission/>", "", ""},
        DateShape{"text_beside_the_date", "<date-of-submission>on <date>20130112</date></date-of-submission>", "",
                  ""},
        DateShape{"later_malformed_one_clears_the_date",
                  "<date-of-submission><date>20130112</date></date-of-submission><date-of-submission/>", "", ""}),
    [](const ::testing::TestParamInfo<DateShape>& i) { return std::string(i.param.name); });

TEST(USAdmin, ReadsBlocksInOrderLastSingleValueWinsListsKeepAll) {
    Xml x(R"(<admin>
      <applicant-info><company-name>First Co</company-name><company-name>Second Co</company-name></applicant-info>
      <product-description>
        <application-number>111</application-number>
        <prod-name type="proprietary">Zorvanta</prod-name>
        <prod-name>quelarstat</prod-name>
        <application-number>222</application-number>
      </product-description>
      <application-information application-type="nda">
        <submission submission-type="labeling-supplement">
          <sequence-number>0007</sequence-number>
          <related-sequence-number>0003</related-sequence-number>
          <related-sequence-number>0003</related-sequence-number>
          <related-sequence-number>0005</related-sequence-number>
        </submission>
      </application-information>
      <sequence-number>9999</sequence-number>
      <unknown-block><company-name>Ignored</company-name></unknown-block>
    </admin>)");
    TSubmissionInfo q;
    q.SequenceNumber = S("0004"); // from the folder name
    ParseUSAdminInfo(x.root(), &q);

    EXPECT_EQ(q.CompanyName, S("Second Co"));
    EXPECT_EQ(q.USAdmin->ApplicantInfo.CompanyName, S("Second Co"));
    EXPECT_EQ(q.ApplicationNumber, S("222"));
    EXPECT_EQ(q.USAdmin->ProductDescription.ApplicationNumber, S("222"));
    ASSERT_EQ(q.ProductNameList.size(), 2u);
    EXPECT_EQ(q.ProductNameList[0].ProdName, S("Zorvanta"));
    EXPECT_EQ(q.ProductNameList[0].ProdType, S("proprietary"));
    EXPECT_EQ(q.ProductNameList[1].ProdName, S("quelarstat"));
    EXPECT_EQ(q.ProductNameList[1].ProdType, S(""));
    ASSERT_EQ(q.USAdmin->ProductDescription.ProdNames.size(), 2u);
    EXPECT_EQ(q.USAdmin->ProductDescription.ProdNames[0]->ProdType, S("proprietary"));
    EXPECT_EQ(q.USAdmin->ProductDescription.ProdNames[1]->ProdName, S("quelarstat"));
    EXPECT_EQ(q.ApplicationType, S("nda"));
    EXPECT_EQ(q.USAdmin->ApplicationInformation.ApplicationType, S("nda"));
    EXPECT_EQ(q.SubmissionType, S("labeling-supplement"));
    EXPECT_EQ(q.USAdmin->ApplicationInformation.Submission.SubmissionType, S("labeling-supplement"));
    // Only the sequence number inside submission replaces the folder's.
    EXPECT_EQ(q.SequenceNumber, S("0007"));
    EXPECT_EQ(q.USAdmin->ApplicationInformation.Submission.SequenceNumber, S("0007"));
    const QStringList related = {S("0003"), S("0003"), S("0005")};
    EXPECT_EQ(q.RelatedSeqNumberList, related);
    EXPECT_EQ(q.USAdmin->ApplicationInformation.Submission.RelatedSequenceNumbers, related);
}

TEST(USAdmin, ApplicationTypeIsOnlyTakenWhileVisitingChildren) {
    struct Case {
        const char* block;
        const char* type;
    } cases[] = {
        {"<application-information application-type=\"nda\"/>", ""},
        {"<application-information><submission/></application-information>", ""},
        {"<application-information application-type=\"bla\"><other/></application-information>", "bla"},
    };
    for (const Case& c : cases) {
        Xml x(QByteArray("<admin>") + c.block + "</admin>");
        TSubmissionInfo q;
        ParseUSAdminInfo(x.root(), &q);
        EXPECT_EQ(q.ApplicationType, S(c.type)) << c.block;
        EXPECT_EQ(q.USAdmin->ApplicationInformation.ApplicationType, S(c.type)) << c.block;
    }
}

// ---- US regional 3.3 ----

namespace {

// The code table as the settings hold it, with one code of each kind.
TSettings usCodes() {
    TSettings s;
    s.USv3Codes << S("fdaat1") << S("fdaat4") << S("fdast1") << S("fdast6") << S("fdasst3") << S("fdasst7");
    s.USv3CodeValues << S("nda") << S("ind") << S("original-application") << S("product-correspondence")
                     << S("Application") << S("Correspondence");
    return s;
}

QByteArray application(const char* containing, const char* number, const char* appType, const char* submissionId,
                       const char* type, const char* sequence, const char* subType) {
    QByteArray a = "<application";
    if (containing)
        a += QByteArray(" application-containing-files=\"") + containing + "\"";
    a += QByteArray("><application-information><application-number application-type=\"") + appType + "\">" + number +
         "</application-number></application-information><submission-information><submission-id submission-type=\"" +
         type + "\">" + submissionId + "</submission-id><sequence-number submission-sub-type=\"" + subType + "\">" +
         sequence + "</sequence-number></submission-information></application>";
    return a;
}

struct Us33Case {
    const char* name;
    QByteArray applications;
    bool withSettings;
    const char* number;
    const char* appType;
    const char* type;
    const char* subType;
    const char* sequence;
    const char* related; // "" for none
};

} // namespace

TEST(USAdmin33, TheApplicationWithTheFilesIsReadAndItsCodesTranslated) {
    const QByteArray cross = application("false", "077001", "fdaat4", "0031", "fdast6", "0032", "fdasst7");
    const QByteArray own = application("true", "123456", "fdaat1", "0000", "fdast1", "0003", "fdasst3");
    const Us33Case cases[] = {
        {"marked_second", cross + own, true, "123456", "nda", "original-application", "Application", "0003", "0000"},
        {"marked_first", own + cross, true, "123456", "nda", "original-application", "Application", "0003", "0000"},
        {"none_marked_first_counts",
         application(nullptr, "077001", "fdaat4", "0031", "fdast6", "0032", "fdasst7") +
             application(nullptr, "123456", "fdaat1", "0000", "fdast1", "0003", "fdasst3"),
         true, "077001", "ind", "product-correspondence", "Correspondence", "0032", "0031"},
        {"all_false_first_counts",
         application("false", "123456", "fdaat1", "0000", "fdast1", "0003", "fdasst3") + cross, true, "123456", "nda",
         "original-application", "Application", "0003", "0000"},
        {"unknown_codes_stay", application("true", "9", "fdaat77", "0001", "fdast77", "0002", "fdasst77"), true, "9",
         "fdaat77", "fdast77", "fdasst77", "0002", "0001"},
        {"no_table_codes_stay", own, false, "123456", "fdaat1", "fdast1", "fdasst3", "0003", "0000"},
        // The sequence that begins a submission names itself: no related sequence.
        {"own_submission", application("true", "5", "fdaat1", "0004", "fdast1", "0004", "fdasst3"), true, "5", "nda",
         "original-application", "Application", "0004", ""},
    };
    const TSettings codes = usCodes();
    for (const Us33Case& c : cases) {
        Xml x("<admin><applicant-info><id>079412358</id><company-name>Halvern</company-name>"
              "<applicant-contacts/></applicant-info><application-set>" +
              c.applications + "</application-set></admin>");
        TSubmissionInfo q;
        q.SequenceNumber = S("folder");
        ParseUSAdminInfo(x.root(), &q, c.withSettings ? &codes : nullptr);
        const TUSApplicationInformation& app = q.USAdmin->ApplicationInformation;
        EXPECT_EQ(q.CompanyName, S("Halvern")) << c.name;
        EXPECT_EQ(q.USAdmin->ApplicantInfo.CompanyName, S("Halvern")) << c.name;
        EXPECT_EQ(q.ApplicationNumber, S(c.number)) << c.name;
        EXPECT_EQ(q.USAdmin->ProductDescription.ApplicationNumber, S(c.number)) << c.name;
        EXPECT_EQ(q.ApplicationType, S(c.appType)) << c.name;
        EXPECT_EQ(app.ApplicationType, S(c.appType)) << c.name;
        EXPECT_EQ(q.SubmissionType, S(c.type)) << c.name;
        EXPECT_EQ(app.Submission.SubmissionType, S(c.type)) << c.name;
        EXPECT_EQ(app.Submission.SubmissionSubType, S(c.subType)) << c.name;
        EXPECT_EQ(q.SequenceNumber, S(c.sequence)) << c.name;
        EXPECT_EQ(app.Submission.SequenceNumber, S(c.sequence)) << c.name;
        const QStringList related = *c.related ? QStringList{S(c.related)} : QStringList();
        EXPECT_EQ(q.RelatedSeqNumberList, related) << c.name;
        EXPECT_EQ(app.Submission.RelatedSequenceNumbers, related) << c.name;
        // The layout has no submission date and no product names.
        EXPECT_TRUE(q.SubmissionDate.isEmpty()) << c.name;
        EXPECT_TRUE(q.ProductNameList.empty()) << c.name;
    }
}

TEST(USAdmin33, OlderLayoutIgnoresTheCodeTable) {
    Xml x(R"(<admin>
      <application-information application-type="fdaat1">
        <submission submission-type="fdast1"><sequence-number>0002</sequence-number></submission>
      </application-information>
    </admin>)");
    const TSettings codes = usCodes();
    TSubmissionInfo q;
    ParseUSAdminInfo(x.root(), &q, &codes);
    EXPECT_EQ(q.ApplicationType, S("fdaat1"));
    EXPECT_EQ(q.SubmissionType, S("fdast1"));
    EXPECT_TRUE(q.USAdmin->ApplicationInformation.Submission.SubmissionSubType.isEmpty());
}

// ---- EU ----

struct DropCase {
    const char* name;
    const char* dtdVersion;
    const char* envelopeAttrs;
    bool kept;
};

class EUEnvelopeDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(EUEnvelopeDrop, CommonEnvelopeOfVersion14Or20IsDropped) {
    const DropCase& c = GetParam();
    Xml x(QByteArray("<envelope ") + c.envelopeAttrs + "><sequence>0001</sequence></envelope>");
    std::unique_ptr<TEuEnvelope> env = ReadEUEnvelope(x.root(), S(c.dtdVersion));
    EXPECT_EQ(env != nullptr, c.kept);
}

INSTANTIATE_TEST_SUITE_P(Versions, EUEnvelopeDrop,
                         ::testing::Values(DropCase{"v20_Common", "2.0", "country=\"Common\"", false},
                                           DropCase{"v14_common", "1.4", "country=\"common\"", false},
                                           DropCase{"v32_common", "3.2", "country=\"common\"", true},
                                           DropCase{"v13_COMMON", "1.3", "country=\"COMMON\"", true},
                                           DropCase{"v20_no_country", "2.0", "", true},
                                           DropCase{"v20_country_de", "2.0", "country=\"de\"", true},
                                           DropCase{"v201_common", "2.0.1", "country=\"common\"", true}),
                         [](const ::testing::TestParamInfo<DropCase>& i) { return std::string(i.param.name); });

TEST(EUEnvelope, ReadsEveryFieldInDocumentOrder) {
    Xml x(R"(<envelope country="de">
      <application><number>EMEA/H/C/1</number><number>EMEA/H/C/2</number></application>
      <applicant>Norbridge</applicant>
      <agency code="DE-BfArM"/><agency-name>BfArM</agency-name><agency-name>Second</agency-name>
      <atc>L01</atc>
      <submission type="var-type2" mode="grouping">
        <number>EMEA/H/C/1/II/5</number>
        <tracking><number>T1</number><number>T2</number></tracking>
        <procedure-tracking><number>T3</number></procedure-tracking>
      </submission>
      <procedure type="decentralised"/>
      <invented-name>Zorvanta</invented-name><invented-name>Zorvanta</invented-name>
      <inn>quelarstat</inn>
      <sequence>0003</sequence>
      <related-sequence>0001</related-sequence><related-sequence>0002</related-sequence>
      <submission-description>Variation</submission-description>
      <Applicant>Ignored, the names are case-sensitive</Applicant>
    </envelope>)");
    std::unique_ptr<TEuEnvelope> e = ReadEUEnvelope(x.root(), S("3.2"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Country, S("de"));
    EXPECT_EQ(e->ApplicationNumbers, QStringList({S("EMEA/H/C/1"), S("EMEA/H/C/2")}));
    EXPECT_EQ(e->Applicant, S("Norbridge"));
    EXPECT_EQ(e->AgencyCode, S("DE-BfArM"));
    EXPECT_EQ(e->AgencyNames, QStringList({S("BfArM"), S("Second")}));
    EXPECT_EQ(e->Atcs, QStringList({S("L01")}));
    EXPECT_EQ(e->SubmissionType, S("var-type2"));
    EXPECT_EQ(e->SubmissionMode, S("grouping"));
    EXPECT_EQ(e->SubmissionNumber, S("EMEA/H/C/1/II/5"));
    EXPECT_EQ(e->TrackingNumbers, QStringList({S("T1"), S("T2"), S("T3")}));
    EXPECT_EQ(e->ProcedureType, S("decentralised"));
    EXPECT_EQ(e->InventedNames, QStringList({S("Zorvanta"), S("Zorvanta")}));
    EXPECT_EQ(e->Inns, QStringList({S("quelarstat")}));
    EXPECT_EQ(e->SeqNumber, S("0003"));
    EXPECT_EQ(e->RelatedSeqNumbers, QStringList({S("0001"), S("0002")}));
    EXPECT_EQ(e->SubmissionDesc, S("Variation"));
}

TEST(EUEnvelope, LastEnvelopeDecidesSummaryAndCroatiaFollowsTheLastContainer) {
    TBackboneInfoManager manager;
    TSubmissionInfo q;
    q.DTDVersion = S("3.2");
    q.SequenceNumber = S("0009");
    Xml hr(R"(<hr-envelope>
      <envelope country="hr"><application><number>HR-1</number></application>
        <submission type="maa"/><sequence>0002</sequence></envelope>
      <Envelope country="de"><submission type="var-type1a"/></Envelope>
      <other-element/>
    </hr-envelope>)");
    ParseEUEnvelopes(hr.root(), &q, manager);
    EXPECT_TRUE(manager.isCroatia);
    ASSERT_EQ(q.EuEnvelopeList.size(), 2u);
    ASSERT_EQ(q.EnvelopeList.size(), 2u);
    EXPECT_EQ(q.EuEnvelopeList[0]->Country, S("hr"));
    EXPECT_EQ(q.EuEnvelopeList[1]->Country, S("de"));
    EXPECT_EQ(q.EnvelopeList[1], q.EuEnvelopeList[1].get());
    // The second envelope has no application: the number stays the first one's; it has no
    // sequence either, which empties the sequence number.
    EXPECT_EQ(q.ApplicationNumber, S("HR-1"));
    EXPECT_EQ(q.SequenceNumber, S(""));
    EXPECT_EQ(q.SubmissionType, S("var-type1a"));

    TSubmissionInfo next;
    Xml eu(R"(<eu-envelope><envelope country="ema"><sequence>0000</sequence></envelope></eu-envelope>)");
    ParseEUEnvelopes(eu.root(), &next, manager);
    EXPECT_FALSE(manager.isCroatia);
    EXPECT_EQ(next.SequenceNumber, S("0000"));
}

TEST(EUEnvelope, BlankTextBetweenNumbersAddsNoEntries) {
    Xml x("<envelope><application>\n  <number>1</number>\n  <number>  2 </number>\n</application></envelope>");
    std::unique_ptr<TEuEnvelope> e = ReadEUEnvelope(x.root(), S("1.4"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->ApplicationNumbers, QStringList({S("1"), S("  2 ")}));
}

// ---- Canada ----

struct CACase {
    const char* name;
    const char* rootAttrs;
    const char* version;
    const char* applicant;
    const char* type;
    const char* sequence;
    const char* date;
    const char* description;
};

class CAVersion : public ::testing::TestWithParam<CACase> {};

// Both layouts in one header so the version alone decides which one is read.
TEST_P(CAVersion, VersionSelectsTheLayout) {
    const CACase& c = GetParam();
    const QByteArray xml = QByteArray("<hcsc:ectd xmlns:hcsc=\"urn:hc\" ") + c.rootAttrs + R"(>
      <ca-envelope>
        <applicant>Flat Applicant</applicant>
        <product-name>Flat Product</product-name>
        <dossier-identifier>e123456</dossier-identifier>
        <dossier-type>Human</dossier-type>
        <regulatory-activity-type>nds</regulatory-activity-type>
        <regulatory-activity-lead>Pharmaceutical</regulatory-activity-lead>
        <sequence-number>0005</sequence-number>
        <sequence-description>Response to clarification</sequence-description>
        <related-sequence-number>0001</related-sequence-number>
        <related-sequence-number>0002</related-sequence-number>
        <ectd-submission-info submission-type="snds">
          <submission-identifier>ID-OLD</submission-identifier>
          <submission-date>2013-01-12</submission-date>
          <sequence-number>0006</sequence-number>
          <related-sequence-number>0003</related-sequence-number>
        </ectd-submission-info>
      </ca-envelope></hcsc:ectd>)";
    Xml x(xml);
    TSubmissionInfo q;
    q.SequenceNumber = S("0099"); // folder name
    ParseCAAdminInfo(x.first(), &q);
    EXPECT_EQ(q.M1DTDVersion, S(c.version));
    EXPECT_EQ(q.Applicant, S(c.applicant));
    EXPECT_EQ(q.SubmissionType, S(c.type));
    EXPECT_EQ(q.SequenceNumber, S(c.sequence));
    EXPECT_EQ(q.SubmissionDate, S(c.date));
    EXPECT_EQ(q.SequenceDescription, S(c.description));
    // The admin object mirrors the sequence in every case.
    EXPECT_EQ(q.CAAdmin->Applicant, q.Applicant);
    EXPECT_EQ(q.CAAdmin->SubmissionType, q.SubmissionType);
    EXPECT_EQ(q.CAAdmin->SequenceNumber, q.SequenceNumber);
    EXPECT_EQ(q.CAAdmin->SubmissionDate, q.SubmissionDate);
    EXPECT_EQ(q.CAAdmin->DossierIdentifier, q.SubmissionIdentifier);
    EXPECT_EQ(q.CAAdmin->RelatedSequenceNumber, q.RelatedSeqNumberList);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, CAVersion,
    ::testing::Values(
        CACase{"schema_22", "schema-version=\"2.2\" dtd-version=\"1.0\"", "2.2", "Flat Applicant", "nds", "0005", "",
               "Response to clarification"},
        CACase{"dtd_10", "dtd-version=\"1.0\"", "1.0", "Flat Applicant", "snds", "0006", "2013-01-12", ""},
        CACase{"no_version", "", "1.0", "Flat Applicant", "snds", "0006", "2013-01-12", ""},
        CACase{"dtd_21", "dtd-version=\"2.1\"", "2.1", "Flat Applicant", "snds", "0006", "2013-01-12", ""},
        CACase{"dtd_22", "dtd-version=\"2.2\"", "2.2", "Flat Applicant", "nds", "0005", "", "Response to clarification"},
        CACase{"schema_30", "schema-version=\"3.0\"", "3.0", "", "", "0099", "", ""}),
    [](const ::testing::TestParamInfo<CACase>& i) { return std::string(i.param.name); });

TEST(CAAdmin, Version22ReadsEveryFlatFieldAndRelatedSequences) {
    Xml x(R"(<hcsc_ectd schema-version="2.2"><h>
        <product-name>P</product-name><dossier-identifier>e1</dossier-identifier>
        <dossier-type>Human</dossier-type><regulatory-activity-lead>Bio</regulatory-activity-lead>
        <related-sequence-number>0001</related-sequence-number>
        <related-sequence-number>0001</related-sequence-number></h></hcsc_ectd>)");
    TSubmissionInfo q;
    q.Applicant = S("kept when absent");
    ParseCAAdminInfo(x.first(), &q);
    EXPECT_EQ(q.Applicant, S("kept when absent"));
    EXPECT_EQ(q.ProductNameString, S("P"));
    EXPECT_EQ(q.SubmissionIdentifier, S("e1"));
    EXPECT_EQ(q.dossierType, S("Human"));
    EXPECT_EQ(q.regulatoryActivityLead, S("Bio"));
    EXPECT_EQ(q.RelatedSeqNumberList, QStringList({S("0001"), S("0001")}));
    EXPECT_EQ(q.CAAdmin->ProductName, S("P"));
    EXPECT_EQ(q.CAAdmin->DossierType, S("Human"));
    EXPECT_EQ(q.CAAdmin->RegulatoryActivityLead, S("Bio"));
}

// ---- Taiwan ----

TEST(TWSubmission, ReadsOnlyApplicantInformationAndWritesNoSequenceField) {
    Xml x(R"(<admin>
      <company-name>Outside</company-name>
      <applicant-information>
        <company-name>TW Pharma</company-name>
        <date-of-submission><date>20130112</date></date-of-submission>
        <product-description>
          <application-number>TW-1</application-number>
          <prod-name type="brand">Brand</prod-name><prod-name>Generic</prod-name>
        </product-description>
        <application-information application-type="nda">
          <submission submission-type="supplement" supplement-type="s1">
            <sequence-number>0002</sequence-number>
            <related-sequence-number>0001</related-sequence-number>
          </submission>
        </application-information>
      </applicant-information>
    </admin>)");
    TSubmissionInfo q;
    q.SequenceNumber = S("0002");
    ParseTWSubmission(x.root(), &q);
    const TTWSubmission& t = *q.TWSubmInfo;
    EXPECT_EQ(t.CompanyName, S("TW Pharma"));
    EXPECT_EQ(t.SubmDate, S("20130112"));
    EXPECT_EQ(t.ApplicationNum, S("TW-1"));
    ASSERT_EQ(t.ProductNameList.size(), 2u);
    EXPECT_EQ(t.ProductNameList[0].ProdType, S("brand"));
    EXPECT_EQ(t.ProductNameList[1].ProdName, S("Generic"));
    EXPECT_EQ(t.ApplicationType, S("nda"));
    EXPECT_EQ(t.SubmType, S("supplement"));
    EXPECT_EQ(t.SupplementType, S("s1"));
    EXPECT_EQ(t.OtherType, S(""));
    EXPECT_EQ(t.SequenceNum, S("0002"));
    EXPECT_EQ(t.RelatedSeqNumList, QStringList({S("0001")}));
    EXPECT_TRUE(q.CompanyName.isEmpty());
    EXPECT_TRUE(q.ApplicationNumber.isEmpty());
}

TEST(TWEnvelope, ReadsEveryFieldOfTheVersion20Envelope) {
    Xml x(R"(<envelope>
      <identifier>u-1</identifier>
      <submission objective="change">
        <type tier1="domestic" tier2="generic-drug-application" tier5="others"/>
      </submission>
      <submission-unit type="validation-response"/>
      <applicant>
        <name>TW Pharma</name><corporate-certification-authority>CA-1</corporate-certification-authority>
        <phone-number>1</phone-number><phone-number>2</phone-number><email-address>a@b</email-address>
      </applicant>
      <procedure/>
      <invented-name><name>Alpha</name><drug-permit-license>L-1</drug-permit-license>
        <drug-permit-license>L-2</drug-permit-license><pre-assigned-application-number/><code>A1</code></invented-name>
      <invented-name><name>Beta</name><pre-assigned-application-number>AP-2</pre-assigned-application-number>
        <code>B1</code><code>B2</code></invented-name>
      <inn>one</inn><inn>two</inn>
      <sequence>0004</sequence>
      <related-sequence>0002</related-sequence><related-sequence>0003</related-sequence>
      <submission-description>Change of site</submission-description>
      <Sequence>9999</Sequence>
    </envelope>)");
    const std::unique_ptr<TTWEnvelope> e = ReadTWEnvelope(x.root());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Identifier, S("u-1"));
    EXPECT_EQ(e->SubmissionObjective, S("change"));
    EXPECT_EQ(e->SubmissionTiers(), QStringList({S("domestic"), S("generic-drug-application"), S("others")}));
    EXPECT_TRUE(e->SubmissionTier3.isEmpty());
    EXPECT_EQ(e->SubmissionUnitType, S("validation-response"));
    EXPECT_EQ(e->Applicant.Name, S("TW Pharma"));
    EXPECT_EQ(e->Applicant.CorporateCertificationAuthority, S("CA-1"));
    EXPECT_EQ(e->Applicant.PhoneNumbers, QStringList({S("1"), S("2")}));
    EXPECT_EQ(e->Applicant.EmailAddresses, QStringList({S("a@b")}));
    // The agency's DTD fixes the procedure; without the DTD the attribute is missing.
    EXPECT_EQ(e->ProcedureType, S("national"));
    ASSERT_EQ(e->InventedNames.size(), 2u);
    EXPECT_EQ(e->InventedNames[0]->DrugPermitLicenses, QStringList({S("L-1"), S("L-2")}));
    EXPECT_EQ(e->InventedNames[1]->PreAssignedApplicationNumber, S("AP-2"));
    EXPECT_EQ(e->InventedNames[1]->Codes, QStringList({S("B1"), S("B2")}));
    EXPECT_EQ(e->Inns, QStringList({S("one"), S("two")}));
    // Names compare exactly: "Sequence" is not the sequence.
    EXPECT_EQ(e->SeqNumber, S("0004"));
    EXPECT_EQ(e->RelatedSeqNumbers, QStringList({S("0002"), S("0003")}));
    EXPECT_EQ(e->SubmissionDesc, S("Change of site"));
}

struct TWSummaryCase {
    const char* name;
    const char* envelope;
    const char* applicationNumber;
    const char* sequenceNumber;
};

class TWEnvelopeSummary : public ::testing::TestWithParam<TWSummaryCase> {};

TEST_P(TWEnvelopeSummary, EnvelopeFillsTheSequencesSummaryFields) {
    const TWSummaryCase& c = GetParam();
    Xml x(QByteArray("<tw-envelope>") + c.envelope + "</tw-envelope>");
    TSubmissionInfo q;
    q.SequenceNumber = S("0007"); // the folder name
    ParseTWEnvelopes(x.root(), &q);
    EXPECT_EQ(q.ApplicationNumber, S(c.applicationNumber));
    EXPECT_EQ(q.SequenceNumber, S(c.sequenceNumber));
    EXPECT_EQ(q.EnvelopeList.size(), q.TWEnvelopeList.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TWEnvelopeSummary,
    ::testing::Values(TWSummaryCase{"first_product_number", R"(<envelope><sequence>0008</sequence>
            <invented-name><pre-assigned-application-number>A</pre-assigned-application-number></invented-name>
            <invented-name><pre-assigned-application-number>B</pre-assigned-application-number></invented-name>
            </envelope>)",
                                    "A", "0008"},
                      TWSummaryCase{"blank_number_skipped", R"(<envelope><sequence>0008</sequence>
            <invented-name><pre-assigned-application-number> </pre-assigned-application-number></invented-name>
            <invented-name><pre-assigned-application-number>B</pre-assigned-application-number></invented-name>
            </envelope>)",
                                    "B", "0008"},
                      TWSummaryCase{"no_sequence_keeps_the_folder_number",
                                    R"(<envelope><sequence> </sequence></envelope>)", "", "0007"},
                      TWSummaryCase{"container_child_named_Envelope",
                                    R"(<Envelope><sequence>0009</sequence></Envelope>)", "", "0009"},
                      TWSummaryCase{"other_children_ignored", R"(<identifier>x</identifier>)", "", "0007"}),
    [](const ::testing::TestParamInfo<TWSummaryCase>& i) { return std::string(i.param.name); });

TEST(TWEnvelope, FeedsTheOlderHeaderObjectTheViewsStillRead) {
    Xml x(R"(<tw-envelope><envelope>
      <submission objective="extension"><type tier2="biological-drugs-application"/></submission>
      <applicant><name>TW Bio</name></applicant>
      <invented-name><name>Gamma</name></invented-name>
      <related-sequence>0001</related-sequence>
    </envelope></tw-envelope>)");
    TSubmissionInfo q;
    ParseTWEnvelopes(x.root(), &q);
    const TTWSubmission& t = *q.TWSubmInfo;
    EXPECT_EQ(t.CompanyName, S("TW Bio"));
    EXPECT_EQ(t.ApplicationType, S("biological-drugs-application"));
    EXPECT_EQ(t.SubmType, S("extension"));
    ASSERT_EQ(t.ProductNameList.size(), 1u);
    EXPECT_EQ(t.ProductNameList[0].ProdName, S("Gamma"));
    EXPECT_EQ(t.RelatedSeqNumList, QStringList({S("0001")}));
    EXPECT_EQ(q.Applicant, S("TW Bio"));
    EXPECT_EQ(q.SubmissionType, S("extension"));
}

// ---- Japan ----

TEST(JPHeader, WithoutDocIdTheFolderNamesMakeTheIdentifier) {
    Xml x(R"(<universal><document-identifier><title>Title Only</title></document-identifier></universal>)");
    TSubmissionInfo q;
    q.SequenceNumber = S("x");
    ParseJPHeader(x.root(), &q, S("APP123"), S("0004"));
    EXPECT_EQ(q.JPHeader->DocID, S("APP123-0004"));
    EXPECT_EQ(q.JPHeader->DocTitle, S("Title Only"));
    EXPECT_EQ(q.SequenceNumber, S("0004"));
}

TEST(JPHeader, DocIdGivesTheSequenceNumberAndAdminBlockTheSummary) {
    Xml x(R"(<universal>
      <document-identifier><TITLE>Shinsei</TITLE><Doc-ID>JP-000123-0007</Doc-ID><category>x</category></document-identifier>
      <document>
        <content-block param="other"><doc-content><property name="applicant">Not admin</property></doc-content></content-block>
        <content-block param="admin">
          <block-title>Administrative information</block-title>
          <doc-content param="01">
            <property name="brand-name">Brand Before</property>
            <property name="submission-type">initial</property>
          </doc-content>
          <doc-content param="02"><title>Submission number</title><property name="submission-number">SN-77</property></doc-content>
          <content-block param="03">
            <doc-content><property name="applicant">Early Applicant</property></doc-content>
            <block-title>Applicant heading</block-title>
            <doc-content><property name="applicant">Kabushiki</property><property name="submission-date">2013-01-12</property></doc-content>
          </content-block>
          <doc-content param="01"><property name="brand-name">Brand After</property></doc-content>
          <content-block param="04">
            <block-title>Common names</block-title>
            <doc-content><property name="sequencenumber">1</property><property name="generic-name">quelarstat</property></doc-content>
            <doc-content><property name="generic-name">second</property></doc-content>
          </content-block>
        </content-block>
      </document>
    </universal>)");
    TSubmissionInfo q;
    ParseJPHeader(x.root(), &q, S("APP"), S("0001"));
    const TJPHeader& h = *q.JPHeader;
    EXPECT_EQ(h.DocTitle, S("Shinsei"));
    EXPECT_EQ(h.DocID, S("JP-000123-0007"));
    EXPECT_EQ(q.SequenceNumber, S("0007"));
    EXPECT_EQ(h.AdminCaption, S("Administrative information"));
    EXPECT_EQ(h.SubmissionNumberCaption, S("Submission number"));
    EXPECT_EQ(h.SubmissionNumber, S("SN-77"));
    // A value read before the first "03" heading has no caption; after it, the heading sticks.
    EXPECT_EQ(h.SubmissionType, S("initial"));
    EXPECT_EQ(h.SubmissionTypeCaption, S(""));
    EXPECT_EQ(h.Applicant, S("Kabushiki"));
    EXPECT_EQ(h.ApplicantCaption, S("Applicant heading"));
    EXPECT_EQ(h.SubmissionDateCaption, S("Applicant heading"));
    EXPECT_EQ(h.BrandName, S("Brand After"));
    EXPECT_EQ(h.BrandNameCaption, S("Applicant heading"));
    EXPECT_EQ(h.CommonNameCaption, S("Common names"));
    ASSERT_EQ(h.CommonNameList.size(), 2u);
    EXPECT_EQ(h.CommonNameList[0]->SequenceNumber, S("1"));
    EXPECT_EQ(h.CommonNameList[0]->GenericName, S("quelarstat"));
    EXPECT_EQ(h.CommonNameList[1]->SequenceNumber, S(""));
    // Summary fields of the sequence.
    EXPECT_EQ(q.ApplicationNumber, S("SN-77"));
    EXPECT_EQ(q.SubmissionIdentifier, S("Shinsei"));
    EXPECT_EQ(q.Applicant, S("Kabushiki"));
    EXPECT_EQ(q.SubmissionDate, S("2013-01-12"));
    EXPECT_EQ(q.SubmissionType, S("initial"));
}

TEST(JPHeader, EmptyHeaderValuesLeaveTheSequenceFieldsAlone) {
    Xml x(R"(<universal><document><content-block param="admin"/></document></universal>)");
    TSubmissionInfo q;
    q.ApplicationNumber = S("kept");
    q.Applicant = S("kept too");
    ParseJPHeader(x.root(), &q, S("A"), S("0002"));
    EXPECT_EQ(q.ApplicationNumber, S("kept"));
    EXPECT_EQ(q.Applicant, S("kept too"));
    EXPECT_EQ(q.JPHeader->DocID, S("A-0002"));
}

} // namespace
