/*
 * Builds the tree popup from a fixed table of item rows: the constructor adds one action per row,
 * in table order with separators, and caches each row's command icon. Apply then walks the actions
 * by item index, hands each its state from the rules through ApplyMenuItemState, and disables any
 * item HasCommand rejects. The action and icon arrays are indexed by the TTreePopupItem value, so
 * the table rows and the enum must agree.
 */
#include "ui/nav/treepopup.h"

#include "app/langmodule.h"
#include "ui/nav/menuicons.h"

#include <QAction>

namespace {

// One menu row; Item picks the slot in m_actions and m_icons, and Name becomes the action's object
// name.
struct TItemDef {
    TTreePopupItem Item;
    const char* Name;
    const char* Caption;
    const char* Icon; // command picture shown when the rules give no image
    bool SeparatorBefore;
};

using P = TTreePopupItem;

// Menu order; the separators of groups that end up hidden collapse.
constexpr TItemDef kItems[] = {
    {P::Open, "miTOCOpen", "&Open", nullptr, false},
    {P::OpenInNewWindow, "miTOCOpenInNewWindow", "Open In &New Window", nullptr, false},
    {P::CopyLink, "miTOCCopyLink", "&Copy Link", nullptr, false},
    {P::ViewRevisions, "miTOCViewRevisions", "&View Revisions", nullptr, true},
    {P::TrackingTable, "miTOCTrackingTable", "&Tracking Table", nullptr, false},
    {P::Properties, "miTOCChronology", "&Chronology", nullptr, false},
    {P::AddToPrintJob, "miTOCAddToPrintJob", "Add To Print &Job", nullptr, true},
    {P::AddToBookmarks, "miTOCAddToBookmarks", "Add To &Bookmarks", nullptr, false},
    {P::VerifyChecksum, "miTOCVerifyChecksum", "&Verify Checksum", nullptr, false},
    {P::ExportTOC, "miTOCExport", "E&xport Table of Contents...", nullptr, false},
    {P::ExpandAll, "miTOCExpandAll", "&Expand All", "expand-all", true},
    {P::CollapseAll, "miTOCCollapseAll", "Co&llapse All", "collapse-all", false},
    {P::SwitchViewType, "miTOCSwitchView", "Switch to Cu&mulative View", nullptr, true},
    {P::ViewSectionOnly, "miTOCViewSectionOnly", "&View this section only", nullptr, false},
    {P::RegulatoryActivityView, "miTOCRegActivityView", "&Regulatory Activity View", nullptr, false},
    {P::GroupByRelatedSequence, "miTOCGroupByRelated", "&Group by Related Sequence", nullptr, false},
    {P::HierarchicalDisplay, "miTOCHierarchical", "&Hierarchical Display", nullptr, false},
    {P::SequentialDisplay, "miTOCSequential", "&Sequential Display", nullptr, false},
    {P::LeafsReferenceSameFile, "miTOCLeafsSameFile", "Leafs reference the same file", nullptr, true},
    {P::OpenCoverLetter, "miTOCOpenCoverLetter", "Open Cover Letter", nullptr, false},
    {P::OpenApplicationForm, "miTOCOpenApplicationForm", "Open Application Form", nullptr, false},
};
// Checks only the row count against the enum; the constructor fills the arrays by each row's Item,
// so every item needs exactly one row for Apply to find an action at each index.
static_assert(std::size(kItems) == size_t(P::Count));

} // namespace

void ApplyMenuItemState(QAction* action, const TMenuItemState& state, const QIcon& fallback) {
    action->setVisible(state.Visible);
    action->setEnabled(state.Enabled);
    // An empty key keeps the current caption; otherwise the translated text is used, with
    // state.Caption as the fallback.
    if (!state.CaptionKey.isEmpty())
        action->setText(LangStrOr(state.CaptionKey, state.Caption));
    // MenuImage::None means the rules give no picture, so the item's cached command icon (or an
    // empty one) is shown instead.
    action->setIcon(state.ImageIndex != MenuImage::None ? MenuIcons::Image(state.ImageIndex) : fallback);
    action->setData(state.Tag);
}

TTreePopup::TTreePopup(QWidget* parent) : QMenu(parent) {
    setObjectName(QStringLiteral("pmTOC"));
    for (const TItemDef& def : kItems) {
        if (def.SeparatorBefore)
            addSeparator();
        QAction* a = addAction(QString::fromUtf8(def.Caption));
        a->setObjectName(QLatin1String(def.Name));
        // Rows without Icon leave their slot as an empty QIcon, which Apply later passes as the
        // fallback.
        if (def.Icon)
            m_icons[size_t(def.Item)] = MenuIcons::Command(QLatin1String(def.Icon));
        a->setIcon(m_icons[size_t(def.Item)]);
        m_actions[size_t(def.Item)] = a;
    }
}

// Every item of the menu table is listed, so only values outside it reach the default.
bool TTreePopup::HasCommand(TTreePopupItem item) {
    switch (item) {
    case P::Open:
    case P::OpenInNewWindow:
    case P::CopyLink:
    case P::ExpandAll:
    case P::CollapseAll:
    case P::SwitchViewType:
    case P::OpenCoverLetter:
    case P::OpenApplicationForm:
    case P::ViewSectionOnly:
    case P::GroupByRelatedSequence:
    case P::HierarchicalDisplay:
    case P::SequentialDisplay:
    case P::VerifyChecksum:
    case P::RegulatoryActivityView:
    case P::AddToPrintJob:
    case P::AddToBookmarks:
    case P::TrackingTable:
    case P::ExportTOC:
    case P::Properties:
    case P::ViewRevisions:
    case P::LeafsReferenceSameFile:
        return true;
    default:
        return false;
    }
}

void TTreePopup::Apply(const TTreePopupState& state) {
    for (size_t i = 0; i < m_actions.size(); ++i) {
        const auto item = TTreePopupItem(i);
        // Disabling comes after the state is applied so it overrides state.Enabled, while
        // visibility and caption still follow the rules.
        ApplyMenuItemState(m_actions[i], state[item], m_icons[i]);
        if (!HasCommand(item))
            m_actions[i]->setEnabled(false);
    }
}
