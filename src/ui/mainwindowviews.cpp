// The main window's folder views, revisions window, view-switch button and lifecycle-mode text:
// the wiring between those windows and the rest of the main window.

#include "ui/mainwindow.h"

#include "app/langmodule.h"
#include "model/dmparse.h"
#include "nav/revisions.h"
#include "ui/activity/activityview.h"
#include "ui/docs/documentarea.h"
#include "ui/filters/filtercontroller.h"
#include "ui/folder/folderviews.h"
#include "ui/nav/menuicons.h"
#include "ui/nav/treepopup.h"
#include "ui/navtree.h"
#include "ui/revisions/submissionhistory.h"
#include "ui/nav/treemodel.h"
#include "ui/study/studypage.h"
#include "study/studyview.h"
#include "nav/popuprules.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>

// Builds the folder and NeeS views on their pages and routes their open requests to the document
// area. It reads m_docArea, m_filterController and m_menus, so those must exist before it runs. It
// then adds the contents tab's view-switch button.
void TFrmMain::buildFolderViews() {
    m_folders = new TFolderViews(page("tsFolderView"), page("tsNeeS"), this);
    connect(m_folders, &TFolderViews::OpenFileRequested, m_docArea, &TDocumentArea::OpenFile);
    connect(m_folders, &TFolderViews::OpenOutsideRequested, m_docArea, &TDocumentArea::OpenOutside);
    // Menu item i opens TNeeSToc(i), so the order of NeeSItems must follow the order of that
    // enum's values.
    for (size_t i = 0; i < m_menus.NeeSItems.size(); ++i)
        connect(m_menus.NeeSItems[i], &QAction::triggered, this, [this, i] { m_folders->OpenToc(TNeeSToc(i)); });

    // The contents tab's view-switch button sits on its filter toolbar, as the activity tab's does.
    QToolBar* bar = m_filterController->ToolBar(page("tsTOC"));
    // The separator keeps the switch apart from the filter buttons. The action starts with no text
    // and hidden, and updateViewSwitchButton fills in its text.
    bar->addSeparator();
    m_tocSwitch = bar->addAction(QString());
    m_tocSwitch->setObjectName(QStringLiteral("tbnCumulativeView"));
    m_tocSwitch->setCheckable(true);
    m_tocSwitch->setVisible(false);
    // Each click flips the view: cumulative goes to current, and anything else goes to cumulative.
    connect(m_tocSwitch, &QAction::triggered, this,
            [this] { SetTOCViewType(TOCViewType() == vtCumulativeView ? vtCurrentView : vtCumulativeView); });
    // Gives the new button its text, check state and icon for the view type already set.
    updateViewSwitchButton();
}

// Can be called before buildFolderViews has created the button; until then it does nothing.
void TFrmMain::updateViewSwitchButton() {
    if (!m_tocSwitch)
        return;
    const bool cumulative = TOCViewType() == vtCumulativeView;
    // The text names the view a click switches to: in the cumulative view it reads "Switch to
    // Current View". The English fallback is used when the language has no such key.
    const QString text = LangStrOr(cumulative ? QStringLiteral("msg.mainunit.mi.to.current.view")
                                              : QStringLiteral("msg.mainunit.mi.to.cumulative.view"),
                                   cumulative ? QStringLiteral("Switch to Current &View")
                                              : QStringLiteral("Switch to Cu&mulative View"));
    m_tocSwitch->setText(text);
    // The tooltip drops the mnemonic marker, so "Switch to Cu&mulative View" becomes "Switch to
    // Cumulative View".
    m_tocSwitch->setToolTip(QString(text).remove(QLatin1Char('&')));
    // Down in the cumulative view, up in the current view.
    m_tocSwitch->setChecked(cumulative);
    m_tocSwitch->setIcon(MenuIcons::Image(cumulative ? MenuImage::ToCurrentButton : MenuImage::ToCumulativeButton));
}

// Only lmDoNotCascade shows the explicit text; every other model shows the implicit one.
void TFrmMain::showLifecycleMode() {
    m_lifecycleMode->setText(
        LifecycleModel == lmDoNotCascade
            ? LangStrOr(QStringLiteral("ectd.explicit.mode"), QStringLiteral("Explicit Lifecycle Mode"))
            : LangStrOr(QStringLiteral("ectd.implicit.mode"), QStringLiteral("Implicit Lifecycle Mode")));
}

// ---- revisions window ----

void TFrmMain::buildRevisionsWindow() {
    // Needs DmParse, the trees, m_activity, m_study and m_treePopup to be built first, because the
    // lambdas below and the popup connection use them.
    m_history = new TFrmSubmissionHistory(*DmParse, this);
    // repaint() draws the text at once, so it appears during long work before control returns to
    // the event loop.
    m_history->ShowStatusText = [this](const QString& text) {
        m_statusText->setText(text);
        m_statusText->repaint();
    };
    // Tells the window whether a tree is still one of the main window's: contents, sequences, an
    // activity tree, or the study outline or category.
    m_history->TreeExists = [this](const TVirtualTree* tree) {
        return tree == &m_toc->Tree() || tree == &m_seq->Tree() || m_activity->TreeOf(*tree) != nullptr ||
               tree == &m_study->View().Outline() || tree == &m_study->View().Category();
    };
    // For a study tree it shows the study tab and the matching page, then scrolls to and selects
    // the node. Other trees focus the node in their navigation tree.
    connect(m_history, &TFrmSubmissionHistory::LocateRequested, this, [this](TVirtualTree* tree, TVirtualNode* node) {
        const bool outline = tree == &m_study->View().Outline();
        if (outline || tree == &m_study->View().Category()) {
            QTreeView* view = outline ? m_study->OutlineView() : m_study->CategoryView();
            m_leftPages->setCurrentWidget(page("tsStudyView"));
            m_study->Pages()->setCurrentWidget(view);
            const QModelIndex index = m_study->ModelOf(*tree)->IndexOf(node);
            view->scrollTo(index);
            view->setCurrentIndex(index);
            return;
        }
        // nav is nullptr for a tree that is none of these, and then nothing happens.
        TNavTree* nav = tree == &m_toc->Tree() ? m_toc : tree == &m_seq->Tree() ? m_seq : m_activity->TreeOf(*tree);
        if (nav)
            nav->FocusNode(node);
    });
    connect(m_history, &TFrmSubmissionHistory::OpenRequested, this,
            [this](TItemNodeInfo* node) { Q_EMIT OpenNodeRequested(node, true); });
    connect(m_treePopup->Action(TTreePopupItem::ViewRevisions), &QAction::triggered, this,
            [this] { ShowRevisions(m_popupTree); });
    // The lifecycle button of a leaf's properties window shows its versions here.
    ShowLeafRevisions = [this](const TLeafInfo* leaf) {
        // Ignored for a null leaf or when the loaded backbone is not an application.
        if (!leaf || DmParse->BackboneInfoManager.BackboneType != btApplication)
            return;
        m_history->ShowLifecycleListToLV(leaf, &m_toc->Tree(), DmParse->ApplicationInfo->Region);
        presentRevisions();
    };
    // While the window shows, a click in a tree or another document tab shows that document's versions.
    for (TNavTree* tree : {m_toc, m_seq})
        connect(tree, &TNavTree::FocusChanged, this, [this, tree](TVirtualNode* node) {
            if (node)
                reloadRevisions(&node->Data(), &tree->Tree());
        });
    // Uses the tree the window last listed against, falling back to the contents tree.
    connect(m_docArea, &TDocumentArea::ActiveDocumentChanged, this, [this](TItemNodeInfo* node) {
        reloadRevisions(node, m_history->myVSTTree ? m_history->myVSTTree : &m_toc->Tree());
    });
}

// Does nothing while the window is hidden, so clicks never open it. A node that is neither a leaf
// nor a study document leaves the previous list in place.
void TFrmMain::reloadRevisions(const TItemNodeInfo* node, TVirtualTree* tree) {
    if (!m_history->isVisible() || !node || DmParse->BackboneInfoManager.BackboneType != btApplication)
        return;
    const QString region = DmParse->ApplicationInfo->Region;
    if (node->NodeType == ntLeaf && node->LeafInfo)
        m_history->ShowLifecycleListToLV(node->LeafInfo, tree, region);
    else if (const TLeafInfo* linked = StudyDocumentLeaf(*node))
        m_history->ShowLifecycleListSTFToLV(linked, tree, region);
}

// Returns false with no tree, no focused node, or a node that is neither a leaf nor a linked study
// document. Otherwise it fills the window and shows it.
bool TFrmMain::ShowRevisions(TNavTree* tree) {
    TVirtualNode* node = tree ? tree->FocusedNode() : nullptr;
    if (!node)
        return false;
    const TItemNodeInfo& record = node->Data();
    const QString region = DmParse->ApplicationInfo->Region;
    if (record.NodeType == ntLeaf && record.LeafInfo)
        m_history->ShowLifecycleListToLV(record.LeafInfo, &tree->Tree(), region);
    else if (const TLeafInfo* linked = StudyDocumentLeaf(record))
        m_history->ShowLifecycleListSTFToLV(linked, &tree->Tree(), region);
    else
        return false;
    presentRevisions();
    return true;
}

// Acts like ShowRevisions but takes the record directly and only works for an application
// backbone.
void TFrmMain::ShowRevisionsInTree(const TItemNodeInfo& record, TVirtualTree* tree) {
    if (!tree || DmParse->BackboneInfoManager.BackboneType != btApplication)
        return;
    const QString region = DmParse->ApplicationInfo->Region;
    if (record.NodeType == ntLeaf && record.LeafInfo)
        m_history->ShowLifecycleListToLV(record.LeafInfo, tree, region);
    else if (const TLeafInfo* linked = StudyDocumentLeaf(record))
        m_history->ShowLifecycleListSTFToLV(linked, tree, region);
    else
        return;
    presentRevisions();
}

// The window is placed beside the navigation pane only when it is not yet visible, so a window
// already open keeps its position. The pane's rectangle is in window coordinates and is mapped to
// the screen.
void TFrmMain::presentRevisions() {
    if (!m_history->isVisible()) {
        const QRect pane(m_leftPane->mapTo(this, QPoint(0, 0)), m_leftPane->size());
        m_history->move(mapToGlobal(TFrmSubmissionHistory::PlaceBeside(pane, width(), m_history->width())));
    }
    m_history->show();
    m_history->raise();
    // Keys (Esc) go to the window in front.
    m_history->activateWindow();
    // Clears the progress text that ShowStatusText left while the list was filled.
    m_statusText->clear();
}
