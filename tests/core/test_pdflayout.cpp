// Page arithmetic of the continuous PDF view and the tiles pages render in.

#include "docs/pdflayout.h"

#include <gtest/gtest.h>

namespace {

// Builds a layout of the given count of Letter-size pages, 612 x 792 points each.
TPdfLayout Letters(int pages) {
    TPdfLayout layout;
    layout.SetPageSizes(std::vector<QSizeF>(size_t(pages), QSizeF(612, 792)));
    return layout;
}

} // namespace

TEST(PdfLayout, PagesStackWithMarginsAndGaps) {
    TPdfLayout layout;
    // At scale 1 in a 1000-pixel view, each page is centred across and stacked from the top Margin
    // with Gap between; the zero-sized third page is laid out as 612 x 792.
    layout.SetPageSizes({QSizeF(612, 792), QSizeF(792, 612), QSizeF(0, 0)});
    layout.Update(1.0, 1000);
    const int m = TPdfLayout::Margin;
    const int g = TPdfLayout::Gap;
    EXPECT_EQ(layout.PageRect(0), QRect((1000 - 612) / 2, m, 612, 792));
    EXPECT_EQ(layout.PageRect(1), QRect((1000 - 792) / 2, m + 792 + g, 792, 612));
    // A page without a usable size is shown as a letter page.
    EXPECT_EQ(layout.PageRect(2).size(), QSize(612, 792));
    // Height is the top margin, the page heights 792, 612 and 792 with two gaps, and the bottom
    // margin.
    EXPECT_EQ(layout.ContentSize(), QSize(1000, m + 792 + g + 612 + g + 792 + m));
    // An index past the last page gives an empty rectangle.
    EXPECT_EQ(layout.PageRect(3), QRect());

    // A view narrower than the widest page scrolls sideways; pages stay centred on the content.
    layout.Update(2.0, 500);
    // At scale 2 the widest page is 1584 pixels, wider than the 500-pixel view, so the content is
    // 1584 plus both margins wide and that page starts at the margin.
    EXPECT_EQ(layout.ContentSize().width(), 2 * 792 + 2 * m);
    EXPECT_EQ(layout.PageRect(1).left(), m);
    EXPECT_EQ(layout.PageRect(0).center().x(), layout.PageRect(1).center().x());
}

TEST(PdfLayout, FindsPagesByHeight) {
    TPdfLayout layout = Letters(500);
    layout.Update(0.5, 400); // 306 x 396 per page
    const int top1 = layout.PageRect(1).top();
    // A y above the first page maps to page 0, a y in the gap below a page maps to the next page,
    // and a y past the content maps to the last page, 499.
    const struct {
        int y;
        int page;
    } cases[] = {
        {-50, 0},
        {0, 0},
        {layout.PageRect(0).bottom(), 0},
        {layout.PageRect(0).bottom() + 1, 1}, // the gap
        {top1, 1},
        {layout.PageRect(250).center().y(), 250},
        {layout.ContentSize().height() + 100, 499},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layout.PageAt(c.y), c.page) << c.y;

    // The band's end is exclusive: page 0 starts at Margin, so a band ending at Margin holds only
    // margin, one pixel more reaches page 0, and a band ending at a page's top, as in the gap
    // case, leaves that page out.
    EXPECT_EQ(layout.PagesIn(0, TPdfLayout::Margin + 1), std::make_pair(0, 0));
    EXPECT_EQ(layout.PagesIn(0, TPdfLayout::Margin), std::make_pair(-1, -1)); // only the margin
    EXPECT_EQ(layout.PagesIn(layout.PageRect(3).top() + 10, layout.PageRect(5).top() + 1), std::make_pair(3, 5));
    // A band inside a gap meets no page.
    EXPECT_EQ(layout.PagesIn(layout.PageRect(0).bottom() + 2, top1), std::make_pair(-1, -1));
    EXPECT_EQ(layout.PagesIn(10, 10), std::make_pair(-1, -1));

    EXPECT_EQ(layout.PageUnder(layout.PageRect(7).center()), 7);
    // At scale 0.5 in a 400-pixel view a page is 306 wide and starts at (400 - 306) / 2 = 47, so x
    // = 1 is left of every page.
    EXPECT_EQ(layout.PageUnder(QPoint(1, layout.PageRect(7).center().y())), -1);
}

TEST(PdfLayout, ZoomModes) {
    TPdfLayout layout;
    layout.SetPageSizes({QSizeF(612, 792), QSizeF(1224, 792)});
    const double dpi = 96;
    const QSize view(1000 + 2 * TPdfLayout::Margin, 600 + 2 * TPdfLayout::Margin);
    // Percent zoom is relative to screen dpi: 100% at 96 dpi is 96/72 pixels per point, 1000% is
    // capped at 4 times that and 5% raised to half of it.
    EXPECT_DOUBLE_EQ(layout.Scale(TPdfZoomMode::Percent, 100, view, dpi), 96.0 / 72.0);
    EXPECT_DOUBLE_EQ(layout.Scale(TPdfZoomMode::Percent, 1000, view, dpi), 4 * 96.0 / 72.0);
    EXPECT_DOUBLE_EQ(layout.Scale(TPdfZoomMode::Percent, 5, view, dpi), 0.5 * 96.0 / 72.0);
    // Fit width fits the widest page; fit page also the tallest.
    EXPECT_DOUBLE_EQ(layout.Scale(TPdfZoomMode::FitWidth, 100, view, dpi), 1000.0 / 1224);
    // The view minus both margins is 1000 x 600; fit width gives 1000/1224, about 0.817, and fit
    // page takes the smaller 600/792, about 0.758.
    EXPECT_DOUBLE_EQ(layout.Scale(TPdfZoomMode::FitPage, 100, view, dpi), 600.0 / 792);
    // A huge window does not enlarge past the largest zoom.
    EXPECT_DOUBLE_EQ(layout.Scale(TPdfZoomMode::FitWidth, 100, QSize(40000, 500), dpi), 4 * 96.0 / 72.0);
    // PercentOf turns a percent-mode scale back into its percentage.
    EXPECT_NEAR(TPdfLayout::PercentOf(layout.Scale(TPdfZoomMode::Percent, 150, view, dpi), dpi), 150, 1e-9);
}

TEST(PdfLayout, PointsAndPixels) {
    TPdfLayout layout = Letters(3);
    // At scale 1.5, 150 and 300 pixels from the page corner are 100 and 200 points, and a 10 x 20
    // point rectangle maps back to 15 x 30 pixels.
    layout.Update(1.5, 1200);
    const QRect r = layout.PageRect(1);
    EXPECT_EQ(layout.ToPoints(1, QPointF(r.topLeft())), QPointF(0, 0));
    EXPECT_EQ(layout.ToPoints(1, QPointF(r.left() + 150, r.top() + 300)), QPointF(100, 200));
    const QRectF back = layout.FromPoints(1, QRectF(100, 200, 10, 20));
    EXPECT_EQ(back, QRectF(r.left() + 150, r.top() + 300, 15, 30));
}

TEST(PdfLayout, TilesCoverThePageOnce) {
    // At 800 x 1000 = 800,000 pixels, under the 1,000,000 passed, the page comes back as one tile
    // even though each side exceeds 256.
    EXPECT_EQ(TPdfLayout::Tiles(QSize(800, 1000), 1000000, 256), std::vector<QRect>{QRect(0, 0, 800, 1000)});
    EXPECT_TRUE(TPdfLayout::Tiles(QSize(), 1000, 256).empty());
    const QSize big(2500, 1100);
    const std::vector<QRect> tiles = TPdfLayout::Tiles(big, 1000000, 1024);
    // 2,750,000 pixels exceeds the limit, so the page is cut at 1024: columns start at 0, 1024 and
    // 2048, rows at 0 and 1024, and the last tile keeps the 452 x 76 remainder.
    ASSERT_EQ(tiles.size(), 6u); // 3 columns, 2 rows
    qint64 area = 0;
    for (size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_TRUE(QRect(QPoint(0, 0), big).contains(tiles[i])) << i;
        for (size_t j = i + 1; j < tiles.size(); ++j)
            EXPECT_FALSE(tiles[i].intersects(tiles[j])) << i << " " << j;
        area += qint64(tiles[i].width()) * tiles[i].height();
    }
    // No overlaps plus a total area equal to the page's shows the tiles cover it exactly once.
    EXPECT_EQ(area, qint64(big.width()) * big.height());
    EXPECT_EQ(tiles.back(), QRect(2048, 1024, 452, 76));
}
