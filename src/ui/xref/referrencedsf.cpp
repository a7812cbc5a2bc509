/*
 * Shows a cross-reference tree in a dialog: m_tree holds the nodes, TTreeModel exposes them to a
 * QTreeView, and lambdas set here compute each node's caption, icon and state icon when asked. The
 * caller fills ALeafList, DisplayInfo and fromTag and then calls AddLeafInfoToLV, which builds the
 * tree and selects the node the builder returns. Opening a document and showing its properties
 * happen outside; the dialog only emits signals for them. A context menu offers those two actions
 * for document nodes, plus expanding and collapsing the whole tree.
 */
#include "ui/xref/referrencedsf.h"

#include "app/langmodule.h"
#include "model/dmparse.h"
#include "nav/popuprules.h"
#include "reports/crossrefs.h"
#include "ui/app/formstrings.h"
#include "ui/app/treeicons.h"
#include "ui/app/windowlayout.h"
#include "ui/nav/menuicons.h"
#include "ui/nav/treemodel.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

TFrmReferrencedSF::TFrmReferrencedSF(TDmParse& parse, TNodeDisplayState& state, QWidget* parent)
    : QDialog(parent), m_parse(parse), m_state(state) {
    setObjectName(QStringLiteral("FrmReferrencedSF"));
    setWindowTitle(QStringLiteral("Cross-references"));
    auto* layout = new QVBoxLayout(this);
    m_model = new TTreeModel(&m_tree, this);
    TNodeDisplayFunctions f;
    f.Text = [this](const TVirtualNode* n) { return GetReferencedNodeText(m_state, n); };
    f.ImageIndex = [this](const TVirtualNode* n) {
        const TItemNodeInfo& r = n->Data();
        // The application node takes its region's icon, and a leaf takes one from its url (none
        // without a record). A referred section with a sequence gets the view-root pair, and any
        // other node gets a folder; both pairs switch between open and closed as the node expands.
        switch (r.NodeType) {
        case ntApplication:
            return GetRegionImageIndex(m_parse.ApplicationInfo->Region, m_parse.BackboneInfoManager.isCroatia);
        case ntLeaf:
            return r.LeafInfo ? GetImageIndex(r.LeafInfo->url) : TreeIcon::None;
        case ntReferedSection:
            if (r.SubmInfo)
                return n->IsExpanded() ? TreeIcon::ViewRootOpen : TreeIcon::ViewRootClosed;
            return n->IsExpanded() ? TreeIcon::FolderOpen : TreeIcon::FolderClosed;
        default:
            return n->IsExpanded() ? TreeIcon::FolderOpen : TreeIcon::FolderClosed;
        }
    };
    f.StateImageIndex = [](const TVirtualNode* n) {
        // Only leaves whose operation is exactly "delete" carry a state icon.
        const TLeafInfo* leaf = n->Data().NodeType == ntLeaf ? n->Data().LeafInfo : nullptr;
        return leaf && leaf->operation == QLatin1String("delete") ? TreeIcon::DeleteLeaf : TreeIcon::None;
    };
    m_model->SetDisplayFunctions(std::move(f));
    QList<QIcon> images;
    // Icons 0 to 59 are loaded in order, so an index returned above picks the icon at that
    // position.
    for (int i = 0; i < 60; ++i)
        images.append(TreeIcons::Icon(i));
    m_model->SetImageList(images);
    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("vstTree"));
    m_view->setHeaderHidden(true);
    m_view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ConnectTreeView(m_view, m_model);
    layout->addWidget(m_view);
    // Double-click and "Open" share one rule: only a focused leaf is forwarded, and the owner
    // decides how to open it.
    connect(m_view, &QTreeView::doubleClicked, this, [this] {
        if (TLeafInfo* leaf = focusedLeaf())
            Q_EMIT OpenLeafRequested(leaf);
    });
    m_menu = new QMenu(this);
    m_open = m_menu->addAction(QStringLiteral("Open"));
    m_open->setObjectName(QStringLiteral("miOpen"));
    connect(m_open, &QAction::triggered, this, [this] {
        if (TLeafInfo* leaf = focusedLeaf())
            Q_EMIT OpenLeafRequested(leaf);
    });
    m_properties = m_menu->addAction(QStringLiteral("Properties..."));
    m_properties->setObjectName(QStringLiteral("miProperties"));
    m_properties->setIcon(MenuIcons::Image(MenuImage::Properties));
    connect(m_properties, &QAction::triggered, this, [this] {
        const TVirtualNode* node = m_model->NodeOf(m_view->currentIndex());
        // The node supplies the record to emit, and focusedLeaf() limits the action to documents,
        // matching what TreeMenu enables.
        if (node && focusedLeaf())
            Q_EMIT PropertiesRequested(&node->Data());
    });
    m_menu->addSeparator();
    QAction* expand = m_menu->addAction(QStringLiteral("Expand All"));
    expand->setObjectName(QStringLiteral("miExpandAll"));
    connect(expand, &QAction::triggered, this, [this] { m_tree.FullExpand(); });
    QAction* collapse = m_menu->addAction(QStringLiteral("Collapse All"));
    collapse->setObjectName(QStringLiteral("miCollapseAll"));
    connect(collapse, &QAction::triggered, this, [this] { m_tree.FullCollapse(); });
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &TFrmReferrencedSF::showPopup);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    // OK hides instead of closing with a result, so the dialog and its tree stay alive to be shown
    // again.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::hide);
    layout->addWidget(buttons);
    resize(640, 480);
}

// Qt deletes child objects only in ~QDialog, which runs after members such as m_tree are gone;
// deleting view and model here ends them while the tree they were built on still exists.
TFrmReferrencedSF::~TFrmReferrencedSF() {
    delete m_view;
    delete m_model;
}

void TFrmReferrencedSF::AddLeafInfoToLV() {
    // The root is opened first, then the returned node's subtree is expanded and the node made
    // current and scrolled into view.
    TVirtualNode* focus = BuildReferencedFilesTree(m_tree, m_parse, ALeafList, DisplayInfo, fromTag);
    if (TVirtualNode* root = m_tree.GetFirst())
        m_tree.SetExpanded(root, true);
    m_tree.FullExpand(focus);
    FocusNode(focus);
}

TLeafInfo* TFrmReferrencedSF::focusedLeaf() const {
    const TVirtualNode* node = m_model->NodeOf(m_view->currentIndex());
    // Null when nothing is current, the current node is not a leaf, or the leaf has no record.
    return node && node->Data().NodeType == ntLeaf ? node->Data().LeafInfo : nullptr;
}

void TFrmReferrencedSF::FocusNode(TVirtualNode* node) {
    const QModelIndex index = m_model->IndexOf(node);
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index);
}

void TFrmReferrencedSF::showEvent(QShowEvent* event) {
    // Reapplied on every show, so a language changed while hidden takes effect the next time the
    // dialog appears.
    ChangeFormDisplayStrings(this, DmLang());
    ApplyWindowLayout(this, DmLang().ApplicationLanguage);
    QDialog::showEvent(event);
}

QMenu* TFrmReferrencedSF::TreeMenu() {
    const bool leaf = focusedLeaf() != nullptr;
    m_open->setEnabled(leaf);
    m_properties->setEnabled(leaf);
    return m_menu;
}

void TFrmReferrencedSF::showPopup(const QPoint& pos) {
    // customContextMenuRequested gives pos in viewport coordinates, hence the mapping through the
    // viewport.
    TreeMenu()->exec(m_view->viewport()->mapToGlobal(pos));
}
