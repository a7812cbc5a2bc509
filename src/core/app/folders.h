#pragma once
// Folders the program works in: the installation data folder (read only) and the
// per-user data folder (written). Every folder path ends with '/'.

#include <QString>
#include <optional>

// Installation folder: beside the executable when it holds languages/language_en.xml,
// otherwise <prefix>/share/quellon/.
QString GetAppFolder();
// The data folder for an executable in executableDir: beside it when it holds the language file,
// else <executableDir>/../share/quellon/ when that does, else executableDir itself.
QString AppFolderForExecutable(const QString& executableDir);
// Tests and tools point the program at another installation folder; empty restores the default.
void SetAppFolderOverride(const QString& folder);

QString GetSystemFolder();
QString GetSectionFilterFolder();
QString GetDocsFolder();
QString GetLangDocsFolder(const QString& lang);
QString GetHelpFolder(const QString& lang);
QString GetUserDataRoot();
QString GetAppDataFolder(); // created when missing
QString GetConfigFileName();

QString GetVersionString();
QString GetBuildNumber();

// Removes a folder tree. Symbolic links are removed, never followed.
bool DeleteFolderTree(const QString& folder);
// Copies a file; when dest is an existing folder the file keeps its name inside it.
// Returns false and fills error (naming the path) when the source cannot be read or dest written.
bool CopyFileTo(const QString& source, const QString& dest, QString* error);

// Checks the data files start-up needs. Returns the message to show and end with, or nothing.
struct StartupRefusal {
    QString text;
    QString caption;
};
class TDmLang;
std::optional<StartupRefusal> CheckRequiredDataFiles(const TDmLang* lang);
