#pragma once
// The shared writers of the report windows: a table of rows (a list view's content, without any
// widget) to HTML, plain text or a spreadsheet, and the column comparison their lists sort with.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

// A list view's content. Column 0 is the row caption, column k > 0 sub-item k-1. Columns whose
// caption is blank after trimming are icon columns: the HTML and spreadsheet writers skip them.
struct TListViewData {
    struct TRow {
        QString Caption;
        QStringList SubItems;
    };
    QStringList Columns;
    std::vector<TRow> Rows;

    // Text of row's column (empty when the row has no such cell).
    static QString Cell(const TRow& row, int column);
    bool IsIconColumn(int column) const { return Columns.value(column).trimmed().isEmpty(); }
};

// Escapes text for an HTML page: a dossier's titles and paths are somebody else's text.
QString HtmlText(const QString& text);

// How a text export is encoded. Both carry a byte-order mark, so editors and browsers on any
// system read the dossier's non-ASCII text correctly (Linux has no ANSI code page to fall back on).
enum class TTextEncoding { Utf8Bom, Utf16Bom };

// Writes lines joined with CR LF, replacing the file. False with error set on failure, also when
// the file lies inside an opened dossier.
bool WriteExportLines(const QString& fileName, const QStringList& lines, QString* error = nullptr,
                      TTextEncoding encoding = TTextEncoding::Utf8Bom);

// A text as one line of a text export: each line break (CR, LF or both) becomes a blank, so a
// title that spans lines keeps its row to one line.
QString OneLineText(const QString& text);

// The writer an export file name asks for, by its lower-cased ending.
enum class TExportFormat { None, Html, Text, Spreadsheet };
// htmlSuffix is the ending a report accepts for HTML (".html", or ".htm" for the tracking table);
// the spreadsheet ending is ".xlsx". Any other ending gives None: nothing is written.
TExportFormat ExportFormatOfFile(const QString& fileName, const QString& htmlSuffix = QStringLiteral(".html"));

// The proposed name of a tree export: the caption, "_", the local time as yyyyMMdd_HHmm. Characters
// a file name cannot hold (an EU application number has "/") become "_".
QString DefaultTreeExportName(const QString& caption, const QDateTime& now);
// A caption made fit for a file name: "/", "\" and control characters become "_", blanks at
// either end go.
QString SafeFileNamePart(const QString& text);

// The list as an HTML table headed by the application number line; a cell naming an existing file
// becomes a link to it.
bool ExportListViewToHtml(const QString& fileName, const TListViewData& list, const QString& title,
                          QString* error = nullptr);
// The list as padded plain-text columns (12 characters for the first column, 4 for the others,
// longer values uncut), every column included.
bool ExportListViewToText(const QString& fileName, const TListViewData& list, const QString& title,
                          QString* error = nullptr);
// The list as a spreadsheet (.xlsx): the title in A1, the non-icon captions in row 2 from column
// B, one row per list row from row 3, every cell stored as text.
bool ExportListViewToExcel(const QString& fileName, const TListViewData& list, const QString& title,
                           QString* error = nullptr);

// Writes rows of text cells to a spreadsheet: cells[r][c] goes to row r, column c (0-based), all
// as text. The building block of every spreadsheet export.
// Every writer refuses a target inside an opened dossier (app/writetarget.h).
bool WriteSpreadsheet(const QString& fileName, const std::vector<QStringList>& cells, QString* error = nullptr);
// A cell as a spreadsheet can hold it: text longer than its limit (32767 characters) is cut and
// ends with SpreadsheetCellCutMarker, so one long value does not cost the whole workbook.
QString FitSpreadsheetCell(const QString& text);
QString SpreadsheetCellCutMarker();

// The sort direction of the next column click in a report list; each report window sets it to
// true when it is created and every click flips it.
extern bool SortAscending;

// Comparison of two rows by a column for the report lists: sizes ("12.5 KB", "3 MB", "800 Bytes")
// by their size, integers numerically, anything else case-insensitively. Negated when ascending
// is false.
int CompareListItemsByColumn(const TListViewData::TRow& a, const TListViewData::TRow& b, int column,
                             bool ascending = true);
