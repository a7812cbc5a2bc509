/*
 * Builds the tracking table of an application, which shows which sequence carries an EU envelope
 * for which country, and writes it to text, HTML or a spreadsheet. GetAllEUCountries gathers the
 * country codes. BuildTrackingTable sorts them into columns and marks each sequence's row. The
 * writers take only the resulting TListViewData and a caption, and ExportTrackingTableToFile picks
 * one of them by file name. DescribeEuEnvelope and EuEnvelopeChoiceText turn a single envelope
 * into display texts through the settings' lookup functions.
 */
#include "reports/trackingtable.h"

#include "app/langmodule.h"
#include "model/displaylookup.h"
#include "regional/admintypes.h"
#include "regional/captions.h"

#include <algorithm>

namespace {

// Lays out one line of the text export. A null row gives the header line from the column names;
// otherwise the row's cells come through TListViewData::Cell. leftJustified pads the first column
// to 12 characters and the others to 4, and never truncates, so a longer value pushes later
// columns right. For example, sequence "0003" gets eight trailing blanks, and the country cell "X"
// becomes "X" plus three blanks.
QString padded(const TListViewData& list, const TListViewData::TRow* row) {
    QString line;
    for (int c = 0; c < list.Columns.size(); ++c) {
        const QString value = row ? TListViewData::Cell(*row, c) : list.Columns.at(c);
        line += value.leftJustified(c == 0 ? 12 : 4, QLatin1Char(' '));
    }
    return line;
}

// On success the error text is dropped, so ErrorStr is only ever set together with Successful
// being false.
TExportResult fromWrite(bool ok, const QString& error) {
    return {ok, ok ? QString() : error};
}

} // namespace

// The backbone type is checked before the region, so anything but an application reports the
// application-only key whatever its region. The region must be exactly lower-case "eu" or "ch".
QString TrackingTableRefusal(TBackboneType opened, const QString& region) {
    if (opened != btApplication)
        return QStringLiteral("msg.mainunit.subm.matrix.only.in.app");
    if (region != QLatin1String("eu") && region != QLatin1String("ch"))
        return QStringLiteral("msg.mainunit.subm.matrix.only.in.eu");
    return {};
}

// Only sequences whose Region is exactly "eu" are read. Codes are deduplicated without regard to
// case, and the first spelling seen is the one kept.
QStringList GetAllEUCountries(const TApplicationInfo& app) {
    QStringList countries;
    for (int i = 0; i < app.GetSubmissionCount(); ++i) {
        const TSubmissionInfo& s = *app.GetSubmissionByIndex(i);
        if (s.Region != QLatin1String("eu"))
            continue;
        for (const auto& envelope : s.EuEnvelopeList)
            if (!countries.contains(envelope->Country, Qt::CaseInsensitive))
                countries << envelope->Country;
    }
    return countries;
}

// The codes are sorted after deduplication, with the default case-sensitive sort. ColumnWidths
// runs parallel to List.Columns. For example, countries "DE" then "AT" become the columns "AT",
// "DE". A sequence whose only envelope is for "de" then gets the row {"0001", {" ", "X"}}, because
// the match at the any_of ignores case.
TTrackingTable BuildTrackingTable(const TApplicationInfo& app) {
    TTrackingTable table;
    QStringList countries = GetAllEUCountries(app);
    countries.sort();
    table.List.Columns << LangStrOr(QStringLiteral("ectd.sequence"), QStringLiteral("Sequence")) << countries;
    table.ColumnWidths.push_back(70);
    for (const QString& code : countries)
        table.ColumnWidths.push_back(code.size() > 2 ? 45 : 30);
    for (int i = 0; i < app.GetSubmissionCount(); ++i) {
        const TSubmissionInfo& s = *app.GetSubmissionByIndex(i);
        TListViewData::TRow row{s.SequenceNumber, {}};
        for (const QString& code : countries) {
            const bool sent = std::any_of(s.EuEnvelopeList.begin(), s.EuEnvelopeList.end(), [&](const auto& e) {
                return e->Country.compare(code, Qt::CaseInsensitive) == 0;
            });
            row.SubItems << (sent ? QStringLiteral("X") : QStringLiteral(" "));
        }
        table.List.Rows.push_back(row);
    }
    return table;
}

// Product lists the invented names, with the INNs in parentheses after them, or the INNs alone
// when there are no names. For example, names {"A","B"} with INN {"x"} give "A,B (x)". Only the
// first tracking number is shown, and value(0) yields an empty text when the list is empty.
TEnvelopeDetail DescribeEuEnvelope(const TSettings& settings, const TEuEnvelope& e) {
    TEnvelopeDetail d;
    const QString names = e.InventedNames.join(QLatin1Char(','));
    const QString inns = e.Inns.join(QLatin1Char(','));
    if (!names.isEmpty())
        d.Product = inns.isEmpty() ? names : names + QStringLiteral(" (") + inns + QLatin1Char(')');
    else
        d.Product = inns;
    d.Agency = e.AgencyNames.join(QLatin1Char(','));
    d.Applicant = e.Applicant;
    d.SequenceNumber = e.SeqNumber;
    d.ApplicationNumber = e.ApplicationNumbers.join(QLatin1Char(','));
    d.ProcedureType = GetProcedureTypeDisplay(settings, e.ProcedureType);
    d.SubmissionType = GetEUSubmissionTypeDisplay(settings, e.SubmissionType);
    d.TrackingNumber = e.TrackingNumbers.value(0);
    return d;
}

QString EuEnvelopeChoiceText(const TSettings& settings, const TEuEnvelope& envelope) {
    return envelope.Country + QStringLiteral(" - ") + GetDestinationDisplay(settings, envelope.Country);
}

// The text layout is a blank line, the caption, a blank line, the padded header, one padded line
// per row, and a closing blank line.
TExportResult ExportTrackingTableToText(const QString& fileName, const TListViewData& list, const QString& caption) {
    QStringList lines = {QString(), caption, QString(), padded(list, nullptr)};
    for (const TListViewData::TRow& row : list.Rows)
        lines << padded(list, &row);
    lines << QString();
    QString error;
    const bool ok = WriteExportLines(fileName, lines, &error, TTextEncoding::Utf16Bom);
    return fromWrite(ok, error);
}

// The caption appears twice: as the page title and as body text above the table. Header cells are
// plain escaped td cells.
TExportResult ExportTrackingTableToHtml(const QString& fileName, const TListViewData& list, const QString& caption) {
    QStringList lines = {QStringLiteral("<html>"),
                         QStringLiteral("<head>"),
                         QStringLiteral("<title>"),
                         HtmlText(caption),
                         QStringLiteral("</title>"),
                         QStringLiteral("</head>"),
                         QStringLiteral("<body>"),
                         HtmlText(caption),
                         QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"1\">"),
                         QStringLiteral("<tr>")};
    for (const QString& column : list.Columns)
        lines << QStringLiteral("<td>") + HtmlText(column) + QStringLiteral("</td>");
    lines << QStringLiteral("</tr>");
    for (const TListViewData::TRow& row : list.Rows) {
        lines << QStringLiteral("<tr>");
        // Cells are read for every column rather than from SubItems, so each row has as many td
        // cells as there are headers. Any blank or all-space cell after the first column becomes
        // &nbsp;, which includes the " " marks from BuildTrackingTable.
        for (int c = 0; c < list.Columns.size(); ++c) {
            const QString cell = TListViewData::Cell(row, c);
            lines << QStringLiteral("<td>") +
                         (c > 0 && cell.trimmed().isEmpty() ? QStringLiteral("&nbsp;") : HtmlText(cell)) +
                         QStringLiteral("</td>");
        }
        lines << QStringLiteral("</tr>");
    }
    lines << QStringLiteral("</table>") << QStringLiteral("</body>") << QStringLiteral("</html>");
    QString error;
    const bool ok = WriteExportLines(fileName, lines, &error, TTextEncoding::Utf16Bom);
    return fromWrite(ok, error);
}

// The sheet holds the caption row, an empty row, the header row, and then one row per sequence
// with a cell for each column.
TExportResult ExportTrackingTableToExcel(const QString& fileName, const TListViewData& list, const QString& caption) {
    std::vector<QStringList> cells = {{caption}, {}, list.Columns};
    for (const TListViewData::TRow& row : list.Rows) {
        QStringList line;
        for (int c = 0; c < list.Columns.size(); ++c)
            line << TListViewData::Cell(row, c);
        cells.push_back(line);
    }
    QString error;
    const bool ok = WriteSpreadsheet(fileName, cells, &error);
    return fromWrite(ok, error);
}

// TExportFormat::None falls through to a default TExportResult: unsuccessful, with an empty
// ErrorStr.
TExportResult ExportTrackingTableToFile(const QString& fileName, const TListViewData& list, const QString& caption) {
    switch (ExportFormatOfFile(fileName, QStringLiteral(".htm"))) {
    case TExportFormat::Html:
        return ExportTrackingTableToHtml(fileName, list, caption);
    case TExportFormat::Text:
        return ExportTrackingTableToText(fileName, list, caption);
    case TExportFormat::Spreadsheet:
        return ExportTrackingTableToExcel(fileName, list, caption);
    case TExportFormat::None:
        break;
    }
    return {};
}
