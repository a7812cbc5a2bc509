#pragma once
// Which commands the main window offers and how they look: the popup of the table-of-contents and
// sequences trees for the focused node, the popup of a document tab, the main menu after a dossier
// was opened, the items that follow a change of navigation tab, and the width of the navigation pane.
//
// The rules only read the model; the window applies the result to its actions.

#include "model/model.h"
#include "nav/display.h"

#include <QString>
#include <array>
#include <cstddef>

class TVirtualNode;

// Indices of the menu image list where the program fixes them.
namespace MenuImage {
constexpr int None = -1;
constexpr int ToCumulativeButton = 18; // view-switch button in the current view
constexpr int ToCurrentButton = 19;    // view-switch button in the cumulative view
constexpr int Properties = 23;
constexpr int ToCumulativeView = 41;
constexpr int ToCurrentView = 42;
} // namespace MenuImage

// One menu item as a rule leaves it. CaptionKey empty: the item keeps the caption it has (from the
// window's language strings); otherwise the key's text, or Caption when the key has none.
struct TMenuItemState {
    bool Visible = true;
    bool Enabled = true;
    QString CaptionKey;
    QString Caption;
    int ImageIndex = MenuImage::None;
    int Tag = 0;

    void Show(bool visible, bool enabled) {
        Visible = visible;
        Enabled = enabled;
    }
    void SetCaption(const char* key, const char* fallback) {
        CaptionKey = QLatin1String(key);
        Caption = QString::fromUtf8(fallback);
    }
};

template <typename Item> struct TMenuState {
    std::array<TMenuItemState, size_t(Item::Count)> Items;
    TMenuItemState& operator[](Item item) { return Items[size_t(item)]; }
    const TMenuItemState& operator[](Item item) const { return Items[size_t(item)]; }
};

// ---- table-of-contents and sequences popup ----

enum class TTreePopupItem {
    Open,
    OpenInNewWindow,
    CopyLink,
    ViewRevisions,
    TrackingTable,
    Properties, // the chronology / properties / submission information item
    AddToPrintJob,
    AddToBookmarks,
    VerifyChecksum,
    ExportTOC,
    ExpandAll,
    CollapseAll,
    SwitchViewType,
    ViewSectionOnly,
    LeafsReferenceSameFile,
    RegulatoryActivityView,
    GroupByRelatedSequence,
    OpenCoverLetter,
    OpenApplicationForm,
    HierarchicalDisplay,
    SequentialDisplay,
    Count
};
using TTreePopupState = TMenuState<TTreePopupItem>;

enum class TNavTab { TableOfContents, Sequences };

struct TTreePopupContext {
    TNavTab Tab = TNavTab::TableOfContents;
    // btApplication for an application, btSubmission for a single sequence, btNeeS for a NeeS folder.
    TBackboneType Backbone = btApplication;
    QString Region; // the application's region
    TTOCViewType ViewType = vtCurrentView;
    bool IsVerifying = false;
    bool SectionOnly = false; // "view this section only" is on in the popup's tree
};

// The popup for the focused node; without a node every item is hidden.
TTreePopupState ComputeTreePopup(const TVirtualNode* focused, const TTreePopupContext& context);

// ---- document tab popup ----

enum class TPagePopupItem {
    Back,
    Forward,
    OpenInNewWindow,
    CopyLink,
    AddToPrintJob,
    AddToBookmarks,
    VerifyChecksum,
    LeafListSameFile,
    Properties,
    Count
};
using TPagePopupState = TMenuState<TPagePopupItem>;

struct TPagePopupContext {
    QString Region; // the application's region
    // Whether the tab's back and forward buttons are shown.
    bool BackVisible = false;
    bool ForwardVisible = false;
    bool IsVerifying = false; // a checksum verification runs
};

// The popup of a document tab showing record (a leaf, physical file, study document or study).
TPagePopupState ComputePagePopup(const TItemNodeInfo* record, const TPagePopupContext& context);

// ---- regulatory activity tree popup ----

enum class TActivityPopupItem {
    Open,
    OpenInNewWindow,
    Lifecycle,
    CopyLink,
    Properties,
    AddToPrintJob,
    AddToBookmarks,
    VerifyChecksum,
    ExpandAll,
    CollapseAll,
    ViewSectionOnly,
    SwitchView,
    Count
};
using TActivityPopupState = TMenuState<TActivityPopupItem>;

// The popup of an activity group's tree for node: the view root switches views and expands, a
// section expands and offers view-this-section-only (its caption by sectionOnly), a leaf offers the
// document commands. Verification is refused while one runs. Everything else is hidden.
TActivityPopupState ComputeActivityPopup(const TVirtualNode* node, bool sectionOnly, bool isVerifying,
                                         bool nees = false);

// ---- main menu after opening ----

// The NeeS table-of-contents files the folder view found, in menu order: CTD, M1 ... M5.
enum class TNeeSToc { CTD, M1, M2, M3, M4, M5, Count };

struct TMainMenuState {
    std::array<bool, size_t(TNeeSToc::Count)> NeeSItemVisible{};
    bool NeeSMenuEnabled = false;
    int NeeSOpenFirst = -1; // the NeeS item opened at once, or -1
    bool SearchEnabled = true;
    bool StudySearchVisible = true;
    bool TrackingTableVisible = true;
    bool ViewItemsVisible = true; // current / cumulative view
    bool GroupByRelatedVisible = true; // false hides it; otherwise the tab change decides
    bool MyBriefcaseVisible = true;
    bool SearchResultsVisible = true;
    bool VerificationReportVisible = true;
    bool FiltersVisible = true;
    bool AddSequenceVisible = true;
    bool StudiesVisible = true;
    bool RegulatoryActivitiesVisible = true;
    bool CrossReferencesVisible = true;
    bool SectionAttributesVisible = true;
    bool ReportMenuVisible = true;
    bool ChronologyVisible = true;      // the Report menu's chronology; the tracking table replaces it for eu
    bool DisplayItemsVisible = true;    // "Hierarchical Display" / "Sequential Display"
    bool FileBookmarksVisible = false;
    bool ToolbarPrintJobVisible = true;
    bool ToolbarBookmarksVisible = true;
    bool ToolbarSearchVisible = true;
};

// type is the kind of dossier open (btNone when nothing is); region the application's region.
TMainMenuState ComputeMenuStateAfterOpen(TBackboneType type, const QString& region,
                                         const std::array<bool, size_t(TNeeSToc::Count)>& neesFound);

// ---- change of navigation tab ----

struct TTabChangeState {
    bool ViewItemsVisible = false; // current / cumulative view and the view-switch button
    bool ExpandAllEnabled = true;
    bool GroupByRelatedVisible = false;
};

// For the table-of-contents and sequences tabs; focused is the focused node of the new tab's tree.
TTabChangeState ComputeTabChange(TNavTab tab, TBackboneType type, const QString& region, const TVirtualNode* focused);

// ---- expand all ----

// What "Expand All" does to the focused node of a tree: nothing, expand its whole subtree, or expand
// its subtree except study nodes, which stay closed and are not descended into.
enum class TExpandAllMode { Nothing, Everything, SkipStudies };
TExpandAllMode ExpandAllMode(TNavTab tab, const TVirtualNode* focused);

// ---- helpers ----

// What "Copy Link" puts on the clipboard for a tree node: a leaf's url, a study document's linked
// leaf's url; empty for other nodes.
QString NodeLinkText(const TItemNodeInfo& record);
// The leaf a study document links to, or nullptr.
TLeafInfo* StudyDocumentLeaf(const TItemNodeInfo& record);

// Width of the navigation pane after switching to language code lang; current when the language
// has no width of its own.
int NavigationPaneWidthForLanguage(const QString& lang, int current);
// Width the pane gets when it is shown again after hiding, and its least width.
constexpr int kNavigationPaneWidth = 386;
