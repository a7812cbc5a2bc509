#pragma once
// The lifecycle engine, document side: merging the backbones of all sequences into one current-view
// document and nesting each chain of versions under its newest member. Works on libxml2 documents in
// memory; nothing is ever written back to a file.
//
// Version navigation and statuses over the model live in lifecyclestatus.h.

#include "app/xmlutil.h"

#include <QHash>
#include <QString>
#include <functional>
#include <libxml/tree.h>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct TSettings;
class TTitleLists;
class TLeafInfo;

// ---- References ----

// A modified reference split into the path of the backbone it names and the ID of the target leaf.
struct TModifiedReference {
    QString Path;     // "\" read as "/", every "../" and "./" removed
    QString TargetID; // text after the first "#"; empty when there is none
};
TModifiedReference SplitModifiedReference(const QString& reference);

// The reference a leaf element acts on: its "modified-leaf" attribute when present, else its
// "modified-file"; empty when the element has no operation or its operation is "new".
QString ElementModifiedReference(const xmlNode* element);

enum class TLeafOperation { None, New, Append, Replace, Delete, Other };
// The trimmed, case-folded operation.
TLeafOperation ParseLeafOperation(const QString& operation);

// The reference a model leaf acts on: empty for a "new" leaf or one without an operation, whatever
// other attributes it carries.
QString LeafModifiedReference(const TLeafInfo& leaf);
// Text after the last "#"; empty when the reference has none.
QString ReferenceTargetID(const QString& reference);
// Last component of a path written with "/" or "\".
QString PathFileName(const QString& path);
// True when the text holds four consecutive digits, that is when it names a sequence number.
bool ContainsSequenceNumber(const QString& text);

// ---- The current-view documents ----

struct TCurrentViewDocuments {
    qx::DocPtr Index;    // merged index.xml of every sequence, oldest first
    qx::DocPtr Regional; // merged regional backbone; null when no sequence has one
};

// Merges backbones and restructures the merged result. One merger serves one build: it remembers
// the section children of the accumulated documents it has touched, so the accumulated documents
// must only be changed through it while it lives.
class TLifecycleMerger final {
public:
    // region: the application's region; it selects the section order and the Japanese rules.
    TLifecycleMerger(const QString& region, const TTitleLists& titles, const TSettings& settings);
    ~TLifecycleMerger();
    TLifecycleMerger(const TLifecycleMerger&) = delete;
    TLifecycleMerger& operator=(const TLifecycleMerger&) = delete;

    // Called between sections while a document is restructured, so a caller can keep its window
    // responsive during a long build.
    std::function<void()> Progress;

    const QString& Region() const { return m_region; }
    bool IsJapanese() const { return m_jp; }

    // The merges below take what they need out of the newer document: it is spent afterwards.

    // Merges the root of newer into accumulated and returns accumulated (it keeps its file name).
    xmlDoc* MergeIndexDocument(xmlDoc* accumulated, xmlDoc* newer);
    // Regional backbones of every region but "jp". Returns the document that holds the result:
    // accumulated, or newer when the accumulated root has no children. The caller owns both.
    xmlDoc* MergeRegionalDocument(xmlDoc* accumulated, xmlDoc* newer);
    // Japanese regional backbones: Module 1 blocks of both documents are joined block by block.
    xmlDoc* MergeJPRegionalDocument(xmlDoc* accumulated, xmlDoc* newer);

    // Merges element (of another document) into parent: into a matching child, else it (or a copy
    // when the documents keep their strings in different dictionaries) is placed below parent.
    void MergeElement(xmlNode* parent, xmlNode* element);
    // The child of parent that element merges into, or nullptr. May remove an older Module 1 element.
    xmlNode* FindMatchingSection(xmlNode* parent, xmlNode* element);
    bool IsSameSection(const xmlNode* existing, const xmlNode* newer) const;
    bool HasSameAttributes(const xmlNode* existing, const xmlNode* newer) const;
    // Element position (among parent's element children) before which a new section goes by the
    // region's section order; -1 when it is appended.
    int FindInsertPosition(xmlNode* parent, const xmlNode* element);
    // Gives every leaf below root that has no "container_file" one naming fileName.
    void StampContainerFile(xmlNode* root, const QString& fileName) const;

    // Applies the lifecycle to a merged document in place: each version chain of a section is
    // nested under its newest member.
    void RestructureMergedXML(xmlNode* root);
    // The Japanese grouping of the regional Module 1: older documents nested under the newest.
    void RestructureMergedJPRegionXML(xmlNode* element);

    // Forget what was remembered about documents and free the nodes taken out of them; needed before
    // an accumulated document is freed.
    void ForgetDocuments();

private:
    struct TChild {
        xmlNode* Node;
        QString Name;   // qualified element name
        QString Latest; // the name under its current Swiss spelling (other regions: unchanged)
    };
    using TChildList = std::vector<TChild>;

    QString m_region;
    bool m_jp;
    bool m_ch;
    const TTitleLists& m_titles;
    const TSettings& m_settings;
    bool m_leafNamesOrdered; // the title list orders "leaf" or "study-leaf" as if they were sections
    mutable QHash<QString, QString> m_latestNames;
    // Non-leaf element children of accumulated elements, in document order.
    std::unordered_map<xmlNode*, TChildList> m_sections;
    // Roots whose leaves all carry a container file already.
    std::unordered_set<const xmlNode*> m_stampedRoots;
    // Nodes taken out of accumulated documents; freed with the merger (or when its documents are
    // forgotten) so their addresses are not reused while section lists are remembered.
    std::vector<xmlNode*> m_removed;

    QString latest(const QString& name) const;
    TChildList& sectionsOf(xmlNode* parent);
    void forget(xmlNode* parent) { m_sections.erase(parent); }
    void removeChild(xmlNode* parent, xmlNode* child);
    void insertFirst(xmlNode* parent, xmlNode* node);
    void insertBefore(xmlNode* parent, xmlNode* node, xmlNode* before);
    void append(xmlNode* parent, xmlNode* node);
    void noteInserted(xmlNode* parent, xmlNode* node, xmlNode* before);
    xmlNode* findInsertBefore(xmlNode* parent, const xmlNode* element);
    void placeJapaneseDocument(xmlNode* parent, xmlNode* copy);
    void placeJapaneseLeaf(xmlNode* parent, xmlNode* copy);
    void stamp(xmlNode* root, const QString& fileName);
    // accumulated: root belongs to the document being built, else to a newer one merged into it.
    void prepareRegionalRoot(xmlNode* root, const QString& fileName, bool accumulated);
    void prepareJPRegionalRoot(xmlNode* root, const QString& fileName, bool accumulated);
    void dropNode(xmlNode* parent, xmlNode* child, bool accumulated);
    void restructureSection(xmlNode* section);
};

// Japanese lifecycle reference: "../" and "./" removed. Compared without regard to case.
QString NormalizeJPReference(const QString& reference);
