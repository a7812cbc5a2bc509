#pragma once
// Icons of menus and toolbars: our SVG command pictures, and the menu image list indices the
// command rules name.

#include <QIcon>
#include <QString>

namespace MenuIcons {
// The picture ":/icons/cmd/<name>.svg"; null when there is none.
QIcon Command(const QString& name);
// The icon of a menu image index (MenuImage); null for None and indices without a picture.
QIcon Image(int imageIndex);
} // namespace MenuIcons
