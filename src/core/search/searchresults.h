#pragma once
// The two result lists of the searches (table-of-contents hits and study hits), the caption of
// their page and their export. Only one list is shown: the one of the last search started.

#include "reports/listexport.h"
#include "search/searchwalk.h"

#include <QDateTime>
#include <QString>
#include <vector>

class TVirtualNode;
class TVirtualTree;

struct TSearchResultRow {
    TVirtualNode* Node = nullptr; // the hit; nullptr once its node has been freed
    TVirtualTree* Tree = nullptr; // where it was found
    // Table-of-contents rows.
    QString Sequence;
    QString Title;
    QString Path;
    QString StatusText;
    unsigned char Status = 0;
    bool HasIcon = false; // shows the status icon
    // Study rows: StudyNumber and Title.
    QString StudyNumber;
};

// The row of a table-of-contents hit: a section with its heading, a leaf with title, path and the
// text of its lifecycle status. A plain current leaf shows no icon unless its operation is "new".
TSearchResultRow MakeTocResultRow(const TSearchItem& item, TVirtualTree* tree);
// The row of a study hit: study number and title, or "node-extension" and the section heading.
TSearchResultRow MakeStudyResultRow(const TSearchItem& item, TVirtualTree* tree);

class TSearchResults final {
public:
    std::vector<TSearchResultRow> TocRows;
    std::vector<TSearchResultRow> StudyRows;

    bool StudyListVisible() const { return m_studyVisible; }
    std::vector<TSearchResultRow>& VisibleRows() { return m_studyVisible ? StudyRows : TocRows; }
    const std::vector<TSearchResultRow>& VisibleRows() const { return m_studyVisible ? StudyRows : TocRows; }

    // "Search Results", followed by " [n]" after a finished search or a removal.
    QString Caption() const;

    // A search starts: its list is cleared and shown, the caption loses its count.
    void StartSearch(bool study);
    void Add(TSearchResultRow row);
    // The count appears only when the search ran to its end; rows found before a stop stay.
    void FinishSearch(bool completed);
    // Removes a row of the visible list; the caption counts what is left.
    void RemoveRow(int row);
    // Clears the visible list ("Remove All") or the table-of-contents list (the clear button); the
    // caption goes back to its plain text.
    void RemoveAll();
    void ClearTocRows();
    bool IsEmpty() const { return TocRows.empty() && StudyRows.empty(); }

    // Rows whose node is freed keep their texts but can no longer be located.
    void ForgetNode(const TVirtualNode* node);
    void ForgetTree(const TVirtualTree* tree);

    // The visible list as the report writers take it.
    TListViewData ExportData() const;

private:
    bool m_studyVisible = false;
    bool m_showCount = false;
};

enum class TSearchExportResult { Written, Failed, UnsupportedExtension, NothingToExport };
// Writes the visible list; the extension of fileName, in any letter case, picks the writer: ".html"
// HTML, ".txt" text, ".xlsx" or ".xls" a workbook (written as .xlsx: ".xls" gets an "x"). Any other
// extension writes nothing. writtenName receives the file actually written.
TSearchExportResult ExportSearchResults(const TSearchResults& results, const QString& fileName, const QString& title,
                                        QString* writtenName = nullptr, QString* error = nullptr);
// "Quellon Search Results yyyyMMddhhmm".
QString ProposedSearchExportName(const QDateTime& now);
