#include "verify/collectleaves.h"

#include "nav/virtualtree.h"
#include "stf/stftypes.h"

namespace {

// The backbone leaf a study document node stands for, or nullptr.
TLeafInfo* linkedLeaf(const TItemNodeInfo& record) {
    const TSTFLeafInfo* study = record.STFLeafInfo;
    const int index = record.STFDocContentIndex;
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
