// Dossiers made to hurt the reader: pipes and devices where files belong, entities that reach out
// of the dossier or blow up, DTDs from elsewhere. Each must end quickly with the sound outcome and
// never show a byte of a file outside the dossier.

#include "app/safefile.h"
#include "app/xmlutil.h"
#include "reader_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using readertest::CliRun;

// The us-demo sample is the starting sequence for every HostileDossier test.
const QString kUsDemo = QStringLiteral(QUELLON_SOURCE_DIR "/samples/us-demo");
// A marker string: finding it in any output proves a file outside the dossier was read.
const QByteArray kSecret = "SECRET-OUTSIDE-THE-DOSSIER";

// A one-sequence application copied from the US sample, with its index.xml rewritten by edit.
class HostileDossier : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString app;
    QString seq;
    QString outside; // a folder beside the application, not part of it

    // Lays out tmp/app/0000, copied from the sample, beside tmp/elsewhere. outside.dtd defines a
    // general entity "leak" holding the marker and a parameter entity naming secret.txt, so either
    // route would expose the marker.
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        app = tmp.path() + QStringLiteral("/app");
        seq = app + QStringLiteral("/0000");
        outside = tmp.path() + QStringLiteral("/elsewhere");
        readertest::CopyTree(kUsDemo + QStringLiteral("/0000"), seq);
        ASSERT_TRUE(QDir().mkpath(outside));
        readertest::WriteFile(outside, QStringLiteral("secret.txt"), kSecret);
        readertest::WriteFile(outside, QStringLiteral("outside.dtd"),
                              "<!ENTITY leak \"" + kSecret + "\">\n<!ENTITY % more SYSTEM \"secret.txt\">\n");
    }

    // Returns an empty array if index.xml cannot be opened. rewriteIndex then fails its position
    // check.
    QByteArray index() const {
        QFile f(seq + QStringLiteral("/index.xml"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Replaces the DOCTYPE line and the first title of index.xml.
    void rewriteIndex(const QByteArray& doctype, const QByteArray& firstTitle = {}) {
        // Replaces everything from "<!DOCTYPE" through the ">" just before "\n<ectd:ectd". The
        // sample must have its DOCTYPE ending directly before the root element, after some earlier
        // text, or the ASSERT stops the test.
        QByteArray text = index();
        const qsizetype start = text.indexOf("<!DOCTYPE");
        const qsizetype end = text.indexOf(">\n<ectd:ectd");
        ASSERT_TRUE(start > 0 && end > start);
        text.replace(start, end + 1 - start, doctype);
        if (!firstTitle.isEmpty()) {
            const qsizetype t = text.indexOf("<title>");
            const qsizetype te = text.indexOf("</title>", t);
            ASSERT_TRUE(t > 0 && te > t);
            // 7 is the length of "<title>", so only the text between the first title's tags is
            // replaced.
            text.replace(t + 7, te - t - 7, firstTitle);
        }
        QFile f(seq + QStringLiteral("/index.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    // Opening a FIFO for reading blocks until a writer opens it, so any path that opens one
    // without checking would hang the reader.
    void makeFifo(const QString& path) const { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }
};

TEST_F(HostileDossier, PipesAndDevicesNeverStallTheReader) {
    // The pipe sits in app, beside the sequence, so index.xml names it as "../pipe".
    const QString pipe = app + QStringLiteral("/pipe");
    makeFifo(pipe);
    struct TCase {
        const char* Name;
        QByteArray Doctype;
        QByteArray Title;
    };
    const TCase cases[] = {
        {"DOCTYPE naming a pipe", "<!DOCTYPE ectd:ectd SYSTEM \"../pipe\">", {}},
        {"DOCTYPE naming /dev/zero", "<!DOCTYPE ectd:ectd SYSTEM \"/dev/zero\">", {}},
        {"unused parameter entity naming a pipe",
         "<!DOCTYPE ectd:ectd SYSTEM \"util/dtd/ich-ectd-3-2.dtd\" [<!ENTITY % p SYSTEM \"../pipe\">]>", {}},
        {"parameter entity naming a pipe, used",
         "<!DOCTYPE ectd:ectd SYSTEM \"util/dtd/ich-ectd-3-2.dtd\" [<!ENTITY % p SYSTEM \"../pipe\"> %p;]>", {}},
        {"external entity naming a pipe",
         "<!DOCTYPE ectd:ectd SYSTEM \"util/dtd/ich-ectd-3-2.dtd\" [<!ENTITY x SYSTEM \"../pipe\">]>", "&x;"},
        {"external entity naming /dev/zero",
         "<!DOCTYPE ectd:ectd SYSTEM \"util/dtd/ich-ectd-3-2.dtd\" [<!ENTITY x SYSTEM \"/dev/zero\">]>", "&x;"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        rewriteIndex(c.Doctype, c.Title);
        for (const char* command : {"info", "leaves"}) {
            // Each run gets 30 seconds. The test passes only if the run finishes with a
            // non-negative exit code; which verdict it reaches is not checked.
            const CliRun r = readertest::RunCli({QLatin1String(command), app}, 30000);
            EXPECT_GE(r.exitCode, 0) << command << ": " << r.err.constData();
        }
    }
    // A checksum file that is a pipe is a failed entry, not a hang.
    ASSERT_TRUE(QFile::remove(seq + QStringLiteral("/index-md5.txt")));
    makeFifo(seq + QStringLiteral("/index-md5.txt"));
    const CliRun verify = readertest::RunCli({QStringLiteral("verify"), app}, 30000);
    EXPECT_EQ(verify.exitCode, 1) << verify.out.constData();
}

TEST_F(HostileDossier, NothingOutsideTheDossierIsRead) {
    const QByteArray secretPath = QFile::encodeName(outside + QStringLiteral("/secret.txt"));
    const QByteArray outsideDtd = QFile::encodeName(outside + QStringLiteral("/outside.dtd"));
    readertest::WriteFile(seq, QStringLiteral("inside.txt"), "INSIDE-TEXT");
    struct TCase {
        const char* Name;
        QByteArray Doctype;
        QByteArray Title;
        const char* Refused;
    };
    // Refused: the name of what a sequence that cannot be read without it is refused for; else the
    // rest of the sequence is read without it.
    const TCase cases[] = {
        {"external entity outside", "<!DOCTYPE ectd:ectd [<!ENTITY x SYSTEM \"" + secretPath + "\">]>", "&x;", nullptr},
        // External general entities are never loaded, even from inside the dossier.
        {"external entity inside", "<!DOCTYPE ectd:ectd [<!ENTITY x SYSTEM \"inside.txt\">]>", "&x;", nullptr},
        {"parameter entity outside", "<!DOCTYPE ectd:ectd [<!ENTITY % p SYSTEM \"" + outsideDtd + "\"> %p;]>",
         "&leak;", "outside.dtd: it lies outside the submission"},
        {"DTD outside", "<!DOCTYPE ectd:ectd SYSTEM \"" + outsideDtd + "\">", "&leak;", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        rewriteIndex(c.Doctype, c.Title);
        for (const char* command : {"leaves", "toc", "info"}) {
            const CliRun r = readertest::RunCli({QLatin1String(command), app}, 30000);
            // Neither the marker nor the text of inside.txt may appear in stdout or stderr,
            // whatever the command.
            EXPECT_FALSE(r.out.contains(kSecret)) << command << ":\n" << r.out.constData();
            EXPECT_FALSE(r.err.contains(kSecret)) << command;
            EXPECT_FALSE(r.out.contains("INSIDE-TEXT")) << command;
            // With a refusal named, only info must print it. Otherwise leaves and toc must still
            // list a title from the copied sequence, showing the rest of it was read.
            if (c.Refused) {
                if (QByteArray(command) == "info") {
                    EXPECT_TRUE(r.out.contains(c.Refused)) << r.out.constData();
                }
            } else if (QByteArray(command) != "info") {
                EXPECT_TRUE(r.out.contains("Quality overall summary")) << command << ":\n" << r.out.constData();
            }
        }
    }
}

TEST_F(HostileDossier, EntityExpansionIsBounded) {
    // 30 KB of text referenced 40 000 times would be 1.2 GB in one title.
    const QByteArray big(30000, 'A');
    QByteArray refs;
    for (int i = 0; i < 40000; ++i)
        refs += "&e;";
    rewriteIndex("<!DOCTYPE ectd:ectd [<!ENTITY e \"" + big + "\">]>", refs);
    for (const char* command : {"info", "leaves"}) {
        const CliRun r = readertest::RunCli({QLatin1String(command), app}, 60000);
        EXPECT_GE(r.exitCode, 0) << command;
        // 1 << 20 is 1 MiB, far below the expanded size, so any output this large means the
        // expansion got through.
        EXPECT_LT(r.out.size(), 1 << 20) << command << ": the expanded text reached the output";
    }
    const CliRun info = readertest::RunCli({QStringLiteral("info"), app}, 60000);
    // A separate info run must name "entity" in stdout or stderr as its reason.
    EXPECT_TRUE(info.out.contains("entity") || info.err.contains("entity")) << "the refusal names its reason:\n"
                                                                           << info.out.constData()
                                                                           << info.err.constData();
}

// The loader's rules, checked on the library itself: a DTD inside the dossier is read, one outside
// is not, whatever way it is named.
TEST(EntityLoader, DtdsLoadOnlyFromTheDossierAndTheDataFolder) {
    QTemporaryDir tmp;
    const QString dossier = tmp.path() + QStringLiteral("/dossier");
    const QString elsewhere = tmp.path() + QStringLiteral("/elsewhere");
    readertest::WriteFile(dossier, QStringLiteral("util/inside.dtd"), "<!ENTITY t \"INSIDE\">");
    readertest::WriteFile(elsewhere, QStringLiteral("outside.dtd"), "<!ENTITY t \"OUTSIDE\">");
    // link.dtd lies inside the dossier by name but points to the outside file.
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/outside.dtd"), dossier + QStringLiteral("/util/link.dtd")));
    // The allowed folders are process-wide state. They are cleared at the end so later tests are
    // not affected.
    qx::setDossierFolders({dossier});
    // Rewrites doc.xml to name the given DTD and returns the root's text. A failed parse returns a
    // message instead, so refusing the DTD in any way satisfies the EXPECT_NE checks.
    const auto titleWith = [&](const QByteArray& systemId) {
        readertest::WriteFile(dossier, QStringLiteral("doc.xml"),
                              "<!DOCTYPE r SYSTEM \"" + systemId + "\"><r>&t;</r>");
        qx::ParseResult p = qx::parseFile(dossier + QStringLiteral("/doc.xml"), XML_PARSE_DTDLOAD);
        return p.doc ? qx::text(qx::root(p.doc.get())) : QStringLiteral("(not parsed: %1)").arg(p.error);
    };
    EXPECT_EQ(titleWith("util/inside.dtd"), QStringLiteral("INSIDE"));
    // The outside DTD is named three ways: by absolute path, by a "../" path from inside, and
    // through the symlink. None of them may yield "OUTSIDE".
    EXPECT_NE(titleWith(QFile::encodeName(elsewhere + QStringLiteral("/outside.dtd"))), QStringLiteral("OUTSIDE"));
    EXPECT_NE(titleWith("../elsewhere/outside.dtd"), QStringLiteral("OUTSIDE"));
    EXPECT_NE(titleWith("util/link.dtd"), QStringLiteral("OUTSIDE")) << "a symlink leading out is outside";
    EXPECT_TRUE(qx::dtdLocationAllowed(dossier + QStringLiteral("/util/inside.dtd")));
    EXPECT_FALSE(qx::dtdLocationAllowed(elsewhere + QStringLiteral("/outside.dtd")));
    // A document's own folder is allowed for the document (a file opened from elsewhere).
    EXPECT_TRUE(qx::dtdLocationAllowed(elsewhere + QStringLiteral("/outside.dtd"),
                                       elsewhere + QStringLiteral("/doc.xml")));
    qx::setDossierFolders({});
}

TEST(SafeFile, OnlyRegularFilesWithinTheLimit) {
    QTemporaryDir tmp;
    const QString file = tmp.path() + QStringLiteral("/f.txt");
    readertest::WriteFile(tmp.path(), QStringLiteral("f.txt"), "12345");
    readertest::WriteFile(tmp.path(), QStringLiteral("empty.txt"), "");
    const QString fifo = tmp.path() + QStringLiteral("/pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QString reason;
    // The limit is inclusive: a 5-byte file reads with limit 5 and is refused with limit 4, with a
    // reason mentioning "larger".
    EXPECT_EQ(ReadRegularFile(file, 5, &reason), QByteArray("12345"));
    EXPECT_TRUE(ReadRegularFile(file, 4, &reason).isNull());
    EXPECT_TRUE(reason.contains(QStringLiteral("larger"))) << qPrintable(reason);
    // An empty file gives a non-null empty array, which callers can tell apart from the null
    // returned on failure.
    const QByteArray empty = ReadRegularFile(tmp.path() + QStringLiteral("/empty.txt"), 5);
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.isEmpty());
    // Files longer than one read come back whole, and the limit holds across reads.
    QByteArray large(150000, 'x');
    // The differing last byte makes a short read show up as a mismatch.
    large[149999] = 'y';
    readertest::WriteFile(tmp.path(), QStringLiteral("large.txt"), large);
    EXPECT_EQ(ReadRegularFile(tmp.path() + QStringLiteral("/large.txt"), 150000), large);
    EXPECT_TRUE(ReadRegularFile(tmp.path() + QStringLiteral("/large.txt"), 149999).isNull());
    struct TCase {
        QString Path;
        const char* Word;
    };
    // Each refused kind of path must give a reason containing its own word: pipe, device, folder
    // or missing.
    const TCase refused[] = {{fifo, "pipe"},
                             {QStringLiteral("/dev/zero"), "device"},
                             {tmp.path(), "folder"},
                             {tmp.path() + QStringLiteral("/missing"), "does not exist"}};
    for (const TCase& c : refused) {
        SCOPED_TRACE(c.Path.toStdString());
        QFile f(c.Path);
        reason.clear();
        EXPECT_FALSE(OpenRegularFile(f, &reason));
        EXPECT_TRUE(reason.contains(QLatin1String(c.Word))) << qPrintable(reason);
        // Read without a reason pointer, the same paths must still fail.
        EXPECT_TRUE(ReadRegularFile(c.Path, 100).isNull());
    }
}

} // namespace

namespace {

// Thousands of leaves sharing one ID, each replaced by a leaf of the next sequence: every old leaf
// is replaced and every new one current, and the index stays linear in size (the run used to hold
// every pair of the two sets).
TEST(HostileLifecycle, ManyLeavesWithOneId) {
    QTemporaryDir tmp;
    // n leaves in 0000 all share the ID "dup". In 0001, leaf i replaces "#dup", so every new leaf
    // points at the whole set of old ones.
    const int n = 3000;
    QByteArray first, second;
    for (int i = 0; i < n; ++i) {
        const QByteArray k = QByteArray::number(i);
        first += "<leaf ID=\"dup\" operation=\"new\" xlink:href=\"a" + k + ".pdf\"><title>A</title></leaf>\n";
        second += "<leaf ID=\"n" + k + "\" operation=\"replace\" modified-file=\"../0000/index.xml#dup\" xlink:href=\"b" +
                  k + ".pdf\"><title>B</title></leaf>\n";
    }
    const QByteArray regional = "<?xml version=\"1.0\"?>\n<fda-regional:fda-regional "
                                "xmlns:fda-regional=\"http://www.ich.org/fda\"><admin/></fda-regional:fda-regional>\n";
    // Each sequence gets an index.xml built from its own leaves and the same minimal regional
    // file, so only the leaves differ.
    for (const auto& [seq, leaves] : {std::pair{QStringLiteral("0000"), first}, std::pair{QStringLiteral("0001"), second}}) {
        readertest::WriteFile(tmp.path(), seq + QStringLiteral("/index.xml"),
                              readertest::IndexXml("m1/us/us-regional.xml",
                                                   "<m2-common-technical-document-summaries><m2-2-introduction>\n" +
                                                       leaves + "</m2-2-introduction></m2-common-technical-document-summaries>\n"));
        readertest::WriteFile(tmp.path(), seq + QStringLiteral("/m1/us/us-regional.xml"), regional);
    }
    // Each run gets 120 seconds, and the test expects exit code 0.
    const CliRun r = readertest::RunCli({QStringLiteral("leaves"), tmp.path()}, 120000);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    int replaced = 0, current = 0;
    // Output lines are tab-separated, with the sequence in field 0 and the status in field 5.
    // Lines with fewer than 6 fields are skipped.
    for (const QByteArray& line : r.out.split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() < 6)
            continue;
        replaced += f[0] == "0000" && f[5] == "Replaced";
        current += f[0] == "0001" && f[5] == "Current";
    }
    // All 3000 old leaves must be Replaced and all 3000 new ones Current.
    EXPECT_EQ(replaced, n);
    EXPECT_EQ(current, n);
}

} // namespace
