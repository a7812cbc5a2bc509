/*
 * Builds the chronology report's rows from an application and writes them as a text, HTML or
 * spreadsheet file. BuildChronology fills a TListViewData with headers and cells chosen by region,
 * and each writer reads that list together with the application caption. ExportChronologyToFile
 * picks the writer from the file's format. ChronologyExportMessage then turns that format and the
 * write result into the keys of the box shown afterwards.
 */
#include "reports/chronology.h"

#include "app/langmodule.h"
#include "model/displaylookup.h"
#include "model/model.h"
#include "regional/admintypes.h"
#include "regional/captions.h"

namespace {

// Passes the key and its English fallback to LangStrOr; keys are read as Latin-1 and fallbacks as
// UTF-8.
QString text(const char* key, const char* fallback) {
    return LangStrOr(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

// The text and spreadsheet writers both use this, so they show the same "Application Number:
// caption" line.
QString applicationNumberLine(const QString& appCaption) {
    return text("ectd.application.number", "Application Number") + QStringLiteral(": ") + appCaption;
}

// One fixed-width line of the text report: column 0 is padded to 12 characters and every other
// column to 4. leftJustified pads but does not cut, so a longer value pushes the later columns
// right. Example: "2020-01-01" gains two spaces, while "0001" stays at four characters and runs
// straight into the next cell. A null row gives the header line built from the column captions.
QString padded(const TListViewData& list, const TListViewData::TRow* row) {
    QString line;
    for (int c = 0; c < list.Columns.size(); ++c) {
        const QString value = row ? TListViewData::Cell(*row, c) : list.Columns.at(c);
        line += value.leftJustified(c == 0 ? 12 : 4, QLatin1Char(' '));
    }
    return line;
}

} // namespace

TListViewData BuildChronology(const TApplicationInfo& app, const TSettings& settings) {
    const QString region = app.Region;
    TListViewData list;
    // Switzerland, Canada and Japan show the applicant in the last column, every other region the
    // company name. Taiwanese rows always use the company name, whatever this flag says.
    const bool applicantColumn =
        region == QLatin1String("ca") || region == QLatin1String("jp") || region == QLatin1String("ch");
    list.Columns = {region == QLatin1String("ch") ? text("ectd.agency", "Agency")
                                                  : text("ectd.subm.date", "Submission Date"),
                    text("ectd.sequence", "Sequence"), text("ectd.subm.type", "Submission Type"),
                    applicantColumn ? text("ectd.applicant", "Applicant") : text("ectd.company.name", "Company Name")};
    // One row per submission, in the application's index order.
    for (int i = 0; i < app.GetSubmissionCount(); ++i) {
        const TSubmissionInfo& s = *app.GetSubmissionByIndex(i);
        TListViewData::TRow row;
        if (region == QLatin1String("tw")) {
            // Each Taiwanese cell takes the value from the Taiwanese submission info. It falls
            // back to the generic field when that info is missing or the value is empty.
            const TTWSubmission* tw = s.TWSubmInfo.get();
            row.Caption = tw && !tw->SubmDate.isEmpty() ? tw->SubmDate : s.SubmissionDate;
            row.SubItems << (tw && !tw->SequenceNum.isEmpty() ? tw->SequenceNum : s.SequenceNumber)
                         << GetTWSubmissionTypeText(settings, s)
                         << (tw && !tw->CompanyName.isEmpty() ? tw->CompanyName : s.CompanyName);
        } else if (region == QLatin1String("ch")) {
            // A sequence without Swiss envelopes gets an empty agency cell.
            row.Caption = s.CHEnvelopeList.empty() ? QString() : s.CHEnvelopeList.front()->Agency;
            row.SubItems << s.SequenceNumber << GetFormatedSubmissionType(settings, s.SubmissionType, region)
                         << s.Applicant;
        } else {
            // EU sequences show the type through the EU display; the other regions use the generic
            // formatted type.
            row.Caption = getFormattedSubmissionDate(s.SubmissionDate);
            row.SubItems << s.SequenceNumber
                         << (region == QLatin1String("eu") ? GetEUSubmissionTypeDisplay(settings, s.SubmissionType)
                                                           : getFormatedSubmissionType(s.SubmissionType))
                         << (applicantColumn ? s.Applicant : s.CompanyName);
        }
        list.Rows.push_back(row);
    }
    return list;
}

bool ExportChronologyToText(const QString& fileName, const TListViewData& list, const QString& appCaption,
                            QString* error) {
    // Layout: a blank line, the application number, a blank line, the header line, one padded line
    // per row, and a closing blank line.
    QStringList lines = {QString(), applicationNumberLine(appCaption), QString(), padded(list, nullptr)};
    for (const TListViewData::TRow& row : list.Rows)
        lines << padded(list, &row);
    lines << QString();
    return WriteExportLines(fileName, lines, error, TTextEncoding::Utf16Bom);
}

bool ExportChronologyToHtml(const QString& fileName, const TListViewData& list, const QString& appCaption,
                            QString* error) {
    // The caption cell spans the column count minus one, so together with the label cell it fills
    // a table row. For example, four columns give colspan 3.
    QStringList lines = {
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<title>"),
        HtmlText(text("msg.chronology.report.caption", "Chronology Report") + QStringLiteral(" -- ") + appCaption),
        QStringLiteral("</title>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"1\">"),
        QStringLiteral("<tr>"),
        QStringLiteral("<td align=\"right\">") + HtmlText(text("ectd.application.number", "Application Number")) +
            QStringLiteral(": </td>"),
        QStringLiteral("<td colspan=\"%1\">").arg(list.Columns.size() - 1) + HtmlText(appCaption) +
            QStringLiteral("</td>"),
        QStringLiteral("</tr>"),
        QStringLiteral("<tr>")};
    for (const QString& caption : list.Columns)
        lines << QStringLiteral("<td>") + HtmlText(caption) + QStringLiteral("</td>");
    lines << QStringLiteral("</tr>");
    for (const TListViewData::TRow& row : list.Rows) {
        // The row caption fills column 0, so the cell loop below starts at column 1.
        lines << QStringLiteral("<tr>") << QStringLiteral("<td>") + HtmlText(row.Caption) + QStringLiteral("</td>");
        for (int c = 1; c < list.Columns.size(); ++c) {
            const QString cell = TListViewData::Cell(row, c);
            // A blank or whitespace-only cell gets &nbsp; so that the cell still has content in
            // the bordered table.
            lines << QStringLiteral("<td>") + (cell.trimmed().isEmpty() ? QStringLiteral("&nbsp;") : HtmlText(cell)) +
                         QStringLiteral("</td>");
        }
        lines << QStringLiteral("</tr>");
    }
    lines << QStringLiteral("</table>") << QStringLiteral("</body>") << QStringLiteral("</html>");
    return WriteExportLines(fileName, lines, error, TTextEncoding::Utf16Bom);
}

bool ExportChronologyToExcel(const QString& fileName, const TListViewData& list, const QString& appCaption,
                             QString* error) {
    // Every cell is stored as text, which is what the leading apostrophe of typed cells achieves.
    std::vector<QStringList> cells = {{applicationNumberLine(appCaption)}, {}, list.Columns};
    // Each data row gets exactly one cell per caption, read through Cell.
    for (const TListViewData::TRow& row : list.Rows) {
        QStringList line;
        for (int c = 0; c < list.Columns.size(); ++c)
            line << TListViewData::Cell(row, c);
        cells.push_back(line);
    }
    return WriteSpreadsheet(fileName, cells, error);
}

bool ExportChronologyToFile(const QString& fileName, const TListViewData& list, const QString& appCaption,
                            QString* error) {
    // The error is cleared first, so an unknown ending returns false with an empty error.
    if (error)
        error->clear();
    switch (ExportFormatOfFile(fileName)) {
    case TExportFormat::Html:
        return ExportChronologyToHtml(fileName, list, appCaption, error);
    case TExportFormat::Text:
        return ExportChronologyToText(fileName, list, appCaption, error);
    case TExportFormat::Spreadsheet:
        return ExportChronologyToExcel(fileName, list, appCaption, error);
    case TExportFormat::None:
        break;
    }
    return false;
}

// A success with TExportFormat::None clears the caption key and leaves both keys empty, without
// marking an error. Every failure is an error. Only a spreadsheet failure has its own message key;
// any other failure keeps an empty key under the warning caption.
TChronologyExportMessage ChronologyExportMessage(TExportFormat format, bool written) {
    TChronologyExportMessage m;
    if (written) {
        m.CaptionKey = QStringLiteral("str.information");
        switch (format) {
        case TExportFormat::Text:
            m.Key = QStringLiteral("msg.chronology.report.export.txt.succ");
            break;
        case TExportFormat::Html:
            m.Key = QStringLiteral("msg.chronology.report.export.html.succ");
            break;
        case TExportFormat::Spreadsheet:
            m.Key = QStringLiteral("msg.chronology.report.export.excel.succ");
            break;
        case TExportFormat::None:
            m.CaptionKey.clear();
            break;
        }
        return m;
    }
    m.IsError = true;
    if (format == TExportFormat::Spreadsheet) {
        m.Key = QStringLiteral("msg.chronology.report.export.excel.error");
        m.CaptionKey = QStringLiteral("str.error");
    } else {
        m.CaptionKey = QStringLiteral("str.warning");
    }
    return m;
}
