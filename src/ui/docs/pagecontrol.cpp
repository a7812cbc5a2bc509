/*
 * Draws the document tab strip itself and joins it to a tab widget. TKvtzTabBar stores each tab's
 * status and file-type image indexes in that tab's own data list. It paints every tab at one fixed
 * size with those images, a shortened caption and a close box. A press and release on the close
 * box becomes TabImageClick without switching tabs. TKvtzPageControl installs the bar and owns
 * back and forward tool buttons that sit on the active tab's rectangle. It moves them again
 * whenever the bar reports Repositioned (resize or tab layout change) or the current tab changes,
 * and reports their clicks with the current tab index.
 */
#include "ui/docs/pagecontrol.h"

#include "docs/tabcaption.h"
#include "ui/app/treeicons.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolButton>

namespace {

constexpr int kTabHeight = 28;
constexpr int kImageSize = kDocTabImageSize;
constexpr int kCloseSize = 14;
// Per-tab data stored with the tab itself, so that moving or removing tabs keeps it right.
constexpr int kStatusRole = 0;
constexpr int kImageRole = 1;

// Returns the tab's data padded to two entries. A tab with no data gets status 0 and image -1, the
// "none" values; a list holding only a status gets -1 appended. The setters write the whole padded
// list back, so slot 0 is the status and slot 1 the image.
QVariantList tabFields(const QTabBar* bar, int index) {
    QVariantList d = bar->tabData(index).toList();
    while (d.size() < 2)
        d.append(d.isEmpty() ? QVariant(0) : QVariant(-1));
    return d;
}

// The close box: a cross in a rounded square; pressed and inactive variants.
void drawCloseImage(QPainter& p, const QRect& r, bool active, bool pressed) {
    // Saving and restoring keeps the antialiasing, pen and brush set here from leaking into the
    // rest of the tab's painting.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor frame = active ? QColor(0x9a, 0x3b, 0x3b) : QColor(0xa0, 0xa0, 0xa0);
    // Only an active tab's close box gets a filled square, darker while pressed. An inactive one
    // is just the gray cross.
    if (active) {
        p.setPen(Qt::NoPen);
        p.setBrush(pressed ? QColor(0xc0, 0x39, 0x2b) : QColor(0xf3, 0xdc, 0xdc));
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    QPen pen(active ? (pressed ? Qt::white : frame) : frame, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // The cross spans the box inset by 4 on each side. With the 16-pixel box paintTab passes
    // (kCloseSize + 2), that is an 8 by 8 cross.
    const QRectF c = QRectF(r).adjusted(4, 4, -4, -4);
    p.drawLine(c.topLeft(), c.bottomRight());
    p.drawLine(c.topRight(), c.bottomLeft());
    p.restore();
}

} // namespace

// Tabs keep their full size and scroll when they do not fit, instead of stretching or eliding.
// Mouse tracking delivers moves with no button held, which mouseMoveEvent uses to drop a stale
// close press.
TKvtzTabBar::TKvtzTabBar(QWidget* parent) : QTabBar(parent) {
    setObjectName(QStringLiteral("KvtzTabBar"));
    setMouseTracking(true);
    setExpanding(false);
    setElideMode(Qt::ElideNone);
    setUsesScrollButtons(true);
    setDrawBase(true);
}

// Only slot 0 changes; the image index in slot 1 is kept by the padded read.
void TKvtzTabBar::SetTabStatus(int index, int status) {
    QVariantList d = tabFields(this, index);
    d[kStatusRole] = status;
    setTabData(index, d);
    update();
}

int TKvtzTabBar::TabStatus(int index) const { return tabFields(this, index).at(kStatusRole).toInt(); }

void TKvtzTabBar::SetTabImageIndex(int index, int image) {
    QVariantList d = tabFields(this, index);
    d[kImageRole] = image;
    setTabData(index, d);
    update();
}

int TKvtzTabBar::TabImageIndex(int index) const { return tabFields(this, index).at(kImageRole).toInt(); }

// Every tab has the same size whatever its text, and the caption is shortened to fit when painted.
// The minimum equals the hint so the bar cannot squeeze tabs below it.
QSize TKvtzTabBar::tabSizeHint(int) const { return {kDocTabWidth, kTabHeight}; }

QSize TKvtzTabBar::minimumTabSizeHint(int index) const { return tabSizeHint(index); }

void TKvtzTabBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The base line under the strip, then inactive tabs, the active one last so it sits on top.
    p.fillRect(rect(), palette().window());
    // The base line runs along the bottom pixel row. The active tab's body is painted over it so
    // that tab looks joined to the page below.
    p.setPen(palette().mid().color());
    p.drawLine(0, height() - 1, width(), height() - 1);
    for (int i = 0; i < count(); ++i)
        if (i != currentIndex())
            paintTab(p, i);
    if (currentIndex() >= 0)
        paintTab(p, currentIndex());
}

void TKvtzTabBar::paintTab(QPainter& p, int index) const {
    const QRect r = tabRect(index);
    // Skips tabs scrolled out of the visible strip.
    if (!r.isValid() || !rect().intersects(r))
        return;
    const bool active = index == currentIndex();
    const int status = TabStatus(index);
    const int image = TabImageIndex(index);
    const int top = r.top();

    // Background: white for the active tab, button face for the others; a soft frame around.
    QRect body = r.adjusted(1, 2, -1, active ? 1 : -1);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The path runs 3 pixels below the body and the clip rectangle cuts that part off, so only the
    // top corners show rounded.
    path.addRoundedRect(QRectF(body).adjusted(0.5, 0.5, -0.5, 3), 4, 4);
    p.setClipRect(r.adjusted(0, 0, 0, active ? 1 : -1));
    p.fillPath(path, active ? QColor(Qt::white) : palette().button().color());
    p.setPen(palette().mid().color());
    p.drawPath(path);
    if (active) {
        // Accent line along the top of the active tab.
        p.setPen(QPen(palette().highlight().color(), 2));
        p.drawLine(QPointF(r.left() + 4, top + 3), QPointF(r.right() - 4, top + 3));
    }
    p.restore();

    // Images and text: active tab images at top + 6, text at top + 7; inactive ones 2 pixels higher.
    const int imgTop = top + (active ? 6 : 4);
    int x = r.left() + 4;
    // A status of 0 draws nothing and takes no room. Any other status moves the file-type image
    // right by the image size plus 2, even when its icon is null.
    if (status != 0) {
        const QIcon statusIcon = TreeIcons::Icon(status);
        if (!statusIcon.isNull())
            statusIcon.paint(&p, QRect(x, imgTop, kImageSize, kImageSize));
        x += kImageSize + 2;
    }
    if (image >= 0) {
        const QIcon fileIcon = TreeIcons::Icon(image);
        if (!fileIcon.isNull())
            fileIcon.paint(&p, QRect(x, imgTop, kImageSize, kImageSize));
    }

    QColor textColor = palette().windowText().color();
    // With the normal role, a tab with a status uses the palette's text colour and one without
    // uses plain black.
    switch (TabTextRole(active, status)) {
    case TTabTextRole::Gray:
        textColor = QColor(0x70, 0x70, 0x70);
        break;
    case TTabTextRole::Red:
        textColor = QColor(0xc0, 0x00, 0x00);
        break;
    case TTabTextRole::Normal:
        textColor = status != 0 ? palette().text().color() : QColor(Qt::black);
        break;
    }
    const QFontMetrics fm(font());
    // The caption is shortened to the tab width, measured with the bar's own font.
    const QString caption =
        ShortenTabCaption(tabText(index), r.width(), [&fm](const QString& s) { return fm.horizontalAdvance(s); });
    p.setPen(textColor);
    // The text rectangle depends on which images are present, so it starts after the images
    // actually drawn.
    p.drawText(TabTextRect(r, active, status != 0, image >= 0), Qt::AlignLeft | Qt::AlignVCenter, caption);

    // The close box sits 19 pixels in from the right edge, level with the images. It draws pressed
    // only on the tab whose box is held down.
    if (TabHasCloseImage(tabText(index), AlwaysShowedTabString)) {
        const QRect close(r.right() - 19, imgTop, kCloseSize + 2, kCloseSize + 2);
        drawCloseImage(p, close, active, m_closePressed && index == m_pressedTab);
    }
}

void TKvtzTabBar::mousePressEvent(QMouseEvent* event) {
    const int index = tabAt(event->pos());
    if (event->button() == Qt::LeftButton && index >= 0 && IsInTabCloseZone(tabRect(index), event->pos())) {
        // A press on a close image does not switch tabs; the release on the same image closes that tab.
        m_closePressed = true;
        m_pressedTab = index;
        update();
        return;
    }
    QTabBar::mousePressEvent(event);
}

void TKvtzTabBar::mouseReleaseEvent(QMouseEvent* event) {
    const int index = tabAt(event->pos());
    // The press state is cleared before anything is emitted, so a handler that removes tabs or
    // repaints sees no box held down.
    const bool wasPressed = m_closePressed;
    const int pressedTab = m_pressedTab;
    m_closePressed = false;
    m_pressedTab = -1;
    if (event->button() == Qt::LeftButton && wasPressed) {
        // The clicked tab closes, whether or not it is the active one.
        if (index >= 0 && index == pressedTab && IsInTabCloseZone(tabRect(index), event->pos()) &&
            TabHasCloseImage(tabText(index), AlwaysShowedTabString))
            Q_EMIT TabImageClick(index);
        update();
        return;
    }
    QTabBar::mouseReleaseEvent(event);
    update();
}

void TKvtzTabBar::mouseMoveEvent(QMouseEvent* event) {
    // A move with the left button no longer held means the close press ended without a release
    // reaching this bar. It is dropped so the box stops drawing pressed.
    if (m_closePressed && !(event->buttons() & Qt::LeftButton)) {
        m_closePressed = false;
        m_pressedTab = -1;
        update();
    }
    QTabBar::mouseMoveEvent(event);
}

// Accepting the event keeps QTabBar's own double-click handling from running; the owner decides
// what a double click means.
void TKvtzTabBar::mouseDoubleClickEvent(QMouseEvent* event) {
    Q_EMIT DoubleClicked(event->modifiers(), event->pos());
    event->accept();
}

// Repositioned is emitted after the base handling, so tabRect already reflects the new layout when
// placeButtons reads it.
void TKvtzTabBar::resizeEvent(QResizeEvent* event) {
    QTabBar::resizeEvent(event);
    Q_EMIT Repositioned();
}

void TKvtzTabBar::tabLayoutChange() {
    QTabBar::tabLayoutChange();
    Q_EMIT Repositioned();
}

TKvtzPageControl::TKvtzPageControl(QWidget* parent) : QTabWidget(parent) {
    setObjectName(QStringLiteral("pcContent"));
    // QTabWidget takes a replacement tab bar only before any tab is added, so this comes first in
    // the constructor.
    m_bar = new TKvtzTabBar(this);
    setTabBar(m_bar);
    setDocumentMode(true);
    // The buttons are children of the bar, so they move with it and can sit over a tab. They start
    // hidden and disabled until the owner turns them on.
    auto makeButton = [this](const char* name, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(m_bar);
        b->setObjectName(QLatin1String(name));
        b->setAutoRaise(true);
        b->setFixedSize(18, 18);
        b->setIconSize(QSize(12, 12));
        b->setIcon(style()->standardIcon(icon));
        b->setVisible(false);
        b->setEnabled(false);
        return b;
    };
    m_back = makeButton("btnBack", QStyle::SP_ArrowLeft);
    m_forward = makeButton("btnForward", QStyle::SP_ArrowRight);
    connect(m_back, &QToolButton::clicked, this, [this] { Q_EMIT BackButtonClick(currentIndex()); });
    connect(m_forward, &QToolButton::clicked, this, [this] { Q_EMIT ForwardButtonClick(currentIndex()); });
    connect(m_bar, &TKvtzTabBar::TabImageClick, this, &TKvtzPageControl::TabImageClick);
    connect(m_bar, &TKvtzTabBar::DoubleClicked, this, &TKvtzPageControl::DoubleClicked);
    connect(m_bar, &TKvtzTabBar::Repositioned, this, &TKvtzPageControl::placeButtons);
    // The buttons follow the active tab, so changing tabs moves them as well.
    connect(this, &QTabWidget::currentChanged, this, &TKvtzPageControl::placeButtons);
}

// With no tab the buttons stay where they were. Raising keeps them above the bar's other child
// widgets, such as its scroll buttons.
void TKvtzPageControl::placeButtons() {
    const int active = currentIndex();
    if (active < 0)
        return;
    const QRect r = m_bar->tabRect(active);
    m_back->move(BackButtonPos(r));
    m_forward->move(ForwardButtonPos(r));
    m_back->raise();
    m_forward->raise();
}

void TKvtzPageControl::SetBackButtonVisible(bool visible) {
    m_back->setVisible(visible);
    placeButtons();
}
void TKvtzPageControl::SetBackButtonEnabled(bool enabled) { m_back->setEnabled(enabled); }
void TKvtzPageControl::SetForwardButtonVisible(bool visible) {
    m_forward->setVisible(visible);
    placeButtons();
}
void TKvtzPageControl::SetForwardButtonEnabled(bool enabled) { m_forward->setEnabled(enabled); }
// isHidden reads the widget's own flag, so the answer holds even while the whole bar is not shown,
// when isVisible would be false.
bool TKvtzPageControl::BackButtonVisible() const { return !m_back->isHidden(); }
bool TKvtzPageControl::ForwardButtonVisible() const { return !m_forward->isHidden(); }
void TKvtzPageControl::SetBackButtonHint(const QString& hint) { m_back->setToolTip(hint); }
void TKvtzPageControl::SetForwardButtonHint(const QString& hint) { m_forward->setToolTip(hint); }
