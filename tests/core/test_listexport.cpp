// The report writers: a list to HTML, text and spreadsheet, the column comparison, and the
// checksum report's own HTML and spreadsheet layouts.

#include "reports/listexport.h"
#include "reports/treeexport.h"
#include "verify/verifyreport.h"

#include "xlsx_reader.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Failures here are non-fatal, so the test still gets whatever bytes were read. The first three
// bytes are checked as the UTF-8 byte-order mark and dropped before decoding.
QString readText(const QString& fileName) {
    QFile f(fileName);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(fileName);
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "UTF-8 with a byte-order mark: " << qPrintable(fileName);
    return QString::fromUtf8(bytes.mid(3));
}

// Two icon columns, then text columns; the second row names an existing file and holds markup.
TListViewData sampleList(const QString& existingFile) {
    TListViewData list;
    list.Columns = {QStringLiteral(" "), QStringLiteral(""), QStringLiteral("Sequence"), QStringLiteral("Title")};
    // The caption fills the first column and the list fills the other three, so each row has one
    // value per header. This row's empty title is what the HTML test expects to see as a blank
    // cell.
    list.Rows.push_back({QStringLiteral(" "), {QStringLiteral(" "), QStringLiteral("0001"), QStringLiteral("")}});
    list.Rows.push_back({QStringLiteral(" "), {QStringLiteral(" "), QStringLiteral("0002"), existingFile}});
    list.Rows.push_back({QStringLiteral(" "),
                         {QStringLiteral(" "), QStringLiteral("0003"), QStringLiteral("<script>x</script> & co")}});
    return list;
}

} // namespace

TEST(ListExport, HtmlSkipsIconColumnsLinksFilesAndEscapesText) {
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("doc one.pdf"));
    // Creating the file makes the second row's title a path that exists, which the HTML writer
    // turns into a link. The temporary QFile closes the file when it goes out of scope.
    QFile(existing).open(QIODevice::WriteOnly);
    const QString out = dir.filePath(QStringLiteral("list.html"));
    // The caption holds angle brackets so the test can check that the heading is escaped as well
    // as the cells.
    ASSERT_TRUE(ExportListViewToHtml(out, sampleList(existing), QStringLiteral("EMEA/H/C/1 <Quel>")));
    const QString html = readText(out);
    EXPECT_TRUE(html.contains(QStringLiteral("\r\n"))) << "lines end in CR LF";
    // Every check below compares whole lines, so each tag and cell must sit on its own CR LF line.
    const QStringList lines = html.split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lines.contains(QStringLiteral("EMEA/H/C/1 &lt;Quel&gt;")));
    EXPECT_TRUE(lines.contains(QStringLiteral("<td colspan=\"3\">EMEA/H/C/1 &lt;Quel&gt;</td>")));
    // Header: the two text columns only.
    const qsizetype header = lines.indexOf(QStringLiteral("<td>Sequence</td>"));
    // The header must be at index 1 or later so that header - 1 is a valid index.
    ASSERT_GE(header, 1);
    EXPECT_EQ(lines.at(header - 1), QLatin1String("<tr>"));
    EXPECT_EQ(lines.at(header + 1), QLatin1String("<td>Title</td>"));
    EXPECT_EQ(lines.at(header + 2), QLatin1String("</tr>"));
    EXPECT_TRUE(lines.contains(QStringLiteral("<td>&nbsp;</td>"))) << "a blank cell";
    EXPECT_TRUE(lines.contains(QStringLiteral("<td><a href=\"file://") +
                               existing.toHtmlEscaped().replace(QStringLiteral(" "), QStringLiteral("%20")) +
                               QStringLiteral("\">") + existing + QStringLiteral("</a></td>")))
        << qPrintable(html);
    EXPECT_FALSE(html.contains(QStringLiteral("<script>"))) << "a dossier's text is not markup";
    EXPECT_TRUE(lines.contains(QStringLiteral("<td>&lt;script&gt;x&lt;/script&gt; &amp; co</td>")));
    // The last element is the empty string after the final CR LF, so "</html>" is second to last.
    EXPECT_EQ(lines.at(lines.size() - 2), QLatin1String("</html>"));
    // A NUL would end the page for some readers.
    EXPECT_EQ(HtmlText(QStringLiteral("a") + QChar(0) + QStringLiteral("<b")), QStringLiteral("a\uFFFD&lt;b"));
}

TEST(ListExport, TextKeepsEveryColumnPadded) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("list.txt"));
    // A cell naming an existing file stays plain text.
    const QString existing = dir.filePath(QStringLiteral("a-rather-long-title"));
    QFile(existing).open(QIODevice::WriteOnly);
    ASSERT_TRUE(ExportListViewToText(out, sampleList(existing), QStringLiteral("T")));
    const QStringList lines = readText(out).split(QStringLiteral("\r\n"));
    // Eight lines are needed: a blank line, the title, a blank line, the header, three rows and
    // the empty string after the last CR LF.
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines.at(0), QString());
    EXPECT_EQ(lines.at(1), QLatin1String("T"));
    EXPECT_EQ(lines.at(2), QString());
    // Icon columns keep their blank headers: 12 and 4 characters wide, longer values uncut.
    EXPECT_EQ(lines.at(3), QStringLiteral(" ").leftJustified(12) + QStringLiteral("    SequenceTitle"));
    EXPECT_EQ(lines.at(4), QStringLiteral(" ").leftJustified(12) + QStringLiteral(" ") + QStringLiteral("   0001    "));
    // The path follows "0002" directly, because columns are joined with no separator character.
    EXPECT_EQ(lines.at(5), QStringLiteral(" ").leftJustified(12) + QStringLiteral("    0002") + existing);
}

TEST(ListExport, TextExportsKeepEveryRowToOneLine) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    // All three line endings count as breaks, so a CR or LF left inside a cell would add a line
    // and change the count below.
    const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    TListViewData list;
    list.Columns = {QStringLiteral("Title"), QStringLiteral("Size")};
    list.Rows.push_back({QStringLiteral("Cover\r\nletter"), {QStringLiteral("1\rKB")}});
    list.Rows.push_back({QStringLiteral("Second\nrow"), {QStringLiteral("2 KB")}});
    ASSERT_TRUE(ExportListViewToText(out, list, QStringLiteral("Two\nlines")));
    const QStringList lines = readText(out).split(lineBreak);
    // The count of eight holds only if every break inside a cell or the title was removed.
    ASSERT_EQ(lines.size(), 8) << qPrintable(lines.join(QLatin1Char('|')));
    EXPECT_EQ(lines.at(1), QLatin1String("Two lines"));
    // "Cover\r\nletter" and "1\rKB" each turn their break into one space, whatever its length.
    EXPECT_EQ(lines.at(4), QStringLiteral("Cover letter1 KB"));
    // The Title column is 12 wide because of "Cover letter", so "Second row" (10 characters) gets
    // two spaces before "2 KB".
    EXPECT_EQ(lines.at(5), QStringLiteral("Second row  2 KB"));

    TTreeExport branch;
    branch.AppCaption = QStringLiteral("App\r1");
    branch.Ancestors = {QStringLiteral("m1\nRegional")};
    branch.OwnText = QStringLiteral("Own\r\ntext");
    branch.HasOwnLine = true;
    branch.Rows.push_back({QStringLiteral("Leaf\ntitle"), QString(), 2});
    // The same output file is overwritten, this time by the tree writer.
    ASSERT_TRUE(ExportTreeToText(out, branch));
    // The caption, the ancestor, the node's own text and the leaf title each keep to one line,
    // with their breaks turned into spaces.
    EXPECT_EQ(readText(out).split(lineBreak),
              QStringList({QString(), QStringLiteral("App 1"), QString(), QStringLiteral("m1 Regional"),
                           QStringLiteral("Own text"), QStringLiteral("Leaf title"), QString(), QString()}));
}

TEST(ListExport, SpreadsheetCellsStartInColumnBAsText) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("list.xlsx"));
    // A cell naming an existing file stays plain text in a workbook.
    const QString existing = dir.filePath(QStringLiteral("doc.pdf"));
    QFile(existing).open(QIODevice::WriteOnly);
    QString error;
    ASSERT_TRUE(ExportListViewToExcel(out, sampleList(existing), QStringLiteral("My title"), &error))
        << qPrintable(error);
    // Column A holds only the title in A1. Headers start at B2 and data at row 3. Row one's empty
    // title has no C3 entry, and the existing path stays a plain string in C4.
    const QMap<QString, QString> expected = {
        {"A1", "My title"}, {"B2", "Sequence"}, {"C2", "Title"}, {"B3", "0001"},
        {"B4", "0002"},     {"C4", existing},   {"B5", "0003"},  {"C5", "<script>x</script> & co"}};
    EXPECT_EQ(xlsxtest::ReadCells(out), expected) << "icon columns left out, column A holds only the title";
    // An icon column between text columns is left out of the rows as of the header.
    TListViewData middle;
    middle.Columns = {QStringLiteral("Name"), QStringLiteral(" "), QStringLiteral("Size")};
    // "icon" sits under the blank header and is dropped, so "3 MB" lands in C3 beside its "Size"
    // header.
    middle.Rows.push_back({QStringLiteral("cover.pdf"), {QStringLiteral("icon"), QStringLiteral("3 MB")}});
    ASSERT_TRUE(ExportListViewToExcel(out, middle, QStringLiteral("T"), &error)) << qPrintable(error);
    const QMap<QString, QString> aligned = {
        {"A1", "T"}, {"B2", "Name"}, {"C2", "Size"}, {"B3", "cover.pdf"}, {"C3", "3 MB"}};
    EXPECT_EQ(xlsxtest::ReadCells(out), aligned);
    // A file that cannot be written is an error, not a success.
    EXPECT_FALSE(ExportListViewToExcel(dir.filePath(QStringLiteral("no/such/folder/x.xlsx")), sampleList(QString()),
                                       QStringLiteral("t"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ListExport, CompareByColumn) {
    // The caption is column 0 and the single cell is column 1, so index 1 compares the cells.
    auto row = [](const QString& caption, const QString& cell) { return TListViewData::TRow{caption, {cell}}; };
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"0002", "0010", -1},                                                    // integers by value, not by text
        {"12.5 KB", "3 MB", -1},                                                 // sizes by size
        {"800 Bytes", "1 KB", -1}, {"2 MB", "2048 KB", 0}, {"beta", "Alpha", 1}, // text without regard to case
        {"abc", "ABC", 0},         {"10", "9 apples", -1},                       // not both numbers: text
        {"1,024 Bytes", "900 Bytes", 1}, {"1.024 Bytes", "1.0 KB", 0},          // grouped byte counts by value
    };
    // Each case runs both ascending and descending. The descending result must be the exact
    // negation, so equal pairs stay 0.
    for (const auto& c : cases) {
        const auto a = row(QString(), QString::fromUtf8(c.a));
        const auto b = row(QString(), QString::fromUtf8(c.b));
        EXPECT_EQ(CompareListItemsByColumn(a, b, 1), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(CompareListItemsByColumn(a, b, 1, false), -c.expected) << c.a << " / " << c.b << " descending";
    }
    // Column 0 compares captions, and without regard to case: "apple" sorts before "Banana" even
    // though 'B' comes before 'a' in code points.
    EXPECT_LT(
        CompareListItemsByColumn(row(QStringLiteral("apple"), QString()), row(QStringLiteral("Banana"), QString()), 0),
        0);
}

namespace {

// The leaves point at this object's own submission infos, and the rows point at its leaves. A copy
// of the struct would still point at the original's members.
struct ReportRows {
    TSubmissionInfo s10, s2;
    TLeafInfo backbone, good, bad;
    std::vector<TVerifyReportRow> rows;
    ReportRows() {
        s10.SequenceNumber = QStringLiteral("0010");
        s2.SequenceNumber = QStringLiteral("0002");
        backbone.ChecksumVerifyItem = cviBackboneFile;
        backbone.SubmInfo = &s10;
        backbone.title = QStringLiteral("Index Backbone file");
        backbone.url = QStringLiteral("/d/0010/index.xml");
        good.SubmInfo = &s2;
        good.ID = QStringLiteral("good-id");
        good.operation = QStringLiteral("new");
        good.title = QStringLiteral("Good & proper");
        bad.SubmInfo = &s10;
        bad.ID = QStringLiteral("bad-id");
        bad.operation = QStringLiteral("replace");
        bad.title = QStringLiteral("Outside");
        // Two rows pass and one fails with the outside-submission reason, which gives the counts
        // of 2 and 1 checked below.
        rows = {{&backbone, cvsVerifiedSucc, QStringLiteral("abc"), {}},
                {&good, cvsVerifiedSucc, QStringLiteral("def"), {}},
                {&bad, cvsVerifiedFailed, QString(), {vfOutsideSubmission, QString()}}};
    }
};

} // namespace

TEST(VerifyReport, RowsSortCountAndExport) {
    ReportRows r;
    const TVerifyCounts counts = CountVerifyReportRows(r.rows);
    EXPECT_EQ(counts.Passed, 2);
    EXPECT_EQ(counts.Failed, 1);
    EXPECT_EQ(r.rows[0].TitleOrPath(), QLatin1String("/d/0010/index.xml")) << "a backbone row shows its file";
    EXPECT_EQ(r.rows[1].TitleOrPath(), QLatin1String("Good & proper"));

    std::vector<TVerifyReportRow> sorted = r.rows;
    // A false return tells the caller that nothing was sorted for an icon column.
    EXPECT_FALSE(SortVerifyReportRows(sorted, vrcStatusIcon, true)) << "icon columns do not sort";
    ASSERT_TRUE(SortVerifyReportRows(sorted, vrcSequence, true));
    EXPECT_EQ(sorted[0].Leaf, &r.good) << "0002 before 0010";
    // The backbone row and the bad row both have sequence 0010. They keep their input order, so
    // the sort must be stable.
    EXPECT_EQ(sorted[1].Leaf, &r.backbone) << "equal keys keep their order";
    // Sorted descending by leaf ID, "good-id" comes before "bad-id", and the backbone row, which
    // has no ID, comes last.
    ASSERT_TRUE(SortVerifyReportRows(sorted, vrcLeafID, false));
    EXPECT_EQ(sorted[0].Leaf, &r.good);
    EXPECT_EQ(sorted[1].Leaf, &r.bad);

    QTemporaryDir dir;
    const QString html = dir.filePath(QStringLiteral("r.html"));
    ASSERT_TRUE(
        ExportVerifyReportToHtml(html, r.rows, QStringLiteral("EMEA/1"), QStringLiteral("Verification Result")));
    const QStringList lines = readText(html).split(QStringLiteral("\r\n"));
    // The heading spans five cells, one for each of the five report columns checked below.
    EXPECT_TRUE(lines.contains(QStringLiteral("<td colspan=\"5\">EMEA/1</td>")));
    const qsizetype header = lines.indexOf(QStringLiteral("<td><b>Sequence</b></td>"));
    ASSERT_GE(header, 0);
    EXPECT_EQ(lines.mid(header, 5),
              QStringList({"<td><b>Sequence</b></td>", "<td><b>Leaf ID</b></td>", "<td><b>Operation</b></td>",
                           "<td><b>Title</b></td>", "<td><b>Verification Result</b></td>"}));
    const qsizetype bad = lines.indexOf(QStringLiteral("<td>bad-id</td>"));
    // The bad row needs index 1 or later because its sequence cell is read at bad - 1.
    ASSERT_GE(bad, 1);
    EXPECT_EQ(lines.mid(bad - 1, 5),
              QStringList({"<td>0010</td>", "<td>bad-id</td>", "<td>replace</td>", "<td>Outside</td>",
                           "<td>Not verified: outside the submission</td>"}));
    EXPECT_TRUE(lines.contains(QStringLiteral("<td>Good &amp; proper</td>")));
    const qsizetype backbone = lines.indexOf(QStringLiteral("<td>/d/0010/index.xml</td>"));
    ASSERT_GE(backbone, 2);
    // The backbone row shows its path in the title cell. Its empty ID cell is written as &nbsp;.
    EXPECT_EQ(lines.at(backbone - 1), QLatin1String("<td>&nbsp;</td>")) << "a backbone entry has no ID";

    const QString xlsx = dir.filePath(QStringLiteral("r.xlsx"));
    ASSERT_TRUE(
        ExportVerifyReportToExcel(xlsx, r.rows, QStringLiteral("EMEA/1"), QStringLiteral("Verification Result")));
    const QString sheet = QString::fromUtf8(xlsxtest::ZipEntry(xlsx, "xl/worksheets/sheet1.xml"));
    // A cell's text may be in the shared-strings part or inline in the sheet, so both are searched
    // together.
    const QString texts = QString::fromUtf8(xlsxtest::ZipEntry(xlsx, "xl/sharedStrings.xml")) + sheet;
    EXPECT_TRUE(texts.contains(QStringLiteral("Application Number: EMEA/1")));
    // Columns start at B, so the four text columns are B to E and the result is in F. The header
    // is row 2, and the three data rows are rows 3 to 5, which is why F5 exists.
    EXPECT_TRUE(sheet.contains(QStringLiteral("r=\"F2\""))) << "the result column follows the four text columns";
    EXPECT_TRUE(sheet.contains(QStringLiteral("r=\"F5\"")));
    // Column A holds only the heading, so no data row has a cell there.
    EXPECT_FALSE(sheet.contains(QStringLiteral("r=\"A3\"")));

    const QString txt = dir.filePath(QStringLiteral("r.txt"));
    ASSERT_TRUE(ExportVerifyReportToText(txt, r.rows, QStringLiteral("EMEA/1"), QStringLiteral("Verification Result")));
    // In the text report the bad row's fields follow each other with no separator, ending in its
    // failure reason.
    EXPECT_TRUE(readText(txt).contains(QStringLiteral("0010bad-idreplaceOutsideNot verified: outside the submission")));
}
