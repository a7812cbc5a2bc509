#include "docs/tabcaption.h"

#include <gtest/gtest.h>

namespace {
// Every character 7 pixels wide: widths are easy to reason about.
int fixedWidth(const QString& s) { return int(s.size()) * 7; }
} // namespace

TEST(TabCaption, ShortensOnlyCaptionsThatReachTheLimit) {
    // Limit: 281 - 105 = 176 pixels, i.e. 25 characters take 175 and fit; 26 reach it. A shortened
    // caption keeps its "..." (21 pixels) within the limit: 22 characters and the dots take 175.
    const struct {
        int length;
        QString expected;
    } cases[] = {
        {0, QString()},
        {25, QString(25, QLatin1Char('a'))},
        {26, QString(22, QLatin1Char('a')) + QStringLiteral("...")},
        {150, QString(22, QLatin1Char('a')) + QStringLiteral("...")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortenTabCaption(QString(c.length, QLatin1Char('a')), kDocTabWidth, fixedWidth), c.expected)
            << c.length;
}

TEST(TabCaption, EveryTabStateHasRoomForAShortenedCaption) {
    // The active tab with a status image has the least room: images on the left, back and forward
    // buttons on the right. Its "..." used to be cut off there.
    const QRect tab(100, 0, kDocTabWidth, 28);
    const QString shortened = ShortenTabCaption(QString(80, QLatin1Char('m')), kDocTabWidth, fixedWidth);
    ASSERT_TRUE(shortened.endsWith(QStringLiteral("...")));
    for (const bool active : {false, true})
        for (const bool status : {false, true})
            for (const bool image : {false, true}) {
                const QRect text = TabTextRect(tab, active, status, image);
                EXPECT_GE(text.width(), fixedWidth(shortened)) << active << status << image;
                EXPECT_TRUE(tab.contains(text)) << active << status << image;
                if (active) {
                    EXPECT_LT(text.right(), BackButtonPos(tab).x()) << "the caption ends before the back button";
                }
            }
}

TEST(TabCaption, CloseZoneAndCloseImage) {
    const QRect tab(100, 0, kDocTabWidth, 28); // right() == 380
    EXPECT_TRUE(IsInTabCloseZone(tab, {366, 10}));
    EXPECT_TRUE(IsInTabCloseZone(tab, {380, 27}));
    EXPECT_FALSE(IsInTabCloseZone(tab, {365, 10})); // left of the last 14 pixels
    EXPECT_FALSE(IsInTabCloseZone(tab, {370, 2}));  // on the top edge
    EXPECT_FALSE(IsInTabCloseZone(tab, {381, 10})); // next tab

    EXPECT_TRUE(TabHasCloseImage(QStringLiteral("m1-cover.pdf")));
    EXPECT_FALSE(TabHasCloseImage(QStringLiteral("Checksum Validation Results")));
}

TEST(TabCaption, TextRoleFollowsActivityAndStatus) {
    EXPECT_EQ(TabTextRole(false, 6), TTabTextRole::Gray);
    EXPECT_EQ(TabTextRole(true, 6), TTabTextRole::Red);
    EXPECT_EQ(TabTextRole(true, 16), TTabTextRole::Red);
    EXPECT_EQ(TabTextRole(true, 8), TTabTextRole::Normal);
    EXPECT_EQ(TabTextRole(true, 0), TTabTextRole::Normal);
}
