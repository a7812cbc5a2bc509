// Deciding the region of a sequence from its regional backbone, and finding its Module 1 element.

#include "model/regions.h"
#include "reader_support.h"

#include <libxml/tree.h>

using namespace readertest;

namespace {

// Tests how the reader decides a sequence's region from the root of its regional backbone, and
// where it finds the Module 1 element inside that backbone. kRegionCases pairs each root name and
// the namespaces it needs with a regional path, a Module 1 element name and the expected region.
// regionalXml and module1 build the regional text, and makeSequence writes one sequence 0000 whose
// index points at that text. Each test opens the application folder in a fresh Reader and checks
// the region, the top sections and the leaves. The same table serves both the plain name lookup
// and complete dossier reads.
struct RegionCase {
    const char* rootName;
    const char* path;        // regional file path inside the sequence
    const char* module1;     // Module 1 element of the region
    const char* region;      // expected region
    const char* namespaces;  // declarations the root needs
};

// Each root name maps to the region in its fourth field, with or without a prefix; a name tied to
// no other region, such as acme:backbone, gives us.
const RegionCase kRegionCases[] = {
    {"fda-regional:fda-regional", "m1/us/us-regional.xml", "m1-regional", "us",
     "xmlns:fda-regional=\"http://www.ich.org/fda\""},
    {"fda-regional", "m1/us/us-regional.xml", "m1-regional", "us", ""},
    {"acme:backbone", "m1/us/us-regional.xml", "m1-regional", "us", "xmlns:acme=\"urn:acme\""},
    {"eu:eu-backbone", "m1/eu/eu-regional.xml", "m1-eu", "eu", "xmlns:eu=\"http://europa.eu.int\""},
    {"hcsc:ectd", "m1/ca/ca-regional.xml", "m1-administrative-information-and-prescribing-information", "ca",
     "xmlns:hcsc=\"http://www.hc-sc.gc.ca\""},
    {"hcsc_ectd", "m1/ca/ca-regional.xml", "m1-administrative-and-product-information", "ca", ""},
    {"ch:ch-backbone", "m1/ch/ch-regional.xml", "m1-ch", "ch", "xmlns:ch=\"urn:ch\""},
    {"mcc:za-backbone", "m1/za/za-regional.xml", "m1-za", "za", "xmlns:mcc=\"urn:za\""},
    {"gc:gc-backbone", "m1/gc/gc-regional.xml", "m1-gc", "gc", "xmlns:gc=\"urn:gc\""},
    {"doh:doh", "m1/tw/tw-regional.xml", "m1-tw-regional", "tw", "xmlns:doh=\"urn:tw\""},
    {"tw:tw-backbone", "m1/tw/tw-regional.xml", "m1-tw", "tw", "xmlns:tw=\"http://www.fda.gov.tw\""},
    {"universal", "m1/jp/jp-regional-index.xml", "document", "jp", ""},
};

// xlink is always declared because the leaves carry xlink:href; with empty namespaces the root tag
// just gets an extra space.
QByteArray regionalXml(const RegionCase& c, const QByteArray& children) {
    return QByteArray("<?xml version=\"1.0\"?>\n<") + c.rootName + " " + c.namespaces +
           " xmlns:xlink=\"http://www.w3c.org/1999/xlink\">\n" + children + "</" + c.rootName + ">\n";
}

// Wraps one leaf r1 in an inner m1-x, so Module 1 has a subsection; tests expect r1 before the
// index leaf i1 in the leaf list.
QByteArray module1(const char* name) {
    return QByteArray("<") + name + "><m1-x>" + Leaf("r1", "cover.pdf") + "</m1-x></" + name + ">\n";
}

// One sequence "0000" in an application folder; returns the application folder.
QString makeSequence(QTemporaryDir& dir, const QByteArray& regionalHref, const QByteArray& regionalText) {
    const QString seq = dir.path() + S("/app/0000");
    WriteFile(seq, S("index.xml"),
              IndexXml(regionalHref, "<m2-common-technical-document-summaries>" + Leaf("i1", "m2/a.pdf") +
                                         "</m2-common-technical-document-summaries>\n"));
    // A null regionalText leaves the regional file unwritten, so the index points at a missing
    // file; an empty but non-null array would still write a file.
    if (!regionalText.isNull())
        WriteFile(seq, QString::fromUtf8(regionalHref), regionalText);
    return dir.path() + S("/app");
}

} // namespace

TEST(RegionTable, RootNamesDecideTheRegion) {
    for (const RegionCase& c : kRegionCases)
        EXPECT_EQ(RegionFromRootName(S(c.rootName)), S(c.region)) << c.rootName;
    // A mixed-case root name matches no entry and falls back to US.
    EXPECT_EQ(RegionFromRootName(S("EU:EU-BACKBONE")), Regions::US) << "names compare case-sensitively";
    EXPECT_EQ(RegionByRegionalPath(S("/x/0001/m1/eu/eu-regional.xml"))->Code, Regions::EU);
    // Folder names in the path also compare case-sensitively, so "EU" finds no region.
    EXPECT_EQ(RegionByRegionalPath(S("/x/0001/m1/EU/eu-regional.xml")), nullptr);
    // Japan is found by its own file name, jp-regional-index.xml.
    EXPECT_EQ(RegionByRegionalPath(S("/x/0001/m1/jp/jp-regional-index.xml"))->Code, Regions::JP);
}

// Every root name with an administrative block first and Module 1 second: the region is decided and,
// except for Japan (whose content blocks have their own reader), Module 1 becomes the first section.
TEST(RegionDetection, EveryRootNameWithTwoChildren) {
    for (const RegionCase& c : kRegionCases) {
        SCOPED_TRACE(c.rootName);
        QTemporaryDir dir;
        // The <admin/> placeholder puts Module 1 in second place, the position the reader takes it
        // from.
        const QString app = makeSequence(dir, c.path, regionalXml(c, "<admin/>\n" + module1(c.module1)));
        Reader r;
        ASSERT_EQ(r.Dm.OpenDossier(app), btApplication);
        const TSubmissionInfo& q = r.Only();
        EXPECT_EQ(q.Region, S(c.region));
        // With a single sequence, the application's region equals that sequence's.
        EXPECT_EQ(r.Dm.ApplicationInfo->Region, S(c.region));
        if (S(c.region) == Regions::JP) {
            // Japan's Module 1 does not become a section, so m2 is the only top section.
            EXPECT_EQ(TopSections(q), QStringList({S("m2-common-technical-document-summaries")}));
            continue;
        }
        EXPECT_EQ(TopSections(q), QStringList({S(c.module1), S("m2-common-technical-document-summaries")}));
        EXPECT_TRUE(q.SectionsList[0].Section()->IsM1SectionNode);
        // Module 1 is read as the first section, so its leaf r1 comes before the index leaf i1.
        EXPECT_EQ(Leaves(q), QStringList({S("r1"), S("i1")}));
    }
}

// module1Read says whether the Module 1 element is expected among the top sections.
struct Module1Case {
    const char* name;
    const char* root;
    QByteArray children;
    bool module1Read;
};

TEST(RegionDetection, PositionOfTheModule1Element) {
    const char* euNs = "xmlns:eu=\"http://europa.eu.int\"";
    // Module 1 is read only as the sole child or as the second child; placed first of two it is
    // skipped. Comments are not counted when positions are taken.
    const Module1Case cases[] = {
        {"one child that is Module 1", "eu:eu-backbone", module1("m1-eu"), true},
        {"one child of another name", "eu:eu-backbone", "<eu-envelope/>\n", false},
        {"Module 1 second of two", "eu:eu-backbone", "<eu-envelope/>\n" + module1("m1-eu"), true},
        {"Module 1 first of two", "eu:eu-backbone", module1("m1-eu") + "<eu-envelope/>\n", false},
        {"no child", "eu:eu-backbone", "", false},
        {"comments do not count as children", "eu:eu-backbone",
         "<!-- envelope -->\n<eu-envelope/>\n<!-- module 1 -->\n" + module1("m1-eu"), true},
    };
    for (const Module1Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // Every case uses an EU root, so the region comes from the root name whether or not Module
        // 1 is read.
        const RegionCase rc{c.root, "m1/eu/eu-regional.xml", "m1-eu", "eu", euNs};
        const QString app = makeSequence(dir, rc.path, regionalXml(rc, c.children));
        Reader r;
        r.Dm.OpenDossier(app);
        const TSubmissionInfo& q = r.Only();
        EXPECT_EQ(q.Region, Regions::EU);
        EXPECT_EQ(TopSections(q).contains(S("m1-eu")), c.module1Read);
        // The other modules are read either way.
        EXPECT_TRUE(TopSections(q).contains(S("m2-common-technical-document-summaries")));
    }
}

TEST(RegionDetection, CanadianModule1NamesAtBothPositions) {
    // Both Canadian Module 1 names must be read, both as the only child and as the second child
    // after an admin block.
    for (const char* m1 : {"m1-administrative-information-and-prescribing-information",
                           "m1-administrative-and-product-information"}) {
        for (bool withAdmin : {false, true}) {
            SCOPED_TRACE(std::string(m1) + (withAdmin ? " second" : " only"));
            QTemporaryDir dir;
            const RegionCase rc{"hcsc_ectd", "m1/ca/ca-regional.xml", m1, "ca", ""};
            // Without the admin block Module 1 is the only child; with it, Module 1 is second.
            const QByteArray children = (withAdmin ? QByteArray("<ectd-admin/>\n") : QByteArray()) + module1(m1);
            Reader r;
            r.Dm.OpenDossier(makeSequence(dir, rc.path, regionalXml(rc, children)));
            EXPECT_EQ(r.Only().Region, Regions::CA);
            // value(0) gives an empty string instead of failing when no section was read.
            EXPECT_EQ(TopSections(r.Only()).value(0), S(m1));
        }
    }
}

// Health Canada's namespace makes a file Canadian whatever prefix binds it, also as the default
// namespace (then the header's elements are in it too); a prefix alone decides nothing.
TEST(RegionDetection, CanadianFileByItsNamespace) {
    const char* m1 = "m1-administrative-information-and-prescribing-information";
    // The envelope holds the header fields checked for Canadian files: the applicant, and the
    // dossier identifier, which ends up as SubmissionIdentifier.
    const QByteArray envelope = "<ca-envelope><applicant>Maple Pharma Inc.</applicant>"
                                "<dossier-identifier>e123456</dossier-identifier></ca-envelope>\n";
    const struct {
        const char* rootName;
        const char* namespaces;
        const char* region;
        const char* applicant; // read from the header when Canadian
    } cases[] = {
        {"hcsc:ectd", "xmlns:hcsc=\"http://www.hc-sc.gc.ca\"", "ca", "Maple Pharma Inc."},
        {"ca:ectd", "xmlns:ca=\"http://www.hc-sc.gc.ca\"", "ca", "Maple Pharma Inc."},
        {"ectd", "xmlns=\"http://www.hc-sc.gc.ca\"", "ca", "Maple Pharma Inc."},
        {"hcsc_ectd:hcsc_ectd", "xmlns:hcsc_ectd=\"hcsc_ectd\"", "ca", "Maple Pharma Inc."},
        // Another namespace with the Canadian local name stays what its name says.
        {"acme:ectd", "xmlns:acme=\"urn:acme\"", "us", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rootName);
        QTemporaryDir dir;
        const RegionCase rc{c.rootName, "m1/ca/ca-regional.xml", m1, c.region, c.namespaces};
        QByteArray text = regionalXml(rc, envelope + module1(m1));
        // The match includes the space after the root name, which the closing tag never contains,
        // so schema-version is added to the start tag only.
        const QByteArray open = QByteArray("<") + c.rootName + ' ';
        text.replace(open, QByteArray(open + "schema-version=\"2.2\" "));
        Reader r;
        ASSERT_EQ(r.Dm.OpenDossier(makeSequence(dir, rc.path, text)), btApplication);
        const TSubmissionInfo& q = r.Only();
        EXPECT_EQ(q.Region, S(c.region));
        // Header fields and sections are checked only for Canadian cases; acme:ectd only has to
        // come out as us.
        if (S(c.region) == Regions::CA) {
            EXPECT_EQ(q.Applicant, S(c.applicant));
            EXPECT_EQ(q.SubmissionIdentifier, S("e123456"));
            EXPECT_EQ(TopSections(q).value(0), S(m1));
            EXPECT_EQ(Leaves(q), QStringList({S("r1"), S("i1")}));
        }
    }
}

TEST(RegionDetection, MissingRegionalFileStillGivesTheRegionOfItsPath) {
    const struct {
        const char* path;
        const char* region;
    } cases[] = {{"m1/eu/eu-regional.xml", "eu"},
                 {"m1/ca/ca-regional.xml", "ca"},
                 {"m1/jp/jp-regional-index.xml", "jp"},
                 {"m1/xx/other.xml", "us"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        QTemporaryDir dir;
        // A null text leaves the regional file missing, while the index still points at it.
        const QString app = makeSequence(dir, c.path, QByteArray());
        Reader r;
        r.Dm.OpenDossier(app);
        const TSubmissionInfo& q = r.Only();
        // The region then comes from the path alone, and an unknown folder such as m1/xx gives us.
        EXPECT_EQ(q.Region, S(c.region));
        // The regional file name is recorded even though no file is there.
        EXPECT_EQ(q.RegionXmlFileName, app + S("/0000/") + S(c.path));
        EXPECT_EQ(TopSections(q), QStringList({S("m2-common-technical-document-summaries")}));
        // A missing regional file must raise no warning.
        EXPECT_TRUE(r.Warnings().isEmpty()) << r.Warnings().join(u'|').toStdString();
    }
}

TEST(RegionDetection, IndexWithoutModule1PointerHasNoRegionalPath) {
    QTemporaryDir dir;
    // The sequence folder is written without an application folder above it, and opened directly,
    // so OpenDossier reports a submission.
    const QString seq = dir.path() + S("/0000");
    WriteFile(seq, S("index.xml"),
              "<ectd:ectd xmlns:ectd=\"http://www.ich.org/ectd\" xmlns:xlink=\"http://www.w3c.org/1999/xlink\">"
              "<m2-common-technical-document-summaries>" +
                  Leaf("a", "m2/a.pdf") + "</m2-common-technical-document-summaries>" +
                  "<m3-quality>" + Leaf("b", "m3/b.pdf") + "</m3-quality></ectd:ectd>");
    Reader r;
    ASSERT_EQ(r.Dm.OpenDossier(seq), btSubmission);
    const TSubmissionInfo& q = r.Only();
    // The index has no Module 1 pointer, so no regional file name is set, and the region falls
    // back to US.
    EXPECT_TRUE(q.RegionXmlFileName.isEmpty());
    EXPECT_EQ(q.Region, Regions::US);
    // Without a Module 1 element every child is a module, the first one too.
    EXPECT_EQ(TopSections(q), QStringList({S("m2-common-technical-document-summaries"), S("m3-quality")}));
}

TEST(RegionDetection, ApplicationTakesTheRegionOfTheLastSequenceRead) {
    QTemporaryDir dir;
    const QString app = dir.path() + S("/app");
    const RegionCase eu{"eu:eu-backbone", "m1/eu/eu-regional.xml", "m1-eu", "eu", "xmlns:eu=\"urn:eu\""};
    const RegionCase us{"fda-regional", "m1/us/us-regional.xml", "m1-regional", "us", ""};
    WriteFile(app, S("0000/index.xml"), IndexXml(eu.path));
    WriteFile(app, S("0000/m1/eu/eu-regional.xml"), regionalXml(eu, module1(eu.module1)));
    WriteFile(app, S("0001/index.xml"), IndexXml(us.path));
    WriteFile(app, S("0001/m1/us/us-regional.xml"), regionalXml(us, module1(us.module1)));
    Reader r;
    r.Dm.OpenDossier(app);
    ASSERT_EQ(r.Dm.ApplicationInfo->GetSubmissionCount(), 2);
    EXPECT_EQ(r.Dm.ApplicationInfo->GetSubmissionBySequenceNum(S("0000"))->Region, Regions::EU);
    // Sequence 0000 keeps EU, but the application takes US from 0001, the last sequence read.
    EXPECT_EQ(r.Dm.ApplicationInfo->Region, Regions::US);
}

TEST(RegionDetection, FindModule1ElementOnAMergedDocument) {
    qx::ParseResult doc = qx::parseMemory("<eu:eu-backbone xmlns:eu=\"urn:eu\"><eu-envelope/><m1-eu/></eu:eu-backbone>");
    xmlNode* root = qx::root(doc.doc.get());
    ASSERT_NE(root, nullptr);
    // Asked for EU, the search returns the m1-eu child of the root; asked for US, it finds nothing
    // on this EU root and returns null.
    EXPECT_EQ(qx::name(TDmParse::FindModule1Element(root, Regions::EU)), S("m1-eu"));
    EXPECT_EQ(TDmParse::FindModule1Element(root, Regions::US), nullptr);
}
