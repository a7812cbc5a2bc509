#pragma once
// The "Folder View" and NeeS "Table of Contents" tabs: the two trees that show the opened folder
// as it lies on disk, their popup, and the NeeS menu's search for a table-of-contents file. The
// trees and their rules are the core's (nav/folderview.h); this class shows them.

#include "nav/folderview.h"
#include "nav/virtualtree.h"

#include <QObject>
#include <QPointer>
#include <QTreeView>
#include <array>

class QAction;
class QMenu;
class QPoint;
class QWidget;
class TTreeModel;

class TFolderViews final : public QObject {
    Q_OBJECT
public:
    enum TWhich { FolderView, NeeSView };

    // The trees go into the two given tab pages.
    TFolderViews(QWidget* folderPage, QWidget* neesPage, QObject* parent);
    ~TFolderViews() override;

    // Builds both trees for path; returns whether it is a NeeS folder (the NeeS tree is filled).
    bool Build(const QString& path);
    void Clear();
    // Re-words what the trees show for the current language (the NeeS root's caption).
    void ChangeLanguage();
    // The region whose rules the display and popup follow (cross-referenced files).
    void SetRegion(const QString& region) { m_region = region; }

    // Which table-of-contents files the folder view found (CTD, M1 ... M5).
    const std::array<bool, size_t(TNeeSToc::Count)>& TocFound() const { return m_builders[FolderView].TocFound; }
    // The NeeS menu item: focuses the first file of that name in the folder view and opens it.
    // False when there is none.
    bool OpenToc(TNeeSToc which);

    QTreeView* View(TWhich which) const { return m_views[which]; }
    TVirtualTree& Tree(TWhich which) { return m_trees[which]; }
    TVirtualNode* FocusedNode(TWhich which) const;
    void FocusNode(TWhich which, TVirtualNode* node);
    // "Expand All" / "Collapse All" on the focused node of the tree.
    void ExpandFocused(TWhich which, bool expand);
    // Fills the popup for the focused node of the tree; false when there is nothing to offer.
    bool PreparePopup(TWhich which);
    QMenu* Popup() const { return m_popup; }
    // nullptr for an item the popup does not have.
    QAction* PopupAction(TFolderPopupItem item) const { return m_actions[size_t(item)]; }

Q_SIGNALS:
    // Open a file of either tree in a document tab (reusing its tab).
    void OpenFileRequested(const QString& path);
    // "Open in New Window" of a file: the record is valid during the call only.
    void OpenOutsideRequested(const TItemNodeInfo* node);

private:
    void setUpView(TWhich which, QWidget* page);
    void activate(TWhich which, TVirtualNode* node);

    std::array<TVirtualTree, 2> m_trees;
    std::array<TFolderViewBuilder, 2> m_builders;
    std::array<TTreeModel*, 2> m_models{};
    // The views live in the window's pages, which may go before this object.
    std::array<QPointer<QTreeView>, 2> m_views{};
    QMenu* m_popup = nullptr;
    std::array<QAction*, size_t(TFolderPopupItem::Count)> m_actions{};
    TWhich m_popupTree = FolderView;
    QString m_region;
};
