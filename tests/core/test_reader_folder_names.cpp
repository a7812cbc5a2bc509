// Dossiers stored under folders whose names hold a blank, an accented letter or "%", and hrefs that
// are percent-encoded: every path comes from the file system path that was opened.

#include "reader_support.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace readertest;

namespace {

// Folder names that a percent-escaped document URL cannot be turned back into reliably.
const char* const kOddFolders[] = {
    "with space é 100%",
    "pct%41",      // kept as it is in libxml2's URL, where it reads as "pctA"
    "a%20b",       // a literal "%20", not a blank
    "hash#query?", // URL delimiters
    "plain",
};

using readertest::CliRun;

CliRun runCli(const QStringList& args) { return readertest::RunCli(args, 60000); }

QByteArray lastLine(const QByteArray& out) {
    const QList<QByteArray> lines = out.trimmed().split('\n');
    return lines.isEmpty() ? QByteArray() : lines.last();
}

// Every leaf that names a file, of every sequence.
std::vector<const TLeafInfo*> fileLeaves(const TDmParse& dm) {
    std::vector<const TLeafInfo*> out;
    for (int i = 0; i < dm.ApplicationInfo->GetSubmissionCount(); ++i)
        for (const auto& r : dm.ApplicationInfo->GetSubmissionByIndex(i)->ItemNodeInfoList)
            if (r->NodeType == ntLeaf && r->LeafInfo && !r->LeafInfo->xlink_href.trimmed().isEmpty())
                out.push_back(r->LeafInfo);
    return out;
}

const QString kEuDemo = QStringLiteral(QUELLON_SOURCE_DIR "/samples/eu-demo");
const QString kEscaped = QStringLiteral(QUELLON_FIXTURES_DIR "/paths/escaped-hrefs");

} // namespace

TEST(FolderNames, HrefsAreDecodedOnceThenJoined) {
    const struct {
        const char* href;
        const char* decoded;
    } cases[] = {
        {"m2/clinical%20overview.pdf", "m2/clinical overview.pdf"},
        {"m2/r%C3%A9sum%C3%A9.pdf", "m2/résumé.pdf"},
        {"m2/résumé.pdf", "m2/résumé.pdf"},
        // Once only: "%2541" is the text "%41".
        {"m3/lot%2541.pdf", "m3/lot%41.pdf"},
        {"m3/assay%20100%25.pdf", "m3/assay 100%.pdf"},
        // A "%" without two hex digits after it is a percent sign as written.
        {"m3/100%.pdf", "m3/100%.pdf"},
        {"m3/50%off%zz.pdf", "m3/50%off%zz.pdf"},
        {"../0000/m1/us/cover%20letter.pdf", "../0000/m1/us/cover letter.pdf"},
        {"m2/plain.pdf", "m2/plain.pdf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TDmParse::DecodeHref(S(c.href)), S(c.decoded)) << c.href;
        EXPECT_EQ(TDmParse::LeafPath(S("/d/with space é 100%/0001/"), S(c.href)),
                  TDmParse::GetAbsolutePathEx(S("/d/with space é 100%/0001/"), S(c.decoded)))
            << c.href;
    }
}

TEST(FolderNames, ADocumentGivesBackThePathItWasReadFrom) {
    QTemporaryDir tmp;
    for (const char* name : kOddFolders) {
        const QString folder = tmp.path() + QLatin1Char('/') + S(name);
        WriteFile(folder, S("index.xml"), "<a/>");
        const QString path = folder + S("/index.xml");
        qx::ParseResult parsed = qx::parseFile(path);
        ASSERT_TRUE(parsed.doc) << name;
        EXPECT_EQ(qx::documentPath(parsed.doc.get()), path) << name;
    }
    // A document read from memory names no file.
    qx::ParseResult memory = qx::parseMemory("<a/>");
    EXPECT_EQ(qx::documentPath(memory.doc.get()), S("memory.xml"));
}

TEST(FolderNames, DemoDossierUnderOddFoldersOpensValidatesAndFindsEveryFile) {
    QTemporaryDir tmp;
    for (const char* name : kOddFolders) {
        const QString app = tmp.path() + QLatin1Char('/') + S(name) + S("/eu-demo");
        readertest::CopyTree(kEuDemo, app);
        // Validation on: the DTDs in util/dtd must be found from the oddly named folder too.
        Reader r(true);
        ASSERT_EQ(r.Dm.OpenDossier(app), btApplication) << name;
        EXPECT_EQ(r.Warnings(), QStringList()) << name;
        ASSERT_EQ(r.Dm.ApplicationInfo->GetSubmissionCount(), 4) << name;
        const std::vector<const TLeafInfo*> leaves = fileLeaves(r.Dm);
        EXPECT_GE(leaves.size(), 40u) << name;
        for (const TLeafInfo* leaf : leaves) {
            EXPECT_TRUE(leaf->url.startsWith(app + QLatin1Char('/'))) << name << ": " << qPrintable(leaf->url);
            EXPECT_TRUE(QFileInfo(leaf->url).isFile()) << name << ": " << qPrintable(leaf->url);
            EXPECT_TRUE(leaf->OwnerFileName.startsWith(app + QLatin1Char('/'))) << qPrintable(leaf->OwnerFileName);
            EXPECT_EQ(leaf->SubmInfo, r.Dm.GetSubmissionByContainerFile(leaf->containerFile))
                << qPrintable(leaf->containerFile);
        }
    }
}

TEST(FolderNames, VerifyFindsEveryFileUnderAnOddFolder) {
    QTemporaryDir tmp;
    const QString app = tmp.path() + S("/with space é 100%/eu-demo");
    readertest::CopyTree(kEuDemo, app);
    const CliRun r = runCli({S("verify"), app});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(lastLine(r.out),
              QByteArray("48 entries: 48 verified, 0 failed, 0 file not found, 0 empty path, 0 not verified"))
        << r.out.constData();
}

TEST(FolderNames, EscapedHrefsNameTheirFilesAndVerify) {
    QTemporaryDir tmp;
    const QString app = tmp.path() + S("/pct%41 é/escaped-hrefs");
    readertest::CopyTree(kEscaped, app);

    Reader reader;
    ASSERT_EQ(reader.Dm.OpenDossier(app), btApplication);
    QHash<QString, QString> urlById;
    for (const TLeafInfo* leaf : fileLeaves(reader.Dm))
        urlById.insert(leaf->ID, leaf->url);
    const QString seq = app + S("/0000/");
    EXPECT_EQ(urlById.value(S("cover")), seq + S("m1/us/cover letter.pdf"));
    EXPECT_EQ(urlById.value(S("overview")), seq + S("m2/clinical overview.pdf"));
    EXPECT_EQ(urlById.value(S("resume")), seq + S("m2/résumé.pdf"));
    EXPECT_EQ(urlById.value(S("overview-de")), seq + S("m2/übersicht.pdf"));
    EXPECT_EQ(urlById.value(S("assay")), seq + S("m3/assay 100%.pdf"));
    EXPECT_EQ(urlById.value(S("lot")), seq + S("m3/lot%41.pdf"));

    const CliRun r = runCli({S("verify"), app, S("--json")});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData() << r.out.constData();
    const QJsonArray rows = QJsonDocument::fromJson(r.out).array();
    // Both backbones and the six documents.
    EXPECT_EQ(rows.size(), 8) << r.out.constData();
    for (const QJsonValue& v : rows) {
        const QJsonObject o = v.toObject();
        EXPECT_EQ(o.value(S("status")).toString(), S("cvsVerifiedSucc")) << qPrintable(o.value(S("url")).toString());
    }
}
