#pragma once
// The study view: an outline of the Module 4 and 5 structure with one node per study (read from the
// study tagging files the table of contents lists) and a category view of the same studies grouped
// by study category. A study's documents are loaded, grouped by file tag, on its first expansion;
// the same loader fills the study nodes of the sequences tree.
//
// Ownership: the study objects shown by the two trees belong to the TStudyView; the trees' records
// point at them. Plain leaf rows point at the table-of-contents nodes' leaves, so the view is
// cleared whenever that tree is rebuilt.

#include "nav/display.h"
#include "nav/virtualtree.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class TDmParse;
class TSTFLeafInfo;
struct TConfigItem;
struct TSTFCategory;

enum TStudyTreeKind { stkOutline, stkCategory };

// Whether the study view of an application of this region shows the sponsor's section extensions
// (node-extension) of Modules 4 and 5 as studies.
bool RegionShowsNodeExtensionStudies(const QString& region);

// Why a built study view shows nothing, in the user's language: the study tagging files could not
// be read, or the dossier has neither study tagging files nor study sections.
QString StudyViewEmptyReason(const TDmParse& parse);

// Whether any sequence of the open dossier has a backbone of version 3.3, whose studies are written
// as study sections inside the backbone.
bool IsBackbone33(const TDmParse& parse);

// Fills an expanded study node (its first child the loading placeholder) with one node per file tag
// and under each the study's documents carrying that tag. The current view keeps only the documents
// still in force, each once; the cumulative view keeps all. Works for any tree holding study nodes.
// progress, when given, is called between documents: a study may list a hundred thousand of them
// and the caller may let window events through meanwhile (without touching this tree).
void LoadStudyNode(TDmParse& parse, TVirtualTree& tree, TVirtualNode* studyNode, TTOCViewType view,
                   const TConfigItem* config = nullptr, const std::function<void()>& progress = {});

class TStudyView final {
public:
    TStudyView(TDmParse& parse, const TConfigItem* config = nullptr);
    ~TStudyView();
    TStudyView(const TStudyView&) = delete;
    TStudyView& operator=(const TStudyView&) = delete;

    TVirtualTree& Outline() { return m_outline; }
    TVirtualTree& Category() { return m_category; }

    // The view type the documents of a study are loaded for.
    TTOCViewType ViewType = vtCurrentView;
    // Lets window events through during long builds; may be empty.
    std::function<void()> ProcessPendingEvents;
    // Status text while building; empty text clears it.
    std::function<void(const QString&)> ShowStatusText;
    // After a study's documents were loaded (the cross-reference check for the tree starts here).
    std::function<void(TVirtualTree&, TVirtualNode*)> OnStudyLoaded;

    // Builds the outline from the table-of-contents tree (its view root for an application, its
    // first node for a single sequence), clearing both trees first. Study files that cannot be read
    // are collected in the parse module's list of unreadable study files. Returns whether the
    // outline has any node.
    bool BuildOutline(TVirtualTree& toc);
    // Builds the category view from the outline (clearing it first).
    void BuildCategoryView();
    void Clear();
    bool IsEmpty() const { return m_outline.TotalCount() == 0; }

    // The study object a node of the view shows (nullptr for other nodes).
    static TSTFLeafInfo* StudyOf(const TVirtualNode* node);

private:
    TDmParse& m_parse;
    const TConfigItem* m_config;
    TVirtualTree m_outline;
    TVirtualTree m_category;
    std::vector<std::unique_ptr<TSTFLeafInfo>> m_studies;
    bool m_is33 = false;
    QElapsedTimer m_sinceEvents;
    // Nodes of the table of contents whose subtree holds a study file or a study candidate.
    std::unordered_set<const TVirtualNode*> m_withStudies;
    void markNodesWithStudies(TVirtualTree& toc, const TVirtualNode* start);
    QString m_region;

    void pendingEvents();
    void attach(TVirtualTree& tree);
    bool subtreeHasStudy(const TVirtualNode* node) const;
    bool isStudyCandidate(const TVirtualNode* node) const;
    void walk(const TVirtualNode* tocNode, TVirtualNode* outlineParent);
    void walk33(const TVirtualNode* tocNode, TVirtualNode* outlineParent);
    TVirtualNode* copyPlain(const TVirtualNode* tocNode, TVirtualNode* outlineParent);
    void addStudy(const TVirtualNode* tocNode, TVirtualNode* outlineParent);
    TVirtualNode* addStudyNode(TVirtualTree& tree, TVirtualNode* parent, TSTFLeafInfo* study);
    TSTFLeafInfo* adopt(std::unique_ptr<TSTFLeafInfo> study);
    void copyBranch(const TVirtualNode* from, TVirtualNode* toParent);
    void hideEmptyBranches(TVirtualTree& tree);
};
