/*
 * Fills a verification list in one of two ways: by walking a navigation tree from a node, or by
 * reading the dossier model directly. The tree walk recurses depth-first. It expands current-view
 * and sequence nodes before reading their children, and stops at leaves and at study documents.
 * The dossier pass visits sequences from the last index to the first. It merges in sorted backbone
 * locations that failed to read, then adds each sequence's backbone files and its leaf records.
 */
#include "verify/collectleaves.h"

#include "nav/virtualtree.h"
#include "stf/stftypes.h"

#include <algorithm>
#include <vector>

namespace {

// The backbone leaf a study document node stands for, or nullptr.
TLeafInfo* linkedLeaf(const TItemNodeInfo& record) {
    const TSTFLeafInfo* study = record.STFLeafInfo;
    const int index = record.STFDocContentIndex;
    // A record without a study object, or with an index outside that study's document list, yields
    // nullptr instead of indexing past the list.
    if (!study || index < 0 || size_t(index) >= study->STFDocContentList.size())
        return nullptr;
    return study->STFDocContentList[size_t(index)]->LinkLeafInfo;
}

void collect(TVirtualTree& tree, TVirtualNode* node, TVerifyList& list) {
    const TItemNodeInfo& record = node->Data();
    switch (record.NodeType) {
    case ntCurrent:
    case ntSubmission:
        tree.SetExpanded(node, true);
        break;
    case ntLeaf:
        AddLeafToVerifyList(record.LeafInfo, list);
        return;
    case ntSTFLeaf:
        AddLeafToVerifyList(linkedLeaf(record), list);
        return;
    default:
        break;
    }
    // Index-based: expanding may replace a placeholder child, so the child list is read afresh.
    for (int i = 0; i < node->ChildCount(); ++i)
        collect(tree, node->Child(i), list);
}

} // namespace

void CollectLeavesToVerify(TVirtualTree& tree, TVirtualNode* node, TVerifyList& list) {
    // The root's record is of no kind of its own: it just passes on to the top-level nodes.
    collect(tree, node ? node : tree.RootNode(), list);
}

void CollectDossierToVerify(TApplicationInfo& app, const TBackboneInfoManager& locations, TVerifyList& list,
                            const std::function<void()>& pump) {
    constexpr int kLeavesPerPump = 2000;
    int leaves = 0;
    for (int i = 0; i < app.GetSubmissionCount(); ++i)
        leaves += int(app.GetSubmissionByIndex(i)->ItemNodeInfoList.size());
    // The reservation counts every record of every sequence, two entries per sequence for backbone
    // files, and one per backbone location.
    list.Reserve(leaves + 2 * app.GetSubmissionCount() + locations.GetBackboneInfoCount());
    std::vector<TBackboneInfo*> unread;
    for (int i = 0; i < locations.GetBackboneInfoCount(); ++i)
        if (TBackboneInfo* location = locations.GetBackboneInfoByIndex(i); !location->ReadError.isEmpty())
            unread.push_back(location);
    // Sorting by folder name lets one forward iterator merge the unreadable locations into the
    // sequence walk below.
    std::sort(unread.begin(), unread.end(),
              [](const TBackboneInfo* a, const TBackboneInfo* b) { return a->seqFolderName < b->seqFolderName; });
    auto next = unread.begin();
    int sincePump = 0;
    for (int i = app.GetSubmissionCount() - 1; i >= 0; --i) {
        TSubmissionInfo* sequence = app.GetSubmissionByIndex(i);
        // The names are ordered as they compare. For example, with unread folders 0002 and 0005
        // and sequences visited as 0001, 0003, 0004: 0002 is added just before 0003, and 0005 is
        // left for the loop after the walk.
        for (; next != unread.end() && (*next)->seqFolderName < sequence->SequenceNumber; ++next)
            AddUnreadableBackboneToVerifyList(*next, list);
        AddBackboneFilesToVerifyList(sequence, list);
        for (const auto& record : sequence->ItemNodeInfoList) {
            if (record->NodeType == ntLeaf && record->LeafInfo)
                AddLeafToVerifyList(record->LeafInfo, list);
            // The counter advances for every record, leaf or not, so pump runs once per 2000
            // records.
            if (pump && ++sincePump >= kLeavesPerPump) {
                sincePump = 0;
                pump();
            }
        }
    }
    for (; next != unread.end(); ++next)
        AddUnreadableBackboneToVerifyList(*next, list);
}
