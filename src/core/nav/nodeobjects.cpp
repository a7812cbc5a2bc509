/*
 * Releases the objects a marked node record owns, and installs that release as the tree's
 * free-node callback so it runs for every node the tree frees.
 */
#include "nav/nodeobjects.h"

#include "nav/metadatanodes.h"
#include "nav/virtualtree.h"
#include "stf/stftypes.h"

void FreeNodeObjects(TItemNodeInfo& info) {
    if (!info.NeedFreeManually)
        return;
    delete info.SectionInfo;
    delete info.LeafInfo;
    delete info.MetaDataInfo;
    delete info.STFLeafInfo;
    delete info.StudySection;
    // Clearing the pointers and the mark makes any second call on the same record do nothing.
    info.SectionInfo = nullptr;
    info.LeafInfo = nullptr;
    info.MetaDataInfo = nullptr;
    info.STFLeafInfo = nullptr;
    info.StudySection = nullptr;
    info.NeedFreeManually = false;
}

void OwnNodeObjects(TVirtualTree& tree) {
    tree.SetOnFreeNode([](TVirtualNode* node) { FreeNodeObjects(node->Data()); });
}
