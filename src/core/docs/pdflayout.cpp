/*
 * Computes the continuous view's geometry. SetPageSizes stores page sizes in points and clears the
 * layout, Scale turns a zoom mode into pixels per point, and Update places each page at a scale;
 * only after Update do the lookups and point conversions give results. Page rects have increasing
 * tops in index order, which the binary searches rely on.
 */
#include "docs/pdflayout.h"

#include <QPointF>
#include <QRectF>
#include <algorithm>
#include <cmath>

void TPdfLayout::SetPageSizes(std::vector<QSizeF> points) {
    m_points = std::move(points);
    m_maxPoints = QSizeF();
    for (QSizeF& s : m_points) {
        // A page without a usable box still gets a place (poppler reports 0 x 0 for broken ones).
        if (!(s.width() > 1) || !(s.height() > 1))
            s = QSizeF(612, 792);
        m_maxPoints = m_maxPoints.expandedTo(s);
    }
    m_rects.clear();
    m_content = QSize();
    m_scale = 0;
}

QSizeF TPdfLayout::PagePoints(int page) const {
    return page >= 0 && page < PageCount() ? m_points[size_t(page)] : QSizeF();
}

double TPdfLayout::Scale(TPdfZoomMode mode, int percent, QSize viewport, double dpi) const {
    const double minScale = dpi / 72.0 * MinPercent / 100.0;
    const double maxScale = dpi / 72.0 * MaxPercent / 100.0;
    // Example: at 96 dpi and 100 %, scale = 96 / 72 = 1.333.
    double scale = dpi / 72.0 * std::clamp(percent, MinPercent, MaxPercent) / 100.0;
    if (mode != TPdfZoomMode::Percent && !m_maxPoints.isEmpty()) {
        const double w = std::max(1, viewport.width() - 2 * Margin);
        scale = w / m_maxPoints.width();
        if (mode == TPdfZoomMode::FitPage) {
            const double h = std::max(1, viewport.height() - 2 * Margin);
            scale = std::min(scale, h / m_maxPoints.height());
        }
        // Fit modes may go below the percentage range on a narrow window, never above it.
        scale = std::min(scale, maxScale);
        // The floor is a quarter of the 50 % scale: at 96 dpi, 0.667 / 4 = 0.167 pixels per point.
        scale = std::max(scale, minScale / 4);
    }
    return scale;
}

void TPdfLayout::Update(double scale, int viewportWidth) {
    m_scale = scale;
    m_rects.resize(m_points.size());
    int widest = 0;
    for (size_t i = 0; i < m_points.size(); ++i) {
        const QSize size(std::max(1, int(std::lround(m_points[i].width() * scale))),
                         std::max(1, int(std::lround(m_points[i].height() * scale))));
        m_rects[i].setSize(size);
        widest = std::max(widest, size.width());
    }
    // Content is at least as wide as the viewport, and each page is centred in that width.
    const int width = std::max(viewportWidth, widest + 2 * Margin);
    int y = Margin;
    for (QRect& r : m_rects) {
        r.moveTo((width - r.width()) / 2, y);
        y += r.height() + Gap;
    }
    // Example: two pages 100 pixels high end with y = 16+100+12+100+12 = 240, so the content is
    // 240-12+16 = 244 high.
    m_content = QSize(width, m_rects.empty() ? 0 : y - Gap + Margin);
}

QRect TPdfLayout::PageRect(int page) const {
    return page >= 0 && page < int(m_rects.size()) ? m_rects[size_t(page)] : QRect();
}

int TPdfLayout::PageAt(int y) const {
    if (m_rects.empty())
        return -1;
    const auto it = std::upper_bound(m_rects.begin(), m_rects.end(), y,
                                     [](int v, const QRect& r) { return v < r.top() + r.height(); });
    return it == m_rects.end() ? int(m_rects.size()) - 1 : int(it - m_rects.begin());
}

std::pair<int, int> TPdfLayout::PagesIn(int y0, int y1) const {
    if (m_rects.empty() || y1 <= y0)
        return {-1, -1};
    const auto first = std::upper_bound(m_rects.begin(), m_rects.end(), y0,
                                        [](int v, const QRect& r) { return v < r.top() + r.height(); });
    const auto end =
        std::lower_bound(m_rects.begin(), m_rects.end(), y1, [](const QRect& r, int v) { return r.top() < v; });
    if (first >= end)
        return {-1, -1};
    return {int(first - m_rects.begin()), int(end - m_rects.begin()) - 1};
}

int TPdfLayout::PageUnder(QPoint contentPos) const {
    const int page = PageAt(contentPos.y());
    // PageAt gives a neighbouring page for points in gaps or margins; the containment test turns
    // them into -1.
    return page >= 0 && m_rects[size_t(page)].contains(contentPos) ? page : -1;
}

QPointF TPdfLayout::ToPoints(int page, QPointF contentPos) const {
    const QRect r = PageRect(page);
    if (r.isNull() || m_scale <= 0)
        return QPointF();
    return (contentPos - QPointF(r.topLeft())) / m_scale;
}

QRectF TPdfLayout::ToPoints(int page, const QRectF& contentRect) const {
    return QRectF(ToPoints(page, contentRect.topLeft()), ToPoints(page, contentRect.bottomRight()));
}

QRectF TPdfLayout::FromPoints(int page, const QRectF& pointsRect) const {
    const QRect r = PageRect(page);
    return QRectF(QPointF(r.topLeft()) + pointsRect.topLeft() * m_scale, pointsRect.size() * m_scale);
}

std::vector<QRect> TPdfLayout::Tiles(QSize deviceSize, qint64 wholePageLimit, int tileSide) {
    std::vector<QRect> tiles;
    if (deviceSize.isEmpty())
        return tiles;
    // The product is taken in qint64 so a large page image cannot overflow int before the
    // comparison.
    if (qint64(deviceSize.width()) * deviceSize.height() <= wholePageLimit || tileSide <= 0) {
        tiles.emplace_back(QPoint(0, 0), deviceSize);
        return tiles;
    }
    // Example: 1000 x 700 pixels with side 512 gives four tiles, the right column 488 and the
    // bottom row 188 pixels wide.
    for (int y = 0; y < deviceSize.height(); y += tileSide)
        for (int x = 0; x < deviceSize.width(); x += tileSide)
            tiles.emplace_back(x, y, std::min(tileSide, deviceSize.width() - x),
                               std::min(tileSide, deviceSize.height() - y));
    return tiles;
}
