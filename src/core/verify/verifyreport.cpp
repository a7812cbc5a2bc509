/*
 * Turns verification results into report rows, then shows, sorts, counts and exports them. Each
 * TVerifyReportRow keeps the entry's leaf, status, computed digest and note. cellsOf gives the
 * four text cells that the list view and all three exports share, placed after the blank icon
 * columns. Sorting goes through the list-view row, so rows order as the view compares them.
 * TVerifyStatusBook remembers statuses by url and stated checksum, so EffectiveChecksumStatus and
 * ChecksumStatusColor can colour any leaf that names the same file and digest.
 */
#include "verify/verifyreport.h"

#include "app/langmodule.h"
#include "verify/validatethread.h"

#include <algorithm>

namespace {

// A row without a leaf gives empty cells.
QStringList cellsOf(const TVerifyReportRow& row) {
    return {row.SequenceNumber(), row.Leaf ? row.Leaf->ID : QString(), row.Leaf ? row.Leaf->operation : QString(),
            row.TitleOrPath()};
}

QString applicationNumberLine() {
    return LangStrOr(QStringLiteral("ectd.application.number"), QStringLiteral("Application Number"));
}

} // namespace

QString TVerifyReportRow::SequenceNumber() const {
    return Leaf && Leaf->SubmInfo ? Leaf->SubmInfo->SequenceNumber : QString();
}

QString TVerifyReportRow::TitleOrPath() const {
    if (!Leaf)
        return QString();
    // Backbone entries show their path, since their title is one of the two fixed backbone titles.
    return Leaf->ChecksumVerifyItem == cviBackboneFile ? Leaf->url : Leaf->title;
}

TVerifyReportRow MakeVerifyReportRow(const TVerifyResult& result) {
    return {result.Leaf, result.Status, result.ActualChecksum, result.Note};
}

// The two blank captions head the icon columns; the HTML and spreadsheet exports drop blank
// captions.
QStringList VerifyReportColumnCaptions() {
    return {QStringLiteral(" "),       QStringLiteral(" "),         QStringLiteral("Sequence"),
            QStringLiteral("Leaf ID"), QStringLiteral("Operation"), QStringLiteral("Title")};
}

TListViewData::TRow VerifyReportListRow(const TVerifyReportRow& row) {
    // The caption and the first sub item fill the two icon columns, so the cells from cellsOf line
    // up under Sequence through Title.
    return {QStringLiteral(" "), QStringList{QStringLiteral(" ")} + cellsOf(row)};
}

bool SortVerifyReportRows(std::vector<TVerifyReportRow>& rows, int column, bool ascending) {
    // Columns up to vrcFileIcon and indexes from vrcCount on are not sortable, and returning false
    // leaves rows untouched.
    if (column <= vrcFileIcon || column >= vrcCount)
        return false;
    // Each list row is built once per report row rather than for every comparison.
    std::vector<std::pair<TListViewData::TRow, TVerifyReportRow>> keyed;
    keyed.reserve(rows.size());
    for (TVerifyReportRow& row : rows)
        keyed.emplace_back(VerifyReportListRow(row), std::move(row));
    // stable_sort keeps rows with equal keys in their earlier order, so sorting by one column
    // after another preserves the earlier order within ties.
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        return CompareListItemsByColumn(a.first, b.first, column, ascending) < 0;
    });
    // The rows were moved out above, and every slot is refilled here in sorted order.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = std::move(keyed[i].second);
    return true;
}

TVerifyCounts CountVerifyReportRows(const std::vector<TVerifyReportRow>& rows) {
    TVerifyCounts counts;
    // Each row counts once, as either passed or failed.
    for (const TVerifyReportRow& row : rows)
        ++(row.Succeeded() ? counts.Passed : counts.Failed);
    return counts;
}

bool ExportVerifyReportToHtml(const QString& fileName, const std::vector<TVerifyReportRow>& rows,
                              const QString& caption, const QString& resultCaption, QString* error) {
    const QStringList columns = VerifyReportColumnCaptions();
    auto cell = [](const QString& text) -> QString {
        // A blank cell gets a non-breaking space so the table still draws its border.
        return QStringLiteral("<td>") + (text.trimmed().isEmpty() ? QStringLiteral("&nbsp;") : HtmlText(text)) +
               QStringLiteral("</td>");
    };
    QStringList lines = {QStringLiteral("<html>"),
                         QStringLiteral("<head>"),
                         QStringLiteral("<meta charset=\"utf-8\">"),
                         QStringLiteral("<title>"),
                         HtmlText(caption),
                         QStringLiteral("</title>"),
                         QStringLiteral("</head>"),
                         QStringLiteral("<body>"),
                         QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"1\">")};
    // With six captions, the caption cell spans five columns beside the label cell.
    lines << QStringLiteral("<tr>")
          << QStringLiteral("<td align=\"right\"><b>") + HtmlText(applicationNumberLine()) +
                 QStringLiteral(": </b></td>")
          << QStringLiteral("<td colspan=\"%1\">").arg(columns.size() - 1) + HtmlText(caption) + QStringLiteral("</td>")
          << QStringLiteral("</tr>");
    lines << QStringLiteral("<tr>");
    // Blank captions are skipped, leaving four headings plus the result caption, one for each cell
    // a data row writes.
    for (const QString& column : columns)
        if (!column.trimmed().isEmpty())
            lines << QStringLiteral("<td><b>") + HtmlText(column) + QStringLiteral("</b></td>");
    lines << QStringLiteral("<td><b>") + HtmlText(resultCaption) + QStringLiteral("</b></td>")
          << QStringLiteral("</tr>");
    for (const TVerifyReportRow& row : rows) {
        lines << QStringLiteral("<tr>");
        for (const QString& text : cellsOf(row))
            lines << cell(text);
        lines << cell(row.ResultText()) << QStringLiteral("</tr>");
    }
    lines << QStringLiteral("</table>") << QStringLiteral("</body>") << QStringLiteral("</html>");
    return WriteExportLines(fileName, lines, error);
}

bool ExportVerifyReportToText(const QString& fileName, const std::vector<TVerifyReportRow>& rows,
                              const QString& caption, const QString& resultCaption, QString* error) {
    TListViewData list;
    // The result caption adds a last column, which each row fills with its result text.
    list.Columns = VerifyReportColumnCaptions() << resultCaption;
    list.Rows.reserve(rows.size());
    for (const TVerifyReportRow& row : rows) {
        TListViewData::TRow line = VerifyReportListRow(row);
        line.SubItems << row.ResultText();
        list.Rows.push_back(std::move(line));
    }
    return ExportListViewToText(fileName, list, caption, error);
}

bool ExportVerifyReportToExcel(const QString& fileName, const std::vector<TVerifyReportRow>& rows,
                               const QString& caption, const QString& resultCaption, QString* error) {
    std::vector<QStringList> cells;
    // The first row holds only the application number and the caption.
    cells.push_back({applicationNumberLine() + QStringLiteral(": ") + caption});
    // A leading empty cell stands in for the icon columns, and each data row below starts with one
    // as well.
    QStringList header = {QString()};
    for (const QString& column : VerifyReportColumnCaptions())
        if (!column.trimmed().isEmpty())
            header << column;
    cells.push_back(header << resultCaption);
    for (const TVerifyReportRow& row : rows)
        cells.push_back(QStringList{QString()} + cellsOf(row) << row.ResultText());
    return WriteSpreadsheet(fileName, cells, error);
}

QString TVerifyStatusBook::key(const TLeafInfo& leaf) {
    // QChar(0) separates url and checksum, so url "a" with checksum "bc" and url "ab" with
    // checksum "c" give different keys. The checksum is trimmed so surrounding spaces do not split
    // one document into two.
    return leaf.url + QChar(0) + QStringView(leaf.checksum).trimmed();
}

void TVerifyStatusBook::Record(const TLeafInfo& leaf, TChecksumVerifyStatus status) {
    m_byDocument.insert(key(leaf), status);
}

std::optional<TChecksumVerifyStatus> TVerifyStatusBook::Find(const TLeafInfo& leaf) const {
    // An empty book answers without building a key.
    if (m_byDocument.isEmpty())
        return std::nullopt;
    const auto it = m_byDocument.constFind(key(leaf));
    return it == m_byDocument.constEnd() ? std::nullopt : std::optional<TChecksumVerifyStatus>(*it);
}

TChecksumVerifyStatus EffectiveChecksumStatus(const TLeafInfo& leaf, const TVerifyStatusBook* book) {
    if (!book)
        return leaf.ChecksumVerifyStatus;
    // With a book, a leaf the book does not hold counts as unverified, whatever status the leaf
    // itself carries.
    return book->Find(leaf).value_or(cvsUnverified);
}

QColor ChecksumStatusColor(TChecksumVerifyStatus status, const QColor& base) {
    switch (status) {
    case cvsUnverified:
        return QColor(Qt::black);
    case cvsVerifiedSucc:
        return QColor(0x00, 0x80, 0x00); // pure green is hard to read on white
    case cvsVerifiedFailed:
        return QColor(Qt::red);
    case cvsEmptyUrl:
    case cvsFileNotFound:
        // An empty url and a missing file keep the caller's base colour.
        break;
    }
    return base;
}
