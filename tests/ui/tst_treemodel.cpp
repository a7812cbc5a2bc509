// The tree model over a virtual tree: rows follow inserts, removals, moves, sorting, visibility
// and lazy filling (checked throughout by QAbstractItemModelTester); a view's expansion and the
// tree's stay in step; the delegate paints runs in their colours.

#include "app/config.h"
#include "ui/nav/treemodel.h"

#include <QAbstractItemModelTester>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Names of the nodes made by the tests, shown as their text.
QHash<const TVirtualNode*, QString> g_names;

// Position -1 appends, so BuildSmall gives a(a1,a2). A position of 1 makes the node the second
// child. The name is stored from inside the insert, before InsertChild returns the node.
TVirtualNode* Add(TVirtualTree& tree, TVirtualNode* parent, const QString& name, int position = -1) {
    return tree.InsertChild(parent, position, [&](TVirtualNode* n) { g_names.insert(n, name); });
}

// A linear scan over every node, hidden ones included (the tests look up hidden "ah"). The first
// node with the name wins, and the result is nullptr when no node has it.
TVirtualNode* Find(const TVirtualTree& tree, const QString& name) {
    for (TVirtualNode* n : tree.Nodes()) {
        if (g_names.value(n) == name)
            return n;
    }
    return nullptr;
}

// The model's rows as "a(a1,a2),b", read through the public model interface only.
QString Dump(const QAbstractItemModel& model, const QModelIndex& parent = {}) {
    // Hidden nodes never appear because only the model is read. Children are bracketed after their
    // parent, for example "a(a1,a2(a2x)),b(b1),c".
    QStringList parts;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        QString part = index.data().toString();
        // Brackets appear only for rows that have child rows, so a lazy node that offers an
        // expander but has no rows yet prints bare, for example "bare".
        if (model.rowCount(index) > 0)
            part += '(' + Dump(model, index) + ')';
        parts << part;
    }
    return parts.join(',');
}

// Supplies only the text and the hint from g_names. Every other display function is left unset.
TNodeDisplayFunctions NameDisplay() {
    TNodeDisplayFunctions f;
    f.Text = [](const TVirtualNode* n) { return g_names.value(n); };
    f.Hint = [](const TVirtualNode* n) -> QString { return QStringLiteral("hint of ") + g_names.value(n); };
    return f;
}

// A tree with a model and a tester watching every change.
struct TFixture {
    // Declared before model, so the model is built after the tree and destroyed before it. The
    // tester is declared last and goes first.
    TVirtualTree tree;
    TTreeModel model{&tree};
    std::unique_ptr<QAbstractItemModelTester> tester;

    TFixture() {
        model.SetDisplayFunctions(NameDisplay());
        // Made after the display functions are set, so it watches every later change. QtTest mode
        // turns any model rule it finds broken into a failure of the current test.
        tester =
            std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    // Looks up a node by its test name; the result is nullptr for an unknown name.
    TVirtualNode* operator[](const QString& name) const { return Find(tree, name); }
    // a(a1,a2(a2x)),b(b1),c
    void BuildSmall() {
        TVirtualNode* a = Add(tree, nullptr, "a");
        Add(tree, a, "a1");
        Add(tree, Add(tree, a, "a2"), "a2x");
        Add(tree, Add(tree, nullptr, "b"), "b1");
        Add(tree, nullptr, "c");
    }
};

// Paints one row of the delegate into a white 300x24 image. With selected set, the row is drawn in
// the selected state.
QImage Render(const QAbstractItemDelegate& delegate, const QModelIndex& index, bool selected) {
    QImage image(300, 24, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    if (selected)
        option.state |= QStyle::State_Selected;
    option.decorationSize = QSize(16, 16);
    option.font = QApplication::font();
    option.fontMetrics = QFontMetrics(option.font);
    option.palette = QApplication::palette();
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    painter.end();
    return image;
}

// Leftmost x of a pixel close to colour, -1 when there is none.
int FindColour(const QImage& image, const QColor& colour) {
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40 &&
                qAbs(c.blue() - colour.blue()) < 40)
                return x;
        }
    }
    return -1;
}

// A single-colour 16x16 icon, so FindColour can locate where it was painted.
QIcon SolidIcon(const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

} // namespace

class TestTreeModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function, so entries for freed nodes cannot match new nodes that reuse
    // the same address.
    void cleanup() { g_names.clear(); }

    // Each step starts from the state the previous steps left, and the expected rows are read
    // through the model after each step.
    void rowsFollowTreeChanges() {
        TFixture f;
        f.BuildSmall();
        QCOMPARE(Dump(f.model), QStringLiteral("a(a1,a2(a2x)),b(b1),c"));

        struct Step {
            const char* name;
            std::function<void(TFixture&)> change;
            QString rows;
        };
        // MoveTo positions count hidden siblings as well. With top-level a, b (hidden), c, moving
        // a to 1 places it after b and changes no shown row, while moving it to 2 places it after
        // c. A child added under hidden a2 shows up when a2 is shown again, and MoveTo without a
        // position appends.
        const std::vector<Step> steps = {
            {"insert in the middle", [](TFixture& x) { Add(x.tree, x["a"], "a1b", 1); }, "a(a1,a1b,a2(a2x)),b(b1),c"},
            {"hide a node with children", [](TFixture& x) { x.tree.SetVisible(x["a2"], false); }, "a(a1,a1b),b(b1),c"},
            {"change below a hidden node", [](TFixture& x) { Add(x.tree, x["a2"], "a2y"); }, "a(a1,a1b),b(b1),c"},
            {"insert after a hidden sibling", [](TFixture& x) { Add(x.tree, x["a"], "a3"); }, "a(a1,a1b,a3),b(b1),c"},
            {"show it again, children and all", [](TFixture& x) { x.tree.SetVisible(x["a2"], true); },
             "a(a1,a1b,a2(a2x,a2y),a3),b(b1),c"},
            {"hide top-level", [](TFixture& x) { x.tree.SetVisible(x["b"], false); }, "a(a1,a1b,a2(a2x,a2y),a3),c"},
            {"move down past a hidden sibling", [](TFixture& x) { x.tree.MoveTo(x["a"], nullptr, 1); },
             "a(a1,a1b,a2(a2x,a2y),a3),c"},
            {"move down past a shown one", [](TFixture& x) { x.tree.MoveTo(x["a"], nullptr, 2); },
             "c,a(a1,a1b,a2(a2x,a2y),a3)"},
            {"move up within a parent", [](TFixture& x) { x.tree.MoveTo(x["a3"], x["a"], 0); },
             "c,a(a3,a1,a1b,a2(a2x,a2y))"},
            {"move to another parent", [](TFixture& x) { x.tree.MoveTo(x["a2"], x["c"]); },
             "c(a2(a2x,a2y)),a(a3,a1,a1b)"},
            {"move out of sight", [](TFixture& x) { x.tree.MoveTo(x["a1"], x["b"]); }, "c(a2(a2x,a2y)),a(a3,a1b)"},
            {"move into sight", [](TFixture& x) { x.tree.MoveTo(x["b1"], x["a"], 1); }, "c(a2(a2x,a2y)),a(a3,b1,a1b)"},
            {"delete a shown node", [](TFixture& x) { x.tree.DeleteNode(x["a2"]); }, "c,a(a3,b1,a1b)"},
            {"delete a hidden node", [](TFixture& x) { x.tree.DeleteNode(x["b"]); }, "c,a(a3,b1,a1b)"},
            {"batch of inserts",
             [](TFixture& x) {
                 // Inside the batch a node is added and then hidden (ah), so the expected rows
                 // show only the end state.
                 x.tree.BeginUpdate();
                 TVirtualNode* d = Add(x.tree, nullptr, "d");
                 Add(x.tree, d, "d1");
                 Add(x.tree, x["a"], "a0", 0);
                 TVirtualNode* hidden = Add(x.tree, x["a"], "ah");
                 x.tree.SetVisible(hidden, false);
                 Add(x.tree, x["a"], "a9");
                 x.tree.EndUpdate();
             },
             "c,a(a0,a3,b1,a1b,a9),d(d1)"},
            {"sort",
             [](TFixture& x) {
                 // The comparator returns a negative, zero or positive int like QString::compare,
                 // and every level is sorted, including the children of a.
                 x.tree.SortTree([](const TVirtualNode* p, const TVirtualNode* q) {
                     return g_names.value(p).compare(g_names.value(q));
                 });
             },
             "a(a0,a1b,a3,a9,b1),c,d(d1)"},
            {"batch of visibility changes",
             [](TFixture& x) {
                 // c is hidden and shown again within the batch, so it nets out; ah becomes shown
                 // and d is hidden.
                 x.tree.BeginUpdate();
                 x.tree.SetVisible(x["a0"], false);
                 x.tree.SetVisible(x["a3"], false);
                 x.tree.SetVisible(x["c"], false);
                 x.tree.SetVisible(x["ah"], true);
                 x.tree.SetVisible(x["c"], true);
                 x.tree.SetVisible(x["d"], false);
                 x.tree.EndUpdate();
             },
             "a(a1b,a9,ah,b1),c"},
            {"delete children with a hidden one among them", [](TFixture& x) { x.tree.DeleteChildren(x["a"]); }, "a,c"},
        };
        // Stops at the first failing step, since every later step builds on the state left by the
        // earlier ones.
        for (const Step& step : steps) {
            step.change(f);
            QVERIFY2(Dump(f.model) == step.rows,
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(step.name), Dump(f.model))));
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Row numbers in the signals count only the shown siblings.
    void signalsCarryShownRows() {
        TFixture f;
        f.BuildSmall();
        f.tree.SetVisible(f["a1"], false);
        QSignalSpy removed(&f.model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&f.model, &QAbstractItemModel::rowsInserted);
        QSignalSpy moved(&f.model, &QAbstractItemModel::rowsMoved);

        // a2 is row 0 of a while a1 is hidden.
        f.tree.SetVisible(f["a2"], false);
        // rowsRemoved carries the parent, the first row and the last row.
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed[0][0].toModelIndex(), f.model.IndexOf(f["a"]));
        QCOMPARE(removed[0][1].toInt(), 0);
        QCOMPARE(removed[0][2].toInt(), 0);

        Add(f.tree, f["a"], "a3");
        QCOMPARE(inserted.size(), 1);
        // a3 is appended after the hidden a1 and a2, so it is shown row 0.
        QCOMPARE(inserted[0][1].toInt(), 0);

        // c (row 2) to the front: Qt's destination counts rows before the move.
        f.tree.MoveTo(f["c"], nullptr, 0);
        QCOMPARE(moved.size(), 1);
        // rowsMoved carries the source parent, the source start, the source end, the destination
        // parent and the destination row; index 4 is the destination row.
        QCOMPARE(moved[0][1].toInt(), 2);
        QCOMPARE(moved[0][4].toInt(), 0);
        // a (now row 1) to the end.
        f.tree.MoveTo(f["a"], nullptr, 2);
        QCOMPARE(moved.size(), 2);
        QCOMPARE(moved[1][1].toInt(), 1);
        // Rows were c, a, b, and moving a to after b gives destination 3, the row count before the
        // move.
        QCOMPARE(moved[1][4].toInt(), 3);
        QCOMPARE(Dump(f.model), QStringLiteral("c,b(b1),a(a3)"));

        // Passing only a hidden sibling changes no row.
        f.tree.MoveTo(f["a3"], f["a"], 0);
        // No move, remove or insert signal was added by that move.
        QCOMPARE(moved.size(), 2);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(inserted.size(), 1);
    }

    void persistentIndexesKeepTheirNodes() {
        TFixture f;
        f.BuildSmall();
        Add(f.tree, f["c"], "c1");
        const QPersistentModelIndex a2(f.model.IndexOf(f["a2"]));
        const QPersistentModelIndex c(f.model.IndexOf(f["c"]));
        const QPersistentModelIndex c1(f.model.IndexOf(f["c1"]));
        const QPersistentModelIndex b1(f.model.IndexOf(f["b1"]));

        // Descending at every level: the top level becomes c, b, a, and a's children become a2,
        // a1. So a2 and c are both at row 0.
        f.tree.SortTree([](const TVirtualNode* p, const TVirtualNode* q) {
            return g_names.value(q).compare(g_names.value(p)); // descending
        });
        QCOMPARE(f.model.NodeOf(a2), f["a2"]);
        QCOMPARE(a2.row(), 0);
        QCOMPARE(c.row(), 0);
        QCOMPARE(f.model.NodeOf(c1), f["c1"]);
        QCOMPARE(c1.parent(), QModelIndex(c));

        f.tree.MoveTo(f["a2"], f["b"], 0);
        QCOMPARE(f.model.NodeOf(a2), f["a2"]);
        QCOMPARE(a2.parent(), f.model.IndexOf(f["b"]));
        // b held only b1, and a2 was inserted at 0, so b1 is now row 1.
        QCOMPARE(b1.row(), 1);

        // Hidden in a batch: one layout change, after which hidden rows have no index.
        const QPersistentModelIndex a(f.model.IndexOf(f["a"]));
        QSignalSpy layout(&f.model, &QAbstractItemModel::layoutChanged);
        f.tree.BeginUpdate();
        f.tree.SetVisible(f["c"], false);
        f.tree.SetVisible(f["a1"], false);
        f.tree.EndUpdate();
        // The top level was c, b, a. Hiding c drops its index and c1's, and a moves from row 2 to
        // row 1.
        QCOMPARE(layout.size(), 1);
        QVERIFY(!c.isValid());
        QVERIFY(!c1.isValid());
        QCOMPARE(a.row(), 1);
        QCOMPARE(b1.row(), 1);
        f.tree.DeleteNode(f["b"]);
        // Deleting b drops the persistent indexes of its whole subtree, a2 and b1.
        QVERIFY(!a2.isValid());
        QVERIFY(!b1.isValid());
    }

    void lazyNodesFillOnceOnExpansion() {
        TFixture f;
        int fills = 0;
        f.tree.SetOnInitChildren([&](TVirtualNode* node) {
            ++fills;
            for (int i = 0; i < 3; ++i)
                Add(f.tree, node, QStringLiteral("s%1").arg(i));
        });
        TVirtualNode* seq = Add(f.tree, nullptr, "0000");
        // The placeholder is a real child row, so Dump shows "Loading". canFetchMore is false, so
        // the children are filled through expansion, not through fetchMore.
        f.tree.AddLoadingPlaceholder(seq);
        g_names.insert(seq->FirstChild(), "Loading");
        const QModelIndex index = f.model.IndexOf(seq);
        QCOMPARE(Dump(f.model), QStringLiteral("0000(Loading)"));
        QVERIFY(f.model.hasChildren(index));
        QVERIFY(!f.model.canFetchMore(index));

        QSignalSpy expansion(&f.model, &TTreeModel::ExpansionRequested);
        // Expanding replaces the placeholder with s0 to s2 and emits ExpansionRequested with the
        // index and true, so that views can follow.
        f.tree.SetExpanded(seq, true);
        QCOMPARE(fills, 1);
        QCOMPARE(Dump(f.model), QStringLiteral("0000(s0,s1,s2)"));
        QCOMPARE(expansion.size(), 1);
        QCOMPARE(expansion[0][0].toModelIndex(), index);
        QCOMPARE(expansion[0][1].toBool(), true);
        f.tree.SetExpanded(seq, false);
        f.tree.SetExpanded(seq, true);
        // Collapsing and expanding again does not run the init callback a second time.
        QCOMPARE(fills, 1);

        // A flag without a placeholder still offers the expander.
        TVirtualNode* bare = Add(f.tree, nullptr, "bare");
        f.tree.SetHasUnloadedChildren(bare, true);
        // With only the flag set, hasChildren is true while rowCount is 0, so a view still draws
        // an expander.
        QVERIFY(f.model.hasChildren(f.model.IndexOf(bare)));
        QCOMPARE(f.model.rowCount(f.model.IndexOf(bare)), 0);
        f.tree.SetExpanded(bare, true);
        QCOMPARE(fills, 2);
        // The same callback filled bare, so s0 to s2 occur twice, and a name lookup finds the copy
        // under 0000.
        QCOMPARE(Dump(f.model), QStringLiteral("0000(s0,s1,s2),bare(s0,s1,s2)"));
    }

    void viewAndTreeExpandTogether() {
        TFixture f;
        f.BuildSmall();
        int fills = 0;
        f.tree.SetOnInitChildren([&](TVirtualNode* node) {
            ++fills;
            TVirtualNode* s = Add(f.tree, node, "m1");
            Add(f.tree, s, "leaf");
        });
        TVirtualNode* current = Add(f.tree, nullptr, "current");
        f.tree.AddLoadingPlaceholder(current);
        // This expansion is recorded before any view exists; ConnectTreeView applies it when the
        // view is connected.
        f.tree.SetExpanded(f["a"], true); // before the view exists

        QTreeView view;
        // Links the view and the model both ways: the user's expand and collapse reach the tree,
        // and the tree's expansion reaches the view.
        ConnectTreeView(&view, &f.model);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.isExpanded(f.model.IndexOf(f["a"])));

        // The user expands: the tree fills the node and records the expansion.
        view.expand(f.model.IndexOf(current));
        QCOMPARE(fills, 1);
        QVERIFY(current->IsExpanded());
        QCOMPARE(Dump(f.model).section(',', -1), QStringLiteral("current(m1(leaf))"));

        // The tree expands: the view follows, also for nodes that arrive already expanded.
        f.tree.SetExpanded(f["b"], true);
        QVERIFY(view.isExpanded(f.model.IndexOf(f["b"])));
        f.tree.FullExpand(current);
        QVERIFY(view.isExpanded(f.model.IndexOf(Find(f.tree, "m1"))));
        f.tree.SetVisible(f["a"], false);
        f.tree.SetVisible(f["a"], true);
        // Hiding and showing a node again keeps its expansion, because the tree still records it.
        QVERIFY(view.isExpanded(f.model.IndexOf(f["a"])));
        f.tree.BeginUpdate();
        f.tree.SetVisible(f["a"], false);
        f.tree.SetVisible(f["b"], false);
        f.tree.EndUpdate();
        f.tree.BeginUpdate();
        f.tree.SetVisible(f["a"], true);
        f.tree.SetVisible(f["b"], true);
        f.tree.EndUpdate();
        // The expansion also survives a hide and a show that each happen in a batch.
        QVERIFY(view.isExpanded(f.model.IndexOf(f["a"])));
        QVERIFY(view.isExpanded(f.model.IndexOf(f["b"])));

        view.collapse(f.model.IndexOf(f["b"]));
        // A collapse made in the view is written back to the tree.
        QVERIFY(!f["b"]->IsExpanded());
        f.tree.FullCollapse();
        QVERIFY(!view.isExpanded(f.model.IndexOf(f["a"])));
        QVERIFY(!view.isExpanded(f.model.IndexOf(current)));

        // A node marked unloaded without a placeholder fills when the user expands it.
        TVirtualNode* bare = Add(f.tree, nullptr, "bare");
        f.tree.SetHasUnloadedChildren(bare, true);
        QTest::qWait(1);
        view.expand(f.model.IndexOf(bare));
        QCOMPARE(fills, 2);
        QVERIFY(view.isExpanded(f.model.IndexOf(bare)));
        QCOMPARE(Dump(f.model).section(',', -1), QStringLiteral("bare(m1(leaf))"));
    }

    void batchedFillingEndsInOneResetWithTheExpansions() {
        TFixture f;
        f.tree.SetOnInitChildren([&](TVirtualNode* node) {
            for (int i = 0; i < 2; ++i) {
                // Children are named after their parent plus a digit. Only nodes whose parent's
                // name is shorter than 3 get a placeholder, so r, r0 and r00 are lazy while r000
                // is a plain leaf, giving three levels of filling.
                TVirtualNode* s = Add(f.tree, node, g_names.value(node) + QString::number(i));
                if (g_names.value(node).size() < 3) {
                    f.tree.AddLoadingPlaceholder(s);
                    g_names.insert(s->FirstChild(), "Loading");
                }
            }
        });
        TVirtualNode* root = Add(f.tree, nullptr, "r");
        f.tree.AddLoadingPlaceholder(root);
        g_names.insert(root->FirstChild(), "Loading");
        QTreeView view;
        ConnectTreeView(&view, &f.model);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QSignalSpy inserted(&f.model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&f.model, &QAbstractItemModel::modelReset);
        f.model.BeginBatch();
        f.model.BeginBatch(); // nested
        // Fills all seven lazy nodes, r, r0, r1, r00, r01, r10 and r11, while the batch is open.
        f.tree.FullExpand(root);
        f.model.EndBatch();
        QCOMPARE(reset.size(), 0);
        f.model.EndBatch();
        QCOMPARE(inserted.size(), 0);
        // Only the outermost EndBatch emits a signal: one modelReset and no rowsInserted.
        QCOMPARE(reset.size(), 1);
        QCOMPARE(Dump(f.model), QStringLiteral("r(r0(r00(r000,r001),r01(r010,r011)),r1(r10(r100,r101),r11(r110,r111)))"));
        // The views show the expansion the tree recorded during the batch.
        for (const char* name : {"r", "r0", "r01", "r1", "r11"})
            QVERIFY2(view.isExpanded(f.model.IndexOf(f[QLatin1String(name)])), name);
        // An EndBatch with no batch open emits nothing.
        f.model.EndBatch(); // unbalanced: ignored
        QCOMPARE(reset.size(), 1);
    }

    // Clear emits one reset. Destroying the tree emits a second one and detaches the model, which
    // then reports no rows and a null tree.
    void clearAndTreeDestruction() {
        auto tree = std::make_unique<TVirtualTree>();
        TTreeModel model(tree.get());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Add(*tree, Add(*tree, nullptr, "x"), "y");
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        tree->Clear();
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.rowCount(), 0);
        Add(*tree, nullptr, "z");
        QCOMPARE(model.rowCount(), 1);
        tree.reset();
        QCOMPARE(reset.size(), 2);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.Tree(), nullptr);
    }

    void displayFunctionsFeedTheRoles() {
        TFixture f;
        TVirtualNode* leaf = Add(f.tree, nullptr, "leaf");
        TNodeDisplayFunctions d = NameDisplay();
        d.ImageIndex = [](const TVirtualNode*) { return 1; };
        d.StateImageIndex = [](const TVirtualNode*) { return 7; }; // past the image list: no icon
        d.FontColor = [](const TVirtualNode*) { return QColor(Qt::red); };
        d.TextRuns = [](const TVirtualNode*) { return TTextRuns{{"leaf", trrText}, {" <0001>", trrSequence}}; };
        QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
        f.model.SetDisplayFunctions(d);
        f.model.SetImageList({SolidIcon(Qt::blue), SolidIcon(Qt::green)});
        // One dataChanged for each of the two Set calls above.
        QCOMPARE(changed.size(), 2);
        const QModelIndex index = f.model.IndexOf(leaf);
        QCOMPARE(index.data().toString(), QStringLiteral("leaf"));
        QCOMPARE(index.data(Qt::ToolTipRole).toString(), QStringLiteral("hint of leaf"));
        QCOMPARE(index.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
        QCOMPARE(index.data(TTreeModel::ImageIndexRole).toInt(), 1);
        // Image index 1 is inside the two-icon list, so a decoration icon is returned.
        QVERIFY(!index.data(Qt::DecorationRole).value<QIcon>().isNull());
        QCOMPARE(index.data(TTreeModel::StateImageIndexRole).toInt(), 7);
        QVERIFY(!index.data(TTreeModel::StateIconRole).isValid());
        QCOMPARE(index.data(TTreeModel::TextRunsRole).value<TTextRuns>().size(), 2);

        // Without a text function the runs make the text.
        d.Text = nullptr;
        f.model.SetDisplayFunctions(d);
        // The text is the runs joined: "leaf" plus " <0001>".
        QCOMPARE(index.data().toString(), QStringLiteral("leaf <0001>"));

        f.tree.InvalidateNode(leaf);
        // Four in all: the two above, the SetDisplayFunctions call at 935 and the InvalidateNode
        // call.
        QCOMPARE(changed.size(), 4);
        QCOMPARE(changed.last()[0].toModelIndex(), index);
    }

    // An invalid QColor means the format must set no foreground. Only the metadata element run is
    // bold.
    void runFormatsUseTheConfiguredColours_data() {
        QTest::addColumn<int>("role");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("bold");
        QTest::newRow("text") << int(trrText) << QColor() << false;
        QTest::newRow("sequence") << int(trrSequence) << QColor(0x11, 0x22, 0x33) << false;
        QTest::newRow("relative path") << int(trrRelativePath) << QColor(0x11, 0x22, 0x33) << false;
        QTest::newRow("date") << int(trrDate) << QColor(0xFF, 0, 0) << false;
        QTest::newRow("type") << int(trrType) << QColor(0, 0, 0xFF) << false;
        QTest::newRow("repeat section") << int(trrRepeatSection) << QColor(0, 0x80, 0x80) << false;
        QTest::newRow("section attributes") << int(trrSectionAttributes) << QColor(0, 0x80, 0) << false;
        QTest::newRow("cross-reference") << int(trrCrossReference) << QColor(0xFF, 0, 0xFF) << false;
        QTest::newRow("metadata element") << int(trrMetadataElement) << QColor() << true;
    }
    void runFormatsUseTheConfiguredColours() {
        QFETCH(int, role);
        QFETCH(QColor, colour);
        QFETCH(bool, bold);
        TConfigItem config;
        config.ColorSequence = 0x332211; // red in the low byte
        config.ColorSDate = 0x0000FF;
        config.ColorSType = 0xFF0000;
        config.ColorRepeatSections = 0x808000;
        // Colours are stored as 0xBBGGRR: 0x332211 gives QColor(0x11, 0x22, 0x33), which the
        // relative path run also uses; 0x0000FF gives red, 0xFF0000 gives blue, and 0x808000 gives
        // (0, 0x80, 0x80). The section attribute and cross-reference colours are not set here.
        const QTextCharFormat format = TextRunFormat(role, &config);
        // The foreground property is present exactly when a colour is expected.
        QCOMPARE(format.hasProperty(QTextFormat::ForegroundBrush), colour.isValid());
        if (colour.isValid())
            QCOMPARE(format.foreground().color(), colour);
        QCOMPARE(format.fontWeight() == QFont::Bold, bold);
    }

    void delegatePaintsRunsAndBothImages() {
        TFixture f;
        TVirtualNode* leaf = Add(f.tree, nullptr, "leaf");
        TNodeDisplayFunctions d = NameDisplay();
        d.TextRuns = [](const TVirtualNode*) {
            return TTextRuns{{"Cover letter", trrText},
                             {" <", trrText},
                             {"0001", trrSequence},
                             {">", trrText},
                             {" [xref]", trrCrossReference}};
        };
        d.ImageIndex = [](const TVirtualNode*) { return 1; };
        d.StateImageIndex = [](const TVirtualNode*) { return 0; };
        f.model.SetDisplayFunctions(d);
        f.model.SetImageList({SolidIcon(QColor(0, 0, 200)), SolidIcon(QColor(0, 200, 0))});
        TConfigItem config;
        // Under the 0xBBGGRR layout this paints the "0001" sequence run red.
        config.ColorSequence = 0x0000FF; // red
        TTextRunDelegate delegate;
        delegate.SetConfig(&config);
        const QModelIndex index = f.model.IndexOf(leaf);

        const QImage plain = Render(delegate, index, false);
        // State image 0 (blue 200) is expected left of normal image 1 (green 200). The text
        // follows, with the red sequence run before the fuchsia cross-reference run.
        const int stateX = FindColour(plain, QColor(0, 0, 200));
        const int normalX = FindColour(plain, QColor(0, 200, 0));
        QVERIFY(stateX >= 0);
        QVERIFY(normalX > stateX);
        const int redX = FindColour(plain, Qt::red);
        const int fuchsiaX = FindColour(plain, QColor(0xFF, 0, 0xFF));
        QVERIFY(redX > normalX);
        QVERIFY(fuchsiaX > redX);

        // A selected row is drawn in one colour.
        const QImage selected = Render(delegate, index, true);
        // No red or fuchsia pixel remains in the selected row.
        QCOMPARE(FindColour(selected, Qt::red), -1);
        QCOMPARE(FindColour(selected, QColor(0xFF, 0, 0xFF)), -1);

        // Both images take room: the row is wider than with the normal image alone.
        QStyleOptionViewItem option;
        option.decorationSize = QSize(16, 16);
        option.font = QApplication::font();
        option.fontMetrics = QFontMetrics(option.font);
        const int withBoth = delegate.sizeHint(option, index).width();
        d.StateImageIndex = nullptr;
        f.model.SetDisplayFunctions(d);
        // Dropping the state image narrows the row by the 16-pixel icon plus at most 2 pixels of
        // spacing, and by at least one pixel.
        QVERIFY(delegate.sizeHint(option, index).width() >= withBoth - 16 - 2);
        QVERIFY(delegate.sizeHint(option, index).width() < withBoth);
    }
};

QTEST_MAIN(TestTreeModel)
#include "tst_treemodel.moc"
