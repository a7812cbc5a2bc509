/*
 * Turns command names and menu image indices into icons loaded from the SVG resources through
 * TreeIcons. Command keeps a process-wide cache keyed by name, so each path is loaded at most
 * once. Image maps a few menu image indices onto command names by going through Command.
 */
#include "ui/nav/menuicons.h"

#include "nav/popuprules.h"
#include "ui/app/treeicons.h"

#include <QHash>

namespace MenuIcons {

QIcon Command(const QString& name) {
    static QHash<QString, QIcon> cache;
    // The tree icons register the resource file both sets live in.
    TreeIcons::Has(0);
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return it.value();
    const QIcon icon = TreeIcons::FromSvg(QStringLiteral(":/icons/cmd/%1.svg").arg(name));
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
