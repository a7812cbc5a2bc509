#pragma once
// Gathering the leaves below a node of a navigation tree for a verification run.

#include "verify/verifylist.h"

class TVirtualTree;
class TVirtualNode;

// Adds the leaves at and below node (nullptr: the whole tree) to the list, in tree order:
// current-view and sequence nodes are expanded first so that their lazily made children exist; a
// leaf adds itself and a study document the backbone leaf it links to, neither looking further
// down; every other node passes on to its children.
void CollectLeavesToVerify(TVirtualTree& tree, TVirtualNode* node, TVerifyList& list);
