#pragma once
// Layout rules of the document tab strip, kept apart from painting so they can be checked headlessly.

#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>

// Width of one document tab, and the room kept free on it for the images and the close box.
inline constexpr int kDocTabWidth = 281;
inline constexpr int kDocTabReservedWidth = 105;
// Size of the status and file-type images on a tab.
inline constexpr int kDocTabImageSize = 16;
inline constexpr const char* kAlwaysShowedTabString = "Validation Results";

// The caption as the tab shows it: whole when narrower than the tab width less the reserved room,
// otherwise the longest start that, followed by "...", stays within that limit.
QString ShortenTabCaption(const QString& caption, int tabWidth, const std::function<int(const QString&)>& textWidth);

// Where a tab draws its caption: after its images, before the buttons and close image. Never
// narrower than the caption limit, so a shortened caption keeps its "...".
QRect TabTextRect(const QRect& tab, bool active, bool hasStatus, bool hasImage);

// Whether a point lies on the close image of a tab: the last 14 pixels of its width, below y = 2.
bool IsInTabCloseZone(const QRect& tab, const QPoint& pos);

// Whether a tab with this caption has a close image at all.
bool TabHasCloseImage(const QString& caption, const QString& alwaysShowed = QLatin1String(kAlwaysShowedTabString));

enum class TTabTextRole { Normal, Gray, Red };
// Text colour role of a tab: gray when inactive; black when active, red when its status is 6 or 16.
TTabTextRole TabTextRole(bool active, int statusTag);

// Where the back and forward buttons sit on the active tab.
QPoint BackButtonPos(const QRect& activeTab);
QPoint ForwardButtonPos(const QRect& activeTab);
