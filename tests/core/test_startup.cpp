/*
 * Tests the startup steps: the check for required data files under a program folder set by
 * SetAppFolderOverride, taking over the installer's language, and deciding whether to offer an old
 * program folder for removal and how to remove it. They also cover system install locations, start
 * page and upgrade handling of the config, the per-user data folder, the version string and the
 * huge-pages restart decision. Tests that change the program folder override or the HOME or
 * XDG_DATA_HOME variables set them back once their checks are done, because later tests read the
 * same process-wide state. Files are created with touch, which makes their parent folders first.
 */
#include "app/config.h"
#include "app/folders.h"
#include "app/hugepages.h"
#include "app/inifile.h"
#include "app/langmodule.h"
#include "app/startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {

// Makes the whole parent path, then writes content; the default single byte just makes the file
// exist. A failed open stops only this helper, not the calling test.
void touch(const QString& path, const QByteArray& content = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

void writeHistory(const QString& path, const QString& lang) {
    // Writes a minimal INI whose InstallSettings section holds InstallLanguage, the same key the
    // test later reads back from the user's copy.
    touch(path, "[InstallSettings]\nInstallLanguage=" + lang.toUtf8() + "\n");
}

// The order matters: CheckRequiredDataFiles names the first missing entry in this order, so a
// folder holding only the language file gets US-NodeTitle.xml reported.
const QStringList kRequired = {
    QStringLiteral("languages/language_en.xml"),
    QStringLiteral("system/US-NodeTitle.xml"),
    QStringLiteral("system/EU-NodeTitle.xml"),
    QStringLiteral("system/CA-NodeTitle.xml"),
    QStringLiteral("system/JP-NodeTitle.xml"),
    QStringLiteral("system/STF-Valid-Values.xml"),
    QStringLiteral("system/SectionFilterSettingsFile/US_FiltersSettings.xml"),
    QStringLiteral("system/SectionFilterSettingsFile/EU_FiltersSettings.xml"),
    QStringLiteral("system/SectionFilterSettingsFile/CA_FiltersSettings.xml"),
    QStringLiteral("system/SectionFilterSettingsFile/JP_FiltersSettings.xml"),
};

} // namespace

TEST(Startup, RefusesWhenARequiredDataFileIsMissing) {
    // Each pass fills a fresh folder with every required file except one, so exactly that file is
    // missing.
    for (const QString& missing : kRequired) {
        QTemporaryDir dir;
        for (const QString& f : kRequired)
            if (f != missing)
                touch(dir.filePath(f));
        SetAppFolderOverride(dir.path());
        const auto refusal = CheckRequiredDataFiles(nullptr);
        // The override is reset before asserting, so a failing check cannot leave later tests
        // pointing at a temporary folder that is already deleted.
        SetAppFolderOverride(QString());
        ASSERT_TRUE(refusal.has_value()) << missing.toStdString();
        EXPECT_EQ(refusal->caption, QStringLiteral("Error"));
        const QString name = QFileInfo(missing).fileName();
        // The language file has its own fixed message. Every other file is reported by its name
        // together with its folder, which ends in a slash, for example the temporary path followed
        // by system/SectionFilterSettingsFile/.
        if (name == QLatin1String("language_en.xml")) {
            EXPECT_EQ(refusal->text, QStringLiteral("The default language file (language_en.xml) does not exist. The "
                                                    "program will be terminated."));
        } else {
            const QString folder = dir.path() + QLatin1Char('/') + QFileInfo(missing).path() + QLatin1Char('/');
            EXPECT_EQ(refusal->text,
                      QStringLiteral("'%1' does not exist in '%2' . The program will be terminated.").arg(name, folder));
        }
    }
    QTemporaryDir complete;
    for (const QString& f : kRequired)
        touch(complete.filePath(f));
    SetAppFolderOverride(complete.path());
    // With every required file present, there is no refusal.
    EXPECT_FALSE(CheckRequiredDataFiles(nullptr).has_value());
    SetAppFolderOverride(QString());
}

TEST(Startup, FirstMissingFileInTableOrderIsNamed) {
    QTemporaryDir dir;
    touch(dir.filePath(kRequired.first()));
    SetAppFolderOverride(dir.path());
    const auto refusal = CheckRequiredDataFiles(nullptr);
    SetAppFolderOverride(QString());
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(refusal->text.startsWith(QStringLiteral("'US-NodeTitle.xml'")));
}

TEST(Startup, InstallLanguageFromInstallerHistory) {
    QTemporaryDir dir;
    // a is the installer's history file and b the user's copy; only a exists before the first
    // call.
    const QString a = dir.filePath(QStringLiteral("app/InstallHistory.ini"));
    const QString b = dir.filePath(QStringLiteral("user/InstallHistory.ini"));
    writeHistory(a, QStringLiteral("cs"));
    QDir().mkpath(dir.filePath(QStringLiteral("user")));

    TConfigItem cfg;
    cfg.ApplicationLang = QStringLiteral("en");
    // The installer wrote cs. The call maps it to zh-CN, reports a change, and stores zh-CN in b,
    // as the read below confirms.
    InstallLanguageResult r = ApplyInstallLanguage(cfg, a, b);
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(cfg.ApplicationLang, QStringLiteral("zh-CN")) << "the installer's cs means Simplified Chinese";
    TIniFile user;
    ASSERT_TRUE(user.Load(b));
    EXPECT_EQ(user.ReadString(QStringLiteral("InstallSettings"), QStringLiteral("InstallLanguage"), QString()),
              QStringLiteral("zh-CN"));

    // The next start sees no change, so a language chosen since is kept.
    cfg.ApplicationLang = QStringLiteral("de");
    r = ApplyInstallLanguage(cfg, a, b);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(cfg.ApplicationLang, QStringLiteral("de"));

    // Without the installer's file nothing is taken over.
    TConfigItem fresh;
    r = ApplyInstallLanguage(fresh, dir.filePath(QStringLiteral("none.ini")), b);
    EXPECT_FALSE(r.changed);
    EXPECT_TRUE(fresh.ApplicationLang.isEmpty());
}

// A program folder as the program leaves it: executable, language file and data.
static QString makeProgramFolder(const QString& folder) {
    // The executable plus the language file is what the old-version checks accept as a program
    // folder of its own; a folder without the language file counts as NotSelfContained. Returns
    // the executable's path.
    touch(folder + QStringLiteral("/quellon"));
    touch(folder + QStringLiteral("/languages/language_en.xml"));
    touch(folder + QStringLiteral("/system/US-NodeTitle.xml"));
    return folder + QStringLiteral("/quellon");
}

TEST(Startup, OldVersionQuestionComparesReleaseNumbersAsStrings) {
    QTemporaryDir dir;
    const QString oldExe = makeProgramFolder(dir.filePath(QStringLiteral("old")));
    const QString newExe = makeProgramFolder(dir.filePath(QStringLiteral("new")));
    // storedExe and storedRelease come from the config, running is the current release, and ask is
    // whether removal is offered while newExe is the running program.
    const struct {
        QString storedExe;
        const char* storedRelease;
        const char* running;
        bool ask;
    } cases[] = {
        // "4.10" sorts before "4.2" as text, so a newer release elsewhere still triggers the question.
        {oldExe, "4.10.0.1", "4.2.0.456", true},
        {oldExe, "4.2.0.456", "4.10.0.1", false},
        {oldExe, "4.1.0.0", "4.2.0.456", true},
        {newExe, "0.0.0.1", "4.2.0.456", false},    // same executable
        {QString(), "0.0.0.1", "4.2.0.456", false}, // first run
        // The rule of the place wins over the release numbers.
        {QStringLiteral("/usr/bin/env"), "0.0.0.1", "4.2.0.456", false},
        {dir.filePath(QStringLiteral("gone/quellon")), "0.0.0.1", "4.2.0.456", false},
    };
    // The last two cases store a much older release but still return false, so a system place or a
    // missing executable decides before any release comparison.
    for (const auto& c : cases) {
        TConfigItem cfg;
        cfg.AppFileName = c.storedExe;
        cfg.ReleaseNumber = QString::fromUtf8(c.storedRelease);
        EXPECT_EQ(ShouldOfferOldVersionRemoval(cfg, newExe, QString::fromUtf8(c.running)), c.ask)
            << c.storedExe.toStdString() << " " << c.storedRelease << " vs " << c.running;
    }
}

// /usr/../usr/bin counts as system, so paths are normalised first. /usrlocal and /home/ann/usr/bin
// do not count, so matching works on whole path parts from the root, and the bare root counts as
// system.
TEST(Startup, SystemInstallLocations) {
    const struct {
        const char* folder;
        bool system;
    } cases[] = {
        {"/usr/bin", true},
        {"/usr", true},
        {"/usr/local/bin", true},
        {"/opt/quellon", true},
        {"/lib64/x", true},
        {"/snap/quellon/12", true},
        {"/", true},
        {"/usr/../usr/bin", true},
        {"/home/ann/quellon", false},
        {"/library/quellon", false},
        {"/usrlocal", false},
        {"/tmp/q", false},
        {"/home/ann/usr/bin", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSystemInstallLocation(QString::fromUtf8(c.folder)), c.system) << c.folder;
}

TEST(Startup, OldVersionIsOfferedOnlyFromAProgramFolderOfItsOwn) {
    QTemporaryDir dir;
    const QString runningExe = makeProgramFolder(dir.filePath(QStringLiteral("current")));
    const QString oldExe = makeProgramFolder(dir.filePath(QStringLiteral("old")));
    touch(dir.filePath(QStringLiteral("bare/quellon")));
    // A renamed executable beside the running one: removing "its" folder would remove our own data.
    touch(dir.filePath(QStringLiteral("current/quellon-4.1")));
    // A link from a user folder into a system folder is still the system's.
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin"), dir.filePath(QStringLiteral("linked"))));
    // A home folder that happens to hold a languages folder is no program folder.
    const QString home = dir.filePath(QStringLiteral("home"));
    // The home folder gets the same contents as a program folder. HOME is pointed at it below, and
    // it must still be classed NotSelfContained.
    makeProgramFolder(home);

    struct Case {
        const char* name;
        QString oldExe;
        QString running;
        TOldVersionPlace place;
    };
    // A path naming a folder instead of an executable counts as Missing. A running program
    // anywhere below the old folder, as old/docs/x/quellon, counts as RunningProgram.
    std::vector<Case> cases = {
        {"self-contained folder", oldExe, runningExe, TOldVersionPlace::Removable},
        {"no language file", dir.filePath(QStringLiteral("bare/quellon")), runningExe,
         TOldVersionPlace::NotSelfContained},
        {"executable gone", dir.filePath(QStringLiteral("gone/quellon")), runningExe, TOldVersionPlace::Missing},
        {"a folder, not an executable", dir.filePath(QStringLiteral("old/system")), runningExe,
         TOldVersionPlace::Missing},
        {"system prefix", QStringLiteral("/usr/bin/env"), runningExe, TOldVersionPlace::SystemInstall},
        {"link into a system prefix", dir.filePath(QStringLiteral("linked/env")), runningExe,
         TOldVersionPlace::SystemInstall},
        {"the running program's folder", dir.filePath(QStringLiteral("current/quellon-4.1")), runningExe,
         TOldVersionPlace::RunningProgram},
        {"running program inside what would be removed", oldExe, dir.filePath(QStringLiteral("old/docs/x/quellon")),
         TOldVersionPlace::RunningProgram},
        {"home folder", home + QStringLiteral("/quellon"), runningExe, TOldVersionPlace::NotSelfContained},
    };
    // Another user's folder: only an administrator can make one here.
    const QString foreign = makeProgramFolder(dir.filePath(QStringLiteral("foreign")));
    // This case is only added when the test runs as root and the chown succeeds; otherwise it is
    // left out without any failure.
    if (::getuid() == 0 &&
        ::chown(QFile::encodeName(dir.filePath(QStringLiteral("foreign"))).constData(), 65534, 65534) == 0)
        cases.push_back({"another user's folder", foreign, runningExe, TOldVersionPlace::NotOwned});

    // HOME is saved and replaced so that the checks see home as the user's home folder; it is
    // restored after the loop.
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home));
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyOldVersionPlace(c.oldExe, c.running), c.place) << c.name;
        // For every place other than Removable, RemoveOldVersion must refuse and return -1.
        if (c.place != TOldVersionPlace::Removable) {
            EXPECT_EQ(RemoveOldVersion(c.oldExe, c.running), -1) << c.name;
        }
    }
    qputenv("HOME", savedHome);
    // Confirms that none of the refused removals touched the running program, its language file or
    // the home folder's contents.
    EXPECT_TRUE(QFileInfo::exists(runningExe));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("current/languages/language_en.xml"))));
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/languages/language_en.xml")));
}

TEST(Startup, OldVersionRemovalStaysInsideASelfContainedFolder) {
    QTemporaryDir dir;
    const QString running = makeProgramFolder(dir.filePath(QStringLiteral("current")));
    // The trailing slash lets the paths below be built by plain concatenation.
    const QString old = dir.filePath(QStringLiteral("old/"));
    touch(old + QStringLiteral("quellon"));
    touch(old + QStringLiteral("languages/language_en.xml"));
    touch(old + QStringLiteral("system/US-NodeTitle.xml"));
    touch(old + QStringLiteral("docs/en/help/index.html"));
    touch(dir.filePath(QStringLiteral("outside/precious.txt")));
    // A link inside the old folder pointing outside must be removed, not followed.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("outside")), old + QStringLiteral("system/link")));
    // A return of 0 means the removal went through. system, languages and the executable are gone,
    // while precious.txt, reachable only through the link, is kept.
    EXPECT_EQ(RemoveOldVersion(old + QStringLiteral("quellon"), running), 0);
    EXPECT_FALSE(QFileInfo::exists(old + QStringLiteral("system")));
    EXPECT_FALSE(QFileInfo::exists(old + QStringLiteral("languages")));
    EXPECT_FALSE(QFileInfo::exists(old + QStringLiteral("quellon")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("outside/precious.txt"))));
    EXPECT_TRUE(QFileInfo::exists(running));
}

TEST(Startup, DeleteFolderTreeAndCopyFileTo) {
    QTemporaryDir dir;
    // Deleting a folder that does not exist returns false.
    EXPECT_FALSE(DeleteFolderTree(dir.filePath(QStringLiteral("missing/"))));
    touch(dir.filePath(QStringLiteral("tree/a/b/c.txt")));
    touch(dir.filePath(QStringLiteral("tree/d.txt")));
    EXPECT_TRUE(DeleteFolderTree(dir.filePath(QStringLiteral("tree/"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("tree"))));

    // A 200000-byte source checks that the whole file is copied. The target is a folder, and the
    // copy keeps the source's file name inside it.
    touch(dir.filePath(QStringLiteral("src.bin")), QByteArray(200000, 'q'));
    QDir().mkpath(dir.filePath(QStringLiteral("target")));
    QString error;
    ASSERT_TRUE(CopyFileTo(dir.filePath(QStringLiteral("src.bin")), dir.filePath(QStringLiteral("target")), &error));
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("target/src.bin"))).size(), 200000);
    // A missing source fails, and the error text names the missing file.
    EXPECT_FALSE(CopyFileTo(dir.filePath(QStringLiteral("nope.bin")), dir.filePath(QStringLiteral("x")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("nope.bin")));
}

TEST(Startup, StartPageAndUpgradeSteps) {
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("docs/en/help/index.html")));
    touch(dir.filePath(QStringLiteral("docs/de/help/index.html")));
    touch(dir.filePath(QStringLiteral("languages/language_en.xml")));
    SetAppFolderOverride(dir.path());
    const QString help = dir.filePath(QStringLiteral("docs/en/help/index.html"));
    TConfigItem cfg;
    cfg.ApplicationLang = QStringLiteral("fr"); // no French help: English is used
    // A local homepage that does not exist falls back to the help index of the config language, or
    // to English when that language has no help folder.
    cfg.Homepage = QStringLiteral("/no/such/page.html");
    EXPECT_EQ(ResolveStartPage(cfg), help);
    cfg.Homepage = QStringLiteral("https://example.org/");
    EXPECT_EQ(ResolveStartPage(cfg), cfg.Homepage);
    cfg.Homepage = QStringLiteral("HTTP://example.org/"); // the prefix test is case-sensitive
    EXPECT_EQ(ResolveStartPage(cfg), help);

    cfg.ApplicationLang = QStringLiteral("de");
    cfg.AppFileName = QStringLiteral("/old/place/quellon");
    cfg.Homepage = QStringLiteral("/old/place/docs/help/index.html");
    // The homepage and the local help file are moved to the de help folder under the program
    // folder, and the new executable path and release are stored.
    UpdateConfigAfterUpgrade(cfg, QStringLiteral("/new/quellon"), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(cfg.Homepage, dir.filePath(QStringLiteral("docs/de/help/index.html")));
    EXPECT_EQ(cfg.ReleaseNumber, QStringLiteral("1.2.3.4"));
    EXPECT_EQ(cfg.AppFileName, QStringLiteral("/new/quellon"));
    EXPECT_EQ(cfg.LocalHelpFileName, dir.filePath(QStringLiteral("docs/de/help/Lumivex_Quellon.chm")));
    SetAppFolderOverride(QString());
}

TEST(Startup, AppDataFolderFollowsXdg) {
    QTemporaryDir dir;
    const QByteArray old = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    // The data folder sits under XDG_DATA_HOME with a trailing slash, GetAppDataFolder creates it
    // as the isDir check shows, and the config file lives inside it.
    EXPECT_EQ(GetAppDataFolder(), dir.path() + QStringLiteral("/Tarnwick/LumivexQuellonR42/"));
    EXPECT_TRUE(QFileInfo(GetAppDataFolder()).isDir());
    EXPECT_EQ(GetConfigFileName(), dir.path() + QStringLiteral("/Tarnwick/LumivexQuellonR42/config.xml"));
    qputenv("XDG_DATA_HOME", old);
}

TEST(Startup, VersionStringHasFourNumbers) {
    // Expects four dot-separated integers, the last of which equals the build number.
    const QStringList parts = GetVersionString().split(QLatin1Char('.'));
    ASSERT_EQ(parts.size(), 4);
    for (const QString& p : parts) {
        bool ok = false;
        p.toInt(&ok);
        EXPECT_TRUE(ok) << p.toStdString();
    }
    EXPECT_EQ(parts.last(), GetBuildNumber());
}

// When the program starts itself again with the heap on huge pages, and with what setting.
TEST(HugePages, RestartOnlyWhereItHelpsAndOnce) {
    // The kernel's transparent huge pages mode as its settings file shows it, with the active
    // choice, madvise, in brackets.
    const std::string madvise = "always [madvise] never\n";
    // Tunables is the current tunables setting, or nullptr when unset. OptOut is the turn-off
    // variable, Mode the mode file's contents, Libc the C library version, and UnderTool whether a
    // memory checker is running.
    struct TCase {
        const char* What;
        const char* Tunables;
        const char* OptOut;
        std::string Mode;
        const char* Libc;
        bool UnderTool;
        bool Restart;
        const char* Expected;
    } cases[] = {
        {"left to each program", nullptr, nullptr, madvise, "2.36", false, true, "glibc.malloc.hugetlb=1"},
        {"other settings kept", "glibc.malloc.arena_max=2", nullptr, madvise, "2.41", false, true,
         "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        {"empty setting", "", nullptr, madvise, "2.35", false, true, "glibc.malloc.hugetlb=1"},
        {"restarted already", "glibc.malloc.hugetlb=1", nullptr, madvise, "2.36", false, false, ""},
        {"user chose otherwise", "glibc.malloc.hugetlb=0", nullptr, madvise, "2.36", false, false, ""},
        {"turned off", nullptr, "1", madvise, "2.36", false, false, ""},
        {"turn-off variable set to 0", nullptr, "0", madvise, "2.36", false, true, "glibc.malloc.hugetlb=1"},
        {"always on anyway", nullptr, nullptr, "[always] madvise never", "2.36", false, false, ""},
        {"never", nullptr, nullptr, "always madvise [never]", "2.36", false, false, ""},
        {"no such kernel file", nullptr, nullptr, "", "2.36", false, false, ""},
        {"C library too old", nullptr, nullptr, madvise, "2.31", false, false, ""},
        {"unreadable version", nullptr, nullptr, madvise, "x", false, false, ""},
        {"under valgrind or a sanitizer", nullptr, nullptr, madvise, "2.36", true, false, ""},
    };
    // From the cases: a restart needs madvise mode, a readable C library version (2.35 passes,
    // 2.31 does not), no tool, an unset or "0" opt-out, and tunables that do not set hugetlb yet.
    // Then hugetlb=1 is appended after a colon to any other settings, or stands alone when the
    // setting is empty.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const THugePagesDecision d = DecideHugePages(c.Tunables, c.OptOut, c.Mode, c.Libc, c.UnderTool);
        EXPECT_EQ(d.Restart, c.Restart);
        // The new tunables are only compared when a restart is expected.
        if (c.Restart) {
            EXPECT_EQ(d.Tunables, c.Expected);
        }
    }
}
