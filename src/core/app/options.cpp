/*
 * Holds the option dialog's checks and the step that writes its values into the configuration. The
 * address helpers work on trimmed text: NormalizeStartPageAddress feeds IsWebStartPage, while
 * LocalStartPageExists asks the file system. StoreOptions copies the values into the TConfigItem
 * and returns flags that let the caller refresh only the views the change affects.
 */
#include "app/options.h"

#include "model/regions.h"

#include <QFileInfo>

QString NormalizeStartPageAddress(const QString& address) {
    // Blanks around a pasted address are no part of it.
    const QString a = address.trimmed();
    if (a.startsWith(QLatin1String("www.")))
        return QStringLiteral("http://") + a;
    return a;
}

bool IsWebStartPage(const QString& address) {
    const QString a = NormalizeStartPageAddress(address);
    return a.startsWith(QLatin1String("http://")) || a.startsWith(QLatin1String("https://"));
}

bool LocalStartPageExists(const QString& address) {
    // QFileInfo::isFile follows symlinks, so a link to an existing file counts and a folder does
    // not.
    const QFileInfo info(address.trimmed());
    return !address.trimmed().isEmpty() && info.isFile();
}

// With sequence and type ticked and date not, parts is {"0001", "Amendment"} and the result is
// "<0001/Amendment>".
QString DecorationPreview(bool sequence, bool date, bool type) {
    QStringList parts;
    if (sequence)
        parts << QStringLiteral("0001");
    if (date)
        parts << QStringLiteral("2006-06-18");
    if (type)
        parts << QStringLiteral("Amendment");
    if (parts.isEmpty())
        return QString();
    return QStringLiteral("<") + parts.join(QLatin1Char('/')) + QStringLiteral(">");
}

bool SubmissionDateLocked(const QString& region) {
    // This is a plain string comparison with the Regions constants, so the region must be spelled
    // exactly as they are.
    return region == Regions::EU || region == Regions::CH || region == Regions::GC || region == Regions::ZA;
}

TOptionsChanges StoreOptions(TConfigItem& c, const TOptionsValues& v, const QString& version,
                             const QString& appFileName) {
    // Each flag is computed before its fields are overwritten; assigning first would make every
    // comparison equal and report no change.
    TOptionsChanges changes;
    changes.HomepageChanged = v.Homepage != c.Homepage;
    c.Homepage = v.Homepage;
    changes.ColourChanged = c.ColorSequence != v.ColorSequence || c.ColorSDate != v.ColorSDate ||
                            c.ColorSType != v.ColorSType || c.ColorRepeatSections != v.ColorRepeatSections;
    c.ColorSequence = v.ColorSequence;
    c.ColorSDate = v.ColorSDate;
    c.ColorSType = v.ColorSType;
    c.ColorRepeatSections = v.ColorRepeatSections;
    changes.EmptySectionsChanged = c.ShowEmptySections != v.ShowEmptySections;
    c.ShowEmptySections = v.ShowEmptySections;
    changes.DecorationChanged = c.ShowSequence != v.ShowSequence || c.ShowSubmissionDate != v.ShowSubmissionDate ||
                                c.ShowSubmissionType != v.ShowSubmissionType;
    c.ShowSequence = v.ShowSequence;
    c.ShowSubmissionDate = v.ShowSubmissionDate;
    c.ShowSubmissionType = v.ShowSubmissionType;
    // These values are stored without a change flag, so no view is refreshed for them.
    c.SubmissionArchiveAddress = v.SubmissionArchiveAddress;
    c.SubmissionArchiveOpenInNewWindow = v.SubmissionArchiveOpenInNewWindow;
    c.SubmissionRegisterAddress = v.SubmissionRegisterAddress;
    c.ShowWarningInfo = v.ShowWarningInfo;
    c.ReleaseNumber = version;
    c.AppFileName = appFileName;
    // The tab choice is reset to "0" on every store, whatever it held before.
    c.OpenDocInWhichTab = QStringLiteral("0");
    // The rebuild and re-sort flags are set independently, so one call can raise several, and the
    // caller decides how to combine them.
    if (c.ShowSectionInLogical != v.ShowSectionInLogical) {
        c.ShowSectionInLogical = v.ShowSectionInLogical;
        changes.Rebuild = true;
    }
    if (c.OrderOfLeafType != v.OrderOfLeafType) {
        c.OrderOfLeafType = v.OrderOfLeafType;
        changes.LeafResort = true;
    }
    if (c.OrderOfSTFFileTag != v.OrderOfSTFFileTag) {
        c.OrderOfSTFFileTag = v.OrderOfSTFFileTag;
        changes.StudyResort = true;
    }
    return changes;
}
