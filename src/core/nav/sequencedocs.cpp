/*
 * Finds the leaves the cover-letter and application-form commands open: SequenceDocumentTags picks
 * the Module 1 section tags for a region, and FindSequenceDocuments fills the focused node if
 * needed, then searches below or after it. Cover letters are found depth first in focused's
 * subtree by the leaves' section names, application forms by the first section after focused whose
 * tag matches.
 */
#include "nav/sequencedocs.h"

#include "model/model.h"
#include "model/regions.h"
#include "nav/display.h"
#include "nav/virtualtree.h"

namespace {

// A leaf counts as PDF when its URL maps to the PDF tree icon.
bool isPdfLeaf(const TLeafInfo& leaf) {
    return GetImageIndex(leaf.url) == TreeIcon::Pdf;
}

// found keeps leaves already added when a scan stops on a non-PDF leaf; that stop ends only the
// current call, so the calling level goes on with its later children.
void scanCoverLetter(const TVirtualNode* node, const QString& tag, std::vector<TVirtualNode*>& found) {
    const TSectionInfo* own = node->Data().NodeType == ntSection ? node->Data().SectionInfo : nullptr;
    for (TVirtualNode* child : node->Children()) {
        const TItemNodeInfo& r = child->Data();
        if (r.NodeType == ntLeaf && r.LeafInfo) {
            if (r.LeafInfo->SectionNodeName != tag)
                continue;
            if (!isPdfLeaf(*r.LeafInfo))
                return;
            found.push_back(child);
        } else if (r.NodeType == ntSection && r.SectionInfo) {
            // Below a section carrying the tag, each child section is scanned for its own tag;
            // elsewhere the searched tag is passed down unchanged.
            const bool underTag = own && own->TagName == tag;
            scanCoverLetter(child, underTag ? r.SectionInfo->TagName : tag, found);
        }
    }
}

// In contained mode the section's tag must be non-empty and occur, case-sensitively, inside a
// configured tag; otherwise it must equal one of them ignoring case.
bool matchesFormTag(const QString& tagName, const QStringList& tags, bool contained) {
    for (const QString& tag : tags) {
        if (contained ? !tagName.isEmpty() && tag.contains(tagName) : tagName.compare(tag, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Pre-order: a leaf is added before anything below it, and every child, leaves included, is
// descended into.
void collectLeaves(const TVirtualNode* node, std::vector<TVirtualNode*>& found) {
    for (TVirtualNode* child : node->Children()) {
        if (child->Data().NodeType == ntLeaf && child->Data().LeafInfo)
            found.push_back(child);
        collectLeaves(child, found);
    }
}

} // namespace

// Cover letters have tags only for US, EU, GC, CH and CA; any other region gets an empty list and
// so no documents.
QStringList SequenceDocumentTags(TSequenceDocument kind, const QString& region) {
    if (kind == TSequenceDocument::CoverLetter) {
        if (region == Regions::US)
            return {QStringLiteral("m1-2-cover-letters")};
        if (region == Regions::EU || region == Regions::GC || region == Regions::CH)
            return {QStringLiteral("m1-0-cover")};
        if (region == Regions::CA)
            return {QStringLiteral("m1-0-1-cover-letter")};
        return {};
    }
    if (region == Regions::US)
        return {QStringLiteral("m1-1-forms")};
    if (region == Regions::EU || region == Regions::GC)
        return {QStringLiteral("m1-2-form")};
    if (region == Regions::CH)
        return {QStringLiteral("m1-2-1-foapplvar")};
    if (region == Regions::CA)
        return {QStringLiteral("m1-2-application-information")};
    if (region == Regions::ZA)
        return {QStringLiteral("m1-2-1-application-form")};
    if (region == Regions::JP)
        return {QStringLiteral("m1-01")};
    if (region == Regions::TW)
        return {QStringLiteral("m1-2-1-The-Original-Of-Application-Form"), QStringLiteral("m1-2-1-正本")};
    return {};
}

std::vector<TVirtualNode*> FindSequenceDocuments(TVirtualTree& tree, TVirtualNode* focused, TSequenceDocument kind,
                                                 const QString& region) {
    std::vector<TVirtualNode*> found;
    const QStringList tags = SequenceDocumentTags(kind, region);
    if (!focused || tags.isEmpty())
        return found;
    // Expanding runs the fill of a node that was never filled, and collapsing restores how it
    // looked; a node already expanded is left as it is.
    if (focused->HasUnloadedChildren() && !focused->IsExpanded()) {
        tree.SetExpanded(focused, true);
        tree.SetExpanded(focused, false);
    }
    if (kind == TSequenceDocument::CoverLetter) {
        // Only the first tag is used for cover letters.
        scanCoverLetter(focused, tags.first(), found);
        return found;
    }
    // The walk is not limited to focused's subtree: it runs on in tree order until the next
    // submission node or the end of the tree, and only the first matching section is collected.
    for (TVirtualNode* n = tree.GetNext(focused); n && n->Data().NodeType != ntSubmission; n = tree.GetNext(n)) {
        const TItemNodeInfo& r = n->Data();
        if (r.NodeType == ntSection && r.SectionInfo &&
            matchesFormTag(r.SectionInfo->TagName, tags, region == Regions::JP)) {
            collectLeaves(n, found);
            break;
        }
    }
    return found;
}
