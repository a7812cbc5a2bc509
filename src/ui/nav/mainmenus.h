#pragma once
// The main menu and toolbar of the main window. Every command has its action here; the window
// connects the ones it carries out, and the rest stay disabled until their feature exists.

#include "nav/popuprules.h"

#include <array>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

struct TMainMenus {
    QMenu* File = nullptr;
    QAction* Open = nullptr;
    QAction* AddSequence = nullptr;
    QAction* FileBookmarks = nullptr;
    QAction* PrintSetup = nullptr;
    QAction* Exit = nullptr;

    QMenu* View = nullptr;
    QAction* ViewTOC = nullptr;
    QAction* ViewFolder = nullptr;
    QAction* TrackingTable = nullptr;
    QAction* CurrentView = nullptr;
    QAction* CumulativeView = nullptr;
    QAction* HierarchicalDisplay = nullptr;
    QAction* SequentialDisplay = nullptr;
    QAction* GroupByRelated = nullptr;
    QAction* MyBriefcase = nullptr;
    QAction* SearchResults = nullptr;
    QAction* Filters = nullptr;
    QAction* Options = nullptr;

    QMenu* Report = nullptr;
    QAction* Studies = nullptr;
    QAction* RegulatoryActivities = nullptr;
    QAction* CrossReferences = nullptr;
    QAction* SectionAttributes = nullptr;
    QAction* Chronology = nullptr;
    QAction* VerifyChecksum = nullptr;
    QAction* VerificationReport = nullptr;

    QMenu* Search = nullptr;
    QAction* SearchTOC = nullptr;
    QAction* SearchStudies = nullptr;

    QMenu* Document = nullptr; // one item per open tab, filled by the document area
    // Keys without a menu item: Ctrl+W / Ctrl+F4 close the active tab, Alt+Left / Alt+Right go back
    // and forward inside it.
    QAction* CloseTab = nullptr;
    QAction* TabBack = nullptr;
    QAction* TabForward = nullptr;
    QMenu* NeeS = nullptr;
    std::array<QAction*, size_t(TNeeSToc::Count)> NeeSItems{};

    QMenu* Help = nullptr;
    QAction* HelpContents = nullptr;
    QAction* OnlineHelp = nullptr;
    QAction* CheckUpdates = nullptr;
    QAction* About = nullptr;

    QToolBar* ToolBar = nullptr;
    QAction* TbOpen = nullptr;
    QAction* TbExpandAll = nullptr;
    QAction* TbCollapseAll = nullptr;
    QAction* TbPrintJob = nullptr;
    QAction* TbBookmarks = nullptr;
    QAction* TbSearch = nullptr;

    // Creates the menus and the toolbar on window; actions are owned by the window.
    void Build(QMainWindow* window);
    void ApplyAfterOpen(const TMainMenuState& state);
    void ApplyTabChange(const TTabChangeState& state);
};
