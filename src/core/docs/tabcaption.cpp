#include "docs/tabcaption.h"

#include <algorithm>

QString ShortenTabCaption(const QString& caption, int tabWidth, const std::function<int(const QString&)>& textWidth) {
    const int limit = tabWidth - kDocTabReservedWidth;
    if (textWidth(caption) < limit)
        return caption;
    // The longest start that still fits with the "..." after it: a start reaching the limit on its
    // own would push the dots under the buttons of the active tab, where they are cut off.
    const QString dots = QStringLiteral("...");
    QString taken;
    for (const QChar c : caption) {
        if (textWidth(taken + c + dots) > limit)
            break;
        taken += c;
    }
    return taken + dots;
}

QRect TabTextRect(const QRect& tab, bool active, bool hasStatus, bool hasImage) {
    const int top = tab.top() + (active ? 6 : 4);
    int left = tab.left() + 4;
    if (hasStatus)
        left += kDocTabImageSize + 2;
    if (hasImage)
        left += kDocTabImageSize + 4;
    // The active tab carries the back and forward buttons before its close image.
    const int right = tab.right() - (active ? 62 : 20);
    return QRect(QPoint(left, top), QPoint(std::max(left, right), top + kDocTabImageSize - 1));
}

bool IsInTabCloseZone(const QRect& tab, const QPoint& pos) {
    return tab.contains(pos) && pos.x() >= tab.right() - 14 && pos.y() > 2;
}

bool TabHasCloseImage(const QString& caption, const QString& alwaysShowed) {
    return alwaysShowed.isEmpty() || !caption.contains(alwaysShowed);
}

TTabTextRole TabTextRole(bool active, int statusTag) {
    if (!active)
        return TTabTextRole::Gray;
    return statusTag == 6 || statusTag == 16 ? TTabTextRole::Red : TTabTextRole::Normal;
}

QPoint BackButtonPos(const QRect& activeTab) { return {activeTab.right() - 58, activeTab.top() + 3}; }

QPoint ForwardButtonPos(const QRect& activeTab) { return {activeTab.right() - 38, activeTab.top() + 3}; }
