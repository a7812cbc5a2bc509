#pragma once
// Opening a node's document: which file, whether it exists, unpacking a product-information
// package, which viewer, and how the new tab is captioned. The document area carries the answer
// out (box, study tab, viewer tab) and keeps the hourglass and the menu.

#include "docs/doctabs.h"

#include <QString>
#include <QStringList>

struct TSettings;
class TDmParse;
class TItemNodeInfo;

enum class TOpenAction {
    Nothing,     // nothing to open (delete leaf, other kinds, no viewer, no new tab, no "Pim.xml")
    WarnMissing, // the file does not exist: box TitleKey / MessageKey with Path as its argument
    StudyTab,    // a study-detail tab
    OpenTab,     // a viewer tab for Path
};

struct TOpenDecision {
    TOpenAction Action = TOpenAction::Nothing;
    QString Path; // the file to show (for a package, the unpacked "Pim.xml")
    TViewerKind Viewer = TViewerKind::None;
    QString Caption;
    int ImageIndex = -1;
    int Tag = 0;
    QString TitleKey;
    QString MessageKey;
    QString LogText; // a package that could not be unpacked: why (for the log)
};

// The per-user folder product-information packages unpack into ("Pims" in the data folder).
QString DefaultPimsFolder();

// newTab: whether a tab is wanted (without one a package is still unpacked). pimsFolder and
// programFolder: where packages unpack and where the program's data (the style sheet) lives.
TOpenDecision DecideOpenDocument(const TItemNodeInfo& node, bool newTab, const TSettings& settings,
                                 const TDmParse* parse, const QString& pimsFolder, const QString& programFolder);

// "Open In New Window": a document handed to the system, or an archive saved elsewhere.
enum class TOutsideAction {
    Nothing,         // no document
    WarnMissing,     // the file does not exist: box TitleKey / MessageKey with Path as its argument
    SaveArchiveCopy, // ask where to save a copy (proposing ProposedName), then SaveArchiveCopy()
    OpenWithSystem,  // hand the local file Path to the system; when that fails, box TitleKey / MessageKey
    OpenWebAddress,  // hand the web address Path to the browser; when that fails, box TitleKey / MessageKey
};

struct TOutsideDecision {
    TOutsideAction Action = TOutsideAction::Nothing;
    QString Path;
    QString ProposedName;
    QString TitleKey;
    QString MessageKey;
};

// pathOrAddress: a node's document (DocumentPathOf) or what a tab shows (its address or file).
TOutsideDecision DecideOpenOutside(const QString& pathOrAddress);

// Copies an archive to the file the user chose. Refused, with a reason in *error: the same file as
// the archive, a destination inside one of refusedFolders (the open dossier: the viewer never writes
// into a submission), or a destination that is a folder. The copy is written to a temporary file
// first, so a failure leaves neither a partial file nor a damaged earlier one.
bool SaveArchiveCopy(const QString& archive, const QString& destination, const QStringList& refusedFolders,
                     QString* error);
