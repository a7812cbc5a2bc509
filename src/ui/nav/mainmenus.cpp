/*
 * Builds the main window's menu bar, toolbar and window-wide tab keys, and stores each created
 * action in a TMainMenus field. It then switches those actions' visibility and enabled state from
 * precomputed rule results. Build must run first, because ApplyAfterOpen and ApplyTabChange
 * dereference the fields without null checks. ApplyAfterOpen sets most items once something is
 * opened, and ApplyTabChange touches only the few items that depend on the active tab. The two
 * helpers give every menu and item an object name as it is created.
 */
#include "ui/nav/mainmenus.h"

#include "app/langmodule.h"
#include "ui/nav/menuicons.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>

namespace {

// Appends an action to menu with UTF-8 text, where & marks the mnemonic letter, and gives it its
// object name and starting enabled state; the menu owns the action and the caller keeps only the
// pointer.
QAction* item(QMenu* menu, const char* name, const char* text, bool enabled = true) {
    QAction* a = menu->addAction(QString::fromUtf8(text));
    a->setObjectName(QLatin1String(name));
    a->setEnabled(enabled);
    return a;
}

// Menus land on the bar in call order, so the order of the calls in Build is the order of the
// titles on the bar.
QMenu* menu(QMainWindow* window, const char* name, const char* text) {
    QMenu* m = window->menuBar()->addMenu(QString::fromUtf8(text));
    m->setObjectName(QLatin1String(name));
    return m;
}

} // namespace

// Within each menu, items appear in the order they are added here; menus, actions and action
// groups end up owned by window or its menu bar, so the fields are non-owning pointers.
void TMainMenus::Build(QMainWindow* window) {
    File = menu(window, "miFile", "&File");
    Open = item(File, "miOpen", "&Open Application/Sequence...");
    Open->setShortcut(QKeySequence::Open);
    AddSequence = item(File, "miAddSequence", "&Add Sequence...", false);
    FileBookmarks = item(File, "miFileBookmarks", "&Bookmarks", false);
    // Starts hidden as well as disabled; ApplyAfterOpen shows it when FileBookmarksVisible is set.
    FileBookmarks->setVisible(false);
    PrintSetup = item(File, "miPrintSetup", "Print Set&up...", false);
    // The recent folders go between these two separators.
    File->addSeparator()->setObjectName(QStringLiteral("miSepReopenTop"));
    File->addSeparator()->setObjectName(QStringLiteral("miSepReopenBottom"));
    Exit = item(File, "miExit", "E&xit");
    Exit->setShortcut(QKeySequence::Quit);

    View = menu(window, "miView", "&View");
    // Parented to window so it lives as long as the actions; a QActionGroup is exclusive by
    // default, so only one of the two tab items can be checked at a time.
    auto* tabs = new QActionGroup(window);
    ViewTOC = item(View, "miViewTOC", "Table of &Content");
    ViewFolder = item(View, "miViewFolder", "Folder View");
    for (QAction* a : {ViewTOC, ViewFolder}) {
        a->setCheckable(true);
        a->setVisible(false);
        tabs->addAction(a);
    }
    TrackingTable = item(View, "miTrackingTable", "&Tracking Table", false);
    TrackingTable->setVisible(false);
    View->addSeparator();
    // A second exclusive group, separate from tabs, so checking a view item never unchecks a tab
    // item and the reverse.
    auto* views = new QActionGroup(window);
    CurrentView = item(View, "miCurrentView", "Current &View", false);
    CumulativeView = item(View, "miCumulativeView", "Cu&mulative View", false);
    for (QAction* a : {CurrentView, CumulativeView}) {
        a->setCheckable(true);
        views->addAction(a);
    }
    // Checked at start so the view group always has a selection, with Current View as the default.
    CurrentView->setChecked(true);
    View->addSeparator();
    HierarchicalDisplay = item(View, "miHierarchicalDisplay", "&Hierarchical Display", false);
    SequentialDisplay = item(View, "miSequentialDisplay", "&Sequential Display", false);
    GroupByRelated = item(View, "miGroupByRelatedSeq", "&Group by Related Sequence", false);
    GroupByRelated->setVisible(false);
    View->addSeparator();
    MyBriefcase = item(View, "miMyBriefcase", "My &Briefcase", false);
    SearchResults = item(View, "miSearchResults", "Search Results", false);
    View->addSeparator();
    Filters = item(View, "miFilters", "&Filters...", false);
    Options = item(View, "miOptions", "&Options...", false);

    Report = menu(window, "miReport", "&Report");
    Studies = item(Report, "miReportStudies", "Studies...", false);
    RegulatoryActivities = item(Report, "miReportRegActivities", "&Regulatory Activities...", false);
    CrossReferences = item(Report, "miReportCrossReferences", "Cross-references...", false);
    SectionAttributes = item(Report, "miReportSectionAttributes", "Section Attributes...", false);
    Chronology = item(Report, "miReportChronology", "Chronology...", false);
    Report->addSeparator();
    VerifyChecksum = item(Report, "miVerifyChecksum", "Verify &Checksums", false);
    VerificationReport = item(Report, "miReportVerification", "Checksum &Verification Report...", false);

    Search = menu(window, "miSearch", "&Search");
    SearchTOC = item(Search, "miSearchTOC", "&Table of Contents...", false);
    // setData attaches an integer tag that code handling the action can read back with data(); the
    // same is done for SearchStudies and TbSearch.
    SearchTOC->setData(1001);
    SearchStudies = item(Search, "miSearchStudies", "&Studies...", false);
    SearchStudies->setData(1002);

    Document = menu(window, "miDocument", "&Document");
    // The whole Document menu starts disabled, and neither Apply method below changes that.
    Document->setEnabled(false);

    NeeS = menu(window, "miNeeS", "&NeeS");
    const char* const neesNames[] = {"miNeeSCTD", "miNeeSM1", "miNeeSM2", "miNeeSM3", "miNeeSM4", "miNeeSM5"};
    const char* const neesTexts[] = {"CTD TOC", "M1 TOC", "M2 TOC", "M3 TOC", "M4 TOC", "M5 TOC"};
    // The loop is bounded by NeeSItems.size(), which comes from TNeeSToc::Count, so neesNames and
    // neesTexts must hold at least that many entries; the items start hidden, and ApplyAfterOpen
    // shows each one from NeeSItemVisible.
    for (size_t i = 0; i < NeeSItems.size(); ++i) {
        NeeSItems[i] = item(NeeS, neesNames[i], neesTexts[i]);
        NeeSItems[i]->setVisible(false);
    }
    // The menu title stays disabled until ApplyAfterOpen applies NeeSMenuEnabled.
    NeeS->setEnabled(false);

    Help = menu(window, "miHelp", "&Help");
    HelpContents = item(Help, "miHelpContents", "&Help Contents");
    HelpContents->setShortcut(QKeySequence::HelpContents);
    OnlineHelp = item(Help, "miOnlineHelp", "&Online Help");
    CheckUpdates = item(Help, "miCheckUpdates", "Check for &Updates");
    Help->addSeparator();
    About = item(Help, "miAbout", "&About...");

    // Keys of the document tabs that no menu carries: they act wherever the focus is in the window.
    auto key = [window](const char* name, const QList<QKeySequence>& keys) {
        // setShortcuts lets one action answer to several keys, such as both Ctrl+W and Ctrl+F4 for
        // CloseTab; adding the action to window is what makes its keys active without any menu
        // item.
        auto* a = new QAction(window);
        a->setObjectName(QLatin1String(name));
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        window->addAction(a);
        return a;
    };
    CloseTab = key("acCloseTab", {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_F4)});
    TabBack = key("acTabBack", {QKeySequence(Qt::ALT | Qt::Key_Left)});
    TabForward = key("acTabForward", {QKeySequence(Qt::ALT | Qt::Key_Right)});

    // The title is looked up through LangStrOr with a default text; the object name set next, not
    // the title, identifies the toolbar.
    ToolBar = window->addToolBar(LangStrOr(QStringLiteral("str.toolbar"), QStringLiteral("Toolbar")));
    ToolBar->setObjectName(QStringLiteral("tbMain"));
    ToolBar->setMovable(false);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Captures this to reach ToolBar, so it may only be called after ToolBar is assigned above;
    // the text appears beside each icon because of the button style set on the toolbar.
    auto tool = [this](const char* name, const char* text, const QIcon& icon, bool enabled) {
        QAction* a = ToolBar->addAction(icon, QString::fromUtf8(text));
        a->setObjectName(QLatin1String(name));
        a->setEnabled(enabled);
        return a;
    };
    TbOpen = tool("tbOpen", "Open Application/Sequence", QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon),
                  true);
    ToolBar->addSeparator();
    // MenuIcons::Command gives a null icon when no SVG exists for the name, and the button then
    // shows only its text.
    TbExpandAll = tool("tbExpandAll", "Expand All", MenuIcons::Command(QStringLiteral("expand-all")), true);
    TbCollapseAll = tool("tbCollapseAll", "Collapse All", MenuIcons::Command(QStringLiteral("collapse-all")), true);
    ToolBar->addSeparator();
    TbPrintJob = tool("tbPrintJob", "Print Job", QIcon::fromTheme(QStringLiteral("document-print")), false);
    TbBookmarks = tool("tbBookmarks", "Bookmarks", QIcon::fromTheme(QStringLiteral("bookmark-new")), false);
    TbSearch = tool("tbSearch", "Search", QIcon::fromTheme(QStringLiteral("edit-find")), false);
    TbSearch->setData(1000);
}

// Applies the state computed after something is opened; most flags map straight onto one or two
// items, so calling it again with a new state overrides the old one.
void TMainMenus::ApplyAfterOpen(const TMainMenuState& s) {
    for (size_t i = 0; i < NeeSItems.size(); ++i)
        NeeSItems[i]->setVisible(s.NeeSItemVisible[i]);
    NeeS->setEnabled(s.NeeSMenuEnabled);
    Search->setEnabled(s.SearchEnabled);
    SearchStudies->setVisible(s.StudySearchVisible);
    TrackingTable->setVisible(s.TrackingTableVisible);
    CurrentView->setVisible(s.ViewItemsVisible);
    CumulativeView->setVisible(s.ViewItemsVisible);
    // Only hides the item; when GroupByRelatedVisible is true, the item keeps whatever visibility
    // it had, which ApplyTabChange sets from the active tab.
    if (!s.GroupByRelatedVisible)
        GroupByRelated->setVisible(false);
    MyBriefcase->setVisible(s.MyBriefcaseVisible);
    SearchResults->setVisible(s.SearchResultsVisible);
    VerificationReport->setVisible(s.VerificationReportVisible);
    // VerificationReportVisible drives both checksum items, so the report and the Verify Checksums
    // command appear and disappear together.
    VerifyChecksum->setVisible(s.VerificationReportVisible);
    Filters->setVisible(s.FiltersVisible);
    AddSequence->setVisible(s.AddSequenceVisible);
    Studies->setVisible(s.StudiesVisible);
    RegulatoryActivities->setVisible(s.RegulatoryActivitiesVisible);
    CrossReferences->setVisible(s.CrossReferencesVisible);
    SectionAttributes->setVisible(s.SectionAttributesVisible);
    // Hiding the menu's own action removes the whole Report title from the bar, whatever its
    // items' flags say.
    Report->menuAction()->setVisible(s.ReportMenuVisible);
    Chronology->setVisible(s.ChronologyVisible);
    HierarchicalDisplay->setVisible(s.DisplayItemsVisible);
    SequentialDisplay->setVisible(s.DisplayItemsVisible);
    FileBookmarks->setVisible(s.FileBookmarksVisible);
    TbPrintJob->setVisible(s.ToolbarPrintJobVisible);
    TbBookmarks->setVisible(s.ToolbarBookmarksVisible);
    TbSearch->setVisible(s.ToolbarSearchVisible);
}

// Touches only the tab-dependent items; unlike ApplyAfterOpen it can show GroupByRelated again,
// and CurrentView and CumulativeView share one flag here too.
void TMainMenus::ApplyTabChange(const TTabChangeState& s) {
    CurrentView->setVisible(s.ViewItemsVisible);
    CumulativeView->setVisible(s.ViewItemsVisible);
    TbExpandAll->setEnabled(s.ExpandAllEnabled);
    GroupByRelated->setVisible(s.GroupByRelatedVisible);
}
