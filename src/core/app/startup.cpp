/*
 * Makes the start-up decisions that need no window. It copies the installer's language choice into
 * the configuration, decides whether an older installation folder may be deleted and deletes it,
 * moves the configuration to the running release, and picks the start page.
 * ClassifyOldVersionPlace is the single gate: ShouldOfferOldVersionRemoval asks it before
 * offering, and RemoveOldVersion asks it again just before deleting, so the folder is checked anew
 * at the moment it is removed. These functions change TConfigItem only in memory; saving it is
 * left to the caller.
 */
#include "app/startup.h"

#include "app/config.h"
#include "app/folders.h"
#include "app/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace {

const QString kSection = QStringLiteral("InstallSettings");
const QString kKey = QStringLiteral("InstallLanguage");

// Returns the absolute folder with a trailing slash, so subfolder names can be appended directly:
// "/home/u/app/prog" gives "/home/u/app/".
QString folderOf(const QString& file) { return QFileInfo(file).absolutePath() + QLatin1Char('/'); }

} // namespace

// Both languages fall back to "en" when their file is missing or fails to load.
InstallLanguageResult ApplyInstallLanguage(TConfigItem& cfg, const QString& appHistoryFile,
                                           const QString& userHistoryFile) {
    InstallLanguageResult result;
    const bool haveA = QFile::exists(appHistoryFile);
    const bool haveB = QFile::exists(userHistoryFile);
    TIniFile a;
    TIniFile b;
    QString langA = QStringLiteral("en");
    if (haveA && a.Load(appHistoryFile))
        langA = a.ReadString(kSection, kKey, QStringLiteral("en"));
    // The installer writes "cs" for Simplified Chinese.
    if (langA == QLatin1String("cs"))
        langA = QStringLiteral("zh-CN");
    QString langB = QStringLiteral("en");
    if (haveB && b.Load(userHistoryFile))
        langB = b.ReadString(kSection, kKey, QStringLiteral("en"));
    // Counts as changed when either file is missing or the two languages differ. Example:
    // installer "cs" becomes "zh-CN" and the user file says "en", so the result is changed.
    const bool changed = !haveA || !haveB || langA != langB;
    // Only a language that really came from an existing installer file is applied; when the
    // installer file is missing, changed is true but nothing is written.
    if (changed && haveA && !langA.isEmpty()) {
        cfg.ApplicationLang = langA;
        b.WriteString(kSection, kKey, langA);
        b.Save(userHistoryFile, nullptr);
        result.changed = true;
        result.language = langA;
    }
    return result;
}

bool IsSystemInstallLocation(const QString& folder) {
    static const char* const kSystemRoots[] = {"/usr", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32",
                                               "/etc", "/opt", "/snap", "/nix", "/gnu",   "/var",   "/boot",
                                               "/app", "/srv", "/proc", "/sys", "/dev"};
    // cleanPath removes trailing slashes and resolves "..", so "/home/../usr/" is tested as
    // "/usr".
    const QString clean = QDir::cleanPath(folder);
    if (clean == QLatin1String("/"))
        return true;
    for (const char* root : kSystemRoots) {
        const QLatin1String r(root);
        // Whole path components only: "/library" is not "/lib".
        if (clean == r || clean.startsWith(r + QLatin1Char('/')))
            return true;
    }
    return false;
}

// The checks run in a fixed order and the first reason found is returned, so Missing comes before
// SystemInstall, which comes before NotSelfContained, and so on.
TOldVersionPlace ClassifyOldVersionPlace(const QString& oldExecutable, const QString& runningExe) {
    const QFileInfo exe(oldExecutable);
    if (oldExecutable.isEmpty() || !exe.exists() || exe.isDir())
        return TOldVersionPlace::Missing;
    const QString folder = exe.absolutePath();
    // Links are resolved first so a link from a home folder into /usr is still a system install.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // The canonical path is empty when the folder cannot be resolved, for example because it
    // vanished after the exists check.
    if (canonical.isEmpty())
        return TOldVersionPlace::Missing;
    // Both the given path and the resolved one are tested, so neither a link into a system prefix
    // nor a system path seen through a link slips through.
    if (IsSystemInstallLocation(folder) || IsSystemInstallLocation(canonical))
        return TOldVersionPlace::SystemInstall;
    // The language_en.xml file serves as the sign that the folder is a complete program folder.
    if (!QFileInfo(canonical + QStringLiteral("/languages/language_en.xml")).isFile())
        return TOldVersionPlace::NotSelfContained;
    // Removal takes system/, docs/, languages/ and positions/ of the folder: never where the running
    // program or its data live, and never a home folder that merely holds such subfolders.
    auto resolved = [](const QString& path) {
        const QString c = QFileInfo(path).canonicalFilePath();
        return c.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : c;
    };
    // The lambda above falls back to the cleaned absolute path when a folder does not resolve, so
    // every folder still takes part in the comparison. The folders to protect are the running
    // executable's folder and the application folder.
    QStringList ours;
    if (!runningExe.isEmpty())
        ours << resolved(QFileInfo(runningExe).absolutePath());
    ours << resolved(GetAppFolder());
    for (const QString& own : ours) {
        if (own.isEmpty())
            continue;
        if (own == canonical)
            return TOldVersionPlace::RunningProgram;
        // Example: with canonical "/home/u/old" and own "/home/u/old/system/bin", own lies below a
        // folder that would be deleted, so the result is RunningProgram.
        for (const char* sub : {"/system", "/docs", "/languages", "/positions"})
            if (const QString removed = canonical + QLatin1String(sub);
                own == removed || own.startsWith(removed + QLatin1Char('/')))
                return TOldVersionPlace::RunningProgram;
    }
    // A home folder that happens to hold language files is never treated as a program folder.
    if (canonical == QFileInfo(QDir::homePath()).canonicalFilePath())
        return TOldVersionPlace::NotSelfContained;
    const QFileInfo info(canonical);
    // Deleting is allowed only when the current user owns the folder and can write to it.
    if (info.ownerId() != ::getuid() || !info.isWritable())
        return TOldVersionPlace::NotOwned;
    return TOldVersionPlace::Removable;
}

bool ShouldOfferOldVersionRemoval(const TConfigItem& cfg, const QString& runningExe, const QString& version) {
    // Nothing is offered when no earlier executable is recorded, when it is this very executable,
    // or when its release is not lower; for example, "2.1" < "2.3" is true.
    if (cfg.AppFileName.isEmpty() || cfg.AppFileName == runningExe || !(cfg.ReleaseNumber < version))
        return false;
    return ClassifyOldVersionPlace(cfg.AppFileName, runningExe) == TOldVersionPlace::Removable;
}

int RemoveOldVersion(const QString& oldExecutable, const QString& runningExe) {
    if (ClassifyOldVersionPlace(oldExecutable, runningExe) != TOldVersionPlace::Removable)
        return -1;
    const QString old = folderOf(oldExecutable);
    int failures = 0;
    // system/ and docs/ are deleted without checking first whether they exist, while languages/
    // and positions/ are deleted only when present.
    if (!DeleteFolderTree(old + QStringLiteral("system/")))
        ++failures;
    if (!DeleteFolderTree(old + QStringLiteral("docs/")))
        ++failures;
    for (const char* sub : {"languages", "positions"}) {
        const QString path = old + QLatin1String(sub);
        if (QFileInfo::exists(path) && !DeleteFolderTree(path + QLatin1Char('/')))
            ++failures;
    }
    for (const char* f : {"splash.bmp"}) {
        const QString path = old + QLatin1String(f);
        if (QFileInfo::exists(path) && !QFile::remove(path))
            ++failures;
    }
    // The executable is removed last, after its data folders.
    if (!QFile::remove(oldExecutable))
        ++failures;
    // Returns 0 on full success; each step that failed adds one.
    return failures;
}

void UpdateConfigAfterUpgrade(TConfigItem& cfg, const QString& runningExe, const QString& version) {
    // This must be built from the old AppFileName before that field is overwritten below.
    const QString previousHome = folderOf(cfg.AppFileName) + QStringLiteral("docs/help/index.html");
    // The homepage is replaced only when it is empty or still points at the old installation's
    // bundled help; a page the user chose is kept.
    if (cfg.Homepage.isEmpty() || (!cfg.AppFileName.isEmpty() && cfg.Homepage == previousHome))
        cfg.Homepage = GetHelpFolder(cfg.ApplicationLang) + QStringLiteral("index.html");
    cfg.ReleaseNumber = version;
    cfg.AppFileName = runningExe;
    cfg.LocalHelpFileName = GetHelpFolder(cfg.ApplicationLang) + QStringLiteral("Lumivex_Quellon.chm");
}

QString ResolveStartPage(const TConfigItem& cfg) {
    const QString& home = cfg.Homepage;
    // The saved page is used when it is an existing file or an http(s) URL; anything else falls
    // back to the help index in the configured language.
    if (!home.isEmpty() && (QFile::exists(home) || home.startsWith(QLatin1String("http://")) ||
                            home.startsWith(QLatin1String("https://"))))
        return home;
    return GetHelpFolder(cfg.ApplicationLang) + QStringLiteral("index.html");
}
