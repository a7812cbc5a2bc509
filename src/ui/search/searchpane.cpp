/*
 * Shows the rows held by a TSearchResults in two flat lists, one for table-of-contents hits and
 * one for study hits, and turns clicks, double-clicks and popup choices into signals that carry
 * the matching result row. The widgets keep no row data of their own: an item's top-level index in
 * its list is its index into TocRows or StudyRows. Every change to the rows must therefore be
 * mirrored in the same order, either wholesale by Reload or piecemeal by AppendRows and
 * RemoveSelected. Only the list named by the results' StudyListVisible is shown, and each of these
 * paths ends by emitting CaptionChanged.
 */
#include "ui/search/searchpane.h"

#include "app/langmodule.h"
#include "model/dmparse.h"
#include "ui/app/formstrings.h"
#include "ui/app/messages.h"
#include "ui/app/treeicons.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Builds a flat, single-selection list with a custom context menu and a clickable header; the
// widget never sorts itself, because header clicks are handed to the pane's own sort.
QTreeWidget* makeList(const char* name, int columns, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setColumnCount(columns);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->header()->setSectionsClickable(true);
    return list;
}

} // namespace

// The study list starts hidden, the Searching label and Stop button start hidden through
// SetSearching(false), and ChangeLanguage fills in every caption and header.
TSearchPane::TSearchPane(TSearchResults& results, QWidget* parent) : QWidget(parent), m_results(results) {
    setObjectName(QStringLiteral("tsSearchResults"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QHBoxLayout();
    m_searching = new QLabel(this);
    m_searching->setObjectName(QStringLiteral("lblSearching"));
    m_stop = new QPushButton(this);
    m_stop->setObjectName(QStringLiteral("btnStopSearch"));
    m_export = new QPushButton(this);
    m_export->setObjectName(QStringLiteral("btnExportSearch"));
    m_clear = new QPushButton(this);
    m_clear->setObjectName(QStringLiteral("btnClearSearch"));
    bar->addWidget(m_searching);
    bar->addWidget(m_stop);
    bar->addStretch();
    bar->addWidget(m_export);
    bar->addWidget(m_clear);
    layout->addLayout(bar);
    m_toc = makeList("lvSearchResult", 6, this);
    // Column 0 holds the status icon and column 1 is left empty by addItem; columns 2 to 5 take
    // the sequence, title, path and status text.
    m_toc->setColumnWidth(0, 28);
    m_toc->setColumnWidth(1, 6);
    m_toc->setColumnWidth(2, 70);
    m_toc->setColumnWidth(3, 320);
    m_toc->setColumnWidth(4, 320);
    m_study = makeList("lvSearchResultSTF", 2, this);
    m_study->setColumnWidth(0, 160);
    layout->addWidget(m_toc, 1);
    layout->addWidget(m_study, 1);
    m_study->hide();
    SetSearching(false);
    ChangeLanguage();

    connect(m_stop, &QPushButton::clicked, this, &TSearchPane::StopClicked);
    connect(m_export, &QPushButton::clicked, this, &TSearchPane::ExportClicked);
    connect(m_clear, &QPushButton::clicked, this, &TSearchPane::ClearWithConfirmation);
    // Both lists get the same handlers; the study flag captured for each list tells
    // LocateRequested which kind of row it carries.
    for (QTreeWidget* list : {m_toc, m_study}) {
        const bool study = list == m_study;
        connect(list, &QTreeWidget::itemClicked, this, [this, study](QTreeWidgetItem* item) {
            if (const TSearchResultRow* row = rowOf(item))
                Q_EMIT LocateRequested(*row, study);
        });
        connect(list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
            if (const TSearchResultRow* row = rowOf(item))
                Q_EMIT OpenRequested(*row);
        });
        connect(list, &QWidget::customContextMenuRequested, this,
                [this, list](const QPoint& pos) { showPopup(list, pos); });
        // sortBy receives only the column, so it sorts whichever rows the results report as
        // visible.
        connect(list->header(), &QHeaderView::sectionClicked, this, &TSearchPane::sortBy);
    }
}

// Follows the results' flag rather than the widgets' visibility.
QTreeWidget* TSearchPane::visibleList() const {
    return m_results.StudyListVisible() ? m_study : m_toc;
}

// Maps an item back to its row by the item's top-level index in its own list. A null item, an item
// outside any list, or an index past the end of the rows gives null, so the callers emit nothing.
const TSearchResultRow* TSearchPane::rowOf(QTreeWidgetItem* item) const {
    QTreeWidget* list = item ? item->treeWidget() : nullptr;
    if (!list)
        return nullptr;
    const auto& rows = list == m_study ? m_results.StudyRows : m_results.TocRows;
    const int index = list->indexOfTopLevelItem(item);
    return index >= 0 && index < int(rows.size()) ? &rows[size_t(index)] : nullptr;
}

// Study rows fill only the number and title. Table-of-contents rows fill columns 2 to 5, and get
// an icon only when HasIcon is set.
void TSearchPane::addItem(QTreeWidget* list, const TSearchResultRow& row, bool study) {
    auto* item = new QTreeWidgetItem(list);
    if (study) {
        item->setText(0, row.StudyNumber);
        item->setText(1, row.Title);
        return;
    }
    if (row.HasIcon)
        item->setIcon(0, TreeIcons::Icon(row.Status));
    item->setText(2, row.Sequence);
    item->setText(3, row.Title);
    item->setText(4, row.Path);
    item->setText(5, row.StatusText);
}

// Adds the rows from index first to the end, so first must equal the number of items already
// shown. For example, with 10 items shown and 4 new rows, first = 10 adds rows 10 to 13; any other
// value puts the list and the rows out of step, and rowOf then returns the wrong row.
void TSearchPane::AppendRows(bool study, int first) {
    QTreeWidget* list = study ? m_study : m_toc;
    const auto& rows = study ? m_results.StudyRows : m_results.TocRows;
    for (size_t i = size_t(first); i < rows.size(); ++i)
        addItem(list, rows[i], study);
    Q_EMIT CaptionChanged(m_results.Caption());
}

// Rebuilds both lists from scratch, then shows only the one that the results mark as visible.
void TSearchPane::Reload() {
    for (QTreeWidget* list : {m_toc, m_study}) {
        const bool study = list == m_study;
        list->clear();
        for (const TSearchResultRow& row : study ? m_results.StudyRows : m_results.TocRows)
            addItem(list, row, study);
    }
    m_toc->setVisible(!m_results.StudyListVisible());
    m_study->setVisible(m_results.StudyListVisible());
    Q_EMIT CaptionChanged(m_results.Caption());
}

void TSearchPane::SetSearching(bool searching) {
    m_searching->setVisible(searching);
    m_stop->setVisible(searching);
}

// A list can have a current item that is not selected; in that case this returns -1, just as it
// does when there is no current item.
int TSearchPane::SelectedRow() const {
    QTreeWidget* list = visibleList();
    return list->currentItem() && list->currentItem()->isSelected() ? list->indexOfTopLevelItem(list->currentItem())
                                                                    : -1;
}

void TSearchPane::RemoveSelected() {
    const int row = SelectedRow();
    if (row < 0)
        return;
    // The row is removed from the results first, and the item at the same index is then taken out
    // and deleted, so the indexes still line up.
    m_results.RemoveRow(row);
    delete visibleList()->takeTopLevelItem(row);
    Q_EMIT CaptionChanged(m_results.Caption());
}

void TSearchPane::RemoveAll() {
    m_results.RemoveAll();
    Reload();
}

void TSearchPane::ClearWithConfirmation() {
    const auto answer = ShowMessageBox(this, QMessageBox::Question,
                                       LangStrOr(QStringLiteral("msg.mainunit.confirm.clear.searchresult"),
                                                 QStringLiteral("Do you want to clear all search results?")),
                                       LangStrOr(QStringLiteral("str.confirm"), QStringLiteral("Confirm")),
                                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    // Any answer other than OK, including closing the box, leaves the results untouched.
    if (answer != QMessageBox::Ok)
        return;
    // Only the table-of-contents rows are cleared; Reload then rebuilds both lists from whatever
    // remains.
    m_results.ClearTocRows();
    Reload();
}

// A fresh menu is built for each request, and the chosen action is dispatched by its object name.
// A dismissed menu returns null and nothing happens.
void TSearchPane::showPopup(QTreeWidget* list, const QPoint& pos) {
    std::unique_ptr<QMenu> menu = MakePopup(list);
    QAction* chosen = menu->exec(list->viewport()->mapToGlobal(pos));
    if (!chosen)
        return;
    if (chosen->objectName() == QLatin1String("miSearchResultOpen")) {
        // Open works on this list's current item, while Remove works on the selection of the
        // visible list.
        if (const TSearchResultRow* row = rowOf(list->currentItem()))
            Q_EMIT OpenRequested(*row);
    } else if (chosen->objectName() == QLatin1String("miSearchResultRemove")) {
        RemoveSelected();
    } else if (chosen->objectName() == QLatin1String("miSearchResultRemoveAll")) {
        RemoveAll();
    }
}

std::unique_ptr<QMenu> TSearchPane::MakePopup(QTreeWidget* list) {
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("pmSearchResult"));
    // All three actions, Remove All included, are disabled unless the list has a selected current
    // item.
    const bool selected = list->currentItem() && list->currentItem()->isSelected();
    auto add = [&](const char* name, const char* text) {
        QAction* a =
            menu->addAction(FormStrOr(QStringLiteral("FrmMain"), QLatin1String(name), QString::fromUtf8(text)));
        a->setObjectName(QLatin1String(name));
        a->setEnabled(selected);
        return a;
    };
    // Open is hidden only in the study list, and only after SetStudyOpenVisible(false).
    add("miSearchResultOpen", "Open")->setVisible(list != m_study || m_studyOpenVisible);
    add("miSearchResultRemove", "Remove");
    add("miSearchResultRemoveAll", "Remove All");
    return menu;
}

// Each text is looked up under the FrmMain form by the widget's object name, with the English text
// as fallback. The header fallbacks list six and two titles separated by '|', which matches the
// column counts.
void TSearchPane::ChangeLanguage() {
    const QString form = QStringLiteral("FrmMain");
    auto caption = [&](QWidget* w, const char* fallback) {
        return FormStrOr(form, w->objectName(), QString::fromUtf8(fallback));
    };
    m_searching->setText(caption(m_searching, "Searching..."));
    m_stop->setText(caption(m_stop, "&Stop"));
    m_export->setText(caption(m_export, "Export"));
    m_clear->setText(caption(m_clear, "Clear"));
    auto headers = [&](QTreeWidget* list, const char* fallback) {
        list->setHeaderLabels(
            SplitLangList(FormStrOr(form, list->objectName(), QString::fromUtf8(fallback), QStringLiteral("Strings"))));
    };
    headers(m_toc, " | |Sequence|Title|File Path|Lifecycle Status");
    headers(m_study, "Study Number|Title");
    // Lifecycle status texts of the hits are worded by the language too.
    for (size_t i = 0; i < m_results.TocRows.size(); ++i) {
        TSearchResultRow& row = m_results.TocRows[i];
        if (row.StatusText.isEmpty())
            continue;
        row.StatusText = TDmParse::GetLifecycleStatusText(row.Status);
        if (QTreeWidgetItem* item = m_toc->topLevelItem(int(i)))
            item->setText(5, row.StatusText);
    }
    Q_EMIT CaptionChanged(m_results.Caption());
}

// Sorts an index permutation, comparing the cell texts from ExportData at the same indexes as the
// visible rows; stable_sort keeps equal rows in their previous order. The reordered rows replace
// the visible rows, and Reload redraws them.
void TSearchPane::sortBy(int column) {
    auto& rows = m_results.VisibleRows();
    const TListViewData data = m_results.ExportData();
    std::vector<size_t> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return CompareListItemsByColumn(data.Rows[a], data.Rows[b], column, m_sortAscending) < 0;
    });
    std::vector<TSearchResultRow> sorted;
    for (size_t i : order)
        sorted.push_back(rows[i]);
    rows = std::move(sorted);
    // The direction is shared by all columns and flips after every sort. For example, a click on
    // column 3 sorts ascending, and a following click on column 2 sorts descending.
    m_sortAscending = !m_sortAscending;
    Reload();
}
