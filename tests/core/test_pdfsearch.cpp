// Stepping through find matches while the background search still runs, and the text a
// selection takes from the words of a page.

#include "docs/pdffind.h"
#include "docs/pdfhistory.h"
#include "docs/pdftext.h"

#include <gtest/gtest.h>
#include <ostream>

// Readable QString values in failure messages.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

QList<QRectF> Matches(int n) {
    QList<QRectF> rects;
    for (int i = 0; i < n; ++i)
        rects << QRectF(10, 10 + 20 * i, 30, 12);
    return rects;
}

struct TStep {
    TPdfMatch from;
    bool forward;
    std::optional<TPdfMatch> expected;
};

} // namespace

TEST(PdfFind, StepsThroughMatchesAndWraps) {
    TPdfFindResults r;
    r.Reset(6);
    for (int page = 0; page < 6; ++page)
        r.AddPage(page, Matches(page == 1 ? 2 : page == 4 ? 1 : 0));
    ASSERT_TRUE(r.IsComplete());
    EXPECT_EQ(r.Count(), 3);
    const TStep steps[] = {
        {{0, -1}, true, TPdfMatch{1, 0}}, {{1, 0}, true, TPdfMatch{1, 1}},   {{1, 1}, true, TPdfMatch{4, 0}},
        {{4, 0}, true, TPdfMatch{1, 0}},  {{4, 0}, false, TPdfMatch{1, 1}},  {{1, 0}, false, TPdfMatch{4, 0}},
        {{2, -1}, true, TPdfMatch{4, 0}}, {{2, -1}, false, TPdfMatch{1, 1}}, {{1, -1}, false, TPdfMatch{1, 1}},
        {{5, -1}, true, TPdfMatch{1, 0}},
    };
    for (const TStep& s : steps) {
        bool undecided = true;
        EXPECT_EQ(r.Step(s.from, s.forward, &undecided), s.expected)
            << s.from.Page << "/" << s.from.Index << (s.forward ? " forward" : " back");
        EXPECT_FALSE(undecided);
    }
    EXPECT_EQ(r.Rect({1, 1}), QRectF(10, 30, 30, 12));
    EXPECT_EQ(r.Rect({2, 0}), QRectF());
}

TEST(PdfFind, OneMatchOrNone) {
    TPdfFindResults r;
    r.Reset(3);
    r.AddPage(0, {});
    r.AddPage(1, Matches(1));
    r.AddPage(2, {});
    // From the only match there is nowhere else to go; from elsewhere it is found.
    EXPECT_EQ(r.Step({1, 0}, true, nullptr), std::nullopt);
    EXPECT_EQ(r.Step({1, 0}, false, nullptr), std::nullopt);
    EXPECT_EQ(r.Step({2, -1}, true, nullptr), (TPdfMatch{1, 0}));

    r.Reset(2);
    r.AddPage(0, {});
    r.AddPage(1, {});
    bool undecided = true;
    EXPECT_EQ(r.Step({0, -1}, true, &undecided), std::nullopt);
    EXPECT_FALSE(undecided);
    EXPECT_EQ(r.Count(), 0);
}

TEST(PdfFind, WaitsForPagesNotYetSearched) {
    TPdfFindResults r;
    r.Reset(5);
    // The search started on page 2 and has done pages 2 and 3 so far.
    r.AddPage(2, {});
    r.AddPage(3, Matches(1));
    bool undecided = false;
    EXPECT_EQ(r.Step({2, -1}, true, &undecided), (TPdfMatch{3, 0}));
    EXPECT_FALSE(undecided);
    // Beyond page 3 lie pages nobody has searched yet.
    EXPECT_EQ(r.Step({3, 0}, true, &undecided), std::nullopt);
    EXPECT_TRUE(undecided);
    EXPECT_EQ(r.Step({2, -1}, false, &undecided), std::nullopt);
    EXPECT_TRUE(undecided);
    r.AddPage(4, {});
    r.AddPage(0, Matches(2));
    EXPECT_EQ(r.Step({3, 0}, true, &undecided), (TPdfMatch{0, 0}));
    // A page reported twice counts once.
    r.AddPage(0, Matches(2));
    EXPECT_EQ(r.Count(), 3);
    EXPECT_FALSE(r.IsComplete());
    r.AddPage(1, {});
    EXPECT_TRUE(r.IsComplete());
}

TEST(PdfText, SelectionTakesTouchedWordsLineByLine) {
    // Two lines of a page; "re-" and "port" are one word split over two boxes without a space.
    const std::vector<TPdfWord> words = {
        {QRectF(72, 60, 30, 11), "Study", true},  {QRectF(105, 60, 20, 11), "re", false},
        {QRectF(125, 60, 25, 11), "port", true},  {QRectF(153, 60, 30, 11), "ZV-301", false},
        {QRectF(72, 80, 40, 11), "Second", true}, {QRectF(115, 80, 25, 11), "line", false},
    };
    const struct {
        QRectF area;
        const char* text;
    } cases[] = {
        {QRectF(0, 0, 600, 800), "Study report ZV-301\nSecond line"},
        {QRectF(104, 55, 200, 10), "report ZV-301"},
        {QRectF(70, 65, 30, 20), "Study\nSecond"},
        {QRectF(200, 55, 100, 100), ""},
        {QRectF(150, 85, -30, -40), "report\nline"}, // dragged up and to the left
    };
    for (const auto& c : cases) {
        const std::vector<int> picked = PdfWordsIn(words, c.area);
        EXPECT_EQ(PdfWordsText(words, picked), QString::fromUtf8(c.text)) << c.text;
    }
    // Words picked apart from each other on one line are still separated.
    EXPECT_EQ(PdfWordsText(words, {0, 3}), "Study ZV-301");
}

TEST(PdfHistory, BackAndForwardKeepPlaces) {
    TPdfHistory h;
    EXPECT_FALSE(h.CanGoBack());
    h.Start({"/a.pdf", 0, 0, 0});
    h.Push({"/a.pdf", 3, 0.25, 10}, {"/b.pdf", 1, 0, 0});
    h.Push({"/b.pdf", 1, 0.5, 0}, {"/b.pdf", 7, 0, 0});
    EXPECT_TRUE(h.CanGoBack());
    EXPECT_FALSE(h.CanGoForward());
    // Going back stores where the view stood, so forward returns there.
    EXPECT_EQ(h.Back({"/b.pdf", 8, 0.1, 0}), (TPdfPlace{"/b.pdf", 1, 0.5, 0}));
    EXPECT_EQ(h.Back({"/b.pdf", 1, 0.5, 0}), (TPdfPlace{"/a.pdf", 3, 0.25, 10}));
    EXPECT_FALSE(h.CanGoBack());
    EXPECT_EQ(h.Forward({"/a.pdf", 3, 0.25, 10}), (TPdfPlace{"/b.pdf", 1, 0.5, 0}));
    EXPECT_EQ(h.Forward({"/b.pdf", 1, 0.5, 0}), (TPdfPlace{"/b.pdf", 8, 0.1, 0}));
    // A new place after going back drops what lay ahead.
    h.Back({"/b.pdf", 8, 0.1, 0});
    h.Push({"/b.pdf", 1, 0.5, 0}, {"/c.pdf", 0, 0, 0});
    EXPECT_FALSE(h.CanGoForward());
    EXPECT_EQ(h.Size(), 3);
    h.Back({"/c.pdf", 0, 0, 0});
    h.Revert(true); // the place could not be shown
    EXPECT_EQ(h.Index(), 2);
}
