#pragma once
// The navigation trees: nodes with parent/children links, a TItemNodeInfo record each, visibility
// and expansion flags, lazy filling on first expansion, and change notifications that a view
// adapter turns into its own signals.
//
// Nodes live in a pool owned by the tree; a node pointer stays valid until the node is deleted.
// Records are held by value inside the nodes, so building a tree costs no allocation per node
// beyond the pool's chunks (a node with children also holds its child list).

#include "model/model.h"

#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

class TVirtualTree;

class TVirtualNode final {
public:
    TItemNodeInfo& Data() { return m_data; }
    const TItemNodeInfo& Data() const { return m_data; }

    // nullptr for the tree's root, which is never shown and holds the top-level nodes.
    TVirtualNode* Parent() const { return m_parent; }
    int ChildCount() const { return int(m_children.size()); }
    TVirtualNode* Child(int i) const { return m_children[size_t(i)]; }
    const std::vector<TVirtualNode*>& Children() const { return m_children; }
    TVirtualNode* FirstChild() const { return m_children.empty() ? nullptr : m_children.front(); }
    TVirtualNode* LastChild() const { return m_children.empty() ? nullptr : m_children.back(); }
    TVirtualNode* NextSibling() const;
    TVirtualNode* PrevSibling() const;
    // Position among the parent's children, hidden ones included.
    int Index() const { return m_index; }
    // Top-level nodes are at level 0; the root is at -1.
    int Level() const;

    bool IsVisible() const { return m_visible; }
    bool IsExpanded() const { return m_expanded; }
    // Children exist or will be created on first expansion.
    bool HasChildren() const { return !m_children.empty() || m_unloaded; }
    // The children are created on first expansion (see TVirtualTree::InitChildren).
    bool HasUnloadedChildren() const { return m_unloaded; }
    bool IsLoadingPlaceholder() const { return m_placeholder; }

    // Whether listeners have been told of this node. Nodes added inside BeginUpdate/EndUpdate
    // stay unannounced until the outermost EndUpdate; listeners ignore unannounced nodes.
    bool IsAnnounced() const { return m_announced; }
    // Children that are both visible and announced: the rows a view adapter shows.
    int ShownChildCount() const { return int(m_children.size()) - m_unshownChildren; }
    bool IsShown() const { return m_visible && m_announced; }

private:
    friend class TVirtualTree;
    TVirtualNode() = default;

    TItemNodeInfo m_data;
    TVirtualNode* m_parent = nullptr;
    std::vector<TVirtualNode*> m_children;
    int m_index = 0;
    int m_unshownChildren = 0; // children not IsShown()
    bool m_visible = true;
    bool m_expanded = false;
    bool m_unloaded = false;
    bool m_placeholder = false;
    bool m_announced = false;
    bool m_pending = false; // has unannounced children waiting for EndUpdate
};

// Told of every change a view could see. Positions are child indices (hidden nodes included).
// Listeners read the tree during a call but must not change it; changes made then are refused.
class TVirtualTreeListener {
public:
    virtual ~TVirtualTreeListener() = default;
    // Children first..last of parent exist but are not yet announced; after the second call
    // they are, with their whole subtrees.
    virtual void ChildrenAboutToBeInserted(TVirtualNode* /*parent*/, int /*first*/, int /*last*/) {}
    virtual void ChildrenInserted(TVirtualNode* /*parent*/, int /*first*/, int /*last*/) {}
    // Children first..last of parent go away with their subtrees (deleted, or moved below a node
    // listeners do not know). Unannounced nodes in the range are to be ignored.
    virtual void ChildrenAboutToBeRemoved(TVirtualNode* /*parent*/, int /*first*/, int /*last*/) {}
    virtual void ChildrenRemoved(TVirtualNode* /*parent*/, int /*first*/, int /*last*/) {}
    // node moves to newParent, where its index will be newIndex.
    virtual void NodeAboutToBeMoved(TVirtualNode* /*node*/, TVirtualNode* /*newParent*/, int /*newIndex*/) {}
    virtual void NodeMoved(TVirtualNode* /*node*/, TVirtualNode* /*oldParent*/, int /*oldIndex*/) {}
    virtual void VisibilityAboutToChange(TVirtualNode* /*node*/, bool /*visible*/) {}
    virtual void VisibilityChanged(TVirtualNode* /*node*/) {}
    // Children of parent are reordered; parent nullptr: children of any node may be.
    virtual void LayoutAboutToChange(TVirtualNode* /*parent*/) {}
    virtual void LayoutChanged(TVirtualNode* /*parent*/) {}
    virtual void ExpandedChanged(TVirtualNode* /*node*/) {}
    // What the node shows may have changed; nullptr: any node's.
    virtual void DataChanged(TVirtualNode* /*node*/) {}
    // node is about to be freed (deleted with its parent, cleared or destroyed with the tree); lists
    // that keep node pointers forget it here.
    virtual void NodeAboutToBeFreed(TVirtualNode* /*node*/) {}
    virtual void AboutToBeCleared() {}
    virtual void Cleared() {}
    virtual void TreeAboutToBeDestroyed() {}
};

class TVirtualTree final {
public:
    using TNodeCallback = std::function<void(TVirtualNode*)>;
    // Negative when a sorts before b, 0 when equal, positive after.
    using TCompareFunc = std::function<int(const TVirtualNode* a, const TVirtualNode* b)>;
    using TNodeFilter = std::function<bool(const TVirtualNode*)>;

    TVirtualTree();
    ~TVirtualTree();
    TVirtualTree(const TVirtualTree&) = delete;
    TVirtualTree& operator=(const TVirtualTree&) = delete;

    TVirtualNode* RootNode() const { return m_root.get(); }
    // Number of nodes, the root not counted.
    int TotalCount() const { return m_count; }

    void AddListener(TVirtualTreeListener* listener);
    void RemoveListener(TVirtualTreeListener* listener);
    // True while listeners are being told of a change; the tree refuses changes meanwhile.
    bool IsNotifying() const { return m_notifying > 0; }

    // Fills a node with unloaded children; runs once per node, on first expansion or InitChildren.
    void SetOnInitChildren(TNodeCallback callback) { m_onInitChildren = std::move(callback); }
    // After a node was expanded or collapsed by SetExpanded (also inside full expand/collapse).
    void SetOnExpanded(TNodeCallback callback) { m_onExpanded = std::move(callback); }
    void SetOnCollapsed(TNodeCallback callback) { m_onCollapsed = std::move(callback); }
    // Before a node is freed (deletion, Clear, destruction), once per node.
    void SetOnFreeNode(TNodeCallback callback) { m_onFreeNode = std::move(callback); }

    // --- Structure. parent nullptr means the root. The record's BelongToNode is set to the node;
    // init, when given, fills the new node before listeners hear of it.
    TVirtualNode* AddChild(TVirtualNode* parent, const TNodeCallback& init = {}) {
        return InsertChild(parent, -1, init);
    }
    // position -1 or past the end appends.
    TVirtualNode* InsertChild(TVirtualNode* parent, int position, const TNodeCallback& init = {});
    // A child of kind ntTempLoading taking the given object, marked as the loading placeholder;
    // the parent is marked as having unloaded children. InitChildren removes the placeholder.
    TVirtualNode* AddLoadingPlaceholder(TVirtualNode* parent, std::unique_ptr<TTempLoadingObject> object = {});
    void DeleteNode(TVirtualNode* node);
    void DeleteChildren(TVirtualNode* node);
    // Moves node (with its subtree) below newParent so that its index there becomes position
    // (-1 or past the end: last). Refused (false) for the root and for a target inside the subtree.
    bool MoveTo(TVirtualNode* node, TVirtualNode* newParent, int position = -1);
    // Stable sort of node's children (and, when recursive, of every node's below it).
    void Sort(TVirtualNode* node, const TCompareFunc& compare, bool recursive = false);
    void SortTree(const TCompareFunc& compare) { Sort(nullptr, compare, true); }
    void Clear();

    // Nodes added between these are announced together at the outermost EndUpdate, one run per
    // parent. Visibility changes between them are told as one layout change (parent nullptr) that
    // closes before any other notification, so filters can hide many rows at the cost of one.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return m_updateCount > 0; }

    // --- Flags.
    void SetVisible(TVirtualNode* node, bool visible);
    // Expanding runs the lazy filling first; a node without children does not expand.
    void SetExpanded(TVirtualNode* node, bool expanded);
    // Expands node and every descendant (filling lazily). A node for which descend returns false
    // is neither expanded nor descended into; node nullptr means the whole tree.
    void FullExpand(TVirtualNode* node = nullptr, const TNodeFilter& descend = {});
    void FullCollapse(TVirtualNode* node = nullptr);
    void SetHasUnloadedChildren(TVirtualNode* node, bool unloaded);
    // Runs the filling callback when node has unloaded children, then removes its loading
    // placeholders. Returns whether it ran.
    bool InitChildren(TVirtualNode* node);
    // Views re-read what node shows (nullptr: every node).
    void InvalidateNode(TVirtualNode* node);
    void Invalidate() { InvalidateNode(nullptr); }

    // --- Tree order: depth first, hidden and collapsed nodes included.
    TVirtualNode* GetFirst() const { return m_root->FirstChild(); }
    TVirtualNode* GetLast() const; // last node in tree order
    TVirtualNode* GetNext(const TVirtualNode* node) const;
    // The node following node's subtree.
    TVirtualNode* GetNextSkipChildren(const TVirtualNode* node) const;
    TVirtualNode* GetPrevious(const TVirtualNode* node) const;

    // --- Visible order: what a view shows, visible nodes whose ancestors are visible and expanded.
    TVirtualNode* GetFirstVisible() const;
    TVirtualNode* GetNextVisible(const TVirtualNode* node) const;
    TVirtualNode* GetPreviousVisible(const TVirtualNode* node) const;
    // node is visible and so are its ancestors, which are all expanded.
    bool IsFullyVisible(const TVirtualNode* node) const;
    bool IsAncestorOf(const TVirtualNode* ancestor, const TVirtualNode* node) const;

    // Range over the nodes in tree order or in visible order:
    //   for (TVirtualNode* n : tree.Nodes()) ...
    template <bool VisibleOnly> class TRange {
    public:
        class iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = TVirtualNode*;
            using difference_type = std::ptrdiff_t;
            using pointer = TVirtualNode**;
            using reference = TVirtualNode*;
            iterator() = default;
            iterator(const TVirtualTree* tree, TVirtualNode* node) : m_tree(tree), m_node(node) {}
            TVirtualNode* operator*() const { return m_node; }
            iterator& operator++() {
                m_node = VisibleOnly ? m_tree->NextInView(m_node) : m_tree->GetNext(m_node);
                return *this;
            }
            iterator operator++(int) {
                iterator old = *this;
                ++*this;
                return old;
            }
            bool operator==(const iterator& other) const { return m_node == other.m_node; }

        private:
            const TVirtualTree* m_tree = nullptr;
            TVirtualNode* m_node = nullptr;
        };
        explicit TRange(const TVirtualTree* tree) : m_tree(tree) {}
        iterator begin() const { return {m_tree, VisibleOnly ? m_tree->GetFirstVisible() : m_tree->GetFirst()}; }
        iterator end() const { return {m_tree, nullptr}; }

    private:
        const TVirtualTree* m_tree;
    };
    TRange<false> Nodes() const { return TRange<false>(this); }
    TRange<true> VisibleNodes() const { return TRange<true>(this); }

private:
    struct TPool;

    void FreeSubtree(TVirtualNode* node);
    void FreeOne(TVirtualNode* node);
    void Link(TVirtualNode* parent, TVirtualNode* node, int position);
    void Unlink(TVirtualNode* node);
    void SetShownState(TVirtualNode* node, bool visible, bool announced);
    void SetSubtreeAnnounced(TVirtualNode* node, bool announced);
    void AnnounceRun(TVirtualNode* parent, int first, int last);
    void AnnouncePending(TVirtualNode* parent);
    void MarkPending(TVirtualNode* parent);
    bool RefuseWhileNotifying(const char* what) const;
    // GetNextVisible for a node known to be fully visible.
    TVirtualNode* NextInView(const TVirtualNode* node) const;
    template <typename F> void Notify(F&& f);
    template <typename F> void NotifyNow(F&& f);
    void CloseBatchedLayout();

    std::unique_ptr<TPool> m_pool;
    std::unique_ptr<TVirtualNode> m_root;
    int m_count = 0;
    int m_updateCount = 0;
    int m_notifying = 0;
    bool m_layoutOpen = false; // batched visibility changes announced, their LayoutChanged not yet
    std::vector<TVirtualNode*> m_pendingParents;
    std::vector<TVirtualTreeListener*> m_listeners;
    TNodeCallback m_onInitChildren;
    TNodeCallback m_onExpanded;
    TNodeCallback m_onCollapsed;
    TNodeCallback m_onFreeNode;
};
