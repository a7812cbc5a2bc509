// Verifying dossiers read by the real reader: which files the entries name, where the backbone's
// checksum file is read from, and that a sequence folder left out is never passed over in silence.

#include "reader_support.h"
#include "verify/collectleaves.h"
#include "verify/verifylist.h"

#include <QCryptographicHash>

using namespace readertest;

namespace {

QByteArray md5Hex(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

struct Doc {
    QByteArray id;
    QByteArray href; // as written in the backbone
    QByteArray file; // where the file lies, relative to the sequence folder
    QByteArray content;
};

// A sequence folder whose every stated checksum matches: index.xml with its index-md5.txt, an EU
// regional file (whose envelope names sequenceNumber) and the documents.
void writeSequence(const QString& folder, const QByteArray& sequenceNumber, const std::vector<Doc>& docs) {
    const QByteArray regional = "<?xml version=\"1.0\"?>\n<eu:eu-backbone xmlns:eu=\"http://europa.eu.int\" "
                                "xmlns:xlink=\"http://www.w3c.org/1999/xlink\" dtd-version=\"3.0.1\">"
                                "<eu-envelope><envelope country=\"de\"><sequence>" +
                                sequenceNumber + "</sequence></envelope></eu-envelope><m1-eu/></eu:eu-backbone>\n";
    WriteFile(folder, S("m1/eu/eu-regional.xml"), regional);
    QByteArray leaves;
    for (const Doc& d : docs) {
        WriteFile(folder, QString::fromUtf8(d.file), d.content);
        leaves += "<leaf ID=\"" + d.id + "\" operation=\"new\" checksum=\"" + md5Hex(d.content) +
                  "\" checksum-type=\"md5\" xlink:href=\"" + d.href + "\"><title>" + d.id + "</title></leaf>\n";
    }
    const QByteArray index =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ectd:ectd xmlns:ectd=\"http://www.ich.org/ectd\" "
        "xmlns:xlink=\"http://www.w3c.org/1999/xlink\" dtd-version=\"3.2\">\n"
        "<m1-administrative-information-and-prescribing-information><leaf ID=\"m1\" operation=\"new\" checksum=\"" +
        md5Hex(regional) +
        "\" checksum-type=\"md5\" xlink:href=\"m1/eu/eu-regional.xml\"><title>Regional</title></leaf>"
        "</m1-administrative-information-and-prescribing-information>\n"
        "<m2-common-technical-document-summaries>" +
        leaves + "</m2-common-technical-document-summaries>\n</ectd:ectd>\n";
    WriteFile(folder, S("index.xml"), index);
    WriteFile(folder, S("index-md5.txt"), md5Hex(index));
}

struct Outcome {
    QString url;
    TChecksumVerifyStatus status;
    TVerifyNote note;
};

// Opens the application folder and verifies all of it, as "Verify all" and the command line do.
std::vector<Outcome> verifyDossier(Reader& r, const QString& app) {
    EXPECT_EQ(r.Dm.OpenDossier(app), btApplication);
    r.Dm.ApplicationInfo->SortSubmissions(stSequence);
    TVerifyList list;
    CollectDossierToVerify(*r.Dm.ApplicationInfo, r.Dm.BackboneInfoManager, list);
    std::vector<Outcome> out;
    for (TLeafInfo* e : list.Items()) {
        VerifyChecksumEntry(list, e);
        out.push_back({e->url, e->ChecksumVerifyStatus, list.Note(e)});
    }
    return out;
}

const Outcome* find(const std::vector<Outcome>& outcomes, const QString& url) {
    for (const Outcome& o : outcomes)
        if (o.url == url)
            return &o;
    return nullptr;
}

} // namespace

// Names that merely contain "./" or "../" are names; and a folder above the dossier named like the
// backbone does not move its checksum file, which is always index-md5.txt beside index.xml.
TEST(VerifyDossier, DotNamesAndTheChecksumFileBesideTheBackbone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString app = dir.filePath(QStringLiteral("index.xml-archive/app"));
    const QString seq = app + S("/0000");
    writeSequence(seq, "0000",
                  {{"acme", "ACME%20Inc./doc.pdf", "ACME Inc./doc.pdf", "acme"},
                   {"v2", "v2../doc.pdf", "v2../doc.pdf", "v2"},
                   {"climb", "m2/../m3/doc.pdf", "m3/doc.pdf", "climb"}});
    // Where the old name replacement looked (every "index.xml" of the path turned into
    // "index-md5.txt"), outside the dossier: a digest there must not be read.
    WriteFile(dir.filePath(QStringLiteral("index-md5.txt-archive/app/0000")), S("index-md5.txt"),
              "00000000000000000000000000000000");
    // Files the mangled names would have found instead.
    WriteFile(app, S("v2doc.pdf"), "v2");
    WriteFile(seq, S("ACME Incdoc.pdf"), "acme");

    Reader r;
    const std::vector<Outcome> outcomes = verifyDossier(r, app);
    const QString real = QDir::cleanPath(seq);
    const struct {
        QString url;
    } expected[] = {{real + S("/index.xml")},
                    {real + S("/m1/eu/eu-regional.xml")},
                    {real + S("/ACME Inc./doc.pdf")},
                    {real + S("/v2../doc.pdf")},
                    {real + S("/m3/doc.pdf")}};
    ASSERT_EQ(outcomes.size(), std::size(expected));
    for (const auto& e : expected) {
        SCOPED_TRACE(e.url.toStdString());
        const Outcome* o = find(outcomes, e.url);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->status, cvsVerifiedSucc);
        EXPECT_EQ(o->note.Failure, vfNone);
    }
}

// index-md5.txt that is a link to a file elsewhere vouches for nothing inside the dossier.
TEST(VerifyDossier, ChecksumFileLinkedFromOutsideIsNotRead) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString app = dir.filePath(QStringLiteral("app"));
    const QString seq = app + S("/0000");
    writeSequence(seq, "0000", {{"a", "m2/a.pdf", "m2/a.pdf", "a"}});
    const QString outside = dir.filePath(QStringLiteral("elsewhere/index-md5.txt"));
    QDir().mkpath(QFileInfo(outside).absolutePath());
    ASSERT_TRUE(QFile::rename(seq + S("/index-md5.txt"), outside));
    ASSERT_TRUE(QFile::link(outside, seq + S("/index-md5.txt")));

    Reader r;
    const std::vector<Outcome> outcomes = verifyDossier(r, app);
    const Outcome* index = find(outcomes, QDir::cleanPath(seq) + S("/index.xml"));
    ASSERT_TRUE(index);
    EXPECT_EQ(index->status, cvsVerifiedFailed);
    EXPECT_EQ(index->note.Failure, vfOutsideSubmission);
}

// Two folders whose envelopes claim one sequence number: the second cannot stand beside the first
// in the tree, so opening says so and verification lists it as a failure of its own.
TEST(VerifyDossier, SecondFolderOfOneSequenceNumberIsNeverPassedOver) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString app = dir.filePath(QStringLiteral("app"));
    writeSequence(app + S("/0001"), "0001", {{"a", "m2/a.pdf", "m2/a.pdf", "a"}});
    writeSequence(app + S("/0002"), "0001", {{"b", "m2/b.pdf", "m2/b.pdf", "b"}});

    Reader r;
    const std::vector<Outcome> outcomes = verifyDossier(r, app);
    ASSERT_EQ(r.Dm.ApplicationInfo->GetSubmissionCount(), 1);
    const QStringList warnings = r.Warnings();
    ASSERT_EQ(warnings.size(), 1) << warnings.join(S(" | ")).toStdString();
    EXPECT_TRUE(warnings.first().contains(S("'0002'")) && warnings.first().contains(S("'0001'")))
        << warnings.first().toStdString();

    const Outcome* leftOut = find(outcomes, QDir::cleanPath(app) + S("/0002/index.xml"));
    ASSERT_TRUE(leftOut);
    EXPECT_EQ(leftOut->status, cvsVerifiedFailed);
    EXPECT_EQ(leftOut->note.Failure, vfSequenceLeftOut);
    EXPECT_TRUE(GetVerifyFailureText(leftOut->note).contains(S("0002"))) << GetVerifyFailureText(leftOut->note).toStdString();
    const auto passed = std::count_if(outcomes.begin(), outcomes.end(),
                                      [](const Outcome& o) { return o.status == cvsVerifiedSucc; });
    EXPECT_EQ(passed, qsizetype(outcomes.size()) - 1) << "everything else of the kept folder is verified";

    // Read again (the same locations), the folder is still reported once.
    TVerifyList again;
    r.Dm.BuildInternalAppInfo();
    CollectDossierToVerify(*r.Dm.ApplicationInfo, r.Dm.BackboneInfoManager, again);
    int leftOutEntries = 0;
    for (TLeafInfo* e : again.Items())
        leftOutEntries += again.Note(e).Failure == vfSequenceLeftOut ? 1 : 0;
    EXPECT_EQ(leftOutEntries, 1);
}
