#pragma once
// One navigation tree of the main window: the core tree, its populator and display rules, and the
// view that shows it.

#include "nav/display.h"
#include "nav/population.h"
#include "nav/virtualtree.h"

#include <QObject>
#include <functional>
#include <memory>

class QPoint;

class QTreeView;
class TTreeModel;
class TTextRunDelegate;

class TNavTree final : public QObject {
    Q_OBJECT
public:
    // state is shared with the main window, which changes the view type and configuration.
    TNavTree(TDmParse& parse, TPopulatedTree kind, TNodeDisplayState& state, const TConfigItem* config,
             const QString& objectName, QWidget* parentWidget);
    ~TNavTree() override;

    QTreeView* View() const { return m_view; }
    TVirtualTree& Tree() { return m_tree; }
    TTreePopulator& Populator() { return *m_populator; }
    TTreeModel* Model() const { return m_model; }

    void Clear();
    // Statuses, order and visibility of the nodes filled so far, as painting leaves them.
    void Refresh();
    // Focuses, selects and expands the first node.
    void FocusFirstNode();
    // Repaints every row (after a change of view type or configuration).
    void Repaint();
    // Makes the view root shown again and, when it was open, collapses and re-expands it so its
    // content is built anew.
    void RebuildViewRoot();

    // The focused node (the view's current row), or nullptr.
    TVirtualNode* FocusedNode() const;
    // Makes node the current row, expanding its ancestors, and scrolls to it.
    void FocusNode(TVirtualNode* node);
    void ScrollToFocused();
    // Builds every node below node for a filter pass, as one batch (the pass repaints after).
    void ExpandForFilter(TVirtualNode* node);
    // The display handlers stay idle while the sequences are rearranged.
    void SetBuildingHierarchical(bool building) { m_state.IsBuildingHierarchical = building; }
    // What the tree shows for node.
    QString NodeText(TVirtualNode* node) const;
    // When set, the text of a view root (an activity tree names its root after its view and
    // lowest sequence).
    std::function<QString(const TVirtualNode*)> ViewRootText;
    // After a node was filled (and sorted), before the rows are refreshed: the filters' hook.
    std::function<void(TVirtualNode*)> OnFilled;
    // After OnFilled: the cross-reference check of the filled node starts here.
    std::function<void(TVirtualNode*)> AfterFilled;
    // "Expand All" / "Collapse All" on the focused node, with the hourglass cursor.
    void ExpandAll();
    void CollapseAll();

Q_SIGNALS:
    // Enter or double-click on a node.
    void NodeActivated(TVirtualNode* node);
    // Right-click on node, which is focused first; globalPos is where the popup goes.
    void PopupRequested(TVirtualNode* node, const QPoint& globalPos);
    void FocusChanged(TVirtualNode* node);
    // A node is being filled (text to show) or the fill ended (empty text).
    void StatusText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isToc() const { return m_kind == TPopulatedTree::TableOfContents; }
    void afterFill(TVirtualNode* node);

    TDmParse& m_parse;
    TPopulatedTree m_kind;
    TNodeDisplayState& m_state;
    TVirtualTree m_tree;
    std::unique_ptr<TTreePopulator> m_populator;
    // Set while many nodes are filled in one go: each fill would otherwise walk the whole tree
    // again, which makes expanding a large dossier quadratic. The batch refreshes once at its end.
    bool m_fillBatch = false;
    bool m_busy = false; // the wait cursor is set for a fill
    TTreeModel* m_model = nullptr;
    TTextRunDelegate* m_delegate = nullptr;
    QTreeView* m_view = nullptr;
};
