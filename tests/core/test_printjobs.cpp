// Print list: page counts, adding and totals, and sending through a stand-in "lp" that records
// its arguments.

#include "model/dmparse.h"
#include "nav/virtualtree.h"
#include "print/pagecount.h"
#include "print/printjobs.h"

#include "model_builder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>
#include <zip.h>

// Tests for page counting, the print list and the print sender, run against files written into
// temporary directories. PDFs are counted by poppler first, falling back to a text pattern, and
// .docx files are counted from docProps/app.xml. The PrintListTest fixture builds a submission
// sequence in SetUp, then hangs leaves under a virtual tree whose nodes the list collects, counts
// and totals. FakeLp writes a shell script in place of lp that logs every argument on its own line
// and ends each run with "---", so tests can read back exactly what TPrintSender ran. PrintTo lets
// gtest show QString values readably in failure messages.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

QString S(const char* s) {
    return QString::fromUtf8(s);
}
// Prebuilt fixture files; the trailing slash lets a bare file name be appended.
const QString kFixtures = QStringLiteral(QUELLON_FIXTURES_DIR "/print/");

// A failed ASSERT here returns only from this helper, so the calling test keeps running.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

void writeZip(const QString& path, const char* entry, const QByteArray& content) {
    int err = 0;
    // ZIP_TRUNCATE discards any archive already at the path, so each call yields a zip with
    // exactly one entry.
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    // With freep 0, libzip does not take the buffer; it reads it at zip_close, while content is
    // still alive.
    zip_source_t* src = zip_source_buffer(z, content.constData(), zip_uint64_t(content.size()), 0);
    ASSERT_GE(zip_file_add(z, entry, src, ZIP_FL_OVERWRITE), 0);
    ASSERT_EQ(zip_close(z), 0);
}

// Only /Type /Page matches, not /Type /Pages; case and whitespace are ignored; zero matches still
// counts as one page.
TEST(PdfPagePattern, CountsPageObjectsButNotPageTrees) {
    struct Case {
        const char* text;
        int pages;
    } cases[] = {
        {"1 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj", 1}, // only a page tree: one page
        {"<< /Type /Page /Parent 2 0 R >> << /Type/Page/Parent 2 0 R >>", 2},
        {"<< /TYPE\n/page /X >> << /Type /Pages >> << /type /PAGE>>", 2}, // any case, blanks and line breaks
        {"no pdf at all", 1},
        {"", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountPdfPagesByPattern(QByteArray(c.text)), c.pages) << c.text;
}

// The compressed fixture is read as 3 pages by poppler but as 1 by the pattern, which finds no
// page object. broken.pdf cannot be opened by poppler, so the pattern counts its 2 /Page entries
// and skips /Pages.
TEST(PageCounts, PopplerFirstThePatternWhenPopplerCannotRead) {
    QTemporaryDir dir;
    // Page objects inside a compressed object stream: the pattern sees none, poppler sees three.
    EXPECT_EQ(CountPdfPages(kFixtures + S("objstm-3pages.pdf")), 3);
    EXPECT_EQ(CountPdfPagesByPattern([] {
                  QFile f(kFixtures + S("objstm-3pages.pdf"));
                  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
              }()),
              1);
    // Not a PDF poppler can open: the pattern counts.
    writeFile(dir.filePath("broken.pdf"), "garbage /Type /Page x /Type /Page y /Type /Pages z");
    EXPECT_EQ(CountPdfPages(dir.filePath("broken.pdf")), 2);
    writeFile(dir.filePath("tree-only.pdf"), "%PDF-1.4\n1 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n");
    EXPECT_EQ(CountPdfPages(dir.filePath("tree-only.pdf")), 1);
}

TEST(PageCounts, WordFilesAndOtherTypes) {
    QTemporaryDir dir;
    // Pages is read from the Pages element of docProps/app.xml, which gives 7 here.
    writeZip(dir.filePath("seven.docx"), "docProps/app.xml",
             "<?xml version=\"1.0\"?><Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
             "extended-properties\"><Template>Normal</Template><TotalTime>3</TotalTime><Pages>7</Pages>"
             "<Words>10</Words></Properties>");
    // A zip without docProps/app.xml, a file that is not a zip, and a .doc with no converter all
    // fall back to 1; .xpt and missing files give empty text.
    writeZip(dir.filePath("noprops.docx"), "word/document.xml", "<w:document/>");
    writeFile(dir.filePath("notzip.docx"), "plain text");
    writeFile(dir.filePath("old.doc"), "not really a word file");
    writeFile(dir.filePath("data.xpt"), "x");
    struct Case {
        const char* file;
        const char* pages;
    } cases[] = {
        {"seven.docx", "7"}, {"noprops.docx", "1"}, {"notzip.docx", "1"}, {"old.doc", "1"}, // no converter given
        {"data.xpt", ""},                                                                   // not counted
        {"missing.pdf", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageCountText(dir.filePath(S(c.file)), QString()), S(c.pages)) << c.file;
    // A converter that fails leaves the count at one.
    EXPECT_EQ(CountDocPages(dir.filePath("old.doc"), S("/bin/false")), 1);
}

struct PrintListTest : ::testing::Test {
    QTemporaryDir dir;
    TDmParse parse;
    TVirtualTree tree;
    TPrintList list;
    TSubmissionInfo* q = nullptr;

    // Leaves are added to q, so SetUp must create the sequence before any leafNode call.
    void SetUp() override { q = AddModelSequence(parse, S("0002"), S("us")); }
    // A null bytes array writes no file, so the leaf points at a path that does not exist; an
    // empty but non-null array writes an empty file.
    TVirtualNode* leafNode(TVirtualNode* parent, const char* title, const char* file, const QByteArray& bytes) {
        TLeafInfo* l = AddModelLeaf(q, S(title), S(title), S(file));
        l->url = dir.filePath(S(file));
        if (!bytes.isNull())
            writeFile(l->url, bytes);
        return tree.AddChild(parent, [&](TVirtualNode* n) {
            n->Data().NodeType = ntLeaf;
            n->Data().LeafInfo = l;
        });
    }
};

TEST_F(PrintListTest, SameDocumentOnceMissingFilesNeverAndTotals) {
    TVirtualNode* section = tree.AddChild(nullptr, [](TVirtualNode* n) { n->Data().NodeType = ntSection; });
    TVirtualNode* a = leafNode(section, "A", "a.pdf", "/Type /Page /Type /Page\n");
    leafNode(section, "B", "b.txt", "text");
    leafNode(section, "Gone", "gone.pdf", QByteArray());
    // A pipe in a dossier is never listed: printing or counting it would wait forever.
    leafNode(section, "Pipe", "pipe.pdf", QByteArray());
    // The FIFO takes the path only after the leaf exists. The next two checks show that counting
    // it returns without waiting: empty text from PageCountText and 1 from CountDocxPages.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.pdf")).constData(), 0600), 0);
    EXPECT_EQ(PageCountText(dir.filePath("pipe.pdf"), QString()), QString());
    EXPECT_EQ(CountDocxPages(dir.filePath("pipe.pdf")), 1);
    EXPECT_TRUE(list.AddNode(a->Data()));
    // A second add of the same document is refused.
    EXPECT_FALSE(list.AddNode(a->Data()));
    // The return value counts only new rows: b.txt. a.pdf is already listed, gone.pdf does not
    // exist, and the pipe is not a regular file.
    EXPECT_EQ(list.AddBranch(tree, section), 1); // b.txt; a.pdf is listed, gone.pdf and the pipe are not files
    ASSERT_EQ(list.RowCount(), 2);
    EXPECT_TRUE(list.ListChanged());

    std::vector<std::pair<int, int>> steps;
    // Progress is reported as (done, total) and starts at (0, 2). Computing the counts clears
    // ListChanged.
    list.ComputePageCounts(QString(), [&](int done, int total) { steps.emplace_back(done, total); });
    EXPECT_FALSE(list.ListChanged());
    EXPECT_EQ(steps.front(), std::make_pair(0, 2));
    EXPECT_EQ(list.Rows()[0].Pages, S("2"));
    EXPECT_EQ(list.Rows()[1].Pages, QString());
    // Totals cover only rows that have a page count: a.pdf has 2 pages, and b.txt adds to neither
    // total.
    EXPECT_EQ(list.TotalsText(S("Files:"), S("Pages:")), S("Files: 1            Pages: 2"));

    // {0, 0} removes the first row only; B has no count, so both totals drop to 0.
    list.Remove({0, 0});
    ASSERT_EQ(list.RowCount(), 1);
    EXPECT_EQ(list.Rows()[0].Title, S("B"));
    EXPECT_EQ(list.TotalsText(S("Files:"), S("Pages:")), S("Files: 0            Pages: 0"));
}

// A branch takes what the view shows: the versions a current leaf hides below it and rows a filter
// hid stay out. Rows belong to the dossier they were collected in.
TEST_F(PrintListTest, BranchTakesWhatTheViewShowsForItsDossier) {
    TVirtualNode* section = tree.AddChild(nullptr, [](TVirtualNode* n) { n->Data().NodeType = ntSection; });
    TVirtualNode* current = leafNode(section, "Current", "current.pdf", "/Type /Page\n");
    TVirtualNode* replaced = leafNode(current, "Replaced", "replaced.pdf", "/Type /Page\n");
    TVirtualNode* filtered = leafNode(section, "Filtered", "filtered.pdf", "/Type /Page\n");
    leafNode(section, "Shown", "shown.pdf", "/Type /Page\n");
    // Hidden nodes are skipped even when their parent is taken as a branch.
    tree.SetVisible(replaced, false);
    tree.SetVisible(filtered, false);
    list.SetDossier(&parse, S("/dossiers/a"));
    EXPECT_EQ(list.AddBranch(tree, current), 1);
    // Only Shown is new here: Current is already listed and Filtered is hidden.
    EXPECT_EQ(list.AddBranch(tree, section), 1);
    ASSERT_EQ(list.RowCount(), 2);
    EXPECT_EQ(list.Rows()[0].Title, S("Current"));
    EXPECT_EQ(list.Rows()[1].Title, S("Shown"));
    // A row yields seven column texts.
    EXPECT_EQ(PrintRowTexts(list.Rows()[0]).size(), 7);

    // Setting the same dossier again keeps the rows; a different path empties the list.
    list.SetDossier(&parse, S("/dossiers/a"));
    EXPECT_EQ(list.RowCount(), 2);
    list.SetDossier(&parse, S("/dossiers/b"));
    EXPECT_EQ(list.RowCount(), 0);
}

// A stand-in for CUPS' client that writes each argument on a line of its own, one run per block.
struct FakeLp : ::testing::Test {
    QTemporaryDir dir;
    QString log;
    QString program;

    void SetUp() override {
        log = dir.filePath("lp.log");
        program = dir.filePath("lp");
        // The script exits 1, with an lp-style message on stderr, whenever its joined arguments
        // contain "refuse"; otherwise it exits 0.
        writeFile(program, QByteArray("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '") + log.toUtf8() +
                               "'; done\necho --- >> '" + log.toUtf8() +
                               "'\ncase \"$*\" in *refuse*) echo 'lp: "
                               "no such file' >&2; exit 1;; esac\nexit 0\n");
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QStringList calls() const {
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // SkipEmptyParts drops the empty piece left after the final newline; a missing log gives
        // an empty list.
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

// Each file is its own lp run with "-d" and the printer, and the shell-laden name arrives as one
// intact argument. No pwned files appear in the working directory.
TEST_F(FakeLp, ArgumentsAreNeverAShellLine) {
    TPrintSender sender(program);
    const QString odd = dir.filePath("a b; touch pwned $(touch pwned2).pdf");
    const QStringList files = {odd, dir.filePath("refuse.pdf")};
    std::vector<int> progress;
    const std::vector<TPrintFailure> failures =
        sender.Send(files, S("Office Laser"), [&](int done, int) { progress.push_back(done); });
    EXPECT_EQ(calls(), (QStringList{S("-d"), S("Office Laser"), odd, S("---"), S("-d"), S("Office Laser"),
                                    dir.filePath("refuse.pdf"), S("---")}));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("pwned")));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("pwned2")));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].File, dir.filePath("refuse.pdf"));
    // The failure reason is lp's stderr without the trailing newline.
    EXPECT_EQ(failures[0].Reason, S("lp: no such file"));
    // Progress is reported once before sending and again after each file: 0, 1, 2.
    EXPECT_EQ(progress, (std::vector<int>{0, 1, 2}));
}

TEST_F(FakeLp, DefaultPrinterAndRestoringTheCurrentOne) {
    TPrintSender sender(program);
    sender.SetCurrentPrinter(S("Front"));
    // Passing a printer for one send leaves the current printer unchanged.
    sender.Send({dir.filePath("x.pdf")}, S("Back"));
    EXPECT_EQ(sender.CurrentPrinter(), S("Front"));
    sender.SetCurrentPrinter(QString());
    // An empty printer name sends no -d, and a relative path is made absolute against the working
    // directory.
    sender.Send({S("relative.pdf")}, QString());
    EXPECT_EQ(calls(), (QStringList{S("-d"), S("Back"), dir.filePath("x.pdf"), S("---"),
                                    QDir::current().absoluteFilePath(S("relative.pdf")), S("---")}));
    // Nothing to send, nothing run.
    QFile::remove(log);
    // With no files, lp is never started and the log is not recreated.
    EXPECT_TRUE(sender.Send({}, S("Back")).empty());
    EXPECT_TRUE(calls().isEmpty());
    // Without lp every file is reported, none silently dropped.
    EXPECT_EQ(TPrintSender(QString()).Send({S("/a.pdf")}, S("P")).size(), 1u);
}

} // namespace
