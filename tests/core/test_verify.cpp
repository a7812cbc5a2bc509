// Checksum verification: hashing, building the list, the per-entry rules, and the worker's run.

#include "app/config.h"
#include "app/langmodule.h"
#include "app/log.h"
#include "verify/md5.h"
#include "verify/parallelverify.h"
#include "verify/validatethread.h"
#include "verify/verifylist.h"
#include "verify/verifyreport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Returns the lower-case hex MD5 of the bytes, computed by Qt in one shot; it is the reference
// that every digest from the code under test is compared with, and the tests call toUpper on it to
// build upper-case variants.
QByteArray md5Hex(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// A folder with sequences, their backbone files and documents, and the model objects pointing at
// them. Backbone files get MD5 files and regional checksums that match unless a test changes them.
struct VerifyFixture : ::testing::Test {
    // Root of every file a test writes; QTemporaryDir removes it with its contents when the
    // fixture is destroyed, so tests never see each other's files.
    QTemporaryDir dir;
    // These vectors own the model objects, and the tests keep raw pointers to them; holding
    // unique_ptrs keeps each object at its address when a vector grows.
    std::vector<std::unique_ptr<TBackboneInfo>> locations;
    std::vector<std::unique_ptr<TSubmissionInfo>> sequences;
    std::vector<std::unique_ptr<TLeafInfo>> leaves;

    // Only builds the absolute path below the temporary folder; it creates nothing on disk.
    QString path(const QString& rel) const { return dir.filePath(rel); }

    // Creates the missing parent folders first because QFile does not create them, then replaces
    // any existing file; a failed open is recorded with EXPECT, so the test goes on and the path
    // is still returned.
    QString write(const QString& rel, const QByteArray& bytes) {
        const QString full = path(rel);
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile f(full);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(full);
        f.write(bytes);
        return full;
    }

    // Lays out one sequence folder: index.xml, index-md5.txt holding the index's lower-case
    // digest, and m1/eu/eu-regional.xml whose digest goes into RegionXmlCheckSum; with no later
    // change, both backbone entries verify.
    TSubmissionInfo* sequence(const QString& number) {
        auto loc = std::make_unique<TBackboneInfo>();
        // The root ends with a slash, so callers can append a file name directly, as the missing
        // index-md5.txt case does.
        loc->BackboneRootUrl = path(number) + QLatin1Char('/');
        loc->seqFolderName = number;
        // The sequence number is part of the content, so each sequence's index and regional file
        // have different digests.
        const QByteArray index = "<index of " + number.toLatin1() + "/>";
        loc->BackboneUrl = write(number + QStringLiteral("/index.xml"), index);
        write(number + QStringLiteral("/index-md5.txt"), md5Hex(index));
        const QByteArray regional = "<regional of " + number.toLatin1() + "/>";
        auto seq = std::make_unique<TSubmissionInfo>();
        seq->SequenceNumber = number;
        // The raw pointer stays valid after the move at the end, because moving a unique_ptr hands
        // over ownership without moving the object it points to.
        seq->BackboneInfo = loc.get();
        seq->RegionXmlFileName = write(number + QStringLiteral("/m1/eu/eu-regional.xml"), regional);
        seq->RegionXmlCheckSum = QString::fromLatin1(md5Hex(regional));
        locations.push_back(std::move(loc));
        sequences.push_back(std::move(seq));
        return sequences.back().get();
    }

    // A document leaf whose stated checksum matches its content unless stated is given.
    TLeafInfo* leaf(TSubmissionInfo* seq, const QString& id, const QString& rel, const QByteArray& content,
                    const QString& stated = QStringLiteral("<match>"), const QString& type = QStringLiteral("md5")) {
        auto l = std::make_unique<TLeafInfo>();
        l->ID = id;
        l->SubmInfo = seq;
        l->operation = QStringLiteral("new");
        l->checksum_type = type;
        l->title = id + QStringLiteral(" title");
        // The file lands at <root>/<sequence>/<rel>; for example, sequence "0000" with "m2/a.pdf"
        // gives <root>/0000/m2/a.pdf.
        l->url = write(seq->SequenceNumber + QLatin1Char('/') + rel, content);
        // The "<match>" marker stands for the digest of the content; any other value is stored
        // unchanged, so passing QString() gives an empty stated checksum and "0123" stays "0123".
        l->checksum = stated == QLatin1String("<match>") ? QString::fromLatin1(md5Hex(content)) : stated;
        // The leaf is treated as read from its sequence's index.xml; copyOf lets a test pick
        // another container.
        l->containerFile = seq->BackboneInfo->BackboneUrl;
        leaves.push_back(std::move(l));
        return leaves.back().get();
    }

    // The same leaf element as read a second time (tree population makes its own objects).
    TLeafInfo* copyOf(const TLeafInfo* src, const QString& containerFile) {
        // Copies only the fields that identify the document; title, xlink_href, status and
        // ActualChecksum keep the defaults of a new object, as happens when a tree reads the
        // element again.
        auto l = std::make_unique<TLeafInfo>();
        l->ID = src->ID;
        l->SubmInfo = src->SubmInfo;
        l->operation = src->operation;
        l->checksum_type = src->checksum_type;
        l->checksum = src->checksum;
        l->url = src->url;
        l->containerFile = containerFile;
        leaves.push_back(std::move(l));
        return leaves.back().get();
    }
};

// Language texts of the English file for the duration of a test.
struct EnglishTexts {
    // Members are initialised before the constructor body runs, so saved holds the texts from
    // before the English file is loaded, and the destructor puts them back for later tests.
    std::vector<TLangStringItem> saved = DmLang().LangStringItems;
    EnglishTexts() { DmLang().LoadFile(QStringLiteral(QUELLON_DATA_DIR "/languages/language_en.xml")); }
    ~EnglishTexts() { DmLang().LangStringItems = saved; }
};

// Collects the urls in list order, so one comparison checks both the order of entries and which
// repeats were kept.
QStringList entryUrls(const TVerifyList& list) {
    QStringList urls;
    for (const TLeafInfo* e : list.Items())
        urls << e->url;
    return urls;
}

} // namespace

// Hashes files with known digests, from empty up to a million bytes, so both the padding of short
// inputs and streaming over many reads are checked.
TEST(VerifyMd5, KnownDigestsAndBufferBoundaries) {
    QTemporaryDir dir;
    struct Case {
        QByteArray content;
        const char* digest;
    };
    // RFC 1321 test suite, plus the classic million "a" that spans many reads of small buffers.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {QByteArray(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
    };
    // The counter gives each case a file of its own, f0 to f5.
    int n = 0;
    for (const Case& c : cases) {
        const QString file = dir.filePath(QStringLiteral("f%1").arg(n++));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        // The message prints the content length, because the contents themselves are too long to
        // show for the larger cases.
        EXPECT_EQ(ComputeFileMD5(file), QLatin1String(c.digest)) << "length " << c.content.size();
    }

    // Several reads of the large buffer, the last one partial: the stream must equal the one-shot digest.
    QByteArray big(3 * 1024 * 1024 + 7, '\0');
    // The shifting pattern makes bytes at different offsets differ, so a read that skips, repeats
    // or reorders a chunk changes the digest, which a buffer of one repeated byte might not show.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char((i * 131) ^ (i >> 9));
    const QString bigFile = dir.filePath(QStringLiteral("big"));
    QFile f(bigFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(big);
    f.close();
    // Compared with Qt's one-shot hash of the same bytes instead of a fixed digest.
    EXPECT_EQ(ComputeFileMD5(bigFile), QString::fromLatin1(md5Hex(big)));
}

// Each of the four paths exists as something other than a readable regular file, or does not exist
// at all; the test expects an empty digest and a non-empty reason for each.
TEST(VerifyMd5, UnreadableInputsGiveEmptyDigestAndReason) {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    // mkfifo is POSIX; if the pipe cannot be made, the test stops here instead of checking the
    // wrong thing.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString dangling = dir.filePath(QStringLiteral("dangling"));
    // The link target "gone" is never created, so the link exists but points nowhere.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), dangling));
    // A named pipe with no writer would block an open for ever; it must be refused instead.
    for (const QString& name :
         {dir.filePath(QStringLiteral("folder")), fifo, dangling, dir.filePath(QStringLiteral("missing"))}) {
        // A fresh error string for each path, so a reason left over from an earlier path cannot
        // satisfy the check.
        QString error;
        EXPECT_TRUE(ComputeFileMD5(name, &error).isEmpty()) << qPrintable(name);
        EXPECT_FALSE(error.isEmpty()) << qPrintable(name);
    }
}

// Listing one sequence's backbone is expected to give two entries in a fixed order, index first
// and regional second, both marked as backbone files and unverified until checked.
TEST_F(VerifyFixture, BackboneEntriesOfOneSequence) {
    TSubmissionInfo* seq = sequence(QStringLiteral("0000"));
    TVerifyList list;
    AddBackboneFilesToVerifyList(seq, list);
    // ASSERT rather than EXPECT, because At(0) and At(1) are dereferenced next.
    ASSERT_EQ(list.Count(), 2);
    const TLeafInfo* index = list.At(0);
    const TLeafInfo* regional = list.At(1);
    EXPECT_EQ(index->title, QLatin1String("Index Backbone file"));
    EXPECT_EQ(index->url, seq->BackboneInfo->BackboneUrl);
    // The index entry's stated checksum is the text that sequence() wrote into index-md5.txt.
    EXPECT_EQ(index->checksum, QString::fromLatin1(md5Hex("<index of 0000/>")));
    EXPECT_EQ(regional->title, QLatin1String("Regional Backbone file"));
    EXPECT_EQ(regional->url, seq->RegionXmlFileName);
    EXPECT_EQ(regional->checksum, seq->RegionXmlCheckSum);
    for (const TLeafInfo* e : list.Items()) {
        EXPECT_EQ(e->ChecksumVerifyItem, cviBackboneFile);
        EXPECT_EQ(e->checksum_type, QLatin1String("md5"));
        EXPECT_EQ(e->SubmInfo, seq);
        EXPECT_EQ(e->ChecksumVerifyStatus, cvsUnverified);
    }
    // Both files are untouched since sequence() wrote them, so both digests match.
    for (TLeafInfo* e : list.Items())
        VerifyChecksumEntry(list, e);
    EXPECT_EQ(index->ChecksumVerifyStatus, cvsVerifiedSucc);
    EXPECT_EQ(regional->ChecksumVerifyStatus, cvsVerifiedSucc);

    // Asking again adds nothing: both urls are listed.
    AddBackboneFilesToVerifyList(seq, list);
    EXPECT_EQ(list.Count(), 2);
}

TEST_F(VerifyFixture, BackboneEntryStatesWhenFilesAreOff) {
    // "Built" is the status right after listing and "Verified" the status after
    // VerifyChecksumEntry; for example, a missing index-md5.txt already fails the index at
    // listing, and it stays failed.
    struct Case {
        const char* name;
        std::function<void(VerifyFixture&, TSubmissionInfo*)> change;
        TChecksumVerifyStatus indexBuilt, indexVerified, regionalBuilt, regionalVerified;
    };
    const Case cases[] = {
        {"blanks around the digest in index-md5.txt still match",
         [](VerifyFixture& fx, TSubmissionInfo* s) {
             // Leading blanks, a trailing CR LF and a second line around the digest; the case
             // expects the digest to be picked out and still match.
             fx.write(s->SequenceNumber + QStringLiteral("/index-md5.txt"),
                      "  \t" + md5Hex("<index of " + s->SequenceNumber.toLatin1() + "/>") + " \r\nsecond line\n");
         },
         cvsUnverified, cvsVerifiedSucc, cvsUnverified, cvsVerifiedSucc},
        {"missing index-md5.txt fails the index entry",
         [](VerifyFixture&, TSubmissionInfo* s) {
             // BackboneRootUrl ends with a slash, so the file name is appended without a
             // separator.
             QFile::remove(s->BackboneInfo->BackboneRootUrl + QStringLiteral("index-md5.txt"));
         },
         cvsVerifiedFailed, cvsVerifiedFailed, cvsUnverified, cvsVerifiedSucc},
        {"empty index-md5.txt states nothing, so the index fails",
         [](VerifyFixture& fx, TSubmissionInfo* s) {
             fx.write(s->SequenceNumber + QStringLiteral("/index-md5.txt"), "");
         },
         cvsUnverified, cvsVerifiedFailed, cvsUnverified, cvsVerifiedSucc},
        {"upper-case digest in index-md5.txt matches",
         [](VerifyFixture& fx, TSubmissionInfo* s) {
             fx.write(s->SequenceNumber + QStringLiteral("/index-md5.txt"),
                      md5Hex("<index of " + s->SequenceNumber.toLatin1() + "/>").toUpper());
         },
         cvsUnverified, cvsVerifiedSucc, cvsUnverified, cvsVerifiedSucc},
        {"upper-case regional checksum in the index matches",
         [](VerifyFixture&, TSubmissionInfo* s) { s->RegionXmlCheckSum = s->RegionXmlCheckSum.toUpper(); },
         cvsUnverified, cvsVerifiedSucc, cvsUnverified, cvsVerifiedSucc},
        {"missing regional file is not found and never hashed",
         [](VerifyFixture&, TSubmissionInfo* s) { QFile::remove(s->RegionXmlFileName); }, cvsUnverified,
         cvsVerifiedSucc, cvsFileNotFound, cvsFileNotFound},
        {"no regional path is an empty url",
         [](VerifyFixture&, TSubmissionInfo* s) { s->RegionXmlFileName = QStringLiteral("  "); }, cvsUnverified,
         cvsVerifiedSucc, cvsEmptyUrl, cvsEmptyUrl},
        {"wrong regional checksum in the index fails",
         [](VerifyFixture&, TSubmissionInfo* s) { s->RegionXmlCheckSum = QStringLiteral("0123"); }, cvsUnverified,
         cvsVerifiedSucc, cvsUnverified, cvsVerifiedFailed},
    };
    // Each case gets a new sequence folder, so a change made by one case cannot leak into the
    // next.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pads to four digits with zeros: n = 3 gives "0003".
        TSubmissionInfo* seq = sequence(QStringLiteral("%1").arg(n++, 4, 10, QLatin1Char('0')));
        // The change comes before listing, because some states, such as a missing index-md5.txt,
        // are decided while the list is built.
        c.change(*this, seq);
        TVerifyList list;
        AddBackboneFilesToVerifyList(seq, list);
        // ASSERT, because both entries are indexed below.
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(list.At(0)->ChecksumVerifyStatus, c.indexBuilt);
        EXPECT_EQ(list.At(1)->ChecksumVerifyStatus, c.regionalBuilt);
        for (TLeafInfo* e : list.Items())
            VerifyChecksumEntry(list, e);
        EXPECT_EQ(list.At(0)->ChecksumVerifyStatus, c.indexVerified);
        EXPECT_EQ(list.At(1)->ChecksumVerifyStatus, c.regionalVerified);
        // When the index entry fails while being built, there is no stated digest to compare with,
        // so the test expects no hash to have been computed.
        if (c.indexBuilt == cvsVerifiedFailed) {
            EXPECT_TRUE(list.At(0)->ActualChecksum.isEmpty()) << "nothing to compare with: not hashed";
        }
        // A missing file or a blank path must not leave a computed checksum behind.
        if (c.regionalVerified == cvsFileNotFound || c.regionalVerified == cvsEmptyUrl) {
            EXPECT_TRUE(list.At(1)->ActualChecksum.isEmpty());
        }
    }
}

// Per-leaf rules: the type is matched ignoring case and surrounding blanks, the stated digest is
// trimmed and compared ignoring case, and a type other than md5, or none at all, leaves the entry
// unverified and unhashed.
TEST_F(VerifyFixture, LeafEntryRules) {
    TSubmissionInfo* seq = sequence(QStringLiteral("0000"));
    // The digest that the first test's table pairs with the content "abc", which every leaf here
    // holds.
    const QString abc = QStringLiteral("900150983cd24fb0d6963f7d28e17f72");
    struct Case {
        const char* name;
        QString stated;
        QString type;
        TChecksumVerifyStatus expected;
        // An empty value means the file is expected not to have been hashed at all.
        QString actual; // expected computed checksum
    };
    const Case cases[] = {
        {"lower-case md5", abc, QStringLiteral("md5"), cvsVerifiedSucc, abc},
        {"upper-case type MD5 is verified", abc, QStringLiteral("MD5"), cvsVerifiedSucc, abc},
        {"type with blanks", abc, QStringLiteral(" Md5 "), cvsVerifiedSucc, abc},
        {"stated digest with blanks", QStringLiteral(" ") + abc + QStringLiteral("\t"), QStringLiteral("md5"),
         cvsVerifiedSucc, abc},
        {"upper-case stated digest is verified", abc.toUpper(), QStringLiteral("md5"), cvsVerifiedSucc, abc},
        {"mixed-case stated digest is verified", QStringLiteral("900150983CD24FB0d6963f7d28e17f72"),
         QStringLiteral("md5"), cvsVerifiedSucc, abc},
        {"upper-case wrong digest fails", QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"), QStringLiteral("md5"),
         cvsVerifiedFailed, abc},
        {"empty stated digest fails", QString(), QStringLiteral("md5"), cvsVerifiedFailed, abc},
        {"wrong digest fails", QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"), QStringLiteral("md5"),
         cvsVerifiedFailed, abc},
        {"other type is left unverified", abc, QStringLiteral("sha1"), cvsUnverified, QString()},
        {"no type is left unverified", abc, QString(), cvsUnverified, QString()},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own ID and file, so no result depends on another case.
        TLeafInfo* l =
            leaf(seq, QStringLiteral("id%1").arg(n), QStringLiteral("m2/doc%1.pdf").arg(n), "abc", c.stated, c.type);
        ++n;
        // A new list for each case, so this leaf is always the first of its sequence in that list.
        TVerifyList list;
        AddLeafToVerifyList(l, list);
        // Adding the first leaf of a sequence puts its index and regional entries ahead of it, so
        // the leaf sits at position 2 of 3.
        ASSERT_EQ(list.Count(), 3);
        EXPECT_EQ(list.At(2), l);
        // Only the leaf is verified; the two backbone entries are not part of this check.
        VerifyChecksumEntry(list, l);
        EXPECT_EQ(l->ChecksumVerifyStatus, c.expected);
        EXPECT_EQ(l->ActualChecksum, c.actual);
    }
}

TEST_F(VerifyFixture, LeafWithoutFileOrPath) {
    TSubmissionInfo* seq = sequence(QStringLiteral("0000"));
    TLeafInfo* gone = leaf(seq, QStringLiteral("gone"), QStringLiteral("m2/gone.pdf"), "abc");
    QFile::remove(gone->url);
    TLeafInfo* blank = leaf(seq, QStringLiteral("blank"), QStringLiteral("m2/blank.pdf"), "abc");
    // A path of blanks only counts as an empty url, not as a missing file.
    blank->url = QStringLiteral(" ");
    // The file's absence counts whatever the checksum type; the path may also run through a file.
    TLeafInfo* goneOther = leaf(seq, QStringLiteral("gone-sha1"), QStringLiteral("m2/gone.sha"), "abc",
                                QStringLiteral("x"), QStringLiteral("sha1"));
    QFile::remove(goneOther->url);
    TLeafInfo* throughFile = leaf(seq, QStringLiteral("through"), QStringLiteral("m2/through.pdf"), "abc");
    // The path passes through index.xml, which is a file, so nothing can exist at it and the entry
    // is expected to be not found.
    throughFile->url = seq->BackboneInfo->BackboneUrl + QStringLiteral("/doc.pdf"); // index.xml/doc.pdf
    const QString dangling = path(QStringLiteral("0000/m2/dangling.pdf"));
    // The target nowhere.pdf is never written, so the link leads to nothing.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("0000/m2/nowhere.pdf")), dangling));
    TLeafInfo* link = leaf(seq, QStringLiteral("link"), QStringLiteral("m2/link.pdf"), "abc");
    link->url = dangling;
    TVerifyList list;
    for (TLeafInfo* l : {gone, blank, goneOther, throughFile, link}) {
        AddLeafToVerifyList(l, list);
        // The stale value is set after listing, so the final emptiness check shows that
        // verification itself clears it for entries it does not hash.
        l->ActualChecksum = QStringLiteral("left over from an earlier run");
    }
    // The list also holds sequence 0000's two backbone entries; they are verified here but not
    // checked.
    for (TLeafInfo* e : list.Items())
        VerifyChecksumEntry(list, e);
    EXPECT_EQ(gone->ChecksumVerifyStatus, cvsFileNotFound);
    EXPECT_EQ(blank->ChecksumVerifyStatus, cvsEmptyUrl);
    EXPECT_EQ(goneOther->ChecksumVerifyStatus, cvsFileNotFound);
    EXPECT_EQ(throughFile->ChecksumVerifyStatus, cvsFileNotFound);
    EXPECT_EQ(link->ChecksumVerifyStatus, cvsFileNotFound);
    for (const TLeafInfo* l : {gone, blank, goneOther, throughFile, link})
        EXPECT_TRUE(l->ActualChecksum.isEmpty()) << qPrintable(l->ID);
}

// Checks the order of the list and which repeats it skips: a repeat is expected to be the same ID
// and the same url, whichever object or container it comes from.
TEST_F(VerifyFixture, ListOrderAndRepeats) {
    TSubmissionInfo* s0 = sequence(QStringLiteral("0000"));
    TSubmissionInfo* s1 = sequence(QStringLiteral("0001"));
    TLeafInfo* a = leaf(s0, QStringLiteral("a"), QStringLiteral("m2/a.pdf"), "a");
    TLeafInfo* b = leaf(s0, QStringLiteral("b"), QStringLiteral("m2/b.pdf"), "b");
    TLeafInfo* c = leaf(s1, QStringLiteral("c"), QStringLiteral("m2/c.pdf"), "c");
    // The test expects listing to reset this to a leaf entry.
    a->ChecksumVerifyItem = cviBackboneFile; // whatever it was, a listed leaf is a document entry

    TVerifyList list;
    AddLeafToVerifyList(a, list);
    AddLeafToVerifyList(b, list); // same sequence: its backbone entries are not added again
    AddLeafToVerifyList(c, list);
    // Repeats: the same object; the same leaf read from another container; the same leaf read again.
    AddLeafToVerifyList(a, list);
    // Same ID and url as b but read from the regional file: expected to be skipped.
    AddLeafToVerifyList(copyOf(b, s0->RegionXmlFileName), list);
    // Same ID, url and container as c, but a distinct object: also expected to be skipped.
    AddLeafToVerifyList(copyOf(c, c->containerFile), list);
    // Not repeats: the same ID naming another file, and leaves without an ID.
    TLeafInfo* sameIdOtherFile = copyOf(a, a->containerFile);
    sameIdOtherFile->url = b->url;
    AddLeafToVerifyList(sameIdOtherFile, list);
    // Two leaves without an ID are both kept even though they are identical, so an empty ID never
    // makes a leaf a repeat.
    TLeafInfo* noId1 = leaf(s1, QString(), QStringLiteral("m2/n.pdf"), "n");
    TLeafInfo* noId2 = copyOf(noId1, noId1->containerFile);
    AddLeafToVerifyList(noId1, list);
    AddLeafToVerifyList(noId2, list);
    // A null leaf is expected to add nothing.
    AddLeafToVerifyList(nullptr, list);

    // Each sequence's index and regional entries come right before its first leaf; s1's appear
    // only when c is added, after a and b.
    const QStringList expected = {s0->BackboneInfo->BackboneUrl,
                                  s0->RegionXmlFileName,
                                  a->url,
                                  b->url,
                                  s1->BackboneInfo->BackboneUrl,
                                  s1->RegionXmlFileName,
                                  c->url,
                                  b->url,
                                  noId1->url,
                                  noId2->url};
    EXPECT_EQ(entryUrls(list), expected);
    EXPECT_EQ(list.At(2), a);
    EXPECT_EQ(a->ChecksumVerifyItem, cviLeafFile);
    EXPECT_EQ(list.At(7), sameIdOtherFile);

    // Clear is expected to forget what it has seen as well, so re-adding a brings back its
    // backbone entries and gives three.
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    AddLeafToVerifyList(a, list);
    EXPECT_EQ(list.Count(), 3) << "a cleared list takes the same leaf again";
}

TEST(VerifyStatusText, KeysOfTheLanguageFile) {
    EnglishTexts english;
    // The English texts must be loaded for these strings to match.
    EXPECT_EQ(GetVerifyStatusText(cvsUnverified), QLatin1String("Not verified"));
    EXPECT_EQ(GetVerifyStatusText(cvsEmptyUrl), QLatin1String("No file reference"));
    EXPECT_EQ(GetVerifyStatusText(cvsFileNotFound), QLatin1String("File not found"));
    EXPECT_EQ(GetVerifyStatusText(cvsVerifiedSucc), QLatin1String("Checksum verified"));
    EXPECT_EQ(GetVerifyStatusText(cvsVerifiedFailed), QLatin1String("Checksum does not match"));
    // Values outside the status range, above or below it, give an empty text.
    EXPECT_TRUE(GetVerifyStatusText(5).isEmpty());
    EXPECT_TRUE(GetVerifyStatusText(-1).isEmpty());
}

// A run on the calling thread with direct connections, so the test sees every signal in order.
struct RunRecorder {
    // One element for each EntryVerified signal, in the order the signals arrive.
    std::vector<TVerifyResult> results;
    std::vector<TVerifyProgress> progress;
    QString statusLine;
    QString mainStatus;
    // Counts VerifyFinished signals, so a test can expect exactly one per run.
    int finishedCount = 0;
    bool completed = false;
    // Stays -1 until VerifyFinished reports the number of report rows.
    int rows = -1;
    std::vector<int> batched;   // indexes of the batched results, in arrival order
    bool batchAfterEnd = false; // a batch arrived after the run had ended

    // The batches carry exactly the results the per-entry signal did, in order, before the end.
    void expectBatchesMatch() const {
        // Rebuilds the index sequence from the per-entry signals, so the batches must match it in
        // both content and order.
        std::vector<int> single;
        for (const TVerifyResult& r : results)
            single.push_back(r.Index);
        EXPECT_EQ(batched, single);
        EXPECT_FALSE(batchAfterEnd);
    }

    // These connections have no context object, so each lambda runs inside the emit on the
    // emitting thread; with DoVerifyChecksums called directly, every signal is recorded before it
    // returns.
    void attach(TValidateThread& t) {
        QObject::connect(&t, &TValidateThread::EntryVerified, [this](const TVerifyResult& r) { results.push_back(r); });
        QObject::connect(&t, &TValidateThread::EntriesVerified, [this](const QList<TVerifyResult>& batch) {
            // The flag sticks once set: a batch counts as late if the finish signal or the final
            // status line has already arrived.
            batchAfterEnd = batchAfterEnd || finishedCount > 0 || !statusLine.isEmpty();
            for (const TVerifyResult& r : batch)
                batched.push_back(r.Index);
        });
        QObject::connect(&t, &TValidateThread::ProgressChanged,
                         [this](const TVerifyProgress& p) { progress.push_back(p); });
        QObject::connect(&t, &TValidateThread::StatusLineChanged,
                         [this](quint64, const QString& text) { statusLine = text; });
        QObject::connect(&t, &TValidateThread::MainStatusText, [this](const QString& text, int) { mainStatus = text; });
        // The arguments are the generation, whether the run completed, and the number of report
        // rows.
        QObject::connect(&t, &TValidateThread::VerifyFinished, [this](quint64, bool done, int n) {
            ++finishedCount;
            completed = done;
            rows = n;
        });
    }
};

// Matches a 19-character date and time, four-digit year through seconds; used for both timestamps
// in the final status line.
const QString kTime = QStringLiteral("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}");

// A delete leaf is still hashed, but it is left out of the report rows and of the files-checked
// count.
TEST_F(VerifyFixture, CompletedRunListsAllButDeleteLeaves) {
    EnglishTexts english;
    TSubmissionInfo* seq = sequence(QStringLiteral("0000"));
    TLeafInfo* kept = leaf(seq, QStringLiteral("kept"), QStringLiteral("m2/kept.pdf"), "kept");
    TLeafInfo* deleted = leaf(seq, QStringLiteral("deleted"), QStringLiteral("m2/deleted.pdf"), "deleted");
    // Marks this leaf as a delete operation.
    deleted->operation = QStringLiteral("delete");
    TVerifyList list;
    AddLeafToVerifyList(kept, list);
    AddLeafToVerifyList(deleted, list);

    // The generation 7 is expected back in every result and in the finish signal.
    TValidateThread thread(list, 7);
    RunRecorder rec;
    rec.attach(thread);
    // Runs on this thread instead of start(), so the whole run, with all its signals, has happened
    // when this returns.
    thread.DoVerifyChecksums();

    // Two backbone entries plus two leaves.
    ASSERT_EQ(rec.results.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rec.results[size_t(i)].Index, i);
        EXPECT_EQ(rec.results[size_t(i)].Generation, 7u);
        EXPECT_EQ(rec.results[size_t(i)].Leaf, list.At(i));
        EXPECT_EQ(rec.results[size_t(i)].Status, cvsVerifiedSucc);
    }
    EXPECT_FALSE(rec.results[3].Listed) << "a delete leaf is hashed but not listed";
    EXPECT_EQ(deleted->ActualChecksum, QString::fromLatin1(md5Hex("deleted")));
    EXPECT_TRUE(rec.results[2].Listed);
    EXPECT_TRUE(rec.completed);
    EXPECT_EQ(rec.finishedCount, 1);
    // Four verified entries minus the unlisted delete leaf gives three rows.
    EXPECT_EQ(rec.rows, 3);
    rec.expectBatchesMatch();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Checksum verification completed. Started: ") + kTime +
                                   QStringLiteral(", finished: ") + kTime + QStringLiteral(", files checked: 3.$"))
                    .match(rec.statusLine)
                    .hasMatch())
        << qPrintable(rec.statusLine);
    EXPECT_EQ(rec.mainStatus, QLatin1String("Checksum verification completed."));
    // Takes the 19 characters after "Started: " (9 characters long) and checks that they are the
    // start time formatted by FormatVerifyTime.
    EXPECT_EQ(rec.statusLine.mid(rec.statusLine.indexOf(QLatin1String("Started: ")) + 9, 19),
              TValidateThread::FormatVerifyTime(thread.StartTime()));
    EXPECT_LE(thread.StartTime(), thread.EndTime());
    EXPECT_FALSE(thread.IsVerifing());

    // Progress: one shown step per entry naming its file, then hidden with the plain caption.
    ASSERT_EQ(rec.progress.size(), 5u);
    // Step i carries position i and names entry i; step 1 here is position 1 of a maximum of 4.
    EXPECT_TRUE(rec.progress[1].Visible);
    EXPECT_EQ(rec.progress[1].Position, 1);
    EXPECT_EQ(rec.progress[1].Maximum, 4);
    EXPECT_EQ(rec.progress[1].Info, QStringLiteral("Verifying: ") + list.At(1)->url);
    EXPECT_EQ(rec.progress[1].Caption, QLatin1String("Checksum Verification in Progress..."));
    EXPECT_FALSE(rec.progress.back().Visible);
    EXPECT_EQ(rec.progress.back().Caption, QLatin1String("Checksum Verification"));

    // A repeated run on the same list appends its rows to the report's.
    TValidateThread again(list, 8);
    // The offset is the first run's row count; the second run adds its own three rows, so the
    // total expected is 6.
    again.SetReportRowOffset(3);
    RunRecorder rec2;
    rec2.attach(again);
    again.DoVerifyChecksums();
    EXPECT_EQ(rec2.rows, 6);
    EXPECT_TRUE(rec2.statusLine.endsWith(QLatin1String("files checked: 6."))) << qPrintable(rec2.statusLine);
}

TEST_F(VerifyFixture, CancelKeepsTheRowsAlreadyDone) {
    EnglishTexts english;
    TSubmissionInfo* seq = sequence(QStringLiteral("0000"));
    for (int i = 0; i < 4; ++i)
        leaf(seq, QStringLiteral("l%1").arg(i), QStringLiteral("m2/l%1.pdf").arg(i), QByteArray::number(i));
    TVerifyList list;
    for (const auto& l : leaves)
        AddLeafToVerifyList(l.get(), list);
    // Two backbone entries plus four leaves.
    ASSERT_EQ(list.Count(), 6);

    // The generation argument is left at its default, which this test does not check.
    TValidateThread thread(list);
    RunRecorder rec;
    rec.attach(thread);
    // Cancel as the third entry is reported: the worker sees the flag before the fourth.
    QObject::connect(&thread, &TValidateThread::EntryVerified, [&thread](const TVerifyResult& r) {
        if (r.Index == 2)
            thread.StopVerify = true;
    });
    thread.DoVerifyChecksums();

    ASSERT_EQ(rec.results.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.At(i)->ChecksumVerifyStatus, cvsVerifiedSucc) << i;
    for (int i = 3; i < 6; ++i) {
        EXPECT_EQ(list.At(i)->ChecksumVerifyStatus, cvsUnverified) << i;
        EXPECT_TRUE(list.At(i)->ActualChecksum.isEmpty()) << i;
    }
    EXPECT_FALSE(rec.completed);
    // Only the three entries done before the stop become rows.
    EXPECT_EQ(rec.rows, 3);
    rec.expectBatchesMatch();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Checksum verification was cancelled. Started: ") + kTime +
                                   QStringLiteral(", stopped: ") + kTime + QStringLiteral("\\.$"))
                    .match(rec.statusLine)
                    .hasMatch())
        << qPrintable(rec.statusLine);
    EXPECT_FALSE(rec.progress.back().Visible);
    EXPECT_EQ(rec.progress.back().Caption, QLatin1String("Checksum Verification"));
    EXPECT_FALSE(thread.StopVerify.load()) << "the flag is cleared so the next run starts afresh";
    EXPECT_FALSE(thread.IsVerifing());
}

TEST_F(VerifyFixture, UnreadableFileFailsItsEntryAndTheRunGoesOn) {
    // Holds a default configuration for the log, so the log folder and file name come from it.
    TConfigItem cfg;
    const QDateTime stamp(QDate(2026, 5, 6), QTime(7, 8, 9));
    // A fixed clock makes the log file name predictable, so the test can find and read it
    // afterwards.
    SetLogClock([stamp] { return stamp; });
    SetLogConfig(&cfg);
    QDir().mkpath(GetLogFolder());
    // The previous file is removed, so the content checked below comes from this run.
    QFile::remove(GetLogFileName(stamp));

    TSubmissionInfo* seq = sequence(QStringLiteral("0000"));
    TLeafInfo* before = leaf(seq, QStringLiteral("before"), QStringLiteral("m2/before.pdf"), "before");
    TLeafInfo* folder = leaf(seq, QStringLiteral("folder"), QStringLiteral("m2/folder.pdf"), "x");
    QFile::remove(folder->url);
    QDir().mkpath(folder->url); // a folder where the document should be: exists, but cannot be read
    TLeafInfo* after = leaf(seq, QStringLiteral("after"), QStringLiteral("m2/after.pdf"), "after");
    TVerifyList list;
    for (TLeafInfo* l : {before, folder, after})
        AddLeafToVerifyList(l, list);

    TValidateThread thread(list);
    RunRecorder rec;
    rec.attach(thread);
    thread.DoVerifyChecksums();

    // The log hooks are reset before any ASSERT can return early, so a failing check never leaves
    // them set for later tests.
    SetLogConfig(nullptr);
    SetLogClock(nullptr);
    EXPECT_TRUE(rec.completed);
    // Two backbone entries plus three leaves; the run completes past the unreadable one.
    ASSERT_EQ(rec.results.size(), 5u);
    EXPECT_EQ(before->ChecksumVerifyStatus, cvsVerifiedSucc);
    // The folder exists, so the test expects a failed checksum rather than not found, with no
    // digest computed.
    EXPECT_EQ(folder->ChecksumVerifyStatus, cvsVerifiedFailed);
    EXPECT_TRUE(folder->ActualChecksum.isEmpty());
    EXPECT_EQ(after->ChecksumVerifyStatus, cvsVerifiedSucc);
    QFile log(GetLogFileName(stamp));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains(folder->url.toLocal8Bit())) << "the reason names the file";
}

TEST_F(VerifyFixture, WorkerDeliversResultsOnTheGuiThread) {
    TSubmissionInfo* seq = sequence(QStringLiteral("0000"));
    for (int i = 0; i < 5; ++i)
        leaf(seq, QStringLiteral("l%1").arg(i), QStringLiteral("m2/l%1.pdf").arg(i), QByteArray(1000 * i, 'q'));
    TVerifyList list;
    for (const auto& l : leaves)
        AddLeafToVerifyList(l.get(), list);

    QObject receiver; // lives on this thread, so its connections are queued from the worker
    std::vector<int> indexes;
    bool allOnGuiThread = true;
    bool finished = false;
    bool completed = false;
    QEventLoop loop;
    TValidateThread thread(list, 3);
    // With a receiver as context and the signal emitted on the worker thread, the call is queued
    // and the lambda runs on the receiver's thread.
    QObject::connect(&thread, &TValidateThread::EntryVerified, &receiver, [&](const TVerifyResult& r) {
        allOnGuiThread = allOnGuiThread && QThread::currentThread() == receiver.thread();
        EXPECT_EQ(r.Status, cvsVerifiedSucc);
        indexes.push_back(r.Index);
    });
    // Quitting the loop when the finish signal arrives lets the test go on to its checks.
    QObject::connect(&thread, &TValidateThread::VerifyFinished, &receiver, [&](quint64 gen, bool done, int) {
        EXPECT_EQ(gen, 3u);
        finished = true;
        completed = done;
        loop.quit();
    });
    // A safety timeout: if no finish signal arrives, the loop ends anyway, and the ASSERT on
    // finished then fails.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    thread.start();
    loop.exec();
    // Waiting for the worker to end ensures it no longer uses the list before the list and the
    // fixture's objects are destroyed.
    thread.wait();

    ASSERT_TRUE(finished);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(allOnGuiThread);
    // Two backbone entries and five leaves, delivered in list order.
    EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(VerifyFixture, DestroyingARunningWorkerStopsIt) {
    TSubmissionInfo* seq = sequence(QStringLiteral("0000"));
    for (int i = 0; i < 40; ++i)
        leaf(seq, QStringLiteral("l%1").arg(i), QStringLiteral("m2/l%1.pdf").arg(i), QByteArray(200000, char(i)));
    TVerifyList list;
    for (const auto& l : leaves)
        AddLeafToVerifyList(l.get(), list);
    {
        // The worker is destroyed as soon as this scope ends, right after it starts.
        TValidateThread thread(list);
        thread.start();
    } // must return: the destructor asks the worker to stop and waits for it
    // Whenever it stopped, it stopped between entries: the verified ones are a prefix of the list.
    int firstUnverified = list.Count();
    for (int i = 0; i < list.Count(); ++i) {
        const TChecksumVerifyStatus st = list.At(i)->ChecksumVerifyStatus;
        if (st == cvsUnverified && firstUnverified == list.Count())
            firstUnverified = i;
        if (i < firstUnverified)
            EXPECT_EQ(st, cvsVerifiedSucc) << i;
        else
            EXPECT_EQ(st, cvsUnverified) << i;
    }
}

TEST_F(VerifyFixture, ParallelRunReportsInListOrderWithTheSameResults) {
    TSubmissionInfo* s0 = sequence(QStringLiteral("0000"));
    TSubmissionInfo* s1 = sequence(QStringLiteral("0001"));
    for (int i = 0; i < 12; ++i) {
        // Odd i goes to s1 and even i to s0, so the two sequences' entries are interleaved in the
        // list.
        TSubmissionInfo* s = i % 2 ? s1 : s0;
        // Decreasing sizes, so later entries tend to finish first.
        TLeafInfo* l = leaf(s, QStringLiteral("l%1").arg(i), QStringLiteral("m2/l%1.pdf").arg(i),
                            QByteArray((12 - i) * 50000, char('a' + i)));
        // i = 0, 3, 6 and 9 get a wrong stated checksum: four failures.
        if (i % 3 == 0)
            l->checksum = QStringLiteral("wrong");
        // i = 5, not a multiple of 3, has its file removed: one not found.
        if (i == 5)
            QFile::remove(l->url);
    }
    TVerifyList list;
    for (const auto& l : leaves)
        AddLeafToVerifyList(l.get(), list);

    std::vector<int> order;
    std::vector<TChecksumVerifyStatus> serial;
    // One worker serves as the serial baseline; the callback receives each entry's list index and
    // records its status, and the return value is expected to be the number of entries reported.
    EXPECT_EQ(VerifyListInParallel(list, 1, [&](int i) { serial.push_back(list.At(i)->ChecksumVerifyStatus); }),
              list.Count());
    // Resets every status, so the parallel run starts from the same state as the serial one.
    for (TLeafInfo* e : list.Items())
        e->ChecksumVerifyStatus = cvsUnverified;
    std::vector<TChecksumVerifyStatus> parallel;
    // With four workers, entries may finish out of order, yet the callback is expected to be
    // called in list order.
    EXPECT_EQ(VerifyListInParallel(list, 4,
                                   [&](int i) {
                                       order.push_back(i);
                                       parallel.push_back(list.At(i)->ChecksumVerifyStatus);
                                   }),
              list.Count());
    std::vector<int> expectedOrder(size_t(list.Count()));
    for (int i = 0; i < list.Count(); ++i)
        expectedOrder[size_t(i)] = i;
    EXPECT_EQ(order, expectedOrder);
    EXPECT_EQ(parallel, serial);
    // Only the four wrong stated checksums fail; the backbone entries and the other leaves match.
    EXPECT_EQ(std::count(serial.begin(), serial.end(), cvsVerifiedFailed), 4);
    EXPECT_EQ(std::count(serial.begin(), serial.end(), cvsFileNotFound), 1);

    // A stop before the start reports nothing and leaves every entry as it was.
    for (TLeafInfo* e : list.Items())
        e->ChecksumVerifyStatus = cvsUnverified;
    // The stop flag is already set before the call, so nothing is verified and zero entries are
    // reported.
    std::atomic<bool> stop{true};
    EXPECT_EQ(VerifyListInParallel(
                  list, 3, [](int) {}, &stop),
              0);
    for (const TLeafInfo* e : list.Items())
        EXPECT_EQ(e->ChecksumVerifyStatus, cvsUnverified);
}

// Where a reference may lead: below the folder holding the sequence folders (so a reference to an
// earlier sequence is fine), never out of it, never to an absolute place.
TEST(VerifyContainment, ReferencesThatLeaveTheSubmission) {
    // Stands for the folder holding the sequence folders; the resolved paths below are relative to
    // its sequence 0001.
    const QString app = QStringLiteral("/data/app");
    // Each case pairs the reference as written with the path it resolved to; for example,
    // "../0000/m2/a.pdf" from 0001 resolves to /data/app/0000/m2/a.pdf, inside, while
    // "../../secret.pdf" resolves to /data/secret.pdf, outside.
    const struct {
        const char* href;
        const char* path;
        bool outside;
    } cases[] = {
        {"m2/a.pdf", "/data/app/0001/m2/a.pdf", false},
        {"../0000/m2/a.pdf", "/data/app/0000/m2/a.pdf", false},
        {"m2/./b/../a.pdf", "/data/app/0001/m2/./b/../a.pdf", false},
        {"../../secret.pdf", "/data/secret.pdf", true},
        {"m2/../../../x.pdf", "/data/app/0001/m2/../../../x.pdf", true},
        {"", "/data/app-other/0000/a.pdf", true}, // a sibling folder sharing the name's start
        {"", "/etc/passwd", true},                // an absolute url stated by the backbone
        {"/etc/passwd", "/data/app/0001//etc/passwd", true},
        {"\\\\server\\share\\a.pdf", "/data/app/0001/\\\\server\\share\\a.pdf", true},
        {"C:\\docs\\a.pdf", "/data/app/0001/C:\\docs\\a.pdf", true},
        {"file:///etc/passwd", "/data/app/0001/file:/etc/passwd", true},
        {"", "", false}, // no path at all is an empty-path entry, not this failure
    };
    // A failure message prints both the reference and the resolved path.
    for (const auto& c : cases)
        EXPECT_EQ(LeadsOutsideSubmission(QString::fromUtf8(c.href), QString::fromUtf8(c.path), app), c.outside)
            << c.href << " -> " << c.path;
    EXPECT_FALSE(LeadsOutsideSubmission(QStringLiteral("../../x"), QStringLiteral("/x"), QString()))
        << "an unknown folder confines nothing";
}

TEST_F(VerifyFixture, LeafOutsideTheSubmissionFailsWithoutBeingHashed) {
    EnglishTexts english;
    TSubmissionInfo* seq = sequence(QStringLiteral("0001"));
    // The submission folder is the cleaned path of the folder that holds the sequence folders,
    // here the fixture's temporary root.
    EXPECT_EQ(SubmissionFolderOf(seq), QDir::cleanPath(dir.path()));
    // The file outside exists and its checksum matches: hashing it would pass, which is exactly what
    // must not happen.
    QTemporaryDir elsewhere;
    // The leaf helper states the digest of this content, so the escaping leaves would pass if they
    // were hashed.
    const QByteArray content = "somebody else's file";
    const QString outsideFile = elsewhere.filePath(QStringLiteral("secret.pdf"));
    {
        QFile f(outsideFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    TLeafInfo* inside = leaf(seq, QStringLiteral("inside"), QStringLiteral("m2/a.pdf"), "inside");
    TLeafInfo* escaping = leaf(seq, QStringLiteral("escaping"), QStringLiteral("m2/b.pdf"), content);
    // The url points at the real file outside, so only the containment check can stop the match.
    escaping->xlink_href = QStringLiteral("../../elsewhere/secret.pdf");
    escaping->url = outsideFile;
    TLeafInfo* absolute = leaf(seq, QStringLiteral("absolute"), QStringLiteral("m2/c.pdf"), content);
    // The url stays at m2/c.pdf inside, whose content matches too, so only the absolute reference
    // makes this entry fail.
    absolute->xlink_href = outsideFile; // the reader would put it below the sequence folder
    // A reference that stays inside by its text but passes a symbolic link leading out.
    TLeafInfo* linked = leaf(seq, QStringLiteral("linked"), QStringLiteral("m2/d.pdf"), content);
    ASSERT_TRUE(QFile::remove(linked->url));
    // The document's own file is replaced by a link to the file outside; the reference text stays
    // inside.
    ASSERT_TRUE(QFile::link(outsideFile, linked->url));
    TVerifyList list;
    for (TLeafInfo* l : {inside, escaping, absolute, linked})
        AddLeafToVerifyList(l, list);

    // Runs on this thread with a single direct connection, so results holds everything once the
    // call returns.
    TValidateThread thread(list);
    std::vector<TVerifyResult> results;
    QObject::connect(&thread, &TValidateThread::EntryVerified, [&](const TVerifyResult& r) { results.push_back(r); });
    thread.DoVerifyChecksums();

    EXPECT_EQ(inside->ChecksumVerifyStatus, cvsVerifiedSucc);
    for (const TLeafInfo* l : {escaping, absolute, linked}) {
        EXPECT_EQ(l->ChecksumVerifyStatus, cvsVerifiedFailed) << qPrintable(l->ID);
        EXPECT_TRUE(l->ActualChecksum.isEmpty()) << qPrintable(l->ID) << " was hashed";
        EXPECT_EQ(list.Note(l).Failure, vfOutsideSubmission) << qPrintable(l->ID);
    }
    // Two backbone entries, then inside, escaping, absolute and linked at positions 2 to 5.
    ASSERT_EQ(results.size(), 6u);
    EXPECT_EQ(results[3].Note.Failure, vfOutsideSubmission) << "the report receives the reason";
    // The link shows only when the worker resolves the path on disk, not in the reference text.
    EXPECT_EQ(results[5].Note.Failure, vfOutsideSubmission) << "also for a link found while verifying";
    EXPECT_EQ(GetVerifyResultText(cvsVerifiedFailed, results[3].Note),
              QLatin1String("Not verified: outside the submission"));
    EXPECT_EQ(GetVerifyResultText(cvsVerifiedSucc, results[2].Note), QLatin1String("Checksum verified"));
}

TEST_F(VerifyFixture, SequenceWhoseBackboneCouldNotBeReadIsAFailedEntry) {
    EnglishTexts english;
    TSubmissionInfo* read = sequence(QStringLiteral("0000"));
    TLeafInfo* doc = leaf(read, QStringLiteral("doc"), QStringLiteral("m2/a.pdf"), "a");
    // This local manager hides the fixture member of the same name for the rest of the test.
    TBackboneInfoManager locations;
    auto broken = std::make_unique<TBackboneInfo>();
    broken->seqFolderName = QStringLiteral("0001");
    broken->BackboneRootUrl = path(QStringLiteral("0001/"));
    broken->BackboneUrl = write(QStringLiteral("0001/index.xml"), "<ectd:ectd");
    // A non-empty read error marks the backbone as unreadable; it is what makes this sequence get
    // an entry of its own.
    broken->ReadError = QStringLiteral("index.xml: premature end of data");
    TBackboneInfo* unread = locations.AddToBackboneInfoList(std::move(broken));
    auto fine = std::make_unique<TBackboneInfo>();
    fine->seqFolderName = QStringLiteral("0002");
    // No read error, so this sequence is expected to get no entry.
    fine->BackboneUrl = write(QStringLiteral("0002/index.xml"), "<ectd/>");
    locations.AddToBackboneInfoList(std::move(fine));

    TVerifyList list;
    AddLeafToVerifyList(doc, list);
    // Called twice; the second call is expected to add nothing, because the unreadable index is
    // already listed.
    AddUnreadableBackbonesToVerifyList(locations, list);
    AddUnreadableBackbonesToVerifyList(locations, list);
    // The doc leaf, its sequence's two backbone entries, and one entry for 0001.
    ASSERT_EQ(list.Count(), 4) << "one entry for the unreadable sequence, none for one that was read";
    TLeafInfo* entry = list.At(3);
    EXPECT_EQ(entry->url, unread->BackboneUrl);
    EXPECT_EQ(entry->title, QLatin1String("Index Backbone file"));
    // ASSERT, because the next line dereferences SubmInfo.
    ASSERT_TRUE(entry->SubmInfo);
    EXPECT_EQ(entry->SubmInfo->SequenceNumber, QLatin1String("0001"));

    for (TLeafInfo* e : list.Items())
        VerifyChecksumEntry(list, e);
    EXPECT_EQ(entry->ChecksumVerifyStatus, cvsVerifiedFailed);
    EXPECT_TRUE(entry->ActualChecksum.isEmpty());
    EXPECT_TRUE(IsListedInReport(entry));
    // The failure text is expected to carry the stored read error after a fixed lead-in.
    EXPECT_EQ(GetVerifyFailureText(list.Note(entry)),
              QLatin1String("the backbone could not be read: index.xml: premature end of data"));
}

// The trees hold their own leaf objects for one document: a result colours every one of them, the
// latest result wins, and another stated checksum for the same file is another document.
TEST(VerifyStatusBook, ResultsBelongToTheDocument) {
    // Default-constructed leaves; only url, checksum and one status are set below.
    TLeafInfo verified, copy, otherStated, otherFile;
    for (TLeafInfo* l : {&verified, &copy, &otherStated})
        l->url = QStringLiteral("/d/0000/m2/a.pdf");
    otherFile.url = QStringLiteral("/d/0000/m2/b.pdf");
    verified.checksum = QStringLiteral("abc");
    // The blanks around the stated checksum are expected not to matter: this leaf belongs to the
    // same document as verified.
    copy.checksum = QStringLiteral(" abc ");
    otherStated.checksum = QStringLiteral("def");
    otherFile.checksum = QStringLiteral("abc");
    copy.ChecksumVerifyStatus = cvsVerifiedSucc; // a status of its own counts only without a book

    TVerifyStatusBook book;
    // Without a book, the leaf's own status is used.
    EXPECT_EQ(EffectiveChecksumStatus(copy, nullptr), cvsVerifiedSucc);
    // With a book, the leaf's own status is ignored, and a document with nothing recorded is
    // unverified.
    EXPECT_EQ(EffectiveChecksumStatus(copy, &book), cvsUnverified);
    // A result recorded through one leaf object is expected to show on every object for the same
    // url and trimmed stated checksum.
    book.Record(verified, cvsVerifiedFailed);
    EXPECT_EQ(EffectiveChecksumStatus(copy, &book), cvsVerifiedFailed);
    // A different stated checksum for the same file, or a different file with the same checksum,
    // counts as another document.
    EXPECT_EQ(EffectiveChecksumStatus(otherStated, &book), cvsUnverified);
    EXPECT_EQ(EffectiveChecksumStatus(otherFile, &book), cvsUnverified);
    // Recording again through the other object replaces the earlier result, so the latest one
    // wins.
    book.Record(copy, cvsVerifiedSucc);
    EXPECT_EQ(EffectiveChecksumStatus(verified, &book), cvsVerifiedSucc);
    // The colour the test expects for a verified status, given Qt::black as the second argument.
    EXPECT_EQ(ChecksumStatusColor(EffectiveChecksumStatus(verified, &book), Qt::black), QColor(0x00, 0x80, 0x00));
    // Clear forgets every recorded result, so the document is unverified again.
    book.Clear();
    EXPECT_EQ(EffectiveChecksumStatus(verified, &book), cvsUnverified);
}
