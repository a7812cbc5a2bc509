#pragma once
// Whether a file that a document links to may be handed to the desktop (xdg-open). A dossier is
// somebody else's folder: a link to a script, a program or a launcher would start it with one
// click, and a link may point anywhere on the disk. Only plain files inside the opened dossier
// are handed over; for anything else the user sees the path and may open its folder instead.
// Every hand-off asks here: links in documents, "Open In New Window" and the office viewer's
// "Open in system application".

#include <QString>

enum class THandOffAction {
    OpenWithDesktop, // hand Path to the desktop
    ShowPath,        // show Path with Reason and offer to open Folder instead
};

enum class THandOffRefusal {
    None,
    NotRegularFile, // missing, a folder, a pipe, a device
    Outside,        // not inside the opened dossier (symlinks followed)
    Runnable,       // an execute bit, a program, script or launcher extension, or such content
};

struct THandOffDecision {
    THandOffAction Action = THandOffAction::ShowPath;
    THandOffRefusal Refusal = THandOffRefusal::None;
    QString Path;   // the file as asked for
    QString Folder; // the folder holding it (for "Show in folder")
    QString Reason; // why it is not handed over, in the user's language; empty for OpenWithDesktop
};

// path: a local file a document links to. dossierFolder: the folder the opened dossier's files
// must lie in (TDmParse::DossierFolder); empty when nothing is open, and then nothing is handed over.
THandOffDecision DecideDesktopHandOff(const QString& path, const QString& dossierFolder);

// Whether a file name ends in an extension the desktop would run rather than show (".sh",
// ".desktop", ".exe", ...), in any letter case.
bool HasRunnableExtension(const QString& fileName);
