// Icons, font colours, lifecycle status refresh, the after-paint visibility rules and the sibling
// order of the table-of-contents and sequences trees.

#include "nav/display.h"

#include "app/config.h"
#include "model/dmparse.h"
#include "model/lifecycle.h"
#include "model/lifecyclestatus.h"
#include "model/regions.h"
#include "nav/virtualtree.h"
#include "stf/stfreader.h"
#include "stf/stftypes.h"
#include "study/studydocs.h"
#include "verify/verifyreport.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

const QString kNodeExtension = QStringLiteral("node-extension");

bool isDeleteLeaf(const TLeafInfo& leaf) {
    return leaf.operation == QLatin1String("delete");
}

const TSTFDocContent* docContentOf(const TItemNodeInfo& r) {
    return StudyDocContentOf(r);
}

QString fileNamePart(const QString& url) {
    const qsizetype cut = std::max(url.lastIndexOf(QLatin1Char('/')), url.lastIndexOf(QLatin1Char('\\')));
    return url.mid(cut + 1);
}

int compareText(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive);
}

int compareInt(int a, int b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Study composite nodes of Module 4 get their own icon: the nearest enclosing section that is not a
// node-extension decides.
bool isInModule4(const TVirtualNode* node) {
    for (const TVirtualNode* p = node->Parent(); p; p = p->Parent()) {
        const TItemNodeInfo& r = p->Data();
        if (r.NodeType != ntSection || !r.SectionInfo || r.SectionInfo->TagName == kNodeExtension)
            continue;
        return r.SectionInfo->TagName.left(3) == QLatin1String("m4-");
    }
    return false;
}

bool setVisible(TVirtualTree& tree, TVirtualNode* node, bool visible, int& changes) {
    if (node->IsVisible() == visible)
        return false;
    tree.SetVisible(node, visible);
    ++changes;
    return true;
}

// A node emptied of visible content disappears unless empty sections are shown.
void pruneOne(const TNodeDisplayState& st, TVirtualTree& tree, TVirtualNode* n, int& changes) {
    const TItemNodeInfo& r = n->Data();
    const bool show = st.Cfg().ShowEmptySections;
    if (n->ChildCount() > 0) {
        if (r.NodeType == ntLeaf || r.NodeType == ntCurrent || r.NodeType == ntApplication)
            return;
        for (const TVirtualNode* c : n->Children())
            if (c->IsVisible())
                return;
        setVisible(tree, n, show, changes);
    } else if (r.NodeType == ntSection && !n->HasUnloadedChildren()) {
        setVisible(tree, n, show, changes);
    }
}

void prune(const TNodeDisplayState& st, TVirtualTree& tree, TVirtualNode* node, int& changes) {
    if (node->IsLoadingPlaceholder() || node->Data().NodeType == ntTempLoading)
        return;
    st.IsRemovingNonChildNodes = true;
    pruneOne(st, tree, node, changes);
    if (node->Data().NodeType != ntApplication && node->Parent() && node->Parent() != tree.RootNode())
        pruneOne(st, tree, node->Parent(), changes);
    st.IsRemovingNonChildNodes = false;
}

// Whether the table-of-contents tree hides a leaf whose status is up to date.
bool hiddenInTOC(const TNodeDisplayState& st, const TLeafInfo& leaf) {
    if (st.TOCViewType == vtCurrentView &&
        (leaf.Status == LeafStatus::Deleted || leaf.Status == LeafStatus::Replaced || isDeleteLeaf(leaf)))
        return true;
    // A Japanese sequence may list again a document an older one brought as new; the older entry is
    // then a duplicate. A document no later sequence lists is still in force and stays visible.
    const TApplicationInfo* app = st.Parse->ApplicationInfo.get();
    return app && app->Region == Regions::JP && leaf.operation == QLatin1String("new") &&
           leaf.Status == LeafStatus::Current && leaf.SubmInfo && leaf.SubmInfo->SequenceNumber < app->MaxSeqNum &&
           st.Parse->IsFileListedByLaterSequence(leaf);
}

bool sameLeaf(const TLeafInfo& a, const TLeafInfo& b) {
    return a.SubmInfo == b.SubmInfo && a.ID == b.ID && !a.ID.isEmpty() &&
           PathFileName(a.containerFile) == PathFileName(b.containerFile);
}

// The chain nesting puts every version of a document under the chain's head by level, so a current
// leaf can end up below a replaced or deleted one, and hiding that row would hide it too. In the
// current view such a leaf moves out: an append under the version it extends when that one is shown,
// anything else next to the hidden member it hung under, in the nearest shown leaf or the section.
// Nesting without a hidden member is left as it is. Then every leaf the view does not show is
// hidden, painted or not, so a leaf that moved below a collapsed one does not bring hidden
// versions back into view. Returns the number of rows moved or hidden.
int placeLeavesForTheView(const TNodeDisplayState& st, TVirtualTree& tree,
                          std::unordered_set<const TVirtualNode*>& refreshed) {
    int changes = 0;
    std::vector<TVirtualNode*> leaves;
    for (TVirtualNode* n : tree.Nodes()) {
        if (n->Data().NodeType != ntLeaf || !n->Data().LeafInfo)
            continue;
        if (refreshed.insert(n).second)
            RefreshLeafStatus(st, n);
        leaves.push_back(n);
    }
    const auto hidden = [&](const TVirtualNode* n) {
        return n && n->Data().NodeType == ntLeaf && n->Data().LeafInfo && hiddenInTOC(st, *n->Data().LeafInfo);
    };
    // Leaves moved next to each hidden member so far, so they keep their order.
    std::unordered_map<const TVirtualNode*, int> placedAfter;
    for (TVirtualNode* n : leaves) {
        if (st.TOCViewType != vtCurrentView || hidden(n) || !hidden(n->Parent()))
            continue;
        TVirtualNode* top = n->Parent();
        while (hidden(top->Parent()))
            top = top->Parent();
        TVirtualNode* anchor = top->Parent();
        TLeafInfo* leaf = n->Data().LeafInfo;

        TVirtualNode* target = nullptr;
        if (ParseLeafOperation(leaf->operation) == TLeafOperation::Append) {
            if (const TLeafInfo* base = st.Parse->GetPreviousVersion(leaf)) {
                // Versions of one document share the subtree of the chain's head.
                TVirtualNode* head = top;
                while (head->Parent() && head->Parent()->Data().NodeType == ntLeaf)
                    head = head->Parent();
                const TVirtualNode* end = tree.GetNextSkipChildren(head);
                for (TVirtualNode* m = head; m && m != end; m = tree.GetNext(m)) {
                    if (m->Data().NodeType == ntLeaf && m->Data().LeafInfo && m != n && !hidden(m) &&
                        !tree.IsAncestorOf(n, m) && sameLeaf(*m->Data().LeafInfo, *base)) {
                        target = m;
                        break;
                    }
                }
            }
        }
        if (target) {
            int order = 0;
            for (const TVirtualNode* c : target->Children())
                if (c->Data().NodeType == ntLeaf)
                    order = std::max(order, c->Data().orderIndex);
            if (!tree.MoveTo(n, target, -1))
                continue;
            n->Data().orderIndex = order + 1;
        } else {
            int& placed = placedAfter[top];
            if (!tree.MoveTo(n, anchor, top->Index() + 1 + placed))
                continue;
            ++placed;
            n->Data().orderIndex = top->Data().orderIndex;
            target = anchor;
        }
        ++changes;
        TItemNodeInfo& parentRecord = target->Data();
        n->Data().ParentItemNodeInfo = &parentRecord;
        if (parentRecord.NodeType == ntSection && parentRecord.SectionInfo)
            parentRecord.SectionInfo->ChildECTDsList.push_back({ntLeaf, leaf});
    }
    for (TVirtualNode* n : leaves)
        if (hidden(n))
            setVisible(tree, n, false, changes);
    return changes;
}

// refreshed: leaves whose status is already fresh in this repaint, or nullptr.
void tocAfterPaint(const TNodeDisplayState& st, TVirtualTree& tree, TVirtualNode* node, int& changes,
                   std::unordered_set<const TVirtualNode*>* refreshed = nullptr) {
    if (!node || !st.IsApplicationOpen())
        return;
    TItemNodeInfo& r = node->Data();
    if (r.NodeType != ntLeaf) {
        prune(st, tree, node, changes);
        return;
    }
    if (!r.LeafInfo)
        return;
    if (!refreshed || refreshed->insert(node).second)
        RefreshLeafStatus(st, node);
    if (hiddenInTOC(st, *r.LeafInfo))
        setVisible(tree, node, false, changes);
}

void svAfterPaint(const TNodeDisplayState& st, TVirtualTree& tree, TVirtualNode* node, int& changes) {
    if (node)
        prune(st, tree, node, changes);
}

// Repaints the shown rows until nothing changes any more; each pass can only uncover parents.
template <typename F> int repaintUntilStable(TVirtualTree& tree, F&& paint) {
    int total = 0;
    for (int pass = 0; pass <= tree.TotalCount(); ++pass) {
        int changes = 0;
        std::vector<TVirtualNode*> rows;
        for (TVirtualNode* n : tree.VisibleNodes())
            rows.push_back(n);
        for (TVirtualNode* n : rows)
            paint(n, changes);
        total += changes;
        if (changes == 0)
            break;
    }
    return total;
}

} // namespace

TLeafInfo* RowLeaf(const TItemNodeInfo& r) {
    if (r.NodeType == ntLeaf)
        return r.LeafInfo;
    if (r.NodeType == ntSTFLeaf)
        if (const TSTFDocContent* doc = docContentOf(r))
            return doc->LinkLeafInfo;
    return nullptr;
}

// ---- icons ----

int GetImageIndex(const QString& url) {
    const QString tail = url.right(4).toLower();
    auto has = [&](const char* s) { return tail.contains(QLatin1String(s)); };
    if (has("pdf"))
        return TreeIcon::Pdf;
    if (has("doc"))
        return TreeIcon::WordProcessor;
    if (has("xml"))
        return TreeIcon::Xml;
    if (has("xpt") || has("sas"))
        return TreeIcon::Sas;
    if (has("zip") || has("rar"))
        return TreeIcon::Archive;
    if (has("txt"))
        return TreeIcon::Text;
    if (has("rtf"))
        return TreeIcon::WordProcessor;
    if (has("htm") || has("html"))
        return TreeIcon::WebPage;
    if (has("xls"))
        return TreeIcon::Spreadsheet;
    if (has("jpg") || has("jpeg"))
        return TreeIcon::Jpeg;
    if (has("gif"))
        return TreeIcon::Gif;
    if (has("png"))
        return TreeIcon::Png;
    return TreeIcon::OtherFile;
}

int GetRegionImageIndex(const QString& region, bool isCroatia) {
    if (region == Regions::US)
        return TreeIcon::RegionUS;
    if (region == Regions::EU)
        return isCroatia ? TreeIcon::RegionEUCroatia : TreeIcon::RegionEU;
    if (region == Regions::CA)
        return TreeIcon::RegionCA;
    if (region == Regions::JP)
        return TreeIcon::RegionJP;
    if (region == Regions::CH)
        return TreeIcon::RegionCH;
    if (region == Regions::TW)
        return TreeIcon::RegionTW;
    if (region == Regions::GC)
        return TreeIcon::RegionGC;
    if (region == Regions::ZA)
        return TreeIcon::RegionZA;
    return TreeIcon::None;
}

TNodeImages GetNodeImages(const TNodeDisplayState& st, const TVirtualNode* node) {
    TNodeImages img;
    if (!node || st.IsBuildingHierarchical)
        return img;
    const TItemNodeInfo& r = node->Data();
    const bool open = node->IsExpanded();
    switch (r.NodeType) {
    case ntLeaf:
        if (const TLeafInfo* leaf = r.LeafInfo) {
            if (!isDeleteLeaf(*leaf))
                img.Normal = IsSTFLeaf(leaf) ? TreeIcon::StudyTaggingFile : GetImageIndex(leaf->url);
            if ((leaf->operation == QLatin1String("new") && leaf->Status == LeafStatus::Current) ||
                leaf->Status == kLeafStatusNotComputed)
                img.State = TreeIcon::None;
            else
                img.State = isDeleteLeaf(*leaf) ? TreeIcon::DeleteLeaf : leaf->ImageIndex;
        }
        break;
    case ntSection:
        if (r.SectionInfo && r.SectionInfo->TagName == kNodeExtension)
            img.Normal = open ? TreeIcon::NodeExtensionOpen : TreeIcon::NodeExtensionClosed;
        else
            img.Normal = open ? TreeIcon::FolderOpen : TreeIcon::FolderClosed;
        break;
    case ntMetaData:
    case ntMetadataRoot:
        img.Normal = TreeIcon::Metadata;
        break;
    case ntSTFSection:
    case ntStudySection:
        img.State = open ? TreeIcon::FolderOpen : TreeIcon::FolderClosed;
        break;
    case ntApplication: {
        const TApplicationInfo* app = r.AppInfo ? r.AppInfo : (st.Parse ? st.Parse->ApplicationInfo.get() : nullptr);
        if (app)
            img.State = GetRegionImageIndex(app->Region, st.Parse && st.Parse->BackboneInfoManager.isCroatia);
        break;
    }
    case ntCurrent:
    case ntSubmission:
        img.State = open ? TreeIcon::ViewRootOpen : TreeIcon::ViewRootClosed;
        break;
    case ntSTFCompositeSection:
        img.State = isInModule4(node) ? TreeIcon::StudyModule4 : TreeIcon::Study;
        break;
    case ntSTFLeaf:
        if (r.STFDocContentIndex != -1) {
            const TSTFDocContent* doc = docContentOf(r);
            if (doc && doc->LinkLeafInfo)
                img.State = GetImageIndex(doc->LinkLeafInfo->url);
        }
        break;
    default:
        break;
    }
    return img;
}

// ---- colours ----

QColor GetNodeFontColor(const TNodeDisplayState& st, const TVirtualNode* node, bool focusedInFocusedTree) {
    if (!node || st.IsBuildingHierarchical)
        return {};
    const TItemNodeInfo& r = node->Data();
    if (r.NodeType == ntLeaf && r.LeafInfo) {
        if (focusedInFocusedTree)
            return QColor(Qt::white);
        const TLeafInfo& leaf = *r.LeafInfo;
        const QColor base =
            leaf.SubmInfo && leaf.SubmInfo->InProcessType == iptInProcess ? QColor(Qt::red) : QColor(Qt::black);
        return ChecksumStatusColor(EffectiveChecksumStatus(leaf, st.VerifyResults), base);
    }
    if (r.NodeType == ntSubmission && r.SubmInfo) {
        if (focusedInFocusedTree)
            return QColor(Qt::white);
        return r.SubmInfo->InProcessType == iptInProcess ? QColor(Qt::red) : QColor(Qt::black);
    }
    return {};
}

// ---- status and visibility ----

bool RefreshLeafStatus(const TNodeDisplayState& st, TVirtualNode* node) {
    if (!node || !st.Parse || st.IsBuildingHierarchical || st.IsRemovingNonChildNodes)
        return false;
    TLeafInfo* leaf = RowLeaf(node->Data());
    if (!leaf)
        return false;
    // A status depends only on the sequence list, which the generation follows.
    const TApplicationInfo* app = st.Parse->ApplicationInfo.get();
    // A status judged by another index is not cached: the leaf may be shown by the main trees too.
    const quint64 stamp = app && !st.Lifecycle ? app->Generation() + 1 : 0;
    if (stamp != 0 && leaf->StatusStamp == stamp && leaf->Status != kLeafStatusNotComputed)
        return true;
    const unsigned char status =
        st.Lifecycle ? st.Lifecycle->GetLeafLifecycleStatus(leaf) : st.Parse->GetLeafLifecycleStatus(leaf);
    leaf->Status = status;
    leaf->ImageIndex = status;
    leaf->StatusStamp = stamp;
    return true;
}

void ApplyTOCAfterPaint(const TNodeDisplayState& state, TVirtualTree& tree, TVirtualNode* node) {
    int changes = 0;
    tocAfterPaint(state, tree, node, changes);
}

void ApplySVAfterPaint(const TNodeDisplayState& state, TVirtualTree& tree, TVirtualNode* node) {
    int changes = 0;
    svAfterPaint(state, tree, node, changes);
}

int RefreshTOCVisibility(const TNodeDisplayState& state, TVirtualTree& tree) {
    if (!state.IsApplicationOpen())
        return 0;
    // Statuses do not change between the passes of one repaint, so each leaf is computed once.
    std::unordered_set<const TVirtualNode*> refreshed;
    // Sized once: growing it leaf by leaf rehashes tens of thousands of entries over and over.
    refreshed.reserve(size_t(std::max(0, tree.TotalCount())));
    const int placed = placeLeavesForTheView(state, tree, refreshed);
    return placed + repaintUntilStable(tree, [&](TVirtualNode* n, int& changes) {
               tocAfterPaint(state, tree, n, changes, &refreshed);
           });
}

int RefreshSVVisibility(const TNodeDisplayState& state, TVirtualTree& tree) {
    return repaintUntilStable(tree, [&](TVirtualNode* n, int& changes) { svAfterPaint(state, tree, n, changes); });
}

// ---- order ----

int CompareNodes(const TNodeDisplayState& st, const TVirtualNode* a, const TVirtualNode* b) {
    if (!a || !b || st.IsBuildingHierarchical || st.IsRemovingNonChildNodes)
        return 0;
    const TItemNodeInfo& x = a->Data();
    const TItemNodeInfo& y = b->Data();
    if (x.NodeType != y.NodeType)
        return 0;
    const TConfigItem& cfg = st.Cfg();
    switch (x.NodeType) {
    case ntLeaf:
        if (!x.LeafInfo || !y.LeafInfo)
            return 0;
        switch (cfg.OrderOfLeafType) {
        case oltDefault:
            return compareInt(x.orderIndex, y.orderIndex);
        case oltFileName:
            return compareText(fileNamePart(x.LeafInfo->url), fileNamePart(y.LeafInfo->url));
        case oltLeafTitle:
            return compareText(x.LeafInfo->title, y.LeafInfo->title);
        }
        return 0;
    case ntSTFLeaf: {
        if (cfg.OrderOfLeafType == oltDefault)
            return compareInt(x.STFDocContentIndex, y.STFDocContentIndex);
        const TSTFDocContent* dx = docContentOf(x);
        const TSTFDocContent* dy = docContentOf(y);
        if (!dx || !dy)
            return 0;
        const TLeafInfo* lx = dx->LinkLeafInfo;
        const TLeafInfo* ly = dy->LinkLeafInfo;
        if (cfg.OrderOfLeafType == oltFileName)
            return lx && ly ? compareText(fileNamePart(lx->url), fileNamePart(ly->url)) : 0;
        if (!dx->title.trimmed().isEmpty() && !dy->title.trimmed().isEmpty())
            return compareText(dx->title, dy->title);
        return lx && ly ? compareText(lx->title, ly->title) : 0;
    }
    case ntSTFSection: {
        if (cfg.OrderOfSTFFileTag == olsTagName)
            return compareText(x.stfSectionFileTagName, y.stfSectionFileTagName);
        const TSTFDocContent* dx = docContentOf(x);
        const TSTFDocContent* dy = docContentOf(y);
        if (!dx || !dy || dx->STFFileTagList.empty() || dy->STFFileTagList.empty())
            return 0;
        return compareInt(x.STFFileTagIndex, y.STFFileTagIndex);
    }
    default:
        return 0;
    }
}

namespace {

// True when the members of each kind already follow each other in order, so a stable sort would
// leave them where they are. Most nodes of a fresh tree are in order; this spares them the sort.
bool kindsInOrder(const TNodeDisplayState& st, const std::vector<TVirtualNode*>& children) {
    std::unordered_map<int, const TVirtualNode*> lastOfKind;
    const TVirtualNode* previous = nullptr;
    for (const TVirtualNode* c : children) {
        const int kind = c->Data().NodeType;
        // Runs of one kind, the common case, need no look-up.
        const TVirtualNode* last = previous && previous->Data().NodeType == kind ? previous : nullptr;
        if (!last) {
            const auto it = lastOfKind.find(kind);
            last = it == lastOfKind.end() ? nullptr : it->second;
        }
        if (last && CompareNodes(st, c, last) < 0)
            return false;
        if (previous && previous->Data().NodeType != kind)
            lastOfKind[previous->Data().NodeType] = previous;
        previous = c;
    }
    return true;
}

} // namespace

void SortChildren(const TNodeDisplayState& st, TVirtualTree& tree, TVirtualNode* node, bool recursive) {
    TVirtualNode* parent = node ? node : tree.RootNode();
    const std::vector<TVirtualNode*>& children = parent->Children();
    if (children.size() > 1 && !kindsInOrder(st, children)) {
        // Each kind is sorted among the slots it holds; the slots of other kinds stay put.
        std::vector<TVirtualNode*> order(children.begin(), children.end());
        std::unordered_map<int, std::vector<size_t>> slotsByKind;
        for (size_t i = 0; i < order.size(); ++i)
            slotsByKind[order[i]->Data().NodeType].push_back(i);
        bool moved = false;
        for (auto& [kind, slots] : slotsByKind) {
            if (slots.size() < 2)
                continue;
            std::vector<TVirtualNode*> members;
            for (size_t i : slots)
                members.push_back(children[i]);
            std::stable_sort(members.begin(), members.end(),
                             [&](const TVirtualNode* a, const TVirtualNode* b) { return CompareNodes(st, a, b) < 0; });
            for (size_t k = 0; k < slots.size(); ++k) {
                moved = moved || order[slots[k]] != members[k];
                order[slots[k]] = members[k];
            }
        }
        if (moved) {
            std::unordered_map<const TVirtualNode*, int> rank;
            for (size_t i = 0; i < order.size(); ++i)
                rank[order[i]] = int(i);
            tree.Sort(parent, [&](const TVirtualNode* a, const TVirtualNode* b) { return rank[a] - rank[b]; });
        }
    }
    if (recursive)
        for (TVirtualNode* c : parent->Children())
            SortChildren(st, tree, c, true);
}
