#pragma once
// The chronology report: one row per sequence of the application with its date, number, type and
// company or applicant, and its own text, HTML and spreadsheet layouts.

#include "reports/listexport.h"

class TApplicationInfo;
struct TSettings;

// Rows in the application's sequence order. Column headers and contents follow the region: a
// Swiss application leads with the agency of each sequence's first envelope; Canadian and
// Japanese ones end with the applicant, the others with the company name.
TListViewData BuildChronology(const TApplicationInfo& app, const TSettings& settings);

// The report's writers; text and HTML are UTF-16 with a byte-order mark. appCaption is the
// application's caption.
bool ExportChronologyToText(const QString& fileName, const TListViewData& list, const QString& appCaption,
                            QString* error = nullptr);
bool ExportChronologyToHtml(const QString& fileName, const TListViewData& list, const QString& appCaption,
                            QString* error = nullptr);
// The application number line in A1, the captions in row 3 from column A, the rows from row 4.
bool ExportChronologyToExcel(const QString& fileName, const TListViewData& list, const QString& appCaption,
                             QString* error = nullptr);
// By the name's ending (".txt", ".html", ".xlsx"); another ending writes nothing (false, no error).
bool ExportChronologyToFile(const QString& fileName, const TListViewData& list, const QString& appCaption,
                            QString* error = nullptr);

// The box that follows an export of the report: the message and caption keys, and whether it is
// an error box. A written file is confirmed by its format's message; a workbook that could not be
// written has the report's own error message; for a text or HTML file that could not be written
// the key is empty and the writer's error is shown.
struct TChronologyExportMessage {
    QString Key;
    QString CaptionKey;
    bool IsError = false;
};
TChronologyExportMessage ChronologyExportMessage(TExportFormat format, bool written);
