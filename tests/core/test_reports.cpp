// Report rows and their writers: tree exports, the chronology, the tracking table, the activities,
// studies and section-attributes lists, the export names, and quellon-cli report end to end.

#include "model/dmparse.h"
#include "nav/population.h"
#include "nav/virtualtree.h"
#include "regional/admintypes.h"
#include "reports/chronology.h"
#include "reports/reportlists.h"
#include "reports/trackingtable.h"
#include "reports/treeexport.h"

#include "model_builder.h"
#include "reader_support.h"
#include "xlsx_reader.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns an empty array when the file cannot be opened, so the checks that follow fail instead of
// reading garbage.
QByteArray readBytes(const QString& fileName) {
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of a text export, after checking its byte-order mark names the expected encoding.
QStringList readLines(const QString& fileName, QStringConverter::Encoding expected) {
    const QByteArray bytes = readBytes(fileName);
    // encodingForData inspects only the leading byte-order mark. The decoder then skips that mark,
    // so the first line starts with the file's own text.
    const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes);
    EXPECT_TRUE(bom.has_value() && *bom == expected) << qPrintable(fileName) << " has no BOM of the expected kind";
    QStringDecoder decoder(expected);
    QString text = decoder.decode(bytes);
    // Every export ends in CR LF. Chopping the final one before splitting keeps a trailing empty
    // entry from appearing: "\r\nA\r\n" gives "" and "A".
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n"))) << "lines end in CR LF";
    text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

// An EU envelope with only its country set. The tracking-table tests vary the letter case of the
// codes.
std::unique_ptr<TEuEnvelope> euEnvelope(const char* country) {
    auto e = std::make_unique<TEuEnvelope>();
    e->Country = QString::fromLatin1(country);
    return e;
}

// ---- tree exports ----

// app > "Current View" > "Module 1" > "1.2 Forms" > leaf (linked to a real file), hidden leaf, and a
// second section below the view root.
struct TreeExports : ::testing::Test {
    // The temporary directory holds the linked PDF and every export file of one test.
    QTemporaryDir dir;
    TVirtualTree tree;
    TLeafInfo leaf;
    TVirtualNode *app = nullptr, *view = nullptr, *m1 = nullptr, *forms = nullptr, *doc = nullptr;
    QString docPath;

    // AddChild calls the lambda on the new node so type and text are set at creation. A nullptr
    // parent makes a top-level node.
    TVirtualNode* add(TVirtualNode* parent, TNodeType type, const char* text) {
        return tree.AddChild(parent, [&](TVirtualNode* n) {
            n->Data().NodeType = type;
            n->Data().displayText = QString::fromUtf8(text);
        });
    }
    // The linked document is created as a real empty file so the leaf has an existing target to
    // link to. The section text contains <a&b> to check HTML escaping, and the hidden leaf checks
    // that invisible nodes are left out.
    void SetUp() override {
        docPath = dir.filePath(QStringLiteral("form one.pdf"));
        // Opening a temporary QFile for writing creates the empty file, which is closed when the
        // temporary is destroyed.
        QFile(docPath).open(QIODevice::WriteOnly);
        leaf.url = docPath;
        app = add(nullptr, ntApplication, "EMEA/H/C/1");
        view = add(app, ntCurrent, "Current View");
        m1 = add(view, ntSection, "Module 1");
        forms = add(m1, ntSection, "1.2 Forms <a&b>");
        doc = add(forms, ntLeaf, "Application form");
        doc->Data().LeafInfo = &leaf;
        TVirtualNode* hidden = add(forms, ntLeaf, "hidden leaf");
        tree.SetVisible(hidden, false);
        add(view, ntSection, "Module 2");
    }
    // Passed to BuildTreeExport as the function that gives each node's line text.
    static QString text(TVirtualNode* n) { return n->Data().displayText; }
    // Every branch is built with the caption "Quellon App". A false return from BuildTreeExport
    // fails the calling test.
    TTreeExport branchOf(TVirtualNode* start) {
        TTreeExport branch;
        EXPECT_TRUE(BuildTreeExport(tree, start, QStringLiteral("Quellon App"), text, branch));
        return branch;
    }
};

TEST_F(TreeExports, StartedOnALeafListsItsAncestorsAndItselfInEveryFormat) {
    const TTreeExport branch = branchOf(doc);
    const QString txt = dir.filePath(QStringLiteral("leaf.txt"));
    ASSERT_TRUE(ExportTreeToText(txt, branch));
    // Text layout: blank line, caption, blank line, the ancestors outermost first, the leaf
    // itself, and a closing blank line.
    EXPECT_EQ(readLines(txt, QStringConverter::Utf8), (QStringList{"", "Quellon App", "", "Current View", "Module 1",
                                                                   "1.2 Forms <a&b>", "Application form", ""}));

    const QString html = dir.filePath(QStringLiteral("leaf.html"));
    ASSERT_TRUE(ExportTreeToHtml(html, branch));
    const QStringList lines = readLines(html, QStringConverter::Utf8);
    // 20 head lines, then caption, three ancestor blocks of three lines each, the leaf block and
    // the closing tags: at least 33 lines.
    ASSERT_GT(lines.size(), 32);
    EXPECT_EQ(lines.at(19), QLatin1String("<h1>Quellon App</h1>")) << "the head is 20 lines";
    EXPECT_EQ(lines.mid(20, 9), (QStringList{"<div><h1>", "Current View", "</h1></div>", "<div><h1>", "Module 1",
                                             "</h1></div>", "<div><h1>", "1.2 Forms &lt;a&amp;b&gt;", "</h1></div>"}))
        << "ancestors outermost first, escaped";
    // The start node itself uses a three-line div block with its text inside h1.
    EXPECT_EQ(lines.mid(29, 3), (QStringList{"<div>", "<h1>Application form</h1>", "</div>"}));
    EXPECT_EQ(lines.mid(32), (QStringList{"</body>", "</html>"})) << "nothing below a leaf";

    const QString xlsx = dir.filePath(QStringLiteral("leaf.xlsx"));
    ASSERT_TRUE(ExportTreeToExcel(xlsx, branch));
    // The workbook has one cell per line in column A, with no blank rows and no caption gap,
    // unlike the text export.
    const QMap<QString, QString> cells = xlsxtest::ReadCells(xlsx);
    const QMap<QString, QString> expected = {{"A1", "Quellon App"},
                                             {"A2", "Current View"},
                                             {"A3", "Module 1"},
                                             {"A4", "1.2 Forms <a&b>"},
                                             {"A5", "Application form"}};
    EXPECT_EQ(cells, expected);
}

TEST_F(TreeExports, BranchesListVisibleDescendantsWithDepthsAndLinks) {
    // From the view root: no ancestors, its own line, every visible node below at its depth.
    const TTreeExport fromView = branchOf(view);
    EXPECT_TRUE(fromView.Ancestors.isEmpty());
    EXPECT_TRUE(fromView.HasOwnLine);
    EXPECT_TRUE(fromView.OwnInSpreadsheet);
    const QString html = dir.filePath(QStringLiteral("view.html"));
    ASSERT_TRUE(ExportTreeToHtml(html, fromView));
    const QStringList lines = readLines(html, QStringConverter::Utf8);
    EXPECT_EQ(lines.mid(20, 3), (QStringList{"<div>", "<h1>Current View</h1>", "</div>"}));
    // Nodes one level below the start are indented by 2em and use h2, so the heading level follows
    // the depth.
    EXPECT_EQ(lines.mid(23, 5),
              (QStringList{"<div style=\"text-indent:2em;\">", "<h2>", "Module 1", "</h2>", "</div>"}));
    EXPECT_TRUE(lines.contains(QStringLiteral("<div><h4><a href=\"file://") +
                               docPath.toHtmlEscaped().replace(QStringLiteral(" "), QStringLiteral("%20")) +
                               QStringLiteral("\">Application form</a></h4></div>")))
        << "a leaf with a file links to it, at its depth";
    EXPECT_FALSE(lines.join(QString()).contains(QStringLiteral("hidden leaf")));

    // From the top-level application node: the caption names it, no own line in text.
    const QString txt = dir.filePath(QStringLiteral("app.txt"));
    ASSERT_TRUE(ExportTreeToText(txt, branchOf(app)));
    // Module 2 follows the whole Forms branch, so nodes come out depth first in child order.
    EXPECT_EQ(readLines(txt, QStringConverter::Utf8),
              (QStringList{"", "Quellon App", "", "Current View", "Module 1", "1.2 Forms <a&b>", "Application form",
                           "Module 2", ""}));

    // Deep levels use a paragraph instead of a heading.
    TVirtualNode* deep = forms;
    // Five more levels below Forms take the deepest node past the heading levels, which is where
    // the export switches to a bold paragraph.
    for (int i = 0; i < 5; ++i)
        deep = add(deep, ntSection, "deeper");
    ASSERT_TRUE(ExportTreeToHtml(html, branchOf(view)));
    EXPECT_TRUE(readLines(html, QStringConverter::Utf8).contains(QStringLiteral("<p><strong>")));

    TTreeExport none;
    // Building fails for a null start node and for a node that does not belong to the given tree.
    EXPECT_FALSE(BuildTreeExport(tree, nullptr, QStringLiteral("x"), text, none));
    TVirtualTree empty;
    EXPECT_FALSE(BuildTreeExport(empty, doc, QStringLiteral("x"), text, none));
}

TEST(ExportNames, FormatByEndingAndDefaultTreeName) {
    const struct {
        const char* name;
        const char* htmlSuffix;
        TExportFormat expected;
    } cases[] = {
        {"a.HTML", ".html", TExportFormat::Html},        {"a.txt", ".html", TExportFormat::Text},
        {"a.xlsx", ".html", TExportFormat::Spreadsheet}, {"a.xls", ".html", TExportFormat::None},
        {"a.htm", ".html", TExportFormat::None},         {"a.htm", ".htm", TExportFormat::Html},
        {"a.html", ".htm", TExportFormat::None},         {"a", ".html", TExportFormat::None},
    };
    // Letter case of the ending is ignored (a.HTML is Html). Only the HTML suffix passed in is
    // accepted: .htm counts only when the suffix is .htm, and .xls or no ending gives None.
    for (const auto& c : cases)
        EXPECT_EQ(ExportFormatOfFile(QString::fromLatin1(c.name), QString::fromLatin1(c.htmlSuffix)), c.expected)
            << c.name << " " << c.htmlSuffix;
    const QDateTime at(QDate(2026, 3, 7), QTime(9, 5));
    // The number is trimmed and its slashes become underscores. The date as year-month-day digits
    // and the time as hours and minutes follow, each after an underscore.
    EXPECT_EQ(DefaultTreeExportName(QStringLiteral(" EMEA/H/C/123 "), at), QLatin1String("EMEA_H_C_123_20260307_0905"));
}

// ---- chronology ----

struct Chronology : ::testing::Test {
    TDmParse parse;
    // Each sequence gets a distinct company name and applicant, so the last column shows which of
    // the two a region uses.
    TSubmissionInfo* add(const char* number, const char* region) {
        TSubmissionInfo* q = AddModelSequence(parse, QString::fromLatin1(number), QString::fromLatin1(region),
                                              QStringLiteral("zz-made-up"), QStringLiteral("20200131"));
        q->CompanyName = QStringLiteral("Company ") + QString::fromLatin1(number);
        q->Applicant = QStringLiteral("Applicant ") + QString::fromLatin1(number);
        return q;
    }
};

// US, CA and JP title-case the type (zz-made-up becomes Zz Made Up) while EU and CH keep it raw.
// CA, JP and CH end with Applicant, US and EU with Company Name. CH replaces the date column with
// the agency of its Swiss envelope.
TEST_F(Chronology, ColumnsFollowTheRegion) {
    const struct {
        const char* region;
        const char* firstHeader;
        const char* lastHeader;
        const char* firstCell;
        const char* typeCell;
        const char* lastCell;
    } cases[] = {
        {"us", "Submission Date", "Company Name", "2020-01-31", "Zz Made Up", "Company 0001"},
        {"eu", "Submission Date", "Company Name", "2020-01-31", "zz-made-up", "Company 0001"},
        {"ca", "Submission Date", "Applicant", "2020-01-31", "Zz Made Up", "Applicant 0001"},
        {"jp", "Submission Date", "Applicant", "2020-01-31", "Zz Made Up", "Applicant 0001"},
        {"ch", "Agency", "Applicant", "Swissmedic", "zz-made-up", "Applicant 0001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.region);
        TDmParse fresh;
        TSubmissionInfo* q = AddModelSequence(fresh, QStringLiteral("0001"), QString::fromLatin1(c.region),
                                              QStringLiteral("zz-made-up"), QStringLiteral("20200131"));
        q->CompanyName = QStringLiteral("Company 0001");
        q->Applicant = QStringLiteral("Applicant 0001");
        // Every region gets the same Swiss envelope, so the agency can appear only where the
        // region uses it.
        auto ch = std::make_unique<TCHEnvelope>();
        ch->Agency = QStringLiteral("Swissmedic");
        q->CHEnvelopeList.push_back(std::move(ch));
        const TListViewData list = BuildChronology(*fresh.ApplicationInfo, fresh.UserSettings);
        ASSERT_EQ(list.Columns.size(), 4);
        EXPECT_EQ(list.Columns.first(), QLatin1String(c.firstHeader));
        EXPECT_EQ(list.Columns.last(), QLatin1String(c.lastHeader));
        ASSERT_EQ(list.Rows.size(), 1u);
        EXPECT_EQ(list.Rows[0].Caption, QLatin1String(c.firstCell));
        EXPECT_EQ(list.Rows[0].SubItems, (QStringList{"0001", c.typeCell, c.lastCell}));
    }
}

// Without a Swiss envelope the agency caption is empty. Rows come newest first, so 0100 leads.
TEST_F(Chronology, SwissSequenceWithoutEnvelopeHasAnEmptyAgencyAndNumbersSortNumerically) {
    for (const char* n : {"0010", "0009", "0100"})
        add(n, "ch");
    const TListViewData list = BuildChronology(*parse.ApplicationInfo, parse.UserSettings);
    ASSERT_EQ(list.Rows.size(), 3u);
    EXPECT_EQ(list.Rows[0].SubItems.value(0), QLatin1String("0100")) << "application order: newest first";
    for (const auto& row : list.Rows)
        EXPECT_TRUE(row.Caption.isEmpty());
    std::vector<TListViewData::TRow> rows = list.Rows;
    // Column 1 is the first sub-item, the sequence. Sorting it ascending puts 0009 before 0010,
    // which shows that numbers compare numerically.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return CompareListItemsByColumn(a, b, 1, true) < 0; });
    EXPECT_EQ(rows[0].SubItems.value(0), QLatin1String("0009"));
    EXPECT_EQ(rows[1].SubItems.value(0), QLatin1String("0010"));
}

TEST_F(Chronology, ExportsHaveTheirOwnLayouts) {
    add("0000", "us");
    // The 0001 row gets an empty company name to show how each format writes an empty cell:
    // trailing blanks in text, &nbsp; in HTML.
    add("0001", "us")->CompanyName.clear();
    const TListViewData list = BuildChronology(*parse.ApplicationInfo, parse.UserSettings);
    QTemporaryDir dir;
    const QString txt = dir.filePath(QStringLiteral("c.txt"));
    ASSERT_TRUE(ExportChronologyToFile(txt, list, QStringLiteral("NDA 1")));
    // The chronology text and HTML exports are UTF-16LE with a BOM, unlike the UTF-8 tree exports.
    const QStringList text = readLines(txt, QStringConverter::Utf16LE);
    // Seven lines: blank, number line, blank, column header, two rows, and a closing blank.
    ASSERT_EQ(text.size(), 7);
    EXPECT_EQ(text.mid(0, 3), (QStringList{"", "Application Number: NDA 1", ""}));
    EXPECT_EQ(text.at(3), QLatin1String("Submission DateSequenceSubmission TypeCompany Name"));
    EXPECT_EQ(text.at(4), QLatin1String("2020-01-31  0001Zz Made Up    "));

    const QString html = dir.filePath(QStringLiteral("c.html"));
    ASSERT_TRUE(ExportChronologyToFile(html, list, QStringLiteral("NDA 1")));
    const QStringList lines = readLines(html, QStringConverter::Utf16LE);
    EXPECT_EQ(lines.at(3), QLatin1String("Chronology Report -- NDA 1"));
    EXPECT_TRUE(lines.contains(QStringLiteral("<td colspan=\"3\">NDA 1</td>")));
    const qsizetype row = lines.indexOf(QStringLiteral("<td>0001</td>"));
    ASSERT_GE(row, 1);
    EXPECT_EQ(lines.mid(row - 1, 4),
              (QStringList{"<td>2020-01-31</td>", "<td>0001</td>", "<td>Zz Made Up</td>", "<td>&nbsp;</td>"}));

    const QString xlsx = dir.filePath(QStringLiteral("c.xlsx"));
    ASSERT_TRUE(ExportChronologyToFile(xlsx, list, QStringLiteral("NDA 1")));
    const QMap<QString, QString> cells = xlsxtest::ReadCells(xlsx);
    // The workbook leaves row 2 empty, puts headers in row 3 and rows newest first from row 4, so
    // D5 holds the older sequence's company.
    EXPECT_EQ(cells.value("A1"), QLatin1String("Application Number: NDA 1"));
    EXPECT_EQ(cells.value("A3"), QLatin1String("Submission Date"));
    EXPECT_EQ(cells.value("D3"), QLatin1String("Company Name"));
    EXPECT_EQ(cells.value("B4"), QLatin1String("0001")) << "kept as text, leading zeros and all";
    EXPECT_EQ(cells.value("D5"), QLatin1String("Company 0000"));
    EXPECT_FALSE(cells.contains("A2"));

    const QString other = dir.filePath(QStringLiteral("c.doc"));
    QString error;
    // A .doc ending is not a supported format: the export returns false and creates no file.
    EXPECT_FALSE(ExportChronologyToFile(other, list, QStringLiteral("NDA 1"), &error));
    EXPECT_FALSE(QFile::exists(other));
}

// A written file is confirmed by its format's message; only a workbook that could not be written
// has the report's own error box, text and HTML failures show the writer's error.
TEST(ChronologyExport, MessagesByFormatAndOutcome) {
    const struct {
        TExportFormat format;
        bool written;
        const char* key;
        const char* caption;
        bool isError;
    } cases[] = {
        {TExportFormat::Text, true, "msg.chronology.report.export.txt.succ", "str.information", false},
        {TExportFormat::Html, true, "msg.chronology.report.export.html.succ", "str.information", false},
        {TExportFormat::Spreadsheet, true, "msg.chronology.report.export.excel.succ", "str.information", false},
        {TExportFormat::Spreadsheet, false, "msg.chronology.report.export.excel.error", "str.error", true},
        {TExportFormat::Text, false, "", "str.warning", true},
        {TExportFormat::Html, false, "", "str.warning", true},
        {TExportFormat::None, true, "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.format) << " written " << c.written);
        // The None format with written true gives an empty key and caption and no error flag.
        const TChronologyExportMessage m = ChronologyExportMessage(c.format, c.written);
        EXPECT_EQ(m.Key, QLatin1String(c.key));
        EXPECT_EQ(m.CaptionKey, QLatin1String(c.caption));
        EXPECT_EQ(m.IsError, c.isError);
    }
}

// ---- tracking table ----

TEST(TrackingTable, CountriesColumnsAndCells) {
    TDmParse parse;
    TSubmissionInfo* s0 = AddModelSequence(parse, QStringLiteral("0000"), QStringLiteral("eu"));
    TSubmissionInfo* s1 = AddModelSequence(parse, QStringLiteral("0001"), QStringLiteral("eu"));
    TSubmissionInfo* s2 = AddModelSequence(parse, QStringLiteral("0002"), QStringLiteral("eu"));
    s0->EuEnvelopeList.push_back(euEnvelope("FR"));
    s0->EuEnvelopeList.push_back(euEnvelope("DE"));
    s1->EuEnvelopeList.push_back(euEnvelope("ema"));
    s1->EuEnvelopeList.push_back(euEnvelope("de"));
    // Changing the region after creation makes the sequence's IT envelope count for nothing.
    s2->Region = QStringLiteral("ch"); // a sequence of another region contributes no country
    s2->EuEnvelopeList.push_back(euEnvelope("IT"));

    const QStringList countries = GetAllEUCountries(*parse.ApplicationInfo);
    // Codes come newest sequence first and are compared without regard to case, so the first
    // spelling met is kept: "de" from 0001 hides "DE" from 0000.
    EXPECT_EQ(countries, (QStringList{"ema", "de", "FR"})) << "newest first, each code once whatever its case";
    const TTrackingTable table = BuildTrackingTable(*parse.ApplicationInfo);
    // The columns list the countries in reverse, oldest first, after Sequence.
    EXPECT_EQ(table.List.Columns, (QStringList{"Sequence", "FR", "de", "ema"}));
    // Sequence gets 70, each two-letter code 30 and the three-letter ema 45.
    EXPECT_EQ(table.ColumnWidths, (std::vector<int>{70, 30, 30, 45})) << "a longer code gets the wider column";
    ASSERT_EQ(table.List.Rows.size(), 3u);
    const struct {
        const char* sequence;
        QStringList cells;
    } rows[] = {{"0002", {" ", " ", " "}}, {"0001", {" ", "X", "X"}}, {"0000", {"X", "X", " "}}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(table.List.Rows[i].Caption, QLatin1String(rows[i].sequence));
        EXPECT_EQ(table.List.Rows[i].SubItems, rows[i].cells) << rows[i].sequence;
    }

    TDmParse swiss;
    AddModelSequence(swiss, QStringLiteral("0000"), QStringLiteral("ch"));
    EXPECT_EQ(BuildTrackingTable(*swiss.ApplicationInfo).List.Columns, QStringList{"Sequence"});

    // A submission-level dossier is refused with the app-only key, and a non-EU application with
    // the EU-only key. A Swiss application gets an empty refusal, so the table is allowed there.
    EXPECT_EQ(TrackingTableRefusal(btSubmission, QStringLiteral("eu")),
              QLatin1String("msg.mainunit.subm.matrix.only.in.app"));
    EXPECT_EQ(TrackingTableRefusal(btApplication, QStringLiteral("us")),
              QLatin1String("msg.mainunit.subm.matrix.only.in.eu"));
    EXPECT_TRUE(TrackingTableRefusal(btApplication, QStringLiteral("ch")).isEmpty());

    auto e = euEnvelope("DE");
    e->InventedNames = {QStringLiteral("Quelix"), QStringLiteral("Quelix Forte")};
    e->Inns = {QStringLiteral("quelamab")};
    e->TrackingNumbers = {QStringLiteral("T-1"), QStringLiteral("T-2")};
    e->ApplicationNumbers = {QStringLiteral("A1"), QStringLiteral("A2")};
    // Product joins the invented names with commas and adds the INN in parentheses. Only the first
    // tracking number is used, while all application numbers are joined with commas.
    const TEnvelopeDetail d = DescribeEuEnvelope(parse.UserSettings, *e);
    EXPECT_EQ(d.Product, QLatin1String("Quelix,Quelix Forte (quelamab)"));
    EXPECT_EQ(d.TrackingNumber, QLatin1String("T-1"));
    EXPECT_EQ(d.ApplicationNumber, QLatin1String("A1,A2"));
    e->InventedNames.clear();
    // Without invented names the product is just the INN.
    EXPECT_EQ(DescribeEuEnvelope(parse.UserSettings, *e).Product, QLatin1String("quelamab"));
}

TEST(TrackingTable, ExportsByEnding) {
    TListViewData list;
    list.Columns = {QStringLiteral("Sequence"), QStringLiteral("DE"), QStringLiteral("ema")};
    list.Rows.push_back({QStringLiteral("0001"), {QStringLiteral("X"), QStringLiteral(" ")}});
    QTemporaryDir dir;

    const QString html = dir.filePath(QStringLiteral("t.html"));
    // .html is refused without an error text and no file is written, so callers can tell a refused
    // ending from a failed write.
    const TExportResult refused = ExportTrackingTableToFile(html, list, QStringLiteral("Quelix"));
    EXPECT_FALSE(refused.Successful);
    EXPECT_TRUE(refused.ErrorStr.isEmpty());
    EXPECT_FALSE(QFile::exists(html)) << "\".html\" is not the table's HTML ending";

    const QString htm = dir.filePath(QStringLiteral("t.htm"));
    ASSERT_TRUE(ExportTrackingTableToFile(htm, list, QStringLiteral("Quelix")).Successful);
    const QStringList lines = readLines(htm, QStringConverter::Utf16LE);
    EXPECT_EQ(lines.mid(6, 3),
              (QStringList{"<body>", "Quelix", "<table border=\"1\" cellspacing=\"0\" cellpadding=\"1\">"}));
    // The blank " " cell is written as &nbsp; in HTML.
    EXPECT_TRUE(lines.join(u'|').contains(QStringLiteral("<tr>|<td>0001</td>|<td>X</td>|<td>&nbsp;</td>|</tr>")));

    const QString txt = dir.filePath(QStringLiteral("t.txt"));
    ASSERT_TRUE(ExportTrackingTableToFile(txt, list, QStringLiteral("Quelix")).Successful);
    // Each column is padded to a fixed width, here 12 characters for Sequence and 4 for each code,
    // and the blank cell becomes spaces.
    EXPECT_EQ(readLines(txt, QStringConverter::Utf16LE),
              (QStringList{"", "Quelix", "", "Sequence    DE  ema ", "0001        X       ", ""}));

    const QString xlsx = dir.filePath(QStringLiteral("t.xlsx"));
    ASSERT_TRUE(ExportTrackingTableToFile(xlsx, list, QStringLiteral("Quelix")).Successful);
    const QMap<QString, QString> cells = xlsxtest::ReadCells(xlsx);
    // In the workbook the blank cell keeps its single space, and row 2 is left empty between the
    // title and the headers.
    const QMap<QString, QString> expected = {{"A1", "Quelix"}, {"A3", "Sequence"}, {"B3", "DE"}, {"C3", "ema"},
                                             {"A4", "0001"},   {"B4", "X"},        {"C4", " "}};
    EXPECT_EQ(cells, expected);

    // A path into a directory that does not exist fails with a non-empty ErrorStr. The empty title
    // {} does not matter here.
    const TExportResult failed = ExportTrackingTableToFile(dir.filePath(QStringLiteral("no/dir/t.txt")), list, {});
    EXPECT_FALSE(failed.Successful);
    EXPECT_FALSE(failed.ErrorStr.isEmpty()) << "a write failure carries its reason";
}

// ---- activities, studies, section attributes ----

TEST(ReguActList, OneRowPerActivityWithDatesAndUnits) {
    TDmParse parse;
    // Each sequence belongs to NDA9 and names its related sequences, which decides how sequences
    // group into activities.
    auto add = [&](const char* n, const char* date, QStringList related) {
        TSubmissionInfo* q = AddModelSequence(parse, QString::fromLatin1(n), QStringLiteral("us"),
                                              QStringLiteral("original-application"), QString::fromLatin1(date));
        q->SubmissionIdentifier = QStringLiteral("NDA9");
        q->RelatedSeqNumberList = related;
    };
    add("0001", "2021-04-30", {});
    add("0002", "", {});
    add("0003", "2021-06-01", {QStringLiteral("0001")});
    // 0003 names 0001 as related, so both form one activity listed under 0001 with units
    // "0001,0003". 0002 stands alone. Column 0 is an icon column.
    const TListViewData list = ReguActListRows(BuildReguActList(*parse.ApplicationInfo));
    EXPECT_TRUE(list.IsIconColumn(0));
    ASSERT_EQ(list.Rows.size(), 2u);
    // A dashed date is shown with slashes.
    EXPECT_EQ(list.Rows[0].SubItems, (QStringList{"NDA9 - 0001", "original-application", "2021/04/30", "0001,0003"}));
    EXPECT_EQ(list.Rows[1].SubItems, (QStringList{"NDA9 - 0002", "original-application", "", "0002"}))
        << "an empty date stays empty";
    // The digits-only date form is accepted as well and gets the same slashes.
    EXPECT_EQ(ActivityDateText(QStringLiteral("20210102")), QLatin1String("2021/01/02"));
}

// Each study has one category given as name, scheme and value, which the text filter can match.
TEST(StudyList, MatchingByTypeTextAndCategories) {
    TStudyListItem tox{QStringLiteral("TX-1"),
                       QStringLiteral("Rat toxicity"),
                       QStringLiteral("Nonclinical"),
                       {{QStringLiteral("species"), QStringLiteral("ich"), QStringLiteral("rat")}},
                       {},
                       nullptr};
    TStudyListItem trial{QStringLiteral("S-1"),
                         QStringLiteral("Placebo trial"),
                         QStringLiteral("Clinical"),
                         {{QStringLiteral("type-of-control"), QStringLiteral("ich"), QStringLiteral("Placebo")}},
                         {},
                         nullptr};
    const struct {
        const TStudyListItem* study;
        bool nonclinical, clinical;
        const char* text;
        bool expected;
    } cases[] = {
        {&tox, true, true, "", true},         {&tox, false, true, "", false},
        {&tox, false, true, "rat", false},    // only clinical ticked: a nonclinical match is not listed
        {&tox, true, false, " RAT ", true},   // category value, trimmed, case ignored
        {&tox, true, false, "Species", true}, // category name
        {&trial, true, true, "s-1", true},    {&trial, true, true, "TX", false},
        {&trial, false, false, "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StudyMatches(*c.study, c.nonclinical, c.clinical, QString::fromLatin1(c.text)), c.expected)
            << c.study->StudyID.toStdString() << " '" << c.text << "' " << c.nonclinical << c.clinical;

    const TListViewData list = StudyListRows({&tox, &trial}, QStringLiteral("Study Number"));
    // The third column carries the caption passed in, here Study Number.
    EXPECT_EQ(list.Columns.at(2), QLatin1String("Study Number"));
    EXPECT_EQ(list.Rows[1].Caption, QLatin1String("1"));
    QTemporaryDir dir;
    const QString html = dir.filePath(QStringLiteral("s.html"));
    ASSERT_TRUE(ExportStudyListToHtml(html, list, QStringLiteral("NDA 1")));
    const QStringList lines = readLines(html, QStringConverter::Utf8);
    EXPECT_TRUE(lines.contains(QStringLiteral("<td><b>Study Number</b></td>")));
    // Exactly three bold header cells, because the icon column is not exported. Data cells follow
    // the order type, ID, title.
    EXPECT_EQ(lines.join(u'|').count(QStringLiteral("<td><b>")), 3) << "three captions, the icon column left out";
    EXPECT_TRUE(
        lines.join(u'|').contains(QStringLiteral("<tr>|<td>Clinical</td>|<td>S-1</td>|<td>Placebo trial</td>|</tr>")));
}

TEST(SectionAttributes, GroupedBySequenceWithJapaneseModuleOne) {
    TDmParse parse;
    TSubmissionInfo* s1 = AddModelSequence(parse, QStringLiteral("0001"), QStringLiteral("jp"));
    TSubmissionInfo* s2 = AddModelSequence(parse, QStringLiteral("0002"), QStringLiteral("jp"));
    s1->ApplicationType = QStringLiteral("nda");
    s1->ApplicationNumber = QStringLiteral("123");
    TSectionInfo a, b, c;
    a.SubmInfo = s1;
    a.TagName = QStringLiteral("m1");
    a.CompositeName = QStringLiteral("Module 1 <x>");
    a.FriendlyName = QStringLiteral("Module 1");
    // The empty value of q shows which attributes the exports skip.
    a.PropertyValueObjectList = {{"p", "P", "value one"}, {"q", "Q", ""}, {"r", "R", "value two"}};
    b.SubmInfo = s2;
    b.CompositeName = QStringLiteral("3.2.S <drug>");
    b.FriendlyName = QStringLiteral("3.2.S");
    c.SubmInfo = s1;
    c.CompositeName = QStringLiteral("3.2.P <form>");
    c.FriendlyName = QStringLiteral("3.2.P");
    // Groups follow each sequence's first appearance and keep the input order within it, so a and
    // c share the 0001 group although b comes between them.
    const std::vector<TSectionAttrGroup> groups = GroupSectionAttributes({&a, &b, &c});
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].SequenceNumber, QLatin1String("0001"));
    EXPECT_EQ(groups[0].Sections, (std::vector<const TSectionInfo*>{&a, &c})) << "one node per sequence";
    // For jp, a section tagged m1 gets the prefix "1. ", which the us region does not add.
    EXPECT_EQ(SectionAttrText(a, QStringLiteral("jp")), QLatin1String("1. Module 1 <x>"));
    EXPECT_EQ(SectionAttrText(a, QStringLiteral("us")), QLatin1String("Module 1 <x>"));
    // The export name puts the upper-cased application type and number of the first group's
    // sequence before the title: nda and 123 give "NDA 123".
    EXPECT_EQ(SectionAttrExportName(groups, QStringLiteral("List of Section Attributes")),
              QLatin1String("NDA 123 List of Section Attributes"));

    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("a.xlsx"));
    ASSERT_TRUE(ExportSectionAttributesToExcel(xlsx, groups, QStringLiteral("jp"), QStringLiteral("T")));
    // Column A lists the title, then for each group its sequence and its sections by friendly
    // name, each followed by its non-empty attribute values. The empty q value is left out.
    const QMap<QString, QString> expected = {{"A1", "T"},         {"A2", "0001"},      {"A3", "1. Module 1"},
                                             {"A4", "value one"}, {"A5", "value two"}, {"A6", "3.2.P"},
                                             {"A7", "0002"},      {"A8", "3.2.S"}};
    EXPECT_EQ(xlsxtest::ReadCells(xlsx), expected);
    const QString html = dir.filePath(QStringLiteral("a.html"));
    ASSERT_TRUE(ExportSectionAttributesToHtml(html, groups, QStringLiteral("jp"), QStringLiteral("T")));
    const QStringList lines = readLines(html, QStringConverter::Utf8);
    // HTML uses the composite name, escaped, where the workbook uses the friendly name.
    EXPECT_EQ(lines.mid(18, 7), (QStringList{"<body>", "<div><h2>", "0001", "</h2></div>", "<div><h3>",
                                             "1. Module 1 &lt;x&gt;", "</h3></div>"}));
    // With no groups the HTML export returns false.
    EXPECT_FALSE(ExportSectionAttributesToHtml(dir.filePath(QStringLiteral("e.html")), {}, {}, QStringLiteral("T")));
}

// Clicking a listed section shows it in the sequences tree, whose sequences fill on expansion:
// the search fills the section's own sequence only.
TEST(SectionAttributes, FoundInTheSequencesTreeFillingOnlyTheirSequence) {
    TDmParse dm;
    ASSERT_EQ(dm.OpenDossier(QStringLiteral(QUELLON_FIXTURES_DIR "/toc/eu-app")), btApplication);
    TVirtualTree tree;
    // Attaching the populator before adding the submissions sets up the sequences view, whose
    // sequence children load only on expansion.
    TTreePopulator populator(dm, tree, TPopulatedTree::Sequences);
    populator.Attach();
    populator.AddSubmissionsToSequenceView();
    const std::vector<const TSectionInfo*> sections = CollectAttributeSections(*dm.ApplicationInfo);
    ASSERT_FALSE(sections.empty());
    QSet<const TSubmissionInfo*> sequences;
    for (const TSectionInfo* s : sections)
        sequences.insert(s->SubmInfo);
    // Both of the fixture's sequences carry attributes, so a search into one can be checked
    // against the other still being unfilled.
    ASSERT_EQ(sequences.size(), 2) << "both sequences carry attributes";
    for (size_t i = 0; i < sections.size(); ++i) {
        const TSectionInfo* section = sections[i];
        SCOPED_TRACE(qPrintable(section->SubmInfo->SequenceNumber + QLatin1Char(' ') + section->CompositeName));
        // FindSequenceSectionNode fills the section's own sequence as needed and returns the node
        // that shows it.
        const TVirtualNode* found = FindSequenceSectionNode(tree, section);
        ASSERT_NE(found, nullptr);
        // The tree reads its own copy of the section: the same element, names and attributes.
        const TSectionInfo* shown = found->Data().SectionInfo;
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->TagName, section->TagName);
        EXPECT_EQ(shown->CompositeName, section->CompositeName);
        ASSERT_EQ(shown->PropertyValueObjectList.size(), section->PropertyValueObjectList.size());
        for (size_t p = 0; p < shown->PropertyValueObjectList.size(); ++p)
            EXPECT_EQ(shown->PropertyValueObjectList[p].Value, section->PropertyValueObjectList[p].Value);
        // Walks up from the found node to its ntSubmission ancestor, which must be the section's
        // own sequence.
        const TVirtualNode* sequence = found->Parent();
        while (sequence && sequence->Data().NodeType != ntSubmission)
            sequence = sequence->Parent();
        ASSERT_NE(sequence, nullptr);
        EXPECT_EQ(sequence->Data().SubmInfo, section->SubmInfo);
        // Sequences other than those searched so far stay unfilled.
        for (TVirtualNode* n = tree.GetFirst()->FirstChild(); n; n = n->NextSibling()) {
            const bool searched = std::any_of(sections.begin(), sections.begin() + qsizetype(i) + 1,
                                              [n](const TSectionInfo* s) { return s->SubmInfo == n->Data().SubmInfo; });
            if (!searched) {
                EXPECT_TRUE(n->HasUnloadedChildren()) << qPrintable(n->Data().SubmInfo->SequenceNumber);
            }
        }
    }
    // Same element as a listed section but other attributes: not that section.
    TSectionInfo elsewhere;
    elsewhere.SubmInfo = sections.front()->SubmInfo;
    elsewhere.TagName = sections.front()->TagName;
    elsewhere.parentSectionInfo = sections.front()->parentSectionInfo;
    elsewhere.PropertyValueObjectList = {{"product-name", "Product", "Another product"}};
    EXPECT_EQ(FindSequenceSectionNode(tree, &elsewhere), nullptr) << "a section the tree does not show";
    EXPECT_EQ(FindSequenceSectionNode(tree, nullptr), nullptr);
}

// ---- command line ----

TEST(ReportCli, WritesEachReportAndRefusesEndingsItDoesNotOffer) {
    QTemporaryDir dir;
    const QString stfApp = QStringLiteral(QUELLON_FIXTURES_DIR "/stf/app");
    const QString chApp = QStringLiteral(QUELLON_FIXTURES_DIR "/regional/ch-app");

    const QString chronology = dir.filePath(QStringLiteral("chronology.xlsx"));
    // Each run gets a 60-second limit. Rows come newest first, so the sequence column B has 0001
    // in row 4 and 0000 in row 5.
    readertest::CliRun r = readertest::RunCli({"report", "chronology", stfApp, "--out", chronology}, 60000);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QMap<QString, QString> cells = xlsxtest::ReadCells(chronology);
    EXPECT_EQ(cells.value("B3"), QLatin1String("Sequence"));
    EXPECT_EQ(cells.value("B4"), QLatin1String("0001"));
    EXPECT_EQ(cells.value("B5"), QLatin1String("0000"));

    const QString studies = dir.filePath(QStringLiteral("studies.html"));
    r = readertest::RunCli({"report", "studies", stfApp, "--out", studies}, 60000);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(readLines(studies, QStringConverter::Utf8).contains(QStringLiteral("<td>S-1</td>")));

    const QString toc = dir.filePath(QStringLiteral("toc.txt"));
    r = readertest::RunCli({"report", "toc", stfApp, "--out", toc}, 60000);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(readLines(toc, QStringConverter::Utf8).contains(QStringLiteral("4.2 Study Reports")));

    const QString tracking = dir.filePath(QStringLiteral("tracking.htm"));
    r = readertest::RunCli({"report", "tracking", chApp, "--out", tracking}, 60000);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    // The tracking HTML is UTF-16LE like the table's other exports.
    EXPECT_TRUE(readLines(tracking, QStringConverter::Utf16LE).contains(QStringLiteral("<td>Sequence</td>")));

    const struct {
        const char* kind;
        const QString folder;
        const char* file;
    } refused[] = {
        {"tracking", chApp, "t.html"},    // the tracking table's HTML ending is ".htm"
        {"tracking", stfApp, "t.txt"},    // a US application has no tracking table
        {"studies", stfApp, "s.txt"},     // the studies list offers HTML and spreadsheet only
        {"chronology", stfApp, "c.xls"},  // workbooks are written as .xlsx
        {"attributes", stfApp, "a.html"}, // no section carries attributes
        {"xrefs", stfApp, "x.html"},      // no document is shared by two leaves
    };
    // Every refused case must exit non-zero, print a message on stderr and leave no output file.
    for (const auto& c : refused) {
        const QString out = dir.filePath(QString::fromLatin1(c.file));
        r = readertest::RunCli({"report", c.kind, c.folder, "--out", out}, 60000);
        EXPECT_NE(r.exitCode, 0) << c.kind << " " << c.file;
        EXPECT_FALSE(r.err.isEmpty()) << c.kind << " " << c.file;
        EXPECT_FALSE(QFile::exists(out)) << c.kind << " " << c.file;
    }
}

// The two sequences of the fixture form one activity (the second names the first as related) and
// both carry section attributes: the product of Module 3 and the indication of Module 5 (first
// sequence only), besides the country of their regional sections.
TEST(ReportCli, ActivitiesAndSectionAttributesWorkbooks) {
    QTemporaryDir dir;
    const QString app = QStringLiteral(QUELLON_FIXTURES_DIR "/toc/eu-app");

    const QString activities = dir.filePath(QStringLiteral("activities.xlsx"));
    readertest::CliRun r = readertest::RunCli({"report", "activities", app, "--out", activities}, 60000);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    QMap<QString, QString> cells = xlsxtest::ReadCells(activities);
    // Row 1 holds the caption. Headers start in column B of row 2 because the icon column is left
    // out.
    EXPECT_FALSE(cells.value("A1").isEmpty()) << "the application's caption";
    EXPECT_EQ(cells.value("B2"), QLatin1String("Submission ID")) << "the icon column is left out";
    EXPECT_EQ(cells.value("E2"), QLatin1String("Submission Unit(s)"));
    EXPECT_TRUE(cells.value("B3").startsWith(QLatin1String("EMEA/H/C/009999"))) << qPrintable(cells.value("B3"));
    EXPECT_EQ(cells.value("C3"), QLatin1String("maa"));
    EXPECT_EQ(cells.value("D3"), QString()) << "no submission date";
    // Both sequences appear in one activity row, so row 4 is empty.
    EXPECT_EQ(cells.value("E3"), QLatin1String("0000,0001"));
    EXPECT_FALSE(cells.contains("B4")) << "one activity";

    const QString attributes = dir.filePath(QStringLiteral("attributes.xlsx"));
    r = readertest::RunCli({"report", "attributes", app, "--out", attributes}, 60000);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    cells = xlsxtest::ReadCells(attributes);
    QStringList columnA;
    // Collects column A from row 2 down to the first missing cell.
    for (int row = 2; cells.contains(QStringLiteral("A%1").arg(row)); ++row)
        columnA << cells.value(QStringLiteral("A%1").arg(row));
    // Sections whose title is built from their attributes are named "Specific".
    EXPECT_EQ(columnA, (QStringList{"0000", "Specific", "European Medicines Agency", "Specific", "Zelbrix", "tablet",
                                    "Acme Pharma", "Specific", "asthma", "0001", "Specific",
                                    "European Medicines Agency", "Specific", "Zelbrix", "tablet", "Acme Pharma"}));
    // The one extra cell is the title in A1, so no cell lies outside column A.
    EXPECT_EQ(cells.size(), columnA.size() + 1) << "column A only";
}

// The fixture's second sequence uses the overview of the first; its other documents are its own.
// Every format lists the shared file once per leaf, as the cross-references window groups them:
// file, sequence, the sections outermost first, the leaf's title.
TEST(ReportCli, CrossReferenceListHasOneRowPerLeafOfASharedFile) {
    QTemporaryDir dir;
    const QString shared = QStringLiteral(QUELLON_FIXTURES_DIR "/xref/app");

    const QString xlsx = dir.filePath(QStringLiteral("xrefs.xlsx"));
    readertest::CliRun r = readertest::RunCli({"report", "xrefs", shared, "--out", xlsx}, 60000);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QMap<QString, QString> cells = xlsxtest::ReadCells(xlsx);
    // Headers sit in row 2 from column B. Each leaf of the shared file gets its own row from row
    // 3, first sequence first.
    EXPECT_EQ((QStringList{cells.value("B2"), cells.value("C2"), cells.value("D2"), cells.value("E2")}),
              (QStringList{"File", "Sequence", "Section", "Title"}));
    EXPECT_EQ(cells.value("B3"), QLatin1String("m2/overview.pdf"));
    EXPECT_TRUE(cells.value("C3").startsWith(QLatin1String("0000"))) << qPrintable(cells.value("C3"));
    EXPECT_EQ(cells.value("E3"), QLatin1String("Overview"));
    EXPECT_EQ(cells.value("B4"), QLatin1String("m2/overview.pdf"));
    EXPECT_TRUE(cells.value("C4").startsWith(QLatin1String("0001"))) << qPrintable(cells.value("C4"));
    EXPECT_EQ(cells.value("E4"), QLatin1String("Overview again"));
    // Both leaves sit in the clinical overview of Module 2: the outer section comes first.
    const QStringList sections = cells.value("D3").split(QStringLiteral(" / "));
    ASSERT_EQ(sections.size(), 2) << qPrintable(cells.value("D3"));
    EXPECT_TRUE(sections[0].contains(QLatin1String("Module 2"), Qt::CaseInsensitive)) << qPrintable(sections[0]);
    EXPECT_TRUE(sections[1].startsWith(QLatin1String("2.5"))) << qPrintable(sections[1]);
    EXPECT_EQ(cells.value("D4"), cells.value("D3"));
    // Files used once (solo.pdf, each sequence's regional file) are not listed.
    EXPECT_FALSE(cells.contains(QStringLiteral("B5")));

    const QString txt = dir.filePath(QStringLiteral("xrefs.txt"));
    r = readertest::RunCli({"report", "xrefs", shared, "--out", txt}, 60000);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QStringList lines = readLines(txt, QStringConverter::Utf8);
    // Seven lines: blank, title, blank, header, one row per leaf, and a closing blank.
    ASSERT_EQ(lines.size(), 7) << qPrintable(lines.join('\n'));
    EXPECT_TRUE(lines[3].startsWith(QLatin1String("File        Sequence"))) << qPrintable(lines[3]);
    // A value that fills its column is followed directly by the next one, as in
    // m2/overview.pdf0000.
    EXPECT_TRUE(lines[4].startsWith(QLatin1String("m2/overview.pdf0000"))) << qPrintable(lines[4]);
    EXPECT_TRUE(lines[5].endsWith(QLatin1String("Overview again"))) << qPrintable(lines[5]);

    const QString html = dir.filePath(QStringLiteral("xrefs.html"));
    r = readertest::RunCli({"report", "xrefs", shared, "--out", html}, 60000);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QStringList page = readLines(html, QStringConverter::Utf8);
    // The shared file's cell appears once per leaf, and the single-use file's leaf title is
    // absent.
    EXPECT_EQ(page.count(QStringLiteral("<td>m2/overview.pdf</td>")), 2);
    EXPECT_TRUE(page.contains(QStringLiteral("<td>Overview again</td>")));
    EXPECT_FALSE(page.contains(QStringLiteral("<td>Solo</td>")));
}

} // namespace
