// Where Help, Check for Updates and the about box lead: only to addresses that can be real, and
// otherwise to the help pages shipped with the program.

#include "app/config.h"
#include "app/folders.h"
#include "app/helplinks.h"
#include "app/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Only http and https count, in any letter case. The reserved example names and their subdomains,
// the .test and .invalid names, localhost and its subdomains, and a trailing-dot host are refused.
// Blank text, a scheme with no host and text with no scheme are refused too. examples.com passes
// because only the reserved names themselves are matched.
TEST(HelpLinks, OnlyRealWebAddressesCount) {
    const struct {
        const char* address;
        bool real;
    } cases[] = {
        {"https://help.tarnwick.eu/quellon/", true},
        {"HTTP://Docs.Tarnwick.EU/", true},
        {"https://examples.com/", true}, // only the reserved names themselves
        {"", false},
        {"   ", false},
        {"https://quellon.example/help/", false},
        {"https://quellon.example./help/", false},
        {"http://example.com/", false},
        {"https://www.example.org/x", false},
        {"https://example.net", false},
        {"https://docs.test/", false},
        {"https://foo.invalid/", false},
        {"http://localhost:8080/", false},
        {"http://app.localhost/", false},
        {"ftp://files.tarnwick.eu/", false},
        {"file:///usr/share/doc/index.html", false},
        {"https://", false},
        {"help.tarnwick.eu", false}, // no scheme: not a web address
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsReachableWebAddress(QString::fromUtf8(c.address)), c.real) << c.address;
}

struct HelpTargets : ::testing::Test {
    // Every test in the fixture resolves help pages under QUELLON_DATA_DIR, and TearDown passes an
    // empty QString so the override set here does not carry into other tests.
    void SetUp() override { SetAppFolderOverride(QStringLiteral(QUELLON_DATA_DIR)); }
    void TearDown() override { SetAppFolderOverride(QString()); }
    // For example, "de" gives QUELLON_DATA_DIR/docs/de/help/index.html.
    static QString bundledHelp(const QString& lang = QStringLiteral("en")) {
        return QStringLiteral(QUELLON_DATA_DIR "/docs/") + lang + QStringLiteral("/help/index.html");
    }
};

// The settings file we ship carries placeholder addresses: none of them may be reachable from the
// Help menu or the about box, and help is the bundled page even with online help chosen. Each
// language with a page of its own gets it; any other language gets the English page.
TEST_F(HelpTargets, ShippedSettingsLeadToTheBundledHelpOnly) {
    TSettings settings;
    LoadUserSettings(settings, QStringLiteral(QUELLON_DATA_DIR "/system/UserSettings.xml"));
    const struct {
        const char* lang;
        const char* page;
    } languages[] = {{"en", "en"}, {"de", "de"}, {"fr", "en"}};
    // Checks the preconditions first: the en and de pages exist and there is no fr folder. The fr
    // row then really tests the fallback to English.
    for (const auto& l : languages)
        ASSERT_TRUE(QFileInfo(bundledHelp(QString::fromUtf8(l.page))).isFile()) << l.page;
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral(QUELLON_DATA_DIR "/docs/fr")));
    // Both settings of UseOnlineHelp must give the bundled page, because the shipped online
    // address is refused.
    for (bool online : {true, false}) {
        TConfigItem cfg;
        cfg.UseOnlineHelp = online; // the configuration file always stores "1"
        cfg.LocalHelpFileName = QStringLiteral(QUELLON_DATA_DIR "/docs/en/help/Lumivex_Quellon.chm");
        for (const auto& [lang, page] : languages) {
            const THelpTargets t =
                ResolveHelpTargets(cfg, settings, QString::fromUtf8(lang), QStringLiteral("1.2.3.4"));
            EXPECT_EQ(t.Help, QUrl::fromLocalFile(bundledHelp(QString::fromUtf8(page)))) << lang;
            EXPECT_TRUE(t.OnlineHelp.isEmpty()) << t.OnlineHelp.toString().toStdString();
            EXPECT_TRUE(t.Updates.isEmpty()) << t.Updates.toString().toStdString();
            EXPECT_TRUE(t.Website.isEmpty()) << t.Website.toString().toStdString();
        }
    }
}

// The local help file is created empty. For the "local file" case, only its existence matters.
TEST_F(HelpTargets, ConfiguredAddressesAndTheLocalHelpFile) {
    QTemporaryDir dir;
    const QString localHelp = dir.filePath(QStringLiteral("manual.html"));
    QFile f(localHelp);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    TSettings real;
    real.OnlineHelpURL = QStringLiteral("https://help.tarnwick.eu/quellon/");
    real.CompanyWebsite = QStringLiteral("https://www.tarnwick.eu/products#viewer");
    TSettings placeholders;
    placeholders.OnlineHelpURL = QStringLiteral("https://quellon.example/help/");
    placeholders.CompanyWebsite = QStringLiteral("https://quellon.example/");

    const struct {
        const char* name;
        const TSettings* settings;
        bool useOnline;
        QString localFile;
        QUrl help;
    } cases[] = {
        {"online help chosen", &real, true, localHelp, QUrl(real.OnlineHelpURL)},
        {"local file", &real, false, localHelp, QUrl::fromLocalFile(localHelp)},
        {"local file missing", &real, false, dir.filePath(QStringLiteral("gone.chm")),
         QUrl::fromLocalFile(bundledHelp())},
        {"placeholder online help", &placeholders, true, localHelp, QUrl::fromLocalFile(localHelp)},
    };
    for (const auto& c : cases) {
        TConfigItem cfg;
        cfg.UseOnlineHelp = c.useOnline;
        cfg.LocalHelpFileName = c.localFile;
        const THelpTargets t = ResolveHelpTargets(cfg, *c.settings, QStringLiteral("en"), QStringLiteral("1.2.3.4"));
        EXPECT_EQ(t.Help, c.help) << c.name;
        // Compares the pointer to tell the real settings from the placeholders.
        const bool isReal = c.settings == &real;
        EXPECT_EQ(t.OnlineHelp.isEmpty(), !isReal) << c.name;
        EXPECT_EQ(t.Website.isEmpty(), !isReal) << c.name;
        if (isReal) {
            // The updates address keeps the website's scheme and host, drops its path and
            // fragment, and adds /updates/?ver= and the version.
            EXPECT_EQ(t.Updates.toString(), QStringLiteral("https://www.tarnwick.eu/updates/?ver=1.2.3.4")) << c.name;
        } else {
            EXPECT_TRUE(t.Updates.isEmpty()) << c.name;
        }
    }
}

} // namespace
