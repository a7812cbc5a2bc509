#pragma once
// The user's options and working state, persisted in config.xml in the per-user data folder.

#include <QString>
#include <QStringList>

enum TLifecycleModel { lmCascade = 0, lmDoNotCascade = 1 };
enum TOrderOfLeafType { oltDefault = 0, oltFileName = 1, oltLeafTitle = 2 };
enum TOrderOfSTFFileTag { olsDefault = 0, olsTagName = 1 };

struct TGlobalFilter;

struct TConfigItem {
    QString Homepage;
    bool ShowSequence = true;
    bool ShowSubmissionDate = true;
    bool ShowSubmissionType = true;
    QString LastOpenedPath;
    QString LastInProcessPath;
    QString SubmissionArchiveAddress;
    bool SubmissionArchiveOpenInNewWindow = true;
    QString SubmissionRegisterAddress;
    bool UseOnlineHelp = false;
    bool UseLocalHelp = false;
    QString LocalHelpFileName;
    QString ReleaseNumber;
    QString AppFileName;
    TLifecycleModel USLifecycleModel = lmDoNotCascade;
    TLifecycleModel AULifecycleModel = lmDoNotCascade;
    TLifecycleModel EULifecycleModel = lmDoNotCascade;
    TLifecycleModel CALifecycleModel = lmDoNotCascade;
    TLifecycleModel JPLifecycleModel = lmDoNotCascade;
    TLifecycleModel CHLifecycleModel = lmDoNotCascade;
    TLifecycleModel TWLifecycleModel = lmDoNotCascade;
    bool NeedLog = true;
    QString MyBriefcaseLocaltion;
    bool MoveMyBriefcaseToNew = false;
    bool Module1Filter = false;
    bool Module2Filter = false;
    bool Module3Filter = false;
    bool Module4Filter = false;
    bool Module5Filter = false;
    QString ApplicationLang;
    bool MergingStudyViewWithOperation = true;
    bool MergingStudyViewWithOperAndID = false;
    bool FNotReviewed = false;
    bool FReviewNotes = false;
    bool FReviewTasks = false;
    bool FMine = false;
    QString OpenDocInWhichTab = QStringLiteral("0");
    QStringList ReopenList;
    bool ShowWarningInfo = true;
    TOrderOfLeafType OrderOfLeafType = oltDefault;
    TOrderOfSTFFileTag OrderOfSTFFileTag = olsTagName;
    bool ShowGroupedLeaf = true;
    bool ShowSectionInLogical = false;
    int NeedShowPluginSetupWindow = 1;
    int ColorSequence = 0;
    int ColorSDate = 0;
    int ColorSType = 0;
    int ColorRepeatSections = 0;
    bool ShowEmptySections = false;
};

// Most folders kept in the reopen list.
inline constexpr int kConfigReopenListMax = 9;

// Fills cfg from the file when it exists; the module filter flags are mirrored into filter when
// given. A file that cannot be read (not a regular file, too large, not well-formed) leaves cfg
// untouched, is logged and moved aside to BadConfigFileName (replacing an earlier copy), so the
// next save writes a fresh file without losing the user's one. Returns the text to show the user
// in that case, empty otherwise.
QString LoadConfigItemFromXml(TConfigItem& cfg, const QString& fileName, TGlobalFilter* filter);
// Where an unreadable configuration file is kept: its name with ".bad" appended.
QString BadConfigFileName(const QString& fileName);
// Writes cfg into the file's "general" element, keeping everything else the root holds.
// Returns false with error filled when the file cannot be written.
bool WriteConfigItemToXml(TConfigItem& cfg, const QString& fileName, const TGlobalFilter* filter, QString* error);
