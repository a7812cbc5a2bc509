#pragma once
// Start-up decisions that need no window: install language, upgrade steps, start page.

#include <QString>

struct TConfigItem;

struct InstallLanguageResult {
    bool changed = false;   // the configuration language was replaced
    QString language;       // the language written, when changed
};

// Compares the installer's history file with the user's and, when the installer chose another
// language, makes it the configured one and records it in the user's file. Returns what changed;
// the caller writes the configuration.
InstallLanguageResult ApplyInstallLanguage(TConfigItem& cfg, const QString& appHistoryFile,
                                           const QString& userHistoryFile);

// True for a folder of the system's own software (/usr, /opt, /lib..., /snap and the like); such an
// installation belongs to the package manager, never to us. folder must be an absolute path.
bool IsSystemInstallLocation(const QString& folder);

// Why an earlier executable's folder may or may not be cleaned up.
enum class TOldVersionPlace {
    Removable,        // a self-contained program folder of its own that the user may change
    Missing,          // the executable is gone
    NotSelfContained, // no languages/language_en.xml beside the executable
    SystemInstall,    // under a system prefix (also when reached through a link)
    RunningProgram,   // the running program's own folder (or it lies in what would be removed)
    NotOwned,         // the folder belongs to another user or cannot be changed
};
TOldVersionPlace ClassifyOldVersionPlace(const QString& oldExecutable, const QString& runningExe);

// True when an older installation elsewhere should be offered for removal: a different executable
// of an older release (ordinal string comparison) in a folder ClassifyOldVersionPlace calls removable.
bool ShouldOfferOldVersionRemoval(const TConfigItem& cfg, const QString& runningExe, const QString& version);

// Removes the data of an old installation folder. Returns the number of failures. Refuses (returns -1)
// unless ClassifyOldVersionPlace calls the folder removable.
int RemoveOldVersion(const QString& oldExecutable, const QString& runningExe);

// The remaining upgrade steps: start page, release number, executable path, local help file.
void UpdateConfigAfterUpgrade(TConfigItem& cfg, const QString& runningExe, const QString& version);

// The page the start-page browser shows.
QString ResolveStartPage(const TConfigItem& cfg);
