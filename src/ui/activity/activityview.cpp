/*
 * Builds the regulatory activity tab. A stacked widget shows either an explanatory label or a bar
 * of groups, each group a checkable caption button over a body that holds a TNavTree. OpenActivity
 * asks the TActivityList for a sequence's activity; when the activity is new, addGroup builds a
 * group with its own copy of the display state and its own lifecycle index. m_groups follows the
 * order of m_list.Groups, and handlers look groups up by tag because indices shift on removal.
 * Each tree refers to its group's state and its activity's application, so every removal deletes
 * the body before the group and the activity.
 */
#include "ui/activity/activityview.h"

#include "app/langmodule.h"
#include "model/dmparse.h"
#include "model/lifecyclestatus.h"
#include "ui/app/formstrings.h"
#include "ui/nav/menuicons.h"
#include "ui/nav/treepopup.h"
#include "ui/navtree.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

// Everything one activity group owns. Body is a raw pointer that is deleted by hand before a
// TGroup is released, so the tree never outlives State or Lifecycle.
struct TActivityView::TGroup {
    // The activity's tag from TActivityList. The caption's click and menu handlers find the group
    // by this tag rather than by index, because indices change when an earlier group is removed.
    int Tag = 0;
    QToolButton* Caption = nullptr;
    QWidget* Body = nullptr; // holds the tree; deleting it deletes the tree
    // The versions of the activity's documents among its own sequences: a document a later
    // sequence outside the activity replaced is still in force here.
    std::unique_ptr<TLifecycleIndex> Lifecycle;
    // The tree's own view type and lifecycle; it must outlive the tree.
    std::unique_ptr<TNodeDisplayState> State;
    // Owned by Body through Qt parenting; this pointer only gives access to it.
    TNavTree* Tree = nullptr;
};

// Sets up two stack pages, the explanatory label first and the group bar second, and shows the
// label until an activity opens. The switch action starts disabled because updateSwitchCommand
// finds no open group.
TActivityView::TActivityView(TDmParse& parse, const TNodeDisplayState& state, const TConfigItem* config,
                             QWidget* parent)
    : QWidget(parent), m_parse(parse), m_state(state), m_config(config) {
    setObjectName(QStringLiteral("RegActivityView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);

    m_defaultText = new QLabel(m_stack);
    m_defaultText->setObjectName(QStringLiteral("MMDefaultAV"));
    m_defaultText->setWordWrap(true);
    m_defaultText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_defaultText->setMargin(8);
    m_defaultText->setText(
        QStringLiteral("A regulatory activity is a set of related sequences that together form one unit of approval, "
                       "such as an initial application and all its amendments.\n\n"
                       "To see one, right-click a sequence in the \"Sequences\" tab and choose \"Regulatory Activity "
                       "View\". The activity then appears here as a group whose table of contents is built from its "
                       "sequences only."));
    m_stack->addWidget(m_defaultText);

    m_bar = new QWidget(m_stack);
    m_bar->setObjectName(QStringLiteral("RzGroupBarAV"));
    // Captions and bodies stack from top to bottom with one pixel between them; addGroup inserts
    // each pair just above the filler.
    m_barLayout = new QVBoxLayout(m_bar);
    m_barLayout->setContentsMargins(0, 0, 0, 0);
    m_barLayout->setSpacing(1);
    // Keeps the captions together at the top while every group is closed.
    m_filler = new QWidget(m_bar);
    m_filler->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_barLayout->addWidget(m_filler, 1);
    m_stack->addWidget(m_bar);
    m_stack->setCurrentWidget(m_defaultText);

    // A single action shared by every group tree's popup. It is checked while the open group shows
    // the cumulative view.
    m_switch = new QAction(this);
    m_switch->setObjectName(QStringLiteral("tbnAVCV"));
    m_switch->setCheckable(true);
    connect(m_switch, &QAction::triggered, this, [this] { SwitchView(); });
    m_captionMenu = new QMenu(this);
    m_captionMenu->setObjectName(QStringLiteral("pmAVGroup"));
    // The caption menu's only entry. It removes the group whose tag showCaptionMenu stored in
    // m_currentGroupIndex.
    m_remove = m_captionMenu->addAction(QStringLiteral("&Remove from Regulatory Activity View"));
    m_remove->setObjectName(QStringLiteral("miRemoveFromAV"));
    connect(m_remove, &QAction::triggered, this, [this] { RemoveGroup(m_currentGroupIndex); });
    updateSwitchCommand();
}

// The tree lives under Body. Without this loop, the QWidget base would delete the tree only after
// m_groups, and with it each group's State and Lifecycle, had already been destroyed.
TActivityView::~TActivityView() {
    // The trees point at the activities' applications and their display states: they go first.
    for (auto& g : m_groups)
        delete g->Body;
}

// s is recorded before the lookup, so ReBuildActivityView can rebuild from it even when Open
// returns a negative index, which leaves the view unchanged. For a new activity, addGroup appends
// the group and its first node is focused. An existing activity's group is only reopened, which
// keeps its view type and expansion.
void TActivityView::OpenActivity(TSubmissionInfo* s) {
    if (!s || !m_parse.ApplicationInfo)
        return;
    m_avSubmission = s;
    bool created = false;
    const int index = m_list.Open(*m_parse.ApplicationInfo, *s, &created);
    if (index < 0)
        return;
    if (created)
        addGroup(m_list.Groups[size_t(index)]);
    m_stack->setCurrentWidget(m_bar);
    SetOpenGroup(index);
    if (created) {
        // A new activity opens with its view root filled and expanded.
        m_groups[size_t(index)]->Tree->FocusFirstNode();
    }
}

void TActivityView::addGroup(const TActivity& activity) {
    auto g = std::make_unique<TGroup>();
    g->Tag = activity.Tag;
    g->Lifecycle = std::make_unique<TLifecycleIndex>(*activity.App, true);
    // The group starts from a copy of the shared display state and overrides only the view type
    // and lifecycle, so switching one group's view leaves other groups and m_state unchanged.
    g->State = std::make_unique<TNodeDisplayState>(m_state);
    g->State->TOCViewType = vtCurrentView;
    g->State->Lifecycle = g->Lifecycle.get();
    // A new group opens in current view, so the switch command's caption follows it.
    m_viewType = vtCurrentView;

    const int tag = activity.Tag;
    g->Caption = new QToolButton(m_bar);
    g->Caption->setObjectName(QStringLiteral("AVGroupCaption"));
    g->Caption->setText(activity.Title);
    g->Caption->setToolTip(activity.Hint);
    g->Caption->setCheckable(true);
    g->Caption->setToolButtonStyle(Qt::ToolButtonTextOnly);
    g->Caption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    g->Caption->setContextMenuPolicy(Qt::CustomContextMenu);
    // The handler captures the tag rather than the index and looks up the index at click time.
    connect(g->Caption, &QToolButton::clicked, this, [this, tag] {
        const int index = m_list.IndexOfTag(tag);
        // A click on the open group's caption closes it; on another, opens that one instead.
        SetOpenGroup(index == OpenGroup() ? -1 : index);
    });
    QToolButton* caption = g->Caption;
    // The menu appears at the click point converted to screen coordinates, and the tag is
    // remembered for the Remove entry.
    connect(caption, &QWidget::customContextMenuRequested, this,
            [this, tag, caption](const QPoint& pos) { showCaptionMenu(tag, caption->mapToGlobal(pos)); });

    g->Body = new QWidget(m_bar);
    auto* bodyLayout = new QVBoxLayout(g->Body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    // The tree reads *g->State. Because State is held by a unique_ptr, its address stays fixed
    // after the TGroup moves into m_groups.
    g->Tree =
        new TNavTree(m_parse, TPopulatedTree::TableOfContents, *g->State, m_config, QStringLiteral("VSTAV"), g->Body);
    bodyLayout->addWidget(g->Tree->View());
    TNavTree* tree = g->Tree;
    const TNodeDisplayState* st = g->State.get();
    const QString hint = activity.Hint;
    // The root caption reads the view type on every call, so after SwitchView the same tree shows
    // the cumulative or current wording. %s takes the activity's hint, e.g. hint "X" gives
    // "Regulatory Activity X - Current View".
    tree->ViewRootText = [st, hint](const TVirtualNode*) {
        const bool cumulative = st->TOCViewType == vtCumulativeView;
        return FormatMessage(
            LangStrOr(cumulative ? QStringLiteral("ectd.av.cumulative.view") : QStringLiteral("ectd.av.current.view"),
                      cumulative ? QStringLiteral("Regulatory Activity %s - Cumulative View")
                                 : QStringLiteral("Regulatory Activity %s - Current View")),
            {hint});
    };
    // Passes the tree along so the owner knows which group's node was filled; does nothing while
    // OnFilled is unset.
    tree->OnFilled = [this, tree](TVirtualNode* node) {
        if (OnFilled)
            OnFilled(tree, node);
    };
    connect(tree, &TNavTree::NodeActivated, this, &TActivityView::NodeActivated);
    connect(tree, &TNavTree::StatusText, this, &TActivityView::StatusText);
    connect(tree, &TNavTree::PopupRequested, this,
            [this, tree](TVirtualNode* node, const QPoint& pos) { showTreePopup(tree, node, pos); });

    // Before the filler, which stays last.
    m_barLayout->insertWidget(m_barLayout->count() - 1, g->Caption);
    // With stretch 1, the one visible body takes the free height; hidden bodies take none.
    m_barLayout->insertWidget(m_barLayout->count() - 1, g->Body, 1);
    // The root is added and the tree refreshed before the group joins m_groups, so the tree
    // already has nodes when OpenActivity focuses it.
    tree->Populator().AddActivityRoot(activity.App.get());
    tree->Refresh();
    m_groups.push_back(std::move(g));
}

// Read from the captions' checked state: the first checked caption wins, and -1 means none is
// checked.
int TActivityView::OpenGroup() const {
    for (size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i]->Caption->isChecked())
            return int(i);
    return -1;
}

// Any index outside the groups, such as -1, closes every group and shows the filler so the
// captions stay at the top. For a valid index, m_viewType takes that group's view type before the
// command is updated, and OnGroupOpened runs last, once the body is visible.
void TActivityView::SetOpenGroup(int index) {
    for (size_t i = 0; i < m_groups.size(); ++i) {
        m_groups[i]->Caption->setChecked(int(i) == index);
        m_groups[i]->Body->setVisible(int(i) == index);
    }
    m_filler->setVisible(index < 0 || index >= int(m_groups.size()));
    if (index < 0 || index >= int(m_groups.size())) {
        updateSwitchCommand();
        return;
    }
    TGroup& g = *m_groups[size_t(index)];
    m_viewType = g.State->TOCViewType;
    updateSwitchCommand();
    if (OnGroupOpened)
        OnGroupOpened(g.Tree);
}

// An index out of range gives -1 here and nullptr from Tree and CaptionButton, so OpenTree returns
// nullptr when no group is open.
int TActivityView::GroupTag(int index) const {
    return index >= 0 && index < int(m_groups.size()) ? m_groups[size_t(index)]->Tag : -1;
}

TNavTree* TActivityView::Tree(int index) const {
    return index >= 0 && index < int(m_groups.size()) ? m_groups[size_t(index)]->Tree : nullptr;
}

QToolButton* TActivityView::CaptionButton(int index) const {
    return index >= 0 && index < int(m_groups.size()) ? m_groups[size_t(index)]->Caption : nullptr;
}

TNavTree* TActivityView::OpenTree() const {
    return Tree(OpenGroup());
}

// Matches by the address of the underlying TVirtualTree, so only that exact tree object finds its
// group.
TNavTree* TActivityView::TreeOf(const TVirtualTree& tree) const {
    for (const auto& g : m_groups)
        if (&g->Tree->Tree() == &tree)
            return g->Tree;
    return nullptr;
}

QWidget* TActivityView::DefaultText() const {
    return m_defaultText;
}

bool TActivityView::ShowsDefaultText() const {
    return m_stack->currentWidget() == m_defaultText;
}

void TActivityView::showCaptionMenu(int tag, const QPoint& globalPos) {
    // The value stored is the tag. popup returns at once, and the Remove entry reads the tag
    // later.
    m_currentGroupIndex = tag;
    m_captionMenu->popup(globalPos);
}

void TActivityView::showTreePopup(TNavTree* tree, TVirtualNode* node, const QPoint& globalPos) {
    // exec blocks until the menu closes; the temporary unique_ptr then deletes the menu.
    MakeTreePopup(tree, node)->exec(globalPos);
}

std::unique_ptr<QMenu> TActivityView::MakeTreePopup(TNavTree* tree, TVirtualNode* node) {
    using A = TActivityPopupItem;
    // Either callback may be unset; the && guards then pass false for section-only and for
    // verifying.
    const TActivityPopupState state =
        ComputeActivityPopup(node, SectionOnly && SectionOnly(tree), IsVerifying && IsVerifying());
    auto popup = std::make_unique<QMenu>(this);
    popup->setObjectName(QStringLiteral("PMActivityView"));
    struct TItem {
        A Item;
        const char* Name;
        const char* Caption;
        bool SeparatorBefore;
    };
    // Table order is menu order. A separator is added only after an earlier visible item, so the
    // popup never starts with one.
    static const TItem items[] = {
        {A::Open, "miAVOpen", "&Open", false},
        {A::OpenInNewWindow, "miAVOpenInNewWindow", "Open in &New Window", false},
        {A::Lifecycle, "miAVLifecycle", "&Lifecycle", true},
        {A::CopyLink, "miAVCopyLink", "&Copy Link", false},
        {A::Properties, "miAVProperties", "&Properties...", false},
        {A::AddToPrintJob, "miAVAddToPrintJob", "Add to Print Job", true},
        {A::AddToBookmarks, "miAVAddToBookmarks", "Add to Bookmarks", false},
        {A::VerifyChecksum, "miAVVerifyChecksum", "Verify Checksum", false},
        {A::ExpandAll, "miAVExpandAll", "&Expand All", true},
        {A::CollapseAll, "miAVCollapseAll", "Co&llapse All", false},
        {A::ViewSectionOnly, "miAVViewSectionOnly", "&View this section only", false},
    };
    for (const TItem& item : items) {
        const TMenuItemState& st = state[item.Item];
        if (!st.Visible)
            continue;
        if (item.SeparatorBefore && !popup->actions().isEmpty())
            popup->addSeparator();
        // The caption comes from the main form's language strings under the item's object name, or
        // else from the English fallback.
        QAction* a = popup->addAction(
            FormStrOr(QStringLiteral("FrmMain"), QLatin1String(item.Name), QString::fromUtf8(item.Caption)));
        a->setObjectName(QLatin1String(item.Name));
        ApplyMenuItemState(a, st);
        if (item.Item == A::ExpandAll || item.Item == A::CollapseAll)
            a->setIcon(MenuIcons::Command(item.Item == A::ExpandAll ? QStringLiteral("expand-all")
                                                                     : QStringLiteral("collapse-all")));
        const A command = item.Item;
        // Every command except Open focuses node first, so the tree commands and OnCommand act on
        // the right-clicked node; Open only emits NodeActivated. Unhandled commands do nothing
        // while OnCommand is unset, and ViewSectionOnly does nothing while ToggleSectionOnly is
        // unset.
        connect(a, &QAction::triggered, this, [this, tree, node, command] {
            switch (command) {
            case A::Open:
                Q_EMIT NodeActivated(node);
                break;
            case A::ExpandAll:
                tree->FocusNode(node);
                tree->ExpandAll();
                break;
            case A::CollapseAll:
                tree->FocusNode(node);
                tree->CollapseAll();
                break;
            case A::ViewSectionOnly:
                if (ToggleSectionOnly) {
                    tree->FocusNode(node);
                    ToggleSectionOnly(tree);
                }
                break;
            default:
                tree->FocusNode(node);
                if (OnCommand)
                    OnCommand(command, tree, node);
                break;
            }
        });
    }
    if (state[A::SwitchView].Visible) {
        popup->addSeparator();
        // The shared switch action is added, not created, so deleting the popup does not delete
        // it.
        popup->addAction(m_switch);
    }
    return popup;
}

void TActivityView::RemoveGroup(int tag) {
    // An unknown tag is ignored.
    const int index = m_list.IndexOfTag(tag);
    if (index < 0)
        return;
    // The group is moved out before the erase, so it stays alive for the deletions below while
    // m_groups already lacks it.
    std::unique_ptr<TGroup> g = std::move(m_groups[size_t(index)]);
    m_groups.erase(m_groups.begin() + index);
    // The tree goes before the activity whose application its nodes point at. The caption may be
    // the sender of the popup that got here, so it goes once control is back in the event loop.
    delete g->Body;
    g->Caption->hide();
    g->Caption->deleteLater();
    // Frees State and Lifecycle, now that the tree that read them is gone.
    g.reset();
    m_list.Remove(tag);
    // With no group left, the label returns and the stored tag and view type go back to their
    // initial values.
    if (m_groups.empty()) {
        m_stack->setCurrentWidget(m_defaultText);
        m_currentGroupIndex = 0;
        m_viewType = vtCurrentView;
    }
    // Re-syncs bodies, filler and the switch command. If the removed group was the open one, no
    // caption is checked and every group ends closed.
    SetOpenGroup(OpenGroup());
}

// The activity containing m_avSubmission is removed and opened again from that sequence. The loop
// returns right after RemoveGroup because that call changes m_list.Groups while it is being
// iterated. If no activity holds the sequence, it is simply opened.
void TActivityView::ReBuildActivityView() {
    if (!m_avSubmission)
        return;
    // The group that holds the sequence last chosen is built anew; the others stay as they are.
    for (const TActivity& a : m_list.Groups)
        for (const TSubmissionInfo* m : a.Members)
            if (m == m_avSubmission) {
                RemoveGroup(a.Tag);
                OpenActivity(m_avSubmission);
                return;
            }
    OpenActivity(m_avSubmission);
}

void TActivityView::SwitchView() {
    const int index = OpenGroup();
    // With no open group, the command is only refreshed, which leaves it disabled.
    if (index < 0) {
        updateSwitchCommand();
        return;
    }
    TGroup& g = *m_groups[size_t(index)];
    TNavTree* tree = g.Tree;
    if (g.State->TOCViewType == vtCurrentView) {
        g.State->TOCViewType = vtCumulativeView;
        m_viewType = vtCumulativeView;
        // The current view hid nodes while painting: the cumulative view is built afresh, all open.
        tree->RebuildViewRoot();
        // An empty tree has no first node; then nothing is focused or expanded.
        if (TVirtualNode* root = tree->Tree().GetFirst()) {
            tree->FocusNode(root);
            tree->ExpandAll();
        }
    } else {
        g.State->TOCViewType = vtCurrentView;
        m_viewType = vtCurrentView;
        // Going back to current view only repaints, since that view hides nodes while painting.
        tree->Repaint();
    }
    // Both branches bring the focused node into sight and re-word the switch command for the new
    // view type.
    tree->ScrollToFocused();
    updateSwitchCommand();
}

// Deletes each body and defers each caption's deletion, as RemoveGroup does, then resets
// everything to the constructor's state. The filler is shown directly because SetOpenGroup is not
// called.
void TActivityView::Clear() {
    for (auto& g : m_groups) {
        delete g->Body;
        g->Caption->hide();
        g->Caption->deleteLater();
    }
    m_groups.clear();
    m_list.Clear();
    m_avSubmission = nullptr;
    m_currentGroupIndex = 0;
    m_viewType = vtCurrentView;
    m_stack->setCurrentWidget(m_defaultText);
    m_filler->setVisible(true);
    updateSwitchCommand();
}

void TActivityView::updateSwitchCommand() {
    const bool cumulative = m_viewType == vtCumulativeView;
    // The caption names the view the command switches to, e.g. in current view "Switch to
    // Cu&mulative View". The tooltip drops the & mnemonic, giving "Switch to Cumulative View", and
    // the icon also shows the target view.
    const QString text = LangStrOr(cumulative ? QStringLiteral("msg.mainunit.mi.to.current.view")
                                              : QStringLiteral("msg.mainunit.mi.to.cumulative.view"),
                                   cumulative ? QStringLiteral("Switch to Current &View")
                                              : QStringLiteral("Switch to Cu&mulative View"));
    m_switch->setText(text);
    m_switch->setToolTip(QString(text).remove(QLatin1Char('&')));
    m_switch->setChecked(cumulative);
    m_switch->setIcon(
        MenuIcons::Command(cumulative ? QStringLiteral("view-current") : QStringLiteral("view-cumulative")));
    // Enabled only while a group is open, because SwitchView acts on the open group.
    m_switch->setEnabled(OpenGroup() >= 0);
}
