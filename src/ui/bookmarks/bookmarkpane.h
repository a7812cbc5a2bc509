#pragma once
// The "Bookmarks" page: the list of the dossier's bookmarks with its popup menu and column sort.

#include "bookmarks/bookmarks.h"

#include <QWidget>

class QAction;
class QMenu;
class QTreeWidget;
class TDmParse;

class TBookmarkPane final : public QWidget {
    Q_OBJECT
public:
    explicit TBookmarkPane(QWidget* parent = nullptr);

    TBookmarkList& List() { return m_list; }
    QTreeWidget* ListView() const { return m_view; }
    QMenu* PopupMenu() const { return m_menu; }

    // Reads the bookmarks of a dossier (an empty name: none open, sorting off).
    void LoadFrom(const QString& fileName);
    // AddBookmark / AddBranchToBookmarks; a repeat shows its message (one per repeated leaf).
    void AddNode(const TItemNodeInfo& node, const TDmParse* parse);
    void AddBranch(TVirtualTree& tree, TVirtualNode* node, const TDmParse* parse);

    void OpenSelected();
    void RemoveSelected();
    void RemoveAll();
    // The header click: sorts while a dossier is open.
    void SortByColumn(int column);
    int SelectedRow() const;
    // Column titles and popup captions in the current language.
    void ChangeLanguage();

Q_SIGNALS:
    // The selected bookmark's file, which exists, is to be opened in a tab.
    void OpenRequested(const QString& path);

private:
    void refill();
    void updateMenu();
    void showWriteError();
    // Tells the user once what the last add had to do (an unreadable file kept aside).
    void showNotice();
    void showExists(const TOfflineNodeInfo& item);

    TBookmarkList m_list;
    QTreeWidget* m_view = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_open = nullptr;
    QAction* m_remove = nullptr;
    QAction* m_removeAll = nullptr;
};
