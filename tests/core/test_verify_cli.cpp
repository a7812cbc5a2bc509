// quellon-cli verify end to end: a dossier read by the real reader, verified, printed and judged.

#include "reader_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using readertest::CliRun;

// Each run is the verify subcommand followed by the test's own arguments, so callers pass only the
// dossier folder and options; 60000 is handed to readertest::RunCli as given.
CliRun runVerify(const QStringList& args) {
    return readertest::RunCli(QStringList{QStringLiteral("verify")} + args, 60000);
}

// Entry of a JSON answer whose url ends with the given tail.
QJsonObject entryFor(const QJsonArray& rows, const QString& urlTail) {
    // Linear scan where the first match wins; a tail such as "/0001/index.xml" includes the
    // sequence folder, so it picks a single backbone rather than any index.xml.
    for (const QJsonValue& v : rows)
        if (v.toObject().value(QStringLiteral("url")).toString().endsWith(urlTail))
            return v.toObject();
    // A missing entry is a non-fatal failure and yields an empty object, so the caller's value()
    // lookups give empty strings and its EXPECTs fail instead of crashing.
    ADD_FAILURE() << "no entry for " << qPrintable(urlTail);
    return {};
}

// The sample dossier in the source tree is only read; tests that damage files first copy it with
// CopyTree into a temporary folder.
const QString kEuDemo = QStringLiteral(QUELLON_SOURCE_DIR "/samples/eu-demo");

} // namespace

TEST(VerifyCli, IntactDossierPasses) {
    const CliRun r = runVerify({kEuDemo});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    // trimmed() drops the final newline, so the last element is the summary line and not an empty
    // string.
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    ASSERT_FALSE(lines.isEmpty());
    // The summary counts add up to the total: 48 = 48 verified + 0 + 0 + 0 + 0.
    EXPECT_EQ(lines.last(),
              QByteArray("48 entries: 48 verified, 0 failed, 0 file not found, 0 empty path, 0 not verified"));
    // First entries: the oldest sequence's backbones, then its first leaf.
    ASSERT_GE(lines.size(), 3);
    // Lines are tab-separated and start with the sequence number; a backbone line puts its title
    // in the second field where a leaf line puts its ID.
    EXPECT_TRUE(lines[0].startsWith("0000\tIndex Backbone file\tcvsVerifiedSucc\t")) << lines[0].constData();
    EXPECT_TRUE(lines[0].endsWith("/samples/eu-demo/0000/index.xml")) << lines[0].constData();
    EXPECT_TRUE(lines[1].startsWith("0000\tRegional Backbone file\tcvsVerifiedSucc\t")) << lines[1].constData();
    // A leaf line has six fields: field 1 is the leaf ID, and fields 3 and 4 are equal for this
    // verified entry, with field 3 also checked against a fixed value.
    const QList<QByteArray> cover = lines[2].split('\t');
    ASSERT_EQ(cover.size(), 6);
    EXPECT_EQ(cover[1], QByteArray("eu-0000-cover"));
    EXPECT_EQ(cover[3], QByteArray("96281dd8abc7024089f8b5128316596b"));
    EXPECT_EQ(cover[4], cover[3]);
    // The delete leaf of 0002 names no file and is not listed.
    EXPECT_FALSE(r.out.contains("p31-alt-del"));
}

TEST(VerifyCli, LetterCaseOfTypeAndDigest) {
    // --json switches the output to a JSON array with one object per entry, carrying url, status,
    // item, title, id, sequence, stated and actual.
    const CliRun r = runVerify({QStringLiteral(QUELLON_FIXTURES_DIR "/verify/letter-case"), QStringLiteral("--json")});
    EXPECT_EQ(r.exitCode, 0) << "a hexadecimal digest matches in either letter case";
    const QJsonArray rows = QJsonDocument::fromJson(r.out).array();
    // Five rows: the index and regional backbones, found by url below, and the leaves picked by id
    // in the loop.
    ASSERT_EQ(rows.size(), 5) << r.out.constData();
    const QJsonObject index = entryFor(rows, QStringLiteral("/0000/index.xml"));
    EXPECT_EQ(index.value(QStringLiteral("status")).toString(), QLatin1String("cvsVerifiedSucc"))
        << "blanks and CR LF around the digest in index-md5.txt";
    EXPECT_EQ(index.value(QStringLiteral("item")).toString(), QLatin1String("backbone"));
    EXPECT_EQ(index.value(QStringLiteral("title")).toString(), QLatin1String("Index Backbone file"));
    EXPECT_EQ(entryFor(rows, QStringLiteral("eu-regional.xml")).value(QStringLiteral("status")).toString(),
              QLatin1String("cvsVerifiedSucc"));

    // Rows are matched by id, so their order does not matter; rows with other ids, such as the
    // backbones, are skipped.
    for (const QJsonValue& v : rows) {
        const QJsonObject o = v.toObject();
        const QString id = o.value(QStringLiteral("id")).toString();
        if (id == QLatin1String("upper-type") || id == QLatin1String("cover")) {
            EXPECT_EQ(o.value(QStringLiteral("status")).toString(), QLatin1String("cvsVerifiedSucc")) << qPrintable(id);
        } else if (id == QLatin1String("upper-digest")) {
            EXPECT_EQ(o.value(QStringLiteral("status")).toString(), QLatin1String("cvsVerifiedSucc"));
            // The stated digest is reported as written and the actual one in lower case, yet the
            // status is verified, so the two are compared without regard to letter case.
            EXPECT_EQ(o.value(QStringLiteral("stated")).toString(), QLatin1String("F96B697D7CB7938D525A2F31AAF161D0"));
            EXPECT_EQ(o.value(QStringLiteral("actual")).toString(), QLatin1String("f96b697d7cb7938d525a2f31aaf161d0"));
            EXPECT_EQ(o.value(QStringLiteral("item")).toString(), QLatin1String("leaf"));
            EXPECT_EQ(o.value(QStringLiteral("sequence")).toString(), QLatin1String("0000"));
            EXPECT_EQ(o.value(QStringLiteral("title")).toString(), QLatin1String("Upper-case stated digest"));
        }
    }
}

TEST(VerifyCli, DamagedCopyReportsEachProblemAndTheRestStillPasses) {
    QTemporaryDir tmp;
    // The damage is done to a copy inside the QTemporaryDir, which is removed when the test ends,
    // so the shared sample stays intact.
    const QString app = tmp.filePath(QStringLiteral("eu-demo"));
    readertest::CopyTree(kEuDemo, app);
    const QString intro = app + QStringLiteral("/0000/m2/23-qos/introduction.pdf");
    const QString form = app + QStringLiteral("/0000/m1/eu/12-form/ema/ema-form.pdf");
    const QString scs = app + QStringLiteral("/0003/m2/27-clin-sum/summary-clin-safety.pdf");
    {
        // Appending one byte changes the file's digest, so it is hashed and fails with a non-empty
        // actual digest.
        QFile f(intro);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("x");
    }
    // A deleted document is reported as file not found with an empty actual digest.
    ASSERT_TRUE(QFile::remove(form));
    // Without index-md5.txt, the 0001 index.xml has no stated digest; it is expected to fail with
    // an empty actual digest.
    ASSERT_TRUE(QFile::remove(app + QStringLiteral("/0001/index-md5.txt")));
    // A folder where a document should be cannot be read; the entries after it are still verified.
    ASSERT_TRUE(QFile::remove(scs));
    // A directory now stands at the document's path, so the file cannot be read as a document.
    ASSERT_TRUE(QDir().mkpath(scs));

    const CliRun json = runVerify({app, QStringLiteral("--json")});
    // Exit code 1 here, where some entries fail, against 0 for the intact sample.
    EXPECT_EQ(json.exitCode, 1);
    const QJsonArray rows = QJsonDocument::fromJson(json.out).array();
    // Still 48 rows: damaged entries are reported, not dropped from the list.
    ASSERT_EQ(rows.size(), 48) << json.err.constData();
    // One damaged entry: its url tail, the status expected and whether the actual digest must be
    // empty.
    struct Expect {
        QString tail;
        const char* status;
        bool actualEmpty;
    };
    const Expect expected[] = {
        {QStringLiteral("/0000/m2/23-qos/introduction.pdf"), "cvsVerifiedFailed", false},
        {QStringLiteral("/12-form/ema/ema-form.pdf"), "cvsFileNotFound", true},
        {QStringLiteral("/0001/index.xml"), "cvsVerifiedFailed", true},
        {QStringLiteral("/0003/m2/27-clin-sum/summary-clin-safety.pdf"), "cvsVerifiedFailed", true},
    };
    for (const Expect& e : expected) {
        const QJsonObject o = entryFor(rows, e.tail);
        EXPECT_EQ(o.value(QStringLiteral("status")).toString(), QLatin1String(e.status)) << qPrintable(e.tail);
        EXPECT_EQ(o.value(QStringLiteral("actual")).toString().isEmpty(), e.actualEmpty) << qPrintable(e.tail);
    }
    int verified = 0;
    for (const QJsonValue& v : rows)
        verified += v.toObject().value(QStringLiteral("status")).toString() == QLatin1String("cvsVerifiedSucc");
    // 48 entries minus the 4 damaged ones leaves 44 verified.
    EXPECT_EQ(verified, 44);
    EXPECT_EQ(entryFor(rows, QStringLiteral("zv-305-report-body.pdf")).value(QStringLiteral("status")).toString(),
              QLatin1String("cvsVerifiedSucc"))
        << "the last entry, after the unreadable one";

    // Parallel hashing prints the same lines in the same order.
    const CliRun serial = runVerify({app});
    // --jobs given as a separate value here; the usage test also accepts the --jobs=2 form.
    const CliRun parallel = runVerify({app, QStringLiteral("--jobs"), QStringLiteral("4")});
    EXPECT_EQ(serial.exitCode, 1);
    EXPECT_EQ(parallel.exitCode, 1);
    // Byte-for-byte equal output, so results are printed in list order whatever order the hashing
    // finishes in.
    EXPECT_EQ(parallel.out, serial.out);
    // 3 failed (introduction, 0001 index.xml, the directory) plus 1 not found (the form) plus 44
    // verified gives 48.
    EXPECT_TRUE(
        serial.out.endsWith("48 entries: 44 verified, 3 failed, 1 file not found, 0 empty path, 0 not verified\n"))
        << serial.out.right(120).constData();
}

TEST(VerifyCli, UsageAndFolderErrors) {
    QTemporaryDir empty;
    struct Case {
        QStringList args;
        int exitCode;
    };
    // No folder, a missing or zero or non-numeric --jobs value, an unknown option and two folders
    // all expect 64; a missing folder and an empty one expect 2; a valid run with both options
    // expects 0.
    const Case cases[] = {
        {{}, 64},
        {{kEuDemo, QStringLiteral("--jobs")}, 64},
        {{kEuDemo, QStringLiteral("--jobs"), QStringLiteral("0")}, 64},
        {{kEuDemo, QStringLiteral("--jobs=x")}, 64},
        {{kEuDemo, QStringLiteral("--bogus")}, 64},
        {{kEuDemo, kEuDemo}, 64},
        {{empty.filePath(QStringLiteral("missing"))}, 2},
        {{empty.path()}, 2},
        {{kEuDemo, QStringLiteral("--jobs=2"), QStringLiteral("--json")}, 0},
    };
    for (const Case& c : cases) {
        const CliRun r = runVerify(c.args);
        // The joined arguments name the failing case in the message.
        EXPECT_EQ(r.exitCode, c.exitCode) << qPrintable(c.args.join(QLatin1Char(' ')));
    }
}

// Nothing the run could not read passes for verified: a sequence whose backbone is corrupt is a
// failed entry named in the summary, and a document outside the dossier folder is never hashed.
TEST(VerifyCli, UnreadableBackboneAndReferenceOutsideTheSubmissionFail) {
    QTemporaryDir tmp;
    const QString app = tmp.filePath(QStringLiteral("eu-demo"));
    readertest::CopyTree(kEuDemo, app);
    {
        QFile index(app + QStringLiteral("/0001/index.xml"));
        ASSERT_TRUE(index.open(QIODevice::ReadWrite));
        // Cutting index.xml of 0001 to half its size leaves XML that cannot be read as a backbone.
        ASSERT_TRUE(index.resize(index.size() / 2));
    }
    // Path relative to the sequence folder 0003, as it is written in that backbone's href.
    const QString overview = QStringLiteral("m2/25-clin-over/clinical-overview-addendum-zv-305.pdf");
    // The same bytes outside the dossier: they would pass if the run hashed them.
    ASSERT_TRUE(QFile::copy(app + QStringLiteral("/0003/") + overview, tmp.filePath(QStringLiteral("outside.pdf"))));
    {
        QFile index(app + QStringLiteral("/0003/index.xml"));
        ASSERT_TRUE(index.open(QIODevice::ReadOnly));
        QByteArray xml = index.readAll();
        index.close();
        const QByteArray href = "xlink:href=\"" + overview.toUtf8() + '"';
        // Checking first that the href is present guarantees the replace below really changes the
        // backbone.
        ASSERT_TRUE(xml.contains(href));
        // From 0003, "../../" climbs past 0003 and eu-demo to the temporary folder, where
        // outside.pdf lies.
        xml.replace(href, "xlink:href=\"../../outside.pdf\"");
        ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
        index.write(xml);
    }

    const CliRun json = runVerify({app, QStringLiteral("--json")});
    EXPECT_EQ(json.exitCode, 1) << json.err.constData();
    const QJsonArray rows = QJsonDocument::fromJson(json.out).array();
    const QJsonObject unread = entryFor(rows, QStringLiteral("/0001/index.xml"));
    EXPECT_EQ(unread.value(QStringLiteral("status")).toString(), QLatin1String("cvsVerifiedFailed"));
    EXPECT_EQ(unread.value(QStringLiteral("sequence")).toString(), QLatin1String("0001"));
    EXPECT_TRUE(unread.value(QStringLiteral("reason")).toString().startsWith(QLatin1String("the backbone could not be read")))
        << qPrintable(unread.value(QStringLiteral("reason")).toString());
    const QJsonObject outside = entryFor(rows, QStringLiteral("/outside.pdf"));
    EXPECT_EQ(outside.value(QStringLiteral("status")).toString(), QLatin1String("cvsVerifiedFailed"));
    // An empty actual digest proves the file was not read, even though its bytes would match the
    // stated checksum.
    EXPECT_EQ(outside.value(QStringLiteral("actual")).toString(), QString()) << "never hashed";
    EXPECT_EQ(outside.value(QStringLiteral("reason")).toString(), QLatin1String("outside the submission"));
    // The sequences around the unreadable one are still verified.
    EXPECT_EQ(entryFor(rows, QStringLiteral("/0002/index.xml")).value(QStringLiteral("status")).toString(),
              QLatin1String("cvsVerifiedSucc"));

    const CliRun text = runVerify({app});
    EXPECT_EQ(text.exitCode, 1);
    // Text output lists each failure as "failed: <sequence> <title or ID>: <reason>".
    EXPECT_TRUE(text.out.contains("failed: 0001 Index Backbone file: the backbone could not be read"))
        << text.out.right(600).constData();
    EXPECT_TRUE(text.out.contains("failed: 0003 eu-0003-clin-over-zv305: outside the submission"));
    const QList<QByteArray> lines = text.out.trimmed().split('\n');
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().contains(" failed,")) << lines.last().constData();
    // The summary must report a non-zero failed count, not merely contain the word.
    EXPECT_FALSE(lines.last().contains(" 0 failed,")) << lines.last().constData();
}
