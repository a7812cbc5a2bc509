/*
 * Works out where the program's folders are and provides a few small file helpers. The
 * installation data folder is the override set by SetAppFolderOverride when there is one;
 * otherwise it is found by looking for the English language file near the executable. The system,
 * section filter, docs and help paths are all built on that folder, so the override moves them
 * all. The per-user data folder lies under XDG_DATA_HOME or ~/.local/share and is created on each
 * request. CopyFileTo copies through a temporary file, and CheckRequiredDataFiles returns the
 * message to end start-up with when a needed data file is missing.
 */
#include "app/folders.h"

#include "app/safefile.h"
#include "app/writetarget.h"

#include "app/langmodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Empty means no override; a non-empty value always ends with '/', because SetAppFolderOverride
// passes it through withSlash.
QString g_appFolderOverride;

// Appends '/' only when it is missing, so "a/b" and "a/b/" both give "a/b/", and an empty path
// gives "/".
QString withSlash(QString p) {
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

QString executableFolder() {
    if (QCoreApplication::instance())
        return withSlash(QCoreApplication::applicationDirPath());
    // No application object (early start, some tools): read the link the kernel keeps.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    // symLinkTarget resolves the link to the executable's real path, and absolutePath then drops
    // the file name.
    return withSlash(QFileInfo(self.symLinkTarget()).absolutePath());
}

} // namespace

void SetAppFolderOverride(const QString& folder) { g_appFolderOverride = folder.isEmpty() ? QString() : withSlash(folder); }

// Candidates are tried in order; when neither holds the marker the executable's own folder is
// returned anyway, and CheckRequiredDataFiles later reports the missing language file.
QString AppFolderForExecutable(const QString& executableDir) {
    const QString exeDir = withSlash(executableDir);
    const QString marker = QStringLiteral("languages/language_en.xml");
    // Build tree or a self-contained program folder: the data sits beside the executable.
    if (QFile::exists(exeDir + marker))
        return exeDir;
    // Installed or relocated prefix: <prefix>/bin/quellon and <prefix>/share/quellon/, found relative
    // to the executable so a package unpacked anywhere still finds its own data.
    const QString shared = withSlash(QDir::cleanPath(exeDir + QStringLiteral("../share/quellon")));
    // For "/opt/q/bin/" the candidate is "/opt/q/share/quellon/": cleanPath folds the ".." away
    // and withSlash restores the trailing '/'.
    if (QFile::exists(shared + marker))
        return shared;
    return exeDir;
}

// The override wins over detection, so every derived folder follows it.
QString GetAppFolder() {
    if (!g_appFolderOverride.isEmpty())
        return g_appFolderOverride;
    return AppFolderForExecutable(executableFolder());
}

QString GetSystemFolder() { return GetAppFolder() + QStringLiteral("system/"); }
QString GetSectionFilterFolder() { return GetSystemFolder() + QStringLiteral("SectionFilterSettingsFile/"); }
QString GetDocsFolder() { return GetAppFolder() + QStringLiteral("docs/"); }

// Falls back to the English docs when the language has no folder; that fallback is not checked, so
// a missing en/ folder still yields its path.
QString GetLangDocsFolder(const QString& lang) {
    const QString folder = GetDocsFolder() + lang + QLatin1Char('/');
    if (QFileInfo(folder).isDir())
        return folder;
    return GetDocsFolder() + QStringLiteral("en/");
}

// Two fallbacks in turn: for lang "de" with docs/de/ present but no docs/de/help/, the result is
// docs/en/help/.
QString GetHelpFolder(const QString& lang) {
    const QString folder = GetLangDocsFolder(lang) + QStringLiteral("help/");
    if (QFileInfo(folder).isDir())
        return folder;
    return GetLangDocsFolder(QStringLiteral("en")) + QStringLiteral("help/");
}

// An unset or empty XDG_DATA_HOME means ~/.local/share, as in the XDG base-directory rule.
QString GetUserDataRoot() {
    QString root = qEnvironmentVariable("XDG_DATA_HOME");
    if (root.isEmpty())
        root = QDir::homePath() + QStringLiteral("/.local/share");
    return withSlash(root);
}

// Every call runs mkpath, so callers need not create the folder first; mkpath on an existing
// folder succeeds and changes nothing.
QString GetAppDataFolder() {
    const QString company = GetUserDataRoot() + QStringLiteral("Tarnwick/");
    const QString folder = company + QStringLiteral("LumivexQuellonR42/");
    // Failures surface later, in the operation that uses the path.
    QDir().mkpath(folder);
    return folder;
}

QString GetConfigFileName() { return GetAppDataFolder() + QStringLiteral("config.xml"); }

// Four dot-separated numbers from the build's QUELLON_VERSION_* macros; GetBuildNumber returns
// only the last of them.
QString GetVersionString() {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(QUELLON_VERSION_MAJOR)
        .arg(QUELLON_VERSION_MINOR)
        .arg(QUELLON_VERSION_PATCH)
        .arg(QUELLON_VERSION_TWEAK);
}

QString GetBuildNumber() { return QString::number(QUELLON_VERSION_TWEAK); }

bool DeleteFolderTree(const QString& folder) {
    const QFileInfo info(folder.endsWith(QLatin1Char('/')) ? folder.chopped(1) : folder);
    // A link at the given path is removed like a file, so the tree it points to is left alone.
    if (info.isSymLink())
        return QFile::remove(info.filePath());
    QDir dir(info.filePath());
    if (!dir.exists())
        return false;
    // Hidden and system entries are listed too, so dot files are removed with the rest; "." and
    // ".." are excluded so the walk never reaches the folder itself or its parent.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (entries.isEmpty() && !dir.exists())
        return false;
    bool lastRecursive = false;
    // Links to folders go through QFile::remove like files, so the recursion never leaves the
    // tree. Failures of single entries are not checked here; any entry that remains makes the
    // final rmdir fail.
    for (const QFileInfo& e : entries) {
        if (e.isSymLink() || !e.isDir())
            QFile::remove(e.filePath());
        else
            lastRecursive = DeleteFolderTree(e.filePath() + QLatin1Char('/'));
    }
    // rmdir removes only an empty folder, so true here means every entry is gone.
    if (QDir().rmdir(info.filePath()))
        return true;
    return lastRecursive;
}

bool CopyFileTo(const QString& source, const QString& dest, QString* error) {
    // When dest is an existing folder the source's name is kept: copying /a/x.txt to /b gives
    // /b/x.txt.
    QString target = dest;
    if (QFileInfo(dest).isDir())
        target = QDir(dest).filePath(QFileInfo(source).fileName());
    QFile in(source);
    QString reason;
    // The source must open through OpenRegularFile, and its reason is put into the message.
    if (!OpenRegularFile(in, &reason)) {
        if (error)
            *error = QStringLiteral("Cannot open file \"%1\": %2").arg(source, reason);
        return false;
    }
    // The target is checked before anything is created, so a refused target stays untouched; an
    // empty refusal lets the write go ahead.
    const QString refusal = WriteTargetRefusal(target);
    if (!refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }
    // Copied through a temporary file that is renamed into place: a failure leaves no half copy.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Cannot create file \"%1\": %2").arg(target, out.errorString());
        return false;
    }
    // Copies in 64 KiB blocks. read returns 0 at end of file and -1 on error, and a short write
    // counts as a failure. Returning without commit discards the temporary file, so the target
    // keeps its earlier contents.
    QByteArray block(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(block.data(), block.size());
        if (n < 0 || (n > 0 && out.write(block.constData(), n) != n)) {
            if (error)
                *error = QStringLiteral("Cannot copy \"%1\" to \"%2\"").arg(source, target);
            return false;
        }
        if (n == 0)
            break;
    }
    if (!out.commit()) {
        if (error)
            *error = QStringLiteral("Cannot create file \"%1\": %2").arg(target, out.errorString());
        return false;
    }
    return true;
}

// Three groups are checked in order, and the first missing file ends the check: the English
// language file, then the system files, then the section filter files.
std::optional<StartupRefusal> CheckRequiredDataFiles(const TDmLang* lang) {
    const QString app = GetAppFolder();
    if (!QFile::exists(app + QStringLiteral("languages/language_en.xml")))
        return StartupRefusal{
            QStringLiteral("The default language file (language_en.xml) does not exist. The program will be terminated."),
            QStringLiteral("Error")};

    // Uses the language module's message when lang is given and has that key, filling its
    // placeholders with the file and then the folder; otherwise it uses a fixed English message.
    auto missingIn = [&](const QStringList& files, const QString& folder) -> std::optional<StartupRefusal> {
        for (const QString& f : files) {
            if (QFile::exists(folder + f))
                continue;
            const QString pattern = lang ? lang->GetCommonStr(QStringLiteral("msg.project.warning.filenotexist")) : QString();
            if (!pattern.isEmpty())
                return StartupRefusal{FormatMessage(pattern, {f, folder}),
                                      lang->GetCommonStr(QStringLiteral("str.error"))};
            return StartupRefusal{
                QStringLiteral("'%1' does not exist in '%2' . The program will be terminated.").arg(f, folder),
                QStringLiteral("Error")};
        }
        return std::nullopt;
    };
    if (auto r = missingIn({QStringLiteral("US-NodeTitle.xml"), QStringLiteral("EU-NodeTitle.xml"),
                            QStringLiteral("CA-NodeTitle.xml"), QStringLiteral("JP-NodeTitle.xml"),
                            QStringLiteral("STF-Valid-Values.xml")},
                           GetSystemFolder()))
        return r;
    return missingIn({QStringLiteral("US_FiltersSettings.xml"), QStringLiteral("EU_FiltersSettings.xml"),
                      QStringLiteral("CA_FiltersSettings.xml"), QStringLiteral("JP_FiltersSettings.xml")},
                     GetSectionFilterFolder());
}
