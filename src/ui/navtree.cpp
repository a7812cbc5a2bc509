#include "ui/navtree.h"

#include "model/dmparse.h"
#include "nav/popuprules.h"
#include "ui/app/treeicons.h"
#include "ui/nav/treemodel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QTreeView>

namespace {

// Enter on a row activates it like a double-click.
class TEnterFilter final : public QObject {
public:
    using QObject::QObject;
    std::function<void()> OnEnter;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && OnEnter) {
                OnEnter();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

QList<QIcon> imageList() {
    QList<QIcon> images;
    for (int i = 0; i < 60; ++i)
        images.append(TreeIcons::Icon(i));
    return images;
}

} // namespace

TNavTree::TNavTree(TDmParse& parse, TPopulatedTree kind, TNodeDisplayState& state, const TConfigItem* config,
                   const QString& objectName, QWidget* parentWidget)
    : QObject(parentWidget), m_parse(parse), m_kind(kind), m_state(state),
      m_populator(std::make_unique<TTreePopulator>(parse, m_tree, kind, config)) {
    m_populator->Attach();
    m_populator->OnFilled = [this](TVirtualNode* node) { afterFill(node); };
    // Filling a view root or a sequence reads files and merges backbones: the user sees that it works.
    m_populator->ShowStatusText = [this](const QString& text) {
        const bool busy = !text.isEmpty();
        if (busy && !m_busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else if (!busy && m_busy)
            QApplication::restoreOverrideCursor();
        m_busy = busy;
        Q_EMIT StatusText(text);
    };

    m_model = new TTreeModel(&m_tree, this);
    TNodeDisplayFunctions f;
    f.Text = [this](const TVirtualNode* n) {
        if (ViewRootText && n->Data().NodeType == ntCurrent)
            return ViewRootText(n);
        auto* node = const_cast<TVirtualNode*>(n);
        return isToc() ? GetTOCNodeText(m_state, node) : GetSVNodeText(m_state, node);
    };
    f.TextRuns = [this](const TVirtualNode* n) {
        if (ViewRootText && n->Data().NodeType == ntCurrent)
            return TTextRuns(); // the plain text above
        auto* node = const_cast<TVirtualNode*>(n);
        return isToc() ? GetTOCTextRuns(m_state, node) : GetSVTextRuns(m_state, node);
    };
    f.Hint = [this](const TVirtualNode* n) {
        auto* node = const_cast<TVirtualNode*>(n);
        return isToc() ? GetTOCNodeHint(m_state, node) : GetSVNodeHint(m_state, node);
    };
    f.ImageIndex = [this](const TVirtualNode* n) { return GetNodeImages(m_state, n).Normal; };
    f.StateImageIndex = [this](const TVirtualNode* n) { return GetNodeImages(m_state, n).State; };
    f.FontColor = [this](const TVirtualNode* n) { return GetNodeFontColor(m_state, n, false); };
    m_model->SetDisplayFunctions(std::move(f));
    m_model->SetImageList(imageList());

    m_view = new QTreeView(parentWidget);
    m_view->setObjectName(objectName);
    m_view->setHeaderHidden(true);
    m_view->setUniformRowHeights(true);
    m_view->setAnimated(true);
    m_view->setExpandsOnDoubleClick(true);
    // A row wider than the pane can be scrolled to; the column still spans the pane when the rows
    // are narrower, so clicks and the selection reach its right edge.
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_view->header()->setStretchLastSection(false);
    m_view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Measuring a row costs its display rules and a text layout: only the rows on screen are
    // measured (the view measures again as it scrolls), so Expand All on a large dossier stays quick.
    m_view->header()->setResizeContentsPrecision(0);
    m_view->viewport()->installEventFilter(this);
    m_delegate = new TTextRunDelegate(m_view);
    m_delegate->SetConfig(config);
    m_view->setItemDelegate(m_delegate);
    ConnectTreeView(m_view, m_model);
    connect(m_view, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (TVirtualNode* node = m_model->NodeOf(index))
            Q_EMIT NodeActivated(node);
    });
    auto* enter = new TEnterFilter(m_view);
    enter->OnEnter = [this] {
        if (TVirtualNode* node = m_model->NodeOf(m_view->currentIndex()))
            Q_EMIT NodeActivated(node);
    };
    m_view->installEventFilter(enter);

    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Nothing to act on below the last row.
        TVirtualNode* node = m_model->NodeOf(m_view->indexAt(pos));
        if (!node)
            return;
        m_view->setCurrentIndex(m_model->IndexOf(node));
        Q_EMIT PopupRequested(node, m_view->viewport()->mapToGlobal(pos));
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { Q_EMIT FocusChanged(m_model->NodeOf(current)); });
}

TNavTree::~TNavTree() {
    if (m_busy)
        QApplication::restoreOverrideCursor();
    // The view and model go before the tree whose nodes they point at.
    delete m_view;
    delete m_model;
}

bool TNavTree::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && m_view && watched == m_view->viewport())
        m_view->header()->setMinimumSectionSize(static_cast<QResizeEvent*>(event)->size().width());
    return QObject::eventFilter(watched, event);
}

void TNavTree::Clear() { m_tree.Clear(); }

void TNavTree::afterFill(TVirtualNode* node) {
    SortChildren(m_state, m_tree, node, true);
    if (OnFilled)
        OnFilled(node);
    if (AfterFilled)
        AfterFilled(node);
    if (!m_fillBatch)
        Refresh();
}

void TNavTree::ExpandForFilter(TVirtualNode* node) {
    if (!node)
        return;
    m_fillBatch = true;
    m_model->BeginBatch();
    m_tree.FullExpand(
        node, [node](const TVirtualNode* n) { return n == node || n->Data().NodeType != ntSTFCompositeSection; });
    m_fillBatch = false;
    m_model->EndBatch();
}

QString TNavTree::NodeText(TVirtualNode* node) const {
    if (ViewRootText && node && node->Data().NodeType == ntCurrent)
        return ViewRootText(node);
    return isToc() ? GetTOCNodeText(m_state, node) : GetSVNodeText(m_state, node);
}

void TNavTree::Refresh() {
    for (TVirtualNode* n : m_tree.Nodes())
        RefreshLeafStatus(m_state, n);
    // The rows hidden or shown reach the view as one layout change: row by row, each would make the
    // view walk all its persistent indexes, which is quadratic on a large expanded tree.
    m_tree.BeginUpdate();
    if (isToc())
        RefreshTOCVisibility(m_state, m_tree);
    else
        RefreshSVVisibility(m_state, m_tree);
    m_tree.EndUpdate();
    m_tree.Invalidate();
}

void TNavTree::FocusFirstNode() {
    TVirtualNode* first = m_tree.GetFirst();
    if (!first)
        return;
    m_tree.SetExpanded(first, true);
    const QModelIndex index = m_model->IndexOf(first);
    m_view->setCurrentIndex(index);
    m_view->expand(index);
}

void TNavTree::Repaint() {
    Refresh();
    m_view->viewport()->update();
}

void TNavTree::RebuildViewRoot() {
    for (TVirtualNode* n : m_tree.Nodes()) {
        if (n->Data().NodeType != ntCurrent)
            continue;
        m_tree.SetVisible(n, true);
        if (n->IsExpanded()) {
            m_tree.SetExpanded(n, false);
            m_tree.SetExpanded(n, true);
        }
        return;
    }
}

TVirtualNode* TNavTree::FocusedNode() const { return m_model->NodeOf(m_view->currentIndex()); }

void TNavTree::FocusNode(TVirtualNode* node) {
    if (!node)
        return;
    for (TVirtualNode* p = node->Parent(); p && p != m_tree.RootNode(); p = p->Parent())
        m_tree.SetExpanded(p, true);
    const QModelIndex index = m_model->IndexOf(node);
    if (!index.isValid())
        return;
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index);
}

void TNavTree::ScrollToFocused() {
    const QModelIndex index = m_view->currentIndex();
    if (index.isValid())
        m_view->scrollTo(index);
}

void TNavTree::ExpandAll() {
    TVirtualNode* node = FocusedNode();
    const TExpandAllMode mode =
        ExpandAllMode(isToc() ? TNavTab::TableOfContents : TNavTab::Sequences, node);
    if (mode == TExpandAllMode::Nothing)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_fillBatch = true;
    m_model->BeginBatch();
    if (mode == TExpandAllMode::Everything)
        m_tree.FullExpand(node);
    else
        m_tree.FullExpand(node, [node](const TVirtualNode* n) {
            return n == node || n->Data().NodeType != ntSTFCompositeSection;
        });
    m_fillBatch = false;
    // Newly shown rows may be ones the current view hides.
    Refresh();
    m_model->EndBatch();
    // The reset of the batch forgets the current row.
    FocusNode(node);
    ScrollToFocused();
    QApplication::restoreOverrideCursor();
}

void TNavTree::CollapseAll() {
    if (TVirtualNode* node = FocusedNode())
        m_tree.FullCollapse(node);
}
