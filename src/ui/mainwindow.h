#pragma once
// The main window: navigation pane, document area, menus, status bar.

#include "app/config.h"
#include "nav/display.h"
#include "model/model.h"
#include "nav/globalfilter.h"
#include "nav/popuprules.h"
#include "ui/nav/mainmenus.h"

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QTabWidget;
class QTextBrowser;
class QTimer;
class QUrl;
struct THelpTargets;
class TDmParse;
class TNavTree;
class TThinBar;
class TTreePopup;
class TVirtualNode;
enum class TSequenceDocument;

class TActivityView;
class TBookmarkCommands;
class TDocumentArea;
class TFolderViews;
class TFrmSubmissionHistory;
class TFilterController;
class QProgressBar;
class TFrmVerifyResult;
class TFrmConfig;
struct TOptionsChanges;
class TVerifyController;
class TReportCommands;
class TSearchController;
class TStudyPage;
class TFrmReferrencedSF;
class TCrossReferenceMarker;

class TFrmMain final : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmMain(const QStringList& arguments, QWidget* parent = nullptr);
    TDocumentArea* DocumentArea() const { return m_docArea; }
    ~TFrmMain() override;

    TConfigItem ConfigItem;
    TGlobalFilter GlobalFilter;
    std::unique_ptr<TDmParse> DmParse;

    // Reads config.xml; an unreadable one is moved aside, replaced by the defaults and reported
    // once the window is up (ConfigNotice until then).
    void LoadConfigItemFromXml();
    QString ConfigNotice() const { return m_configNotice; }
    // Writes config.xml; a failure is shown to the user and reported as false.
    bool WriteConfigItemToXml();
    // The start-up upgrade steps, run when a configuration from an earlier run exists.
    void RunUpgradeSteps();
    void RebuildReopenMenu();
    QString PluginExchangeFileName() const;

    // The folder the start timer opens (the first command-line argument when it is a folder).
    QString PendingOpenFolder() const { return m_pendingOpen; }
    // The open command: a folder from the dialog, the recent list or the command line.
    void OpenApplication(const QString& folder, bool isReopen);
    QString LastOpenRequest() const { return m_lastOpenRequest; }
    // Reads the folder as a sequence, an application or a NeeS folder and shows it.
    void OpenFolder(const QString& folder);
    // The "Add Sequence..." command; a given folder stands in for the first folder dialog.
    void AddInprogressSequence(const QString& folder = QString());
    // Shows the open-warnings dialog when there is anything to show, then clears the list.
    void ShowOpenWarnings(bool always);
    QTabWidget* LeftPages() const { return m_leftPages; }
    TNavTree* TocTree() const { return m_toc; }
    // The popup of document tab index, computed for that tab.
    std::unique_ptr<QMenu> MakeTabPopup(int index);
    TNavTree* SequenceTree() const { return m_seq; }
    TFilterController* FilterController() const { return m_filterController; }
    TActivityView* ActivityView() const { return m_activity; }
    // "Regulatory Activity View" on a sequence of the sequences tree: builds or opens its activity
    // and shows the tab.
    void OpenRegulatoryActivity(TSubmissionInfo* sequence);
    // Switches the table of contents between the current and the cumulative view.
    void SetTOCViewType(TTOCViewType type);
    TTOCViewType TOCViewType() const { return m_displayState.TOCViewType; }

    const TMainMenus& Menus() const { return m_menus; }
    TTreePopup* TreePopup() const { return m_treePopup; }
    // The tree of the active navigation tab, or nullptr when that tab has none.
    TNavTree* ActiveTree() const;
    // Fills the tree popup for the focused node of tree; false when there is nothing to offer.
    bool PrepareTreePopup(TNavTree* tree);
    // "Open Cover Letter" / "Open Application Form" for the focused sequence or Module 1 section.
    void OpenSequenceDocuments(TNavTree* tree, TSequenceDocument kind);
    // The navigation pane (pnlAllLeft) and the bar that replaces it while it is hidden.
    QWidget* NavigationPane() const { return m_leftPane; }
    TThinBar* NavigationBar() const { return m_thinLeft; }
    void HideNavigationPane();
    // Shows the pane again at its standard width; from the bar also activates the contents tab.
    void RestoreNavigationPane(bool activateContents);
    // Switches the interface language (code such as "en", "de") and lays the window out for it.
    void ChangeLanguage(const QString& lang);
    // The "Options..." command: the options dialog, then the refresh of what it changed.
    void ShowOptions();
    // The options dialog the command shows, ready to run; the caller owns it.
    std::unique_ptr<TFrmConfig> CreateOptionsDialog();
    // After the options dialog was accepted: the views the stored options affect are refreshed.
    void ApplyStoredOptions(const TOptionsChanges& changes);
    // The lifecycle model the window works with (the options dialog's OK makes it "do not cascade").
    TLifecycleModel LifecycleModel = lmDoNotCascade;
    bool isVerifing = false; // a checksum verification runs
    TVerifyController* VerifyController() const { return m_verify; }
    TBookmarkCommands* BookmarkCommands() const { return m_bookmarkCommands; }
    TFrmVerifyResult* FrmVerifyResult() const { return m_verifyForm; }
    // The verify command of the tree popup and the main menu: the focused node of tree.
    bool VerifyTreeNode(TNavTree* tree);
    // The verify command of a document tab: the tab's leaf.
    bool VerifyTab(int index);
    // The report commands (chronology, tracking table, lists, tree exports).
    TReportCommands* ReportCommands() const { return m_reports; }

    TSearchController* SearchController() const { return m_search; }
    // The bottom pane (pcBottom) that holds the "Search Results" page.
    QTabWidget* BottomPages() const { return m_bottomPages; }

    // The "Properties" command for a node of a tree or a document tab.
    void ShowProperties(const TItemNodeInfo& node);
    // Set by whoever provides the revisions window / chronology report; while empty the
    // properties window's lifecycle button and the application's chronology item stay disabled.
    std::function<void(const TLeafInfo* leaf)> ShowLeafRevisions;
    std::function<void(const TItemNodeInfo& node)> ShowChronology;
    TFolderViews* FolderViews() const { return m_folders; }
    TFrmSubmissionHistory* RevisionsWindow() const { return m_history; }
    // "View Revisions" for the focused leaf or study document of tree: fills and shows the window.
    bool ShowRevisions(TNavTree* tree);
    // The revisions of a leaf or study document shown from tree (an activity or study tree), whose
    // node a row click selects.
    void ShowRevisionsInTree(const TItemNodeInfo& record, TVirtualTree* tree);
    // The table-of-contents view-switch button (tbnCumulativeView) of the contents tab.
    QAction* ViewSwitchButton() const { return m_tocSwitch; }
    TStudyPage* StudyPage() const { return m_study; }
    TFrmReferrencedSF* FrmReferrencedSF() const { return m_xrefForm; }
    TCrossReferenceMarker* CrossReferenceMarker() const { return m_xrefMarker; }
    // "Cross-references...": the leaves sharing a file with the record's leaf, the sequence's leaves
    // or (nullptr) any leaf; a leaf's relative path is the file focused in the window. Returns
    // whether the window shows anything (else the no-reference message was given).
    bool ShowCrossReferences(const TItemNodeInfo* record);

Q_SIGNALS:
    void OpenRequested(const QString& folder, bool isReopen);
    // Open a node's document in the program (newTab false: only the preparations, no tab).
    void OpenNodeRequested(TItemNodeInfo* node, bool newTab);
    // Open a node's document outside the program ("Open In New Window", or save an archive).
    void OpenNodeExternallyRequested(TItemNodeInfo* node);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A folder dropped on the window is opened.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void Timer2Timer();
    void buildMenus();
    void buildLayout();
    void buildTreePopup();
    void showTreePopup(TNavTree* tree, const QPoint& globalPos);
    void leftPageChanged();
    void applyMenuStateAfterOpen();
    void setNavigationPaneWidth(int width);
    void writePluginExchangeFile();
    void openHelp();
    THelpTargets helpTargets() const;
    void openHelpPage(const QUrl& url);
    void showAbout();
    bool confirmCloseDocuments(bool asWarning);
    void setStatusText(const QString& key, const QString& fallback);
    void applyRegionVisibility();
    QWidget* page(const char* name) const;
    void setPageVisible(const char* name, bool visible);

    QStringList m_arguments;
    QString m_pendingOpen;
    QString m_configNotice;
    QString m_lastOpenRequest;
    bool m_shownOnce = false;
    QTimer* m_timer2 = nullptr;
    TMainMenus m_menus;
    void connectDocumentArea();
    // The keys of the document tabs.
    void connectKeys();
    void showTabPopup(const QPoint& pos);
    TTreePopup* m_treePopup = nullptr;
    TNavTree* m_popupTree = nullptr; // the tree the popup was opened on
    QSplitter* m_splitter = nullptr;
    QWidget* m_leftPane = nullptr;
    TThinBar* m_thinLeft = nullptr;
    QTabWidget* m_leftPages = nullptr;
    TDocumentArea* m_docArea = nullptr;
    QTextBrowser* m_startPage = nullptr;
    QProgressBar* m_loadProgress = nullptr;
    QLabel* m_statusText = nullptr;
    QLabel* m_viewType = nullptr;
    QLabel* m_lifecycleMode = nullptr;
    void showLifecycleMode();
    void showStartPage(const QString& address);
    QList<QAction*> m_reopenActions;
    TNodeDisplayState m_displayState;
    TNavTree* m_toc = nullptr;
    TNavTree* m_seq = nullptr;
    TFilterController* m_filterController = nullptr;
    TActivityView* m_activity = nullptr;
    void buildActivityView();
    void populateTrees(TBackboneType type);
    TFrmVerifyResult* m_verifyForm = nullptr;
    TVerifyController* m_verify = nullptr;
    TBookmarkCommands* m_bookmarkCommands = nullptr;
    void buildVerification();
    void updateVerifyCommands();
    TReportCommands* m_reports = nullptr;
    void buildReports();
    TSearchController* m_search = nullptr;
    QTabWidget* m_bottomPages = nullptr;
    void buildSearch();
    TFolderViews* m_folders = nullptr;
    void buildFolderViews();
    TFrmSubmissionHistory* m_history = nullptr;
    void buildRevisionsWindow();
    // Reloads the revisions window for a leaf (a tree click or a tab change) while it shows.
    void reloadRevisions(const TItemNodeInfo* node, TVirtualTree* tree);
    // Shows the filled revisions window, beside the navigation pane when it was hidden.
    void presentRevisions();
    QAction* m_tocSwitch = nullptr;
    void updateViewSwitchButton();
    TStudyPage* m_study = nullptr;
    TFrmReferrencedSF* m_xrefForm = nullptr;
    TCrossReferenceMarker* m_xrefMarker = nullptr;
    void buildStudyView();
    // The studies list's way into the study view (after buildReports).
    void connectStudyList();
    // Starts the background cross-reference check of a tree after node was filled.
    void startCrossReferenceCheck(TVirtualTree* tree, TVirtualNode* node);
    // "Cross-references..." starts from the focused node of the tree in front (nullptr: none).
    TVirtualNode* crossReferenceStartNode() const;
    // Enabled for a leaf whose file is shared, and for the lists of a sequence or the application.
    void updateCrossReferenceCommand();
    bool m_tearingDown = false;
};
