#pragma once
// Page arithmetic of the continuous PDF view: pages stacked top to bottom, centred, with a gap;
// everything in logical pixels of the scrolled content.

#include <QRect>
#include <QSize>
#include <QSizeF>
#include <vector>

enum class TPdfZoomMode { FitWidth, FitPage, Percent };

class TPdfLayout {
public:
    static constexpr int Margin = 16; // around the pages
    static constexpr int Gap = 12;    // between two pages
    static constexpr int MinPercent = 50;
    static constexpr int MaxPercent = 400;

    void SetPageSizes(std::vector<QSizeF> points);
    int PageCount() const { return int(m_points.size()); }
    QSizeF PagePoints(int page) const;

    // Logical pixels per point for a mode; `dpi` is the screen's logical dots per inch (100 %
    // shows a page at its printed size). Fit modes use the largest page so that every page fits.
    double Scale(TPdfZoomMode mode, int percent, QSize viewport, double dpi) const;
    // Zoom percentage that a scale amounts to.
    static double PercentOf(double scale, double dpi) { return scale * 72.0 / dpi * 100.0; }

    // Lays the pages out for `scale` in a view `viewportWidth` wide.
    void Update(double scale, int viewportWidth);
    double CurrentScale() const { return m_scale; }

    QRect PageRect(int page) const;
    QSize ContentSize() const { return m_content; }
    // The first page that reaches below content height `y` (the page seen at that height, or the
    // next one when `y` falls into a gap); the last page when `y` lies below all pages.
    int PageAt(int y) const;
    // Pages that meet the content band [y0, y1): first and last index, or {-1, -1}.
    std::pair<int, int> PagesIn(int y0, int y1) const;
    // Page under a content point, or -1.
    int PageUnder(QPoint contentPos) const;

    // Between content pixels and points of a page (origin at the page's top left).
    QPointF ToPoints(int page, QPointF contentPos) const;
    QRectF ToPoints(int page, const QRectF& contentRect) const;
    QRectF FromPoints(int page, const QRectF& pointsRect) const;

    // Tiles a page image of `deviceSize` pixels is rendered in: the whole page while it stays
    // below `wholePageLimit` pixels, else squares of `tileSide` (the last row and column shorter).
    static std::vector<QRect> Tiles(QSize deviceSize, qint64 wholePageLimit, int tileSide);

private:
    std::vector<QSizeF> m_points;
    std::vector<QRect> m_rects;
    QSizeF m_maxPoints;
    QSize m_content;
    double m_scale = 0;
};
