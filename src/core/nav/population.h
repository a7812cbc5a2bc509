#pragma once
// Filling the table-of-contents and sequences trees from the model. The first build creates only
// the application node, the view root or the sequence nodes, each with a loading placeholder; the
// real children are created when a node is first expanded. Objects read afresh for the nodes
// (sections, leaves, studies, metadata rows) belong to the nodes (nav/nodeobjects.h).

#include "model/model.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <libxml/tree.h>

class TDmParse;
class TVirtualTree;
class TVirtualNode;
struct TConfigItem;

enum class TPopulatedTree {
    TableOfContents, // current view of an application, or the one sequence opened
    Sequences        // one node per sequence, each filled from its own files
};

// The drug names collected over the sequences of one build.
struct TDrugNameCollector {
    QString Established;
    QString Code;
    QString Chemical;
    QString Proprietary;

    // Adds the names of one product-name list; a name already contained in its collection is skipped.
    void Add(const std::vector<TProductName>& names);
    // Proprietary and generic names composed: "proprietary (generic)", or whichever exists.
    QString Compose() const;
};

class TTreePopulator final {
public:
    TTreePopulator(TDmParse& parse, TVirtualTree& tree, TPopulatedTree kind, const TConfigItem* config = nullptr);
    TTreePopulator(const TTreePopulator&) = delete;
    TTreePopulator& operator=(const TTreePopulator&) = delete;

    // Makes the tree fill nodes on first expansion, rebuild the current view when its root is
    // collapsed, and free the objects its nodes own.
    void Attach();

    // First builds; each clears the tree.
    void AddApplicationToTreeView(TVirtualNode* parentNode = nullptr);
    void AddSingleSubmissionToTreeView(TVirtualNode* parentNode = nullptr);
    void AddSubmissionsToSequenceView(TVirtualNode* parentNode = nullptr);
    // A regulatory activity's tree: one view root over app (not owned; it outlives the tree), filled
    // on first expansion from app's sequences only.
    TVirtualNode* AddActivityRoot(TApplicationInfo* app);

    // Fillers run on first expansion.
    void AddSubNodesToCurrentNode(TVirtualNode* node);
    void AddSubNodesToNode(TVirtualNode* node);
    void AddSubNodesToSubmissionNode(TVirtualNode* node);
    // The expansion handler: fills a view root or sequence node that still holds its placeholder.
    void FillNode(TVirtualNode* node);

    // The recursive node builders.
    void AddNodesFromElement(xmlNode* element, TItemNodeInfo* parentRecord, TSectionInfo* parentSection,
                             TSubmissionInfo* submission, TVirtualNode* parentNode);
    void AddJPModule1Nodes(xmlNode* element, TItemNodeInfo* parentRecord, TSectionInfo* parentSection,
                           TSubmissionInfo* submission, TVirtualNode* parentNode);

    // Caption and drug names of the application from one sequence, as the first builds compose them.
    void ComposeCaptionAndDrugNames(TSubmissionInfo& submission, TDrugNameCollector& names);

    TVirtualTree& Tree() const { return m_tree; }
    TPopulatedTree Kind() const { return m_kind; }

    // After a view root or sequence node was filled (cross-reference marking, filters).
    std::function<void(TVirtualNode*)> OnFilled;
    // Fills an expanded study node of the sequences tree (the study view's loader).
    std::function<void(TVirtualNode*)> OnFillStudy;
    // Status text while a node is filled; empty text clears it.
    std::function<void(const QString&)> ShowStatusText;

private:
    TDmParse& m_parse;
    TVirtualTree& m_tree;
    TPopulatedTree m_kind;
    const TConfigItem* m_config;
    mutable QElapsedTimer m_sinceEvents; // since window events were last let through

    bool showSectionInLogical() const;
    void pendingEvents() const;
    TVirtualNode* addSectionNode(TVirtualNode* parent, TSectionInfo* section, TItemNodeInfo* parentRecord);
    void addModule1(xmlNode* regionalRoot, TSubmissionInfo* owner, bool ownFile, TVirtualNode* parent);
    TVirtualNode* addLeafNode(xmlNode* element, TItemNodeInfo* parentRecord, TSectionInfo* parentSection,
                              TSubmissionInfo* submission, TVirtualNode* parentNode, int& leafNumber);
    TVirtualNode* addStudyFileNode(TLeafInfo* leaf, TItemNodeInfo* parentRecord, TVirtualNode* parentNode);
    void addModelSection(const TChildeCTDObj& entry, TItemNodeInfo* parentRecord, TVirtualNode* parentNode,
                         int& leafNumber);
    void addPlaceholder(TVirtualNode* node, const QString& text);
};
