// The virtual tree: structure, the two iteration orders, lazy filling, and the notifications a
// view adapter relies on.

#include "nav/virtualtree.h"

#include <QHash>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>

// Readable failure output (found by argument-dependent look-up, private to this file).
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
// Prints a name list as [x, y] when an EXPECT_EQ on name lists fails, so recorder logs and
// expected orders can be compared by eye.
static void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(", ").toStdString() << ']';
}

namespace {

// Test names of the nodes; every node the tests create gets one before listeners hear of it.
QHash<const TVirtualNode*, QString> g_nodeNames;

// Gives each node its test name: "null" for a null pointer, "root" for the root, otherwise the
// name stored by Add.
QString NameOf(const TVirtualNode* node) {
    if (!node)
        return QStringLiteral("null");
    // Only the root was not made by InsertChild, which points each record at its node.
    if (node->Data().BelongToNode != node)
        return QStringLiteral("root");
    // A node never passed through Add has no entry, so QHash::value returns a default-constructed
    // QString. Add uses insert, which overwrites, so a freed node's address reused by a new node
    // takes the new name.
    return g_nodeNames.value(node);
}

// Position -1 appends. A position past the end also appends: Add(tree, a, "a9", 99) lands at index
// 3 when a has three children. The name is stored inside InsertChild's init callback, so listeners
// can already resolve it.
TVirtualNode* Add(TVirtualTree& tree, TVirtualNode* parent, const QString& name, int position = -1) {
    return tree.InsertChild(parent, position, [&](TVirtualNode* n) { g_nodeNames.insert(n, name); });
}

// Maps a child list to names, for comparing with a QStringList literal.
QStringList Names(const std::vector<TVirtualNode*>& nodes) {
    QStringList out;
    for (const TVirtualNode* n : nodes)
        out << NameOf(n);
    return out;
}

// Nodes() walks every node in tree order, hidden and collapsed ones included, without the root.
QStringList TreeOrder(const TVirtualTree& tree) {
    QStringList out;
    for (TVirtualNode* n : tree.Nodes())
        out << NameOf(n);
    return out;
}

// VisibleNodes() yields only the rows a view would show: visible nodes whose ancestors are all
// visible and expanded.
QStringList VisibleOrder(const TVirtualTree& tree) {
    QStringList out;
    for (TVirtualNode* n : tree.VisibleNodes())
        out << NameOf(n);
    return out;
}

// Linear search in tree order that returns the first node with that name, or nullptr. The root is
// not in Nodes(), so it is never found here.
TVirtualNode* Find(const TVirtualTree& tree, const QString& name) {
    for (TVirtualNode* n : tree.Nodes()) {
        if (NameOf(n) == name)
            return n;
    }
    return nullptr;
}

// Writes down every notification as a line; also checks that inserted nodes are announced only
// after the insertion has been announced, which is what a view adapter counts on.
class TRecorder final : public TVirtualTreeListener {
public:
    // One line per notification. A trailing "?" marks the about-to form, and ranges are inclusive:
    // "insert? a 2-2" means one child at index 2 of a.
    QStringList Log;
    // Ordering violations found by the two insertion callbacks. The tests expect this to stay
    // empty.
    QStringList Faults;

    TRecorder() = default;
    // Attaches at construction. The default constructor leaves attaching for later, for a recorder
    // that must outlive its tree.
    explicit TRecorder(TVirtualTree& tree) { Attach(tree); }
    // Detaches only while the tree is alive. TreeAboutToBeDestroyed clears m_tree, so a recorder
    // outliving its tree never calls into freed memory.
    ~TRecorder() override {
        if (m_tree)
            m_tree->RemoveListener(this);
    }
    // Remembers the tree so the destructor can unregister.
    void Attach(TVirtualTree& tree) {
        m_tree = &tree;
        tree.AddListener(this);
    }

    // The new children are already reachable through p->Child(i) at this point, but none may be
    // marked announced yet.
    void ChildrenAboutToBeInserted(TVirtualNode* p, int first, int last) override {
        Log << QStringLiteral("insert? %1 %2-%3").arg(NameOf(p)).arg(first).arg(last);
        for (int i = first; i <= last; ++i) {
            if (p->Child(i)->IsAnnounced())
                Faults << QStringLiteral("announced before insert: %1").arg(NameOf(p->Child(i)));
        }
    }
    // Once the insertion has been told, every node in the range must count as announced.
    void ChildrenInserted(TVirtualNode* p, int first, int last) override {
        Log << QStringLiteral("insert %1 %2-%3").arg(NameOf(p)).arg(first).arg(last);
        for (int i = first; i <= last; ++i) {
            if (!p->Child(i)->IsAnnounced())
                Faults << QStringLiteral("not announced after insert: %1").arg(NameOf(p->Child(i)));
        }
    }
    void ChildrenAboutToBeRemoved(TVirtualNode* p, int first, int last) override {
        Log << QStringLiteral("remove? %1 %2-%3").arg(NameOf(p)).arg(first).arg(last);
    }
    void ChildrenRemoved(TVirtualNode* p, int first, int last) override {
        Log << QStringLiteral("remove %1 %2-%3").arg(NameOf(p)).arg(first).arg(last);
    }
    // The before event carries the destination and the after event carries the origin, so the pair
    // names both ends of the move.
    void NodeAboutToBeMoved(TVirtualNode* node, TVirtualNode* newParent, int newIndex) override {
        Log << QStringLiteral("move? %1 to %2 %3").arg(NameOf(node), NameOf(newParent)).arg(newIndex);
    }
    void NodeMoved(TVirtualNode* node, TVirtualNode* oldParent, int oldIndex) override {
        Log << QStringLiteral("move %1 from %2 %3").arg(NameOf(node), NameOf(oldParent)).arg(oldIndex);
    }
    // Logs the requested state. VisibilityChanged below logs the state the node actually has
    // afterwards.
    void VisibilityAboutToChange(TVirtualNode* node, bool visible) override {
        Log << QStringLiteral("visible? %1 %2").arg(NameOf(node)).arg(int(visible));
    }
    void VisibilityChanged(TVirtualNode* node) override {
        Log << QStringLiteral("visible %1 %2").arg(NameOf(node)).arg(int(node->IsVisible()));
    }
    // A null parent means a change anywhere in the tree, logged as "*".
    void LayoutAboutToChange(TVirtualNode* parent) override {
        Log << QStringLiteral("layout? %1").arg(parent ? NameOf(parent) : QStringLiteral("*"));
    }
    void LayoutChanged(TVirtualNode* parent) override {
        Log << QStringLiteral("layout %1").arg(parent ? NameOf(parent) : QStringLiteral("*"));
    }
    void ExpandedChanged(TVirtualNode* node) override {
        Log << QStringLiteral("expanded %1 %2").arg(NameOf(node)).arg(int(node->IsExpanded()));
    }
    // Null means the whole tree, as sent by Invalidate().
    void DataChanged(TVirtualNode* node) override {
        Log << QStringLiteral("data %1").arg(node ? NameOf(node) : QStringLiteral("*"));
    }
    void AboutToBeCleared() override { Log << QStringLiteral("clear?"); }
    void Cleared() override { Log << QStringLiteral("clear"); }
    // Forgets the tree so the destructor skips RemoveListener.
    void TreeAboutToBeDestroyed() override {
        Log << QStringLiteral("destroy");
        m_tree = nullptr;
    }

private:
    TVirtualTree* m_tree = nullptr;
};

// Small fixed tree:
//   a
//     a1
//     a2
//       a2x
//   b
//     b1
//   c
struct TSmallTree {
    // Built fresh for every test through the fixture. Nothing starts expanded.
    TVirtualTree tree;
    // Direct handles to the seven nodes of the picture above.
    TVirtualNode *a, *a1, *a2, *a2x, *b, *b1, *c;

    // A null parent adds at the top level. The order of calls fixes every index the tests check.
    TSmallTree() {
        a = Add(tree, nullptr, "a");
        a1 = Add(tree, a, "a1");
        a2 = Add(tree, a, "a2");
        a2x = Add(tree, a2, "a2x");
        b = Add(tree, nullptr, "b");
        b1 = Add(tree, b, "b1");
        c = Add(tree, nullptr, "c");
    }
};

// Each test gets a new gtest fixture and with it a new TSmallTree.
struct VirtualTreeTest : ::testing::Test, TSmallTree {};

// Indices, parents and the shown-children counters must agree with the child lists everywhere.
void ExpectConsistent(const TVirtualTree& tree) {
    // Counts every node below the root. The root itself is excluded, matching TotalCount.
    int count = 0;
    // Depth-first walk with an explicit stack, starting at the root so top-level nodes are checked
    // against it.
    std::vector<const TVirtualNode*> stack{tree.RootNode()};
    while (!stack.empty()) {
        const TVirtualNode* n = stack.back();
        stack.pop_back();
        // ShownChildCount must count only children that are both visible and announced. A hidden
        // or still-pending child does not count.
        int shown = 0;
        for (int i = 0; i < n->ChildCount(); ++i) {
            const TVirtualNode* child = n->Child(i);
            ++count;
            ASSERT_EQ(child->Parent(), n);
            ASSERT_EQ(child->Index(), i);
            ASSERT_EQ(child->Data().BelongToNode, child);
            if (child->IsVisible() && child->IsAnnounced())
                ++shown;
            // An announced child under an unannounced parent would mean a listener heard of a row
            // it cannot place. This holds at top level too, so the root must count as announced.
            if (child->IsAnnounced()) {
                ASSERT_TRUE(n->IsAnnounced()) << NameOf(child).toStdString();
            }
            stack.push_back(child);
        }
        // ASSERT in a void helper returns only from this helper. Callers in loops check
        // HasFatalFailure themselves.
        ASSERT_EQ(n->ShownChildCount(), shown) << NameOf(n).toStdString();
    }
    ASSERT_EQ(tree.TotalCount(), count);
}

} // namespace

TEST_F(VirtualTreeTest, StructureLinksAndLevels) {
    // Seven named nodes. The root is not counted.
    EXPECT_EQ(tree.TotalCount(), 7);
    EXPECT_EQ(Names(tree.RootNode()->Children()), QStringList({"a", "b", "c"}));
    EXPECT_EQ(a2->Parent(), a);
    EXPECT_EQ(a->Parent(), tree.RootNode());
    EXPECT_EQ(a2->Index(), 1);
    EXPECT_EQ(a1->NextSibling(), a2);
    EXPECT_EQ(a2->PrevSibling(), a1);
    EXPECT_EQ(a1->PrevSibling(), nullptr);
    EXPECT_EQ(c->NextSibling(), nullptr);
    // Top-level nodes are level 0 and the root is -1, so a2x under a2 under a is 2.
    EXPECT_EQ(a2x->Level(), 2);
    EXPECT_EQ(a->Level(), 0);
    EXPECT_EQ(tree.RootNode()->Level(), -1);
    EXPECT_TRUE(tree.IsAncestorOf(a, a2x));
    EXPECT_FALSE(tree.IsAncestorOf(b, a2x));
    // IsAncestorOf is strict: a node is not its own ancestor.
    EXPECT_FALSE(tree.IsAncestorOf(a2x, a2x));

    // Position 0 puts a0 before a1.
    TVirtualNode* first = Add(tree, a, "a0", 0);
    // Position 99 exceeds the child count and appends, giving index 3.
    TVirtualNode* last = Add(tree, a, "a9", 99);
    EXPECT_EQ(Names(a->Children()), QStringList({"a0", "a1", "a2", "a9"}));
    EXPECT_EQ(first->Index(), 0);
    EXPECT_EQ(last->Index(), 3);
    ExpectConsistent(tree);
}

TEST_F(VirtualTreeTest, DeletingFreesWholeSubtreesChildrenFirst) {
    QStringList freed;
    // Called once per freed node, so the order of freeing can be checked.
    tree.SetOnFreeNode([&](TVirtualNode* n) { freed << NameOf(n); });

    tree.DeleteNode(a2);
    // The subtree goes bottom-up: the child a2x first, then a2.
    EXPECT_EQ(freed, QStringList({"a2x", "a2"}));
    EXPECT_EQ(Names(a->Children()), QStringList({"a1"}));
    EXPECT_EQ(tree.TotalCount(), 5);

    freed.clear();
    // A null parent means the root. The five remaining nodes a, a1, b, b1 and c are freed.
    tree.DeleteChildren(nullptr);
    EXPECT_EQ(freed.size(), 5);
    // Children still precede their parents when freeing a whole level.
    EXPECT_EQ(freed.indexOf("a1") < freed.indexOf("a"), true);
    EXPECT_EQ(tree.TotalCount(), 0);
    EXPECT_EQ(tree.GetFirst(), nullptr);

    // The root cannot be deleted; the tree keeps working after emptying.
    tree.DeleteNode(tree.RootNode());
    // The root survived its own DeleteNode, so a new top-level node gets a proper record and link
    // back.
    TVirtualNode* again = Add(tree, nullptr, "again");
    EXPECT_EQ(TreeOrder(tree), QStringList({"again"}));
    EXPECT_EQ(again->Data().BelongToNode, again);
    ExpectConsistent(tree);
    tree.SetOnFreeNode({}); // freed goes before the tree does
}

TEST_F(VirtualTreeTest, TreeOrderIncludesHiddenAndCollapsedNodes) {
    // Hiding and expanding change only the visible order, never tree order.
    tree.SetVisible(a2, false);
    tree.SetExpanded(b, true);
    const QStringList expected({"a", "a1", "a2", "a2x", "b", "b1", "c"});
    EXPECT_EQ(TreeOrder(tree), expected);

    QStringList backwards;
    // Walks back from the last node and prepends, so the result reads forwards and must equal the
    // forward walk.
    for (TVirtualNode* n = tree.GetLast(); n; n = tree.GetPrevious(n))
        backwards.prepend(NameOf(n));
    EXPECT_EQ(backwards, expected);

    // Skips a's subtree.
    EXPECT_EQ(tree.GetNextSkipChildren(a), b);
    // a2 is a's last child, so the walk climbs to the next sibling of an ancestor.
    EXPECT_EQ(tree.GetNextSkipChildren(a2), b);
    // c is last at top level and has no following node.
    EXPECT_EQ(tree.GetNextSkipChildren(c), nullptr);
}

TEST_F(VirtualTreeTest, VisibleOrderFollowsVisibilityAndExpansion) {
    struct Case {
        const char* name;
        // Runs on a fresh TSmallTree per case, so cases cannot leak state into one another.
        std::function<void(TSmallTree&)> prepare;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"all collapsed", [](TSmallTree&) {}, {"a", "b", "c"}},
        {"a expanded", [](TSmallTree& t) { t.tree.SetExpanded(t.a, true); }, {"a", "a1", "a2", "b", "c"}},
        {"full expand", [](TSmallTree& t) { t.tree.FullExpand(); }, {"a", "a1", "a2", "a2x", "b", "b1", "c"}},
        {"hidden node hides its subtree",
         [](TSmallTree& t) {
             t.tree.FullExpand();
             t.tree.SetVisible(t.a2, false);
         },
         {"a", "a1", "b", "b1", "c"}},
        {"expanded child of collapsed parent stays out",
         [](TSmallTree& t) { t.tree.SetExpanded(t.a2, true); },
         {"a", "b", "c"}},
        {"hidden first and last top-level",
         [](TSmallTree& t) {
             t.tree.FullExpand();
             t.tree.SetVisible(t.a, false);
             t.tree.SetVisible(t.c, false);
         },
         {"b", "b1"}},
        {"everything hidden",
         [](TSmallTree& t) {
             t.tree.SetVisible(t.a, false);
             t.tree.SetVisible(t.b, false);
             t.tree.SetVisible(t.c, false);
         },
         {}},
    };
    for (const Case& tc : cases) {
        TSmallTree t;
        tc.prepare(t);
        // Names the failing case in gtest output.
        SCOPED_TRACE(tc.name);
        EXPECT_EQ(VisibleOrder(t.tree), tc.expected);
        QStringList backwards;
        // The last visible row is found by a forward pass, then the backward walk must give the
        // same list.
        TVirtualNode* last = nullptr;
        for (TVirtualNode* n : t.tree.VisibleNodes())
            last = n;
        for (TVirtualNode* n = last; n; n = t.tree.GetPreviousVisible(n))
            backwards.prepend(NameOf(n));
        EXPECT_EQ(backwards, tc.expected);
        // IsFullyVisible must agree with membership in the visible order for every node. For
        // example, a2x in the "hidden node" case is out because its parent a2 is hidden.
        for (TVirtualNode* n : t.tree.Nodes())
            EXPECT_EQ(t.tree.IsFullyVisible(n), tc.expected.contains(NameOf(n))) << NameOf(n).toStdString();
    }
}

TEST_F(VirtualTreeTest, VisibleNeighboursOfNodesOutOfView) {
    // All nodes expanded, then a2 hidden, so a2x sits inside a hidden subtree.
    tree.FullExpand();
    tree.SetVisible(a2, false);
    // From inside a hidden subtree the walk resumes after the hidden part.
    EXPECT_EQ(tree.GetNextVisible(a2x), b);
    EXPECT_EQ(tree.GetPreviousVisible(a2x), a1);
    tree.SetVisible(a2, true);
    tree.SetExpanded(a2, false);
    // Below a collapsed node: the collapsed node is the previous row, its next sibling the next.
    EXPECT_EQ(tree.GetPreviousVisible(a2x), a2);
    EXPECT_EQ(tree.GetNextVisible(a2x), b);
    // Siblings inside a collapsed node are out of view too.
    tree.SetExpanded(a, false);
    // a1 lies inside a collapsed a, so the next row is a's sibling b.
    EXPECT_EQ(tree.GetNextVisible(a1), b);
    // Going back from a2 inside collapsed a, the previous row is a itself.
    EXPECT_EQ(tree.GetPreviousVisible(a2), a);
}

TEST_F(VirtualTreeTest, LazyFillingReplacesThePlaceholderOnce) {
    TVirtualNode* lazy = Add(tree, nullptr, "lazy");
    // The placeholder is a real child of type ntTempLoading. It makes lazy look expandable before
    // anything is loaded.
    TVirtualNode* placeholder = tree.AddLoadingPlaceholder(lazy);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->Data().NodeType, ntTempLoading);
    EXPECT_TRUE(placeholder->IsLoadingPlaceholder());
    EXPECT_TRUE(lazy->HasUnloadedChildren());
    EXPECT_TRUE(lazy->HasChildren());

    int fills = 0;
    // The filler runs when an unloaded node is first expanded. Here it adds x and y and gives y
    // its own placeholder.
    tree.SetOnInitChildren([&](TVirtualNode* n) {
        ++fills;
        Add(tree, n, "x");
        TVirtualNode* y = Add(tree, n, "y");
        tree.AddLoadingPlaceholder(y); // grandchild placeholders survive
    });
    // Attached after setup, so the log holds only what expansion causes.
    TRecorder rec(tree);

    tree.SetExpanded(lazy, true);
    EXPECT_EQ(fills, 1);
    EXPECT_TRUE(lazy->IsExpanded());
    EXPECT_FALSE(lazy->HasUnloadedChildren());
    EXPECT_EQ(Names(lazy->Children()), QStringList({"x", "y"}));
    // y keeps its placeholder as its single child and stays unloaded.
    EXPECT_EQ(lazy->Child(1)->ChildCount(), 1);
    EXPECT_TRUE(lazy->Child(1)->HasUnloadedChildren());
    // The placeholder goes first, then the new children come as one run.
    EXPECT_EQ(rec.Log, QStringList({"remove? lazy 0-0", "remove lazy 0-0", "insert? lazy 0-1", "insert lazy 0-1",
                                    "expanded lazy 1"}));
    EXPECT_TRUE(rec.Faults.isEmpty()) << rec.Faults.join('\n').toStdString();

    // Collapsing and expanding again must not call the filler a second time.
    tree.SetExpanded(lazy, false);
    tree.SetExpanded(lazy, true);
    // InitChildren returns false when nothing was left to load. The fill counter is unchanged.
    EXPECT_FALSE(tree.InitChildren(lazy));
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(lazy->ChildCount(), 2);
    ExpectConsistent(tree);
}

TEST_F(VirtualTreeTest, FillingThatFailsStillRemovesThePlaceholder) {
    TVirtualNode* lazy = Add(tree, nullptr, "lazy");
    tree.AddLoadingPlaceholder(lazy);
    // The exception must not escape InitChildren. The test expects it to return true and the
    // placeholder to be gone anyway.
    tree.SetOnInitChildren([](TVirtualNode*) { throw std::runtime_error("unreadable backbone"); });
    EXPECT_TRUE(tree.InitChildren(lazy));
    EXPECT_EQ(lazy->ChildCount(), 0);
    EXPECT_FALSE(lazy->HasChildren());
    // Nothing to show: the node does not expand.
    tree.SetExpanded(lazy, true);
    EXPECT_FALSE(lazy->IsExpanded());
    ExpectConsistent(tree);
}

TEST_F(VirtualTreeTest, CollapseHandlerCanRebuildTheNode) {
    // The current view is rebuilt on collapse: children dropped, placeholder back.
    TVirtualNode* view = Add(tree, nullptr, "view");
    tree.AddLoadingPlaceholder(view);
    int fills = 0;
    // The fill counter numbers the sections, so the first fill makes s1 and the second makes s2.
    tree.SetOnInitChildren([&](TVirtualNode* n) {
        ++fills;
        TVirtualNode* s = Add(tree, n, QStringLiteral("s%1").arg(fills));
        Add(tree, s, "leaf");
    });
    // Runs when a node collapses. For view it drops the loaded children and restores a
    // placeholder, so the next expansion loads again.
    tree.SetOnCollapsed([&](TVirtualNode* n) {
        if (n == view) {
            tree.DeleteChildren(n);
            tree.AddLoadingPlaceholder(n);
        }
    });
    // Expanding view fills it and expands s1 too. a, b and c stay collapsed, which gives the
    // visible order below.
    tree.FullExpand(view);
    EXPECT_EQ(VisibleOrder(tree), QStringList({"a", "b", "c", "view", "s1", "leaf"}));
    // FullCollapse reaches view, so the handler fires and leaves only a placeholder.
    tree.FullCollapse();
    EXPECT_EQ(view->ChildCount(), 1);
    EXPECT_TRUE(view->FirstChild()->IsLoadingPlaceholder());
    // Re-expanding fills a second time and shows only s2.
    tree.SetExpanded(view, true);
    EXPECT_EQ(fills, 2);
    EXPECT_EQ(Names(view->Children()), QStringList({"s2"}));
    ExpectConsistent(tree);
}

TEST_F(VirtualTreeTest, FullExpandSkipsNodesTheFilterRejects) {
    // study gets a placeholder below b1, so expanding it would call the filler.
    TVirtualNode* study = Add(tree, b1, "study");
    tree.AddLoadingPlaceholder(study);
    int fills = 0;
    tree.SetOnInitChildren([&](TVirtualNode*) { ++fills; });
    // The filter rejects study, so it is neither expanded nor filled. Every other node with
    // children is expanded.
    tree.FullExpand(nullptr, [&](const TVirtualNode* n) { return n != study; });
    EXPECT_EQ(fills, 0);
    EXPECT_FALSE(study->IsExpanded());
    EXPECT_TRUE(b1->IsExpanded());
    EXPECT_TRUE(a2->IsExpanded());
    // A node without children stays collapsed even under FullExpand.
    EXPECT_FALSE(a2x->IsExpanded()); // no children

    // Started on the rejected node itself, it is expanded.
    tree.FullExpand(study, [&](const TVirtualNode* n) { return n != study; });
    EXPECT_EQ(fills, 1);
}

TEST_F(VirtualTreeTest, ImmediateChangesAreAnnouncedOneByOne) {
    // Outside BeginUpdate each change is told immediately, one pair of events per change.
    TRecorder rec(tree);
    TVirtualNode* a3 = Add(tree, a, "a3");
    tree.SetVisible(a1, false);
    tree.SetVisible(a1, false); // unchanged: silent
    tree.SetExpanded(a, true);
    tree.InvalidateNode(a3);
    tree.Invalidate();
    tree.DeleteNode(a2);
    tree.DeleteChildren(a);
    tree.DeleteChildren(a); // empty: silent
    // a3 is appended at index 2. The second SetVisible and the second DeleteChildren change
    // nothing and stay silent. After a2 goes, a holds a1 and a3, so one removal run covers 0-1.
    EXPECT_EQ(rec.Log,
              QStringList({"insert? a 2-2", "insert a 2-2", "visible? a1 0", "visible a1 0", "expanded a 1", "data a3",
                           "data *", "remove? a 1-1", "remove a 1-1", "remove? a 0-1", "remove a 0-1"}));
    EXPECT_TRUE(rec.Faults.isEmpty()) << rec.Faults.join('\n').toStdString();
    ExpectConsistent(tree);
}

TEST_F(VirtualTreeTest, BatchAnnouncesNewChildrenAsRunsAtTheEnd) {
    TRecorder rec(tree);
    // Nothing is told until the outermost EndUpdate.
    tree.BeginUpdate();
    Add(tree, a, "a0", 0);
    TVirtualNode* a3 = Add(tree, a, "a3");
    // a3x arrives with a3 when a3 is announced and gets no event of its own.
    Add(tree, a3, "a3x"); // comes in with a3, no event of its own
    Add(tree, a, "a4");
    tree.BeginUpdate(); // nested
    TVirtualNode* d = Add(tree, nullptr, "d");
    // Closes only the inner batch, so the log stays empty.
    tree.EndUpdate();
    EXPECT_TRUE(rec.Log.isEmpty());
    EXPECT_FALSE(d->IsAnnounced());
    // Visibility of announced nodes: one layout change for the whole batch, closed before the
    // next notification.
    tree.SetVisible(b, false);
    tree.SetVisible(c, false);
    tree.SetVisible(d, false); // not announced yet: silent
    EXPECT_EQ(rec.Log, QStringList({"layout? *"}));
    // A data change first closes the open layout change. c shown again then opens a new one.
    tree.InvalidateNode(a);
    tree.SetVisible(c, true);
    // The outer EndUpdate closes the layout change, then announces pending children as contiguous
    // runs. a holds a0..a4, so a0 forms run 0-0 and a3 with a4 forms run 3-4. d is root index 3.
    tree.EndUpdate();
    EXPECT_EQ(rec.Log,
              QStringList({"layout? *", "layout *", "data a", "layout? *", "layout *", "insert? a 0-0", "insert a 0-0",
                           "insert? a 3-4", "insert a 3-4", "insert? root 3-3", "insert root 3-3"}));
    EXPECT_TRUE(rec.Faults.isEmpty()) << rec.Faults.join('\n').toStdString();
    EXPECT_TRUE(Find(tree, "a3x")->IsAnnounced());
    ExpectConsistent(tree);
}

TEST_F(VirtualTreeTest, BatchSurvivesDeletionAndMovesOfPendingNodes) {
    TRecorder rec(tree);
    tree.BeginUpdate();
    // x hangs below an announced a2 but is itself pending.
    TVirtualNode* x = Add(tree, a2, "x");
    // a2 is announced, so its removal is told at once. The pending x goes with it and never
    // produces an insert.
    tree.DeleteNode(a2); // pending parent goes; its removal is told at once
    TVirtualNode* y = Add(tree, b1, "y");
    tree.SetVisible(y, false); // unannounced: silent
    // b1 is the first child of c after the move, hence index 0. It was index 0 of b before.
    tree.MoveTo(b1, c);        // announced node moves to an announced parent
    // z is pending, so moving it produces no move event. It is inserted at a 0 when the batch
    // ends.
    TVirtualNode* z = Add(tree, c, "z");
    tree.MoveTo(z, a, 0); // unannounced node moves: announced where it ends up
    tree.EndUpdate();
    (void)x;
    EXPECT_EQ(rec.Log, QStringList({"remove? a 1-1", "remove a 1-1", "move? b1 to c 0", "move b1 from b 0",
                                    "insert? b1 0-0", "insert b1 0-0", "insert? a 0-0", "insert a 0-0"}));
    EXPECT_TRUE(rec.Faults.isEmpty()) << rec.Faults.join('\n').toStdString();
    // y stays hidden after being announced.
    EXPECT_FALSE(y->IsVisible());
    ExpectConsistent(tree);
}

TEST_F(VirtualTreeTest, MovesReportPositionsAndCrossAnnouncementBoundaries) {
    struct Case {
        const char* name;
        // Node and target are given by name. "root" is resolved separately because Find cannot
        // reach the root.
        QString node, target;
        int position;
        // The reported new index is the final position: moving a to 2 among a, b, c gives b, c, a.
        QStringList children; // target's children afterwards
        QStringList log;
    };
    const std::vector<Case> cases = {
        {"down within parent", "a", "root", 2, {"b", "c", "a"}, {"move? a to root 2", "move a from root 0"}},
        {"up within parent", "c", "root", 0, {"c", "a", "b"}, {"move? c to root 0", "move c from root 2"}},
        {"append elsewhere", "a2", "b", -1, {"b1", "a2"}, {"move? a2 to b 1", "move a2 from a 1"}},
        {"past the end appends", "a1", "c", 7, {"a1"}, {"move? a1 to c 0", "move a1 from a 0"}},
        {"same place is no move", "b", "root", 1, {"a", "b", "c"}, {}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        TSmallTree t;
        TRecorder rec(t.tree);
        TVirtualNode* target = tc.target == "root" ? t.tree.RootNode() : Find(t.tree, tc.target);
        // MoveTo returns true even for the same-place case, which produces no events.
        EXPECT_TRUE(t.tree.MoveTo(Find(t.tree, tc.node), target, tc.position));
        EXPECT_EQ(Names(target->Children()), tc.children);
        EXPECT_EQ(rec.Log, tc.log);
        ExpectConsistent(t.tree);
    }

    // A node cannot go below itself, and the root does not move.
    EXPECT_FALSE(tree.MoveTo(a, a2x));
    EXPECT_FALSE(tree.MoveTo(a, a));
    EXPECT_FALSE(tree.MoveTo(tree.RootNode(), a));
    // The refused moves left a where it was.
    EXPECT_EQ(a->Parent(), tree.RootNode());

    // Moving below a node listeners do not know yet reads as a removal; the subtree comes back
    // when that node is announced.
    TRecorder rec(tree);
    tree.BeginUpdate();
    TVirtualNode* fresh = Add(tree, c, "fresh");
    // a2 goes below a pending node, so listeners hear of a removal from a at index 1. a2 and a2x
    // become unannounced.
    tree.MoveTo(a2, fresh);
    EXPECT_FALSE(a2x->IsAnnounced());
    tree.EndUpdate();
    // Announcing fresh at c 0-0 also brings back a2 and its subtree.
    EXPECT_EQ(rec.Log, QStringList({"remove? a 1-1", "remove a 1-1", "insert? c 0-0", "insert c 0-0"}));
    EXPECT_TRUE(a2x->IsAnnounced());
    ExpectConsistent(tree);
}

TEST_F(VirtualTreeTest, SortIsStableAndAnnouncedOnlyWhenTheOrderChanges) {
    // Appends five children to c, which had none.
    for (const char* name : {"k3", "k1", "k2a", "k2b", "k0"})
        Add(tree, c, name);
    TRecorder rec(tree);
    // Sort by the digit only: k2a and k2b compare equal and keep their order.
    const auto byDigit = [](const TVirtualNode* x, const TVirtualNode* y) {
        return NameOf(x).mid(1, 1).toInt() - NameOf(y).mid(1, 1).toInt();
    };
    tree.Sort(c, byDigit);
    EXPECT_EQ(Names(c->Children()), QStringList({"k0", "k1", "k2a", "k2b", "k3"}));
    // The layout change names the parent that was sorted.
    EXPECT_EQ(rec.Log, QStringList({"layout? c", "layout c"}));
    rec.Log.clear();
    // The children are already in order, so nothing is told.
    tree.Sort(c, byDigit);
    EXPECT_TRUE(rec.Log.isEmpty());

    // Many equal keys: equal nodes keep their insertion order.
    TVirtualTree many;
    for (int i = 0; i < 60; ++i)
        many.AddChild(nullptr, [i](TVirtualNode* n) { n->Data().orderIndex = i; });
    many.Sort(nullptr, [](const TVirtualNode* x, const TVirtualNode* y) {
        return x->Data().orderIndex % 3 - y->Data().orderIndex % 3;
    });
    std::vector<int> got, want;
    for (const TVirtualNode* n : many.RootNode()->Children())
        got.push_back(n->Data().orderIndex);
    // Expected result: 0, 3, …, 57, then 1, 4, …, 58, then 2, …, 59. Each key keeps ascending
    // insertion order.
    for (int key = 0; key < 3; ++key) {
        for (int i = key; i < 60; i += 3)
            want.push_back(i);
    }
    EXPECT_EQ(got, want);

    // Recursive: several parents change, announced as one change anywhere.
    const auto descending = [](const TVirtualNode* x, const TVirtualNode* y) { return NameOf(y).compare(NameOf(x)); };
    // Sorts every child list. c comes first among top-level names, and a's children become a2, a1.
    tree.SortTree(descending);
    EXPECT_EQ(TreeOrder(tree), QStringList({"c", "k3", "k2b", "k2a", "k1", "k0", "b", "b1", "a", "a2", "a2x", "a1"}));
    // The earlier log was cleared, so only the single tree-wide layout pair appears.
    EXPECT_EQ(rec.Log, QStringList({"layout? *", "layout *"}));
    ExpectConsistent(tree);
}

TEST_F(VirtualTreeTest, ClearDestroyAndRefusalsDuringNotifications) {
    // A listener that tries to change the tree while being told of a change.
    struct Meddler final : TVirtualTreeListener {
        TVirtualTree* tree = nullptr;
        int refusedInserts = 0;
        // Every change attempted here is refused while the tree is notifying. AddChild returning
        // null counts as a refusal.
        void ChildrenInserted(TVirtualNode* parent, int, int) override {
            if (!tree->AddChild(parent))
                ++refusedInserts;
            tree->DeleteNode(parent->FirstChild());
            tree->SetVisible(parent->FirstChild(), false);
        }
    } meddler;
    meddler.tree = &tree;
    tree.AddListener(&meddler);
    Add(tree, a, "a3");
    EXPECT_EQ(meddler.refusedInserts, 1);
    // The delete was refused too, so a1 is still first.
    EXPECT_EQ(Names(a->Children()), QStringList({"a1", "a2", "a3"}));
    EXPECT_TRUE(a1->IsVisible());
    EXPECT_FALSE(tree.IsNotifying());
    // meddler is a local of this test and the fixture tree lives longer, so it must unregister
    // here.
    tree.RemoveListener(&meddler);

    // Declared before the local tree so it outlives it. The destroy notification detaches it.
    TRecorder rec;
    QStringList freed;
    {
        TVirtualTree local;
        rec.Attach(local);
        Add(local, nullptr, "p");
        // Installed after p exists. Clear still frees p through it.
        local.SetOnFreeNode([&](TVirtualNode* n) { freed << NameOf(n); });
        // Clear is reported as clear? and clear, with no per-node removals.
        local.Clear();
        EXPECT_EQ(local.TotalCount(), 0);
        // q is freed when local goes out of scope, after the destroy notification.
        Add(local, nullptr, "q");
    }
    EXPECT_EQ(rec.Log, QStringList({"insert? root 0-0", "insert root 0-0", "clear?", "clear", "insert? root 0-0",
                                    "insert root 0-0", "destroy"}));
    EXPECT_EQ(freed, QStringList({"p", "q"}));
}

TEST(VirtualTreeRandom, CountersStayConsistentUnderMixedOperations) {
    // Random edits inside and outside batches; after each step every index, parent link and
    // shown-children counter must match a recount, and a recorder must never see a node announced
    // out of turn.
    TRecorder rec;
    // Live nodes only. The free callback erases each freed node, so pick never returns a dangling
    // pointer.
    std::vector<TVirtualNode*> nodes;
    TVirtualTree tree;
    rec.Attach(tree);
    // Fixed seed, so a failing sequence replays identically.
    QRandomGenerator rng(20240611);
    tree.SetOnFreeNode([&](TVirtualNode* n) { std::erase(nodes, n); });
    int serial = 0;
    // Null when no node exists, which Add and Sort take as the root.
    const auto pick = [&]() -> TVirtualNode* {
        return nodes.empty() ? nullptr : nodes[size_t(rng.bounded(int(nodes.size())))];
    };
    for (int step = 0; step < 3000; ++step) {
        // When n is null, the node-based branches fall through. For example, op 45 with an empty
        // list reaches Sort(nullptr), sorting the top level.
        const int op = rng.bounded(100);
        TVirtualNode* n = pick();
        if (op < 40) {
            // bounded(-1, 3) yields -1 to 2, the upper bound being exclusive. -1 appends.
            nodes.push_back(Add(tree, n, QString::number(++serial), rng.bounded(-1, 3)));
        } else if (op < 50 && n) {
            tree.DeleteNode(n);
        } else if (op < 53 && n) {
            tree.DeleteChildren(n);
        } else if (op < 65 && n) {
            tree.SetVisible(n, !n->IsVisible());
        } else if (op < 75 && n) {
            // The target may be null, n itself or one of its descendants. The result is ignored
            // because refused moves are expected.
            tree.MoveTo(n, pick(), rng.bounded(-1, 4));
        } else if (op < 80 && n) {
            tree.SetExpanded(n, !n->IsExpanded());
        } else if (op < 85) {
            // Names are serial numbers, so this orders shorter numbers first and keeps equal
            // lengths stable.
            tree.Sort(n, [](const TVirtualNode* x, const TVirtualNode* y) {
                return int(NameOf(x).size() - NameOf(y).size());
            });
        } else if (op < 92) {
            tree.BeginUpdate();
        } else if (op < 99) {
            // EndUpdate is called whether or not a batch is open.
            tree.EndUpdate();
        } else {
            while (tree.IsUpdating())
                tree.EndUpdate();
        }
        ExpectConsistent(tree);
        // Stops at the first broken invariant, since the ASSERT inside ExpectConsistent only left
        // the helper.
        if (::testing::Test::HasFatalFailure())
            return;
    }
    // Closes every remaining batch so that all pending nodes get announced.
    while (tree.IsUpdating())
        tree.EndUpdate();
    for (TVirtualNode* n : tree.Nodes())
        ASSERT_TRUE(n->IsAnnounced());
    EXPECT_TRUE(rec.Faults.isEmpty()) << rec.Faults.join('\n').toStdString();
    // Every created node is either still in the tree and in nodes, or freed and erased from both.
    EXPECT_EQ(int(nodes.size()), tree.TotalCount());
}
