/*
 * Builds a fixed 500 by 270 frameless splash window centred on its screen. It shows splash.bmp
 * from the application folder when that loads, else a picture drawn in code: a gradient, a stack
 * of folders, the name and a version line taken from the language file. The picture is chosen once
 * in the constructor and painted to the widget's rect on each paint. The window's language strings
 * are applied again each time it is shown.
 */
#include "ui/app/splash.h"

#include "app/folders.h"
#include "app/langmodule.h"
#include "ui/app/formstrings.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

TFrmSplash::TFrmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("FrmSplash"));
    setFixedSize(500, 270);
    const QString custom = GetAppFolder() + QStringLiteral("splash.bmp");
    if (QFile::exists(custom))
        m_picture.load(custom);
    // A splash.bmp that exists but cannot be loaded leaves m_picture null, so it also falls back
    // to the built-in picture.
    if (m_picture.isNull())
        m_picture = BuiltInPicture();
    // Centring is skipped when the widget has no screen yet.
    if (QScreen* s = this->screen())
        move(s->geometry().center() - rect().center());
}

QPixmap TFrmSplash::BuiltInPicture() {
    QPixmap pm(500, 270);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 500, 270);
    bg.setColorAt(0, QColor(0x12, 0x3a, 0x5c));
    bg.setColorAt(1, QColor(0x1f, 0x7a, 0x8c));
    p.fillRect(pm.rect(), bg);
    // A stack of sequence folders, the dossier motif.
    for (int i = 0; i < 4; ++i) {
        QRectF r(40 + i * 14, 70 + i * 14, 120, 90);
        p.setPen(QPen(QColor(255, 255, 255, 200), 2));
        p.setBrush(QColor(255, 255, 255, 40 + i * 30));
        p.drawRoundedRect(r, 8, 8);
    }
    p.setPen(Qt::white);
    QFont title(QStringLiteral("DejaVu Sans"), 30, QFont::Bold);
    p.setFont(title);
    p.drawText(QRect(210, 80, 280, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quellon"));
    QFont sub(QStringLiteral("DejaVu Sans"), 12);
    p.setFont(sub);
    p.drawText(QRect(212, 130, 280, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("eCTD Viewer"));
    QFont small(QStringLiteral("DejaVu Sans"), 9);
    p.setFont(small);
    p.setPen(QColor(255, 255, 255, 190));
    // FormatMessage fills the pattern's %s with GetVersionString(). A language file without
    // str.splash.version uses the built-in pattern.
    p.drawText(QRect(212, 226, 270, 20), Qt::AlignLeft | Qt::AlignVCenter,
               FormatMessage(LangStrOr(QStringLiteral("str.splash.version"),
                                       QStringLiteral("Version %s · Tarnwick Technologies")),
                             {GetVersionString()}));
    return pm;
}

void TFrmSplash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The picture is stretched to the widget's rect; at the fixed size a 500 by 270 picture maps
    // one to one.
    p.drawPixmap(rect(), m_picture);
}

void TFrmSplash::showEvent(QShowEvent* event) {
    ChangeFormDisplayStrings(this, DmLang());
    QWidget::showEvent(event);
}
