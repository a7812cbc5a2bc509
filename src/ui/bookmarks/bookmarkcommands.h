#pragma once
// Wires bookmarks and print jobs into the main window: the "Bookmarks" pane at the bottom, the
// long-lived "Print Job" window, and the commands of the menus, toolbar and popups.

#include <QObject>

class QDockWidget;
class TBookmarkPane;
class TFrmMain;
class TFrmPrintList;
class TItemNodeInfo;
class TNavTree;

class TBookmarkCommands final : public QObject {
    Q_OBJECT
public:
    explicit TBookmarkCommands(TFrmMain* window);

    TBookmarkPane* Pane() const { return m_pane; }
    QDockWidget* Dock() const { return m_dock; }
    TFrmPrintList* PrintList() const { return m_printList; }

    // The pane's title, column titles and popup in the current language.
    void ChangeLanguage();
    // After a dossier was opened: its bookmarks replace the list.
    void DossierOpened();
    // "Add To Bookmarks" / "Add To Print Job" on the focused node of a tree (branch walk).
    void AddTreeNodeToBookmarks(TNavTree* tree);
    void AddTreeNodeToPrintList(TNavTree* tree);
    // The same for a single record (document tabs, study views).
    void AddNodeToBookmarks(const TItemNodeInfo* node);
    void AddNodeToPrintList(const TItemNodeInfo* node);
    // Shows the bottom pane with the bookmarks.
    void ShowBookmarks();
    // "Print Job": the print list, modally.
    void ShowPrintList();

private:
    TFrmMain* m_window;
    QDockWidget* m_dock = nullptr;
    TBookmarkPane* m_pane = nullptr;
    TFrmPrintList* m_printList = nullptr;
};
