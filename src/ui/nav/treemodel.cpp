/*
 * Presents a TVirtualTree to Qt views as a one-column QAbstractItemModel and paints rows made of
 * coloured text runs. The model listens to the tree and turns each pair of about-to and done
 * notifications into the matching begin and end calls; m_pending records which begin call is open,
 * so the done half closes the same kind. Only shown children become rows: when a parent has hidden
 * children, m_rows caches its shown children in index order, and each change drops the affected
 * entries. BeginBatch and EndBatch fold any number of changes into one reset, while
 * ExpansionRequested and ConnectTreeView keep the tree's expanded flags and the views' flags in
 * step.
 */
#include "ui/nav/treemodel.h"

#include "app/config.h"

#include <QApplication>
#include <QBrush>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QTreeView>
#include <algorithm>
#include <cmath>

namespace {

// Comparator for lower_bound over a shown-children list, which is in ascending Index order because
// it is built in child order; it finds the first row whose node index is not below childIndex.
bool ByIndex(const TVirtualNode* node, int childIndex) {
    return node->Index() < childIndex;
}

} // namespace

// A null tree gives an empty model; otherwise the model receives the tree's notifications until it
// is destroyed or the tree goes away.
TTreeModel::TTreeModel(TVirtualTree* tree, QObject* parent) : QAbstractItemModel(parent), m_tree(tree) {
    if (m_tree)
        m_tree->AddListener(this);
}

TTreeModel::~TTreeModel() {
    if (m_tree)
        m_tree->RemoveListener(this);
}

// DataChanged(nullptr) makes views repaint with the new functions; during a batch that call does
// nothing, and the reset at EndBatch repaints instead.
void TTreeModel::SetDisplayFunctions(TNodeDisplayFunctions functions) {
    m_display = std::move(functions);
    DataChanged(nullptr);
}

// An image index outside the new list shows no icon (see Image).
void TTreeModel::SetImageList(QList<QIcon> images) {
    m_images = std::move(images);
    DataChanged(nullptr);
}

// --- Row mapping ------------------------------------------------------------------------------

const TVirtualNode* TTreeModel::NodeOrRoot(const QModelIndex& index) const {
    if (!m_tree)
        return nullptr;
    // An invalid index stands for the invisible root, so top-level rows are the root's shown
    // children.
    return index.isValid() ? static_cast<const TVirtualNode*>(index.internalPointer()) : m_tree->RootNode();
}

TVirtualNode* TTreeModel::NodeOf(const QModelIndex& index) const {
    // Indexes of other models and invalid indexes give null rather than a pointer cast to a node.
    if (!m_tree || !index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<TVirtualNode*>(index.internalPointer());
}

bool TTreeModel::IsExposed(const TVirtualNode* node) const {
    if (!m_tree || !node)
        return false;
    // A node is a row only if it and every ancestor below the root are shown; reaching a null
    // parent before the root means the node is not under the root, which also gives false. The
    // root itself passes, since the loop runs zero times.
    for (const TVirtualNode* n = node; n != m_tree->RootNode(); n = n->Parent()) {
        if (!n || !n->IsShown())
            return false;
    }
    return true;
}

const std::vector<TVirtualNode*>& TTreeModel::ShownChildren(const TVirtualNode* parent) const {
    // Built lazily on first use and kept until a change drops it; children with Index 0 to 4,
    // where 1 and 3 are hidden, give the list of the nodes with indexes 0, 2 and 4.
    auto it = m_rows.find(parent);
    if (it == m_rows.end()) {
        std::vector<TVirtualNode*> rows;
        rows.reserve(size_t(parent->ShownChildCount()));
        for (TVirtualNode* child : parent->Children()) {
            if (child->IsShown())
                rows.push_back(child);
        }
        it = m_rows.insert(parent, std::move(rows));
    }
    return *it;
}

int TTreeModel::RowOf(const TVirtualNode* node) const {
    const TVirtualNode* parent = node->Parent();
    // With no hidden child, the row is the tree index itself and no cache is built; otherwise,
    // with shown indexes 0, 2 and 4, the node with Index 4 is at row 2.
    if (parent->ShownChildCount() == parent->ChildCount())
        return node->Index();
    const auto& rows = ShownChildren(parent);
    return int(std::lower_bound(rows.begin(), rows.end(), node->Index(), ByIndex) - rows.begin());
}

int TTreeModel::ShownBefore(const TVirtualNode* parent, int childIndex) const {
    // Gives the row at which a child with this tree index would go; with all children shown it is
    // childIndex capped at ChildCount, so 7 with 5 children gives 5, the append row.
    if (parent->ShownChildCount() == parent->ChildCount())
        return std::min(childIndex, parent->ChildCount());
    const auto& rows = ShownChildren(parent);
    return int(std::lower_bound(rows.begin(), rows.end(), childIndex, ByIndex) - rows.begin());
}

int TTreeModel::ShownIn(const TVirtualNode* parent, int first, int last) const {
    // Reads IsShown on the live children, so it must run while the counted children are still in
    // the tree.
    int count = 0;
    for (int i = first; i <= last; ++i) {
        if (parent->Child(i)->IsShown())
            ++count;
    }
    return count;
}

QModelIndex TTreeModel::ParentIndex(const TVirtualNode* parent) const {
    // The root maps to the invalid index that Qt uses for the top level.
    if (!m_tree || parent == m_tree->RootNode())
        return {};
    return createIndex(RowOf(parent), 0, parent);
}

QModelIndex TTreeModel::IndexOf(const TVirtualNode* node) const {
    // Nodes that are not rows give an invalid index, which callers check before emitting anything.
    if (!m_tree || !node || node == m_tree->RootNode() || !IsExposed(node))
        return {};
    return createIndex(RowOf(node), 0, node);
}

void TTreeModel::DropRows(const TVirtualNode* parent) {
    // Only this parent's list is dropped; other parents keep theirs.
    if (!m_rows.isEmpty())
        m_rows.remove(parent);
}

void TTreeModel::CollectRowHolders(const TVirtualNode* parent, int first, int last) {
    // Every node of the departing subtrees may hold (or, while Qt updates its persistent indexes,
    // come to hold) cached rows; they are dropped once the nodes are gone, before their memory
    // can serve a new node.
    m_rowHolders.clear();
    for (int i = first; i <= last; ++i) {
        const TVirtualNode* top = parent->Child(i);
        const TVirtualNode* stop = m_tree->GetNextSkipChildren(top);
        // Pre-order walk of each departing subtree, from its top node to the first node outside
        // it; only nodes that have children can hold a cached list.
        for (const TVirtualNode* n = top; n && n != stop; n = m_tree->GetNext(n)) {
            if (!n->Children().empty())
                m_rowHolders.push_back(n);
        }
    }
}

void TTreeModel::RequestExpansion(const TVirtualNode* node) {
    // Views do not know the expanded state of rows that have just appeared, so this walks the
    // node's subtree in pre-order and asks views to expand each shown, expanded node; a hidden
    // node's whole subtree is skipped, since none of it is a row.
    if (!node->IsShown())
        return;
    const TVirtualNode* stop = m_tree->GetNextSkipChildren(node);
    const TVirtualNode* n = node;
    while (n && n != stop) {
        if (!n->IsShown()) {
            n = m_tree->GetNextSkipChildren(n);
            continue;
        }
        if (n->IsExpanded())
            Q_EMIT ExpansionRequested(IndexOf(n), true);
        n = m_tree->GetNext(n);
    }
}

void TTreeModel::RequestExpansionState() {
    if (!m_tree)
        return;
    for (const TVirtualNode* top : m_tree->RootNode()->Children())
        RequestExpansion(top);
}

void TTreeModel::BeginBatch() {
    // Nested batches share one reset, because only the first BeginBatch starts it: Begin, Begin,
    // End, End gives one beginResetModel and one endResetModel.
    if (m_batch++ == 0)
        beginResetModel();
}

void TTreeModel::EndBatch() {
    // An EndBatch without a matching BeginBatch does nothing; only the last one clears every cache
    // and the pending state, ends the reset and re-sends the expanded flags, which the reset
    // cleared in the views.
    if (m_batch == 0 || --m_batch > 0)
        return;
    m_rows.clear();
    m_rowHolders.clear();
    m_pending = TPending::None;
    endResetModel();
    RequestExpansionState();
}

// --- QAbstractItemModel -----------------------------------------------------------------------

QModelIndex TTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const TVirtualNode* p = NodeOrRoot(parent);
    // Only column 0 has rows, and items in other columns have no children; a row outside the shown
    // count gives an invalid index.
    if (!p || column != 0 || row < 0 || row >= p->ShownChildCount() || parent.column() > 0)
        return {};
    // Same fast path as RowOf: with no hidden child, the row equals the tree index.
    TVirtualNode* child = p->ShownChildCount() == p->ChildCount() ? p->Child(row) : ShownChildren(p)[size_t(row)];
    return createIndex(row, column, child);
}

QModelIndex TTreeModel::parent(const QModelIndex& child) const {
    const TVirtualNode* node = NodeOf(child);
    if (!node)
        return {};
    return ParentIndex(node->Parent());
}

QModelIndex TTreeModel::sibling(int row, int column, const QModelIndex& index) const {
    if (!index.isValid())
        return {};
    // Goes through parent() and index(), so the same row mapping and range checks apply.
    return this->index(row, column, parent(index));
}

int TTreeModel::rowCount(const QModelIndex& parent) const {
    const TVirtualNode* p = NodeOrRoot(parent);
    if (!p || parent.column() > 0)
        return 0;
    return p->ShownChildCount();
}

int TTreeModel::columnCount(const QModelIndex& parent) const {
    // One column for the root and for column-0 items, and none under items of other columns.
    return parent.column() > 0 ? 0 : 1;
}

bool TTreeModel::hasChildren(const QModelIndex& parent) const {
    const TVirtualNode* p = NodeOrRoot(parent);
    if (!p || parent.column() > 0)
        return false;
    // A node filled on expansion offers the expander before it has rows.
    return p->ShownChildCount() > 0 || (p->HasUnloadedChildren() && p->ChildCount() == 0);
}

QIcon TTreeModel::Image(int imageIndex) const {
    // A negative index, such as the -1 that ImageIndexRole gives without an image function, yields
    // a null icon.
    if (imageIndex < 0 || imageIndex >= m_images.size())
        return {};
    return m_images[imageIndex];
}

QVariant TTreeModel::data(const QModelIndex& index, int role) const {
    const TVirtualNode* node = NodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // Text takes precedence over TextRuns; when only runs are given, the plain text is the
        // runs joined, which the delegate also measures.
        if (m_display.Text)
            return m_display.Text(node);
        if (m_display.TextRuns)
            return JoinTextRuns(m_display.TextRuns(node));
        return {};
    case Qt::ToolTipRole:
        if (m_display.Hint)
            return m_display.Hint(node);
        return {};
    case Qt::DecorationRole:
        if (m_display.ImageIndex) {
            // An index with no icon in the list gives no decoration at all, rather than an empty
            // one.
            if (QIcon icon = Image(m_display.ImageIndex(node)); !icon.isNull())
                return icon;
        }
        return {};
    case Qt::ForegroundRole:
        if (m_display.FontColor) {
            // An invalid colour leaves the view's default text colour.
            if (const QColor color = m_display.FontColor(node); color.isValid())
                return QBrush(color);
        }
        return {};
    case ImageIndexRole:
        // Gives -1 when no image function is set, the value Image treats as no icon.
        return m_display.ImageIndex ? m_display.ImageIndex(node) : -1;
    case StateImageIndexRole:
        return m_display.StateImageIndex ? m_display.StateImageIndex(node) : -1;
    case StateIconRole:
        // Carries the state icon itself, which TTextRunDelegate draws beside the normal image.
        if (m_display.StateImageIndex) {
            if (QIcon icon = Image(m_display.StateImageIndex(node)); !icon.isNull())
                return icon;
        }
        return {};
    case TextRunsRole:
        if (m_display.TextRuns)
            return QVariant::fromValue(m_display.TextRuns(node));
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags TTreeModel::flags(const QModelIndex& index) const {
    // Every row is enabled and selectable, while invalid and foreign indexes get no flags.
    if (!NodeOf(index))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// --- Tree notifications -----------------------------------------------------------------------

void TTreeModel::ChildrenAboutToBeInserted(TVirtualNode* parent, int first, int last) {
    // During a batch the pending reset covers everything, so single-row signals are skipped.
    if (m_batch > 0)
        return;
    // Children of a node that is not a row are not rows either, so nothing is announced.
    if (!IsExposed(parent))
        return;
    int count = 0;
    for (int i = first; i <= last; ++i) {
        // The new rows are announced as one block after the shown siblings before first: with
        // shown siblings at 0 and 2 and two visible new children at 3 and 4, rows 2 to 3 are
        // inserted.
        if (parent->Child(i)->IsVisible())
            ++count;
    }
    if (count == 0)
        return;
    const int row = ShownBefore(parent, first);
    beginInsertRows(ParentIndex(parent), row, row + count - 1);
    m_pending = TPending::Insert;
}

void TTreeModel::ChildrenInserted(TVirtualNode* parent, int first, int last) {
    if (m_batch > 0)
        return;
    // The parent's shown list changed, so it is dropped even when no rows were announced.
    DropRows(parent);
    // Only an insert opened by ChildrenAboutToBeInserted is closed here.
    if (m_pending != TPending::Insert)
        return;
    m_pending = TPending::None;
    endInsertRows();
    // Each new row may bring expanded descendants that the views must be told about.
    for (int i = first; i <= last; ++i)
        RequestExpansion(parent->Child(i));
}

void TTreeModel::ChildrenAboutToBeRemoved(TVirtualNode* parent, int first, int last) {
    if (m_batch > 0)
        return;
    // Collected before the exposure check, since hidden subtrees can hold cached lists too.
    CollectRowHolders(parent, first, last);
    if (!IsExposed(parent))
        return;
    const int count = ShownIn(parent, first, last);
    if (count == 0)
        return;
    const int row = ShownBefore(parent, first);
    beginRemoveRows(ParentIndex(parent), row, row + count - 1);
    m_pending = TPending::Remove;
}

void TTreeModel::ChildrenRemoved(TVirtualNode* parent, int, int) {
    if (m_batch > 0)
        return;
    for (const TVirtualNode* n : m_rowHolders)
        m_rows.remove(n);
    m_rowHolders.clear();
    DropRows(parent);
    if (m_pending != TPending::Remove)
        return;
    m_pending = TPending::None;
    endRemoveRows();
}

void TTreeModel::NodeAboutToBeMoved(TVirtualNode* node, TVirtualNode* newParent, int newIndex) {
    if (m_batch > 0)
        return;
    TVirtualNode* oldParent = node->Parent();
    // A hidden node neither leaves nor enters any row, so both flags require IsVisible as well as
    // a parent that is a row.
    const bool fromShown = node->IsVisible() && IsExposed(oldParent);
    const bool toShown = node->IsVisible() && IsExposed(newParent);
    if (!fromShown && !toShown)
        return;
    // Qt counts the destination before the node leaves; the tree counts it after.
    int destination = 0;
    // Same parent, all children shown, node at Index 1 moving to newIndex 3: the tree's 3 counts
    // after removal, so Qt is given ShownBefore(parent, 4) = 4.
    if (newParent == oldParent && newIndex > node->Index())
        destination = ShownBefore(newParent, newIndex + 1);
    else
        destination = ShownBefore(newParent, newIndex);
    // Row to row is a move, row to hidden is a removal, and hidden to row is an insertion;
    // NodeMoved closes whichever was opened.
    if (fromShown && toShown) {
        // beginMoveRows refuses a move that leaves the order unchanged, such as onto the node's
        // own row or the one after it; nothing is then pending, and NodeMoved ends nothing.
        const int row = RowOf(node);
        // A move past hidden siblings only changes no row.
        if (beginMoveRows(ParentIndex(oldParent), row, row, ParentIndex(newParent), destination))
            m_pending = TPending::Move;
    } else if (fromShown) {
        const int row = RowOf(node);
        beginRemoveRows(ParentIndex(oldParent), row, row);
        m_pending = TPending::Remove;
    } else {
        beginInsertRows(ParentIndex(newParent), destination, destination);
        m_pending = TPending::Insert;
    }
}

void TTreeModel::NodeMoved(TVirtualNode* node, TVirtualNode* oldParent, int) {
    if (m_batch > 0)
        return;
    // Both parents' shown lists changed, whatever the move was announced as.
    DropRows(oldParent);
    DropRows(node->Parent());
    const TPending pending = m_pending;
    m_pending = TPending::None;
    switch (pending) {
    case TPending::Move:
        endMoveRows();
        break;
    case TPending::Remove:
        endRemoveRows();
        break;
    case TPending::Insert:
        endInsertRows();
        // A node that becomes a row by moving may bring expanded descendants.
        RequestExpansion(node);
        break;
    default:
        break;
    }
}

void TTreeModel::VisibilityAboutToChange(TVirtualNode* node, bool visible) {
    if (m_batch > 0)
        return;
    TVirtualNode* parent = node->Parent();
    // Under a parent that is not a row, a visibility change affects no rows.
    if (!IsExposed(parent))
        return;
    if (!visible) {
        const int row = RowOf(node);
        beginRemoveRows(ParentIndex(parent), row, row);
        m_pending = TPending::Remove;
    } else {
        // The row is where the node will sit among its shown siblings: with shown siblings at 0
        // and 4, showing Index 2 gives row 1.
        const int row = ShownBefore(parent, node->Index());
        beginInsertRows(ParentIndex(parent), row, row);
        m_pending = TPending::Insert;
    }
}

void TTreeModel::VisibilityChanged(TVirtualNode* node) {
    if (m_batch > 0)
        return;
    // Dropped whether or not a row was announced, since the parent's shown set changed.
    DropRows(node->Parent());
    const TPending pending = m_pending;
    m_pending = TPending::None;
    if (pending == TPending::Remove) {
        endRemoveRows();
    } else if (pending == TPending::Insert) {
        endInsertRows();
        RequestExpansion(node);
    }
}

void TTreeModel::LayoutAboutToChange(TVirtualNode* parent) {
    if (m_batch > 0)
        return;
    m_layoutParents.clear();
    // A null parent or the root means the whole model, which an empty parent list tells Qt.
    if (parent && parent != m_tree->RootNode()) {
        if (!IsExposed(parent))
            return;
        m_layoutParents << QPersistentModelIndex(IndexOf(parent));
    }
    Q_EMIT layoutAboutToBeChanged(m_layoutParents, QAbstractItemModel::VerticalSortHint);
    // Saved so that LayoutChanged can move each persistent index to its node's new row.
    m_layoutIndexes = persistentIndexList();
    m_pending = TPending::Layout;
}

void TTreeModel::LayoutChanged(TVirtualNode* parent) {
    if (m_batch > 0)
        return;
    if (parent)
        DropRows(parent);
    else
        m_rows.clear();
    if (m_pending != TPending::Layout)
        return;
    m_pending = TPending::None;
    // Every persistent index keeps its node at the node's new row; nodes hidden by a batch of
    // visibility changes lose theirs.
    QModelIndexList to;
    to.reserve(m_layoutIndexes.size());
    for (const QModelIndex& from : std::as_const(m_layoutIndexes)) {
        const TVirtualNode* node = NodeOf(from);
        // RowOf runs after the cache drop above, so the new rows follow the new order.
        to << (node && IsExposed(node) ? createIndex(RowOf(node), from.column(), node) : QModelIndex());
    }
    changePersistentIndexList(m_layoutIndexes, to);
    m_layoutIndexes.clear();
    Q_EMIT layoutChanged(m_layoutParents, QAbstractItemModel::VerticalSortHint);
    m_layoutParents.clear();
    // Rows that came back have lost their expanded state in the views.
    if (!parent)
        RequestExpansionState();
}

void TTreeModel::ExpandedChanged(TVirtualNode* node) {
    if (m_batch > 0)
        return;
    // Changes that ConnectTreeView's handlers make to the tree also arrive here; views are told
    // only about nodes that are rows.
    if (IsExposed(node))
        Q_EMIT ExpansionRequested(IndexOf(node), node->IsExpanded());
}

void TTreeModel::DataChanged(TVirtualNode* node) {
    if (m_batch > 0)
        return;
    if (!m_tree)
        return;
    if (node) {
        // A node that is not a row has no index, so nothing is emitted.
        if (const QModelIndex index = IndexOf(node); index.isValid())
            Q_EMIT dataChanged(index, index);
        return;
    }
    // Views repaint all rows when a range of several changes.
    if (const int rows = rowCount(); rows > 0)
        Q_EMIT dataChanged(index(0, 0), index(rows - 1, 0));
}

void TTreeModel::AboutToBeCleared() {
    // Paired with Cleared, so the reset spans the whole clear, and Cleared drops all cached lists
    // before ending it.
    beginResetModel();
}

void TTreeModel::Cleared() {
    m_rows.clear();
    endResetModel();
}

void TTreeModel::TreeAboutToBeDestroyed() {
    beginResetModel();
    // Forgets the tree inside a reset, so views see an empty model; with m_tree null, the
    // destructor no longer unregisters from the tree.
    m_tree = nullptr;
    m_rows.clear();
    endResetModel();
}

// --- View connection --------------------------------------------------------------------------

void ConnectTreeView(QTreeView* view, TTreeModel* model) {
    // Two-way link: expanding or collapsing in the view sets the tree flag, and ExpansionRequested
    // from the model sets the view; each connection uses model or view as context, so it ends when
    // that object is destroyed.
    view->setModel(model);
    QObject::connect(view, &QTreeView::expanded, model, [model](const QModelIndex& index) {
        if (TVirtualNode* node = model->NodeOf(index))
            model->Tree()->SetExpanded(node, true);
    });
    QObject::connect(view, &QTreeView::collapsed, model, [model](const QModelIndex& index) {
        if (TVirtualNode* node = model->NodeOf(index))
            model->Tree()->SetExpanded(node, false);
    });
    QObject::connect(model, &TTreeModel::ExpansionRequested, view,
                     [view](const QModelIndex& index, bool expanded) { view->setExpanded(index, expanded); });
    // Brings the view up to the tree's current expanded state once the model is set.
    model->RequestExpansionState();
}

// --- Runs and their painting ------------------------------------------------------------------

QColor ConfigColor(int value) {
    // Red sits in the low byte, green in the next and blue above it: 0x0000FF gives pure red and
    // 0xFF0000 pure blue.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QTextCharFormat TextRunFormat(int role, const TConfigItem* config) {
    // When config is null, the colours come from a default-constructed TConfigItem.
    static const TConfigItem defaults;
    const TConfigItem& cfg = config ? *config : defaults;
    QTextCharFormat format;
    switch (role) {
    case trrSequence:
    case trrRelativePath:
        format.setForeground(ConfigColor(cfg.ColorSequence));
        break;
    case trrDate:
        format.setForeground(ConfigColor(cfg.ColorSDate));
        break;
    case trrType:
        format.setForeground(ConfigColor(cfg.ColorSType));
        break;
    case trrRepeatSection:
        format.setForeground(ConfigColor(cfg.ColorRepeatSections));
        break;
    case trrSectionAttributes:
        format.setForeground(QColor(0x00, 0x80, 0x00));
        break;
    case trrCrossReference:
        format.setForeground(QColor(0xFF, 0x00, 0xFF));
        break;
    case trrMetadataElement:
        format.setFontWeight(QFont::Bold);
        break;
    // Other roles get an empty format, for which LayoutRuns adds no range.
    default:
        break;
    }
    return format;
}

TTextRunDelegate::TTextRunDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void TTextRunDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Without a state icon, the option from the base class is used as it is.
    const QIcon state = index.data(TTreeModel::StateIconRole).value<QIcon>();
    if (state.isNull())
        return;
    // The state image sits left of the normal image, as one decoration.
    const QSize one = option->decorationSize;
    const bool both = !option->icon.isNull();
    // The key names both icons and the size, so a change to any of them builds a new pixmap; with
    // a 16x16 decoration and both icons, the pixmap is 34x16, with the state icon at x 0 and the
    // normal icon at x 18.
    const QString key = QStringLiteral("%1/%2/%3x%4")
                            .arg(state.cacheKey())
                            .arg(both ? option->icon.cacheKey() : 0)
                            .arg(one.width())
                            .arg(one.height());
    auto it = m_pairIcons.constFind(key);
    if (it == m_pairIcons.constEnd()) {
        const int gap = both ? 2 : 0;
        QPixmap pair(both ? one.width() * 2 + gap : one.width(), one.height());
        pair.fill(Qt::transparent);
        QPainter p(&pair);
        state.paint(&p, QRect(QPoint(0, 0), one));
        if (both)
            option->icon.paint(&p, QRect(QPoint(one.width() + gap, 0), one));
        p.end();
        it = m_pairIcons.insert(key, QIcon(pair));
    }
    option->icon = *it;
    // The decoration grows to the pixmap's size, so the style lays out the wider pair; an icon
    // that reports no size keeps the old size.
    option->decorationSize = it->availableSizes().value(0, one);
    option->features |= QStyleOptionViewItem::HasDecoration;
}

namespace {

// The runs laid out as one line; colours dropped for a selected row.
void LayoutRuns(QTextLayout& layout, const TTextRuns& runs, const TConfigItem* config, bool plainColours) {
    // Each run's range starts at the sum of the earlier runs' lengths, so runs of 3 and 5
    // characters give ranges at 0 and 3; empty runs and runs without formatting add no range.
    QList<QTextLayout::FormatRange> ranges;
    int start = 0;
    for (const TTextRun& run : runs) {
        QTextCharFormat format = TextRunFormat(run.role, config);
        // A selected row drops the run colours so the pen set by paint shows instead; bold stays.
        if (plainColours)
            format.clearForeground();
        if (!run.text.isEmpty() && format.propertyCount() > 0)
            ranges.append({start, int(run.text.size()), format});
        start += int(run.text.size());
    }
    layout.setFormats(ranges);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    // Lays out one unwrapped line whose width is set far beyond any row, so no text is broken.
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(100000);
    layout.endLayout();
}

} // namespace

void TTextRunDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const TTextRuns runs = index.data(TTreeModel::TextRunsRole).value<TTextRuns>();
    // Rows without runs are painted by the base delegate unchanged.
    if (runs.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();

    // Background, selection, decoration and focus as usual, then the text ourselves (placed where
    // the style would put the plain text).
    const QString text = JoinTextRuns(runs);
    opt.text = text;
    // The rect is measured with the full text, so the runs start where the style would place plain
    // text, and then it is widened to the item's right edge.
    QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    textRect.setRight(opt.rect.right());
    // With the text cleared, the style draws background, selection, decoration and focus, but no
    // text.
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    textRect.adjust(margin, 0, -margin, 0);

    const bool selected = opt.state & QStyle::State_Selected;
    // The palette group follows a disabled item, then an active or inactive window.
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                            : QPalette::Inactive;
    QColor pen = opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    if (!selected) {
        // The row's own foreground colour applies only when the row is not selected, and runs with
        // their own colour override it.
        if (const QVariant fg = index.data(Qt::ForegroundRole); fg.canConvert<QBrush>())
            pen = fg.value<QBrush>().color();
    }

    QTextLayout layout(text, opt.font, painter->device());
    LayoutRuns(layout, runs, m_config, selected);
    if (layout.lineCount() == 0)
        return;
    const QTextLine line = layout.lineAt(0);
    painter->save();
    painter->setClipRect(textRect);
    painter->setPen(pen);
    // Centred vertically in the text rect and clipped to it, so a long line is cut at the item's
    // edge.
    const qreal y = textRect.top() + (textRect.height() - line.height()) / 2;
    layout.draw(painter, QPointF(textRect.left(), y));
    painter->restore();
}

QSize TTextRunDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Starts from the base size for the plain text and widens by what the runs add: plain text of
    // 100 pixels and runs of 108 give 8 more.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const TTextRuns runs = index.data(TTreeModel::TextRunsRole).value<TTextRuns>();
    if (runs.isEmpty())
        return size;
    // Runs in bold are wider than the plain text the base measured.
    QTextLayout layout(JoinTextRuns(runs), option.font);
    LayoutRuns(layout, runs, m_config, false);
    const int runsWidth = layout.lineCount() ? int(std::ceil(layout.lineAt(0).naturalTextWidth())) : 0;
    const int plainWidth = option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString());
    if (runsWidth > plainWidth)
        size.rwidth() += runsWidth - plainWidth;
    return size;
}
