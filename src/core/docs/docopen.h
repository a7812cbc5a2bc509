#pragma once
// Opening a node's document: which file, whether it exists, unpacking a product-information
// package, which viewer, and how the new tab is captioned. The document area carries the answer
// out (box, study tab, viewer tab) and keeps the hourglass and the menu.

#include "docs/doctabs.h"

#include <QString>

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
