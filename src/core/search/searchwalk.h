#pragma once
// The walk of a search in two halves. The tree is not thread-safe, so the GUI thread first fills
// the nodes that are still waiting for their children and copies what the rules read from every
// node into a snapshot (a few milliseconds for tens of thousands of nodes); a worker then tests
// the snapshot against the criteria, polling a stop flag at every item and handing hits back in
// batches. Snapshot items keep their node only as an identity: the worker never follows it.

#include "model/model.h"
#include "search/searchcriteria.h"
#include "stf/stftypes.h"

#include <atomic>
#include <functional>
#include <vector>

class TVirtualTree;
class TVirtualNode;
struct TSettings;

// What the rules need of one node, copied on the GUI thread.
struct TSearchItem {
    TVirtualNode* Node = nullptr; // identity only
    TNodeType Type = ntSection;
    QString Sequence;        // sequence number of a section or leaf
    bool InSequence = false; // a section or leaf with a sequence (the sequence filter passes it)
    QString Module;          // GetNodeBelongingModule, or the study module for a study search
    bool TypePasses = true;  // the submission-type filter, worked out with the model at hand
    unsigned char Status = kLeafStatusNotComputed;
    QString Text1; // the candidates in the order they are tried
    QString Text2;
    QString Path;      // a leaf's url, for the result row
    QString Operation; // a leaf's operation, for the result row's icon
    // Study file nodes.
    std::vector<TSTFCategory> Categories;
    QStringList FileTagNames;
    bool StudyExtension = false; // a node-extension section holding studies
};

using TSearchSnapshot = std::vector<TSearchItem>;

// The nodes that still wait for their children and that the walk needs filled: sequence nodes and
// the current-view root. Filling them is the GUI thread's job (tree.InitChildren), one or a few at
// a time so the window stays responsive; call again afterwards until none is left.
std::vector<TVirtualNode*> UnfilledSearchNodes(const TVirtualTree& tree);

// Fills every such node at once, on the calling thread: for tools without a window to keep alive.
void FillAllSearchNodes(TVirtualTree& tree);

// The headings of the sections above node, outermost first.
QStringList SearchSectionPath(const TVirtualNode* node);

// Copies the table of contents for a search. refreshStatus, when given, brings a leaf node's
// lifecycle status up to date first (only needed when replaced leaves are left out).
TSearchSnapshot TakeTocSnapshot(const TVirtualTree& tree, const TTocSearchCriteria& criteria, const TSettings& settings,
                                const std::function<void(TVirtualNode*)>& refreshStatus = {});
// Copies the study view's outline tree for a study search.
TSearchSnapshot TakeStudySnapshot(const TVirtualTree& tree);

// Whether an item is a hit. searchLower is the search text lower-cased once by the caller.
bool TocItemIsHit(const TSearchItem& item, const TTocSearchCriteria& criteria, const QString& searchLower);
bool StudyItemIsHit(const TSearchItem& item, const TStudySearchCriteria& criteria, const QString& searchLower);

// Tests every item in order; onHits receives the indices of hits, at most batchSize at a time and
// at least whenever batchInterval milliseconds have passed since the last batch. Returns false when
// stop was set (the hits found before it have been handed over).
using TSearchHitsCallback = std::function<void(const std::vector<int>& hits)>;
bool RunTocSearch(const TSearchSnapshot& items, const TTocSearchCriteria& criteria, const std::atomic<bool>& stop,
                  const TSearchHitsCallback& onHits, int batchSize = 200, int batchInterval = 50);
bool RunStudySearch(const TSearchSnapshot& items, const TStudySearchCriteria& criteria, const std::atomic<bool>& stop,
                    const TSearchHitsCallback& onHits, int batchSize = 200, int batchInterval = 50);
