/*
 * Builds and shows two trees of an opened folder: one as the folder lies on disk, and one as a
 * NeeS cumulative view. Each tree is shown through its own TTreeModel in a QTreeView placed in the
 * tab page it was given. Build fills both trees through their own TFolderViewBuilder, letting
 * window events through while it works, and then focuses each root. Double-click, Enter and the
 * popup's Open all lead to activate. One shared QMenu serves both views: m_popupTree holds the
 * tree it was last prepared for, so its actions act on that tree's focused node.
 */
#include "ui/folder/folderviews.h"

#include "app/langmodule.h"
#include "ui/app/treeicons.h"
#include "ui/nav/menuicons.h"
#include "ui/nav/treemodel.h"
#include "ui/nav/treepopup.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Enter on a row opens it like a double-click.
class TEnterKeyFilter final : public QObject {
public:
    // The callback is held by value and runs on each Return or Enter key press the filter sees;
    // the filter object belongs to parent through Qt's object tree and goes with it.
    TEnterKeyFilter(QObject* parent, std::function<void()> onEnter) : QObject(parent), m_onEnter(std::move(onEnter)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Return and Enter are consumed (true), so the view does not also handle them; every
            // other event goes on to the default handling.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_onEnter();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEnter;
};

// Fills icons 0 to 59 from TreeIcons in index order, so an ImageIndex returned by the display
// functions picks the icon at the same position. One slot is then overwritten for these trees
// only.
QList<QIcon> imageList() {
    QList<QIcon> images;
    for (int i = 0; i < 60; ++i)
        images.append(TreeIcons::Icon(i));
    // In the shared image list 48 is a country badge; in these trees it is the closed folder.
    images[FolderIcon::PhysicsFolderClosed] = TreeIcons::Icon(TreeIcon::FolderClosed);
    return images;
}

// A NeeS folder is shown as one cumulative view of all its sequences.
QString neesRootCaption() {
    // Looked up at each call rather than once, so ChangeLanguage can re-word the NeeS root after a
    // language switch; the English text is used when the key gives nothing.
    return LangStrOr(QStringLiteral("ectd.cumulative.view"), QStringLiteral("Cumulative View"));
}

} // namespace

// Each action is stored at the index of its TFolderPopupItem. An item missing from the table
// leaves its slot nullptr, which PopupAction returns and PreparePopup skips. The menu is parented
// to folderPage.
TFolderViews::TFolderViews(QWidget* folderPage, QWidget* neesPage, QObject* parent) : QObject(parent) {
    setUpView(FolderView, folderPage);
    setUpView(NeeSView, neesPage);

    using F = TFolderPopupItem;
    m_popup = new QMenu(folderPage);
    m_popup->setObjectName(QStringLiteral("pmFolderView"));
    const struct {
        F item;
        const char* name;
        const char* caption;
        bool separatorBefore;
    } items[] = {{F::Open, "miFolderOpen", "&Open", false},
                 {F::OpenInNewWindow, "miFolderOpenInNewWindow", "Open in &New Window", false},
                 {F::ExpandAll, "miFolderExpandAll", "Expand All", true},
                 {F::CollapseAll, "miFolderCollapseAll", "Collapse All", false}};
    // A separator is added only before items whose flag is set, so Expand All and Collapse All
    // form a second group under Open and Open in New Window.
    for (const auto& def : items) {
        if (def.separatorBefore)
            m_popup->addSeparator();
        QAction* a = m_popup->addAction(QString::fromUtf8(def.caption));
        a->setObjectName(QLatin1String(def.name));
        m_actions[size_t(def.item)] = a;
    }
    m_actions[size_t(F::ExpandAll)]->setIcon(MenuIcons::Command(QStringLiteral("expand-all")));
    m_actions[size_t(F::CollapseAll)]->setIcon(MenuIcons::Command(QStringLiteral("collapse-all")));
    // Each popup command reads m_popupTree when it fires, so it acts on whichever tree
    // PreparePopup was last called for.
    connect(m_actions[size_t(F::Open)], &QAction::triggered, this,
            [this] { activate(m_popupTree, FocusedNode(m_popupTree)); });
    // Only physics-file nodes are handed out. The pointer is to the node's record inside the tree,
    // which is why the header limits its validity to the call.
    connect(m_actions[size_t(F::OpenInNewWindow)], &QAction::triggered, this, [this] {
        if (TVirtualNode* node = FocusedNode(m_popupTree); node && node->Data().NodeType == ntPhysicsFile)
            Q_EMIT OpenOutsideRequested(&node->Data());
    });
    connect(m_actions[size_t(F::ExpandAll)], &QAction::triggered, this, [this] { ExpandFocused(m_popupTree, true); });
    connect(m_actions[size_t(F::CollapseAll)], &QAction::triggered, this,
            [this] { ExpandFocused(m_popupTree, false); });
}

TFolderViews::~TFolderViews() {
    // Views and models go before the trees whose nodes they point at.
    for (size_t i = 0; i < m_views.size(); ++i) {
        // m_views hold QPointer, so a view already deleted with its page reads as nullptr here and
        // the delete does nothing.
        delete m_views[i].data();
        delete m_models[i];
    }
}

// Creates the model over this tree's entry in m_trees, with the display functions of its kind.
// Only the folder view gets a font colour: its lambda reads m_region when a row is painted, so
// SetRegion takes effect at the next repaint.
void TFolderViews::setUpView(TWhich which, QWidget* page) {
    auto* model = new TTreeModel(&m_trees[which], this);
    TNodeDisplayFunctions f;
    if (which == FolderView) {
        f.Text = FolderViewText;
        f.ImageIndex = FolderViewImage;
        f.FontColor = [this](const TVirtualNode* n) { return FolderViewFontColor(n, m_region); };
    } else {
        f.Text = NeeSViewText;
        f.ImageIndex = NeeSViewImage;
    }
    model->SetDisplayFunctions(std::move(f));
    // Each model gets its own icon list, built in the same way for both views.
    model->SetImageList(imageList());
    m_models[which] = model;

    auto* view = new QTreeView(page);
    view->setObjectName(which == FolderView ? QStringLiteral("VSTFolder") : QStringLiteral("vstNeESCumulativeView"));
    view->setHeaderHidden(true);
    view->setUniformRowHeights(true);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->header()->setStretchLastSection(false);
    view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ConnectTreeView(view, model);
    // A page without a layout gets a margin-free vertical one so the view fills it. A page that
    // already has a layout is reused as it is.
    if (!page->layout()) {
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    page->layout()->addWidget(view);
    m_views[which] = view;

    // A double-click activates the node at the clicked index, which need not be the current one.
    connect(view, &QTreeView::doubleClicked, this,
            [this, which](const QModelIndex& index) { activate(which, m_models[which]->NodeOf(index)); });
    // The Enter filter is parented to the view, so it is deleted with the view; it activates the
    // current row, not a clicked one.
    view->installEventFilter(new TEnterKeyFilter(view, [this, which] { activate(which, FocusedNode(which)); }));
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this, which](const QPoint& pos) {
        // A right click on empty space finds no node and shows nothing, so the popup never opens
        // without a row under the pointer.
        TVirtualNode* node = m_models[which]->NodeOf(m_views[which]->indexAt(pos));
        if (!node)
            return;
        // The row under the pointer is selected and focused before its popup opens.
        FocusNode(which, node);
        // PreparePopup returns false when no node is focused, and then the menu stays closed.
        if (PreparePopup(which))
            m_popup->popup(m_views[which]->viewport()->mapToGlobal(pos));
    });
}

void TFolderViews::activate(TWhich which, TVirtualNode* node) {
    Q_UNUSED(which);
    // Only a physics-file node with file info emits, carrying its long file name; folders and
    // every other node type do nothing here. which plays no part: both trees open files the same
    // way.
    if (node && node->Data().NodeType == ntPhysicsFile && node->Data().PhysicsFileInfo)
        Q_EMIT OpenFileRequested(node->Data().PhysicsFileInfo->LongFileName);
}

bool TFolderViews::Build(const QString& path) {
    // Window events (but not input) get through every few dozen milliseconds while a large
    // dossier's files are listed and its NeeS sequences merged (the opening shows the busy cursor).
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    // The lambda holds the local timer by reference, so each builder's Progress is set back to
    // nullptr before Build returns; otherwise it would refer to a timer that no longer exists.
    const auto progress = [&sinceEvents] {
        // For example, with progress called every 5 ms, events are processed on about every fourth
        // call, once 20 ms have passed, and the timer then starts counting again.
        if (sinceEvents.elapsed() >= 20) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceEvents.start();
        }
    };
    m_builders[FolderView].Progress = progress;
    m_builders[FolderView].BuildFolderView(m_trees[FolderView], path);
    m_builders[FolderView].Progress = nullptr;
    m_builders[NeeSView].Progress = progress;
    // The folder view is always built; only the NeeS builder's result decides what Build returns.
    const bool nees = m_builders[NeeSView].BuildNeeSView(m_trees[NeeSView], path, neesRootCaption());
    m_builders[NeeSView].Progress = nullptr;
    // Each non-empty tree's first node is focused. The tree's TWhich comes from its position in
    // m_trees: 0 for the folder view and 1 for NeeS.
    for (TVirtualTree& tree : m_trees)
        if (TVirtualNode* root = tree.GetFirst())
            FocusNode(TWhich(&tree - m_trees.data()), root);
    return nees;
}

void TFolderViews::ChangeLanguage() {
    // Only a NeeS root with folder info is renamed in place. The views are then repainted,
    // skipping any view already deleted with its page.
    if (TVirtualNode* root = m_trees[NeeSView].GetFirst()) {
        TItemNodeInfo& data = root->Data();
        if (data.NodeType == ntPhysicalNeES && data.PhysicsFolderInfo)
            data.PhysicsFolderInfo->FolderName = neesRootCaption();
    }
    for (const QPointer<QTreeView>& view : m_views)
        if (view)
            view->viewport()->update();
}

void TFolderViews::Clear() {
    // Trees and builders share indices, so each builder clears the tree it filled.
    for (size_t i = 0; i < m_trees.size(); ++i)
        m_builders[i].Clear(m_trees[i]);
}

TVirtualNode* TFolderViews::FocusedNode(TWhich which) const {
    return m_models[which]->NodeOf(m_views[which]->currentIndex());
}

// Every ancestor up to, but not including, the tree's root node is expanded first so that the row
// exists in the view. The row then becomes current and is scrolled into view. A null node is
// ignored.
void TFolderViews::FocusNode(TWhich which, TVirtualNode* node) {
    if (!node)
        return;
    for (TVirtualNode* p = node->Parent(); p && p != m_trees[which].RootNode(); p = p->Parent())
        m_trees[which].SetExpanded(p, true);
    const QModelIndex index = m_models[which]->IndexOf(node);
    m_views[which]->setCurrentIndex(index);
    m_views[which]->scrollTo(index);
}

void TFolderViews::ExpandFocused(TWhich which, bool expand) {
    TVirtualNode* node = FocusedNode(which);
    if (!node)
        return;
    // Collapsing is done at once. Expanding a large subtree can take a while, so only expanding
    // shows the wait cursor.
    if (!expand) {
        m_trees[which].FullCollapse(node);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_trees[which].FullExpand(node);
    QApplication::restoreOverrideCursor();
}

// Records the tree so the actions act on it, computes the item states from the focused node (which
// may be null) and the region, and applies them to each existing action while keeping its current
// icon.
bool TFolderViews::PreparePopup(TWhich which) {
    m_popupTree = which;
    TVirtualNode* node = FocusedNode(which);
    const TFolderPopupState state = ComputeFolderPopup(node, which == NeeSView, m_region);
    // The cross-reference item comes with the cross-reference marking; that item has no action yet.
    for (size_t i = 0; i < m_actions.size(); ++i)
        if (m_actions[i])
            ApplyMenuItemState(m_actions[i], state.Items[i], m_actions[i]->icon());
    return node != nullptr;
}

bool TFolderViews::OpenToc(TNeeSToc which) {
    // The search is made in the folder view tree, even for a NeeS dossier. Focusing before
    // activating leaves the file's row visible and current.
    TVirtualNode* node = FindTocFileNode(m_trees[FolderView], which);
    if (!node)
        return false;
    FocusNode(FolderView, node);
    activate(FolderView, node);
    return true;
}
