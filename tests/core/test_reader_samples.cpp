// Every public sample sequence opened by the reader, with DTD validation on. Skipped when the
// samples folder is not there.

#include "model/regions.h"
#include "reader_support.h"

using namespace readertest;

namespace {

const QString kSamples = QDir::cleanPath(QStringLiteral(QUELLON_SOURCE_DIR "/../shared/ectd-samples/eu")) + QLatin1Char('/');

struct SampleCase {
    const char* folder;
    const char* sequence; // the envelope's sequence number
    int indexLeaves;      // leaf elements of index.xml, the Module 1 pointer included
    int regionalLeaves;
};

// The figures of the samples' README.
const SampleCase kSampleCases[] = {
    {"00001", "0001", 4, 6},  {"00002", "0001", 29, 12}, {"00003", "0000", 43, 34},
    {"00005", "0000", 243, 46}, {"00018", "0018", 2, 3}, {"00030", "0030", 3, 7},
};

} // namespace

TEST(PublicSamples, RegionSequenceAndLeaves) {
    if (!QFileInfo(kSamples).isDir())
        GTEST_SKIP() << "no public samples at " << kSamples.toStdString();
    for (const SampleCase& c : kSampleCases) {
        SCOPED_TRACE(c.folder);
        const QString app = kSamples + S(c.folder);
        Reader r(/*validate=*/true);
        // Opened by a path with ".." in it; the reader works with the clean form.
        ASSERT_EQ(r.Dm.OpenDossier(S(QUELLON_SOURCE_DIR "/../shared/ectd-samples/eu/") + S(c.folder)), btApplication);
        EXPECT_EQ(r.Dm.BackboneInfoManager.BackbonePath, app);
        const TSubmissionInfo& q = r.Only();
        EXPECT_EQ(q.Region, Regions::EU);
        EXPECT_EQ(r.Dm.ApplicationInfo->Region, Regions::EU);
        EXPECT_EQ(q.SequenceNumber, S(c.sequence));
        EXPECT_EQ(q.BackboneInfo->seqFolderName, S("0000"));
        // The pointer to the regional file is not a document of the sequence.
        EXPECT_EQ(q.LeafCount(), c.indexLeaves - 1 + c.regionalLeaves);
        EXPECT_EQ(q.RegionXmlFileName, app + S("/0000/m1/eu/eu-regional.xml"));
        EXPECT_EQ(TopSections(q).value(0), S("m1-eu"));
        EXPECT_TRUE(r.Warnings().isEmpty()) << r.Warnings().join(u'|').toStdString();
        for (const auto& rec : q.ItemNodeInfoList) {
            if (rec->NodeType != ntLeaf || rec->LeafInfo->xlink_href.isEmpty())
                continue;
            // Every document reference resolves inside the sequence folder.
            EXPECT_TRUE(rec->LeafInfo->url.startsWith(app + S("/0000/"))) << rec->LeafInfo->url.toStdString();
            EXPECT_FALSE(rec->LeafInfo->url.contains(S("../")));
        }
    }
}
