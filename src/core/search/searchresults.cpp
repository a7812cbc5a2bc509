/*
 * Holds search hits as rows for the results list and writes them out. MakeTocResultRow and
 * MakeStudyResultRow turn a TSearchItem into a row. TSearchResults keeps TocRows and StudyRows
 * apart and edits whichever list VisibleRows returns. A search runs StartSearch, then Add for each
 * hit, then FinishSearch. The count appears in the caption only after a completed search or a
 * removal. ForgetNode and ForgetTree clear the node pointers of matching rows in both lists.
 */
#include "search/searchresults.h"

#include "app/langmodule.h"
#include "model/dmparse.h"
#include "model/lifecyclestatus.h"

#include <QFileInfo>
#include <algorithm>

// Path and status are filled only for leaves. A status of kLeafStatusNotComputed leaves StatusText
// empty and HasIcon false. Otherwise the icon shows for any non-current status, or for a current
// leaf whose operation is "new" in any case.
TSearchResultRow MakeTocResultRow(const TSearchItem& item, TVirtualTree* tree) {
    TSearchResultRow row;
    row.Node = item.Node;
    row.Tree = tree;
    row.Sequence = item.Sequence;
    row.Title = item.Text1;
    if (item.Type == ntLeaf) {
        row.Path = item.Path;
        row.Status = item.Status;
        if (item.Status != kLeafStatusNotComputed) {
            row.StatusText = TDmParse::GetLifecycleStatusText(item.Status);
            row.HasIcon = item.Status != LeafStatus::Current ||
                          item.Operation.compare(QLatin1String("new"), Qt::CaseInsensitive) == 0;
        }
    }
    return row;
}

// A section extension has no study number, so the fixed "node-extension" stands in the number
// column and its Text1 becomes the title.
TSearchResultRow MakeStudyResultRow(const TSearchItem& item, TVirtualTree* tree) {
    TSearchResultRow row;
    row.Node = item.Node;
    row.Tree = tree;
    if (item.StudyExtension) {
        row.StudyNumber = QStringLiteral("node-extension");
        row.Title = item.Text1;
    } else {
        row.StudyNumber = item.Text1;
        row.Title = item.Text2;
    }
    return row;
}

// For example, after a completed search with twelve visible rows, the caption reads "Search
// Results [12]".
QString TSearchResults::Caption() const {
    QString caption =
        LangStrOr(QStringLiteral("msg.searchthread.searchresult.caption"), QStringLiteral("Search Results"));
    if (m_showCount)
        caption += QStringLiteral(" [%1]").arg(VisibleRows().size());
    return caption;
}

// The count is hidden until FinishSearch(true), so an aborted search shows no total.
void TSearchResults::StartSearch(bool study) {
    m_studyVisible = study;
    m_showCount = false;
    VisibleRows().clear();
}

void TSearchResults::Add(TSearchResultRow row) {
    VisibleRows().push_back(std::move(row));
}

void TSearchResults::FinishSearch(bool completed) {
    m_showCount = completed;
}

// An out-of-range index is ignored. A real removal turns the count on, because the list has been
// edited by hand.
void TSearchResults::RemoveRow(int row) {
    auto& rows = VisibleRows();
    if (row < 0 || row >= int(rows.size()))
        return;
    rows.erase(rows.begin() + row);
    m_showCount = true;
}

void TSearchResults::RemoveAll() {
    VisibleRows().clear();
    m_showCount = false;
}

void TSearchResults::ClearTocRows() {
    TocRows.clear();
    m_showCount = false;
}

void TSearchResults::ForgetNode(const TVirtualNode* node) {
    for (auto* rows : {&TocRows, &StudyRows})
        for (TSearchResultRow& r : *rows)
            if (r.Node == node)
                r.Node = nullptr;
}

// Only Node is cleared; Tree is kept, so every row of that tree stays listed but can no longer
// reach its node.
void TSearchResults::ForgetTree(const TVirtualTree* tree) {
    for (auto* rows : {&TocRows, &StudyRows})
        for (TSearchResultRow& r : *rows)
            if (r.Tree == tree)
                r.Node = nullptr;
}

// Which list is exported follows m_studyVisible, not the visible list's contents. TOC rows begin
// with two unnamed, empty columns ahead of Sequence.
TListViewData TSearchResults::ExportData() const {
    TListViewData data;
    if (m_studyVisible) {
        data.Columns = {QStringLiteral("Study Number"), QStringLiteral("Title")};
        for (const TSearchResultRow& r : StudyRows)
            data.Rows.push_back({r.StudyNumber, {r.Title}});
    } else {
        data.Columns = {QString(),
                        QString(),
                        QStringLiteral("Sequence"),
                        QStringLiteral("Title"),
                        QStringLiteral("File Path"),
                        QStringLiteral("Lifecycle Status")};
        for (const TSearchResultRow& r : TocRows)
            data.Rows.push_back({QString(), {QString(), r.Sequence, r.Title, r.Path, r.StatusText}});
    }
    return data;
}

// An empty result is reported before the extension is looked at. The suffix is lower-cased, so
// "HTML" matches while "htm" is unsupported. An "xls" name is written as xlsx by appending "x",
// keeping the original case: "hits.XLS" becomes "hits.XLSx". writtenName is set for every
// supported format, even when writing fails.
TSearchExportResult ExportSearchResults(const TSearchResults& results, const QString& fileName, const QString& title,
                                        QString* writtenName, QString* error) {
    if (results.IsEmpty())
        return TSearchExportResult::NothingToExport;
    const QString extension = QFileInfo(fileName).suffix().toLower();
    const TListViewData data = results.ExportData();
    QString target = fileName;
    bool ok = false;
    if (extension == QLatin1String("html")) {
        ok = ExportListViewToHtml(target, data, title, error);
    } else if (extension == QLatin1String("txt")) {
        ok = ExportListViewToText(target, data, title, error);
    } else if (extension == QLatin1String("xlsx") || extension == QLatin1String("xls")) {
        if (extension == QLatin1String("xls"))
            target += QLatin1Char('x');
        ok = ExportListViewToExcel(target, data, title, error);
    } else {
        return TSearchExportResult::UnsupportedExtension;
    }
    if (writtenName)
        *writtenName = target;
    return ok ? TSearchExportResult::Written : TSearchExportResult::Failed;
}

// The timestamp has minute precision and no separators, so names sort by time.
QString ProposedSearchExportName(const QDateTime& now) {
    return QStringLiteral("Quellon Search Results ") + now.toString(QStringLiteral("yyyyMMddhhmm"));
}
