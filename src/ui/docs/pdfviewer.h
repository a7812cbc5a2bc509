#pragma once
// PDF document tab: pages in a continuous view with a small toolbar (page, zoom, find, outline).
// Links to other files are reported through LinkRequested and never followed here; the document
// area decides, and calls NavigateTo when the file is to be shown in this tab.

#include "docs/pdffind.h"
#include "docs/pdfhistory.h"
#include "docs/pdflayout.h"
#include "ui/docs/docviewer.h"

#include <QPointF>
#include <memory>
#include <vector>

class QComboBox;
class QIntValidator;
class QLabel;
class QLineEdit;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TPdfDocument;
class TPdfPagesView;
struct TPdfLinkTarget;
struct TPdfOutlineEntry;

class TPdfViewer final : public TDocViewer {
    Q_OBJECT
public:
    explicit TPdfViewer(QWidget* parent = nullptr);
    ~TPdfViewer() override;

    bool OpenFile(const QString& path) override;
    bool CanShowInPlace(const QString& path) const override;
    bool NavigateTo(const QString& path, int page = -1, const QString& namedDestination = QString()) override;
    bool CanGoBack() const override;
    bool CanGoForward() const override;
    void GoBack() override;
    void GoForward() override;

    int PageCount() const;
    int CurrentPage() const; // 0-based, -1 without a document
    void GoToPage(int page);

    void SetZoom(TPdfZoomMode mode, int percent = 100);
    TPdfZoomMode ZoomMode() const;
    int ZoomPercent() const;

    QString SelectedText() const;
    void CopySelection() const;

    // A new text starts a search from the current page and shows the first match; the same text
    // again moves to the next or previous match. Matches arrive in the background.
    void Find(const QString& text, bool forward = true, bool caseSensitive = false);
    void FindNext();
    void FindPrevious();
    int MatchCount() const;
    bool IsFindComplete() const;
    TPdfMatch CurrentMatch() const;

    void SetOutlineVisible(bool visible);
    // Re-words the tool bar for the current language.
    void ChangeLanguage();
    bool IsOutlineVisible() const;
    // Titles of the outline entries in display order, indented by two spaces per level.
    QStringList OutlineTitles() const;
    void ActivateOutlineEntry(int row); // row in OutlineTitles()

    // The scrolled page area (mouse input goes to its viewport) and where a point of a page, in
    // points from its top left, lies on that viewport.
    TPdfPagesView* PagesView() const { return m_view; }
    QPoint ViewportPoint(int page, QPointF points) const;
    bool IsRendering() const;

private:
    std::shared_ptr<TPdfDocument> Load(const QString& path);
    void Install(std::shared_ptr<TPdfDocument> doc);
    void ShowTarget(int page, double top, const QString& namedDestination);
    void FollowLink(const TPdfLinkTarget& target);
    bool ShowHistoryPlace(const TPdfPlace& place);

    void BuildToolBar();
    void UpdatePageField(int page);
    void UpdateZoomCombo();
    void UpdateFindStatus();
    void ApplyZoomText(const QString& text);
    void FillOutline();
    void AddOutlineItems(const std::vector<TPdfOutlineEntry>& entries, QTreeWidgetItem* parent);
    void OnOutlineItem(QTreeWidgetItem* item);

    TPdfPagesView* m_view = nullptr;
    QToolBar* m_toolBar = nullptr;
    QSplitter* m_splitter = nullptr;
    QTreeWidget* m_outline = nullptr;
    QToolButton* m_outlineButton = nullptr;
    QLineEdit* m_pageEdit = nullptr;
    QIntValidator* m_pageValidator = nullptr;
    QLabel* m_pageCountLabel = nullptr;
    QComboBox* m_zoomCombo = nullptr;
    QLineEdit* m_findEdit = nullptr;
    QLabel* m_findStatus = nullptr;
    QTimer* m_findTimer = nullptr;

    TPdfHistory m_history;
    bool m_outlineFilled = false;
    std::vector<TPdfLinkTarget> m_outlineTargets;
};
