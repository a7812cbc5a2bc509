/*
 * Draws the filter toolbar's icons with QPainter on transparent square pixmaps and hands them out
 * through FilterImages::Image, which keeps one QIcon per index in a function-level static hash.
 * Indexes 0 to 14 encode a module number and a display state as index / 3 + 1 and index % 3; the
 * remaining indexes are compared against the header's Reverse, FilterOff and FilterOn constants.
 */
#include "ui/filters/filterimages.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Edge length of every canvas; the 2-pixel tile inset and all the hard-coded line and path
// coordinates below assume 32.
constexpr int kSize = 32;

// Each image starts fully transparent so only the drawn shapes show against the toolbar.
QPixmap canvas() {
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    return pm;
}

// A module badge: its number on a coloured tile; hidden modules are pale and struck through,
// a partly shown one is half pale.
QPixmap moduleImage(int module, int state) {
    // Indexed by module - 1, so module must be 1 to 5; Image only calls this with index < 15,
    // which gives modules 1 to 5.
    static const QColor colours[] = {QColor(0x2e, 0x6d, 0xb4), QColor(0x6a, 0x4c, 0x9c), QColor(0x1f, 0x8a, 0x70),
                                     QColor(0xc0, 0x7a, 0x12), QColor(0xb8, 0x3b, 0x3b)};
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(2, 2, kSize - 4, kSize - 4);
    const QColor base = colours[module - 1];
    const QColor pale = QColor(0xc8, 0xc8, 0xc8);
    p.setPen(Qt::NoPen);
    // Partly shown: the whole tile is painted pale first, then the same rounded shape is painted
    // in the module colour, clipped to the left half (width (32 - 4) / 2 = 14). The result is a
    // left half in colour and a right half pale.
    if (state == 2) {
        p.setBrush(pale);
        p.drawRoundedRect(tile, 5, 5);
        QPainterPath half;
        half.addRoundedRect(tile, 5, 5);
        p.setClipRect(QRectF(2, 2, (kSize - 4) / 2.0, kSize - 4));
        p.setBrush(base);
        p.drawPath(half);
        // Clipping is switched off so the number drawn next is not cut in half.
        p.setClipping(false);
    } else {
        p.setBrush(state == 0 ? base : pale);
        p.drawRoundedRect(tile, 5, 5);
    }
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(18);
    p.setFont(f);
    // A hidden module gets grey text on its pale tile; shown and partly shown modules get white
    // text.
    p.setPen(state == 1 ? QColor(0x80, 0x80, 0x80) : QColor(Qt::white));
    p.drawText(tile, Qt::AlignCenter, QString::number(module));
    // The strike runs from the bottom-left corner to the top-right corner, 6 pixels in from the
    // edges, over the number.
    if (state == 1) {
        p.setPen(QPen(QColor(0xb0, 0x20, 0x20), 3));
        p.drawLine(QPointF(6, kSize - 6), QPointF(kSize - 6, 6));
    }
    return pm;
}

// A funnel, grey when no filter applies and orange with a dot when one does.
QPixmap funnelImage(bool on) {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath funnel;
    funnel.moveTo(4, 5);
    funnel.lineTo(28, 5);
    funnel.lineTo(18, 17);
    funnel.lineTo(18, 27);
    funnel.lineTo(14, 29);
    funnel.lineTo(14, 17);
    funnel.closeSubpath();
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    p.setBrush(on ? QColor(0xf0, 0x8c, 0x00) : QColor(0xd8, 0xd8, 0xd8));
    p.drawPath(funnel);
    if (on) {
        p.setBrush(QColor(0xc0, 0x10, 0x10));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(25, 24), 5, 5);
    }
    return pm;
}

// Two opposite arrows.
QPixmap reverseImage() {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(5, 11), QPointF(26, 11));
    p.drawLine(QPointF(21, 6), QPointF(26, 11));
    p.drawLine(QPointF(21, 16), QPointF(26, 11));
    p.drawLine(QPointF(27, 22), QPointF(6, 22));
    p.drawLine(QPointF(11, 17), QPointF(6, 22));
    p.drawLine(QPointF(11, 27), QPointF(6, 22));
    return pm;
}

} // namespace

QIcon FilterImages::Image(int index) {
    static QHash<int, QIcon> cache;
    if (const auto it = cache.constFind(index); it != cache.constEnd())
        return *it;
    QIcon icon;
    // Example: index 7 gives module 7 / 3 + 1 = 3 and state 7 % 3 = 1, so module 3 hidden; index 5
    // gives module 2, state 2.
    if (index >= 0 && index < 15) {
        const int module = index / 3 + 1;
        const int state = index % 3; // 0 shown, 1 hidden, 2 partly shown
        // Only module 2 has a partly shown image, so indexes 2, 8, 11 and 14 leave the icon null.
        if (state != 2 || module == 2)
            icon = QIcon(moduleImage(module, state));
    } else if (index == Reverse) {
        icon = QIcon(reverseImage());
    } else if (index == FilterOff || index == FilterOn) {
        icon = QIcon(funnelImage(index == FilterOn));
    }
    // Null icons are cached as well, so an index without an image is looked up only once.
    cache.insert(index, icon);
    return icon;
}
