#include "app/startup.h"

#include "app/config.h"
#include "app/folders.h"
#include "app/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kSection = QStringLiteral("InstallSettings");
const QString kKey = QStringLiteral("InstallLanguage");

QString folderOf(const QString& file) { return QFileInfo(file).absolutePath() + QLatin1Char('/'); }

} // namespace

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
    const bool changed = !haveA || !haveB || langA != langB;
    if (changed && haveA && !langA.isEmpty()) {
        cfg.ApplicationLang = langA;
        b.WriteString(kSection, kKey, langA);
        b.Save(userHistoryFile, nullptr);
        result.changed = true;
        result.language = langA;
    }
    return result;
}

bool ShouldOfferOldVersionRemoval(const TConfigItem& cfg, const QString& runningExe, const QString& version) {
    return !cfg.AppFileName.isEmpty() && cfg.AppFileName != runningExe && cfg.ReleaseNumber < version;
}

int RemoveOldVersion(const QString& oldExecutable) {
    const QString old = folderOf(oldExecutable);
    const QString canonical = QFileInfo(old).canonicalFilePath();
    // Never delete from a shared system prefix, only from a program folder of its own.
    static const char* const kSystemPrefixes[] = {"/usr/", "/bin/", "/sbin/", "/lib", "/etc/", "/opt/"};
    for (const char* p : kSystemPrefixes)
        if (QString(canonical + QLatin1Char('/')).startsWith(QLatin1String(p)))
            return -1;
    if (canonical.isEmpty() || !QFile::exists(old + QStringLiteral("languages/language_en.xml")))
        return -1;
    int failures = 0;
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
    if (!QFile::remove(oldExecutable))
        ++failures;
    return failures;
}

void UpdateConfigAfterUpgrade(TConfigItem& cfg, const QString& runningExe, const QString& version) {
    const QString previousHome = folderOf(cfg.AppFileName) + QStringLiteral("docs/help/index.html");
    if (cfg.Homepage.isEmpty() || (!cfg.AppFileName.isEmpty() && cfg.Homepage == previousHome))
        cfg.Homepage = GetHelpFolder(cfg.ApplicationLang) + QStringLiteral("index.html");
    cfg.ReleaseNumber = version;
    cfg.AppFileName = runningExe;
    cfg.LocalHelpFileName = GetHelpFolder(cfg.ApplicationLang) + QStringLiteral("Lumivex_Quellon.chm");
}

QString ResolveStartPage(const TConfigItem& cfg) {
    const QString& home = cfg.Homepage;
    if (!home.isEmpty() && (QFile::exists(home) || home.startsWith(QLatin1String("http://")) ||
                            home.startsWith(QLatin1String("https://"))))
        return home;
    return GetHelpFolder(cfg.ApplicationLang) + QStringLiteral("index.html");
}
