/*
 * A narrow vertical bar widget with a restore button at its top and, below that, the caption
 * painted turned a quarter clockwise. The caption is kept in m_caption and also serves as the
 * tooltip of both the bar and the button. sizeHint and paintEvent both measure from the button's
 * size. A click on the bar and a click on the button raise separate signals.
 */
#include "ui/nav/thinbar.h"

#include "ui/nav/menuicons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TThinBar::TThinBar(const QString& caption, QWidget* parent) : QWidget(parent), m_caption(caption) {
    m_restore = new QToolButton(this);
    m_restore->setObjectName(QStringLiteral("btnRestore"));
    m_restore->setAutoRaise(true);
    m_restore->setIcon(MenuIcons::Command(QStringLiteral("pane-restore")));
    m_restore->setToolTip(caption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 2, 1, 2);
    layout->addWidget(m_restore, 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addStretch(1);
    setCursor(Qt::PointingHandCursor);
    // The bar shows a pointing hand while the button keeps the arrow, so the two click targets
    // look different.
    m_restore->setCursor(Qt::ArrowCursor);
    setToolTip(caption);
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    connect(m_restore, &QToolButton::clicked, this, &TThinBar::RestoreClicked);
}

void TThinBar::SetCaption(const QString& caption) {
    m_caption = caption;
    m_restore->setToolTip(caption);
    setToolTip(caption);
    update();
}

QSize TThinBar::sizeHint() const {
    // Width is the turned caption's line height plus 8 or the button's width plus 2, whichever is
    // larger; height stacks the button, the caption's length and 16 pixels. With a 14-pixel font
    // and a 24-pixel button, the width is max(22, 26) = 26.
    const int width = std::max(fontMetrics().height() + 8, m_restore->sizeHint().width() + 2);
    return {width, m_restore->sizeHint().height() + fontMetrics().horizontalAdvance(m_caption) + 16};
}

void TThinBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(width() - 1, 0, width() - 1, height());
    // Read from top to bottom, starting below the button: x runs down the bar after the turn.
    const int top = m_restore->geometry().bottom() + 8;
    p.setPen(palette().color(QPalette::WindowText));
    // After moving to the right edge and turning 90 degrees, x runs down the bar and y runs
    // leftward, so the text rect starts at top along the bar and spans the full width across it.
    p.translate(width(), 0);
    p.rotate(90);
    p.drawText(QRect(top, 0, height() - top, width()), Qt::AlignLeft | Qt::AlignVCenter, m_caption);
}

void TThinBar::mouseReleaseEvent(QMouseEvent* event) {
    // Emits Clicked only when the left button is released still inside the bar, so a press dragged
    // off the bar does nothing; a click on the restore button is taken by the button and raises
    // RestoreClicked instead.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT Clicked();
    QWidget::mouseReleaseEvent(event);
}
