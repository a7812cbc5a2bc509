#pragma once
// The rules of the options dialog: start-page address checks, the decoration preview, which
// regions lock the date decoration, and what storing the options changes.

#include "app/config.h"

#include <QString>
#include <QStringList>

// The address without surrounding blanks; "www.host" becomes "http://www.host".
QString NormalizeStartPageAddress(const QString& address);
// Whether the address (after normalising) names a web page rather than a file.
bool IsWebStartPage(const QString& address);
// A local start page must name an existing file (the trimmed address).
bool LocalStartPageExists(const QString& address);

// The parts of the preview decoration that show, in order: sequence, date, type between "<" and
// ">", "/" between them. Empty when no box is ticked (brackets hidden too).
QString DecorationPreview(bool sequence, bool date, bool type);

// Applications of these regions carry no submission date to show.
bool SubmissionDateLocked(const QString& region);

// What the dialog's controls hold when OK is pressed.
struct TOptionsValues {
    QString Homepage; // already validated and trimmed
    bool ShowSequence = true;
    bool ShowSubmissionDate = true;
    bool ShowSubmissionType = true;
    int ColorSequence = 0;
    int ColorSDate = 0;
    int ColorSType = 0;
    int ColorRepeatSections = 0;
    bool ShowSectionInLogical = false;
    bool ShowEmptySections = false;
    TOrderOfLeafType OrderOfLeafType = oltDefault;
    TOrderOfSTFFileTag OrderOfSTFFileTag = olsTagName;
    QString SubmissionArchiveAddress;
    bool SubmissionArchiveOpenInNewWindow = true;
    QString SubmissionRegisterAddress;
    bool ShowWarningInfo = true;
};

// Which views the stored options make stale.
struct TOptionsChanges {
    bool HomepageChanged = false;
    bool DecorationChanged = false;
    bool ColourChanged = false;
    bool Rebuild = false;     // logical section order changed: rebuild contents and sequence views
    bool LeafResort = false;  // re-sort the contents and sequence trees (and the study trees)
    bool StudyResort = false; // re-sort the study trees
    bool EmptySectionsChanged = false;
};

// Stores the values into config (with the program's version and path) and reports what changed.
TOptionsChanges StoreOptions(TConfigItem& config, const TOptionsValues& values, const QString& version,
                             const QString& appFileName);
