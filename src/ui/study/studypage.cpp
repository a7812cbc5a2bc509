/*
 * Builds the navigation pane's study page, where a bottom tab bar switches between an outline tree
 * view and a category tree view over the two trees of one TStudyView, with a label above them that
 * explains an empty result. Build fills the outline from the table of contents. The category tree
 * is built only when its tab is first shown. A nested TSourceWatch clears the page when
 * table-of-contents nodes it points at are removed, and waits on a timer while events are being
 * let through inside a build or load. Double-clicks and popup items do no work here: they emit
 * signals carrying the node, and the main window acts on them.
 */
#include "ui/study/studypage.h"

#include "app/langmodule.h"
#include "model/dmparse.h"
#include "model/regions.h"
#include "study/studytext.h"
#include "ui/app/formstrings.h"
#include "ui/app/messages.h"
#include "ui/app/treeicons.h"
#include "ui/nav/treemodel.h"
#include "ui/study/studydialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <cstdio>

// The study view is created in the initializer list because makeView below reads its Outline and
// Category trees. The empty label stays hidden until updateEmptyLabel finds a view that was built
// and came out empty.
TStudyPage::TStudyPage(TDmParse& parse, TNodeDisplayState& state, const TConfigItem* config, QWidget* parent)
    : QWidget(parent), m_parse(parse), m_state(state), m_config(config),
      m_view(std::make_unique<TStudyView>(parse, config)) {
    setObjectName(QStringLiteral("StudyPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_emptyLabel = new QLabel(this);
    m_emptyLabel->setObjectName(QStringLiteral("lblStudyViewEmpty"));
    m_emptyLabel->setWordWrap(true);
    m_emptyLabel->setMargin(8);
    m_emptyLabel->hide();
    layout->addWidget(m_emptyLabel);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pcStudyView"));
    m_pages->setTabPosition(QTabWidget::South);
    layout->addWidget(m_pages);
    m_outlineView = makeView(m_view->Outline(), QStringLiteral("VSTSTF"), m_outlineModel);
    m_categoryView = makeView(m_view->Category(), QStringLiteral("VSTCategory"), m_categoryModel);
    // The outline is tab 0 and the category view is tab 1. ActiveTree, ActiveView and pageChanged
    // treat currentIndex() == 1 as the category view, so this order must be kept.
    m_pages->addTab(m_outlineView, QString());
    m_pages->addTab(m_categoryView, QString());
    // Runs after both tabs are added, because it finds them with indexOf.
    ChangeLanguage();
    // Connected only once the tabs exist, so adding them above does not reach pageChanged.
    connect(m_pages, &QTabWidget::currentChanged, this, &TStudyPage::pageChanged);
    // The view calls this during long loads so the window keeps painting, while user input stays
    // queued. The flag is saved and restored rather than cleared. In a nested call the inner one
    // sees nested true and restores true, so only the outermost call sets it back to false.
    m_view->ProcessPendingEvents = [this] {
        const bool nested = m_inPendingEvents;
        m_inPendingEvents = true;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_inPendingEvents = nested;
    };
    // Both callbacks only re-emit as signals, and the owning window decides what the status text
    // and a loaded study lead to.
    m_view->ShowStatusText = [this](const QString& text) { Q_EMIT StatusText(text); };
    m_view->OnStudyLoaded = [this](TVirtualTree& tree, TVirtualNode* study) { Q_EMIT StudyLoaded(&tree, study); };
}

// Each tab is found by its widget rather than its position. FormStrOr gives the English caption
// when the language has no entry.
void TStudyPage::ChangeLanguage() {
    m_pages->setTabText(
        m_pages->indexOf(m_outlineView),
        FormStrOr(QStringLiteral("FrmMain"), QStringLiteral("tsStudyOutline"), QStringLiteral("Outline View")));
    m_pages->setTabText(
        m_pages->indexOf(m_categoryView),
        FormStrOr(QStringLiteral("FrmMain"), QStringLiteral("tsStudyCategory"), QStringLiteral("Category View")));
    // The empty-view reason is language text too, so it is refreshed here.
    updateEmptyLabel();
    // Root and group captions are looked up when a row is painted.
    m_outlineView->viewport()->update();
    m_categoryView->viewport()->update();
}

// Told of removals from the table of contents, whose leaves and sections the outline points at.
class TStudyPage::TSourceWatch final : public TVirtualTreeListener {
public:
    // Registers itself at once. m_attached records whether the destructor still has a tree to
    // unregister from.
    TSourceWatch(TStudyPage& page, TVirtualTree& toc) : m_page(page), m_toc(toc) { toc.AddListener(this); }
    ~TSourceWatch() override {
        if (m_attached)
            m_toc.RemoveListener(this);
    }
    // Only a removed child that is a real node drops the page. For example, a range first = 0,
    // last = 0 holding just the loading placeholder leaves it alone.
    void ChildrenAboutToBeRemoved(TVirtualNode* parent, int first, int last) override {
        // Filling a node only drops its loading placeholder.
        for (int i = first; i <= last; ++i)
            if (!parent->Child(i)->IsLoadingPlaceholder()) {
                dropPage();
                return;
            }
    }
    void AboutToBeCleared() override { dropPage(); }
    // The tree is going away, so the destructor must not call RemoveListener on it.
    void TreeAboutToBeDestroyed() override {
        dropPage();
        m_attached = false;
    }

private:
    // Removals during the page's own build are ignored, and so are removals when the view is
    // already empty and there is nothing to drop.
    void dropPage() {
        if (m_page.m_building || m_page.m_view->IsEmpty())
            return;
        // Events let through while a study loads must not free the node being filled: the page
        // goes once the load is over.
        if (m_page.m_inPendingEvents) {
            m_page.dropWhenIdle();
            return;
        }
        // No events are being let through, so the trees are cleared at once.
        m_page.Invalidate();
    }
    TStudyPage& m_page;
    TVirtualTree& m_toc;
    bool m_attached = true;
};

// m_dropPending keeps at most one timer waiting, however many removals arrive. When it fires, a
// load that is still letting events through reschedules another 50 ms wait. Otherwise the page is
// invalidated, unless a build has started or the view was emptied in the meantime. The timer has
// this page as its context, so it does not fire after the page is destroyed.
void TStudyPage::dropWhenIdle() {
    if (m_dropPending)
        return;
    m_dropPending = true;
    QTimer::singleShot(50, this, [this] {
        m_dropPending = false;
        if (m_inPendingEvents)
            dropWhenIdle();
        else if (!m_building && !m_view->IsEmpty())
            Invalidate();
    });
}

// A second call replaces the watch. The old watch's destructor unregisters it from its own tree.
void TStudyPage::WatchTableOfContents(TVirtualTree& toc) {
    m_watch = std::make_unique<TSourceWatch>(*this, toc);
}

// The watch goes first so that no listener call reaches a page that is half torn down. The models
// were created without a parent, so the page deletes them itself.
TStudyPage::~TStudyPage() {
    m_watch.reset();
    // Views and models go before the trees they show.
    delete m_outlineView;
    delete m_categoryView;
    delete m_outlineModel;
    delete m_categoryModel;
}

// The model has no Qt parent, and the destructor deletes it through the member that model refers
// to. The display functions read m_state when a row is painted, so a change of view type or
// language shows on the next repaint without rebuilding the model.
QTreeView* TStudyPage::makeView(TVirtualTree& tree, const QString& name, TTreeModel*& model) {
    model = new TTreeModel(&tree, nullptr);
    TNodeDisplayFunctions f;
    f.Text = [this](const TVirtualNode* n) { return GetStudyNodeText(m_state, n); };
    f.TextRuns = [this](const TVirtualNode* n) { return GetStudyTextRuns(m_state, n); };
    f.Hint = f.Text;
    // Application rows show the region image. Category rows show an open or closed folder
    // according to their expansion. Every other row takes its image from GetNodeImages.
    f.ImageIndex = [this](const TVirtualNode* n) {
        if (n->Data().NodeType == ntApplication)
            return GetRegionImageIndex(m_parse.ApplicationInfo->Region, m_parse.BackboneInfoManager.isCroatia);
        if (n->Data().NodeType == ntCategory || n->Data().NodeType == ntCategoryDetail)
            return n->IsExpanded() ? TreeIcon::FolderOpen : TreeIcon::FolderClosed;
        return GetNodeImages(m_state, n).Normal;
    };
    f.StateImageIndex = [this](const TVirtualNode* n) { return GetNodeImages(m_state, n).State; };
    model->SetDisplayFunctions(std::move(f));
    QList<QIcon> images;
    // The indexes returned by ImageIndex and StateImageIndex point into this list of the first 60
    // TreeIcons icons.
    for (int i = 0; i < 60; ++i)
        images.append(TreeIcons::Icon(i));
    model->SetImageList(images);

    auto* view = new QTreeView(this);
    view->setObjectName(name);
    view->setHeaderHidden(true);
    view->setUniformRowHeights(true);
    // Columns size to their contents. Precision 0 makes Qt measure only the rows in the visible
    // area, which keeps large trees cheap.
    view->header()->setStretchLastSection(false);
    view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->header()->setResizeContentsPrecision(0);
    auto* delegate = new TTextRunDelegate(view);
    delegate->SetConfig(m_config);
    view->setItemDelegate(delegate);
    ConnectTreeView(view, model);
    // A double-click on a spot with no node emits nothing.
    connect(view, &QTreeView::doubleClicked, this, [this, model](const QModelIndex& index) {
        if (TVirtualNode* node = model->NodeOf(index))
            Q_EMIT NodeActivated(node);
    });
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& pos) { showPopup(view, pos); });
    return view;
}

// Tab 1 is the category view, and any other index gives the outline.
TVirtualTree& TStudyPage::ActiveTree() {
    return m_pages->currentIndex() == 1 ? m_view->Category() : m_view->Outline();
}

QTreeView* TStudyPage::ActiveView() const {
    return m_pages->currentIndex() == 1 ? m_categoryView : m_outlineView;
}

// Any tree that is not the category tree gets the outline model.
TTreeModel* TStudyPage::ModelOf(const TVirtualTree& tree) const {
    return &tree == &m_view->Category() ? m_categoryModel : m_outlineModel;
}

TVirtualNode* TStudyPage::FocusedNode() const {
    QTreeView* view = ActiveView();
    return (view == m_categoryView ? m_categoryModel : m_outlineModel)->NodeOf(view->currentIndex());
}

// Setting m_needsBuild before updateEmptyLabel keeps the label hidden, because a view that is
// waiting for a build gives no reason for being empty.
void TStudyPage::Invalidate() {
    m_view->Clear();
    m_needsBuild = true;
    updateEmptyLabel();
}

// Before the first build m_needsBuild is true, so the label is hidden. After a build that finds no
// studies, the label shows StudyViewEmptyReason and becomes visible.
void TStudyPage::updateEmptyLabel() {
    // Only a view that was built and came out empty has a reason to give.
    const bool empty = !m_needsBuild && !m_building && m_view->IsEmpty();
    m_emptyLabel->setText(empty ? StudyViewEmptyReason(m_parse) : QString());
    m_emptyLabel->setVisible(empty);
}

// The unreadable list is cleared first so only this build's failures are reported. The view type
// is copied from the shared state so the outline follows the current or cumulative choice. The
// wait window lives only inside the inner block and closes at its end.
bool TStudyPage::Build(TVirtualTree& toc) {
    m_needsBuild = false;
    m_parse.ClearSTFUnreadable();
    m_view->ViewType = m_state.TOCViewType;
    {
        TFrmWait wait(window());
        if (!DialogsSuppressed())
            wait.show();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Lets the wait window and cursor paint before BuildOutline blocks the event loop.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // While m_building is set, dropPage ignores table-of-contents removals and
        // updateEmptyLabel keeps the label hidden.
        m_building = true;
        m_view->BuildOutline(toc);
        m_building = false;
        QApplication::restoreOverrideCursor();
    }
    // The first outline node is expanded and made current, so FocusedNode has a node right after a
    // build.
    if (TVirtualNode* first = m_view->Outline().GetFirst()) {
        m_view->Outline().SetExpanded(first, true);
        m_outlineView->setCurrentIndex(m_outlineModel->IndexOf(first));
    }
    // Only index 1 builds anything in pageChanged, so switching back to the outline here adds no
    // work.
    m_pages->setCurrentIndex(0);
    updateEmptyLabel();
    // With dialogs suppressed, each unreadable line goes to stderr. Otherwise the lines are shown
    // in a modal dialog.
    if (!m_parse.STFFileNameList.isEmpty()) {
        if (DialogsSuppressed()) {
            for (const QString& f : m_parse.STFUnreadableLines())
                std::fprintf(stderr, "Parsing STF Error: %s\n", qPrintable(f));
        } else {
            TFrmSTFFileNameList dialog(m_parse.STFUnreadableLines(), window());
            dialog.exec();
        }
    }
    return !m_view->IsEmpty();
}

// When tab 1 is shown, the category tree is empty and the study view has content, the category
// tree is built once. Its TotalCount is then above 0, so later switches skip the build until the
// view is cleared.
void TStudyPage::pageChanged() {
    // The category view is built the first time it is shown.
    if (m_pages->currentIndex() == 1 && m_view->Category().TotalCount() == 0 && !m_view->IsEmpty()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_view->BuildCategoryView();
        QApplication::restoreOverrideCursor();
        if (TVirtualNode* first = m_view->Category().GetFirst())
            m_view->Category().SetExpanded(first, true);
    }
}

// A right-click on empty space opens nothing. The clicked row is made current so FocusedNode and
// the commands agree on which row is meant.
void TStudyPage::showPopup(QTreeView* view, const QPoint& pos) {
    TTreeModel* model = view == m_categoryView ? m_categoryModel : m_outlineModel;
    TVirtualNode* node = model->NodeOf(view->indexAt(pos));
    if (!node)
        return;
    view->setCurrentIndex(model->IndexOf(node));
    // The menu is modal and lives until exec returns, so its actions' slots run while the node
    // pointer they captured is still the row that was clicked.
    MakePopup(view == m_outlineView, node)->exec(view->viewport()->mapToGlobal(pos));
}

// Each item gets its caption from the FrmMain form strings, with the English text as fallback, and
// its object name is the lookup key. Every slot captures the node, so the menu is meant to be
// built for one popup and then thrown away.
std::unique_ptr<QMenu> TStudyPage::MakePopup(bool outline, TVirtualNode* node) {
    const TNodeType type = node->Data().NodeType;
    const bool document = type == ntLeaf || type == ntSTFLeaf;
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(outline ? QStringLiteral("pmStudyOutline") : QStringLiteral("pmStudyCategory"));
    QMenu* m = menu.get();
    const auto item = [m](const char* name, const QString& caption, bool enabled) {
        QAction* a = m->addAction(FormStrOr(QStringLiteral("FrmMain"), QLatin1String(name), caption));
        a->setObjectName(QLatin1String(name));
        a->setEnabled(enabled);
        return a;
    };
    QAction* open = outline ? item("miSTFOpen", QStringLiteral("Open"), true)
                            : item("miSTFCategoryOpen", QStringLiteral("&Open"), true);
    // Enables Open only for documents and composite sections, overriding the true passed to item.
    open->setEnabled(document || type == ntSTFCompositeSection);
    connect(open, &QAction::triggered, this, [this, node] { Q_EMIT NodeActivated(node); });
    QAction* external = item("miSTFOpenInNewWindow", QStringLiteral("Open in New Window"), document);
    connect(external, &QAction::triggered, this, [this, node] { Q_EMIT OpenExternallyRequested(node); });
    TVirtualTree* shown = outline ? &m_view->Outline() : &m_view->Category();
    // The helper captures item by reference, so it may only be called while MakePopup runs. It
    // emits CommandRequested with the tree the menu was opened on.
    const auto command = [this, &item, shown, node](const char* name, const char* caption, TStudyCommand which,
                                                    bool enabled) {
        QAction* a = item(name, QString::fromUtf8(caption), enabled);
        connect(a, &QAction::triggered, this,
                [this, which, shown, node] { Q_EMIT CommandRequested(which, shown, node); });
        return a;
    };
    command("miSTFViewRevisions", "&View Revisions", TStudyCommand::ViewRevisions, type == ntSTFLeaf);
    if (outline) {
        QAction* xref = item("miSTFCrossReferences", QStringLiteral("View Cross-references"), document);
        connect(xref, &QAction::triggered, this, [this, node] { Q_EMIT CrossReferencesRequested(node); });
        // The caption names the other view type. In the cumulative view it offers "Switch to
        // Current View", and otherwise "Switch to Cumulative View".
        const bool cumulative = m_state.TOCViewType == vtCumulativeView;
        QAction* switchView = m->addAction(LangStrOr(cumulative ? QStringLiteral("msg.mainunit.mi.to.current.view")
                                                                : QStringLiteral("msg.mainunit.mi.to.cumulative.view"),
                                                     cumulative ? QStringLiteral("Switch to Current &View")
                                                                : QStringLiteral("Switch to Cu&mulative View")));
        switchView->setObjectName(QStringLiteral("miSTFSwitchView"));
        connect(switchView, &QAction::triggered, this, [this] { Q_EMIT SwitchViewTypeRequested(); });
        // The tracking table covers whole EU and Swiss applications.
        const QString region = m_parse.ApplicationInfo ? m_parse.ApplicationInfo->Region : QString();
        if (region == Regions::EU || region == Regions::CH)
            command("miSTFTrackingTable", "&Tracking Table", TStudyCommand::TrackingTable, true);
    }
    m->addSeparator();
    connect(item("miSTFExpandAll", QStringLiteral("Expand All"), true), &QAction::triggered, this, [shown, node] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        shown->FullExpand(node);
        QApplication::restoreOverrideCursor();
    });
    connect(item("miSTFCollapseAll", QStringLiteral("Collapse All"), true), &QAction::triggered, this,
            [shown, node] { shown->FullCollapse(node); });
    m->addSeparator();
    QAction* print = item("miSTFAddToPrintJob", QStringLiteral("Add To Print &Job"), document);
    connect(print, &QAction::triggered, this, [this, node] { Q_EMIT AddToPrintJobRequested(node); });
    QAction* bookmark = item("miSTFAddToBookmarks", QStringLiteral("Add To &Bookmarks"), document);
    connect(bookmark, &QAction::triggered, this, [this, node] { Q_EMIT AddToBookmarksRequested(node); });
    // Copy Link is enabled only when the row has a leaf with a non-empty url, and the slot copies
    // that url.
    const TLeafInfo* leaf = RowLeaf(node->Data());
    QAction* copy = item("miSTFCopyLink", QStringLiteral("Copy Link"), leaf && !leaf->url.isEmpty());
    connect(copy, &QAction::triggered, this, [leaf] { QGuiApplication::clipboard()->setText(leaf->url); });
    // Verifying from the outline is not offered; the category view verifies one document.
    if (!outline)
        command("miSTFVerifyChecksum", "&Verify Checksum", TStudyCommand::VerifyChecksum, type == ntSTFLeaf);
    m->addSeparator();
    // Studies appears only in the outline's popup. Properties appears in both popups and is
    // enabled for the same rows as Open.
    if (outline)
        command("miSTFStudies", "Studies...", TStudyCommand::Studies, true);
    command("miSTFProperties", "&Properties", TStudyCommand::Properties, document || type == ntSTFCompositeSection);
    return menu;
}
