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

// True when an older installation elsewhere should be offered for removal.
bool ShouldOfferOldVersionRemoval(const TConfigItem& cfg, const QString& runningExe, const QString& version);

// Removes the data of an old installation folder. Returns the number of failures. Refuses (returns -1)
// when the folder is not a self-contained program folder (no languages/language_en.xml beside the
// executable) or lies under a system prefix.
int RemoveOldVersion(const QString& oldExecutable);

// The remaining upgrade steps: start page, release number, executable path, local help file.
void UpdateConfigAfterUpgrade(TConfigItem& cfg, const QString& runningExe, const QString& version);

// The page the start-page browser shows.
QString ResolveStartPage(const TConfigItem& cfg);
