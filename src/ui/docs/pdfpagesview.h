#pragma once
// The scrolled pages of a PDF: continuous vertical layout, tiles rendered in the background and
// kept in a bounded cache, zoom, word selection, link hover and clicks, find highlights.

#include "docs/pdfdocument.h"
#include "docs/pdffind.h"
#include "docs/pdfhistory.h"
#include "docs/pdfjobs.h"
#include "docs/pdflayout.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QTimer>
#include <map>
#include <memory>
#include <unordered_map>

class TPdfPagesView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TPdfPagesView(QWidget* parent = nullptr);
    ~TPdfPagesView() override;

    // Shows a document from its first page (nullptr: nothing); selection and find start over.
    void SetDocument(std::shared_ptr<TPdfDocument> doc);
    const std::shared_ptr<TPdfDocument>& Document() const { return m_doc; }
    int PageCount() const { return m_layout.PageCount(); }

    // The page at the top of the view (0-based), or the page last jumped to while the view has
    // not moved since (the last pages cannot always be scrolled to the top).
    int CurrentPage() const;
    // Scrolls to a page; `top` 0..1 is a place on the page, -1 its top edge.
    void GoTo(int page, double top = -1);
    TPdfPlace Place() const;
    void ShowPlace(const TPdfPlace& place);

    void SetZoom(TPdfZoomMode mode, int percent = 100);
    TPdfZoomMode ZoomMode() const { return m_zoomMode; }
    int ZoomPercent() const; // the effective percentage, also in the fit modes
    void ZoomIn() { ZoomStep(+1, QPoint(-1, -1)); }
    void ZoomOut() { ZoomStep(-1, QPoint(-1, -1)); }

    QString SelectedText() const;
    bool HasSelection() const { return !m_selected.empty(); }
    void ClearSelection();
    void CopySelection() const;

    // Find: a new text starts a background search from the current page; the same text again
    // moves to the next (or previous) match. An empty text clears the highlights.
    void Find(const QString& text, bool forward, bool caseSensitive = false);
    QString FindText() const { return m_findText; }
    int MatchCount() const { return m_find.Count(); }
    bool IsFindComplete() const { return m_findText.isEmpty() || m_find.IsComplete(); }
    TPdfMatch CurrentMatch() const { return m_match; }
    int CurrentMatchNumber() const; // 1-based place of the current match, 0 without one

    // Where a point of a page (in points) lies on the viewport, for the host and tests.
    QPoint ViewportPoint(int page, QPointF points) const;
    // Largest bytes kept for rendered tiles.
    static constexpr int TileCacheKB = 128 * 1024;

    // Rendering requests that have not been answered yet (tests wait for none).
    bool IsRendering() const;

Q_SIGNALS:
    void LinkActivated(const TPdfLinkTarget& target);
    void CurrentPageChanged(int page);
    void ZoomChanged();
    void FindChanged();
    void SelectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct TAnchor {
        int Page = -1;
        double Fx = 0; // point of the page as fractions of its size
        double Fy = 0;
        int Dx = 0; // and the pixels beyond the page (margin, gap)
        int Dy = 0;
        QPoint At; // viewport position it has to keep
    };

    QPoint Scroll() const;
    QPoint ToContent(QPoint viewportPos) const { return viewportPos + Scroll(); }
    TAnchor AnchorAt(QPoint viewportPos) const;
    void Relayout(const TAnchor& anchor);
    void ZoomStep(int steps, QPoint around);
    double Dpi() const;
    qreal DevicePixelRatio() const;
    int DeviceDpi100() const;
    QSize DevicePageSize(int page, int dpi100) const;

    void ScheduleRequests();
    void RequestVisibleTiles();
    void OnTileReady(const TPdfTileKey& key, const QImage& image);
    void PaintPage(QPainter& p, int page, const QRect& exposed);

    const std::vector<TPdfLinkArea>* LinksOf(int page, bool wait);
    const TPdfLinkArea* LinkAt(QPoint viewportPos, bool wait);
    const std::vector<TPdfWord>& WordsOf(int page);
    void UpdateSelection();
    void AutoScroll();
    void OnFoundOnPage(int page, const QList<QRectF>& rects);
    void TryPendingFind();
    void ShowMatch(const TPdfMatch& match);
    void NoteCurrentPage();

    std::shared_ptr<TPdfDocument> m_doc;
    TPdfJobs* m_jobs = nullptr;
    TPdfLayout m_layout;
    TPdfZoomMode m_zoomMode = TPdfZoomMode::FitWidth;
    int m_percent = 100;
    QTimer m_requestTimer;

    QCache<TPdfTileKey, QImage> m_tiles;
    QCache<int, QImage> m_previews; // the last whole-page image of a page, shown scaled meanwhile

    std::unordered_map<int, std::vector<TPdfLinkArea>> m_links;
    QCache<int, std::vector<TPdfWord>> m_words;
    const TPdfLinkArea* m_pressedLink = nullptr;
    int m_pressedLinkPage = -1;
    bool m_selecting = false;
    QPoint m_pressPos;                             // viewport
    QPoint m_bandStart;                            // content
    QRect m_band;                                  // content
    QPoint m_dragPos;                              // viewport, last mouse position while selecting
    QTimer m_autoScroll;                           // scrolls while the selection is dragged past an edge
    std::map<int, std::vector<QRectF>> m_selected; // page → boxes of the selected words
    QString m_selectedText;

    QString m_findText;
    bool m_findCaseSensitive = false;
    TPdfFindResults m_find;
    TPdfMatch m_match;
    TPdfMatch m_pendingFrom; // a step asked for before the pages it needs were searched
    bool m_pendingForward = true;

    int m_navPage = -1;
    int m_navScrollY = -1;
    int m_lastReportedPage = -1;
    int m_wheelZoomAccum = 0;
};
