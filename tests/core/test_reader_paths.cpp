// Relative references, the regional file's location and leaves found by reference.

#include "reader_support.h"

using namespace readertest;

// Checks how the reader turns relative references into absolute paths, and how it finds leaves and
// sequences from a reference or a file name. The table rows go to both path functions, which must
// give the same result: backslashes become slashes, and only whole "." and ".." segments are
// removed. The Module 1 test parses an index built in memory and gives the reader a backbone
// location for sequence 0003. It then checks the regional file name and checksum the reader takes
// from that index. The LeafLookup fixture writes two identical sequences to a temporary folder and
// opens them once in SetUp; its tests look leaves up by ID or by a path relative to an owner file.
TEST(ReaderPaths, GetAbsolutePathEx) {
    const struct {
        const char* base;
        const char* rel;
        const char* expected;
    } cases[] = {
        {"C:\\app\\0001\\", "../0000/m1/us/cover.pdf", "C:/app/0000/m1/us/cover.pdf"},
        {"/data/app/0001/", "../0000/m1/us/cover.pdf", "/data/app/0000/m1/us/cover.pdf"},
        {"/data/app/0001", "m2/a.pdf", "/data/app/0001/m2/a.pdf"},
        {"/data/app/0001/", "m2\\sub\\a.pdf", "/data/app/0001/m2/sub/a.pdf"},
        // ".." in the middle climbs out of the folder before it, not out of the base.
        {"/data/app/0001/", "a/../b.pdf", "/data/app/0001/b.pdf"},
        // Only whole segments are "." or "..": these are folder names.
        {"/data/app/0001/", "ACME Inc./doc.pdf", "/data/app/0001/ACME Inc./doc.pdf"},
        {"/data/app/0001/", "v2../doc.pdf", "/data/app/0001/v2../doc.pdf"},
        {"/data/app/0001/", "m2/..hidden/.a./x..pdf", "/data/app/0001/m2/..hidden/.a./x..pdf"},
        {"/data/ACME Inc./0001/", "m2/a.pdf", "/data/ACME Inc./0001/m2/a.pdf"},
        {"/data/ACME Inc./0001/", "../0000/a.pdf", "/data/ACME Inc./0000/a.pdf"},
        {"/data/app/0001/", "v2../../doc.pdf", "/data/app/0001/doc.pdf"},
        {"/data/app/0001/m1/eu/", "../../../0000/m1/eu/x.pdf", "/data/app/0000/m1/eu/x.pdf"},
        {"/data/app/0001/", "./m2/./a.pdf", "/data/app/0001/m2/a.pdf"},
        // More climbs than folders stop at the last separator.
        {"/a/", "../../../x.pdf", "/x.pdf"},
        {"C:/", "../x.pdf", "C:/x.pdf"},
        {"", "x.pdf", "/x.pdf"},
    };
    for (const auto& c : cases) {
        // The base and the reference are streamed after a failure, so the message names the
        // failing row.
        EXPECT_EQ(TDmParse::GetAbsolutePathEx(S(c.base), S(c.rel)), S(c.expected)) << c.base << " + " << c.rel;
        EXPECT_EQ(TDmParse::GetFullPath(S(c.base), S(c.rel)), S(c.expected));
    }
    // FolderOfFile keeps the trailing separator, so "/data/app/0001/index.xml" gives
    // "/data/app/0001/", ready to serve as a base like those in the table.
    EXPECT_EQ(TDmParse::FolderOfFile(S("/data/app/0001/index.xml")), S("/data/app/0001/"));
    // LeafPath also decodes percent escapes: "%20" becomes a space before the reference is joined
    // to the folder.
    EXPECT_EQ(TDmParse::LeafPath(S("/data/app/0001/"), S("ACME%20Inc./doc.pdf")), S("/data/app/0001/ACME Inc./doc.pdf"));
    EXPECT_EQ(TDmParse::FolderOfFile(S("C:\\app\\index.xml")), S("C:/app/"));
}

// DropDotSegments drops each whole "." or ".." segment without resolving it against the folder
// before it: "./m1/../x.pdf" keeps m1 and gives "m1/x.pdf", and a "#a1" fragment survives.
TEST(ReaderPaths, DropDotSegmentsOnlyDropsWholeSegments) {
    const struct {
        const char* reference;
        const char* expected;
    } cases[] = {
        {"../0000/index.xml#a1", "0000/index.xml#a1"},
        {"./m1/../x.pdf", "m1/x.pdf"},
        {"ACME Inc./doc.pdf", "ACME Inc./doc.pdf"},
        {"v2../doc.pdf", "v2../doc.pdf"},
        {"../v2../doc.pdf", "v2../doc.pdf"},
        {"m2/a.pdf", "m2/a.pdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DropDotSegments(S(c.reference)), S(c.expected)) << c.reference;
}

// The href may be relative to the sequence folder, start again with that folder's name, climb out
// and back in, or use backslashes; every form must give the same regional file and leave
// RegionXmlCheckSum at "c0ffee".
TEST(ReaderPaths, Module1FileName) {
    const struct {
        const char* href;
        const char* expected;
    } cases[] = {
        {"m1/eu/eu-regional.xml", "/d/0003/m1/eu/eu-regional.xml"},
        // The href starts again with the sequence folder: the folder's own file is meant.
        {"0003/m1/eu/eu-regional.xml", "/d/0003/m1/eu/eu-regional.xml"},
        {"../0003/m1/eu/eu-regional.xml", "/d/0003/m1/eu/eu-regional.xml"},
        {"m1\\us\\us-regional.xml", "/d/0003/m1/us/us-regional.xml"},
    };
    for (const auto& c : cases) {
        qx::ParseResult doc = qx::parseMemory(IndexXml(c.href));
        // The ASSERT ends this test on a parse failure, because the root passed below would
        // otherwise come from a null document.
        ASSERT_TRUE(doc.doc) << doc.error.toStdString();
        TBackboneInfo location{S("/d/0003/"), S("/d/0003/index.xml"), iptNormal, S("0003")};
        TSubmissionInfo q;
        // q holds only a pointer to location, and both live until the end of this loop pass.
        q.BackboneInfo = &location;
        Reader r;
        EXPECT_EQ(r.Dm.getModule1FileName(qx::root(doc.doc.get()), &q), S(c.expected)) << c.href;
        EXPECT_EQ(q.RegionXmlCheckSum, S("c0ffee"));
    }
}

namespace {

// Two sequences: 0000 with an index leaf and a regional leaf, 0001 with leaves pointing back.
class LeafLookup : public ::testing::Test {
protected:
    // Both sequences get the same content, so IDs ID1 and ID2 exist in each sequence, and the
    // tests can tell matches apart only by sequence number and owner file.
    void SetUp() override {
        app = dir.path() + S("/app");
        // The regional text is left open here; each write adds leaf ID1, the same ID as in
        // index.xml, and then closes the elements.
        const QByteArray m1 = "<eu:eu-backbone xmlns:eu=\"urn:eu\" xmlns:xlink=\"http://www.w3c.org/1999/xlink\">"
                              "<eu-envelope/><m1-eu><m1-0-cover>";
        for (const char* seq : {"0000", "0001"}) {
            const QString s = S(seq);
            WriteFile(app, s + S("/index.xml"),
                      IndexXml("m1/eu/eu-regional.xml",
                               "<m2-common-technical-document-summaries>" + Leaf("ID1", "m2/a.pdf") +
                                   Leaf("ID2", "m2/b.pdf") + "</m2-common-technical-document-summaries>\n"));
            WriteFile(app, s + S("/m1/eu/eu-regional.xml"),
                      m1 + Leaf("ID1", "cover.pdf") + "</m1-0-cover></m1-eu></eu:eu-backbone>");
        }
        // If this ASSERT fails in SetUp, gtest does not run the test body.
        r.Dm.OpenDossier(app);
        ASSERT_EQ(r.Dm.ApplicationInfo->GetSubmissionCount(), 2);
    }
    // Declared before r, so r is destroyed first and the temporary folder is removed after it.
    QTemporaryDir dir;
    QString app;
    Reader r;

    const TLeafInfo* find(const QString& owner, const char* href) { return r.Dm.GetLeafInfoByHref(owner, S(href)); }
};

} // namespace

TEST_F(LeafLookup, ByIdInTheNamedSequenceAndFile) {
    const QString owner = app + S("/0001/index.xml");
    // The reference climbs out of 0001 into 0000, and the fragment ID1 picks the leaf in
    // index.xml, not the leaf with the same ID in the regional file.
    const TLeafInfo* a = find(owner, "../0000/index.xml#ID1");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->SubmInfo->SequenceNumber, S("0000"));
    EXPECT_TRUE(a->OwnerFileName.endsWith(S("0000/index.xml")));
    EXPECT_EQ(a->xlink_href, S("m2/a.pdf"));

    // The same ID with another file part selects the regional file's leaf instead.
    const TLeafInfo* regional = find(owner, "../0000/m1/eu/eu-regional.xml#ID1");
    ASSERT_NE(regional, nullptr);
    EXPECT_TRUE(regional->OwnerFileName.endsWith(S("0000/m1/eu/eu-regional.xml")));

    // Without a sequence number in the reference the owner's own sequence is searched.
    const TLeafInfo* own = find(owner, "index.xml#ID2");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->SubmInfo->SequenceNumber, S("0001"));

    // Each of these gives null: an unknown ID, a sequence folder that was never read, a blank
    // reference, and an owner file that belongs to no sequence.
    EXPECT_EQ(find(owner, "../0000/index.xml#NOPE"), nullptr);
    EXPECT_EQ(find(owner, "../0007/index.xml#ID1"), nullptr);
    EXPECT_EQ(find(owner, "   "), nullptr);
    EXPECT_EQ(find(app + S("/elsewhere.xml"), "../0000/index.xml#ID1"), nullptr);
}

TEST_F(LeafLookup, ByPathRelativeToTheOwner) {
    // A leaf's own document can be the owner as well: the sequence that holds it is searched.
    const QString owner = app + S("/0001/m2/stf.xml");
    // The owner is a leaf's own document, 0001/m2/a.pdf, so "b.pdf" resolves to 0001/m2/b.pdf,
    // which is the target of leaf ID2.
    const TLeafInfo* viaLeafUrl = find(app + S("/0001/m2/a.pdf"), "b.pdf");
    ASSERT_NE(viaLeafUrl, nullptr);
    EXPECT_EQ(viaLeafUrl->ID, S("ID2"));
    EXPECT_EQ(viaLeafUrl->SubmInfo->SequenceNumber, S("0001"));
    EXPECT_EQ(find(owner, "b.pdf"), nullptr) << "an owner no sequence knows gives nothing";
    // From 0000's index.xml, "m2/a.pdf" resolves inside 0000, so the leaf found belongs to
    // sequence 0000 and not to 0001.
    const TLeafInfo* fromIndex = find(app + S("/0000/index.xml"), "m2/a.pdf");
    ASSERT_NE(fromIndex, nullptr);
    EXPECT_EQ(fromIndex->SubmInfo->SequenceNumber, S("0000"));
}

TEST_F(LeafLookup, SubmissionByContainerFile) {
    TDmParse& dm = r.Dm;
    // A sequence is found from either of its container files, the index or the regional backbone.
    EXPECT_EQ(dm.GetSubmissionByContainerFile(app + S("/0001/index.xml"))->SequenceNumber, S("0001"));
    // Spaces around the file name are ignored in the match.
    EXPECT_EQ(dm.GetSubmissionByContainerFile(S("  ") + app + S("/0000/m1/eu/eu-regional.xml  "))->SequenceNumber,
              S("0000"));
    QString backslashed = app + S("/0000/index.xml");
    backslashed.replace(u'/', u'\\');
    // Backslashes match as slashes.
    EXPECT_EQ(dm.GetSubmissionByContainerFile(backslashed)->SequenceNumber, S("0000"));
    // A sequence folder that was not read gives null.
    EXPECT_EQ(dm.GetSubmissionByContainerFile(app + S("/0002/index.xml")), nullptr);
    // Leaves know the sequence whose backbone they were read from, and resolve against its folder.
    const TSubmissionInfo* q1 = dm.ApplicationInfo->GetSubmissionBySequenceNum(S("0001"));
    for (const auto& rec : q1->ItemNodeInfoList) {
        if (rec->NodeType != ntLeaf)
            continue;
        EXPECT_EQ(rec->LeafInfo->SubmInfo, q1);
        // The url must lie in 0001's folder, even though 0000 holds files with the same content
        // and the same IDs.
        EXPECT_TRUE(rec->LeafInfo->url.startsWith(app + S("/0001/"))) << rec->LeafInfo->url.toStdString();
    }
}
