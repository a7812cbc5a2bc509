#include "docs/tabcaption.h"

QString ShortenTabCaption(const QString& caption, int tabWidth, const std::function<int(const QString&)>& textWidth) {
    const int limit = tabWidth - kDocTabReservedWidth;
    if (textWidth(caption) < limit)
        return caption;
    // Characters are taken from the start until the taken text reaches the limit.
    QString taken;
    for (const QChar c : caption) {
        taken += c;
        if (textWidth(taken) >= limit)
            break;
    }
    return taken + QStringLiteral("...");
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
