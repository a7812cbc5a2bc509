/*
 * Keeps a tree of nodes in pooled storage and reports each structural change to registered
 * listeners as a before/after notification pair. A node is announced once listeners know it:
 * children of announced parents are announced on insertion, or, between BeginUpdate and EndUpdate,
 * their parent is queued and its unannounced children are announced in contiguous runs at the
 * outermost EndUpdate. Visibility changes made during an update share one open layout change,
 * closed by the next notification or by EndUpdate. A node flagged as unloaded is filled by the
 * fill handler on first expansion, after which its placeholders are deleted. Structural changes
 * made while listeners or the free handler run are refused and logged.
 */
#include "nav/virtualtree.h"

#include <QLoggingCategory>
#include <algorithm>
#include <exception>
#include <new>

Q_LOGGING_CATEGORY(lcVirtualTree, "quellon.nav.tree")

// Fixed-size chunks of raw node storage with a free list, so building a large tree makes one
// allocation per chunk instead of one per node.
struct TVirtualTree::TPool {
    static constexpr size_t kChunkNodes = 256;
    struct alignas(TVirtualNode) TSlot {
        std::byte bytes[sizeof(TVirtualNode)];
    };

    std::vector<std::unique_ptr<TSlot[]>> chunks;
    // Starts full, so the first Allocate creates the first chunk.
    size_t usedInLast = kChunkNodes;
    // Slots given back by freed nodes, reused last-in first-out before any fresh slot; chunk
    // memory itself is released only when Clear replaces the whole pool.
    std::vector<void*> freeSlots;

    // Returns raw storage aligned for a node; the caller constructs the node in place and must
    // destroy it before Release.
    void* Allocate() {
        if (!freeSlots.empty()) {
            void* slot = freeSlots.back();
            freeSlots.pop_back();
            return slot;
        }
        if (usedInLast == kChunkNodes) {
            chunks.emplace_back(new TSlot[kChunkNodes]);
            usedInLast = 0;
        }
        return &chunks.back()[usedInLast++];
    }
    void Release(void* slot) { freeSlots.push_back(slot); }
};

// Relies on m_index, which Link and Unlink keep equal to the node's position among its siblings.
TVirtualNode* TVirtualNode::NextSibling() const {
    if (!m_parent || m_index + 1 >= int(m_parent->m_children.size()))
        return nullptr;
    return m_parent->m_children[size_t(m_index + 1)];
}

TVirtualNode* TVirtualNode::PrevSibling() const {
    if (!m_parent || m_index == 0)
        return nullptr;
    return m_parent->m_children[size_t(m_index - 1)];
}

// Counts ancestors minus one, so a top-level node is level 0 and the root or a detached node is
// -1.
int TVirtualNode::Level() const {
    int level = -1;
    for (const TVirtualNode* p = m_parent; p; p = p->m_parent)
        ++level;
    return level;
}

// The root is not taken from the pool, and is announced and expanded from the start so its
// children are announced as soon as they are inserted.
TVirtualTree::TVirtualTree() : m_pool(std::make_unique<TPool>()), m_root(new TVirtualNode()) {
    m_root->m_announced = true;
    m_root->m_expanded = true;
}

TVirtualTree::~TVirtualTree() {
    // Listeners are told first and then dropped, so freeing the nodes sends them nothing more; the
    // free handler still runs for each node.
    Notify([](TVirtualTreeListener* l) { l->TreeAboutToBeDestroyed(); });
    m_listeners.clear();
    std::vector<TVirtualNode*> children;
    children.swap(m_root->m_children);
    for (TVirtualNode* child : children)
        FreeSubtree(child);
}

void TVirtualTree::AddListener(TVirtualTreeListener* listener) {
    // Null and already registered listeners are ignored, so each listener is called once per
    // notification.
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void TVirtualTree::RemoveListener(TVirtualTreeListener* listener) {
    std::erase(m_listeners, listener);
}

template <typename F> void TVirtualTree::NotifyNow(F&& f) {
    if (m_listeners.empty())
        return;
    // While this counter is non-zero RefuseWhileNotifying blocks changes made from inside a
    // callback; it nests.
    ++m_notifying;
    for (TVirtualTreeListener* listener : m_listeners)
        f(listener);
    --m_notifying;
}

// Every notification first ends a layout change opened by batched visibility changes, so that
// listeners never see two changes interleaved.
template <typename F> void TVirtualTree::Notify(F&& f) {
    CloseBatchedLayout();
    NotifyNow(std::forward<F>(f));
}

void TVirtualTree::CloseBatchedLayout() {
    if (!m_layoutOpen)
        return;
    m_layoutOpen = false;
    // Pairs with the LayoutAboutToChange(nullptr) that SetVisible sends when it opens a batch.
    NotifyNow([](TVirtualTreeListener* l) { l->LayoutChanged(nullptr); });
}

// Returns true, after logging, while a notification or the free handler runs; callers then skip
// their change.
bool TVirtualTree::RefuseWhileNotifying(const char* what) const {
    if (m_notifying == 0)
        return false;
    qCWarning(lcVirtualTree) << "Tree change refused while listeners are being notified:" << what;
    return true;
}

// --- Node bookkeeping -------------------------------------------------------------------------

void TVirtualTree::Link(TVirtualNode* parent, TVirtualNode* node, int position) {
    // Every sibling from the insertion point on shifts right, so their indices are renumbered from
    // there.
    auto& kids = parent->m_children;
    kids.insert(kids.begin() + position, node);
    for (size_t i = size_t(position); i < kids.size(); ++i)
        kids[i]->m_index = int(i);
    node->m_parent = parent;
    // m_unshownChildren counts the children that are not shown; Link, Unlink and SetShownState
    // keep it in step.
    if (!node->IsShown())
        ++parent->m_unshownChildren;
}

// Requires a linked node, as m_parent is read without a check.
void TVirtualTree::Unlink(TVirtualNode* node) {
    TVirtualNode* parent = node->m_parent;
    auto& kids = parent->m_children;
    kids.erase(kids.begin() + node->m_index);
    for (size_t i = size_t(node->m_index); i < kids.size(); ++i)
        kids[i]->m_index = int(i);
    if (!node->IsShown())
        --parent->m_unshownChildren;
    node->m_parent = nullptr;
}

// The parent's count changes only when IsShown flips: shown to unshown adds one, the reverse
// subtracts one.
void TVirtualTree::SetShownState(TVirtualNode* node, bool visible, bool announced) {
    const bool before = node->IsShown();
    node->m_visible = visible;
    node->m_announced = announced;
    const bool after = node->IsShown();
    if (node->m_parent && before != after)
        node->m_parent->m_unshownChildren += before ? 1 : -1;
}

void TVirtualTree::SetSubtreeAnnounced(TVirtualNode* node, bool announced) {
    SetShownState(node, node->m_visible, announced);
    if (node->m_children.empty())
        return;
    // After Unlink the node has no parent, so stop is null and the walk ends at the last node of
    // the node's own subtree.
    const TVirtualNode* stop = GetNextSkipChildren(node);
    for (TVirtualNode* n = GetNext(node); n && n != stop; n = GetNext(n))
        SetShownState(n, n->m_visible, announced);
}

// first and last are inclusive; the subtrees are marked announced between the two notifications,
// so after ChildrenInserted listeners can reach every inserted node.
void TVirtualTree::AnnounceRun(TVirtualNode* parent, int first, int last) {
    Notify([&](TVirtualTreeListener* l) { l->ChildrenAboutToBeInserted(parent, first, last); });
    for (int i = first; i <= last; ++i)
        SetSubtreeAnnounced(parent->m_children[size_t(i)], true);
    Notify([&](TVirtualTreeListener* l) { l->ChildrenInserted(parent, first, last); });
}

void TVirtualTree::AnnouncePending(TVirtualNode* parent) {
    const int count = parent->ChildCount();
    int i = 0;
    // Groups adjacent unannounced children into one run each. Example: flags announced, no, no,
    // announced, no give runs 1 to 2 and 4 to 4.
    while (i < count) {
        if (parent->m_children[size_t(i)]->m_announced) {
            ++i;
            continue;
        }
        int last = i;
        while (last + 1 < count && !parent->m_children[size_t(last + 1)]->m_announced)
            ++last;
        AnnounceRun(parent, i, last);
        i = last + 1;
    }
}

void TVirtualTree::MarkPending(TVirtualNode* parent) {
    // The m_pending flag keeps a parent from being queued twice.
    if (parent->m_pending)
        return;
    parent->m_pending = true;
    m_pendingParents.push_back(parent);
}

void TVirtualTree::FreeOne(TVirtualNode* node) {
    // The free handler runs under the notifying counter, so it cannot change the tree.
    if (m_onFreeNode) {
        ++m_notifying;
        m_onFreeNode(node);
        --m_notifying;
    }
    // NotifyNow rather than Notify, so freeing a node does not close a batched layout change.
    NotifyNow([node](TVirtualTreeListener* l) { l->NodeAboutToBeFreed(node); });
    // A queued parent is taken off the queue, so EndUpdate never reads a freed node.
    if (node->m_pending)
        std::erase(m_pendingParents, node);
    node->~TVirtualNode();
    m_pool->Release(node);
    --m_count;
}

// Frees node and its subtree, children before their parent. node must already be unlinked.
void TVirtualTree::FreeSubtree(TVirtualNode* node) {
    // A leaf is freed at once without building the order list.
    if (node->m_children.empty()) {
        FreeOne(node);
        return;
    }
    // order lists the subtree level by level; freeing it backwards frees each child before its
    // parent. Example: A with children B and C, B with child D, gives order A, B, C, D and frees
    // D, C, B, A.
    std::vector<TVirtualNode*> order;
    order.push_back(node);
    for (size_t i = 0; i < order.size(); ++i)
        order.insert(order.end(), order[i]->m_children.begin(), order[i]->m_children.end());
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        FreeOne(*it);
}

// --- Structure --------------------------------------------------------------------------------

TVirtualNode* TVirtualTree::InsertChild(TVirtualNode* parent, int position, const TNodeCallback& init) {
    if (RefuseWhileNotifying("insert"))
        return nullptr;
    if (!parent)
        parent = m_root.get();
    // An out-of-range position, such as -1, appends.
    if (position < 0 || position > parent->ChildCount())
        position = parent->ChildCount();

    auto* node = new (m_pool->Allocate()) TVirtualNode();
    ++m_count;
    // Linked before init runs, so the init callback already sees the node's parent and index.
    node->m_data.BelongToNode = node;
    Link(parent, node, position);
    if (init)
        init(node);
    // A node under an unannounced parent stays unannounced until its parent's subtree is
    // announced.
    if (parent->m_announced) {
        if (m_updateCount > 0)
            MarkPending(parent);
        else
            AnnounceRun(parent, position, position);
    }
    return node;
}

TVirtualNode* TVirtualTree::AddLoadingPlaceholder(TVirtualNode* parent, std::unique_ptr<TTempLoadingObject> object) {
    if (!parent)
        parent = m_root.get();
    TVirtualNode* node = AddChild(parent, [&](TVirtualNode* n) {
        n->m_data.NodeType = ntTempLoading;
        n->m_data.TempLoadingObject = std::move(object);
        n->m_placeholder = true;
    });
    // m_unloaded is set directly, without the DataChanged that SetHasUnloadedChildren sends; a
    // refused insert leaves it unchanged.
    if (node)
        parent->m_unloaded = true;
    return node;
}

void TVirtualTree::DeleteNode(TVirtualNode* node) {
    if (!node || node == m_root.get() || RefuseWhileNotifying("delete"))
        return;
    TVirtualNode* parent = node->m_parent;
    // Parent, index and announced state are captured first, since the removal notifications after
    // FreeSubtree still need them.
    const int index = node->m_index;
    const bool announced = node->m_announced;
    if (announced)
        Notify([&](TVirtualTreeListener* l) { l->ChildrenAboutToBeRemoved(parent, index, index); });
    Unlink(node);
    FreeSubtree(node);
    if (announced)
        Notify([&](TVirtualTreeListener* l) { l->ChildrenRemoved(parent, index, index); });
}

void TVirtualTree::DeleteChildren(TVirtualNode* node) {
    if (!node)
        node = m_root.get();
    const int count = node->ChildCount();
    if (count == 0 || RefuseWhileNotifying("delete children"))
        return;
    const bool announced = node->m_announced;
    if (announced)
        Notify([&](TVirtualTreeListener* l) { l->ChildrenAboutToBeRemoved(node, 0, count - 1); });
    // Keep the list's capacity: a node emptied here is usually filled again.
    std::vector<TVirtualNode*> children;
    // The children are swapped out, so the node's list is already empty while its former children
    // are freed.
    children.swap(node->m_children);
    // Every child goes, so no unshown child remains.
    node->m_unshownChildren = 0;
    for (TVirtualNode* child : children) {
        child->m_parent = nullptr;
        FreeSubtree(child);
    }
    children.clear();
    node->m_children.swap(children);
    if (announced)
        Notify([&](TVirtualTreeListener* l) { l->ChildrenRemoved(node, 0, count - 1); });
}

bool TVirtualTree::MoveTo(TVirtualNode* node, TVirtualNode* newParent, int position) {
    if (!newParent)
        newParent = m_root.get();
    // Refuses moving the root, moving a node under itself, or under one of its own descendants.
    if (!node || node == m_root.get() || node == newParent || IsAncestorOf(node, newParent))
        return false;
    if (RefuseWhileNotifying("move"))
        return false;
    TVirtualNode* oldParent = node->m_parent;
    const int oldIndex = node->m_index;
    // Within the same parent the node is not counted, as positions refer to the list after its
    // removal. Example: moving index 0 of three children to -1 gives count 2 and position 2, the
    // end.
    const int count = newParent->ChildCount() - (newParent == oldParent ? 1 : 0);
    if (position < 0 || position > count)
        position = count;
    // Already in place: reported as done without any notification.
    if (newParent == oldParent && position == oldIndex)
        return true;

    const bool nodeAnnounced = node->m_announced;
    const bool targetAnnounced = newParent->m_announced;
    if (nodeAnnounced && targetAnnounced) {
        Notify([&](TVirtualTreeListener* l) { l->NodeAboutToBeMoved(node, newParent, position); });
        Unlink(node);
        Link(newParent, node, position);
        Notify([&](TVirtualTreeListener* l) { l->NodeMoved(node, oldParent, oldIndex); });
    } else if (nodeAnnounced) {
        // Listeners do not know the target: for them the node goes away.
        Notify([&](TVirtualTreeListener* l) { l->ChildrenAboutToBeRemoved(oldParent, oldIndex, oldIndex); });
        Unlink(node);
        // The subtree becomes unannounced so that it is announced again together with its new
        // parent's subtree.
        SetSubtreeAnnounced(node, false);
        Link(newParent, node, position);
        Notify([&](TVirtualTreeListener* l) { l->ChildrenRemoved(oldParent, oldIndex, oldIndex); });
    } else {
        // An unannounced node is relinked silently and, when the target is announced, announced
        // there like a fresh insertion.
        Unlink(node);
        Link(newParent, node, position);
        if (targetAnnounced) {
            if (m_updateCount > 0)
                MarkPending(newParent);
            else
                AnnounceRun(newParent, position, position);
        }
    }
    return true;
}

void TVirtualTree::Sort(TVirtualNode* node, const TCompareFunc& compare, bool recursive) {
    if (!compare || RefuseWhileNotifying("sort"))
        return;
    if (!node)
        node = m_root.get();

    // Sort into copies first so that nothing is announced when the order does not change.
    std::vector<std::pair<TVirtualNode*, std::vector<TVirtualNode*>>> changes;
    // compare returns a negative value when a sorts before b; stable_sort keeps nodes that compare
    // equal in their current order.
    const auto less = [&compare](const TVirtualNode* a, const TVirtualNode* b) { return compare(a, b) < 0; };
    const auto sortOne = [&](TVirtualNode* parent) {
        if (parent->m_children.size() < 2)
            return;
        std::vector<TVirtualNode*> order = parent->m_children;
        std::stable_sort(order.begin(), order.end(), less);
        if (order != parent->m_children)
            changes.emplace_back(parent, std::move(order));
    };
    sortOne(node);
    if (recursive && !node->m_children.empty()) {
        // stop is the node after the subtree; for the root it is null, meaning the walk runs to
        // the end of the tree.
        const TVirtualNode* stop = node == m_root.get() ? nullptr : GetNextSkipChildren(node);
        // The walk reads the unsorted child lists, which is consistent because no new order is
        // applied until every change is computed.
        for (TVirtualNode* n = node->FirstChild(); n && n != stop; n = GetNext(n))
            sortOne(n);
    }
    if (changes.empty())
        return;

    const bool announced =
        std::any_of(changes.begin(), changes.end(), [](const auto& change) { return change.first->m_announced; });
    // With one changed parent the layout change is scoped to it; with several, the scope is null.
    TVirtualNode* scope = changes.size() == 1 ? changes.front().first : nullptr;
    // Listeners are told only when at least one changed parent is announced, and one notification
    // pair wraps all the reorders.
    if (announced)
        Notify([&](TVirtualTreeListener* l) { l->LayoutAboutToChange(scope); });
    for (auto& [parent, order] : changes) {
        parent->m_children = std::move(order);
        for (size_t i = 0; i < parent->m_children.size(); ++i)
            parent->m_children[i]->m_index = int(i);
    }
    if (announced)
        Notify([&](TVirtualTreeListener* l) { l->LayoutChanged(scope); });
}

void TVirtualTree::Clear() {
    if (RefuseWhileNotifying("clear"))
        return;
    Notify([](TVirtualTreeListener* l) { l->AboutToBeCleared(); });
    std::vector<TVirtualNode*> children;
    children.swap(m_root->m_children);
    for (TVirtualNode* child : children) {
        child->m_parent = nullptr;
        FreeSubtree(child);
    }
    m_root->m_unshownChildren = 0;
    // The root's flags are reset here because the root itself is never freed.
    m_root->m_unloaded = false;
    m_root->m_pending = false;
    m_pendingParents.clear();
    // Every node is gone: give the storage back.
    m_pool = std::make_unique<TPool>();
    m_count = 0;
    Notify([](TVirtualTreeListener* l) { l->Cleared(); });
}

void TVirtualTree::BeginUpdate() {
    ++m_updateCount;
}

void TVirtualTree::EndUpdate() {
    // Calls are counted: only the outermost EndUpdate does the work, and one without a matching
    // BeginUpdate is ignored.
    if (m_updateCount == 0 || --m_updateCount > 0)
        return;
    // The open layout change is closed before any insertion is announced.
    CloseBatchedLayout();
    std::vector<TVirtualNode*> pending;
    // Swapped out, so the queue is empty while the parents are processed.
    pending.swap(m_pendingParents);
    for (TVirtualNode* parent : pending) {
        parent->m_pending = false;
        // A parent that itself became unannounced is announced later with its whole subtree.
        if (parent->m_announced)
            AnnouncePending(parent);
    }
}

// --- Flags ------------------------------------------------------------------------------------

void TVirtualTree::SetVisible(TVirtualNode* node, bool visible) {
    if (!node || node == m_root.get() || node->m_visible == visible || RefuseWhileNotifying("visibility"))
        return;
    // Listeners do not know an unannounced node, so only its flags change.
    if (!node->m_announced) {
        SetShownState(node, visible, false);
        return;
    }
    if (m_updateCount > 0) {
        // During an update the first visibility change opens one layout change for all of them;
        // with no listeners none is opened.
        if (!m_layoutOpen && !m_listeners.empty()) {
            NotifyNow([](TVirtualTreeListener* l) { l->LayoutAboutToChange(nullptr); });
            m_layoutOpen = true;
        }
        SetShownState(node, visible, true);
        return;
    }
    Notify([&](TVirtualTreeListener* l) { l->VisibilityAboutToChange(node, visible); });
    SetShownState(node, visible, true);
    Notify([&](TVirtualTreeListener* l) { l->VisibilityChanged(node); });
}

void TVirtualTree::SetExpanded(TVirtualNode* node, bool expanded) {
    if (!node || node == m_root.get() || node->m_expanded == expanded || RefuseWhileNotifying("expansion"))
        return;
    // Expanding fills lazy children first; a node that still has no children stays collapsed and
    // its expand callback does not run.
    if (expanded) {
        InitChildren(node);
        if (node->m_children.empty())
            return;
    }
    node->m_expanded = expanded;
    if (node->m_announced)
        Notify([&](TVirtualTreeListener* l) { l->ExpandedChanged(node); });
    // The callbacks run after the listeners and outside the notifying counter, so they may change
    // the tree.
    const TNodeCallback& callback = expanded ? m_onExpanded : m_onCollapsed;
    if (callback)
        callback(node);
}

void TVirtualTree::FullExpand(TVirtualNode* node, const TNodeFilter& descend) {
    if (RefuseWhileNotifying("full expand"))
        return;
    TVirtualNode* start = node ? node : m_root.get();
    // The update batches the announcements of children filled during the walk.
    BeginUpdate();
    // Walk forward from start; the subtree grows while it is walked, so its end is found by
    // ancestry rather than fixed in advance.
    const auto inSubtree = [&](const TVirtualNode* n) {
        // With the root as start every node counts as inside the subtree.
        return n && (start == m_root.get() || n == start || IsAncestorOf(start, n));
    };
    TVirtualNode* n = start;
    while (inSubtree(n)) {
        // A node the filter rejects is neither expanded nor descended into; start itself is
        // expanded whatever the filter says.
        if (n != start && descend && !descend(n)) {
            n = GetNextSkipChildren(n);
            continue;
        }
        SetExpanded(n, true);
        n = n == m_root.get() ? GetFirst() : GetNext(n);
    }
    EndUpdate();
}

void TVirtualTree::FullCollapse(TVirtualNode* node) {
    if (RefuseWhileNotifying("full collapse"))
        return;
    TVirtualNode* start = node ? node : m_root.get();
    BeginUpdate();
    const auto inSubtree = [&](const TVirtualNode* n) {
        return n && (start == m_root.get() || n == start || IsAncestorOf(start, n));
    };
    // A collapse handler may rebuild the node's children; walking on from the node sees the result.
    TVirtualNode* n = start;
    while (inSubtree(n)) {
        SetExpanded(n, false);
        n = n == m_root.get() ? GetFirst() : GetNext(n);
    }
    EndUpdate();
}

void TVirtualTree::SetHasUnloadedChildren(TVirtualNode* node, bool unloaded) {
    // Only announced non-root nodes trigger DataChanged.
    if (!node || node->m_unloaded == unloaded || RefuseWhileNotifying("unloaded flag"))
        return;
    node->m_unloaded = unloaded;
    if (node->m_announced && node != m_root.get())
        Notify([&](TVirtualTreeListener* l) { l->DataChanged(node); });
}

bool TVirtualTree::InitChildren(TVirtualNode* node) {
    if (!node || !node->m_unloaded || RefuseWhileNotifying("fill"))
        return false;
    // The flag is cleared before the handler runs, so a handler that expands the node again does
    // not fill it twice, and a failed fill is not retried.
    node->m_unloaded = false;
    // Insertions made by the handler are announced as runs at EndUpdate, or later if an outer
    // update is still open.
    BeginUpdate();
    if (m_onInitChildren) {
        try {
            m_onInitChildren(node);
        } catch (const std::exception& e) {
            qCWarning(lcVirtualTree) << "Filling a tree node failed:" << e.what();
        } catch (...) {
            qCWarning(lcVirtualTree) << "Filling a tree node failed";
        }
    }
    // The placeholder goes also when filling failed, as the node counts as filled.
    for (int i = node->ChildCount() - 1; i >= 0; --i) {
        if (node->m_children[size_t(i)]->m_placeholder)
            DeleteNode(node->m_children[size_t(i)]);
    }
    EndUpdate();
    return true;
}

void TVirtualTree::InvalidateNode(TVirtualNode* node) {
    // A null node passes through and sends DataChanged(nullptr); an unannounced node sends
    // nothing.
    if (node == m_root.get() || RefuseWhileNotifying("invalidate"))
        return;
    if (node && !node->m_announced)
        return;
    Notify([&](TVirtualTreeListener* l) { l->DataChanged(node); });
}

// --- Iteration --------------------------------------------------------------------------------

TVirtualNode* TVirtualTree::GetLast() const {
    // Follows last children down to the last node in pre-order; an empty tree gives nullptr.
    TVirtualNode* n = m_root.get();
    while (!n->m_children.empty())
        n = n->m_children.back();
    return n == m_root.get() ? nullptr : n;
}

// Pre-order: the first child, else the next node after the subtree.
TVirtualNode* TVirtualTree::GetNext(const TVirtualNode* node) const {
    if (!node)
        return nullptr;
    if (!node->m_children.empty())
        return node->m_children.front();
    return GetNextSkipChildren(node);
}

TVirtualNode* TVirtualTree::GetNextSkipChildren(const TVirtualNode* node) const {
    // Climbs until a node has a next sibling; the root's own siblings are never considered.
    for (const TVirtualNode* n = node; n && n != m_root.get(); n = n->m_parent) {
        if (TVirtualNode* sibling = n->NextSibling())
            return sibling;
    }
    return nullptr;
}

// Reverse pre-order: the deepest last descendant of the previous sibling, else the parent; the
// first top-level node gives nullptr.
TVirtualNode* TVirtualTree::GetPrevious(const TVirtualNode* node) const {
    if (!node || node == m_root.get())
        return nullptr;
    TVirtualNode* n = node->PrevSibling();
    if (!n)
        return node->m_parent == m_root.get() ? nullptr : node->m_parent;
    while (!n->m_children.empty())
        n = n->m_children.back();
    return n;
}

namespace {

TVirtualNode* FirstVisibleChild(const TVirtualNode* node) {
    for (TVirtualNode* child : node->Children()) {
        if (child->IsVisible())
            return child;
    }
    return nullptr;
}

TVirtualNode* LastVisibleChild(const TVirtualNode* node) {
    const auto& kids = node->Children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        if ((*it)->IsVisible())
            return *it;
    }
    return nullptr;
}

TVirtualNode* NextVisibleSibling(const TVirtualNode* node) {
    for (TVirtualNode* s = node->NextSibling(); s; s = s->NextSibling()) {
        if (s->IsVisible())
            return s;
    }
    return nullptr;
}

TVirtualNode* PrevVisibleSibling(const TVirtualNode* node) {
    for (TVirtualNode* s = node->PrevSibling(); s; s = s->PrevSibling()) {
        if (s->IsVisible())
            return s;
    }
    return nullptr;
}

} // namespace

// The node must be visible and each ancestor below the root visible and expanded; the node's own
// expanded state does not matter.
bool TVirtualTree::IsFullyVisible(const TVirtualNode* node) const {
    if (!node || node == m_root.get() || !node->m_visible)
        return false;
    for (const TVirtualNode* p = node->m_parent; p && p != m_root.get(); p = p->m_parent) {
        if (!p->m_visible || !p->m_expanded)
            return false;
    }
    return true;
}

// Strict: a node is not its own ancestor.
bool TVirtualTree::IsAncestorOf(const TVirtualNode* ancestor, const TVirtualNode* node) const {
    if (!ancestor || !node)
        return false;
    for (const TVirtualNode* p = node->m_parent; p; p = p->m_parent) {
        if (p == ancestor)
            return true;
    }
    return false;
}

TVirtualNode* TVirtualTree::GetFirstVisible() const {
    return FirstVisibleChild(m_root.get());
}

TVirtualNode* TVirtualTree::GetNextVisible(const TVirtualNode* node) const {
    if (!node || node == m_root.get())
        return nullptr;
    if (IsFullyVisible(node))
        return NextInView(node);
    // Continue after the outermost ancestor (or the node itself) that keeps node out of view.
    const TVirtualNode* from = node;
    // Walking up and overwriting from keeps the outermost hiding node. Example: a node under
    // collapsed A, itself under visible, expanded B, makes from A, so the search continues at A's
    // next visible sibling and skips A's hidden children.
    for (const TVirtualNode* a = node; a != m_root.get(); a = a->m_parent) {
        if (!a->m_visible || (a != node && !a->m_expanded))
            from = a;
    }
    for (const TVirtualNode* n = from; n != m_root.get(); n = n->m_parent) {
        if (TVirtualNode* sibling = NextVisibleSibling(n))
            return sibling;
    }
    return nullptr;
}

TVirtualNode* TVirtualTree::NextInView(const TVirtualNode* node) const {
    // Children count only when the node is expanded, and hidden children are skipped.
    if (node->m_expanded) {
        if (TVirtualNode* child = FirstVisibleChild(node))
            return child;
    }
    for (const TVirtualNode* n = node; n != m_root.get(); n = n->m_parent) {
        if (TVirtualNode* sibling = NextVisibleSibling(n))
            return sibling;
    }
    return nullptr;
}

TVirtualNode* TVirtualTree::GetPreviousVisible(const TVirtualNode* node) const {
    if (!node || node == m_root.get())
        return nullptr;
    const TVirtualNode* from = node;
    if (!IsFullyVisible(node)) {
        for (const TVirtualNode* a = node; a != m_root.get(); a = a->m_parent) {
            if (!a->m_visible || (a != node && !a->m_expanded))
                from = a;
        }
        // A collapsed ancestor that is itself in view comes right before the hidden part.
        if (from != node && from->m_visible)
            return const_cast<TVirtualNode*>(from);
    }
    // When an invisible ancestor hides the node, the search starts before that ancestor, skipping
    // its whole subtree.
    TVirtualNode* n = PrevVisibleSibling(from);
    if (!n)
        return from->m_parent == m_root.get() ? nullptr : from->m_parent;
    // Descends through expanded nodes to their last visible child, giving the last node in view
    // inside the previous sibling.
    while (n->m_expanded) {
        TVirtualNode* last = LastVisibleChild(n);
        if (!last)
            break;
        n = last;
    }
    return n;
}
