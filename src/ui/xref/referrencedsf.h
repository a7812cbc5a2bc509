#pragma once
// "Cross-references": the leaves that share a document file, grouped by file, then sequence and
// enclosing sections.

#include "nav/display.h"
#include "nav/virtualtree.h"

#include <QDialog>
#include <vector>

class QAction;
class QMenu;
class QTreeView;
class TTreeModel;
class TDmParse;
class TLeafInfo;

class TFrmReferrencedSF final : public QDialog {
    Q_OBJECT
public:
    TFrmReferrencedSF(TDmParse& parse, TNodeDisplayState& state, QWidget* parent = nullptr);
    ~TFrmReferrencedSF() override;

    // The computed list, the root's caption and the relative path of the leaf the request came from.
    std::vector<TLeafInfo*> ALeafList;
    QString DisplayInfo;
    QString fromTag;

    // Builds the tree from the fields above and focuses the requested file (or the root).
    void AddLeafInfoToLV();
    TVirtualTree& Tree() { return m_tree; }
    QTreeView* View() const { return m_view; }
    // The tree's menu as it would show now ("Open" and "Properties..." only for a document).
    QMenu* TreeMenu();
    // Selects and focuses node in the window's tree.
    void FocusNode(TVirtualNode* node);

Q_SIGNALS:
    void OpenLeafRequested(TLeafInfo* leaf);
    // "Properties..." on a document: record is the focused node's, valid while the window's tree
    // is not rebuilt.
    void PropertiesRequested(const TItemNodeInfo* record);

protected:
    // The language's strings and layout for this window.
    void showEvent(QShowEvent* event) override;

private:
    TLeafInfo* focusedLeaf() const;
    void showPopup(const QPoint& pos);

    TDmParse& m_parse;
    TNodeDisplayState& m_state;
    TVirtualTree m_tree;
    TTreeModel* m_model = nullptr;
    QTreeView* m_view = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_open = nullptr;
    QAction* m_properties = nullptr;
};
