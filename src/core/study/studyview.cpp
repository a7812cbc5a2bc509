/*
 * Builds and fills two study trees. The outline mirrors the table of contents but keeps only
 * branches that lead to study tagging files, or in some regions to leaves below node-extension
 * sections. The category tree regroups the outline's studies by category. Study nodes start with a
 * loading placeholder; when the tree first asks for their children, LoadStudyNode reads every
 * version of the study file and builds tag and document nodes below them. BuildCategoryView reads
 * the outline, so BuildOutline must run first. The view owns every study header the trees point
 * at, in m_studies, until Clear.
 */
#include "study/studyview.h"

#include "app/config.h"
#include "app/langmodule.h"
#include "model/dmparse.h"
#include "model/regions.h"
#include "stf/stfreader.h"
#include "stf/stftypes.h"
#include "study/studydocs.h"

#include <QElapsedTimer>
#include <QHash>
#include <algorithm>
#include <unordered_set>

namespace {

// Tag name of the sections below which non-study rows can count as study candidates.
const QString kNodeExtension = QStringLiteral("node-extension");

QString loadingText() {
    return DmLang().GetCommonStr(QStringLiteral("str.loading")) + QStringLiteral("...");
}

bool isViewTop(const TVirtualNode* n) {
    // A null node also counts as a top, so upward walks stop at the root.
    if (!n)
        return true;
    const TNodeType t = n->Data().NodeType;
    return t == ntApplication || t == ntCurrent || t == ntSubmission;
}

// "m4" or "m5" for a node below the Module 4 or 5 section: the first two letters of the tag of the
// section that sits directly below the application, view root or sequence node.
QString moduleOf(const TVirtualNode* node) {
    const TVirtualNode* top = nullptr;
    // Climbs towards the top, remembering the last node whose parent is a top. For application >
    // m5 section > subsection > leaf, top ends as the m5 section.
    for (const TVirtualNode* n = node; n && !isViewTop(n); n = n->Parent())
        if (isViewTop(n->Parent()))
            top = n;
    // Empty when the node is itself a top or the found node has no section info.
    if (!top || !top->Data().SectionInfo)
        return {};
    return top->Data().SectionInfo->TagName.left(2);
}

bool isStudyModule(const TVirtualNode* node) {
    const QString m = moduleOf(node);
    return m == QLatin1String("m4") || m == QLatin1String("m5");
}

bool sectionIsNodeExtension(const TVirtualNode* n) {
    return n && n->Data().NodeType == ntSection && n->Data().SectionInfo &&
           n->Data().SectionInfo->TagName == kNodeExtension;
}

bool regionHasStudyCandidates(const QString& region) { return RegionShowsNodeExtensionStudies(region); }

} // namespace

bool RegionShowsNodeExtensionStudies(const QString& region) {
    // In any other region isStudyCandidate is always false, and only study file leaves reach the
    // outline.
    return region == Regions::EU || region == Regions::CA || region == Regions::ZA || region == Regions::GC ||
           region == Regions::CH;
}

QString StudyViewEmptyReason(const TDmParse& parse) {
    // The message depends on whether the parse module listed any study file names: none at all, or
    // names whose files could not be read.
    return DmLang().GetCommonStr(parse.STFFileNameList.isEmpty() ? QStringLiteral("msg.study.view.empty")
                                                                 : QStringLiteral("msg.study.view.empty.unreadable"));
}

namespace {

int sequenceOrder(const TDmParse& parse, const TLeafInfo* leaf) {
    bool ok = false;
    // An empty or non-numeric sequence number sorts as -1, ahead of every real sequence.
    const int n = SequenceNumberOfLeaf(parse, *leaf).toInt(&ok);
    return ok ? n : -1;
}

void sortBySequence(const TDmParse& parse, std::vector<TLeafInfo*>& leaves) {
    // A stable sort keeps the existing order among leaves of the same sequence.
    std::stable_sort(leaves.begin(), leaves.end(), [&](const TLeafInfo* a, const TLeafInfo* b) {
        return sequenceOrder(parse, a) < sequenceOrder(parse, b);
    });
}

// A row counts as content when it shows a document or a study that is still to be loaded.
bool hasVisibleContent(const TVirtualNode* n) {
    for (const TVirtualNode* c : n->Children()) {
        // Hidden children are ignored, so a hidden branch never keeps its parent shown.
        if (!c->IsVisible())
            continue;
        const TItemNodeInfo& r = c->Data();
        // A loading placeholder counts as content, so a study that has not loaded yet stays
        // visible.
        if (c->IsLoadingPlaceholder() || (r.NodeType == ntLeaf && r.LeafInfo) || r.NodeType == ntSTFLeaf)
            return true;
        if (c->ChildCount() > 0 && hasVisibleContent(c))
            return true;
    }
    return false;
}

// Identifies a distinct tag by name and info type, so one name under two info types gives two tag
// nodes.
struct TTagKey {
    QString Name;
    QString InfoType;
    bool operator==(const TTagKey&) const = default;
};

size_t qHash(const TTagKey& key, size_t seed = 0) {
    // Hashes both fields that operator== compares, as QHash needs.
    return qHashMulti(seed, key.Name, key.InfoType);
}

} // namespace

bool IsBackbone33(const TDmParse& parse) {
    const TApplicationInfo& app = *parse.ApplicationInfo;
    // Returns true at the first submission whose DTD version starts with "3.3"; BuildOutline then
    // takes walk33.
    for (int i = 0; i < app.GetSubmissionCount(); ++i)
        if (app.GetSubmissionByIndex(i)->DTDVersion.startsWith(QLatin1String("3.3")))
            return true;
    return false;
}

void LoadStudyNode(TDmParse& parse, TVirtualTree& tree, TVirtualNode* studyNode, TTOCViewType view,
                   const TConfigItem* config, const std::function<void()>& progress) {
    // The progress callback is optional. It is called once per document and per tag so the window
    // can process events during a long load.
    const auto step = [&progress] {
        if (progress)
            progress();
    };
    // Only study nodes that carry a header are loaded; any other node is left as it is.
    if (!studyNode || studyNode->Data().NodeType != ntSTFCompositeSection || !studyNode->Data().STFLeafInfo)
        return;
    TSTFLeafInfo& study = *studyNode->Data().STFLeafInfo;
    // Clearing first makes a repeated load start from empty lists instead of adding to the last
    // one.
    study.STFCategoryList.clear();
    study.STFDocContentList.clear();
    study.STFContentBlockList.clear();

    // Every version from the newest down to the first that cannot be read.
    std::vector<std::unique_ptr<TSTFLeafInfo>> files;
    // Reads from the last list entry backwards and stops at the first entry that is not a study
    // file or does not parse. Entries before that one are never read.
    for (auto it = study.STFLeafInfoList.rbegin(); it != study.STFLeafInfoList.rend(); ++it) {
        if (!IsSTFLeaf(*it))
            break;
        std::unique_ptr<TSTFLeafInfo> file = parse.ParseSTFLeafInfo((*it)->url, false);
        if (!file)
            break;
        files.push_back(std::move(file));
    }
    if (!files.empty()) {
        // The title and categories come from the first file read, the last list entry.
        // AddCategoryUnique drops repeats.
        study.STFTitle = files.front()->STFTitle;
        for (const TSTFCategory& c : files.front()->STFCategoryList)
            study.AddCategoryUnique(c);
    }
    if (study.STFCategoryList.empty())
        study.AddCategoryUnique({kStudyDocuments, kStudyDocuments, kStudyDocuments});

    // A document listed by several versions of the file is the same document: it is kept once.
    const bool current = view != vtCumulativeView;
    std::unordered_set<const TLeafInfo*> taken;
    std::vector<std::unique_ptr<TSTFDocContent>> kept;
    for (auto& file : files) {
        for (auto& doc : file->STFDocContentList) {
            step();
            const TLeafInfo* linked = doc->LinkLeafInfo;
            // Documents without a linked leaf are dropped. Files are scanned in the order they
            // were read, so the first file to list a leaf supplies its entry.
            if (!linked || taken.count(linked))
                continue;
            if (current) {
                if (linked->operation == QLatin1String("delete"))
                    continue;
                const unsigned char status = parse.GetLeafLifecycleStatus(linked);
                if (status == 6 || status == 16)
                    continue;
            }
            taken.insert(linked);
            // Moving a unique_ptr keeps the object's address, so raw pointers to the entry from
            // blocks stay valid. Entries left behind are destroyed with files when the function
            // returns.
            kept.push_back(std::move(doc));
        }
    }
    std::unordered_set<const TSTFDocContent*> keptSet;
    for (const auto& d : kept)
        keptSet.insert(d.get());
    for (auto& file : files) {
        for (auto& block : file->STFContentBlockList) {
            auto& members = block->STFDocContentList;
            // Blocks drop their pointers to documents that were not kept, since those die with
            // files. Every block of every file read is then moved into the study.
            members.erase(std::remove_if(members.begin(), members.end(),
                                         [&](const TSTFDocContent* d) { return !keptSet.count(d); }),
                          members.end());
            study.STFContentBlockList.push_back(std::move(block));
        }
    }
    // Every kept document has a linked leaf. The stable sort orders documents by that leaf's
    // sequence number and keeps file order within a sequence.
    std::stable_sort(kept.begin(), kept.end(), [&](const auto& a, const auto& b) {
        return sequenceOrder(parse, a->LinkLeafInfo) < sequenceOrder(parse, b->LinkLeafInfo);
    });
    study.STFDocContentList = std::move(kept);
    study.GotDetailInfo = true;

    // The distinct tags in order of name; each remembers the document and position that introduced
    // it and, in order, the documents that carry it (a study may tag every document differently).
    struct TTagEntry {
        TTagKey Key;
        int DocIndex = -1;
        int TagIndex = -1;
        std::vector<int> Docs;
    };
    std::vector<TTagEntry> tags;
    QHash<TTagKey, size_t> tagIndex;
    // Document indexes are final from here: tag and document nodes store them, so
    // STFDocContentList must not be reordered afterwards.
    for (size_t i = 0; i < study.STFDocContentList.size(); ++i) {
        step();
        const TSTFDocContent& doc = *study.STFDocContentList[i];
        const auto* list = &doc.STFFileTagList;
        // Same fallback as StudyTagOf: with no tags of its own, a document uses its block's tags.
        if (list->empty() && doc.ParentContentBlock)
            list = &doc.ParentContentBlock->STFFileTagList;
        std::vector<TTagKey> mine;
        if (list->empty())
            mine.push_back({kStudyDocuments, kStudyDocuments});
        for (size_t t = 0; t < list->size(); ++t)
            mine.push_back({(*list)[t]->Name, (*list)[t]->InfoType});
        for (size_t t = 0; t < mine.size(); ++t) {
            const auto known = tagIndex.constFind(mine[t]);
            size_t at = 0;
            if (known == tagIndex.cend()) {
                at = tags.size();
                tagIndex.insert(mine[t], at);
                // A new key records the document and position where it first appeared. The tag
                // node later stores these, and StudyTagOf reads the tag back through them.
                tags.push_back({mine[t], int(i), list->empty() ? -1 : int(t), {}});
            } else {
                at = *known;
            }
            // A document that names a tag twice still shows once below it.
            std::vector<int>& docs = tags[at].Docs;
            // Docs is filled in rising i, so a repeat of the same document can only sit at the
            // back. A document naming tag X twice adds its index once.
            if (docs.empty() || docs.back() != int(i))
                docs.push_back(int(i));
        }
    }
    // tagIndex holds positions in tags, which the sort below would invalidate.
    tagIndex.clear();
    // Sorted by name ignoring case. The sort is stable, so tags with equal names keep their
    // first-seen order.
    std::stable_sort(tags.begin(), tags.end(), [](const TTagEntry& a, const TTagEntry& b) {
        return a.Key.Name.compare(b.Key.Name, Qt::CaseInsensitive) < 0;
    });

    // Tag nodes become children of the study node, and document nodes go below their tag node.
    tree.BeginUpdate();
    for (const TTagEntry& tag : tags) {
        step();
        TVirtualNode* tagNode = tree.AddChild(studyNode, [&](TVirtualNode* n) {
            TItemNodeInfo& r = n->Data();
            r.NodeType = ntSTFSection;
            r.STFLeafInfo = &study;
            r.STFDocContentIndex = tag.DocIndex;
            r.STFFileTagIndex = tag.TagIndex;
            r.stfSectionFileTagName = tag.Key.Name;
            r.ParentItemNodeInfo = &studyNode->Data();
            r.BelongTovstTree = &tree;
        });
        // A later version of a document goes below the node of the version it acts on.
        QHash<const TLeafInfo*, TVirtualNode*> byLeaf;
        for (const int i : tag.Docs) {
            TLeafInfo* linked = study.STFDocContentList[i]->LinkLeafInfo;
            TVirtualNode* parent = tagNode;
            const QString& op = linked->operation;
            if (op == QLatin1String("replace") || op == QLatin1String("append") || op == QLatin1String("delete")) {
                TLeafInfo* previous = parse.GetPreviousVersion(linked);
                if (!previous && op == QLatin1String("append"))
                    previous = parse.GetAppendBase(linked);
                if (TVirtualNode* earlier = byLeaf.value(previous, nullptr))
                    parent = earlier;
            }
            TVirtualNode* docNode = tree.AddChild(parent, [&](TVirtualNode* n) {
                TItemNodeInfo& r = n->Data();
                r.NodeType = ntSTFLeaf;
                r.STFLeafInfo = &study;
                r.STFDocContentIndex = int(i);
                // The parent record is the tag node's or, for a nested version, the earlier
                // document's.
                r.ParentItemNodeInfo = &parent->Data();
                r.BelongTovstTree = &tree;
            });
            byLeaf.insert(linked, docNode);
        }
    }
    tree.EndUpdate();

    TNodeDisplayState state;
    state.Parse = &parse;
    state.Config = config;
    state.TOCViewType = view;
    // Sorting and status refresh cover the study node and its whole subtree, up to the first node
    // after its children.
    SortChildren(state, tree, studyNode, true);
    for (TVirtualNode *n = studyNode, *end = tree.GetNextSkipChildren(studyNode); n && n != end; n = tree.GetNext(n))
        RefreshLeafStatus(state, n);
}

// ---------------------------------------------------------------------------------------------

TStudyView::TStudyView(TDmParse& parse, const TConfigItem* config) : m_parse(parse), m_config(config) {
    // Both trees get the same lazy-loading callback.
    attach(m_outline);
    attach(m_category);
}

TStudyView::~TStudyView() = default;

void TStudyView::attach(TVirtualTree& tree) {
    tree.SetOnInitChildren([this, &tree](TVirtualNode* node) {
        // Only study nodes load children here. OnStudyLoaded is told after the tags and documents
        // are built.
        if (node->Data().NodeType != ntSTFCompositeSection)
            return;
        // ViewType is read when the study loads, so a study loads under whatever view is set at
        // that moment.
        LoadStudyNode(m_parse, tree, node, ViewType, m_config, [this] { pendingEvents(); });
        if (OnStudyLoaded)
            OnStudyLoaded(tree, node);
    });
}

void TStudyView::Clear() {
    m_category.Clear();
    m_outline.Clear();
    // Headers are dropped only after both trees, whose records point at them, are emptied.
    m_studies.clear();
}

TSTFLeafInfo* TStudyView::StudyOf(const TVirtualNode* node) {
    return node ? node->Data().STFLeafInfo : nullptr;
}

void TStudyView::pendingEvents() {
    // Every few dozen milliseconds: often enough for the window, rare enough to cost nothing.
    if (!ProcessPendingEvents)
        return;
    // Events are processed at most once per 20 ms. An unstarted timer is invalid, so the first
    // call always processes them.
    if (!m_sinceEvents.isValid() || m_sinceEvents.elapsed() >= 20) {
        ProcessPendingEvents();
        m_sinceEvents.start();
    }
}

// The view owns the header, and tree records keep only the raw pointer, which stays valid until
// Clear.
TSTFLeafInfo* TStudyView::adopt(std::unique_ptr<TSTFLeafInfo> study) {
    m_studies.push_back(std::move(study));
    return m_studies.back().get();
}

bool TStudyView::isStudyCandidate(const TVirtualNode* node) const {
    // Candidates exist only in node-extension regions and below m4 or m5. A leaf counts when its
    // parent is a node-extension section; any other node counts when it is one itself.
    if (!regionHasStudyCandidates(m_region) || !isStudyModule(node))
        return false;
    const TItemNodeInfo& r = node->Data();
    if (r.NodeType == ntLeaf)
        return sectionIsNodeExtension(node->Parent());
    return sectionIsNodeExtension(node);
}

TVirtualNode* TStudyView::copyPlain(const TVirtualNode* from, TVirtualNode* parent) {
    const TItemNodeInfo& s = from->Data();
    return m_outline.AddChild(parent, [&](TVirtualNode* n) {
        TItemNodeInfo& r = n->Data();
        // A current-view root is copied as an application node, so the outline's top has the same
        // type in both views.
        r.NodeType = s.NodeType == ntCurrent ? ntApplication : s.NodeType;
        r.AppInfo = s.AppInfo;
        r.SubmInfo = s.SubmInfo;
        r.SectionInfo = s.SectionInfo;
        r.LeafInfo = s.LeafInfo;
        r.StudySection = s.StudySection;
        r.orderIndex = s.orderIndex;
        // Study fields are not copied: a plain copy shows only table-of-contents content.
        r.ParentItemNodeInfo = parent ? &parent->Data() : nullptr;
        r.BelongTovstTree = &m_outline;
    });
}

TVirtualNode* TStudyView::addStudyNode(TVirtualTree& tree, TVirtualNode* parent, TSTFLeafInfo* study) {
    TVirtualNode* node = tree.AddChild(parent, [&](TVirtualNode* n) {
        TItemNodeInfo& r = n->Data();
        r.NodeType = ntSTFCompositeSection;
        r.STFLeafInfo = study;
        // The node's leaf is the last entry of the version list, or null when the list is empty.
        r.LeafInfo = study->STFLeafInfoList.empty() ? nullptr : study->STFLeafInfoList.back();
        r.STFDocContentIndex = -1;
        r.ParentItemNodeInfo = parent ? &parent->Data() : nullptr;
        r.BelongTovstTree = &tree;
    });
    // The placeholder shows loading text until the tree asks for the node's children, which runs
    // LoadStudyNode through attach.
    auto placeholder = std::make_unique<TTempLoadingObject>();
    placeholder->DisplayName = loadingText();
    tree.AddLoadingPlaceholder(node, std::move(placeholder));
    tree.SetExpanded(node, false);
    return node;
}

void TStudyView::addStudy(const TVirtualNode* tocNode, TVirtualNode* parent) {
    TLeafInfo* leaf = tocNode->Data().LeafInfo;
    auto study = std::make_unique<TSTFLeafInfo>();
    study->ParentSectAttr = leaf->parentSecProperties;
    study->LeafID = leaf->ID;
    study->LeafOperation = leaf->operation;
    // The leaf's lifecycle list becomes the study's version list. A leaf without a lifecycle list
    // is the only version.
    study->STFLeafInfoList = m_parse.GetLifecycleList(leaf);
    if (study->STFLeafInfoList.empty())
        study->STFLeafInfoList.push_back(leaf);
    const QString seq = SequenceNumberOfLeaf(m_parse, *leaf);
    // LeafIndex ends at the last entry that is the leaf itself or has its ID in the same sequence.
    // It is left unset when none matches.
    for (size_t i = 0; i < study->STFLeafInfoList.size(); ++i) {
        const TLeafInfo* v = study->STFLeafInfoList[i];
        if (v == leaf || (v->ID == leaf->ID && SequenceNumberOfLeaf(m_parse, *v) == seq))
            study->LeafIndex = int(i);
    }
    // Newest version first; a version that is no study file or cannot be read drops the study.
    for (auto it = study->STFLeafInfoList.rbegin(); it != study->STFLeafInfoList.rend(); ++it) {
        if (!IsSTFLeaf(*it))
            return;
        std::unique_ptr<TSTFLeafInfo> header = m_parse.ParseSTFLeafInfo((*it)->url, true);
        if (!header)
            return;
        study->STFTitle = header->STFTitle;
        study->STFStudyID = header->STFStudyID;
        study->STFCategoryList = header->STFCategoryList;
        study->STFFileName = header->STFFileName;
    }
    // Another file of the same study under the same section adds its versions to that study.
    for (TVirtualNode* sibling : parent->Children()) {
        TSTFLeafInfo* other = sibling->Data().STFLeafInfo;
        if (sibling->Data().NodeType != ntSTFCompositeSection || !sibling->IsVisible() || !other ||
            other->STFStudyID != study->STFStudyID)
            continue;
        for (TLeafInfo* v : study->STFLeafInfoList)
            if (std::find(other->STFLeafInfoList.begin(), other->STFLeafInfoList.end(), v) ==
                other->STFLeafInfoList.end())
                other->STFLeafInfoList.push_back(v);
        sortBySequence(m_parse, other->STFLeafInfoList);
        return;
    }
    addStudyNode(m_outline, parent, adopt(std::move(study)));
}

// Copies the table of contents' children below parent. Study files become study nodes, candidates
// become plain rows, and other branches are copied only if markNodesWithStudies marked them. A
// leaf's children are walked into the same parent, so the copies come out flat rather than nested.
void TStudyView::walk(const TVirtualNode* tocNode, TVirtualNode* parent) {
    for (const TVirtualNode* c : tocNode->Children()) {
        if (c->IsLoadingPlaceholder())
            continue;
        pendingEvents();
        const TItemNodeInfo& r = c->Data();
        if (r.NodeType == ntLeaf && r.LeafInfo) {
            // Older versions nested below a study file are part of that study's version list.
            const bool nestedVersion =
                tocNode->Data().NodeType == ntLeaf && tocNode->Data().LeafInfo && IsSTFLeaf(tocNode->Data().LeafInfo);
            if (IsSTFLeaf(r.LeafInfo)) {
                if (!nestedVersion)
                    addStudy(c, parent);
            } else if (isStudyCandidate(c)) {
                copyPlain(c, parent);
            }
            if (c->ChildCount() > 0)
                walk(c, parent);
        } else if (c->ChildCount() > 0 && subtreeHasStudy(c)) {
            walk(c, copyPlain(c, parent));
        }
    }
}

// In the 3.3 layout, branches outside m4 and m5 are passed through without a copy. Inside them,
// every branch with children is copied, and a study section's leaves are copied as plain rows that
// never load. Nodes without children are skipped at this level.
void TStudyView::walk33(const TVirtualNode* tocNode, TVirtualNode* parent) {
    for (const TVirtualNode* c : tocNode->Children()) {
        if (c->ChildCount() == 0 || c->IsLoadingPlaceholder())
            continue;
        pendingEvents();
        if (!isStudyModule(c)) {
            walk33(c, parent);
            continue;
        }
        TVirtualNode* copy = copyPlain(c, parent);
        if (c->Data().NodeType == ntStudySection) {
            for (const TVirtualNode* leaf : c->Children())
                if (leaf->Data().NodeType == ntLeaf)
                    copyPlain(leaf, copy);
            continue;
        }
        walk33(c, copy);
    }
}

bool TStudyView::subtreeHasStudy(const TVirtualNode* node) const {
    return m_withStudies.count(node) > 0;
}

// Marks every node on the path from a study up to, but not including, start. Climbing stops at the
// first node already marked, since its ancestors are marked too, so each node is inserted at most
// once.
void TStudyView::markNodesWithStudies(TVirtualTree& toc, const TVirtualNode* start) {
    m_withStudies.clear();
    // One pass: every study file or candidate marks itself and its ancestors up to the start node.
    for (TVirtualNode *n = toc.GetNext(start), *end = toc.GetNextSkipChildren(start); n && n != end;
         n = toc.GetNext(n)) {
        const TItemNodeInfo& r = n->Data();
        const bool study = (r.NodeType == ntLeaf && r.LeafInfo && IsSTFLeaf(r.LeafInfo)) ||
                           ((r.NodeType == ntLeaf || r.NodeType == ntSection) && isStudyCandidate(n));
        if (!study)
            continue;
        for (const TVirtualNode* a = n; a && a != start; a = a->Parent())
            if (!m_withStudies.insert(a).second)
                break;
    }
}

void TStudyView::hideEmptyBranches(TVirtualTree& tree) {
    // Children before parents, so a section whose only child section went empty follows it.
    std::vector<TVirtualNode*> order;
    for (TVirtualNode* n : tree.Nodes())
        order.push_back(n);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        TVirtualNode* n = *it;
        const TNodeType t = n->Data().NodeType;
        // A study node counts as a container only once loaded; an unloaded one keeps its
        // placeholder and stays. Leaves and study documents are never hidden here.
        const bool container = t == ntSubmission || t == ntSection || t == ntStudySection || t == ntCategory ||
                               t == ntCategoryDetail || (t == ntSTFCompositeSection && !n->HasUnloadedChildren());
        if (container && !hasVisibleContent(n))
            tree.SetVisible(n, false);
    }
}

bool TStudyView::BuildOutline(TVirtualTree& toc) {
    // Each build starts from empty trees and no headers.
    Clear();
    m_region = m_parse.ApplicationInfo->Region;
    m_is33 = IsBackbone33(m_parse);
    TVirtualNode* top = toc.GetFirst();
    TVirtualNode* start = top ? top->FirstChild() : nullptr;
    // The walks start from the first child of the table of contents' first node. Without one there
    // is nothing to mirror, and false is returned.
    if (!start)
        return false;
    if (!start->IsExpanded())
        toc.SetExpanded(start, true);
    if (ShowStatusText)
        ShowStatusText(DmLang().GetCommonStr(QStringLiteral("msg.mainunit.building.study.view")));
    TApplicationInfo* app = m_parse.ApplicationInfo.get();
    const QString caption = app->Caption;
    // The caption shows loading text while the outline builds. It is restored afterwards, and an
    // empty original becomes the ectd.ectd text.
    app->Caption = DmLang().GetCommonStr(QStringLiteral("str.loading.please"));

    m_outline.BeginUpdate();
    TVirtualNode* root = m_outline.AddChild(nullptr, [&](TVirtualNode* n) {
        n->Data().NodeType = ntApplication;
        n->Data().AppInfo = app;
        n->Data().BelongTovstTree = &m_outline;
    });
    if (m_is33) {
        walk33(start, root);
    } else {
        markNodesWithStudies(toc, start);
        walk(start, root);
        // The marks are valid only for this walk and are cleared after it.
        m_withStudies.clear();
    }
    if (root->ChildCount() == 0)
        m_outline.DeleteNode(root);
    m_outline.EndUpdate();
    // Hiding runs after EndUpdate, over the whole outline.
    hideEmptyBranches(m_outline);

    app->Caption = caption.isEmpty() ? DmLang().GetCommonStr(QStringLiteral("ectd.ectd")) : caption;
    if (ShowStatusText)
        ShowStatusText(QString());
    return m_outline.TotalCount() > 0;
}

void TStudyView::copyBranch(const TVirtualNode* from, TVirtualNode* toParent) {
    const TItemNodeInfo& s = from->Data();
    // A study node's children are not copied. The new header carries no documents, so it gets its
    // own placeholder and is filled by its own load.
    if (s.NodeType == ntSTFCompositeSection) {
        // Each tree loads its own copy of the study, so expanding one never renumbers the other's rows.
        addStudyNode(m_category, toParent, adopt(CopyStudyHeader(*s.STFLeafInfo)));
        return;
    }
    // Outline placeholders are skipped; only study nodes get new ones, from addStudyNode.
    if (from->IsLoadingPlaceholder())
        return;
    TVirtualNode* n = m_category.AddChild(toParent, [&](TVirtualNode* node) {
        TItemNodeInfo& r = node->Data();
        r.NodeType = s.NodeType;
        r.AppInfo = s.AppInfo;
        r.SubmInfo = s.SubmInfo;
        r.SectionInfo = s.SectionInfo;
        r.LeafInfo = s.LeafInfo;
        r.StudySection = s.StudySection;
        r.orderIndex = s.orderIndex;
        r.ParentItemNodeInfo = &toParent->Data();
        r.BelongTovstTree = &m_category;
    });
    for (const TVirtualNode* c : from->Children())
        copyBranch(c, n);
}

// Regroups the outline. Each distinct (name, info type, value) category triple of the visible
// studies becomes a detail node under a node for its name, and every study carrying that triple is
// copied below it. Candidate sections go under every detail named kStudyDocuments. Rebuilding
// clears the tree first; an outline without a root leaves the category tree empty.
void TStudyView::BuildCategoryView() {
    m_category.Clear();
    TVirtualNode* outlineRoot = m_outline.GetFirst();
    if (!outlineRoot)
        return;
    const TSTFCategory none{kStudyDocuments, kStudyDocuments, kStudyDocuments};
    // A study without categories gets the default triple, so every study lands under some detail.
    const auto categoriesOf = [&](const TVirtualNode* n) {
        std::vector<TSTFCategory> list;
        const TItemNodeInfo& r = n->Data();
        if (r.NodeType == ntSTFCompositeSection && r.STFLeafInfo)
            list = r.STFLeafInfo->STFCategoryList;
        else if (r.NodeType == ntStudySection && r.StudySection)
            list = r.StudySection->STFCategoryList;
        if (list.empty())
            list.push_back(none);
        return list;
    };
    std::vector<const TVirtualNode*> studies;
    std::vector<const TVirtualNode*> candidates;
    std::vector<TSTFCategory> triples;
    for (const TVirtualNode* n : m_outline.Nodes()) {
        const TNodeType t = n->Data().NodeType;
        // Hidden outline nodes are ignored, so a study hidden there never reaches the category
        // tree.
        if (!n->IsVisible())
            continue;
        if (t == ntSTFCompositeSection || t == ntStudySection) {
            studies.push_back(n);
            for (const TSTFCategory& c : categoriesOf(n))
                if (std::find(triples.begin(), triples.end(), c) == triples.end())
                    triples.push_back(c);
        } else if (sectionIsNodeExtension(n) && !sectionIsNodeExtension(n->Parent())) {
            candidates.push_back(n);
        }
    }
    // Candidates need the default triple's detail node even when no study uses it.
    if (!candidates.empty() && std::find(triples.begin(), triples.end(), none) == triples.end())
        triples.push_back(none);
    // With no studies and no candidates, no root is added.
    if (triples.empty())
        return;

    m_category.BeginUpdate();
    TVirtualNode* root = m_category.AddChild(nullptr, [&](TVirtualNode* n) {
        n->Data().NodeType = ntApplication;
        n->Data().AppInfo = outlineRoot->Data().AppInfo;
        n->Data().BelongTovstTree = &m_category;
    });
    QStringList names;
    // Names keep first-seen order, and each name's triples become its detail nodes in their
    // first-seen order.
    for (const TSTFCategory& c : triples)
        if (!names.contains(c.Name))
            names.append(c.Name);
    for (const QString& name : names) {
        TVirtualNode* nameNode = m_category.AddChild(root, [&](TVirtualNode* n) {
            n->Data().NodeType = ntCategory;
            n->Data().CategoryNodeInfo.cgName = name;
            n->Data().BelongTovstTree = &m_category;
        });
        for (const TSTFCategory& c : triples) {
            if (c.Name != name)
                continue;
            TVirtualNode* detail = m_category.AddChild(nameNode, [&](TVirtualNode* n) {
                n->Data().NodeType = ntCategoryDetail;
                n->Data().CategoryNodeInfo.cgName = c.Name;
                n->Data().CategoryNodeInfo.cgInfoType = c.InfoType;
                n->Data().CategoryNodeInfo.cgValue = c.Value;
                n->Data().BelongTovstTree = &m_category;
            });
            for (const TVirtualNode* s : studies) {
                const std::vector<TSTFCategory> mine = categoriesOf(s);
                // A study with several triples is copied under each one, and each copy has its own
                // header.
                if (std::find(mine.begin(), mine.end(), c) != mine.end())
                    copyBranch(s, detail);
            }
            // Candidates go under every triple named kStudyDocuments, whatever its info type and
            // value.
            if (c.Name == kStudyDocuments)
                for (const TVirtualNode* s : candidates)
                    copyBranch(s, detail);
        }
    }
    m_category.EndUpdate();
    // Details whose copies are all hidden are hidden, then empty names, then the root.
    hideEmptyBranches(m_category);
}
