/*
 * Writes a list's rows as an HTML table, padded text or an .xlsx workbook, and supplies the row
 * comparison the report lists sort with. Every exporter reads TListViewData through Cell(), which
 * maps column 0 to the caption and column k to sub-item k-1, and hands its lines or cell grid to
 * WriteExportLines or WriteSpreadsheet, which write through WriteFileAtomically or
 * WriteThroughPrivateFolder. HtmlText escapes every dossier string placed in a page, and
 * FitSpreadsheetCell shortens overlong values before libxlsxwriter sees them.
 * CompareListItemsByColumn tries sizes first, then integers, then case-insensitive text.
 */
#include "reports/listexport.h"

#include "app/langmodule.h"
#include "app/writetarget.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringEncoder>
#include <QUrl>
#include <optional>
#include <xlsxwriter.h>

// Definition of the flag the header declares extern; it starts ascending.
bool SortAscending = true;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// The most characters a spreadsheet cell holds; libxlsxwriter refuses a longer string.
constexpr qsizetype kMaxCellChars = 32767;

// Localized label with the English text as fallback.
QString applicationNumberLabel() {
    return LangStrOr(QStringLiteral("ectd.application.number"), QStringLiteral("Application Number"));
}

// A blank or whitespace-only cell gets a non-breaking space so the table still has content in it.
QString htmlCell(const QString& text) {
    return text.trimmed().isEmpty() ? QStringLiteral("&nbsp;") : HtmlText(text);
}

// A size text's value in kilobytes, or nothing when text is not one.
std::optional<double> sizeInKb(const QString& text) {
    // Examples: "800 Bytes" gives 0.78125, "12.5 KB" gives 12.5, "3 MB" gives 3072, "B" or "abc"
    // give nothing.
    const QString t = text.trimmed();
    bool ok = false;
    if (t.endsWith(QLatin1String("Bytes"))) {
        // A byte count is whole; its thousands separator is whatever the writer's locale used.
        QString digits = t.chopped(5).trimmed();
        // Must come before the separators go: "800.00 Bytes" becomes 800, whereas dropping "."
        // first would give 80000.
        if (digits.endsWith(QLatin1String(".00")))
            digits.chop(3);
        // Every separator form is removed, so "1,234 Bytes", "1.234 Bytes" and "1 234 Bytes" all
        // give 1234 bytes.
        digits.remove(QLatin1Char(',')).remove(QLatin1Char('.')).remove(QLatin1Char(' ')).remove(QChar(0xA0));
        const double n = digits.toDouble(&ok);
        return ok ? std::optional<double>(n / 1024.0) : std::nullopt;
    }
    if (!t.toUpper().endsWith(QLatin1Char('B')) || t.size() < 2)
        return std::nullopt;
    // The user's decimal separator first (the bookmark sizes use it), then the plain form.
    const QString number = t.chopped(2).trimmed();
    // With a locale using a decimal comma, "12,5 KB" parses here; "12.5 KB" then parses on the
    // fallback below.
    double n = QLocale().toDouble(number, &ok);
    if (!ok)
        n = number.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    const QString unit = t.right(2).toUpper();
    if (unit == QLatin1String("KB"))
        return n;
    if (unit == QLatin1String("MB"))
        return n * 1024.0;
    // Any other two-letter ending whose number parses, such as "5 GB", counts as 0 kilobytes.
    return 0.0;
}

// Returns -1, 0 or 1 using only operator<, for the double sizes and integer values below.
template <typename T> int threeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

QString TListViewData::Cell(const TRow& row, int column) {
    if (column == 0)
        return row.Caption;
    return row.SubItems.value(column - 1);
}

QString HtmlText(const QString& text) {
    QString escaped = text.toHtmlEscaped();
    // A NUL ends the page for some readers; browsers show it as the replacement character.
    escaped.replace(QChar(0), QChar::ReplacementCharacter);
    return escaped;
}

// Text without any line break is returned unchanged, without a copy being modified.
QString OneLineText(const QString& text) {
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString line = text;
    // CR LF is replaced first so a Windows line break becomes one blank rather than two.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

bool WriteExportLines(const QString& fileName, const QStringList& lines, QString* error, TTextEncoding encoding) {
    // The trailing CR LF ends the last line too, so N lines give N line breaks.
    const QString text = lines.join(kCrLf) + kCrLf;
    // Utf16Bom writes little-endian UTF-16 and any other value UTF-8; WriteBom prefixes either
    // with its byte-order mark.
    QStringEncoder encoder(encoding == TTextEncoding::Utf16Bom ? QStringConverter::Utf16LE : QStringConverter::Utf8,
                           QStringConverter::Flag::WriteBom);
    return WriteFileAtomically(fileName, encoder.encode(text), error);
}

bool ExportListViewToHtml(const QString& fileName, const TListViewData& list, const QString& title, QString* error) {
    QStringList lines = {QStringLiteral("<html>"),
                         QStringLiteral("<head>"),
                         QStringLiteral("<meta charset=\"utf-8\">"),
                         QStringLiteral("<title>"),
                         HtmlText(title),
                         QStringLiteral("</title>"),
                         QStringLiteral("</head>"),
                         QStringLiteral("<body>"),
                         QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"1\">")};
    // The title cell spans the column count less one, e.g. colspan 4 for five columns.
    lines << QStringLiteral("<tr>")
          << QStringLiteral("<td align=\"right\">") + HtmlText(applicationNumberLabel()) + QStringLiteral(": </td>")
          << QStringLiteral("<td colspan=\"%1\">").arg(list.Columns.size() - 1) + HtmlText(title) +
                 QStringLiteral("</td>")
          << QStringLiteral("</tr>");
    lines << QStringLiteral("<tr>");
    for (int c = 0; c < list.Columns.size(); ++c)
        if (!list.IsIconColumn(c))
            lines << QStringLiteral("<td>") + HtmlText(list.Columns.at(c)) + QStringLiteral("</td>");
    lines << QStringLiteral("</tr>");
    for (const TListViewData::TRow& row : list.Rows) {
        lines << QStringLiteral("<tr>");
        for (int c = 0; c < list.Columns.size(); ++c) {
            if (list.IsIconColumn(c))
                continue;
            const QString text = TListViewData::Cell(row, c);
            const QString trimmed = text.trimmed();
            // The caption column is never linked; another cell whose trimmed text names an
            // existing regular file becomes a file URL link, HTML-escaped again for the attribute,
            // with the untrimmed text shown.
            if (c > 0 && !trimmed.isEmpty() && QFileInfo(trimmed).isFile())
                lines << QStringLiteral("<td><a href=\"") +
                             HtmlText(QUrl::fromLocalFile(trimmed).toString(QUrl::FullyEncoded)) +
                             QStringLiteral("\">") + HtmlText(text) + QStringLiteral("</a></td>");
            else
                lines << QStringLiteral("<td>") + htmlCell(text) + QStringLiteral("</td>");
        }
        lines << QStringLiteral("</tr>");
    }
    lines << QStringLiteral("</table>") << QStringLiteral("</body>") << QStringLiteral("</html>");
    return WriteExportLines(fileName, lines, error);
}

bool ExportListViewToText(const QString& fileName, const TListViewData& list, const QString& title, QString* error) {
    // Pads without cutting: with a 4-wide column "12" becomes "12  " while "Sequence" stays whole,
    // so long values push later columns right.
    auto line = [&](const auto& cellOf) {
        QString text;
        for (int c = 0; c < list.Columns.size(); ++c)
            text += OneLineText(cellOf(c)).leftJustified(c == 0 ? 12 : 4, QLatin1Char(' '));
        return text;
    };
    // Layout: blank line, title, blank line, header line, one line per row, and a closing blank
    // line; icon columns are included here.
    QStringList lines = {QString(), OneLineText(title), QString()};
    lines << line([&](int c) { return list.Columns.at(c); });
    for (const TListViewData::TRow& row : list.Rows)
        lines << line([&](int c) { return TListViewData::Cell(row, c); });
    lines << QString();
    return WriteExportLines(fileName, lines, error);
}

QString FitSpreadsheetCell(const QString& text) {
    // The limit counts characters (code points), and a UTF-16 string has at least as many units.
    if (text.size() <= kMaxCellChars)
        return text;
    // Counting code points: 20000 characters outside the BMP take 40000 UTF-16 units but only
    // 20000 points, so they are kept unchanged.
    const QList<uint> points = text.toUcs4();
    if (points.size() <= kMaxCellChars)
        return text;
    const QString marker = SpreadsheetCellCutMarker();
    // The marker's own code points are subtracted so the result is exactly kMaxCellChars points
    // long.
    const qsizetype keep = kMaxCellChars - marker.toUcs4().size();
    // uint and char32_t are both 32-bit code points, so the list's data is read as the UCS-4 array
    // fromUcs4 expects.
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), keep) + marker;
}

QString SpreadsheetCellCutMarker() {
    return LangStrOr(QStringLiteral("str.export.cell.cut"),
                     QStringLiteral("[... cut: longer than a spreadsheet cell can hold]"));
}

bool WriteSpreadsheet(const QString& fileName, const std::vector<QStringList>& cells, QString* error) {
    // The workbook is written in a private folder beside the target and moved over it, so a failure
    // leaves no half file and nothing planted beside the target is opened.
    return WriteThroughPrivateFolder(fileName, [&cells](const QString& path, QString* why) {
        // The path in the file system's encoding, as the C library opens it.
        const QByteArray name = QFile::encodeName(path);
        lxw_workbook_options options = {};
        // In constant-memory mode libxlsxwriter flushes each row as it is finished and needs rows
        // written in order, which the loops below keep: rows ascending, columns ascending within
        // each.
        options.constant_memory = LXW_TRUE;
        lxw_workbook* book = workbook_new_opt(name.constData(), &options);
        if (!book) {
            if (why)
                *why = QStringLiteral("cannot create the workbook");
            return false;
        }
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        lxw_format* text = workbook_add_format(book);
        // "@" is the spreadsheet text format, so values such as "0001" keep their leading zeros
        // instead of being read as numbers.
        format_set_num_format(text, "@");
        lxw_error status = LXW_NO_ERROR;
        // Stops at the first write error; empty values are skipped and stay blank cells.
        for (size_t r = 0; r < cells.size() && status == LXW_NO_ERROR; ++r) {
            for (int c = 0; c < cells[r].size() && status == LXW_NO_ERROR; ++c) {
                const QString& value = cells[r].at(c);
                if (value.isEmpty())
                    continue;
                status = worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                                FitSpreadsheetCell(value).toUtf8().constData(), text);
            }
        }
        // The workbook is closed even after a failed write so its memory is released; an earlier
        // write error takes precedence over the close status.
        const lxw_error closed = workbook_close(book);
        if (status == LXW_NO_ERROR)
            status = closed;
        if (status != LXW_NO_ERROR) {
            if (why)
                *why = QString::fromUtf8(lxw_strerror(status));
            return false;
        }
        return true;
    }, error);
}

bool ExportListViewToExcel(const QString& fileName, const TListViewData& list, const QString& title, QString* error) {
    std::vector<QStringList> cells;
    // Row 1 holds only the title, in column A.
    cells.push_back({title});
    // The cells start in column B, as the report layouts have always had them.
    QStringList header = {QString()};
    for (int c = 0; c < list.Columns.size(); ++c)
        if (!list.IsIconColumn(c))
            header << list.Columns.at(c);
    cells.push_back(header);
    // The same columns as the header, wherever an icon column stands.
    for (const TListViewData::TRow& row : list.Rows) {
        QStringList line = {QString()};
        for (int c = 0; c < list.Columns.size(); ++c)
            if (!list.IsIconColumn(c))
                line << TListViewData::Cell(row, c);
        cells.push_back(line);
    }
    return WriteSpreadsheet(fileName, cells, error);
}

// Examples: "12.5 KB" vs "3 MB" compares 12.5 with 3072; "9" vs "10" compares numerically to -1,
// where text order would give 1; "12 KB" vs "abc" falls back to text.
int CompareListItemsByColumn(const TListViewData::TRow& a, const TListViewData::TRow& b, int column, bool ascending) {
    int result = 0;
    if (column == 0) {
        result = a.Caption.compare(b.Caption, Qt::CaseInsensitive);
    } else {
        const QString x = a.SubItems.value(column - 1);
        const QString y = b.SubItems.value(column - 1);
        const std::optional<double> sx = sizeInKb(x), sy = sizeInKb(y);
        bool okX = false, okY = false;
        const qlonglong ix = x.trimmed().toLongLong(&okX), iy = y.trimmed().toLongLong(&okY);
        if (sx && sy)
            result = threeWay(*sx, *sy);
        else if (okX && okY)
            result = threeWay(ix, iy);
        else
            result = x.compare(y, Qt::CaseInsensitive);
    }
    // QString::compare may return any magnitude, so the result is reduced to -1, 0 or 1 before
    // negation.
    result = result < 0 ? -1 : (result > 0 ? 1 : 0);
    return ascending ? result : -result;
}

TExportFormat ExportFormatOfFile(const QString& fileName, const QString& htmlSuffix) {
    // Both the name and htmlSuffix are lower-cased, so "REPORT.HTML" selects HTML.
    const QString name = fileName.toLower();
    if (name.endsWith(htmlSuffix.toLower()))
        return TExportFormat::Html;
    if (name.endsWith(QLatin1String(".txt")))
        return TExportFormat::Text;
    if (name.endsWith(QLatin1String(".xlsx")))
        return TExportFormat::Spreadsheet;
    return TExportFormat::None;
}

QString SafeFileNamePart(const QString& text) {
    QString out = text.trimmed();
    // Replaced in place; only these characters change, so a caption "A/B" gives "A_B".
    for (QChar& c : out)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    return out;
}

QString DefaultTreeExportName(const QString& caption, const QDateTime& now) {
    // Example: the caption "A/B" yields "A_B_" followed by the time as yyyyMMdd_HHmm.
    return SafeFileNamePart(caption) + QLatin1Char('_') + now.toString(QStringLiteral("yyyyMMdd_HHmm"));
}
