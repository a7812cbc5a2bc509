#include "ui/nav/menuicons.h"

#include "nav/popuprules.h"
#include "ui/app/treeicons.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace MenuIcons {

QIcon Command(const QString& name) {
    static QHash<QString, QIcon> cache;
    // The tree icons register the resource file both sets live in.
    TreeIcons::Has(0);
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return it.value();
    QIcon icon;
    QSvgRenderer renderer(QStringLiteral(":/icons/cmd/%1.svg").arg(name));
    if (renderer.isValid()) {
        for (int scale : {1, 2, 3}) {
            QPixmap pm(16 * scale, 16 * scale);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            renderer.render(&p);
            p.end();
            pm.setDevicePixelRatio(scale);
            icon.addPixmap(pm);
        }
    }
    cache.insert(name, icon);
    return icon;
}

QIcon Image(int imageIndex) {
    switch (imageIndex) {
    case MenuImage::Properties:
        return Command(QStringLiteral("properties"));
    case MenuImage::ToCumulativeView:
    case MenuImage::ToCumulativeButton:
        return Command(QStringLiteral("view-cumulative"));
    case MenuImage::ToCurrentView:
    case MenuImage::ToCurrentButton:
        return Command(QStringLiteral("view-current"));
    default:
        return {};
    }
}

} // namespace MenuIcons
