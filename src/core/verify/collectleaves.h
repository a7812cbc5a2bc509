#pragma once
// Gathering the leaves below a node of a navigation tree for a verification run.

#include "verify/verifylist.h"

#include <functional>

class TVirtualTree;
class TVirtualNode;

// Adds the leaves at and below node (nullptr: the whole tree) to the list, in tree order:
// current-view and sequence nodes are expanded first so that their lazily made children exist; a
// leaf adds itself and a study document the backbone leaf it links to, neither looking further
// down; every other node passes on to its children.
void CollectLeavesToVerify(TVirtualTree& tree, TVirtualNode* node, TVerifyList& list);

// Adds every file of the dossier, as a verification of the whole dossier lists them: oldest
// sequence first (the sequences sorted newest first, as opening leaves them), in each its backbone
// files, then its leaves in reading order; a sequence whose backbone could not be read is one failed
// entry at its place. Reads the model only, so no tree needs to be built. pump, when given, runs
// every few thousand leaves so that a window stays responsive.
void CollectDossierToVerify(TApplicationInfo& app, const TBackboneInfoManager& locations, TVerifyList& list,
                            const std::function<void()>& pump = {});
