// Product-information archives: normal unpacking, the style sheet copy, and hostile archives
// (paths leaving the folder, links, archives that inflate beyond what they declare or allow).
// Archives are written with libzip in a temporary folder.

#include "docs/docopen.h"
#include "docs/piarchive.h"
#include "docs/xsltview.h"
#include "model/dmparse.h"
#include "nav/display.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

// gtest looks up PrintTo for the printed type, so QString mismatches show their text.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

QString S(const char* s) {
    return QString::fromUtf8(s);
}

// One archive member; for Symlink the Data bytes are stored as the link target and only the Unix
// attributes set in writeZip make it a link, while Directory ignores Data.
struct TZipEntry {
    std::string Name;
    QByteArray Data;
    enum { File, Directory, Symlink } Kind = File;
};

// Writes entries into a new archive; false when libzip refuses.
bool writeZip(const QString& path, const std::vector<TZipEntry>& entries) {
    int code = 0;
    // ZIP_TRUNCATE replaces an archive left by an earlier case of the same name, which the slip
    // test needs as it rewrites slip.zip on every pass.
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        return false;
    for (const TZipEntry& e : entries) {
        if (e.Kind == TZipEntry::Directory) {
            if (zip_dir_add(za, e.Name.c_str(), ZIP_FL_ENC_UTF_8) < 0)
                return zip_discard(za), false;
            continue;
        }
        // The buffer is not copied and not freed by libzip (freep 0), so e.Data must stay alive
        // until zip_close reads it; the entries vector outlives that call.
        zip_source_t* src = zip_source_buffer(za, e.Data.constData(), zip_uint64_t(e.Data.size()), 0);
        const zip_int64_t index = src ? zip_file_add(za, e.Name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        // A source that zip_file_add refused still belongs to the caller and must be freed; once
        // added, the archive owns it.
        if (index < 0) {
            if (src)
                zip_source_free(src);
            zip_discard(za);
            return false;
        }
        // Unix external attributes hold the file mode in their upper 16 bits, so shifting
        // S_IFLNK|0777 there marks the entry as a symbolic link.
        if (e.Kind == TZipEntry::Symlink &&
            zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16) != 0)
            return zip_discard(za), false;
    }
    // The archive file is only written here, and the result reports whether that worked.
    return zip_close(za) == 0;
}

TZipEntry file(const char* name, const QByteArray& data) {
    return {name, data, TZipEntry::File};
}

// Lays out a temporary root with user/Pims as the unpack base, program as the folder whose
// system/pim holds the style sheet, and dossier, where archive() writes archives.
struct PimArchive : ::testing::Test {
    QTemporaryDir root;
    QString pims;
    QString program;

    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        pims = root.filePath(S("user/Pims"));
        program = root.filePath(S("program"));
        QDir().mkpath(pims);
        QDir().mkpath(program);
    }
    // Parent folders are created so nested names like 0001/m1/eu/pim.zip work; a write failure is
    // recorded as a test failure, but the path is still returned.
    QString archive(const char* name, const std::vector<TZipEntry>& entries) {
        const QString path = root.filePath(S("dossier/") + S(name));
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(writeZip(path, entries)) << name;
        return path;
    }
    // Everything below the temporary root, relative to it.
    QStringList tree() const {
        QStringList out;
        QDir base(root.path());
        std::vector<QString> stack{root.path()};
        while (!stack.empty()) {
            const QString folder = stack.back();
            stack.pop_back();
            for (const QFileInfo& e :
                 QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
                out << base.relativeFilePath(e.filePath());
                // Links to folders are listed but not entered, so a link an unpacker wrote cannot
                // pull outside files into the listing or loop.
                if (e.isDir() && !e.isSymLink())
                    stack.push_back(e.filePath());
            }
        }
        // Sorting makes two snapshots comparable whatever order the stack visited folders in.
        out.sort();
        return out;
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        // A missing or unreadable file reads as empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(PimArchive, UnpacksIntoItsOwnFolderAndAddsTheStyleSheet) {
    // The style sheet placed under program/system/pim is expected to land in util/style of the
    // unpack folder.
    QDir().mkpath(program + S("/system/pim"));
    QFile xsl(program + S("/system/pim/eu-pim-2-6.xsl"));
    ASSERT_TRUE(xsl.open(QIODevice::WriteOnly));
    xsl.write("<xsl/>");
    xsl.close();

    const QString zip = archive("pim.zip", {file("Pim.xml", "<pim/>"),
                                            file("docs/spc.pdf", "%PDF-1.4"),
                                            {"empty/", {}, TZipEntry::Directory},
                                            file("./dot/x.txt", "x")});
    QString pimXml, error;
    ASSERT_TRUE(UnpackPimArchive(zip, pims, program, &pimXml, &error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    // The unpack folder sits directly inside pims and depends on more than the archive's file
    // name, as the 0002/pim.zip case below shows.
    const QString folder = PimUnpackFolder(zip, pims);
    EXPECT_EQ(QFileInfo(folder).absolutePath(), QDir(pims).absolutePath());
    EXPECT_EQ(pimXml, folder + S("/Pim.xml"));
    EXPECT_EQ(read(pimXml), QByteArray("<pim/>"));
    EXPECT_EQ(read(folder + S("/docs/spc.pdf")), QByteArray("%PDF-1.4"));
    // The leading "./" of the entry name is dropped.
    EXPECT_EQ(read(folder + S("/dot/x.txt")), QByteArray("x"));
    EXPECT_TRUE(QFileInfo(folder + S("/empty")).isDir());
    EXPECT_EQ(read(folder + S("/util/style/eu-pim-2-6.xsl")), QByteArray("<xsl/>"));

    // Unpacking again starts from a fresh folder.
    QFile stale(folder + S("/stale.txt"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    ASSERT_TRUE(UnpackPimArchive(zip, pims, program, &pimXml, &error));
    // The stale file is gone, so a second unpack clears the folder rather than merging into it.
    EXPECT_FALSE(QFileInfo::exists(folder + S("/stale.txt")));

    // An archive of the same name elsewhere gets a folder of its own.
    const QString other = archive("0002/pim.zip", {file("Pim.xml", "<other/>")});
    QString otherXml;
    ASSERT_TRUE(UnpackPimArchive(other, pims, program, &otherXml, &error));
    // Distinct Pim.xml paths and unchanged first contents show that neither unpack overwrote the
    // other.
    EXPECT_NE(otherXml, pimXml);
    EXPECT_EQ(read(pimXml), QByteArray("<pim/>"));
    EXPECT_EQ(read(otherXml), QByteArray("<other/>"));
}

TEST_F(PimArchive, WithoutPimXmlNothingIsShownOrSaid) {
    // A Pim.xml only in a subfolder counts as none: the call returns false, clears both out
    // strings and leaves no unpack folder.
    const QString zip = archive("plain.zip", {file("readme.txt", "hello"), file("sub/Pim.xml", "<nested/>")});
    QString pimXml = S("stale"), error = S("stale");
    EXPECT_FALSE(UnpackPimArchive(zip, pims, program, &pimXml, &error));
    EXPECT_TRUE(pimXml.isEmpty());
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(PimUnpackFolder(zip, pims)));
    // No style sheet in the program folder is no reason to fail.
    const QString good = archive("good.zip", {file("Pim.xml", "<pim/>")});
    EXPECT_TRUE(UnpackPimArchive(good, pims, program, &pimXml, &error));
    // With no style sheet under program, no util folder is created.
    EXPECT_FALSE(QFileInfo::exists(PimUnpackFolder(good, pims) + S("/util")));
}

TEST_F(PimArchive, EntriesLeavingTheFolderRefuseTheArchive) {
    // Each name leaves the unpack folder another way: climbing, absolute paths, backslashes, a
    // drive letter, or ending on ".."; the whole archive is refused although its Pim.xml is fine.
    const char* names[] = {"../x", "/abs", "a/../../x", "..\\win.txt", "C:/x", "a/..", "../"};
    for (const char* bad : names) {
        const QString zip = archive("slip.zip", {file("Pim.xml", "<pim/>"), file(bad, "owned")});
        // The snapshot is taken after the archive exists, so only the unpack could change the
        // tree.
        const QStringList before = tree();
        QString pimXml, error;
        EXPECT_FALSE(UnpackPimArchive(zip, pims, program, &pimXml, &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
        EXPECT_TRUE(pimXml.isEmpty()) << bad;
        EXPECT_EQ(tree(), before) << bad; // nothing written anywhere, inside or out
        // /abs sits at the filesystem root, which tree() under the temporary root cannot see.
        EXPECT_FALSE(QFileInfo::exists(S("/abs")));
    }
}

// For a leaf whose url is an archive, the decision points at Pim.xml in the unpack folder, shown
// as an HTML tab under the leaf title; an archive without Pim.xml gives no action, message or log
// text.
TEST_F(PimArchive, OpeningALeafOfAPackageShowsItsPimXml) {
    TDmParse parse;
    const QString withPim = archive("0001/m1/eu/pim.zip", {file("Pim.xml", "<pim/>")});
    const QString withoutPim = archive("0001/m1/eu/other.zip", {file("readme.txt", "x")});
    TSubmissionInfo sequence;
    sequence.SequenceNumber = S("0001");
    TLeafInfo leaf;
    leaf.title = S("Product information");
    leaf.operation = S("new");
    // The leaf holds sequence by pointer, so sequence must outlive every decision made from node.
    leaf.SubmInfo = &sequence;
    TItemNodeInfo node;
    node.NodeType = ntLeaf;
    node.LeafInfo = &leaf;

    leaf.url = withPim;
    TOpenDecision d = DecideOpenDocument(node, true, parse.UserSettings, nullptr, pims, program);
    EXPECT_EQ(d.Action, TOpenAction::OpenTab);
    EXPECT_EQ(d.Path, PimUnpackFolder(withPim, pims) + S("/Pim.xml"));
    EXPECT_EQ(d.Viewer, TViewerKind::Html);
    EXPECT_EQ(d.ImageIndex, TreeIcon::Xml);
    EXPECT_EQ(d.Caption, S("Product information"));

    leaf.url = withoutPim;
    d = DecideOpenDocument(node, true, parse.UserSettings, nullptr, pims, program);
    EXPECT_EQ(d.Action, TOpenAction::Nothing);
    EXPECT_TRUE(d.MessageKey.isEmpty());
    EXPECT_TRUE(d.LogText.isEmpty());
}

TEST_F(PimArchive, LinksAreSkipped) {
    // One link points at an absolute system path and one at the parent folder; the regular entries
    // of the same archive must still unpack and the call succeed.
    const QString zip = archive("link.zip", {file("Pim.xml", "<pim/>"),
                                             {"evil", QByteArray("/etc/passwd"), TZipEntry::Symlink},
                                             {"up", QByteArray(".."), TZipEntry::Symlink},
                                             file("ok.txt", "fine")});
    QString pimXml, error;
    ASSERT_TRUE(UnpackPimArchive(zip, pims, program, &pimXml, &error)) << error.toStdString();
    const QString folder = PimUnpackFolder(zip, pims);
    for (const char* link : {"/evil", "/up"}) {
        const QFileInfo info(folder + S(link));
        // exists() follows links and fails on a dangling one, so isSymLink() is needed to catch a
        // link whose target is missing.
        EXPECT_FALSE(info.exists() || info.isSymLink()) << link;
    }
    EXPECT_EQ(read(folder + S("/ok.txt")), QByteArray("fine"));
}

TEST_F(PimArchive, ArchivesBeyondTheLimitsStopCleanly) {
    // Two mebibytes of zero bytes compress very well, so this one entry can break the entry size,
    // total size and ratio limits, each when tightened alone.
    const QByteArray big(2 * 1024 * 1024, '\0');
    std::vector<TZipEntry> many{file("Pim.xml", "<pim/>")};
    // Pim.xml plus 30 small files makes 31 entries, above the lowered MaxEntries of 20.
    for (int i = 0; i < 30; ++i)
        many.push_back(file(("f" + std::to_string(i) + ".txt").c_str(), "x"));
    const QString manyZip = archive("many.zip", many);
    const QString bigZip = archive("big.zip", {file("Pim.xml", "<pim/>"), file("zeros.bin", big)});

    // Each limits object changes one field and keeps the others at their defaults, so each failing
    // case isolates one check.
    TPimUnpackLimits fewEntries;
    fewEntries.MaxEntries = 20;
    TPimUnpackLimits smallTotal;
    smallTotal.MaxTotalBytes = 1024 * 1024;
    TPimUnpackLimits smallEntry;
    smallEntry.MaxEntryBytes = 1024 * 1024;
    TPimUnpackLimits lowRatio;
    lowRatio.MaxRatio = 100;

    const struct {
        const char* what;
        QString zip;
        TPimUnpackLimits limits;
        bool ok;
    } cases[] = {
        {"entries within the default limits", manyZip, TPimUnpackLimits(), true},
        {"too many entries", manyZip, fewEntries, false},
        {"large entry within the default limits", bigZip, TPimUnpackLimits(), true},
        {"total beyond the limit", bigZip, smallTotal, false},
        {"entry beyond the limit", bigZip, smallEntry, false},
        {"compression ratio beyond the limit", bigZip, lowRatio, false},
    };
    for (const auto& c : cases) {
        QString pimXml, error;
        EXPECT_EQ(UnpackPimArchive(c.zip, pims, program, &pimXml, &error, c.limits), c.ok) << c.what;
        EXPECT_EQ(error.isEmpty(), c.ok) << c.what;
        // A refused archive leaves no unpack folder behind, not even a partial one.
        EXPECT_EQ(QFileInfo::exists(PimUnpackFolder(c.zip, pims)), c.ok) << c.what;
    }
}

// Sets the uncompressed size recorded for the archive's only entry, in the local and the central header.
void declareSize(QByteArray& zip, quint32 size) {
    // Writes size least significant byte first, the byte order ZIP uses for its fields.
    const auto put = [&](qsizetype at) {
        for (int i = 0; i < 4; ++i)
            zip[at + i] = char((size >> (8 * i)) & 0xff);
    };
    // "PK\x03\x04" opens the local file header and "PK\x01\x02" the central directory entry; with
    // a single entry the first match of each is the one to patch.
    const qsizetype local = zip.indexOf(QByteArray("PK\x03\x04", 4));
    const qsizetype central = zip.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GE(local, 0);
    ASSERT_GE(central, 0);
    // The uncompressed-size field lies 22 bytes into the local header and 24 into the central
    // directory entry.
    put(local + 22);
    put(central + 24);
}

TEST_F(PimArchive, AnEntryInflatingBeyondItsDeclaredSizeIsCutOff) {
    // Four mebibytes of one repeated letter, later declared as 100 bytes, so the unpacker has to
    // count bytes as it inflates.
    const QString zip = archive("liar.zip", {file("Pim.xml", QByteArray(4 * 1024 * 1024, 'a'))});
    QFile f(zip);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    declareSize(bytes, 100);
    // The patch keeps the file length, so writing from offset 0 replaces the contents exactly.
    f.seek(0);
    f.write(bytes);
    f.close();

    QString pimXml, error;
    EXPECT_FALSE(UnpackPimArchive(zip, pims, program, &pimXml, &error));
    // Stopped by the running count, not later by the archive's own checksum.
    EXPECT_TRUE(error.contains(QLatin1String("more than it declares"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(PimUnpackFolder(zip, pims)));
}

TEST_F(PimArchive, UnreadableArchivesSaySo) {
    const QString path = root.filePath(S("dossier/broken.zip"));
    QDir().mkpath(root.filePath(S("dossier")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not an archive");
    f.close();
    QString pimXml, error;
    // Text that is not an archive and a path that does not exist both fail with a non-empty error.
    EXPECT_FALSE(UnpackPimArchive(path, pims, program, &pimXml, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(UnpackPimArchive(root.filePath(S("dossier/missing.zip")), pims, program, &pimXml, &error));
    EXPECT_FALSE(error.isEmpty());
}

// The stylesheet shipped in the data folder turns a package into a page: its title, a heading per
// language section and a link per document. With the package's own instruction and without one.
TEST_F(PimArchive, ShippedStyleSheetShowsThePackageAsAPage) {
    QFile fixture(S(QUELLON_FIXTURES_DIR "/pim/Pim.xml"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray withInstruction = fixture.readAll();
    QByteArray withoutInstruction = withInstruction;
    // Removing the instruction that names util/style/eu-pim-2-6.xsl checks that the style sheet is
    // still applied when the package names none.
    withoutInstruction.replace(R"(<?xml-stylesheet type="text/xsl" href="util/style/eu-pim-2-6.xsl"?>)", "");
    // Guards against the replace matching nothing, which would make both cases the same.
    ASSERT_NE(withoutInstruction, withInstruction);

    const struct {
        const char* name;
        QByteArray pim;
    } cases[] = {{"named by the package", withInstruction}, {"no instruction", withoutInstruction}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString zip = archive((std::string(c.name) + ".zip").c_str(),
                                    {file("Pim.xml", c.pim), file("en/smpc-en.pdf", "%PDF-1.4")});
        QString pimXml, error;
        // The shipped data folder is passed as the program folder, so the style sheet is looked up
        // there.
        ASSERT_TRUE(UnpackPimArchive(zip, pims, S(QUELLON_DATA_DIR), &pimXml, &error)) << error.toStdString();
        const QString html = TransformXmlForDisplay(pimXml, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_FALSE(html.isEmpty()) << "the package would show as raw XML";

        // Patterns allow whitespace around text, so the style sheet's indentation cannot break the
        // checks.
        auto has = [&html](const QString& pattern) { return html.contains(QRegularExpression(pattern)); };
        EXPECT_TRUE(has(S(R"(<h1>\s*Examplinib 10 mg film-coated tablets\s*</h1>)"))) << html.toStdString();
        EXPECT_TRUE(has(S(R"(<h2>\s*Product information \(English\)\s*<span class="lang"> \(en\)</span>)")));
        EXPECT_TRUE(has(S(R"(<h2>\s*Information sur le produit\s*<span class="lang"> \(fr\)</span>)")));
        EXPECT_TRUE(has(S(R"(<h2>\s*Produktinformation\s*<span class="lang"> \(de\)</span>)")));
        // Links from xlink:href attributes and from file elements, titles escaped.
        EXPECT_TRUE(has(S(R"(<a href="en/smpc-en.pdf">\s*Summary of product characteristics\s*</a>)")));
        EXPECT_TRUE(has(S(R"(<a href="en/leaflet-en.pdf">\s*Package leaflet &amp; labelling\s*</a>)")));
        EXPECT_TRUE(
            has(S(R"(<a href="fr/rcp-fr.pdf">\s*R\x{e9}sum\x{e9} des caract\x{e9}ristiques du produit\s*</a>)")));
        EXPECT_TRUE(has(S(R"(<a href="de/fi-de.pdf">\s*Zusammenfassung der Merkmale des Arzneimittels\s*</a>)")));
        // Plain values are labelled rows; no element of the package leaks through as markup.
        EXPECT_TRUE(has(S(R"(Procedure number</td>\s*<td>EMEA/H/C/009999)")));
        EXPECT_FALSE(html.contains(S("<product-information"))) << html.toStdString();
        EXPECT_FALSE(html.contains(S("<document"))) << html.toStdString();
    }
}

// A zip path, given plainly or as a file URL, becomes SaveArchiveCopy on the local path; other
// existing files go to the system with a message key per file type, matched despite the upper-case
// DOCX; missing paths and folders warn; web addresses get their own key; empty input does nothing.
TEST_F(PimArchive, OpenInNewWindowSavesArchivesAndHandsOtherFilesToTheSystem) {
    const QString zip = archive("0001/m1/eu/pim.zip", {file("Pim.xml", "<pim/>")});
    const QString dossier = root.filePath(S("dossier"));
    const QString pdf = dossier + S("/0001/m1/eu/smpc.pdf");
    const QString docx = dossier + S("/0001/m1/eu/form.DOCX");
    // The files are created empty because only their existence and names matter.
    for (const QString& f : {pdf, docx}) {
        QFile out(f);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    const struct {
        QString input;
        TOutsideAction action;
        QString path;
        QString messageKey;
    } cases[] = {
        {QString(), TOutsideAction::Nothing, QString(), QString()},
        {zip, TOutsideAction::SaveArchiveCopy, zip, QString()},
        {QUrl::fromLocalFile(zip).toString(), TOutsideAction::SaveArchiveCopy, zip, QString()},
        {pdf, TOutsideAction::OpenWithSystem, pdf, S("msg.mainunit.file.open.xpt")},
        {docx, TOutsideAction::OpenWithSystem, docx, S("msg.mainunit.file.open.docx")},
        {dossier + S("/gone.zip"), TOutsideAction::WarnMissing, dossier + S("/gone.zip"),
         S("msg.mainunit.file.cannot.open")},
        {dossier, TOutsideAction::WarnMissing, dossier, S("msg.mainunit.file.cannot.open")},
        {S("https://host.eu/leaflet.pdf"), TOutsideAction::OpenWebAddress, S("https://host.eu/leaflet.pdf"),
         S("msg.mainunit.help.cannot.open")},
    };
    for (const auto& c : cases) {
        const TOutsideDecision d = DecideOpenOutside(c.input);
        EXPECT_EQ(d.Action, c.action) << c.input.toStdString();
        EXPECT_EQ(d.Path, c.path) << c.input.toStdString();
        EXPECT_EQ(d.MessageKey, c.messageKey) << c.input.toStdString();
    }
    // The proposed name is the archive's file name without its folders.
    EXPECT_EQ(DecideOpenOutside(zip).ProposedName, S("pim.zip"));
}

TEST_F(PimArchive, SaveAsCopiesTheArchiveOutsideTheSubmissionOnly) {
    // SaveArchiveCopy refuses the archive itself and any destination inside a refused folder, even
    // by another spelling or through a link, as well as folders and missing folders; existing
    // files outside are replaced.
    const QString zip = archive("0001/m1/eu/pim.zip", {file("Pim.xml", "<pim>original</pim>")});
    const QByteArray original = read(zip);
    const QString dossier = root.filePath(S("dossier"));
    const QString saved = root.filePath(S("saved"));
    QDir().mkpath(saved);
    {
        QFile old(saved + S("/older.zip"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The older file is longer than the archive, so a copy that overwrote in place without
        // truncating would leave a tail and fail the compare.
        old.write("an older copy that is much longer than the archive itself ....................................");
    }
    // The link reaches the refused folder by a path that does not start with it.
    ASSERT_TRUE(QFile::link(dossier, root.filePath(S("shortcut"))));

    const struct {
        const char* name;
        QString destination;
        bool saved;
    } cases[] = {
        {"new file", saved + S("/copy.zip"), true},
        {"replaces an older file", saved + S("/older.zip"), true},
        {"the archive itself", zip, false},
        {"the archive by another spelling", dossier + S("/0001/../0001/m1/eu/pim.zip"), false},
        {"inside the submission", dossier + S("/copy.zip"), false},
        {"inside the submission through a link", root.filePath(S("shortcut/copy.zip")), false},
        {"a folder", saved, false},
        {"a missing folder", root.filePath(S("nowhere/copy.zip")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused destination that did not exist must still not exist; the archive itself is
        // checked by the read below.
        const bool existedBefore = QFileInfo::exists(c.destination);
        QString error = S("stale");
        EXPECT_EQ(SaveArchiveCopy(zip, c.destination, {dossier}, &error), c.saved);
        EXPECT_EQ(error.isEmpty(), c.saved) << error.toStdString();
        if (c.saved) {
            EXPECT_EQ(read(c.destination), original);
        } else if (!existedBefore) {
            EXPECT_FALSE(QFileInfo::exists(c.destination));
        }
        EXPECT_EQ(read(zip), original) << "the archive is never touched";
    }
    QString error;
    // Copying a file onto itself would empty it, whatever folders are refused.
    EXPECT_FALSE(SaveArchiveCopy(zip, zip, {}, &error));
    EXPECT_EQ(read(zip), original);
    // A missing source fails, and the error names the missing file.
    EXPECT_FALSE(SaveArchiveCopy(dossier + S("/gone.zip"), saved + S("/x.zip"), {}, &error));
    EXPECT_TRUE(error.contains(S("gone.zip"))) << error.toStdString();
    // Nothing but the archive and its folders was written into the submission.
    for (const QString& entry : tree()) {
        // Each entry under dossier must be a prefix of the archive's path, so only the archive and
        // its parent folders pass.
        if (entry.startsWith(S("dossier/"))) {
            EXPECT_TRUE(S("dossier/0001/m1/eu/pim.zip").startsWith(entry)) << entry.toStdString();
        }
    }
}

} // namespace
