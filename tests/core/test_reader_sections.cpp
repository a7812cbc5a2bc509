// Sections and leaves as the backbone reader makes them.

#include "model/regions.h"
#include "regional/admintypes.h"
#include "reader_support.h"

using namespace readertest;

namespace {

// Tests the sections and leaves the backbone reader builds from one sequence: titles made from
// attributes and a title file, EU country envelopes, node-extension titles, leaf fields, and the
// parent links and reading order of the records. The Sections fixture loads the fixture title file
// for us and eu and writes index.xml with the body below m3-quality. It also writes a regional
// file with the given Module 1 content, opens the sequence folder and keeps its only submission in
// q. section and leaf scan q's flat record list for the first match, so open must run before
// either of them. The last test strips comments from a parsed document at every depth.
const QString kTitles = QStringLiteral(QUELLON_FIXTURES_DIR "/reader/node-titles.xml");

// One EU or US sequence whose index.xml holds body below a Module 3 element; the titles of the
// made-up m9-* sections come from the fixture title file.
class Sections : public ::testing::Test {
protected:
    // The title lists are parsed before OpenDossier so that the m9-* names have titles when the
    // sections are built; a parse failure reports the parser's error text.
    void open(const char* region, const QByteArray& body, const QByteArray& regionalM1 = {}) {
        for (const char* code : {"us", "eu"}) {
            QString error;
            ASSERT_TRUE(r.Dm.TitleLists.ParseTitleFile(S(code), kTitles, &error)) << error.toStdString();
        }
        // Any region other than eu gets the US layout.
        const bool eu = S(region) == Regions::EU;
        const QByteArray href = eu ? "m1/eu/eu-regional.xml" : "m1/us/us-regional.xml";
        seq = dir.path() + S("/0000");
        WriteFile(seq, S("index.xml"), IndexXml(href, "<m3-quality>\n" + body + "</m3-quality>\n"));
        // The EU file has only an envelope before m1-eu, and the US file has an admin element
        // before m1-regional, so Module 1 is the second child in both.
        const QByteArray regional =
            eu ? QByteArray("<eu:eu-backbone xmlns:eu=\"urn:eu\" xmlns:xlink=\"http://www.w3c.org/1999/xlink\"><eu-envelope/>"
                 "<m1-eu>") + regionalM1 + QByteArray("</m1-eu></eu:eu-backbone>")
               : QByteArray("<fda-regional:fda-regional xmlns:fda-regional=\"urn:fda\" xmlns:xlink=\"http://www.w3c.org/1999/xlink\">"
                 "<admin/><m1-regional>") + regionalM1 + QByteArray("</m1-regional></fda-regional:fda-regional>");
        WriteFile(seq, QString::fromUtf8(href), regional);
        // seq is a sequence folder opened on its own, so the result is btSubmission.
        ASSERT_EQ(r.Dm.OpenDossier(seq), btSubmission);
        q = &r.Only();
    }

    // The first section read with that tag name.
    const TSectionInfo* section(const char* tag) const {
        // Scans in reading order: it returns the first section with the tag, or null when there is
        // none.
        for (const auto& rec : q->ItemNodeInfoList)
            if (rec->NodeType == ntSection && rec->SectionInfo->TagName == S(tag))
                return rec->SectionInfo;
        return nullptr;
    }
    // The same scan for leaves, matched by ID.
    const TLeafInfo* leaf(const char* id) const {
        for (const auto& rec : q->ItemNodeInfoList)
            if (rec->NodeType == ntLeaf && rec->LeafInfo->ID == S(id))
                return rec->LeafInfo;
        return nullptr;
    }

    QTemporaryDir dir;
    QString seq;
    Reader r;
    const TSubmissionInfo* q = nullptr;
};

} // namespace

TEST_F(Sections, SpecificTitleListsValuesInDisplayNameOrder) {
    open("us", "<m9-qualified substance=\" Quelarstat \" other=\"not listed\" manufacturer=\"Norbridge\">" +
                   Leaf("a", "m3/a.pdf") + "</m9-qualified>\n" +
                   "<m9-qualified manufacturer=\"  \">" + Leaf("b", "m3/b.pdf") + "</m9-qualified>\n");
    const TSectionInfo* s = section("m9-qualified");
    ASSERT_NE(s, nullptr);
    // FriendlyName is the bare title from the title file; CompositeName adds the listed attribute
    // values in angle brackets.
    EXPECT_EQ(s->FriendlyName, S("Specific"));
    // Manufacturer comes first in the title file, so first here, whatever the element's order.
    EXPECT_EQ(s->CompositeName, S("Specific <Norbridge, Quelarstat>"));
    // The attribute other is not in the title file's list, so only manufacturer and substance are
    // kept.
    ASSERT_EQ(s->PropertyValueObjectList.size(), 2u);
    EXPECT_EQ(s->PropertyValueObjectList[0].PropertyName, S("manufacturer"));
    EXPECT_EQ(s->PropertyValueObjectList[0].DisplayName, S("Manufacturer"));
    EXPECT_EQ(s->PropertyValueObjectList[1].DisplayName, S("Substance"));
    // Values are trimmed: " Quelarstat " becomes "Quelarstat".
    EXPECT_EQ(s->PropertyValueObjectList[1].Value, S("Quelarstat"));

    // A blank value is not shown, and without values there are no brackets.
    const TSectionInfo* blank = q->ItemNodeInfoList[4]->SectionInfo;
    // Index 4 follows the reading order: m1-regional, m3-quality, the first m9-qualified, leaf a,
    // then this second m9-qualified.
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->TagName, S("m9-qualified"));
    EXPECT_EQ(blank->CompositeName, S("Specific"));
    EXPECT_TRUE(blank->PropertyValueObjectList.empty());
}

TEST_F(Sections, OrdinarySectionsShowOnlyTheirCountry) {
    open("us", "<m9-plain country=\"de\" manufacturer=\"Norbridge\">" + Leaf("a", "m3/a.pdf") + "</m9-plain>\n" +
                   "<m9-leaves manufacturer=\"Norbridge\">" + Leaf("b", "m3/b.pdf") + "</m9-leaves>\n" +
                   "<m9-capital manufacturer=\"Norbridge\" country=\"fr\">" + Leaf("c", "m3/c.pdf") +
                   "</m9-capital>\n");
    const TSectionInfo* withCountry = section("m9-plain");
    // The country code de is shown by its name, Germany, after the section's number and title.
    EXPECT_EQ(withCountry->CompositeName, S("9.1 Plain Section <Germany>"));
    ASSERT_EQ(withCountry->PropertyValueObjectList.size(), 1u);
    EXPECT_EQ(withCountry->PropertyValueObjectList[0].DisplayName, S("Country"));
    // m9-leaves has no country, and an ordinary section does not show manufacturer, so its name
    // has no brackets.
    EXPECT_EQ(section("m9-leaves")->CompositeName, S("9.2 Leaves"));
    // Only the lower-case marker builds a title from attributes; "Specific" is an ordinary title.
    EXPECT_EQ(section("m9-capital")->CompositeName, S("Specific <France>"));
    // No country-specific sections outside the EU make envelopes.
    EXPECT_TRUE(q->EuEnvelopeList.empty());
}

TEST_F(Sections, CountrySectionsOfAnEuSequenceAddOneEnvelopePerCountry) {
    // Module 3 stays empty; the three specific sections sit in the EU Module 1 cover.
    open("eu", {},
         "<m1-0-cover><specific country=\"de\">" + Leaf("c1", "de/c.pdf") + "</specific>" +
             "<specific country=\"fr\">" + Leaf("c2", "fr/c.pdf") + "</specific>" + "<specific country=\"de\">" +
             Leaf("c3", "de/d.pdf") + "</specific></m1-0-cover>");
    QStringList countries;
    for (const auto& env : q->EuEnvelopeList)
        countries << env->Country;
    // Two envelopes, not three: the second de section adds none, and the order follows first
    // appearance.
    ASSERT_EQ(countries, QStringList({S("de"), S("fr")}));
    // EnvelopeList gets as many entries as EuEnvelopeList.
    EXPECT_EQ(q->EnvelopeList.size(), q->EuEnvelopeList.size());
    EXPECT_EQ(q->EuEnvelopeList[0]->SeqNumber, q->SequenceNumber);
    // The leaf carries its section's country by name, not by code.
    EXPECT_EQ(leaf("c2")->SectionSpecificCountry, S("France"));
}

TEST_F(Sections, NodeExtensionTakesItsOwnTitle) {
    open("us", "<m9-plain><node-extension><title>Study ZV-301</title>" + Leaf("a", "m3/a.pdf") +
                   "<node-extension><title>\n  Nested  </title></node-extension></node-extension></m9-plain>\n");
    QStringList titles;
    for (const auto& rec : q->ItemNodeInfoList)
        if (rec->NodeType == ntSection && rec->SectionInfo->TagName == S("node-extension"))
            titles << rec->SectionInfo->CompositeName;
    // Section titles are kept exactly as written, with no trimming, unlike leaf titles.
    EXPECT_EQ(titles, QStringList({S("Study ZV-301"), S("\n  Nested  ")}));
    // The title elements of a node-extension are not sections of their own.
    EXPECT_EQ(section("title"), nullptr);
    // Leaf a belongs to the outer node-extension, its closest enclosing section.
    EXPECT_EQ(leaf("a")->SectionNodeName, S("node-extension"));
}

TEST_F(Sections, LeafFieldsFromAttributesAndTitle) {
    open("us", "<m9-leaves>"
               "<leaf ID=\"a\" operation=\"replace\" checksum=\"abc\" checksum-type=\"md5\" xlink:href=\"m3/a.pdf\" "
               "modified-leaf=\"../0000/index.xml#old2\" modified-file=\"../0000/index.xml#old1\" keywords=\"k1\" "
               "application-version=\"PDF 1.4\" country=\"de\" xml:lang=\"fr\" colour=\"blue\">"
               "<title>\n   Quality\r\n   overall summary  </title></leaf>"
               "<leaf ID=\"b\" operation=\"new\" xlink:href=\"m3/b.pdf\" modified-leaf=\"../0000/index.xml#x\">"
               "<title>B</title></leaf>"
               "</m9-leaves>\n");
    const TLeafInfo* a = leaf("a");
    ASSERT_NE(a, nullptr);
    // modified-file is taken when both attributes are given; leaf b has only modified-leaf, and
    // that value becomes its modified_file.
    EXPECT_EQ(a->modified_file, S("../0000/index.xml#old1"));
    // The line break is dropped, the spaces after it stay, and both ends are trimmed: "\n
    // Quality\r\n   overall summary  " becomes "Quality   overall summary".
    EXPECT_EQ(a->title, S("Quality   overall summary"));
    EXPECT_EQ(a->operation, S("replace"));
    EXPECT_EQ(a->keywords, S("k1"));
    EXPECT_EQ(a->application_version, S("PDF 1.4"));
    EXPECT_EQ(a->xml_lang, S("fr"));
    EXPECT_EQ(a->xmlns_xlink, QString()); // the declaration sits on the root, not on the leaf
    // url is resolved against the sequence folder, and the index is both the container file and
    // the owner file.
    EXPECT_EQ(a->url, seq + S("/m3/a.pdf"));
    EXPECT_EQ(a->containerFile, seq + S("/index.xml"));
    EXPECT_EQ(a->OwnerFileName, seq + S("/index.xml"));
    EXPECT_EQ(a->SectionNodeName, S("m9-leaves"));
    EXPECT_EQ(a->SectionValue, S("9.2 Leaves"));
    EXPECT_EQ(a->Status, kLeafStatusNotComputed);
    EXPECT_EQ(a->SubmInfo, q);
    // Attributes outside the settings' list, last first, with countries and languages by name.
    EXPECT_EQ(a->parentSecProperties, S(" [colour: blue] [country: Germany]"));
    EXPECT_EQ(leaf("b")->modified_file, S("../0000/index.xml#x"));
    // Leaf b has no attribute outside the settings' list, so the string stays empty.
    EXPECT_TRUE(leaf("b")->parentSecProperties.isEmpty());
}

TEST_F(Sections, RecordsAndChildListsFollowTheDocument) {
    open("us", "<m9-plain>" + Leaf("a", "m3/a.pdf") + "<m9-leaves/><m9-leaves>" + Leaf("b", "m3/b.pdf") +
                   "</m9-leaves></m9-plain>\n");
    const TSectionInfo* plain = section("m9-plain");
    ASSERT_NE(plain, nullptr);
    // Three children in document order: leaf a, the empty m9-leaves, then the m9-leaves holding
    // leaf b.
    ASSERT_EQ(plain->ChildECTDsList.size(), 3u);
    EXPECT_EQ(plain->ChildECTDsList[0].Leaf()->ID, S("a"));
    EXPECT_TRUE(plain->ChildECTDsList[1].Section()->EmptySection);
    EXPECT_FALSE(plain->ChildECTDsList[2].Section()->EmptySection);
    // One empty child is enough to set HasEmptySection on the parent.
    EXPECT_TRUE(plain->HasEmptySection);
    EXPECT_EQ(plain->ChildECTDsList[2].Section()->parentSectionInfo, plain);
    // m9-plain's parent is the m3-quality section that wraps the whole body.
    EXPECT_EQ(plain->parentSectionInfo, section("m3-quality"));

    // Flat list in reading order: Module 1, m3-quality, m9-plain, a, empty m9-leaves, m9-leaves, b.
    QStringList order;
    for (const auto& rec : q->ItemNodeInfoList)
        order << (rec->NodeType == ntLeaf ? rec->LeafInfo->ID : rec->SectionInfo->TagName);
    EXPECT_EQ(order, QStringList({S("m1-regional"), S("m3-quality"), S("m9-plain"), S("a"), S("m9-leaves"),
                                  S("m9-leaves"), S("b")}));
    const TItemNodeInfo& b = *q->ItemNodeInfoList[6];
    // Leaf b's parent record is the second m9-leaves, at index 5.
    EXPECT_EQ(b.ParentItemNodeInfo, q->ItemNodeInfoList[5].get());
    // m3-quality is a top section, so its record has no parent.
    EXPECT_EQ(q->ItemNodeInfoList[1]->ParentItemNodeInfo, nullptr);
    // Only a and b count; this fixture's Module 1 is empty.
    EXPECT_EQ(q->LeafCount(), 2);
}

TEST(RemoveComments, EveryDepth) {
    qx::ParseResult doc = qx::parseMemory("<a><!--1--><b><!--2--><c><!--3--></c>x<!--4--></b><!--5--><d/></a>");
    ASSERT_TRUE(doc.doc);
    // Comments are removed at every depth, including those between text and elements, and the text
    // node x stays.
    TDmParse::RemoveComments(qx::root(doc.doc.get()));
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc.doc.get(), &mem, &size);
    // holder frees the buffer filled by xmlDocDumpMemory when the test ends.
    qx::XmlCharPtr holder(mem);
    // contains is used instead of equality because the dump starts with an XML declaration.
    EXPECT_TRUE(QByteArray(reinterpret_cast<const char*>(mem), size).contains("<a><b><c/>x</b><d/></a>"))
        << reinterpret_cast<const char*>(mem);
}
