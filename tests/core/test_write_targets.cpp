// Where the program writes: never into an opened dossier (also not through a symbolic link), never
// through a file planted beside the target, never over a bookmark file it cannot read, and never a
// workbook lost to one long cell or a text line broken by somebody else's tab.

#include "app/config.h"
#include "app/folders.h"
#include "app/inifile.h"
#include "app/writetarget.h"
#include "app/xmlutil.h"
#include "bookmarks/bookmarks.h"
#include "reader_support.h"
#include "reports/chronology.h"
#include "reports/listexport.h"
#include "reports/treeexport.h"
#include "xlsx_reader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using readertest::CliRun;
using readertest::S;

const QString kEuDemo = QStringLiteral(QUELLON_SOURCE_DIR "/samples/eu-demo");
const QString kUsDemo = QStringLiteral(QUELLON_SOURCE_DIR "/samples/us-demo");

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every entry below root (hidden ones too) with its kind, size, time and content hash or link target.
QMap<QString, QString> snapshot(const QString& root) {
    QMap<QString, QString> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList paths{root};
    while (it.hasNext())
        paths << it.next();
    for (const QString& path : paths) {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        QString line = QStringLiteral("mode %1 size %2 mtime %3.%4")
                           .arg(st.st_mode, 0, 8)
                           .arg(qint64(st.st_size))
                           .arg(qint64(st.st_mtim.tv_sec))
                           .arg(qint64(st.st_mtim.tv_nsec));
        if (S_ISREG(st.st_mode))
            line += QString::fromLatin1(
                QCryptographicHash::hash(contentOf(path), QCryptographicHash::Sha256).toHex());
        else if (S_ISLNK(st.st_mode))
            line += QStringLiteral(" -> ") + QFile::symLinkTarget(path);
        entries.insert(QDir(root).relativeFilePath(path), line);
    }
    return entries;
}

TListViewData smallList() {
    TListViewData list;
    list.Columns = {S("Sequence"), S("Title")};
    list.Rows.push_back({S("0000"), {S("Cover letter")}});
    return list;
}

// One writer of the program, by the name a failure shows.
struct TWriter {
    const char* name;
    std::function<bool(const QString& target, QString* error)> write;
};

std::vector<TWriter> everyWriter() {
    return {
        {"text lines", [](const QString& t, QString* e) { return WriteExportLines(t, {S("a"), S("b")}, e); }},
        {"spreadsheet", [](const QString& t, QString* e) { return WriteSpreadsheet(t, {{S("a"), S("b")}}, e); }},
        {"list as HTML", [](const QString& t, QString* e) { return ExportListViewToHtml(t, smallList(), S("T"), e); }},
        {"list as text", [](const QString& t, QString* e) { return ExportListViewToText(t, smallList(), S("T"), e); }},
        {"list as workbook",
         [](const QString& t, QString* e) { return ExportListViewToExcel(t, smallList(), S("T"), e); }},
        {"chronology", [](const QString& t, QString* e) { return ExportChronologyToText(t, smallList(), S("A"), e); }},
        {"bookmarks",
         [](const QString& t, QString* e) {
             TOfflineNodeInfo item;
             item.DocumentTitle = S("x");
             return TBookmarkFile(t).Append(item, e);
         }},
        {"settings",
         [](const QString& t, QString* e) {
             TConfigItem cfg;
             return WriteConfigItemToXml(cfg, t, nullptr, e);
         }},
        {"ini file",
         [](const QString& t, QString* e) {
             TIniFile ini;
             ini.WriteString(S("s"), S("k"), S("v"));
             return ini.Save(t, e);
         }},
        {"file copy",
         [](const QString& t, QString* e) {
             return CopyFileTo(QStringLiteral(QUELLON_SOURCE_DIR "/samples/eu-demo/0000/index-md5.txt"), t, e);
         }},
    };
}

// An application copied from the EU sample and opened, with symbolic links beside it that lead in.
class WriteTargets : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString app, outside, document;
    std::unique_ptr<readertest::Reader> reader;

    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        app = tmp.path() + S("/dossier");
        outside = tmp.path() + S("/reports");
        readertest::CopyTree(kEuDemo, app);
        ASSERT_TRUE(QDir().mkpath(outside));
        document = app + S("/0000/m2/23-qos/introduction.pdf");
        ASSERT_TRUE(QFileInfo(document).isFile());
        // Made here, not stored: links are not kept well by every checkout.
        ASSERT_TRUE(QFile::link(document, outside + S("/to-document.html")));
        ASSERT_TRUE(QFile::link(app + S("/0000/m2/new-file.html"), outside + S("/dangling-into.html")));
        ASSERT_TRUE(QFile::link(app + S("/0001"), outside + S("/sequence-folder")));
        ASSERT_TRUE(QFile::link(outside + S("/hop.html"), outside + S("/chain.html")));
        ASSERT_TRUE(QFile::link(app + S("/0000/index-md5.txt"), outside + S("/hop.html")));
        reader = std::make_unique<readertest::Reader>();
        ASSERT_EQ(reader->Dm.OpenDossier(app), btApplication);
    }
};

// Every writer refuses every way into the opened dossier, names the rule, and the dossier stays as
// it was; the same writers write beside it.
TEST_F(WriteTargets, EveryWriterRefusesEveryWayIntoTheOpenedDossier) {
    struct TTarget {
        const char* what;
        QString path;
    };
    const std::vector<TTarget> targets = {
        {"the checksum file", app + S("/0000/index-md5.txt")},
        {"a new file in a sequence", app + S("/0001/report.html")},
        {"the dossier folder itself", app},
        {"a link to a document", outside + S("/to-document.html")},
        {"a dangling link into the dossier", outside + S("/dangling-into.html")},
        {"a file below a linked sequence folder", outside + S("/sequence-folder/report.xlsx")},
        {"a chain of links", outside + S("/chain.html")},
        {"a path with .. into it", outside + S("/../dossier/0000/report.txt")},
    };
    const QMap<QString, QString> before = snapshot(app);
    for (const TWriter& writer : everyWriter()) {
        for (const TTarget& target : targets) {
            QString error;
            EXPECT_FALSE(writer.write(target.path, &error)) << writer.name << ": " << target.what;
            EXPECT_TRUE(error.contains(S("inside the opened dossier"))) << writer.name << ": " << target.what << ": "
                                                                       << error.toStdString();
        }
        QString error;
        const QString beside = outside + S("/") + QString::fromLatin1(writer.name).replace(QLatin1Char(' '), QLatin1Char('-')) + S(".html");
        EXPECT_TRUE(writer.write(beside, &error)) << writer.name << ": " << error.toStdString();
        EXPECT_TRUE(QFileInfo(beside).isFile()) << writer.name;
    }
    EXPECT_EQ(snapshot(app), before);
    EXPECT_TRUE(QFileInfo(outside + S("/to-document.html")).isSymLink());
}

// The rule holds for as long as the dossier is open: once the model goes, the folder is the
// user's again.
TEST_F(WriteTargets, RuleEndsWithTheOpenedModel) {
    const QString target = app + S("/notes.txt");
    EXPECT_FALSE(WriteTargetRefusal(target).isEmpty());
    reader.reset();
    EXPECT_TRUE(WriteTargetRefusal(target).isEmpty());
    EXPECT_TRUE(WriteExportLines(target, {S("mine")}));
}

// A single sequence opened on its own is protected as well.
TEST(WriteTargetsSequence, OpenedSequenceFolderIsRefused) {
    QTemporaryDir tmp;
    const QString seq = tmp.path() + S("/0000");
    readertest::CopyTree(kUsDemo + S("/0000"), seq);
    readertest::Reader reader;
    ASSERT_EQ(reader.Dm.OpenDossier(seq), btSubmission);
    QString error;
    EXPECT_FALSE(WriteSpreadsheet(seq + S("/m1/out.xlsx"), {{S("a")}}, &error));
    EXPECT_FALSE(QFileInfo::exists(seq + S("/m1/out.xlsx")));
    EXPECT_TRUE(WriteSpreadsheet(tmp.path() + S("/out.xlsx"), {{S("a")}}, &error)) << error.toStdString();
}

// quellon-cli report writes where it is told, except into the dossier it reads.
TEST(WriteTargetsCli, ReportOutInsideTheDossierIsRefused) {
    QTemporaryDir tmp;
    const QString app = tmp.path() + S("/dossier");
    readertest::CopyTree(kEuDemo, app);
    const QString checksums = app + S("/0000/index-md5.txt");
    const QString document = app + S("/0000/m2/23-qos/introduction.pdf");
    ASSERT_TRUE(QFile::link(document, tmp.path() + S("/report.html")));
    const QMap<QString, QString> before = snapshot(app);
    struct TCase {
        const char* kind;
        QString out;
    };
    const std::vector<TCase> cases = {
        {"chronology", checksums},
        {"toc", app + S("/0001/toc.xlsx")},
        {"chronology", tmp.path() + S("/report.html")},
    };
    for (const TCase& c : cases) {
        const CliRun r =
            readertest::RunCli({S("report"), QString::fromLatin1(c.kind), app, S("--out"), c.out}, 60000);
        EXPECT_NE(r.exitCode, 0) << c.kind << " " << c.out.toStdString();
        EXPECT_TRUE(r.err.contains("inside the opened dossier")) << r.err.constData();
    }
    EXPECT_EQ(snapshot(app), before);
    EXPECT_TRUE(QFileInfo(tmp.path() + S("/report.html")).isSymLink());
    const CliRun fine = readertest::RunCli({S("report"), S("toc"), app, S("--out"), tmp.path() + S("/toc.xlsx")}, 60000);
    EXPECT_EQ(fine.exitCode, 0) << fine.err.constData();
    EXPECT_FALSE(xlsxtest::ReadCells(tmp.path() + S("/toc.xlsx")).isEmpty());
}

// Names a writer could once have used for its temporary file hold a link to a file elsewhere or a
// named pipe: neither is written through, replaced or waited for, and the export completes.
TEST(WriteTargetsTemporary, PlantedLinkAndPipeBesideTheTargetStayUntouched) {
    QTemporaryDir tmp;
    const QString victim = tmp.path() + S("/victim.txt");
    readertest::WriteFile(tmp.path(), S("victim.txt"), "precious");
    struct TCase {
        const char* what;
        QString target;
        std::function<bool(const QString&, QString*)> write;
    };
    const std::vector<TCase> cases = {
        {"workbook", tmp.path() + S("/out.xlsx"),
         [](const QString& t, QString* e) { return ExportListViewToExcel(t, smallList(), S("T"), e); }},
        {"text", tmp.path() + S("/out.txt"),
         [](const QString& t, QString* e) { return ExportListViewToText(t, smallList(), S("T"), e); }},
    };
    for (const TCase& c : cases) {
        const QString link = c.target + S(".part");
        const QString pipe = c.target + S(".tmp");
        ASSERT_TRUE(QFile::link(victim, link));
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // A reader on each pipe, so a writer that opened one would not block but be seen.
        const int pipeReader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(pipeReader, 0);
        QString error;
        EXPECT_TRUE(c.write(c.target, &error)) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(QFileInfo(c.target).isFile() && !QFileInfo(c.target).isSymLink()) << c.what;
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << c.what;
        EXPECT_EQ(QFile::symLinkTarget(link), victim) << c.what;
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(pipe).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << c.what;
        char byte = 0;
        EXPECT_LE(::read(pipeReader, &byte, 1), 0) << c.what << ": something was written into the pipe";
        ::close(pipeReader);
        // Nothing else is left beside the target.
        const QStringList left = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                            QDir::NoDotAndDotDot);
        for (const QString& name : left)
            EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << c.what << ": " << name.toStdString();
    }
    EXPECT_EQ(contentOf(victim), QByteArray("precious"));
    EXPECT_FALSE(xlsxtest::ReadCells(tmp.path() + S("/out.xlsx")).isEmpty());
}

// The old fixed temporary name of the workbook: a link there led the workbook into the linked
// file, a pipe there was moved over the target.
TEST(WriteTargetsTemporary, WorkbookDoesNotUseAFixedTemporaryName) {
    QTemporaryDir tmp;
    const QString target = tmp.path() + S("/book.xlsx");
    const QString pipe = target + S(".part");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const int pipeReader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(pipeReader, 0);
    QString error;
    EXPECT_TRUE(WriteSpreadsheet(target, {{S("a")}}, &error)) << error.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    char byte = 0;
    EXPECT_LE(::read(pipeReader, &byte, 1), 0);
    ::close(pipeReader);
    EXPECT_EQ(xlsxtest::ReadCells(target).value(S("A1")), S("a"));
}

// Bookmark files that cannot be read: the next add keeps the file as *.bad, tells the user once
// and starts a new file; the bookmarks stored in it are not lost.
TEST(BookmarkFileUnreadable, KeptAsBadAndANewFileStarted) {
    const QByteArray three = "<workspace>"
                             "<workspace-item><document-title>one</document-title></workspace-item>"
                             "<workspace-item><document-title>two</document-title></workspace-item>"
                             "<workspace-item><document-title>three</document-title></workspace-item>"
                             "</workspace>\n";
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    struct TCase {
        const char* what;
        QByteArray content;
    };
    const std::vector<TCase> cases = {
        {"blank line before the declaration", "\n" + declaration + three},
        {"junk before the root", "saved by hand\n" + three},
        {"NUL before the root", QByteArray("\0", 1) + three},
        {"NUL inside the declaration", QByteArray("<?xml version=\"1.0\"\0?>", 22) + three},
        {"an encoding the reader does not know", "<?xml version=\"1.0\" encoding=\"x-unknown-7\"?>\n" + three},
        {"UTF-16 declared for UTF-8 bytes", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + three},
    };
    for (const TCase& c : cases) {
        QTemporaryDir dir;
        const QString name = dir.filePath(S("offline-info.xml"));
        readertest::WriteFile(dir.path(), S("offline-info.xml"), c.content);
        TBookmarkList list;
        list.Load(name);
        TOfflineNodeInfo item;
        item.DocumentTitle = S("four");
        item.LocalFileName = S("/d/four.pdf");
        ASSERT_EQ(list.Add(item), TBookmarkList::TAddResult::Added) << c.what << ": " << list.LastError().toStdString();
        const QString notice = list.TakeNotice();
        EXPECT_TRUE(notice.contains(S("offline-info.xml.bad"))) << c.what << ": " << notice.toStdString();
        EXPECT_EQ(contentOf(name + S(".bad")), c.content) << c.what;
        QString error;
        const std::vector<TOfflineNodeInfo> now = TBookmarkFile(name).Load(&error);
        EXPECT_TRUE(error.isEmpty()) << c.what << ": " << error.toStdString();
        ASSERT_EQ(now.size(), 1u) << c.what;
        EXPECT_EQ(now[0].DocumentTitle, S("four"));
        // Told once: the next add finds the new file.
        item.LocalFileName = S("/d/five.pdf");
        ASSERT_EQ(list.Add(item), TBookmarkList::TAddResult::Added) << c.what;
        EXPECT_TRUE(list.TakeNotice().isEmpty()) << c.what;
        EXPECT_EQ(contentOf(name + S(".bad")), c.content) << c.what;
    }
}

// An empty bookmark file holds no bookmark: it is simply written, nothing is kept aside.
TEST(BookmarkFileUnreadable, EmptyFileIsJustReplaced) {
    QTemporaryDir dir;
    const QString name = dir.filePath(S("offline-info.xml"));
    readertest::WriteFile(dir.path(), S("offline-info.xml"), "\n  \n");
    TBookmarkList list;
    list.Load(name);
    EXPECT_TRUE(list.LastError().isEmpty());
    TOfflineNodeInfo item;
    item.DocumentTitle = S("one");
    ASSERT_EQ(list.Add(item), TBookmarkList::TAddResult::Added);
    EXPECT_TRUE(list.TakeNotice().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(name + S(".bad")));
    EXPECT_EQ(TBookmarkFile(name).Load().size(), 1u);
}

// A value longer than a spreadsheet cell holds is cut with a marker; the workbook is written with
// every other cell whole. Characters outside the basic plane count once, as the format counts them.
TEST(SpreadsheetLimits, OverlongCellIsCutWithAMarker) {
    QTemporaryDir dir;
    const QString name = dir.filePath(S("long.xlsx"));
    const QString plain = QString(40000, QLatin1Char('x'));
    QString wide;
    for (int i = 0; i < 20000; ++i)
        wide += QString::fromUcs4(U"\U0001F600", 1); // 40000 UTF-16 units, 20000 characters
    const QString exact = QString(32767, QLatin1Char('e'));
    QString error;
    ASSERT_TRUE(WriteSpreadsheet(name, {{S("title")}, {plain, wide, exact}}, &error)) << error.toStdString();
    const QMap<QString, QString> cells = xlsxtest::ReadCells(name);
    EXPECT_EQ(cells.value(S("A1")), S("title"));
    const QString cut = cells.value(S("A2"));
    EXPECT_EQ(cut.toUcs4().size(), 32767);
    EXPECT_TRUE(cut.endsWith(SpreadsheetCellCutMarker())) << cut.right(80).toStdString();
    EXPECT_TRUE(cut.startsWith(QString(30000, QLatin1Char('x'))));
    EXPECT_EQ(cells.value(S("B2")), wide);
    EXPECT_EQ(cells.value(S("C2")), exact);
    EXPECT_EQ(FitSpreadsheetCell(exact), exact);
}

// Tabs and line breaks in a dossier's titles cannot shift the columns of the search output.
TEST(TabSeparatedOutput, SearchLinesKeepTheirColumns) {
    QTemporaryDir tmp;
    const QString app = tmp.path() + S("/dossier");
    readertest::CopyTree(kUsDemo, app);
    QFile index(app + S("/0000/index.xml"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    QByteArray text = index.readAll();
    index.close();
    ASSERT_TRUE(text.contains("<title>Clinical overview</title>"));
    text.replace("<title>Clinical overview</title>", "<title>Clinical&#9;overview\n&#13;second line</title>");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
    index.write(text);
    index.close();
    const CliRun r = readertest::RunCli({S("search"), app, S("overview")}, 60000);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    bool seen = false;
    for (const QByteArray& line : lines) {
        if (line.contains("quellon-cli") || line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        EXPECT_TRUE(fields.size() == 2 || fields.size() == 4) << line.constData();
        if (line.contains("Clinical") && line.contains("second line")) {
            seen = true;
            ASSERT_EQ(fields.size(), 4) << line.constData();
            EXPECT_TRUE(fields[3].endsWith(".pdf")) << line.constData();
        }
    }
    EXPECT_TRUE(seen) << r.out.constData();
}

} // namespace
