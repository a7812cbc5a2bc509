#pragma once
// What a node of the table-of-contents and sequences trees shows: text, tooltip, the two icons, the
// font colour, the coloured text runs, the sibling order, and which rows the current view hides.
//
// Everything is computed from the node's record, the model and the view state, so a change of
// configuration, language or view type shows on the next repaint without rebuilding the tree.

#include "nav/textruns.h"

#include <QColor>
#include <QString>

class TDmParse;
class TDmLang;
class TLeafInfo;
class TItemNodeInfo;
class TVirtualNode;
class TVirtualTree;
class TSubmissionInfo;
struct TConfigItem;
struct TGlobalFilter;
class TVerifyStatusBook;

enum TTOCViewType { vtCurrentView = 0, vtCumulativeView = 1, vtHierarchicView = 2, vtSequenceView = 3 };

// Fixed indices of the tree image list. Lifecycle status codes double as state icon indices.
namespace TreeIcon {
constexpr int None = -1;
constexpr int FolderClosed = 0;
constexpr int FolderOpen = 1;
constexpr int Pdf = 2;
constexpr int WordProcessor = 3;
constexpr int Xml = 4;
constexpr int Sas = 5;
constexpr int Archive = 11;
constexpr int OtherFile = 12;
constexpr int Text = 15;
constexpr int DeleteLeaf = 18;
constexpr int WebPage = 22;
constexpr int Spreadsheet = 23;
constexpr int Jpeg = 24;
constexpr int Gif = 25;
constexpr int Png = 26;
constexpr int ViewRootClosed = 27;
constexpr int ViewRootOpen = 28;
constexpr int Study = 30;
constexpr int StudyTaggingFile = 38;
constexpr int RegionUS = 39;
constexpr int RegionEU = 40;
constexpr int RegionCA = 41;
constexpr int RegionJP = 42;
constexpr int RegionCH = 44;
constexpr int RegionTW = 45;
constexpr int NodeExtensionClosed = 46;
constexpr int NodeExtensionOpen = 47;
constexpr int RegionEUCroatia = 48;
constexpr int StudyModule4 = 51;
constexpr int Metadata = 53;
constexpr int RegionGC = 54;
constexpr int RegionZA = 55;
} // namespace TreeIcon

// The main window's state the display rules read. Parse must be set; the other pointers may be
// null (defaults: the start configuration, no filter, the process-wide language module).
class TLifecycleIndex;

struct TNodeDisplayState {
    TDmParse* Parse = nullptr;
    // Results of the checksum verifications run so far; leaves take their colours from it. Without
    // it a leaf's own status counts.
    const TVerifyStatusBook* VerifyResults = nullptr;
    const TConfigItem* Config = nullptr;
    const TGlobalFilter* Filter = nullptr;
    const TDmLang* Lang = nullptr;
    TTOCViewType TOCViewType = vtCurrentView;
    // When set, leaf statuses come from this index instead of the open application's: a
    // regulatory activity's tree judges its documents by the activity's sequences only.
    const TLifecycleIndex* Lifecycle = nullptr;
    // While set, images, hints, paint colours, comparison and the before-paint refresh do nothing.
    bool IsBuildingHierarchical = false;
    // While set, comparison and the before-paint refresh do nothing.
    mutable bool IsRemovingNonChildNodes = false;
    // Text of the application node as last composed; other windows reuse it as a caption.
    mutable QString AppDisplayInfo;

    const TConfigItem& Cfg() const;
    const TDmLang& Language() const;
    QString Text(const char* key) const;
    // An application folder (not a single sequence) is open.
    bool IsApplicationOpen() const;
};

// ---- texts ----

// Text of a node in the table-of-contents tree.
QString GetTOCNodeText(const TNodeDisplayState& state, TVirtualNode* node);
// Text of a node in the sequences tree.
QString GetSVNodeText(const TNodeDisplayState& state, TVirtualNode* node);
// Tooltips; empty while the hierarchy is being built.
QString GetTOCNodeHint(const TNodeDisplayState& state, TVirtualNode* node);
QString GetSVNodeHint(const TNodeDisplayState& state, TVirtualNode* node);

// A leaf's title followed by " <sequence/date/type>" as the configuration shows them. Stores the
// composed sequence, date and type in the record for the coloured drawing. Empty when the leaf's
// sequence cannot be found from its container file.
QString GetFormattedLeafTitle(const TDmParse& parse, TItemNodeInfo& info, const TConfigItem& config,
                              const TDmLang& lang);
// The " <relative path>" suffix of a leaf in the sequences tree; empty for a delete leaf.
QString GetLeafRelativePathSuffix(const TLeafInfo& leaf);
// Whether node lies below the current-view root.
bool IsUnderViewRoot(const TVirtualNode* node);

// ---- drawing ----

// The node's text split into runs tagged with their meaning. The UI draws a focused row in the
// highlight colours and ignores the roles then. Marks repeated sections as a side effect.
TTextRuns GetTOCTextRuns(const TNodeDisplayState& state, TVirtualNode* node);
TTextRuns GetSVTextRuns(const TNodeDisplayState& state, TVirtualNode* node);
// Font colour of a row; an invalid colour means the tree's default.
QColor GetNodeFontColor(const TNodeDisplayState& state, const TVirtualNode* node, bool focusedInFocusedTree);

// ---- icons ----

// Icon of a file by the last four characters of its name.
int GetImageIndex(const QString& url);
struct TNodeImages {
    int Normal = TreeIcon::None;
    int State = TreeIcon::None;
};
// Both icons of a node, open or closed as the node is expanded.
TNodeImages GetNodeImages(const TNodeDisplayState& state, const TVirtualNode* node);
// Icon of the application's region; None for an unknown region.
int GetRegionImageIndex(const QString& region, bool isCroatia);

// ---- lifecycle status and visibility ----

// Recomputes the lifecycle status of a leaf node (or of the leaf a study document links) and
// stores it in the leaf's Status and ImageIndex. Returns whether the node shows a leaf.
bool RefreshLeafStatus(const TNodeDisplayState& state, TVirtualNode* node);
// The leaf a row stands for: its own, or the one its study document links; nullptr for other rows.
TLeafInfo* RowLeaf(const TItemNodeInfo& r);
// Hides what the table-of-contents tree does not show after painting this row: in the current
// view replaced, deleted and delete leaves; for Japanese applications older current "new" leaves;
// sections left without visible children unless empty sections are shown. Only with an application open.
void ApplyTOCAfterPaint(const TNodeDisplayState& state, TVirtualTree& tree, TVirtualNode* node);
// The sequences tree only prunes empty sections.
void ApplySVAfterPaint(const TNodeDisplayState& state, TVirtualTree& tree, TVirtualNode* node);
// Repaints every shown row, as often as a change of visibility uncovers more work, so the tree
// ends as a user would see it after repeated repaints. Returns the number of rows hidden or shown.
// The table of contents first hides every leaf the view does not show, painted or not; in the
// current view a shown leaf nested below a hidden one moves out of it first (the only structural
// change), so no current document is hidden with an older version.
int RefreshTOCVisibility(const TNodeDisplayState& state, TVirtualTree& tree);
int RefreshSVVisibility(const TNodeDisplayState& state, TVirtualTree& tree);

// ---- sibling order ----

// Order of two siblings by the configured leaf and study orders; nodes of different kinds, and
// kinds without an order, compare equal.
int CompareNodes(const TNodeDisplayState& state, const TVirtualNode* a, const TVirtualNode* b);
// Sorts the children of node (and of every node below it when recursive) by CompareNodes. Nodes of
// one kind are ordered among the positions that kind holds, so leaves never move across sections.
void SortChildren(const TNodeDisplayState& state, TVirtualTree& tree, TVirtualNode* node, bool recursive);
