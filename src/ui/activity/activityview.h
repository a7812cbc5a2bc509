#pragma once
// The "Regulatory Activity View" tab: a bar of collapsible groups, one per regulatory activity and
// only one open at a time, each holding a tree of the table of contents built from that
// activity's sequences only. Which sequences form an activity is the core's rule
// (nav/activities.h); this class shows the groups and their trees.

#include "nav/activities.h"
#include "nav/display.h"
#include "nav/popuprules.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class TDmParse;
class TNavTree;
class TVirtualNode;
class TVirtualTree;
struct TConfigItem;

class TActivityView final : public QWidget {
    Q_OBJECT
public:
    // state gives the parse, configuration, filter and language each group's trees display with;
    // the view type is each group's own.
    TActivityView(TDmParse& parse, const TNodeDisplayState& state, const TConfigItem* config, QWidget* parent);
    ~TActivityView() override;

    // Builds the activity of s, or opens the group that already holds s.
    void OpenActivity(TSubmissionInfo* s);
    // Removes the group with that tag; the explanatory text returns when none is left.
    void RemoveGroup(int tag);
    // Removes the group last right-clicked and builds the activity of the last chosen sequence
    // again (the language or the configuration changed).
    void ReBuildActivityView();
    // Switches the open group's tree between current and cumulative view.
    void SwitchView();
    // Re-words the view-switch command for the current language.
    void ChangeLanguage() { updateSwitchCommand(); }
    // Another application is opened or the trees are cleared: every group goes.
    void Clear();

    int GroupCount() const { return int(m_groups.size()); }
    // Index of the open group, or -1.
    int OpenGroup() const;
    void SetOpenGroup(int index);
    int GroupTag(int index) const;
    TNavTree* Tree(int index) const;
    QToolButton* CaptionButton(int index) const;
    // The tree of the open group, or nullptr.
    TNavTree* OpenTree() const;
    // The group tree showing tree, or nullptr.
    TNavTree* TreeOf(const TVirtualTree& tree) const;
    const TActivityList& Activities() const { return m_list; }
    TTOCViewType AVViewType() const { return m_viewType; }
    // Tag of the group whose caption was last right-clicked.
    int CurrentGroupIndex() const { return m_currentGroupIndex; }
    QAction* SwitchAction() const { return m_switch; }
    QAction* RemoveAction() const { return m_remove; }
    QWidget* DefaultText() const;
    // The popup of a group's tree for node (the focused node), as a right-click shows it.
    std::unique_ptr<QMenu> MakeTreePopup(TNavTree* tree, TVirtualNode* node);
    bool ShowsDefaultText() const;

    // A node of a group's tree was filled: the filters' pass after filling.
    std::function<void(TNavTree*, TVirtualNode*)> OnFilled;
    // A group was opened: the filter pass over its tree.
    std::function<void(TNavTree*)> OnGroupOpened;
    // "View this section only" in a group's tree: turns the mode on for the focused section, or off.
    std::function<void(TNavTree*)> ToggleSectionOnly;
    // Whether that mode is on in the tree.
    std::function<bool(TNavTree*)> SectionOnly;
    // A document command of a group tree's popup on node (new window, lifecycle, copy link,
    // properties, print list, bookmarks, verification), the node focused; the main window does it.
    std::function<void(TActivityPopupItem, TNavTree*, TVirtualNode*)> OnCommand;
    // Whether a checksum verification runs (the popup's verify item is then disabled).
    std::function<bool()> IsVerifying;

Q_SIGNALS:
    // Enter or double-click on a node of a group's tree.
    void NodeActivated(TVirtualNode* node);
    void StatusText(const QString& text);

private:
    struct TGroup;

    TDmParse& m_parse;
    TNodeDisplayState m_state;
    const TConfigItem* m_config;
    TActivityList m_list;
    std::vector<std::unique_ptr<TGroup>> m_groups; // in the order of m_list.Groups
    TSubmissionInfo* m_avSubmission = nullptr;     // the sequence the last activity was built from
    TTOCViewType m_viewType = vtCurrentView;
    int m_currentGroupIndex = 0;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_defaultText = nullptr;
    QWidget* m_bar = nullptr;
    QVBoxLayout* m_barLayout = nullptr;
    QWidget* m_filler = nullptr;
    QMenu* m_captionMenu = nullptr;
    QAction* m_switch = nullptr;
    QAction* m_remove = nullptr;

    void addGroup(const TActivity& activity);
    void showCaptionMenu(int tag, const QPoint& globalPos);
    void showTreePopup(TNavTree* tree, TVirtualNode* node, const QPoint& globalPos);
    // The switch command's caption, look and state for the open group.
    void updateSwitchCommand();
};
