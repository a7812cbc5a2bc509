#pragma once
// What a link followed inside a document tab does. The viewer reports the target; the document
// area asks DecideLink and carries out the answer (navigate, switch tab, open a tab, hand the file
// to the system, or warn).

#include "docs/doctabs.h"

#include <QString>
#include <vector>

struct TSettings;
class TDmParse;
class TItemNodeInfo;

enum class TLinkAction {
    AllowJavascript, // a script address: let the viewer go on, without script error boxes
    AllowFirstLoad,  // the tab's first document is loading: let the viewer go on
    WarnMissing,     // not an existing file: show the box, stay
    RefuseOutside,   // the file lies outside the opened dossier: show the box, stay; nothing is opened
    OpenWithSystem,  // hand the file to the system; when that fails show the box; stay
    ActivateTab,     // another tab shows the file already: switch to it
    OpenInOtherTab,  // open the file in a new tab (through Leaf when set, else a new file record)
    NavigateInPlace, // show the file in this tab and describe the tab anew
};

struct TLinkDecision {
    TLinkAction Action = TLinkAction::AllowFirstLoad;
    QString Target; // the link target as a local path (a "file:" address is turned into its path)
    // The box: WarnMissing shows it now, OpenWithSystem when the system cannot open the file.
    // The message takes the target as its one argument when it has a "%s".
    QString TitleKey;
    QString MessageKey;
    int TabIndex = -1; // ActivateTab
    // The leaf record of the target when one names it (OpenInOtherTab, NavigateInPlace); when
    // null, the tab gets a new file record: MakePhysicsFileRecord(Target, true). A leaf record
    // that replaces a tab's entry gets its NotLeafInfo cleared.
    TItemNodeInfo* Leaf = nullptr;
    TViewerKind Viewer = TViewerKind::None; // viewer kind of the target
    // NavigateInPlace: the tab's new caption, file-type icon and status mark.
    QString Caption;
    int ImageIndex = -1;
    int Tag = 0;
    // NavigateInPlace: back and forward follow the tab's history only in the same-tab setting
    // ("0"); otherwise they are hidden.
    bool FollowHistoryButtons = false;
};

// target: what the viewer asked for. firstLoad: the tab has shown nothing yet. A target outside
// the opened dossier (a "file:" address, a relative name that climbs out, a link followed through a
// symbolic link) is refused whichever way the document names it, as a backbone's href would be.
// openDocInWhichTab: the configuration value ("1" another tab, "2" the system, else this tab).
// opened: records of the open tabs in tab order. parse: for finding leaves (may be null: no leaf).
TLinkDecision DecideLink(const QString& target, bool firstLoad, const QString& openDocInWhichTab,
                         const TSettings& settings, const std::vector<const TItemNodeInfo*>& opened,
                         const TDmParse* parse);

// Message shown when the system cannot open a file: the Word text for ".doc"/".docx", else the
// SAS text.
QString SystemOpenFailureKey(const QString& path);
// The record of the first leaf (by the backbone look-up of references) whose file is path, or nullptr.
TItemNodeInfo* FindLeafRecordByPath(const TDmParse& parse, const QString& path);
