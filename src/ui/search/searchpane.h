#pragma once
// The "Search Results" page of the main window's bottom pane: the table-of-contents and study
// result lists (one shown at a time), the Searching... label with its Stop button, Export and
// Clear. The rows are the core's (search/searchresults.h); this page only shows them.

#include "search/searchresults.h"

#include <QWidget>
#include <memory>

class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TSearchPane final : public QWidget {
    Q_OBJECT
public:
    explicit TSearchPane(TSearchResults& results, QWidget* parent = nullptr);

    QTreeWidget* TocList() const { return m_toc; }
    QTreeWidget* StudyList() const { return m_study; }
    QPushButton* StopButton() const { return m_stop; }
    QLabel* SearchingLabel() const { return m_searching; }
    QPushButton* ExportButton() const { return m_export; }

    // Shows the rows of the results again (after a search start, a batch, a removal).
    void Reload();
    void AppendRows(bool study, int first);
    void SetSearching(bool searching);
    // Selects row of the visible list (tests and keyboard users).
    int SelectedRow() const;
    // "Remove" / "Remove All" of the row popup, the Clear button (asks first).
    void RemoveSelected();
    void RemoveAll();
    void ClearWithConfirmation();
    // "Open" is hidden in the study list of these regions.
    void SetStudyOpenVisible(bool visible) { m_studyOpenVisible = visible; }
    // The row popup of list, enabled for its selected row.
    std::unique_ptr<QMenu> MakePopup(QTreeWidget* list);
    // Labels, buttons, column titles and the page caption in the current language.
    void ChangeLanguage();

Q_SIGNALS:
    void CaptionChanged(const QString& caption);
    void StopClicked();
    void ExportClicked();
    // A click locates the row's hit, a double-click or "Open" opens its document.
    void LocateRequested(const TSearchResultRow& row, bool study);
    void OpenRequested(const TSearchResultRow& row);

private:
    TSearchResults& m_results;
    QTreeWidget* m_toc = nullptr;
    QTreeWidget* m_study = nullptr;
    QLabel* m_searching = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_clear = nullptr;
    bool m_studyOpenVisible = true;
    bool m_sortAscending = true;

    QTreeWidget* visibleList() const;
    void addItem(QTreeWidget* list, const TSearchResultRow& row, bool study);
    void showPopup(QTreeWidget* list, const QPoint& pos);
    void sortBy(int column);
    const TSearchResultRow* rowOf(QTreeWidgetItem* item) const;
};
