/*
 * Builds search snapshots on the GUI thread and tests them on any thread. TakeTocSnapshot and
 * TakeStudySnapshot read each relevant node once and precompute its sequence, its module and the
 * per-sequence submission-type verdict. TocItemIsHit and StudyItemIsHit then decide on these
 * copies only, and runSearch drives them over the items, batching hit indices by count and by
 * elapsed time. Filling the waiting nodes comes before taking a snapshot.
 */
#include "search/searchwalk.h"

#include "model/lifecyclestatus.h"
#include "nav/virtualtree.h"
#include "search/searchrules.h"

#include <QElapsedTimer>
#include <QHash>

// Scans every node on each call, so after a fill the caller also sees any newly created node that
// still waits.
std::vector<TVirtualNode*> UnfilledSearchNodes(const TVirtualTree& tree) {
    std::vector<TVirtualNode*> nodes;
    for (TVirtualNode* n : tree.Nodes()) {
        const TNodeType t = n->Data().NodeType;
        if ((t == ntSubmission || t == ntCurrent) && n->HasUnloadedChildren())
            nodes.push_back(n);
    }
    return nodes;
}

// Rescans after each round because filling can create further nodes that wait. InitChildren is
// called before the ||, so one success does not skip the remaining nodes of the round.
void FillAllSearchNodes(TVirtualTree& tree) {
    for (auto nodes = UnfilledSearchNodes(tree); !nodes.empty(); nodes = UnfilledSearchNodes(tree)) {
        bool filled = false;
        for (TVirtualNode* n : nodes)
            filled = tree.InitChildren(n) || filled;
        // A filler that leaves its node unfilled would otherwise be asked forever.
        if (!filled)
            break;
    }
}

// Starts at the parent, so node's own heading is left out, and sections without SectionInfo add
// nothing. Example: a leaf under section B under section A gives {A, B}.
QStringList SearchSectionPath(const TVirtualNode* node) {
    QStringList path;
    for (const TVirtualNode* n = node ? node->Parent() : nullptr; n; n = n->Parent())
        if (n->Data().NodeType == ntSection && n->Data().SectionInfo)
            path.prepend(n->Data().SectionInfo->CompositeName);
    return path;
}

// TotalCount reserves an upper bound, since only sections and leaves are kept. The type verdict is
// cached per sequence, so a thousand leaves of three sequences cost three SubmissionMatchesTypes
// calls. With no type checked, TypePasses stays true.
TSearchSnapshot TakeTocSnapshot(const TVirtualTree& tree, const TTocSearchCriteria& criteria, const TSettings& settings,
                                const std::function<void(TVirtualNode*)>& refreshStatus) {
    TSearchSnapshot items;
    items.reserve(size_t(tree.TotalCount()));
    QHash<const TSubmissionInfo*, bool> typePasses;
    for (TVirtualNode* n : tree.Nodes()) {
        const TItemNodeInfo& r = n->Data();
        // No other kind of node is ever a hit.
        if (r.NodeType != ntSection && r.NodeType != ntLeaf)
            continue;
        TSearchItem item;
        item.Node = n;
        item.Type = r.NodeType;
        if (const TSubmissionInfo* s = NodeSubmission(n)) {
            item.Sequence = s->SequenceNumber;
            item.InSequence = true;
        }
        item.Module = GetNodeBelongingModule(n);
        if (!criteria.SubmissionTypes.isEmpty()) {
            const TSubmissionInfo* s = NodeSubmissionForType(n);
            if (!s) {
                item.TypePasses = false;
            } else {
                auto it = typePasses.find(s);
                if (it == typePasses.end())
                    it = typePasses.insert(
                        s, SubmissionMatchesTypes(*s, criteria.Region, criteria.SubmissionTypes, settings));
                item.TypePasses = it.value();
            }
        }
        if (r.NodeType == ntSection) {
            if (r.SectionInfo)
                item.Text1 = r.SectionInfo->CompositeName;
        } else if (r.LeafInfo) {
            // The status is refreshed through the node before r.LeafInfo->Status is read. This
            // happens only when it matters: replaced and deleted leaves are dropped only when
            // IncludeReplaced is off.
            if (!criteria.IncludeReplaced && refreshStatus)
                refreshStatus(n);
            item.Status = r.LeafInfo->Status;
            item.Text1 = r.LeafInfo->title;
            item.Text2 = r.LeafInfo->xlink_href;
            item.Path = r.LeafInfo->url;
            item.Operation = r.LeafInfo->operation;
        }
        items.push_back(std::move(item));
    }
    return items;
}

// Keeps extension sections, study sections and study files; every other node is skipped before its
// module is computed. IsStudyNodeExtension has already checked SectionInfo, so it is read here
// without a test.
TSearchSnapshot TakeStudySnapshot(const TVirtualTree& tree) {
    TSearchSnapshot items;
    for (TVirtualNode* n : tree.Nodes()) {
        const TItemNodeInfo& r = n->Data();
        TSearchItem item;
        item.Node = n;
        item.Type = r.NodeType;
        if (r.NodeType == ntSection && IsStudyNodeExtension(n)) {
            item.StudyExtension = true;
            item.Text1 = r.SectionInfo->CompositeName;
        } else if (r.NodeType == ntStudySection && r.StudySection) {
            item.Text1 = r.StudySection->StudyID;
            item.Text2 = r.StudySection->StudyTitle;
        } else if (r.NodeType == ntSTFCompositeSection && r.STFLeafInfo) {
            const TSTFLeafInfo& study = *r.STFLeafInfo;
            item.Text1 = study.STFStudyID;
            item.Text2 = study.STFTitle;
            item.Categories = study.STFCategoryList;
            item.FileTagNames = STFFileTagNames(study);
        } else {
            continue;
        }
        item.Module = GetNodeBelongingModuleInSTF(n);
        items.push_back(std::move(item));
    }
    return items;
}

namespace {

// Text2 is tried only when it is non-empty, and only after Text1 has failed.
bool candidatesMatch(const TSearchItem& item, const QString& searchLower) {
    return item.Text1.toLower().contains(searchLower) ||
           (!item.Text2.isEmpty() && item.Text2.toLower().contains(searchLower));
}

// Hands hits over when the batch reaches batchSize or, if it holds any hits, once batchInterval ms
// have passed since the last flush. Example: 450 hits found quickly with batchSize 200 arrive as
// 200, 200, then 50 from the final flush. Indices are positions in items.
template <typename IsHit>
bool runSearch(const TSearchSnapshot& items, const std::atomic<bool>& stop, const TSearchHitsCallback& onHits,
               int batchSize, int batchInterval, IsHit&& isHit) {
    std::vector<int> batch;
    QElapsedTimer sinceBatch;
    sinceBatch.start();
    auto flush = [&] {
        if (!batch.empty())
            onHits(batch);
        batch.clear();
        sinceBatch.restart();
    };
    for (size_t i = 0; i < items.size(); ++i) {
        // The stop flag is checked before each item, and pending hits are still handed over before
        // the stop is reported.
        if (stop.load(std::memory_order_relaxed)) {
            flush();
            return false;
        }
        if (isHit(items[i]))
            batch.push_back(int(i));
        if (int(batch.size()) >= batchSize || (!batch.empty() && sinceBatch.elapsed() >= batchInterval))
            flush();
    }
    flush();
    return true;
}

} // namespace

// Filters run in this order: sequence, module, submission type, then the kind of node. Sections
// ignore lifecycle status and are hits only with IncludeSections.
bool TocItemIsHit(const TSearchItem& item, const TTocSearchCriteria& c, const QString& searchLower) {
    if (!c.Sequences.isEmpty() && (!item.InSequence || !c.Sequences.contains(item.Sequence)))
        return false;
    if (!c.Modules.isEmpty() && (item.Module.isEmpty() || !c.Modules.join(QString()).contains(item.Module)))
        return false;
    if (!c.SubmissionTypes.isEmpty() && !item.TypePasses)
        return false;
    if (item.Type == ntSection)
        return c.IncludeSections && candidatesMatch(item, searchLower);
    if (item.Type != ntLeaf)
        return false;
    if (!c.IncludeReplaced && (item.Status == LeafStatus::Replaced || item.Status == LeafStatus::Deleted))
        return false;
    return candidatesMatch(item, searchLower);
}

// The clinical choice gates every item by its study module. Study files must also pass the
// category and file-tag filters, while study sections and extension sections are judged by their
// text alone.
bool StudyItemIsHit(const TSearchItem& item, const TStudySearchCriteria& c, const QString& searchLower) {
    const bool clinical =
        (c.NonClinical && item.Module == QLatin1String("m4")) || (c.Clinical && item.Module == QLatin1String("m5"));
    if (!clinical)
        return false;
    if (item.Type == ntSTFCompositeSection) {
        if (!CategoriesMatch(item.Categories, c) || !FileTagsMatch(item.FileTagNames, c))
            return false;
        return candidatesMatch(item, searchLower);
    }
    if (item.Type == ntStudySection || item.StudyExtension)
        return candidatesMatch(item, searchLower);
    return false;
}

// Lower-cases the search text once per run rather than once per item.
bool RunTocSearch(const TSearchSnapshot& items, const TTocSearchCriteria& criteria, const std::atomic<bool>& stop,
                  const TSearchHitsCallback& onHits, int batchSize, int batchInterval) {
    const QString searchLower = criteria.Text.toLower();
    return runSearch(items, stop, onHits, batchSize, batchInterval,
                     [&](const TSearchItem& item) { return TocItemIsHit(item, criteria, searchLower); });
}

bool RunStudySearch(const TSearchSnapshot& items, const TStudySearchCriteria& criteria, const std::atomic<bool>& stop,
                    const TSearchHitsCallback& onHits, int batchSize, int batchInterval) {
    const QString searchLower = criteria.Text.toLower();
    return runSearch(items, stop, onHits, batchSize, batchInterval,
                     [&](const TSearchItem& item) { return StudyItemIsHit(item, criteria, searchLower); });
}
