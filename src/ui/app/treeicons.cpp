#include "ui/app/treeicons.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The resource lives in a static library, so it must be registered explicitly before use.
static void initIconResources() { Q_INIT_RESOURCE(icons); }

namespace {

QString resourceName(int index) { return QStringLiteral(":/icons/tree/%1.svg").arg(index); }

QIcon render(int index) { return TreeIcons::FromSvg(resourceName(index)); }

} // namespace

namespace TreeIcons {

// Rendered once at 1x, 2x and 3x so high-DPI screens get sharp pictures.
QIcon FromSvg(const QString& resource) {
    QSvgRenderer renderer(resource);
    if (!renderer.isValid())
        return {};
    QIcon icon;
    for (int scale : {1, 2, 3}) {
        QPixmap pm(16 * scale, 16 * scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        renderer.render(&p);
        p.end();
        pm.setDevicePixelRatio(scale);
        icon.addPixmap(pm);
    }
    return icon;
}

QIcon Icon(int index) {
    static QHash<int, QIcon> cache;
    if (index < 0)
        return {};
    auto it = cache.constFind(index);
    if (it != cache.constEnd())
        return it.value();
    const QIcon icon = Has(index) ? render(index) : QIcon();
    cache.insert(index, icon);
    return icon;
}

bool Has(int index) {
    static const bool registered = (initIconResources(), true);
    Q_UNUSED(registered);
    return index >= 0 && QFile::exists(resourceName(index));
}

} // namespace TreeIcons
