#pragma once
// Cross-references: leaves of different sequences (or with different IDs) that point to the same
// document file. The list is computed from the model alone, so a worker thread may build it while
// the window shows the trees; the marks it leads to are written into tree records by the GUI thread.

#include "reports/listexport.h"

#include <QString>
#include <atomic>
#include <vector>

class TDmParse;
class TLeafInfo;
class TItemNodeInfo;
class TVirtualNode;
class TVirtualTree;
class TDmLang;
struct TNodeDisplayState;

// The leaf's path inside its sequence folder ("m1/us/cover.pdf"): its url without the sequence's
// root folder. A leaf referring into another sequence's folder gives the path inside that folder, so
// every leaf of one file yields the same text. Empty for a leaf without a file.
QString GetLeafRelativePath(const TLeafInfo& leaf);

// Leaves that share their file with another leaf of a different sequence or with a different ID.
// record: a leaf record gives the other leaves of its file; a sequence record gives those for each
// of the sequence's leaves; nullptr gives those of the whole application (or the single opened
// sequence). Sequences oldest first, leaves in reading order. Empty for a NeeS folder. Reads only the
// model, never a tree.
// A set stop flag ends the work early with an empty list.
std::vector<TLeafInfo*> BuildReferrencedFileList(const TDmParse& parse, const TItemNodeInfo* record,
                                                 const std::atomic<bool>* stop = nullptr);

// Marks, for each listed leaf, the first leaf row of the tree standing for it (same sequence and ID;
// for a Japanese Module 1 document same sequence and reference; a study-document row by the leaf it
// links): the row's leaf gets referSameFile and the row's displayText the note
// " <Cross-reference: relative path>". Returns the number of rows marked. GUI thread only.
int MarkCrossReferences(TVirtualTree& tree, const std::vector<TLeafInfo*>& list, const QString& region,
                        const TDmLang& lang);
// Folder view: a file row is marked referenced when its path is the file of a listed leaf, cleared
// otherwise. Returns the number of rows marked.
int MarkReferencedFiles(TVirtualTree& tree, const std::vector<TLeafInfo*>& list);

// The cross-references window's tree: a root showing displayInfo; one node per shared file; below it
// per listed leaf its sequence, its enclosing sections (outermost first) and the leaf. Returns the
// node to expand, select and focus: the file node reading fromTag, else the root.
TVirtualNode* BuildReferencedFilesTree(TVirtualTree& tree, TDmParse& parse, std::vector<TLeafInfo*> list,
                                       const QString& displayInfo, const QString& fromTag);
// Text of a node of that tree; a delete leaf reads as in the table of contents of the given view.
QString GetReferencedNodeText(const TNodeDisplayState& state, const TVirtualNode* node);

// The window's tree as rows for the report writers, one per leaf node in tree order: the shared
// file (the row caption), the leaf's sequence, its enclosing sections outermost first joined with
// " / ", and the leaf's text, each as the window shows it.
TListViewData ReferencedFilesListRows(const TNodeDisplayState& state, const TVirtualTree& tree);
