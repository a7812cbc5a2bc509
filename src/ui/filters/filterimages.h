#pragma once
// The filter toolbar's image list: module n shown (3n-3), hidden (3n-2), Module 2 partly shown
// while a preset applies (5), reverse selections (15), filter off (16) and on (17).

#include <QIcon>

namespace FilterImages {
constexpr int ModuleShown(int n) {
    return 3 * (n - 1);
}
constexpr int ModuleHidden(int n) {
    return 3 * (n - 1) + 1;
}
constexpr int Module2Partial = 5;
constexpr int Reverse = 15;
constexpr int FilterOff = 16;
constexpr int FilterOn = 17;

// Drawn once per index; an index outside the list gives a null icon.
QIcon Image(int index);
} // namespace FilterImages
