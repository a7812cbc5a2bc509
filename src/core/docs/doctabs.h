#pragma once
// What the document area decides without widgets: which viewer shows a file, which path a node
// opens, whether a node's document already has a tab, and the texts of a tab (caption, status mark,
// "&Document" menu entry, hint).
//
// The tab list is handed in as the records of the open tabs in tab order. A record whose
// NotLeafInfo is set (a document reached through a link that no leaf names) is described by that
// text alone.

#include "study/studydocs.h"

#include <QString>
#include <QtGlobal>
#include <vector>

struct TSettings;
class TDmParse;
class TItemNodeInfo;
class TLeafInfo;
struct TSTFDocContent;

enum class TViewerKind { None, Pdf, Html, Image, Text, SasDataset, Office };

// Extension of a path with its dot (".pdf"), taken from the name part; empty when it has none.
QString FileExtensionOf(const QString& path);
// Whether path's extension is in the list of files the program shows itself.
bool CanBeOpenedInside(const QString& path, const TSettings& settings);
// Viewer for a file. A name ending in ".pdf" (exactly) is a PDF; otherwise the extension lists
// decide, without regard to case, in the order Office, SAS, images, text, web browser. SAS files
// split: ".sas" programs are text, the rest of the SAS list are datasets. A web-browser hit on a
// PDF written in other case is still a PDF: the HTML viewer cannot show one.
TViewerKind ChooseViewer(const QString& path, const TSettings& settings);
// Office and SAS dataset tabs carry no status mark.
inline bool IsExternalDocumentKind(TViewerKind kind) {
    return kind == TViewerKind::Office || kind == TViewerKind::SasDataset;
}

// A study document's title (its own, else its linked leaf's) followed by " ([type] name: value)"
// of its first property when it has one.
QString StudyDocumentTitleWithProperty(const TSTFDocContent& doc);
// The leaf whose file a node shows: a leaf's own, or the one its study document links; nullptr otherwise.
TLeafInfo* DocumentLeafOf(const TItemNodeInfo& node);
// The file a node opens: a leaf's url (nothing for a delete leaf), a physical file's full name,
// a study document's linked leaf url (nothing when missing or a delete). Empty for other kinds.
QString DocumentPathOf(const TItemNodeInfo& node);
// A study node opens a study-detail tab instead of a document.
bool IsStudyTab(const TItemNodeInfo& node);
// Product-information packages are archives by the tree's file icon.
bool IsPimArchive(const QString& path);

// Tab already showing the node's document, or -1. Leaves match leaves of the same url and
// sequence number (and the same ID when both have one); physical files match by full name.
int GetOpenedPageIndex_2(const std::vector<const TItemNodeInfo*>& opened, const TItemNodeInfo& node);
// Tab whose leaf url or physical file name is exactly path; -1 for a blank path or none.
int GetOpenedPageIndex(const std::vector<const TItemNodeInfo*>& opened, const QString& path);

// Caption of a new tab: file name, leaf title, a study document's linked leaf title, or
// "<study id> study title".
QString TabCaptionOf(const TItemNodeInfo& node);
// File-type icon of a new tab: the study icon for a study, else the icon of the path.
int TabImageIndexOf(const TItemNodeInfo& node, const QString& path);
// The leaf's lifecycle status computed afresh (or as stored when parse is null), kept in the leaf.
unsigned char RefreshDocumentStatus(const TDmParse* parse, TLeafInfo& leaf);
// Status mark of a tab: the status of the leaf shown; 0 for a current "new" leaf, a status not yet
// computed, physical files, studies and documents handed to an outside program.
int TabTagOf(const TItemNodeInfo& node, TViewerKind kind, const TDmParse* parse);

// "&Document" menu: the tab's description, uncut.
QString TabDescriptionOf(const TItemNodeInfo& node);
// Longer than 100 characters: its first 100 and "...".
QString CutDescription(const QString& description);
// Menu item text of tab index (0-based): "&" + (index + 1) + ". " + the cut description, whose own
// "&" are doubled so they do not become mnemonics.
QString DocumentMenuCaption(int index, const TItemNodeInfo& node);

// "1,024 Bytes" up to 1024 bytes, "%.1f KB" up to 1 MiB, "%.1f MB" above.
QString FormatFileSize(qint64 size);
// The size text of a file, or the "file not found" text when it does not exist.
QString FileSizeText(const QString& path);
// A leaf's url relative to its sequence's folder (the url itself when outside it).
QString UrlRelativeToSequence(const TLeafInfo& leaf);
// Hint of a tab: lines separated by CR LF; empty for a record with NotLeafInfo.
QString TabHintOf(const TItemNodeInfo& node, const TDmParse* parse);
