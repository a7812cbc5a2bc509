#pragma once
// The tree image list: icons by their fixed index, drawn from our SVG set at any scale.

#include <QIcon>

namespace TreeIcons {
// Null icon for an index without a picture (or -1).
QIcon Icon(int index);
// Whether the set holds a picture for the index.
bool Has(int index);
// An SVG resource rendered at 16 px for 1x, 2x and 3x screens; null when it cannot be read.
QIcon FromSvg(const QString& resource);
} // namespace TreeIcons
