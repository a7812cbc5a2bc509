#include "docs/tabcaption.h"

#include <gtest/gtest.h>

namespace {
// Every character 7 pixels wide: widths are easy to reason about.
int fixedWidth(const QString& s) { return int(s.size()) * 7; }
} // namespace

TEST(TabCaption, ShortensOnlyCaptionsThatReachTheLimit) {
    // Limit: 281 - 105 = 176 pixels, i.e. 25 characters take 175 and fit; 26 reach it.
    const struct {
        int length;
        QString expected;
    } cases[] = {
        {0, QString()},
        {25, QString(25, QLatin1Char('a'))},
        {26, QString(26, QLatin1Char('a')) + QStringLiteral("...")},
        {150, QString(26, QLatin1Char('a')) + QStringLiteral("...")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortenTabCaption(QString(c.length, QLatin1Char('a')), kDocTabWidth, fixedWidth), c.expected)
            << c.length;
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
