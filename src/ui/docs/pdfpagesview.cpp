#include "ui/docs/pdfpagesview.h"

#include "app/langmodule.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// A link's page as its tool tip names it.
QString pageText(int page) {
    // Callers pass a 1-based page number, which fills the %s of the translated text.
    return FormatMessage(LangStrOr(QStringLiteral("str.pdf.page"), QStringLiteral("Page %s")), {QString::number(page)});
}

// A page image up to this many device pixels renders in one piece; larger ones (high zoom on a
// high-density screen) render as tiles so that only what is seen costs memory.
constexpr qint64 WholePageLimit = 8 * 1024 * 1024;
constexpr int TileSide = 1024;
// Cache costs are in KB as CostKB counts them, so this allows about 48 MB of page previews.
constexpr int PreviewCacheKB = 48 * 1024;
// What a tab in the background keeps: about the pages it showed last, so that it comes back at once.
constexpr int HiddenPreviewCacheKB = 12 * 1024;
// ZoomStep moves through these percentages. A zoom between two entries goes to the next entry in
// the direction of the step.
constexpr int ZoomSteps[] = {50, 67, 75, 90, 100, 110, 125, 150, 175, 200, 250, 300, 400};

const QColor Backdrop(82, 86, 89);
const QColor SelectionFill(38, 120, 220, 80);
const QColor MatchFill(255, 200, 0, 90);
const QColor CurrentMatchFill(255, 120, 0, 100);
const QColor CurrentMatchLine(210, 90, 0);

// Every image counts at least 1 KB, so even tiny tiles count toward the cache limit.
int CostKB(const QImage& image) {
    return std::max(1, int(image.sizeInBytes() / 1024));
}

} // namespace

TPdfPagesView::TPdfPagesView(QWidget* parent) : QAbstractScrollArea(parent), m_jobs(new TPdfJobs(this)) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // A fixed vertical bar keeps the width steady, so fit-width cannot flip the bar on and off.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // paintEvent fills every exposed pixel with the backdrop first, so Qt need not clear the
    // viewport before painting.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_tiles.setMaxCost(TileCacheKB);
    m_previews.setMaxCost(PreviewCacheKB);
    // Word lists are inserted with a cost of 1 each, so this keeps the words of at most 64 pages.
    m_words.setMaxCost(64);
    // A zero interval on a single-shot timer runs RequestVisibleTiles once, after the events
    // already queued. A burst of scroll steps then leads to one request.
    m_requestTimer.setSingleShot(true);
    m_requestTimer.setInterval(0);
    connect(&m_requestTimer, &QTimer::timeout, this, &TPdfPagesView::RequestVisibleTiles);
    m_autoScroll.setInterval(30);
    connect(&m_autoScroll, &QTimer::timeout, this, &TPdfPagesView::AutoScroll);
    connect(m_jobs, &TPdfJobs::TileReady, this, &TPdfPagesView::OnTileReady);
    connect(m_jobs, &TPdfJobs::FoundOnPage, this, &TPdfPagesView::OnFoundOnPage);
    // Once the search has finished, a find step still waiting on unsearched pages can be settled,
    // so it is tried one last time.
    connect(m_jobs, &TPdfJobs::FindFinished, this, [this] {
        TryPendingFind();
        Q_EMIT FindChanged();
    });
}

TPdfPagesView::~TPdfPagesView() = default;

// Resets every per-document cache and state. Relayout gets an empty anchor because no old position
// applies, and the scroll bars are then zeroed by hand.
void TPdfPagesView::SetDocument(std::shared_ptr<TPdfDocument> doc) {
    m_doc = std::move(doc);
    m_jobs->SetDocument(m_doc);
    m_tiles.clear();
    m_previews.clear();
    m_links.clear();
    m_words.clear();
    // The pressed link points into m_links, which was just cleared, so it must be dropped as well.
    m_pressedLink = nullptr;
    m_selecting = false;
    m_band = QRect();
    m_selected.clear();
    m_selectedText.clear();
    m_findText.clear();
    m_find.Reset(0);
    m_match = TPdfMatch();
    m_pendingFrom = TPdfMatch();
    m_navPage = -1;
    m_lastReportedPage = -1;
    m_layout.SetPageSizes(m_doc ? m_doc->PageSizes() : std::vector<QSizeF>());
    Relayout(TAnchor());
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    viewport()->unsetCursor();
    viewport()->setToolTip(QString());
    viewport()->update();
    // m_lastReportedPage was reset to -1, so the new current page is reported unless it is also -1
    // (no document or no pages).
    NoteCurrentPage();
    Q_EMIT SelectionChanged();
    Q_EMIT FindChanged();
}

QPoint TPdfPagesView::Scroll() const {
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// The screen's logical DPI, kept between 72 and 288. Zoom percentages and fit scales are computed
// against it.
double TPdfPagesView::Dpi() const {
    return std::clamp(double(logicalDpiY()), 72.0, 288.0);
}

qreal TPdfPagesView::DevicePixelRatio() const {
    return std::max<qreal>(1.0, viewport()->devicePixelRatioF());
}

// Device pixels per inch times 100, as an integer that can key the tile cache exactly. With scale
// 1.0 and pixel ratio 2 it is 14400, and a 612-point-wide page becomes 612 × 144 / 72 = 1224
// device pixels wide.
int TPdfPagesView::DeviceDpi100() const {
    return int(std::lround(m_layout.CurrentScale() * 72.0 * DevicePixelRatio() * 100.0));
}

QSize TPdfPagesView::DevicePageSize(int page, int dpi100) const {
    const QSizeF pts = m_layout.PagePoints(page);
    const double f = dpi100 / 100.0 / 72.0;
    return QSize(std::max(1, int(std::lround(pts.width() * f))), std::max(1, int(std::lround(pts.height() * f))));
}

// ---- layout, scrolling, zoom ----

TPdfPagesView::TAnchor TPdfPagesView::AnchorAt(QPoint viewportPos) const {
    TAnchor a;
    a.At = viewportPos;
    const QPoint c = ToContent(viewportPos);
    a.Page = m_layout.PageAt(c.y());
    const QRect r = m_layout.PageRect(a.Page);
    // A point on no page gives an empty anchor. Relayout then sets no scroll value and only the
    // new scroll ranges clamp it.
    if (a.Page < 0 || r.isEmpty())
        return TAnchor();
    // Inside the page the point scales with it; what lies beyond (margin, gap) stays in pixels.
    a.Fx = std::clamp((c.x() - r.left()) / double(r.width()), 0.0, 1.0);
    a.Fy = std::clamp((c.y() - r.top()) / double(r.height()), 0.0, 1.0);
    // The remainder is what the clamped fraction cannot express. For a point 10 pixels left of the
    // page, Fx is 0 and Dx is -10, which stays -10 pixels at any zoom.
    a.Dx = c.x() - (r.left() + int(std::lround(a.Fx * r.width())));
    a.Dy = c.y() - (r.top() + int(std::lround(a.Fy * r.height())));
    return a;
}

void TPdfPagesView::Relayout(const TAnchor& anchor) {
    // If the view has not scrolled since GoTo or ShowPlace, the page asked for should stay current
    // after the relayout. Its recorded scroll value is moved to the new one below so CurrentPage
    // still recognises it.
    const bool keepNav = m_navPage >= 0 && verticalScrollBar()->value() == m_navScrollY;
    const double before = m_layout.CurrentScale();
    const QSize vp = viewport()->size();
    m_layout.Update(m_layout.Scale(m_zoomMode, m_percent, vp, Dpi()), vp.width());
    const QSize content = m_layout.ContentSize();
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - vp.width()));
    horizontalScrollBar()->setPageStep(vp.width());
    horizontalScrollBar()->setSingleStep(24);
    verticalScrollBar()->setRange(0, std::max(0, content.height() - vp.height()));
    // A page step leaves 40 pixels of the previous screen in view as context.
    verticalScrollBar()->setPageStep(std::max(1, vp.height() - 40));
    verticalScrollBar()->setSingleStep(32);
    if (anchor.Page >= 0) {
        const QRect r = m_layout.PageRect(anchor.Page);
        // Puts the anchored page point, at the new scale plus its pixel remainder, back under the
        // same viewport position.
        horizontalScrollBar()->setValue(r.left() + int(std::lround(anchor.Fx * r.width())) + anchor.Dx - anchor.At.x());
        verticalScrollBar()->setValue(r.top() + int(std::lround(anchor.Fy * r.height())) + anchor.Dy - anchor.At.y());
    }
    if (keepNav)
        m_navScrollY = verticalScrollBar()->value();
    viewport()->update();
    ScheduleRequests();
    NoteCurrentPage();
    // Adding 1 lets qFuzzyCompare handle a scale of zero, which it cannot compare directly.
    // ZoomChanged fires only when the scale really changed.
    if (!qFuzzyCompare(before + 1, m_layout.CurrentScale() + 1))
        Q_EMIT ZoomChanged();
}

void TPdfPagesView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Anchoring at the top centre keeps the top line of the view in place while the widget
    // resizes.
    Relayout(AnchorAt(QPoint(viewport()->width() / 2, 0)));
}

// Nothing is shifted by pixels: the whole viewport repaints from the new offset, and tiles for it
// are requested.
void TPdfPagesView::scrollContentsBy(int, int) {
    viewport()->update();
    ScheduleRequests();
    NoteCurrentPage();
}

int TPdfPagesView::CurrentPage() const {
    if (!m_doc || m_layout.PageCount() == 0)
        return -1;
    const int y = verticalScrollBar()->value();
    if (m_navPage >= 0 && y == m_navScrollY)
        return m_navPage;
    // A sliver of the previous page above the top edge does not make it the current one.
    return m_layout.PageAt(y + TPdfLayout::Gap);
}

void TPdfPagesView::NoteCurrentPage() {
    const int page = CurrentPage();
    if (page != m_lastReportedPage) {
        m_lastReportedPage = page;
        Q_EMIT CurrentPageChanged(page);
    }
}

void TPdfPagesView::GoTo(int page, double top) {
    if (!m_doc || m_layout.PageCount() == 0)
        return;
    page = std::clamp(page, 0, m_layout.PageCount() - 1);
    const QRect r = m_layout.PageRect(page);
    // The page top lands half a gap below the view's top edge. A top fraction is capped at 1, so
    // 0.5 on a 1000-pixel page scrolls 500 pixels into it.
    int y = r.top() - TPdfLayout::Gap / 2;
    if (top > 0)
        y += int(std::lround(std::min(top, 1.0) * r.height()));
    QScrollBar* bar = verticalScrollBar();
    y = std::clamp(y, bar->minimum(), bar->maximum());
    // Near the end the bar may not reach the page's top. Remembering the page with the clamped
    // value lets CurrentPage still answer the page asked for until the user scrolls.
    m_navPage = page;
    m_navScrollY = y;
    bar->setValue(y);
    NoteCurrentPage();
}

TPdfPlace TPdfPagesView::Place() const {
    TPdfPlace place;
    if (!m_doc)
        return place;
    place.File = m_doc->FilePath();
    place.Page = std::max(0, CurrentPage());
    const QRect r = m_layout.PageRect(place.Page);
    if (!r.isEmpty())
        place.Offset = (verticalScrollBar()->value() - r.top()) / double(r.height());
    place.X = horizontalScrollBar()->value();
    return place;
}

void TPdfPagesView::ShowPlace(const TPdfPlace& place) {
    if (!m_doc || m_layout.PageCount() == 0)
        return;
    const int page = std::clamp(place.Page, 0, m_layout.PageCount() - 1);
    const QRect r = m_layout.PageRect(page);
    QScrollBar* bar = verticalScrollBar();
    // The inverse of Place, without the half-gap GoTo adds. The result is recorded like GoTo's so
    // the restored page stays current.
    const int y = std::clamp(r.top() + int(std::lround(place.Offset * r.height())), bar->minimum(), bar->maximum());
    m_navPage = page;
    m_navScrollY = y;
    horizontalScrollBar()->setValue(place.X);
    bar->setValue(y);
    NoteCurrentPage();
}

void TPdfPagesView::SetZoom(TPdfZoomMode mode, int percent) {
    m_zoomMode = mode;
    m_percent = std::clamp(percent, TPdfLayout::MinPercent, TPdfLayout::MaxPercent);
    const double before = m_layout.CurrentScale();
    Relayout(AnchorAt(QPoint(viewport()->width() / 2, 0)));
    // The combo box shows the mode even when the scale happens to stay the same.
    if (qFuzzyCompare(before + 1, m_layout.CurrentScale() + 1))
        Q_EMIT ZoomChanged();
}

int TPdfPagesView::ZoomPercent() const {
    // In the fit modes the percent is derived from the scale the layout chose.
    if (m_zoomMode == TPdfZoomMode::Percent || m_layout.CurrentScale() <= 0)
        return m_percent;
    return int(std::lround(TPdfLayout::PercentOf(m_layout.CurrentScale(), Dpi())));
}

void TPdfPagesView::ZoomStep(int steps, QPoint around) {
    if (steps == 0)
        return;
    const int current = ZoomPercent();
    int target = current;
    if (steps > 0) {
        // upper_bound finds the first entry above the current zoom, so 100 and 105 both go up to
        // 110. lower_bound finds the first entry not below it, and the one before that is strictly
        // smaller, so 100 goes down to 90 and 105 to 100. Past either end of the table the zoom
        // goes to the layout's limit.
        const auto it = std::upper_bound(std::begin(ZoomSteps), std::end(ZoomSteps), current);
        target = it == std::end(ZoomSteps) ? TPdfLayout::MaxPercent : *it;
    } else {
        const auto it = std::lower_bound(std::begin(ZoomSteps), std::end(ZoomSteps), current);
        target = it == std::begin(ZoomSteps) ? TPdfLayout::MinPercent : *(it - 1);
    }
    // A point outside the viewport, such as one given by a caller without a mouse position, falls
    // back to the top centre.
    if (!QRect(QPoint(0, 0), viewport()->size()).contains(around))
        around = QPoint(viewport()->width() / 2, 0);
    m_zoomMode = TPdfZoomMode::Percent;
    m_percent = target;
    Relayout(AnchorAt(around));
    // Several steps are taken one at a time, each anchored at the same point, so each one moves
    // through the table.
    if (std::abs(steps) > 1)
        ZoomStep(steps > 0 ? steps - 1 : steps + 1, around);
}

void TPdfPagesView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Touchpads send many small steps; zoom once per notch's worth.
    m_wheelZoomAccum += event->angleDelta().y();
    const int steps = m_wheelZoomAccum / 120;
    m_wheelZoomAccum -= steps * 120;
    if (steps != 0)
        ZoomStep(steps, event->position().toPoint());
    event->accept();
}

void TPdfPagesView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Home:
        // Home and End with Ctrl or with no modifier jump to the start or end; with other
        // modifiers they fall through to the base class.
        if (event->modifiers() & Qt::ControlModifier || event->modifiers() == Qt::NoModifier) {
            GoTo(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier || event->modifiers() == Qt::NoModifier) {
            verticalScrollBar()->setValue(verticalScrollBar()->maximum());
            return;
        }
        break;
    case Qt::Key_Space:
        verticalScrollBar()->triggerAction(event->modifiers() & Qt::ShiftModifier ? QAbstractSlider::SliderPageStepSub
                                                                                  : QAbstractSlider::SliderPageStepAdd);
        return;
    case Qt::Key_Escape:
        if (HasSelection()) {
            ClearSelection();
            return;
        }
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// ---- rendering ----

void TPdfPagesView::hideEvent(QHideEvent* event) {
    QAbstractScrollArea::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimised. Hiding by
    // the application, as when another tab is shown, releases memory.
    if (event->spontaneous())
        return; // minimised: the window comes back as it was
    // Every open tab has a viewer; those not shown give their memory back.
    m_jobs->RequestTiles({});
    m_tiles.clear();
    // Lowering the limit makes the cache evict down to it. The previews kept are enough to paint
    // the tab at once when it returns.
    m_previews.setMaxCost(HiddenPreviewCacheKB);
}

void TPdfPagesView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    m_previews.setMaxCost(PreviewCacheKB);
    ScheduleRequests();
}

void TPdfPagesView::ScheduleRequests() {
    if (m_doc && !m_requestTimer.isActive())
        m_requestTimer.start();
}

bool TPdfPagesView::IsRendering() const {
    return m_requestTimer.isActive() || m_jobs->IsRendering();
}

void TPdfPagesView::RequestVisibleTiles() {
    if (!m_doc || m_layout.CurrentScale() <= 0)
        return;
    const int dpi100 = DeviceDpi100();
    const qreal dpr = DevicePixelRatio();
    const QRect view(Scroll(), viewport()->size());
    // What is seen first, then half a screen above and below so that scrolling finds it ready.
    const QRect around = view.adjusted(0, -view.height() / 2, 0, view.height() / 2);
    std::vector<TPdfTileKey> wanted;
    std::vector<TPdfTileKey> later;
    const auto [first, last] = m_layout.PagesIn(around.top(), around.bottom() + 1);
    for (int page = first; page >= 0 && page <= last; ++page) {
        const QRect r = m_layout.PageRect(page);
        for (const QRect& tile : TPdfLayout::Tiles(DevicePageSize(page, dpi100), WholePageLimit, TileSide)) {
            // The device-pixel tile is mapped to content pixels. Its size is rounded up so
            // neighbouring tiles overlap rather than leave a gap.
            const QRect logical(r.topLeft() + QPoint(int(tile.x() / dpr), int(tile.y() / dpr)),
                                QSize(int(std::ceil(tile.width() / dpr)), int(std::ceil(tile.height() / dpr))));
            const TPdfTileKey key{page, dpi100, tile};
            if (m_tiles.contains(key))
                continue;
            if (logical.intersects(view))
                wanted.push_back(key);
            else if (logical.intersects(around))
                later.push_back(key);
        }
    }
    wanted.insert(wanted.end(), later.begin(), later.end());
    m_jobs->RequestTiles(std::move(wanted));
}

void TPdfPagesView::OnTileReady(const TPdfTileKey& key, const QImage& image) {
    // Drops tiles rendered for an earlier zoom or screen pixel ratio, since their key would never
    // be asked for again.
    if (key.Dpi100 != DeviceDpi100())
        return;
    const qreal dpr = DevicePixelRatio();
    auto* stored = new QImage(image);
    // With the pixel ratio set, drawing the image at a point covers its logical size, not its
    // device size.
    stored->setDevicePixelRatio(dpr);
    const int cost = CostKB(*stored);
    // A tile that covers the whole page also becomes the page's preview. The preview cache gets
    // its own copy because each QCache deletes the objects it holds.
    if (key.Rect.topLeft() == QPoint(0, 0) && key.Rect.size() == DevicePageSize(key.Page, key.Dpi100))
        m_previews.insert(key.Page, new QImage(*stored), cost);
    m_tiles.insert(key, stored, cost);
    const QRect r = m_layout.PageRect(key.Page);
    const QRect logical(r.topLeft() + QPoint(int(key.Rect.x() / dpr), int(key.Rect.y() / dpr)),
                        QSize(int(std::ceil(key.Rect.width() / dpr)) + 1, int(std::ceil(key.Rect.height() / dpr)) + 1));
    viewport()->update(logical.translated(-Scroll()));
}

void TPdfPagesView::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    const QRect exposed = event->rect();
    p.fillRect(exposed, Backdrop);
    if (!m_doc || m_layout.CurrentScale() <= 0)
        return;
    const QPoint s = Scroll();
    // The 8-pixel margin catches pages whose shadow, drawn up to 5 pixels outside the sheet,
    // reaches into the exposed area.
    const auto [first, last] = m_layout.PagesIn(s.y() + exposed.top() - 8, s.y() + exposed.bottom() + 8);
    for (int page = first; page >= 0 && page <= last; ++page)
        PaintPage(p, page, exposed);
    if (m_selecting && !m_band.isEmpty()) {
        p.setPen(QPen(QColor(38, 120, 220, 160), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        // The band is kept in content pixels and drawn in viewport pixels.
        p.drawRect(m_band.translated(-s).adjusted(0, 0, -1, -1));
    }
}

void TPdfPagesView::PaintPage(QPainter& p, int page, const QRect& exposed) {
    const QRect r = m_layout.PageRect(page).translated(-Scroll());
    // Soft shadow under the sheet.
    p.setPen(Qt::NoPen);
    p.fillRect(r.adjusted(-3, -1, 3, 5), QColor(0, 0, 0, 18));
    p.fillRect(r.adjusted(-2, -1, 2, 3), QColor(0, 0, 0, 30));
    p.fillRect(r.adjusted(-1, -1, 1, 1), QColor(0, 0, 0, 60));
    p.fillRect(r, Qt::white);

    const int dpi100 = DeviceDpi100();
    const qreal dpr = DevicePixelRatio();
    bool missing = false;
    std::vector<std::pair<QPointF, const QImage*>> ready;
    // Collects the cached tiles that touch the exposed area; any tile not cached marks the page as
    // incomplete.
    for (const QRect& tile : TPdfLayout::Tiles(DevicePageSize(page, dpi100), WholePageLimit, TileSide)) {
        const QRectF target(QPointF(r.topLeft()) + QPointF(tile.topLeft()) / dpr, QSizeF(tile.size()) / dpr);
        if (!target.intersects(QRectF(exposed)))
            continue;
        if (const QImage* image = m_tiles.object(TPdfTileKey{page, dpi100, tile}))
            ready.emplace_back(target.topLeft(), image);
        else
            missing = true;
    }
    p.save();
    p.setClipRect(r.intersected(exposed));
    // The scaled preview is drawn before the tiles, so every tile already rendered covers it
    // sharply.
    if (missing) {
        // Until the sharp tiles come, the last image of the page stands in, scaled.
        if (const QImage* preview = m_previews.object(page)) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(r), *preview);
        }
        ScheduleRequests();
    }
    for (const auto& [at, image] : ready)
        p.drawImage(at, *image);

    const QPointF pageOrigin = r.topLeft();
    const double scale = m_layout.CurrentScale();
    // Maps a rectangle in page points to viewport pixels: from the page's origin, times the layout
    // scale.
    auto toView = [&](const QRectF& pts) { return QRectF(pageOrigin + pts.topLeft() * scale, pts.size() * scale); };
    if (!m_findText.isEmpty()) {
        const QList<QRectF> matches = m_find.Rects(page);
        for (int i = 0; i < matches.size(); ++i) {
            const QRectF box = toView(matches[i]).adjusted(-1, -1, 1, 1);
            // The current match is outlined as well as filled; every other match is only filled.
            if (m_match.Page == page && m_match.Index == i) {
                p.setPen(QPen(CurrentMatchLine, 1));
                p.setBrush(CurrentMatchFill);
                p.drawRect(box);
            } else {
                p.fillRect(box, MatchFill);
            }
        }
    }
    const auto sel = m_selected.find(page);
    if (sel != m_selected.end()) {
        for (const QRectF& box : sel->second)
            p.fillRect(toView(box).adjusted(-0.5, -1, 0.5, 1), SelectionFill);
    }
    p.restore();
}

// ---- links and selection ----

const std::vector<TPdfLinkArea>* TPdfPagesView::LinksOf(int page, bool wait) {
    // Link areas are cached per page. With wait the lookup blocks until the document answers.
    // Without it a busy document yields nothing and nothing is cached, so the next hover asks
    // again.
    if (!m_doc || page < 0)
        return nullptr;
    const auto it = m_links.find(page);
    if (it != m_links.end())
        return &it->second;
    std::vector<TPdfLinkArea> links;
    if (wait)
        links = m_doc->Links(page);
    else if (!m_doc->TryLinks(page, &links))
        return nullptr; // the document is busy rendering; hovering asks again
    return &m_links.emplace(page, std::move(links)).first->second;
}

const TPdfLinkArea* TPdfPagesView::LinkAt(QPoint viewportPos, bool wait) {
    const QPoint c = ToContent(viewportPos);
    // Off any page the page is -1, and LinksOf then returns nothing.
    const int page = m_layout.PageUnder(c);
    const std::vector<TPdfLinkArea>* links = LinksOf(page, wait);
    if (!links)
        return nullptr;
    const QPointF pts = m_layout.ToPoints(page, QPointF(c));
    for (const TPdfLinkArea& link : *links)
        if (link.Area.contains(pts))
            return &link;
    return nullptr;
}

// Each page's words cost 1 in a cache of 64. A later insert may evict and delete a cached list, so
// callers that go on calling this keep a copy, as UpdateSelection does.
const std::vector<TPdfWord>& TPdfPagesView::WordsOf(int page) {
    if (std::vector<TPdfWord>* words = m_words.object(page))
        return *words;
    auto* words = new std::vector<TPdfWord>(m_doc->Words(page));
    m_words.insert(page, words, 1);
    return *words;
}

void TPdfPagesView::UpdateSelection() {
    m_selected.clear();
    QStringList parts;
    // The band is in content pixels. On each page it touches, the part of the band on that page is
    // turned into points and the words inside it are picked.
    const auto [first, last] = m_layout.PagesIn(m_band.top(), m_band.bottom() + 1);
    for (int page = first; page >= 0 && page <= last; ++page) {
        const QRect inPage = m_band.intersected(m_layout.PageRect(page));
        if (inPage.isEmpty())
            continue;
        const std::vector<TPdfWord> words = WordsOf(page);
        const std::vector<int> picked = PdfWordsIn(words, m_layout.ToPoints(page, QRectF(inPage)));
        if (picked.empty())
            continue;
        std::vector<QRectF>& boxes = m_selected[page];
        for (int i : picked)
            boxes.push_back(words[size_t(i)].Box);
        parts << PdfWordsText(words, picked);
    }
    // Each page's text is one part, and parts are joined with newlines.
    m_selectedText = parts.join(QLatin1Char('\n'));
    Q_EMIT SelectionChanged();
}

QString TPdfPagesView::SelectedText() const {
    return m_selectedText;
}

void TPdfPagesView::ClearSelection() {
    // With nothing selected and no band, nothing is repainted and no signal is sent.
    if (m_selected.empty() && m_band.isNull())
        return;
    m_selected.clear();
    m_selectedText.clear();
    m_band = QRect();
    viewport()->update();
    Q_EMIT SelectionChanged();
}

void TPdfPagesView::CopySelection() const {
    if (!m_selectedText.isEmpty())
        QApplication::clipboard()->setText(m_selectedText);
}

void TPdfPagesView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_doc) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_pressPos = event->position().toPoint();
    // The click waits for the link list, so a click on a link is not missed while the document is
    // busy rendering. A press elsewhere starts a new selection band at the press point.
    m_pressedLink = LinkAt(m_pressPos, true);
    if (!m_pressedLink) {
        ClearSelection();
        m_selecting = true;
        m_bandStart = ToContent(m_pressPos);
        m_band = QRect();
    }
    event->accept();
}

void TPdfPagesView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->buttons() & Qt::LeftButton) {
        if (m_pressedLink && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            // Dragging away from a link selects text instead of following it.
            m_pressedLink = nullptr;
            m_selecting = true;
            m_bandStart = ToContent(m_pressPos);
        }
        if (m_selecting) {
            m_dragPos = pos;
            m_band = QRect(m_bandStart, ToContent(pos)).normalized();
            UpdateSelection();
            viewport()->update();
            // Dragging past any viewport edge starts the timer so the view scrolls and the band
            // keeps growing; coming back inside stops it.
            const bool outside =
                pos.y() < 0 || pos.y() >= viewport()->height() || pos.x() < 0 || pos.x() >= viewport()->width();
            if (outside && !m_autoScroll.isActive())
                m_autoScroll.start();
            else if (!outside)
                m_autoScroll.stop();
        }
        event->accept();
        return;
    }
    // Hover never waits for the document, so the cursor and tip may lag while pages render.
    const TPdfLinkArea* link = m_doc ? LinkAt(pos, false) : nullptr;
    if (link) {
        viewport()->setCursor(Qt::PointingHandCursor);
        const TPdfLinkTarget& t = link->Target;
        QString tip = t.Target;
        // Internal links, and links with no target text, show the 1-based page or the named
        // destination. Other links show their target, plus the page on a second line when there is
        // one.
        if (t.Kind == TPdfLinkTarget::TKind::Internal || tip.isEmpty())
            tip = t.Page >= 0 ? pageText(t.Page + 1) : t.NamedDestination;
        else if (t.Page >= 0)
            tip += QLatin1Char('\n') + pageText(t.Page + 1);
        viewport()->setToolTip(tip);
    } else {
        viewport()->unsetCursor();
        viewport()->setToolTip(QString());
    }
}

void TPdfPagesView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    if (m_pressedLink) {
        // The target is copied and the pointer cleared before emitting. A handler may load another
        // document, which clears the link cache this pointer points into.
        const TPdfLinkTarget target = m_pressedLink->Target;
        m_pressedLink = nullptr;
        Q_EMIT LinkActivated(target);
    } else if (m_selecting) {
        m_selecting = false;
        m_autoScroll.stop();
        // A drag that picked no words leaves no band behind.
        if (m_selected.empty())
            m_band = QRect();
        viewport()->update();
    }
    event->accept();
}

void TPdfPagesView::AutoScroll() {
    if (!m_selecting) {
        m_autoScroll.stop();
        return;
    }
    // The further past the edge, the faster.
    auto speed = [](int beyond) { return std::clamp(beyond / 2, -60, 60) + (beyond < 0 ? -4 : 4); };
    const QSize vp = viewport()->size();
    if (m_dragPos.y() < 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + speed(m_dragPos.y()));
    else if (m_dragPos.y() >= vp.height())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + speed(m_dragPos.y() - vp.height()));
    if (m_dragPos.x() < 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + speed(m_dragPos.x()));
    else if (m_dragPos.x() >= vp.width())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + speed(m_dragPos.x() - vp.width()));
    // The band's end is recomputed from the last drag position after scrolling, so the selection
    // grows with the scrolled content.
    m_band = QRect(m_bandStart, ToContent(m_dragPos)).normalized();
    UpdateSelection();
    viewport()->update();
}

void TPdfPagesView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(LangStrOr(QStringLiteral("str.pdf.copy"), QStringLiteral("&Copy")), this, &TPdfPagesView::CopySelection);
    // The shortcut is shown in the menu only; keyPressEvent handles the actual key.
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(HasSelection());
    menu.addSeparator();
    menu.addAction(LangStrOr(QStringLiteral("str.pdf.menu.fit.width"), QStringLiteral("Fit &width")), this, [this] { SetZoom(TPdfZoomMode::FitWidth); });
    menu.addAction(LangStrOr(QStringLiteral("str.pdf.menu.fit.page"), QStringLiteral("Fit &page")), this, [this] { SetZoom(TPdfZoomMode::FitPage); });
    menu.exec(event->globalPos());
}

// ---- find ----

void TPdfPagesView::Find(const QString& text, bool forward, bool caseSensitive) {
    if (!m_doc)
        return;
    // Empty text ends the search, clears all matches and repaints without highlights.
    if (text.isEmpty()) {
        m_jobs->StopFind();
        m_findText.clear();
        m_find.Reset(0);
        m_match = TPdfMatch();
        m_pendingFrom = TPdfMatch();
        viewport()->update();
        Q_EMIT FindChanged();
        return;
    }
    // New text or case sensitivity restarts the background search from the current page. The step
    // waits as pending from the start of that page (index -1) until results can answer it.
    if (text != m_findText || caseSensitive != m_findCaseSensitive) {
        m_findText = text;
        m_findCaseSensitive = caseSensitive;
        m_find.Reset(PageCount());
        m_match = TPdfMatch();
        const int start = std::max(0, CurrentPage());
        m_pendingFrom = TPdfMatch{start, -1};
        m_pendingForward = forward;
        m_jobs->StartFind(text, caseSensitive, start);
        viewport()->update();
        Q_EMIT FindChanged();
        return;
    }
    // With unchanged text the step starts from the current match, or from the start of the current
    // page when there is none.
    m_pendingFrom = m_match.Page >= 0 ? m_match : TPdfMatch{std::max(0, CurrentPage()), -1};
    m_pendingForward = forward;
    TryPendingFind();
    Q_EMIT FindChanged();
}

void TPdfPagesView::OnFoundOnPage(int page, const QList<QRectF>& rects) {
    // Each searched page adds its matches, and a visible page repaints to show them. A pending
    // step may now be answerable.
    m_find.AddPage(page, rects);
    if (!rects.isEmpty()) {
        const QRect r = m_layout.PageRect(page).translated(-Scroll());
        if (r.intersects(viewport()->rect()))
            viewport()->update(r);
    }
    TryPendingFind();
    Q_EMIT FindChanged();
}

void TPdfPagesView::TryPendingFind() {
    if (m_pendingFrom.Page < 0)
        return;
    bool undecided = false;
    const std::optional<TPdfMatch> next = m_find.Step(m_pendingFrom, m_pendingForward, &undecided);
    // The step waits only when no match is found yet and some pages are still unsearched.
    // Otherwise it is settled, and with no match the current match stays as it was.
    if (!next && undecided && !m_find.IsComplete())
        return;
    m_pendingFrom = TPdfMatch();
    if (next) {
        m_match = *next;
        ShowMatch(m_match);
    }
}

int TPdfPagesView::CurrentMatchNumber() const {
    if (m_match.Page < 0)
        return 0;
    int number = 0;
    // Counts matches on earlier pages, then adds this one's 1-based index. With 3 matches on page
    // 0, 2 on page 1 and index 1 on page 2, the number is 3 + 2 + 2 = 7.
    for (int page = 0; page < m_match.Page; ++page)
        number += int(m_find.Rects(page).size());
    return number + m_match.Index + 1;
}

void TPdfPagesView::ShowMatch(const TPdfMatch& match) {
    const QRectF box = m_layout.FromPoints(match.Page, m_find.Rect(match));
    const QRect view(Scroll(), viewport()->size());
    // The view scrolls only when the match is not fully visible. It puts the match a third of the
    // way down, and moves sideways only when the match sticks out to the left or right.
    if (!view.contains(box.toAlignedRect())) {
        verticalScrollBar()->setValue(int(box.center().y()) - viewport()->height() / 3);
        if (box.left() < view.left() || box.right() > view.right())
            horizontalScrollBar()->setValue(int(box.center().x()) - viewport()->width() / 2);
    }
    viewport()->update();
}

QPoint TPdfPagesView::ViewportPoint(int page, QPointF points) const {
    // Maps a point on a page to viewport pixels through the layout, then subtracts the scroll
    // offset.
    return (m_layout.FromPoints(page, QRectF(points, QSizeF())).topLeft() - QPointF(Scroll())).toPoint();
}
