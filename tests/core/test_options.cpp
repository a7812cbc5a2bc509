// Rules of the options dialog: start-page addresses, the decoration preview, the regions whose date
// decoration is locked, and what storing the options reports as changed.

#include "app/options.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString S(const char* s) {
    return QString::fromUtf8(s);
}

TEST(Options, StartPageAddresses) {
    const struct {
        const char* typed;
        const char* normalized;
        bool web;
    } cases[] = {{"www.example.org", "http://www.example.org", true},
                 {"  www.example.org ", "http://www.example.org", true},
                 {"http://www.example.org", "http://www.example.org", true},
                 {"https://example.org/a", "https://example.org/a", true},
                 {"wwwexample.org", "wwwexample.org", false},
                 {"/usr/share/doc/index.html", "/usr/share/doc/index.html", false},
                 {"ftp://example.org", "ftp://example.org", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(NormalizeStartPageAddress(S(c.typed)), S(c.normalized)) << c.typed;
        EXPECT_EQ(IsWebStartPage(S(c.typed)), c.web) << c.typed;
    }

    QTemporaryDir dir;
    QFile page(dir.path() + S("/start.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    EXPECT_TRUE(LocalStartPageExists(page.fileName()));
    // Spaces around the path are ignored, and a blank entry never counts as an existing page.
    EXPECT_TRUE(LocalStartPageExists(S(" ") + page.fileName() + S(" ")));
    EXPECT_FALSE(LocalStartPageExists(dir.path())); // a folder is no page
    EXPECT_FALSE(LocalStartPageExists(dir.path() + S("/missing.html")));
    EXPECT_FALSE(LocalStartPageExists(S("   ")));
}

TEST(Options, DateDecorationLockedByRegion) {
    // Only these four lower-case codes lock the date; the match is case-sensitive, as "EU" shows,
    // and an empty region is not locked.
    for (const char* region : {"eu", "ch", "gc", "za"})
        EXPECT_TRUE(SubmissionDateLocked(S(region))) << region;
    for (const char* region : {"us", "ca", "jp", "tw", "", "EU"})
        EXPECT_FALSE(SubmissionDateLocked(S(region))) << region;
}

TEST(Options, StoreReportsWhatChanged) {
    const QString version = S("9.9.9.9");
    const QString exe = S("/opt/quellon/quellon");
    // The tab setting starts at "2" so the test can see StoreOptions reset it to "0".
    TConfigItem start;
    start.OpenDocInWhichTab = S("2");
    // same copies every compared field from start; since the "nothing" case expects no flag, the
    // colour fields left at their defaults must compare equal.
    TOptionsValues same;
    same.Homepage = start.Homepage;
    same.ShowSequence = start.ShowSequence;
    same.ShowSubmissionDate = start.ShowSubmissionDate;
    same.ShowSubmissionType = start.ShowSubmissionType;
    same.ShowSectionInLogical = start.ShowSectionInLogical;
    same.ShowEmptySections = start.ShowEmptySections;
    same.OrderOfLeafType = start.OrderOfLeafType;
    same.OrderOfSTFFileTag = start.OrderOfSTFFileTag;

    // Each case changes one value and lists the flags StoreOptions must raise; both colour fields
    // raise ColourChanged, while leaf order and file-tag order raise separate resort flags.
    const struct {
        const char* name;
        std::function<void(TOptionsValues&)> change;
        bool decoration, colour, rebuild, leaf, study, empty, homepage;
    } cases[] = {
        {"nothing", [](TOptionsValues&) {}, false, false, false, false, false, false, false},
        {"date", [](TOptionsValues& v) { v.ShowSubmissionDate = false; }, true, false, false, false, false, false,
         false},
        {"colour", [](TOptionsValues& v) { v.ColorSType = 255; }, false, true, false, false, false, false, false},
        {"repeat colour", [](TOptionsValues& v) { v.ColorRepeatSections = 1; }, false, true, false, false, false, false,
         false},
        {"logical", [](TOptionsValues& v) { v.ShowSectionInLogical = true; }, false, false, true, false, false, false,
         false},
        {"leaf order", [](TOptionsValues& v) { v.OrderOfLeafType = oltLeafTitle; }, false, false, false, true, false,
         false, false},
        {"file tags", [](TOptionsValues& v) { v.OrderOfSTFFileTag = olsDefault; }, false, false, false, false, true,
         false, false},
        {"empty", [](TOptionsValues& v) { v.ShowEmptySections = true; }, false, false, false, false, false, true,
         false},
        {"homepage", [](TOptionsValues& v) { v.Homepage = S("http://x"); }, false, false, false, false, false, false,
         true},
    };
    for (const auto& c : cases) {
        // Fresh copies each round keep one case's change out of the next.
        TConfigItem config = start;
        TOptionsValues values = same;
        c.change(values);
        const TOptionsChanges changes = StoreOptions(config, values, version, exe);
        EXPECT_EQ(changes.DecorationChanged, c.decoration) << c.name;
        EXPECT_EQ(changes.ColourChanged, c.colour) << c.name;
        EXPECT_EQ(changes.Rebuild, c.rebuild) << c.name;
        EXPECT_EQ(changes.LeafResort, c.leaf) << c.name;
        EXPECT_EQ(changes.StudyResort, c.study) << c.name;
        EXPECT_EQ(changes.EmptySectionsChanged, c.empty) << c.name;
        EXPECT_EQ(changes.HomepageChanged, c.homepage) << c.name;
        // Whatever changed, the stored record holds the values and the program's identity.
        EXPECT_EQ(config.ShowSubmissionDate, values.ShowSubmissionDate) << c.name;
        EXPECT_EQ(config.OrderOfLeafType, values.OrderOfLeafType) << c.name;
        EXPECT_EQ(config.ColorSType, values.ColorSType) << c.name;
        EXPECT_EQ(config.Homepage, values.Homepage) << c.name;
        EXPECT_EQ(config.ReleaseNumber, version) << c.name;
        EXPECT_EQ(config.AppFileName, exe) << c.name;
        // Whatever changed, the tab setting is stored as "0".
        EXPECT_EQ(config.OpenDocInWhichTab, S("0")) << c.name;
    }
}

TEST(Options, DecorationPreview) {
    // Chosen parts appear in the order sequence, date, type, joined by "/" inside angle brackets;
    // with none chosen the result is empty rather than "<>".
    EXPECT_EQ(DecorationPreview(true, true, true), S("<0001/2006-06-18/Amendment>"));
    EXPECT_EQ(DecorationPreview(true, false, true), S("<0001/Amendment>"));
    EXPECT_EQ(DecorationPreview(false, true, false), S("<2006-06-18>"));
    EXPECT_EQ(DecorationPreview(false, false, false), QString());
}

} // namespace
