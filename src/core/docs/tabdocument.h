#pragma once
// What a document tab remembers of the leaf it shows: its sequence, ID and file, never a tree's
// record. The trees free their records (and the leaves the current view reads afresh from the
// backbones) on a view switch, a filter or option change and a language switch, so a tab looks its
// leaf up again in the dossier's own records whenever it needs it.

#include <QString>
#include <memory>

class TDmParse;
class TItemNodeInfo;
class TLeafInfo;
class TSTFLeafInfo;

struct TTabDocumentKey {
    QString Sequence; // sequence number of the leaf
    QString LeafID;
    QString Url;
    bool IsSet() const { return !Url.isEmpty() || !LeafID.isEmpty(); }
};

// The key of the leaf a node shows: its own, or the one its study document links; empty for others.
TTabDocumentKey TabDocumentKeyOf(const TDmParse& parse, const TItemNodeInfo& node);
TTabDocumentKey TabDocumentKeyOf(const TDmParse& parse, const TLeafInfo& leaf);
// The dossier's own record of that leaf, or nullptr when the dossier has no such leaf (any more).
TItemNodeInfo* FindLeafRecord(const TDmParse& parse, const TTabDocumentKey& key);

// A study document's record owned by its tab: the study's header and that one document copied,
// the document's link left for the tab to point at the dossier's leaf.
struct TOwnedStudyDocument {
    std::unique_ptr<TSTFLeafInfo> Study;
    std::unique_ptr<TItemNodeInfo> Node;
};
// Empty when node is not a study document.
TOwnedStudyDocument CopyStudyDocument(const TDmParse& parse, const TItemNodeInfo& node);
// Points a copied study's version list at the dossier's own leaves: the list of a study in the
// sequences tree holds the leaf that tree read, which goes with the tree. Versions the dossier
// lacks are left out.
void RebindStudyLeaves(const TDmParse& parse, TSTFLeafInfo& study);
