#pragma once
// The Qt face of a navigation tree: a model that shows the visible nodes of a TVirtualTree and
// follows its notifications, and a delegate that paints a node's text runs in their colours.

#include "nav/textruns.h"
#include "nav/virtualtree.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTextCharFormat>
#include <functional>
#include <vector>

struct TConfigItem;
class QTreeView;

// How a node looks. Each function is optional and only reads the node; the display rules of the
// trees are plugged in here by the window that owns the tree.
struct TNodeDisplayFunctions {
    std::function<QString(const TVirtualNode*)> Text;
    std::function<QString(const TVirtualNode*)> Hint;
    std::function<int(const TVirtualNode*)> ImageIndex;      // normal image, -1 for none
    std::function<int(const TVirtualNode*)> StateImageIndex; // drawn left of the normal image, -1 for none
    std::function<QColor(const TVirtualNode*)> FontColor;    // invalid: the view's text colour
    std::function<TTextRuns(const TVirtualNode*)> TextRuns;  // empty: the plain text is drawn
};

// One column; a row per node that is visible and whose ancestors are visible. The tree must
// outlive the model or be destroyed first (the model then turns empty).
//
// Lazy nodes fill when the tree expands them, which a connected view asks for after it has
// expanded a row (ConnectTreeView). The model offers no fetchMore: a view calls that in the middle
// of laying out its rows, where removing the loading placeholder would pull rows from under it.
class TTreeModel final : public QAbstractItemModel, private TVirtualTreeListener {
    Q_OBJECT
public:
    enum TRole {
        ImageIndexRole = Qt::UserRole + 1,
        StateImageIndexRole,
        StateIconRole,
        TextRunsRole, // TTextRuns
    };

    explicit TTreeModel(TVirtualTree* tree, QObject* parent = nullptr);
    ~TTreeModel() override;

    TVirtualTree* Tree() const { return m_tree; }
    // Changing the functions repaints every row.
    void SetDisplayFunctions(TNodeDisplayFunctions functions);
    // The tree's image list: image index i shows images[i].
    void SetImageList(QList<QIcon> images);

    // Invalid for the root and for nodes that are not shown.
    QModelIndex IndexOf(const TVirtualNode* node) const;
    // nullptr for an invalid index.
    TVirtualNode* NodeOf(const QModelIndex& index) const;
    // Asks views to expand every shown node whose expanded flag is set (ExpansionRequested).
    void RequestExpansionState();
    // Between these, tree changes reach the views as one reset instead of row by row: expanding a
    // large subtree fills hundreds of nodes, and each row signal makes the views walk all their
    // persistent indexes. Calls nest.
    void BeginBatch();
    void EndBatch();

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    // The tree's expanded flag of a shown node is set or cleared; views follow it.
    void ExpansionRequested(const QModelIndex& index, bool expanded);

private:
    void ChildrenAboutToBeInserted(TVirtualNode* parent, int first, int last) override;
    void ChildrenInserted(TVirtualNode* parent, int first, int last) override;
    void ChildrenAboutToBeRemoved(TVirtualNode* parent, int first, int last) override;
    void ChildrenRemoved(TVirtualNode* parent, int first, int last) override;
    void NodeAboutToBeMoved(TVirtualNode* node, TVirtualNode* newParent, int newIndex) override;
    void NodeMoved(TVirtualNode* node, TVirtualNode* oldParent, int oldIndex) override;
    void VisibilityAboutToChange(TVirtualNode* node, bool visible) override;
    void VisibilityChanged(TVirtualNode* node) override;
    void LayoutAboutToChange(TVirtualNode* parent) override;
    void LayoutChanged(TVirtualNode* parent) override;
    void ExpandedChanged(TVirtualNode* node) override;
    void DataChanged(TVirtualNode* node) override;
    void AboutToBeCleared() override;
    void Cleared() override;
    void TreeAboutToBeDestroyed() override;

    const TVirtualNode* NodeOrRoot(const QModelIndex& index) const;
    // The node and all its ancestors are shown; the root always is.
    bool IsExposed(const TVirtualNode* node) const;
    // Row of a shown node among its parent's shown children.
    int RowOf(const TVirtualNode* node) const;
    // Shown children of parent whose child index is below childIndex.
    int ShownBefore(const TVirtualNode* parent, int childIndex) const;
    int ShownIn(const TVirtualNode* parent, int first, int last) const;
    QModelIndex ParentIndex(const TVirtualNode* parent) const;
    // Shown children of a parent that has hidden ones; built on demand.
    const std::vector<TVirtualNode*>& ShownChildren(const TVirtualNode* parent) const;
    void DropRows(const TVirtualNode* parent);
    // Remembers which nodes of the subtrees going away may hold cached rows.
    void CollectRowHolders(const TVirtualNode* parent, int first, int last);
    void RequestExpansion(const TVirtualNode* node);
    QIcon Image(int imageIndex) const;

    enum class TPending { None, Insert, Remove, Move, Layout };

    TVirtualTree* m_tree;
    TNodeDisplayFunctions m_display;
    QList<QIcon> m_images;
    TPending m_pending = TPending::None;
    int m_batch = 0;
    std::vector<const TVirtualNode*> m_rowHolders;
    QList<QPersistentModelIndex> m_layoutParents;
    QModelIndexList m_layoutIndexes;
    // Rows of parents with hidden children, in child order.
    mutable QHash<const TVirtualNode*, std::vector<TVirtualNode*>> m_rows;
};

// Puts model into view and keeps the view's expanded rows and the tree's expanded flags in step:
// expanding in the view expands (and fills) the node, and the tree's changes reach the view.
void ConnectTreeView(QTreeView* view, TTreeModel* model);

// A configured colour ("red in the low byte").
QColor ConfigColor(int value);
// How a run of the role is drawn with the configured colours; config nullptr: the defaults.
QTextCharFormat TextRunFormat(int role, const TConfigItem* config);

// Paints the text runs of a row (TTextRunsRole) as one line with a format per run; a selected
// row is drawn in the highlighted-text colour. Draws the state image left of the normal image.
class TTextRunDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TTextRunDelegate(QObject* parent = nullptr);

    // The configuration whose colours the runs use; not owned, nullptr for the defaults.
    void SetConfig(const TConfigItem* config) { m_config = config; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    const TConfigItem* m_config = nullptr;
    mutable QHash<QString, QIcon> m_pairIcons;
};
