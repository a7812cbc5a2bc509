/*
 * Computes, as plain state structures, which commands each menu of the navigation window shows,
 * enables and captions, from the focused node's record and a context of region, backbone and tab.
 * ComputeTreePopup starts from defaultTreePopup and lets a switch on the node type adjust items,
 * with the leaf helpers sharing applyLeafRow. A final pass after that switch hides the display
 * items and applies the NeeS and running-verification overrides, so it must stay last.
 * ComputePagePopup and ComputeActivityPopup follow the same pattern for the document tab and the
 * activity trees, and StudyDocumentLeaf is their shared way from a study document record to its
 * linked leaf.
 */
#include "nav/popuprules.h"

#include "model/lifecyclestatus.h"
#include "model/regions.h"
#include "nav/virtualtree.h"
#include "stf/stftypes.h"

namespace {

using P = TTreePopupItem;

// Compared as exact text, so an operation spelled in another case or padded with spaces does not
// count as delete.
bool isDeleteLeaf(const TLeafInfo& leaf) { return leaf.operation == QLatin1String("delete"); }
// Archive detection rests on the tree icon GetImageIndex picks for the path; an archive gets "Save
// As" in place of opening in a new window and is kept out of the print job.
bool isArchive(const QString& path) { return GetImageIndex(path) == TreeIcon::Archive; }

// The region a sequence (or a section of it) belongs to; the application's when it has none.
QString sequenceRegion(const TSubmissionInfo* sequence, const TTreePopupContext& context) {
    // An empty Region on the sequence also falls back, not only a null sequence: a sequence with
    // no region in an EU application yields EU.
    return sequence && !sequence->Region.isEmpty() ? sequence->Region : context.Region;
}

// For any other region, JP included, the cover letter item stays hidden as defaultTreePopup left
// it.
bool offersCoverLetter(const QString& region) {
    return region == Regions::US || region == Regions::CH || region == Regions::EU || region == Regions::GC ||
           region == Regions::CA;
}

// Cover letter and application form of a sequence.
void applySequenceDocuments(TTreePopupState& s, const TSubmissionInfo* sequence, const TTreePopupContext& context) {
    // The application form is always shown and enabled; the cover letter appears when the region
    // allows it but is enabled only for a non-null sequence whose ShowCoverLetterMenu is set, so a
    // null sequence shows it disabled.
    s[P::OpenApplicationForm].Show(true, true);
    if (offersCoverLetter(sequenceRegion(sequence, context)))
        s[P::OpenCoverLetter].Show(true, sequence && sequence->ShowCoverLetterMenu);
}

// What every leaf row offers, and for a leaf that is not a delete leaf the commands on its file.
void applyLeafRow(TTreePopupState& s, const TLeafInfo& leaf, bool deleted, const TTreePopupContext& context) {
    // Uses the application's region from the context, not the sequence's own region.
    s[P::LeafsReferenceSameFile].Show(true, leaf.referSameFile && context.Region != Regions::JP);
    s[P::OpenInNewWindow].Show(true, !deleted);
    // The caption is reset here because applyLeaf may replace it with "Save As" afterwards; that
    // only works while applyLeafRow runs first.
    s[P::OpenInNewWindow].SetCaption("msg.mainunit.mi.open.in.new.window", "Open in &New Window");
    s[P::ExpandAll].Visible = false;
    s[P::CollapseAll].Visible = false;
    s[P::ExportTOC].Visible = false;
    // A deleted leaf keeps CopyLink hidden and VerifyChecksum disabled from the defaults; only the
    // else branch turns them on.
    if (deleted) {
        s[P::Open].Enabled = false;
        s[P::ViewRevisions].Enabled = false;
        // The else branch does not touch AddToPrintJob, so a live leaf keeps its default enabled
        // state.
        s[P::AddToPrintJob].Enabled = false;
    } else {
        s[P::CopyLink].Show(true, true);
        s[P::Open].Enabled = true;
        s[P::VerifyChecksum].Enabled = true;
        s[P::ViewRevisions].Enabled = true;
    }
    // Revisions compare versions across sequences, which a single sequence does not have.
    if (context.Backbone != btApplication)
        s[P::ViewRevisions].Visible = false;
}

void applyLeaf(TTreePopupState& s, const TLeafInfo& leaf, const TTreePopupContext& context) {
    // The status check below runs after applyLeafRow and overrides its enabling: a current
    // "replace" leaf gets ViewRevisions disabled, while a current "new" leaf in JP keeps it
    // enabled.
    applyLeafRow(s, leaf, isDeleteLeaf(leaf), context);
    // A current leaf has no earlier versions, except that a Japanese "new" leaf can have some.
    if (leaf.Status == LeafStatus::Current &&
        !(leaf.operation == QLatin1String("new") && context.Region == Regions::JP))
        s[P::ViewRevisions].Enabled = false;
    // Placed after applyLeafRow so the archive caption replaces the "Open in New Window" one set
    // there.
    if (isArchive(leaf.url)) {
        s[P::OpenInNewWindow].SetCaption("msg.mainunit.mi.save", "&Save As...");
        s[P::AddToPrintJob].Enabled = false;
    }
}

// A study document acts as its linked leaf would if that were not a delete leaf.
void applyStudyDocument(TTreePopupState& s, const TItemNodeInfo& record, const TTreePopupContext& context) {
    // Without a linked leaf only ViewRevisions is changed; every other item keeps its default,
    // e.g. Open visible but disabled.
    const TLeafInfo* leaf = StudyDocumentLeaf(record);
    if (!leaf) {
        s[P::ViewRevisions].Enabled = false;
        return;
    }
    // Passing false keeps Open, CopyLink and verification enabled even when the linked leaf is a
    // delete leaf; only AddToPrintJob is refused below. Unlike applyLeaf there is no JP "new"
    // exception and no archive caption.
    applyLeafRow(s, *leaf, false, context);
    if (leaf->Status == LeafStatus::Current)
        s[P::ViewRevisions].Enabled = false;
    if (isDeleteLeaf(*leaf))
        s[P::AddToPrintJob].Enabled = false;
}

// Baseline for every node type; items not named here keep the TMenuItemState defaults of visible
// and enabled, e.g. AddToPrintJob, AddToBookmarks and ExportTOC.
TTreePopupState defaultTreePopup(const TTreePopupContext& context) {
    TTreePopupState s;
    s[P::Open].SetCaption("msg.mainunit.mi.open", "&Open");
    s[P::Open].Show(true, false);
    s[P::OpenInNewWindow].Show(false, false);
    s[P::CopyLink].Visible = false;
    s[P::TrackingTable].Visible = false;
    s[P::Properties].SetCaption("msg.mainunit.mi.properties", "&Properties...");
    s[P::Properties].ImageIndex = MenuImage::Properties;
    s[P::VerifyChecksum].Enabled = false;
    s[P::ExpandAll].Enabled = false;
    s[P::CollapseAll].Enabled = false;
    s[P::SwitchViewType].Visible = false;
    // Hidden by default but already captioned and tagged, so node cases only need to set Visible.
    // Tag 1 marks that the tree shows one section, so choosing the item returns to all sections.
    TMenuItemState& sectionOnly = s[P::ViewSectionOnly];
    sectionOnly.Visible = false;
    if (context.SectionOnly)
        sectionOnly.SetCaption("str.view.all.sections", "&View all sections");
    else
        sectionOnly.SetCaption("str.view.this.section.only", "&View this section only");
    sectionOnly.Tag = context.SectionOnly ? 1 : 0;
    for (P item : {P::LeafsReferenceSameFile, P::RegulatoryActivityView, P::GroupByRelatedSequence,
                   P::OpenCoverLetter, P::OpenApplicationForm, P::HierarchicalDisplay, P::SequentialDisplay})
        s[item].Visible = false;
    return s;
}

} // namespace

TTreePopupState ComputeTreePopup(const TVirtualNode* focused, const TTreePopupContext& context) {
    TTreePopupState s = defaultTreePopup(context);
    // Every item, including those the defaults left visible, is hidden; the early return also
    // skips the final pass.
    if (!focused) {
        for (TMenuItemState& item : s.Items)
            item.Visible = false;
        return s;
    }
    const TItemNodeInfo& record = focused->Data();
    // True only for an application backbone; a single sequence (btSubmission) and a NeeS folder
    // both count as false.
    const bool application = context.Backbone == btApplication;
    // Verifying a branch verifies every leaf below it: the whole dossier from its root, one sequence,
    // one section.
    if (record.NodeType == ntApplication || record.NodeType == ntCurrent || record.NodeType == ntSubmission ||
        record.NodeType == ntSection)
        s[P::VerifyChecksum].Enabled = true;
    // An ntLeaf record without LeafInfo and any type without a case keep the defaults.
    switch (record.NodeType) {
    case ntApplication:
        s[P::Open].Visible = false;
        s[P::ViewRevisions].Visible = false;
        s[P::CollapseAll].Enabled = true;
        s[P::Properties].SetCaption("msg.mainunit.mi.chronology", "&Chronology...");
        s[P::Properties].ImageIndex = MenuImage::None;
        // For EU the tracking table takes the place of the chronology item.
        if (context.Region == Regions::EU) {
            s[P::Properties].Visible = false;
            s[P::TrackingTable].Show(true, true);
        }
        s[P::AddToPrintJob].Enabled = false;
        s[P::AddToBookmarks].Enabled = false;
        // The same tab and region condition as ComputeTabChange uses for its group-by item, there
        // also requiring an application backbone.
        if (context.Tab == TNavTab::Sequences && context.Region != Regions::JP)
            s[P::GroupByRelatedSequence].Visible = true;
        break;
    case ntCurrent:
        s[P::Open].Visible = false;
        s[P::ViewRevisions].Visible = false;
        s[P::ExpandAll].Enabled = true;
        s[P::CollapseAll].Enabled = true;
        if (application) {
            TMenuItemState& item = s[P::SwitchViewType];
            item.Visible = true;
            // The caption names the view to switch to: while the cumulative view is shown the item
            // reads "Switch to Current View" with the ToCurrentView image.
            if (context.ViewType == vtCumulativeView) {
                item.SetCaption("msg.mainunit.mi.to.current.view", "Switch to Current &View");
                item.ImageIndex = MenuImage::ToCurrentView;
            } else {
                item.SetCaption("msg.mainunit.mi.to.cumulative.view", "Switch to Cu&mulative View");
                item.ImageIndex = MenuImage::ToCumulativeView;
            }
        }
        s[P::Properties].Enabled = false;
        break;
    case ntSubmission:
        if (application)
            s[P::ViewSectionOnly].Visible = true;
        s[P::Open].Visible = false;
        s[P::ViewRevisions].Visible = false;
        s[P::Properties].SetCaption("msg.mainunit.mi.subm.info", "&Submission Information...");
        s[P::ExpandAll].Enabled = true;
        s[P::CollapseAll].Enabled = true;
        // The region comes from the sequence itself, falling back to the context, so a JP sequence
        // inside a non-JP application hides the activity view.
        if (application && sequenceRegion(record.SubmInfo, context) != Regions::JP)
            s[P::RegulatoryActivityView].Visible = true;
        applySequenceDocuments(s, record.SubmInfo, context);
        break;
    case ntSection:
        s[P::ViewSectionOnly].Visible = true;
        s[P::Open].Visible = false;
        s[P::ViewRevisions].Visible = false;
        s[P::ExpandAll].Enabled = true;
        s[P::CollapseAll].Enabled = true;
        // An M1 section acts as its sequence: on the table-of-contents tab the submission
        // information item is hidden and no cover letter or form is offered; otherwise the
        // section's own SubmInfo is used, or the node's when it has none.
        if (record.SectionInfo && record.SectionInfo->IsM1SectionNode) {
            s[P::Properties].SetCaption("msg.mainunit.mi.subm.info", "&Submission Information...");
            if (context.Tab == TNavTab::TableOfContents)
                s[P::Properties].Visible = false;
            else
                applySequenceDocuments(s, record.SectionInfo->SubmInfo ? record.SectionInfo->SubmInfo : record.SubmInfo,
                                       context);
        } else if (!record.SectionInfo || record.SectionInfo->PropertyValueObjectList.empty()) {
            // Reached both for a section with no property values and for a record without
            // SectionInfo.
            s[P::Properties].Enabled = false;
        }
        break;
    case ntLeaf:
        if (record.LeafInfo)
            applyLeaf(s, *record.LeafInfo, context);
        break;
    case ntSTFSection:
        s[P::Properties].Visible = false;
        // An STF section also hides Properties, then shares the composite section's rules.
        [[fallthrough]];
    case ntSTFCompositeSection:
        // Open, new window, verify, expand and collapse keep their disabled defaults.
        s[P::ViewRevisions].Enabled = false;
        break;
    case ntSTFLeaf:
        applyStudyDocument(s, record, context);
        break;
    case ntStudySection:
        s[P::Open].Visible = false;
        s[P::ViewRevisions].Visible = false;
        s[P::ExpandAll].Enabled = true;
        s[P::CollapseAll].Enabled = true;
        break;
    case ntMetaData:
    case ntMetadataRoot: {
        // Metadata nodes expand or collapse only when they have children.
        const bool children = focused->HasChildren();
        s[P::ExpandAll].Enabled = children;
        s[P::CollapseAll].Enabled = children;
        for (P item : {P::AddToPrintJob, P::AddToBookmarks, P::VerifyChecksum, P::ExportTOC, P::Properties, P::Open,
                       P::ViewRevisions})
            s[item].Visible = false;
        break;
    }
    default:
        break;
    }
    // Hidden again after the switch, so no node type shows these items in this popup.
    s[P::HierarchicalDisplay].Visible = false;
    s[P::SequentialDisplay].Visible = false;
    // Must follow the switch: a NeeS section node had ViewSectionOnly made visible there.
    if (context.Backbone == btNeeS)
        s[P::ViewSectionOnly].Visible = false;
    // A running verification overrides every enabling above, including the branch enabling before
    // the switch.
    if (context.IsVerifying)
        s[P::VerifyChecksum].Enabled = false;
    return s;
}

TPagePopupState ComputePagePopup(const TItemNodeInfo* record, const TPagePopupContext& context) {
    using G = TPagePopupItem;
    TPagePopupState s;
    // Back and forward follow the context for any record, and are set even when record is null.
    s[G::Back].Visible = context.BackVisible;
    s[G::Forward].Visible = context.ForwardVisible;
    s[G::LeafListSameFile].Show(false, false);
    // With no record all other items keep their visible and enabled defaults.
    if (!record)
        return s;
    // Captures s by reference, so it writes straight into the returned state.
    auto newWindowCaption = [&s](const QString& path) {
        if (isArchive(path))
            s[G::OpenInNewWindow].SetCaption("msg.mainunit.mi.save", "&Save As...");
        else
            s[G::OpenInNewWindow].SetCaption("msg.mainunit.mi.open.in.new.window", "Open in &New Window");
    };
    // Shared by leaves and study documents; unlike the tree popup a delete leaf stays verifiable
    // here and only loses the print job.
    auto leafTab = [&](const TLeafInfo& leaf) {
        s[G::LeafListSameFile].Show(true, leaf.referSameFile && context.Region != Regions::JP);
        for (G item : {G::AddToPrintJob, G::AddToBookmarks, G::VerifyChecksum, G::Properties})
            s[item].Enabled = true;
        s[G::Properties].ImageIndex = MenuImage::Properties;
        newWindowCaption(leaf.url);
        if (isDeleteLeaf(leaf))
            s[G::AddToPrintJob].Enabled = false;
    };
    switch (record->NodeType) {
    case ntLeaf:
        if (record->LeafInfo)
            leafTab(*record->LeafInfo);
        break;
    case ntSTFLeaf:
        if (const TLeafInfo* leaf = StudyDocumentLeaf(*record))
            leafTab(*leaf);
        break;
    case ntPhysicsFile:
        // A physical file is not a leaf, so the document commands are disabled and their images
        // cleared.
        for (G item : {G::AddToPrintJob, G::AddToBookmarks, G::VerifyChecksum, G::Properties}) {
            s[item].Enabled = false;
            s[item].ImageIndex = MenuImage::None;
        }
        newWindowCaption(record->PhysicsFileInfo ? record->PhysicsFileInfo->LongFileName : QString());
        break;
    case ntSTFCompositeSection:
        // Back and Forward are hidden here whatever the context asked for.
        for (G item : {G::OpenInNewWindow, G::CopyLink, G::AddToPrintJob, G::AddToBookmarks, G::VerifyChecksum,
                       G::Back, G::Forward})
            s[item].Visible = false;
        break;
    default:
        break;
    }
    if (context.IsVerifying)
        s[G::VerifyChecksum].Enabled = false;
    return s;
}

TMainMenuState ComputeMenuStateAfterOpen(TBackboneType type, const QString& region,
                                         const std::array<bool, size_t(TNeeSToc::Count)>& neesFound) {
    TMainMenuState m;
    // The first found table of contents opens at once: found {false, true, false, false, false,
    // false} enables the menu with NeeSOpenFirst 1 (M1); none found leaves the menu disabled and
    // -1.
    m.NeeSItemVisible = neesFound;
    for (size_t i = 0; i < neesFound.size(); ++i) {
        if (neesFound[i]) {
            m.NeeSMenuEnabled = true;
            m.NeeSOpenFirst = int(i);
            break;
        }
    }
    // NeeS returns early, so StudySearchVisible, ChronologyVisible and DisplayItemsVisible keep
    // their true defaults.
    if (type == btNeeS) {
        m.SearchEnabled = false;
        m.TrackingTableVisible = m.ViewItemsVisible = m.GroupByRelatedVisible = false;
        m.MyBriefcaseVisible = m.SearchResultsVisible = m.VerificationReportVisible = m.FiltersVisible = false;
        m.AddSequenceVisible = m.StudiesVisible = m.RegulatoryActivitiesVisible = m.CrossReferencesVisible = false;
        m.SectionAttributesVisible = m.ReportMenuVisible = false;
        m.ToolbarPrintJobVisible = m.ToolbarBookmarksVisible = m.ToolbarSearchVisible = false;
        m.FileBookmarksVisible = false;
        return m;
    }
    // The tracking table is reached from the popup; its View menu entry stays hidden.
    m.TrackingTableVisible = false;
    if (region == Regions::JP) {
        m.CrossReferencesVisible = false;
        m.StudiesVisible = false;
        m.RegulatoryActivitiesVisible = false;
    } else if (region == Regions::CH) {
        m.StudiesVisible = false;
    }
    // Example: CH hides studies and study search but keeps cross references; JP hides all three
    // and the display items.
    m.StudySearchVisible = region != Regions::JP && region != Regions::CH;
    m.ChronologyVisible = region != Regions::EU;
    m.DisplayItemsVisible = region != Regions::JP;
    return m;
}

TTabChangeState ComputeTabChange(TNavTab tab, TBackboneType type, const QString& region, const TVirtualNode* focused) {
    TTabChangeState t;
    const bool application = type == btApplication;
    // View items appear only on the table-of-contents tab of an application.
    t.ViewItemsVisible = tab == TNavTab::TableOfContents && application;
    // Expand all is refused only on the application root; a null focus leaves it enabled.
    if (focused && focused->Data().NodeType == ntApplication)
        t.ExpandAllEnabled = false;
    t.GroupByRelatedVisible = tab == TNavTab::Sequences && application && region != Regions::JP;
    return t;
}

TExpandAllMode ExpandAllMode(TNavTab tab, const TVirtualNode* focused) {
    if (!focused)
        return TExpandAllMode::Nothing;
    // The table-of-contents tab expands everything; on the sequences tab the node type decides.
    if (tab == TNavTab::TableOfContents)
        return TExpandAllMode::Everything;
    switch (focused->Data().NodeType) {
    case ntSTFCompositeSection:
    case ntSTFSection:
        return TExpandAllMode::Everything;
    // A study document leaf has nothing below it to expand.
    case ntSTFLeaf:
        return TExpandAllMode::Nothing;
    default:
        // Expanding a study reads its tagging files; that waits until the study itself is asked for.
        return TExpandAllMode::SkipStudies;
    }
}

TLeafInfo* StudyDocumentLeaf(const TItemNodeInfo& record) {
    const TSTFLeafInfo* study = record.STFLeafInfo;
    // Guards the index to [0, size): index 3 with three entries gives nullptr. The returned
    // LinkLeafInfo may itself be null.
    if (record.NodeType != ntSTFLeaf || !study || record.STFDocContentIndex < 0 ||
        size_t(record.STFDocContentIndex) >= study->STFDocContentList.size())
        return nullptr;
    return study->STFDocContentList[size_t(record.STFDocContentIndex)]->LinkLeafInfo;
}

QString NodeLinkText(const TItemNodeInfo& record) {
    if (record.NodeType == ntLeaf && record.LeafInfo)
        return record.LeafInfo->url;
    // Also reached by an ntLeaf without LeafInfo, for which StudyDocumentLeaf returns nullptr, so
    // the text is empty.
    if (const TLeafInfo* leaf = StudyDocumentLeaf(record))
        return leaf->url;
    return QString();
}

// Codes are matched exactly, so "zh-TW" or "en-US" keep the current width.
int NavigationPaneWidthForLanguage(const QString& lang, int current) {
    if (lang == QLatin1String("en"))
        return 386;
    if (lang == QLatin1String("fr"))
        return 406;
    if (lang == QLatin1String("de") || lang == QLatin1String("ja"))
        return 466;
    if (lang == QLatin1String("zh-CN"))
        return 336;
    return current;
}

// ---------------------------------------------------------------------------------------------

TActivityPopupState ComputeActivityPopup(const TVirtualNode* node, bool sectionOnly, bool isVerifying, bool nees) {
    using A = TActivityPopupItem;
    TActivityPopupState s;
    // Unlike the tree popup, every item starts hidden but enabled, so a case only needs to set
    // Visible.
    for (TMenuItemState& item : s.Items)
        item.Show(false, true);
    if (!node)
        return s;
    const TItemNodeInfo& r = node->Data();
    switch (r.NodeType) {
    case ntCurrent:
        // The view switch appears only when the root carries AppInfo.
        s[A::SwitchView].Visible = r.AppInfo != nullptr;
        s[A::ExpandAll].Visible = true;
        s[A::CollapseAll].Visible = true;
        break;
    case ntSection:
        s[A::ExpandAll].Visible = true;
        s[A::CollapseAll].Visible = true;
        // NeeS hides the item, but its caption and tag are still set.
        s[A::ViewSectionOnly].Visible = !nees;
        if (sectionOnly)
            s[A::ViewSectionOnly].SetCaption("str.view.all.sections", "&View all sections");
        else
            s[A::ViewSectionOnly].SetCaption("str.view.this.section.only", "&View this section only");
        s[A::ViewSectionOnly].Tag = sectionOnly ? 1 : 0;
        break;
    case ntLeaf: {
        const TLeafInfo* leaf = r.LeafInfo;
        if (!leaf)
            break;
        // The eight document commands are shown and enabled, then narrowed for lifecycle, delete
        // and archive leaves.
        for (A item : {A::Open, A::OpenInNewWindow, A::Lifecycle, A::CopyLink, A::Properties, A::AddToPrintJob,
                       A::AddToBookmarks, A::VerifyChecksum})
            s[item].Show(true, true);
        // A document never changed has no other versions to show.
        if (leaf->operation == QLatin1String("new") && leaf->Status == LeafStatus::Current)
            s[A::Lifecycle].Enabled = false;
        // A deleted leaf still offers Properties, bookmarks and lifecycle.
        if (isDeleteLeaf(*leaf)) {
            for (A item : {A::Open, A::OpenInNewWindow, A::AddToPrintJob, A::VerifyChecksum})
                s[item].Enabled = false;
            s[A::CopyLink].Visible = false;
        }
        if (isArchive(leaf->url)) {
            s[A::OpenInNewWindow].SetCaption("msg.mainunit.mi.save", "&Save As...");
            s[A::AddToPrintJob].Enabled = false;
        } else {
            s[A::OpenInNewWindow].SetCaption("msg.mainunit.mi.open.in.new.window", "Open in &New Window");
        }
        break;
    }
    default:
        break;
    }
    // A running verification overrides the enabling above.
    if (isVerifying)
        s[A::VerifyChecksum].Enabled = false;
    return s;
}
