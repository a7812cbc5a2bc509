#pragma once
// The main window's filters: the module and filter buttons on the tab toolbars, the subject-matter
// presets, the filter settings dialog, view-this-section-only mode, and the arrangement of the
// sequences tree with its "Go to:" list. The rules are the core's (nav/filters.h,
// nav/sequencearrange.h); this class wires them to the widgets.

#include "nav/filters.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;
class TDmParse;
class TNavTree;
class TVirtualNode;
struct TConfigItem;
struct TMainMenus;

class TFilterController final : public QObject {
    Q_OBJECT
public:
    TFilterController(TDmParse& parse, TGlobalFilter& filter, TConfigItem& config, TNavTree* toc, TNavTree* sequences,
                      QWidget* window);
    ~TFilterController() override;

    // Status text by language key (empty clears), progress of building nodes, saving config.xml.
    std::function<void(const QString& key)> ShowStatus;
    std::function<void(int done, int total)> ShowProgress;
    std::function<void()> SaveConfig;
    // A preset starts from the current view.
    std::function<void()> ShowCurrentView;

    TTreeFilters& Filters() { return *m_filters; }
    // The tree that shows a core tree other than the table of contents and the sequences (the
    // regulatory activity trees); nullptr when there is none.
    std::function<TNavTree*(const TVirtualTree&)> FindOtherTree;
    // A node of a regulatory activity tree was filled: the pass after filling with that tree kind.
    void ActivityFilled(TNavTree* tree, TVirtualNode* node);
    // The toolbar of a tab page, created on first use and put at the top of the page.
    QToolBar* ToolBar(QWidget* page);
    QComboBox* GoToList() const { return m_goTo; }
    // Connects the View menu's "&Filters..." and arrangement items.
    void ConnectMenus(const TMainMenus& menus);

    // Opening a dossier: the shipped section settings apply again and every tree is filtered.
    void AfterOpen();
    // The trees were cleared (another dossier, or none).
    void Clear();

    // Toolbar buttons 1 to 6: module n shown or hidden; 6 reverses all five.
    void ModuleButtonClick(int tag);
    // The filter button's drop-down: a subject-matter preset (All included).
    void SubjectMatterClick(TSubjectMatter preset);
    // "&Filters..." and the filter button; returns whether the dialog was confirmed.
    bool ShowFilterSettings();
    // "View this section only" / "View all sections" on the focused node of tree.
    void ToggleSectionOnly(TNavTree* tree);
    bool SectionOnly(TNavTree* tree) const;
    // Sequential (false) or hierarchical (true) display of the sequences tree; false when refused.
    bool SetHierarchical(bool nested);
    bool IsHierarchical() const { return m_hierarchical; }
    // Refills "Go to:" from the sequences tree's top level.
    void RebuildGoToList();

    void UpdateModuleButtons();
    void SetFilterSettingsBtnStatus(bool on);

private:
    TDmParse& m_parse;
    TGlobalFilter& m_filter;
    TConfigItem& m_config;
    // The trees may go first when the window closes.
    QPointer<TNavTree> m_toc;
    QPointer<TNavTree> m_sequences;
    QWidget* m_window;
    std::unique_ptr<TTreeFilters> m_filters;
    struct TBar {
        QToolBar* Bar = nullptr;
        QAction* Modules[6] = {};
        QToolButton* FilterButton = nullptr;
    };
    std::vector<TBar> m_bars;
    QMenu* m_presetMenu = nullptr;
    QAction* m_presetActions[5] = {};
    QComboBox* m_goTo = nullptr;
    const TMainMenus* m_menus = nullptr;
    bool m_hierarchical = false;

    void applyAll();
    TNavTree* treeOf(const TVirtualTree& tree) const;
    void filled(TNavTree* tree, TVirtualNode* node);
    void checkPreset(TSubjectMatter preset);
    void syncArrangementMenus();
};
