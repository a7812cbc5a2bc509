/*
 * Builds the main window: the navigation pane of tree tabs on the left, the document area with a
 * bottom search pane on the right, and the status bar. Menus, popups and controllers are all wired
 * to one shared TDmParse model, configuration record and global filter. The constructor's build
 * steps run in a fixed order, because later steps use members that earlier ones set. Opening a
 * folder stops the workers, clears every tree, reads the dossier, fills the trees and sets tab
 * visibility and menus by backbone type. leftPageChanged keeps the menus in step with the active
 * tab, and most changes end by writing the configuration back.
 */
#include "ui/mainwindow.h"

#include "app/folders.h"
#include "app/helplinks.h"
#include "app/langmodule.h"
#include "app/log.h"
#include "app/startup.h"
#include "model/addsequence.h"
#include "model/dmparse.h"
#include "ui/activity/activityview.h"
#include "ui/app/aboutbox.h"
#include "ui/app/formstrings.h"
#include "ui/app/messages.h"
#include "ui/app/windowlayout.h"
#include "ui/bookmarks/bookmarkcommands.h"
#include "docs/doctabs.h"
#include "nav/documentplace.h"
#include "nav/popuprules.h"
#include "nav/sequencedocs.h"
#include "ui/docs/documentarea.h"
#include "ui/docs/docviewer.h"
#include "ui/docs/pagecontrol.h"
#include "ui/docs/pdfviewer.h"
#include "ui/filters/filtercontroller.h"
#include "ui/folder/folderviews.h"
#include "ui/nav/menuicons.h"
#include "ui/nav/thinbar.h"
#include "ui/nav/treemodel.h"
#include "ui/nav/treepopup.h"
#include "ui/study/studyframe.h"
#include "ui/study/studypage.h"
#include "ui/xref/referrencedsf.h"
#include "reports/crossrefs.h"
#include "model/regions.h"
#include "nav/revisions.h"
#include "reports/crossrefthread.h"
#include "reports/reportlists.h"
#include "study/studydocs.h"
#include "study/studyview.h"
#include "ui/navtree.h"
#include "ui/open/openwarningsdialog.h"
#include "ui/options/configdialog.h"
#include "ui/properties/showproperties.h"
#include "ui/reports/reportcommands.h"
#include "ui/search/searchcontroller.h"
#include "ui/search/searchpane.h"
#include "ui/revisions/submissionhistory.h"
#include "ui/verify/verifycontroller.h"
#include "ui/verify/verifyresult.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/inifile.h"

// The order is needed. buildLayout creates the pages and m_docArea that everything else looks up.
// FormCreate creates the model, the trees and m_study. buildReports uses m_treePopup. buildSearch
// takes m_docArea's place in m_splitter and uses m_study.
TFrmMain::TFrmMain(const QStringList& arguments, QWidget* parent) : QMainWindow(parent), m_arguments(arguments) {
    setObjectName(QStringLiteral("FrmMain"));
    buildLayout();
    buildMenus();
    FormCreate();
    buildTreePopup();
    buildVerification();
    buildReports();
    buildSearch();
    buildFolderViews();
    buildRevisionsWindow();
    connectDocumentArea();
    connectKeys();
    m_bookmarkCommands = new TBookmarkCommands(this);
    // Connected only after every member exists, since leftPageChanged reads the model, the menus
    // and the trees; tabs added while building do not reach it.
    connect(m_leftPages, &QTabWidget::currentChanged, this, &TFrmMain::leftPageChanged);
}

TFrmMain::~TFrmMain() {
    // The pane's widgets still send signals while they go; nothing of the window answers them.
    m_tearingDown = true;
    // Open documents describe themselves from the model: their tabs close while it still exists
    // (the document area itself goes only after this window's members).
    m_docArea->CloseAllTabs();
    // The workers read the model, which goes away with this window's members.
    m_verify->StopAndForget();
    m_search->Forget();
    // The study trees go with the navigation pane, before the search controller.
    m_search->SetStudyTree(nullptr);
    m_xrefMarker->Stop();
    // Stop logging through a configuration that is about to go away.
    SetLogConfig(nullptr);
    DmLang().SetGlobalFilter(nullptr);
    DmLang().SetSettings(nullptr);
    DmLang().SetTitleHandler(nullptr);
    // The exchange file written by FormCreate is removed here when it still exists.
    const QString exchange = PluginExchangeFileName();
    if (QFile::exists(exchange))
        QFile::remove(exchange);
}

void TFrmMain::buildLayout() {
    // The navigation pane (tabs with a close button) and the bar that replaces it while hidden.
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The thin bar starts hidden. Its main click restores the pane and selects a contents tab; its
    // restore button brings the pane back without changing the tab.
    m_thinLeft = new TThinBar(QStringLiteral("Navigation Pane"), central);
    m_thinLeft->setObjectName(QStringLiteral("pnlThinLeft"));
    m_thinLeft->hide();
    connect(m_thinLeft, &TThinBar::Clicked, this, [this] { RestoreNavigationPane(true); });
    connect(m_thinLeft, &TThinBar::RestoreClicked, this, [this] { RestoreNavigationPane(false); });
    row->addWidget(m_thinLeft);
    auto* splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setObjectName(QStringLiteral("splMain"));
    // Neither side can be dragged down to nothing; hiding the pane goes only through
    // HideNavigationPane.
    splitter->setChildrenCollapsible(false);
    m_splitter = splitter;
    row->addWidget(splitter, 1);
    m_leftPane = new QWidget(splitter);
    m_leftPane->setObjectName(QStringLiteral("pnlAllLeft"));
    auto* paneLayout = new QVBoxLayout(m_leftPane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    m_leftPages = new QTabWidget(m_leftPane);
    m_leftPages->setObjectName(QStringLiteral("pcLeft"));
    paneLayout->addWidget(m_leftPages);
    // The close button sits in the tab widget's corner and hides the whole pane, not the current
    // tab.
    auto* close = new QToolButton(m_leftPages);
    close->setObjectName(QStringLiteral("btnCloseNavigationPane"));
    close->setAutoRaise(true);
    close->setIcon(MenuIcons::Command(QStringLiteral("pane-close")));
    close->setToolTip(QStringLiteral("Navigation Pane"));
    connect(close, &QToolButton::clicked, this, &TFrmMain::HideNavigationPane);
    m_leftPages->setCornerWidget(close, Qt::TopRightCorner);
    // Pages are created without a parent; addTab takes them into the tab widget. The page and
    // layout must exist before FormCreate adds the trees' views to them.
    auto* tocPage = new QWidget();
    tocPage->setObjectName(QStringLiteral("tsTOC"));
    auto* tocLayout = new QVBoxLayout(tocPage);
    tocLayout->setContentsMargins(0, 0, 0, 0);
    // Table of Contents is tab 0 and Sequences tab 1; FormShow selects index 0.
    m_leftPages->addTab(tocPage, QStringLiteral("Table of Contents"));
    auto* seqPage = new QWidget();
    seqPage->setObjectName(QStringLiteral("tsSequences"));
    auto* seqLayout = new QVBoxLayout(seqPage);
    seqLayout->setContentsMargins(0, 0, 0, 0);
    m_leftPages->addTab(seqPage, QStringLiteral("Sequences"));
    // Views that come with later features, hidden until a dossier needs them. The folder view,
    // shown for every opened folder, stays last: the tab bar's scroll arrows stop short of the end
    // when its last tab is a hidden one.
    const struct {
        const char* name;
        const char* caption;
    } hiddenPages[] = {{"tsRegActivity", "Regulatory Activity View"},
                       {"tsStudyView", "Study View"},
                       {"tsNeeS", "NeeS"},
                       {"tsFolderView", "Folder View"}};
    for (const auto& hp : hiddenPages) {
        auto* w = new QWidget();
        w->setObjectName(QLatin1String(hp.name));
        // addTab returns the new tab's index, which is used to hide the tab at once.
        m_leftPages->setTabVisible(m_leftPages->addTab(w, QLatin1String(hp.caption)), false);
    }

    m_docArea = new TDocumentArea(nullptr, &ConfigItem, splitter);
    m_startPage = m_docArea->StartPage();
    // The pane is added first, so it is splitter index 0 and the document area index 1;
    // buildSearch relies on index 1 when it replaces the area.
    splitter->addWidget(m_leftPane);
    splitter->addWidget(m_docArea);
    // Only the document area grows or shrinks when the window is resized; the pane keeps its
    // width.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    m_leftPane->setMinimumWidth(kNavigationPaneWidth);
    // The first sizes split the 1200-pixel width given by resize below: the pane gets
    // kNavigationPaneWidth and the document area the rest.
    splitter->setSizes({kNavigationPaneWidth, 1200 - kNavigationPaneWidth});
    setCentralWidget(central);

    m_statusText = new QLabel(this);
    m_statusText->setObjectName(QStringLiteral("lblStatusText"));
    m_viewType = new QLabel(this);
    m_viewType->setObjectName(QStringLiteral("lblViewType"));
    // The status text stretches over the free space; the view type, lifecycle mode and progress
    // bar stay on the right.
    statusBar()->addWidget(m_statusText, 1);
    statusBar()->addPermanentWidget(m_viewType);
    m_lifecycleMode = new QLabel(this);
    m_lifecycleMode->setObjectName(QStringLiteral("lblLifecycleMode"));
    statusBar()->addPermanentWidget(m_lifecycleMode);
    // The progress bar runs from 0 to 100 and stays hidden until a load or filter reports
    // progress.
    m_loadProgress = new QProgressBar(this);
    m_loadProgress->setObjectName(QStringLiteral("pbLoading"));
    m_loadProgress->setRange(0, 100);
    m_loadProgress->setMaximumWidth(160);
    m_loadProgress->setVisible(false);
    statusBar()->addPermanentWidget(m_loadProgress);
    resize(1200, 800);
}

void TFrmMain::buildMenus() {
    m_menus.Build(this);
    const TMainMenus& m = m_menus;
    // The menu item and the toolbar button both open with no path and not as a reopen, so a folder
    // picker is shown.
    for (QAction* open : {m.Open, m.TbOpen})
        connect(open, &QAction::triggered, this, [this] { OpenApplication(QString(), false); });
    connect(m.AddSequence, &QAction::triggered, this, [this] { AddInprogressSequence(); });
    connect(m.Exit, &QAction::triggered, this, &QWidget::close);
    connect(m.ViewTOC, &QAction::triggered, this, [this] { m_leftPages->setCurrentWidget(page("tsTOC")); });
    connect(m.ViewFolder, &QAction::triggered, this, [this] { m_leftPages->setCurrentWidget(page("tsFolderView")); });
    connect(m.CurrentView, &QAction::triggered, this, [this] { SetTOCViewType(vtCurrentView); });
    connect(m.CumulativeView, &QAction::triggered, this, [this] { SetTOCViewType(vtCumulativeView); });
    // One lambda is made for each direction, holding expand by value. On a tab with a tree it acts
    // on the whole tree. On the folder or NeeS tab it acts on the focused node's subtree. On any
    // other tab it does nothing.
    for (const bool expand : {true, false}) {
        connect(expand ? m.TbExpandAll : m.TbCollapseAll, &QAction::triggered, this, [this, expand] {
            QWidget* current = m_leftPages->currentWidget();
            if (TNavTree* tree = ActiveTree())
                expand ? tree->ExpandAll() : tree->CollapseAll();
            else if (current == page("tsFolderView") || current == page("tsNeeS"))
                m_folders->ExpandFocused(
                    current == page("tsNeeS") ? TFolderViews::NeeSView : TFolderViews::FolderView, expand);
        });
    }
    connect(m.HelpContents, &QAction::triggered, this, &TFrmMain::openHelp);
    connect(m.OnlineHelp, &QAction::triggered, this, [this] { openHelpPage(helpTargets().OnlineHelp); });
    connect(m.CheckUpdates, &QAction::triggered, this, [this] { openHelpPage(helpTargets().Updates); });
    connect(m.About, &QAction::triggered, this, &TFrmMain::showAbout);
    m.Options->setEnabled(true);
    connect(m.Options, &QAction::triggered, this, &TFrmMain::ShowOptions);
}

void TFrmMain::FormCreate() {
    // The model is created first: the document area, the language settings, the display state and
    // both trees point at it. The trees come before the filter controller, which is given both,
    // and the controller before the activity view, whose toolbar and filter hooks come from it.
    DmParse = std::make_unique<TDmParse>();
    m_docArea->SetParse(DmParse.get());
    DmLang().SetSettings(&DmParse->UserSettings);
    // Commands whose web address is missing or a placeholder have nowhere to go.
    const THelpTargets targets = helpTargets();
    m_menus.OnlineHelp->setVisible(!targets.OnlineHelp.isEmpty());
    m_menus.CheckUpdates->setVisible(!targets.Updates.isEmpty());
    DmLang().SetGlobalFilter(&GlobalFilter);
    // The trees, activity view and search read the model, configuration, filter and language
    // through this shared display state.
    m_displayState.Parse = DmParse.get();
    m_displayState.Config = &ConfigItem;
    m_displayState.Filter = &GlobalFilter;
    m_displayState.Lang = &DmLang();
    m_toc = new TNavTree(*DmParse, TPopulatedTree::TableOfContents, m_displayState, &ConfigItem,
                         QStringLiteral("VSTeCTDTOC"), page("tsTOC"));
    page("tsTOC")->layout()->addWidget(m_toc->View());
    m_seq = new TNavTree(*DmParse, TPopulatedTree::Sequences, m_displayState, &ConfigItem,
                         QStringLiteral("VSTeCTDSV"), page("tsSequences"));
    page("tsSequences")->layout()->addWidget(m_seq->View());
    // Both trees report status, popup, activation and focus in the same way. A focus change
    // re-runs leftPageChanged only for the tree on the active tab, so a tree on a hidden tab does
    // not change the menus.
    for (TNavTree* tree : {m_toc, m_seq}) {
        connect(tree, &TNavTree::StatusText, this, [this](const QString& text) {
            m_statusText->setText(text);
            // repaint paints at once, so the text shows even while long work keeps the event loop
            // busy.
            m_statusText->repaint();
        });
        connect(tree, &TNavTree::PopupRequested, this,
                [this, tree](TVirtualNode*, const QPoint& pos) { showTreePopup(tree, pos); });
        connect(tree, &TNavTree::NodeActivated, this,
                [this](TVirtualNode* node) { Q_EMIT OpenNodeRequested(&node->Data(), true); });
        connect(tree, &TNavTree::FocusChanged, this, [this, tree] {
            if (tree == ActiveTree())
                leftPageChanged();
        });
    }
    m_filterController = new TFilterController(*DmParse, GlobalFilter, ConfigItem, m_toc, m_seq, this);
    m_filterController->ShowStatus = [this](const QString& key) { setStatusText(key, QString()); };
    // For example, done 3 of total 12 shows the bar at 25; done equal to total hides it; total 0
    // gives 0 instead of dividing by zero.
    m_filterController->ShowProgress = [this](int done, int total) {
        m_loadProgress->setVisible(done < total);
        m_loadProgress->setValue(total > 0 ? done * 100 / total : 0);
    };
    m_filterController->SaveConfig = [this] { WriteConfigItemToXml(); };
    m_filterController->ShowCurrentView = [this] { SetTOCViewType(vtCurrentView); };
    m_filterController->ConnectMenus(m_menus);
    buildActivityView();
    buildStudyView();
    // Language changes set both the application display name and this window's title.
    DmLang().SetTitleHandler([this](const QString& title) {
        QGuiApplication::setApplicationDisplayName(title);
        setWindowTitle(title);
    });

    // Start values are the member initialisers; the file overrides them. The log follows this
    // record from now on, so a broken file is already reported.
    SetLogConfig(&ConfigItem);
    LoadConfigItemFromXml();
    // Module buttons saved as hidden keep the trees filtered from the first dossier on.
    m_filterController->Filters().UpdateFiltered();
    m_filterController->UpdateModuleButtons();
    m_filterController->SetFilterSettingsBtnStatus(GlobalFilter.Filtered);

    // Install history files are read from the application folder and the data folder; when
    // ApplyInstallLanguage reports a change to ConfigItem, it is saved at once.
    const InstallLanguageResult install = ApplyInstallLanguage(
        ConfigItem, GetAppFolder() + QStringLiteral("InstallHistory.ini"),
        GetAppDataFolder() + QStringLiteral("InstallHistory.ini"));
    if (install.changed)
        WriteConfigItemToXml();
    // An empty language falls back to "en" before it is applied, so the language module always
    // gets a code.
    if (ConfigItem.ApplicationLang.isEmpty())
        ConfigItem.ApplicationLang = QStringLiteral("en");

    DmLang().ChangeApplicationLanguage(ConfigItem.ApplicationLang);
    writePluginExchangeFile();

    // Arguments after the program name are checked: those starting with -- are skipped, and the
    // first other one ends the loop. For example, "app --x /data/dossier" queues the absolute path
    // of /data/dossier for Timer2Timer, while a file path queues nothing.
    for (const QString& arg : m_arguments.mid(1)) {
        if (arg.startsWith(QLatin1String("--")))
            continue;
        // Only the first real argument counts, and only when it is a folder.
        if (QFileInfo(arg).isDir())
            m_pendingOpen = QFileInfo(arg).absoluteFilePath();
        break;
    }
    // A zero-interval single-shot timer started at the end of FormShow, so the configuration
    // notice and the pending open run only after the window is shown and events are flowing.
    m_timer2 = new QTimer(this);
    m_timer2->setSingleShot(true);
    m_timer2->setInterval(0);
    connect(m_timer2, &QTimer::timeout, this, &TFrmMain::Timer2Timer);
}

void TFrmMain::buildActivityView() {
    // Puts the activity view on its page under the filter toolbar and connects it through
    // callbacks: filtering goes to the filter controller, and popup commands to this window's
    // handlers.
    QWidget* avPage = page("tsRegActivity");
    auto* layout = new QVBoxLayout(avPage);
    layout->setContentsMargins(0, 0, 0, 0);
    m_activity = new TActivityView(*DmParse, m_displayState, &ConfigItem, avPage);
    layout->addWidget(m_activity);
    QToolBar* bar = m_filterController->ToolBar(avPage);
    bar->addSeparator();
    bar->addAction(m_activity->SwitchAction());
    TTreeFilters& filters = m_filterController->Filters();
    m_filterController->FindOtherTree = [this](const TVirtualTree& tree) { return m_activity->TreeOf(tree); };
    // Activity filters apply only to the tree of the group that is open, and do nothing when no
    // group is open.
    filters.DoAllAVFilters = [this] {
        if (TNavTree* tree = m_activity->OpenTree())
            m_filterController->Filters().DoAllFilters(tree->Tree(), fkActivity);
    };
    m_activity->OnFilled = [this](TNavTree* tree, TVirtualNode* node) {
        m_filterController->ActivityFilled(tree, node);
    };
    // A newly opened group is filtered only when the filters have something to hide, which spares
    // a full pass over its tree.
    m_activity->OnGroupOpened = [this](TNavTree* tree) {
        if (m_filterController->Filters().AnythingToFilter())
            m_filterController->Filters().DoAllFilters(tree->Tree(), fkActivity);
    };
    m_activity->ToggleSectionOnly = [this](TNavTree* tree) { m_filterController->ToggleSectionOnly(tree); };
    m_activity->IsVerifying = [this] { return isVerifing; };
    // Popup commands of the activity tree reuse the window's handlers on the node's record; items
    // not listed are ignored.
    m_activity->OnCommand = [this](TActivityPopupItem command, TNavTree* tree, TVirtualNode* node) {
        using A = TActivityPopupItem;
        TItemNodeInfo& record = node->Data();
        switch (command) {
        case A::OpenInNewWindow:
            Q_EMIT OpenNodeExternallyRequested(&record);
            break;
        case A::Lifecycle:
            ShowRevisionsInTree(record, &tree->Tree());
            break;
        case A::CopyLink:
            // An empty link leaves the clipboard as it was.
            if (const QString link = NodeLinkText(record); !link.isEmpty())
                QGuiApplication::clipboard()->setText(link);
            break;
        case A::Properties:
            ShowProperties(record);
            break;
        case A::AddToPrintJob:
            m_bookmarkCommands->AddTreeNodeToPrintList(tree);
            break;
        case A::AddToBookmarks:
            m_bookmarkCommands->AddTreeNodeToBookmarks(tree);
            break;
        case A::VerifyChecksum:
            VerifyTreeNode(tree);
            break;
        default:
            break;
        }
    };
    m_activity->SectionOnly = [this](TNavTree* tree) { return m_filterController->SectionOnly(tree); };
    connect(m_activity, &TActivityView::NodeActivated, this,
            [this](TVirtualNode* node) { Q_EMIT OpenNodeRequested(&node->Data(), true); });
    connect(m_activity, &TActivityView::StatusText, this, [this](const QString& text) {
        m_statusText->setText(text);
        m_statusText->repaint();
    });
}

void TFrmMain::OpenRegulatoryActivity(TSubmissionInfo* sequence) {
    // A null sequence does nothing. Otherwise the tab is shown and made current before the
    // activity is opened, and the menus then follow the tab.
    if (!sequence)
        return;
    setPageVisible("tsRegActivity", true);
    m_leftPages->setCurrentWidget(page("tsRegActivity"));
    m_activity->OpenActivity(sequence);
    leftPageChanged();
}

void TFrmMain::LoadConfigItemFromXml() {
    // A non-empty notice is kept until Timer2Timer shows it, after the window is visible.
    m_configNotice = ::LoadConfigItemFromXml(ConfigItem, GetConfigFileName(), &GlobalFilter);
    // The unreadable file was moved aside: the defaults take its place right away, so the user is
    // told once, not at every start. A file that could not be moved is left alone.
    if (!m_configNotice.isEmpty() && !QFileInfo(GetConfigFileName()).exists())
        WriteConfigItemToXml();
}

// Returns true on success. On failure it logs the error, shows it in a warning box and returns
// false.
bool TFrmMain::WriteConfigItemToXml() {
    QString error;
    if (::WriteConfigItemToXml(ConfigItem, GetConfigFileName(), &GlobalFilter, &error))
        return true;
    WriteLog(QStringLiteral("Error occured in WriteConfigItemToXml(): ") + error);
    ShowMessageBox(this, QMessageBox::Warning, error, LangStrOr(QStringLiteral("str.warning"), QStringLiteral("Warning")));
    return false;
}

QString TFrmMain::PluginExchangeFileName() const {
    // The same name is used to write the file at start and to remove it in the destructor.
    return QDir::tempPath() + QStringLiteral("/lumivex_quellon_plugin_config.ini");
}

// Writes this window's native id as decimal text under handle, plus a fixed OsAndIEVersion value,
// into one section and saves it to the exchange file; winId gives this window a native handle if
// it has none yet.
void TFrmMain::writePluginExchangeFile() {
    TIniFile ini;
    ini.WriteString(QStringLiteral("section"), QStringLiteral("handle"), QString::number(quint64(winId())));
    ini.WriteString(QStringLiteral("section"), QStringLiteral("OsAndIEVersion"), QStringLiteral("NO_XP_IE8"));
    ini.Save(PluginExchangeFileName(), nullptr);
}

void TFrmMain::RunUpgradeSteps() {
    const QString exe = QCoreApplication::applicationFilePath();
    const QString version = GetVersionString();
    // The old installation's folder is the folder of the recorded AppFileName; it is removed only
    // after a Yes, and No is the default button.
    if (ShouldOfferOldVersionRemoval(ConfigItem, exe, version)) {
        const QString oldFolder = QFileInfo(ConfigItem.AppFileName).absolutePath();
        const QString question = FormatMessage(
            LangStrOr(QStringLiteral("msg.project.confirm.deleteoldquellon"),
                      QStringLiteral("An old version of Lumivex quellon is detected. It is recommended that you remove "
                                     "the old version located at <%s>, if nobody else will run Lumivex quellon from "
                                     "that location. Do you want to remove it now?")),
            {oldFolder});
        const auto answer =
            ShowMessageBox(this, QMessageBox::Question, question,
                           LangStrOr(QStringLiteral("str.confirm"), QStringLiteral("Confirm")),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        // A nonzero result from RemoveOldVersion means some files stayed, and only then is the
        // warning shown.
        if (answer == QMessageBox::Yes && RemoveOldVersion(ConfigItem.AppFileName, exe) != 0)
            ShowMessageBox(this, QMessageBox::Warning,
                           LangStrOr(QStringLiteral("msg.project.warning.filesnotremoved"),
                                     QStringLiteral("Some files can not be removed at this time. You have to remove "
                                                    "them manually.")),
                           LangStrOr(QStringLiteral("str.warning"), QStringLiteral("Warning")));
    }
    // Whatever was answered, the running executable and version are recorded and the configuration
    // is saved.
    UpdateConfigAfterUpgrade(ConfigItem, exe, version);
    WriteConfigItemToXml();
}

void TFrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // FormShow runs only on the first show, not each time the window is shown again.
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TFrmMain::FormShow() {
    // Finishes the window once it is visible. It selects the first tab, loads the start page,
    // re-words the window, lays it out for the language, sets the menus for the current (possibly
    // empty) dossier, and lastly starts the timer for the deferred work.
    m_leftPages->setCurrentIndex(0);
    showStartPage(ResolveStartPage(ConfigItem));
    // The archive address is copied from the user settings into the configuration record at each
    // start.
    ConfigItem.SubmissionArchiveAddress = DmParse->UserSettings.SubmArchiveDefaultAddress;
    RebuildReopenMenu();
    ChangeFormDisplayStrings(this, DmLang());
    setWindowTitle(DmLang().ApplicationTitle);
    m_viewType->setText(LangStrOr(QStringLiteral("ectd.current.view"), QStringLiteral("Current View")));
    // The pane width follows the language, starting from kNavigationPaneWidth.
    setNavigationPaneWidth(NavigationPaneWidthForLanguage(DmLang().ApplicationLanguage, kNavigationPaneWidth));
    ApplyWindowLayout(this, DmLang().ApplicationLanguage);
    showLifecycleMode();
    applyMenuStateAfterOpen();
    leftPageChanged();
    m_timer2->start();
}

void TFrmMain::showStartPage(const QString& page) {
    // An http or https address is shown as a link in HTML. It is escaped, so a character such as &
    // in the address shows as text instead of forming markup. Anything else is loaded as a local
    // file.
    if (page.startsWith(QLatin1String("http://")) || page.startsWith(QLatin1String("https://")))
        m_startPage->setHtml(QStringLiteral("<p><a href=\"%1\">%1</a></p>").arg(page.toHtmlEscaped()));
    else
        m_startPage->setSource(QUrl::fromLocalFile(page));
}

void TFrmMain::RebuildReopenMenu() {
    // Old entries are removed from the menu and deleted later, not at once, because the entry
    // whose click led here through OpenApplication may still be sending its signal.
    for (QAction* a : m_reopenActions) {
        m_menus.File->removeAction(a);
        a->deleteLater();
    }
    m_reopenActions.clear();
    const QList<QAction*> actions = m_menus.File->actions();
    // Entries go before the second-to-last File action, so with the menu ending in a separator and
    // Exit the list sits above them; File must hold at least two actions.
    QAction* before = actions.at(actions.size() - 2); // keep the separator and Exit last
    int n = 0;
    for (const QString& path : ConfigItem.ReopenList) {
        ++n;
        // For example, the third path /a/b shows as "&3. /a/b", making 3 its shortcut key. Each
        // entry opens its path as a reopen.
        auto* a = new QAction(QStringLiteral("&%1. %2").arg(n).arg(path), this);
        connect(a, &QAction::triggered, this, [this, path] { OpenApplication(path, true); });
        m_menus.File->insertAction(before, a);
        m_reopenActions.append(a);
    }
}

void TFrmMain::Timer2Timer() {
    m_timer2->stop();
    if (!m_configNotice.isEmpty()) {
        // The notice is taken out of the member before the box shows, so it is shown only once.
        const QString notice = std::exchange(m_configNotice, QString());
        ShowMessageBox(this, QMessageBox::Warning, notice,
                       LangStrOr(QStringLiteral("str.warning"), QStringLiteral("Warning")));
    }
    // The folder named on the command line opens after the notice, as a reopen, so a folder that
    // no longer exists brings a warning.
    if (!m_pendingOpen.isEmpty())
        OpenApplication(m_pendingOpen, true);
}

// Finds a page by object name among the tab widget's descendants; returns nullptr when there is
// none.
QWidget* TFrmMain::page(const char* name) const { return m_leftPages->findChild<QWidget*>(QLatin1String(name)); }

void TFrmMain::setPageVisible(const char* name, bool visible) {
    // An unknown page name is ignored.
    if (QWidget* w = page(name))
        m_leftPages->setTabVisible(m_leftPages->indexOf(w), visible);
}

void TFrmMain::setStatusText(const QString& key, const QString& fallback) {
    // An empty key clears the text; otherwise the translation of key is shown, with fallback when
    // there is none.
    m_statusText->setText(key.isEmpty() ? QString() : LangStrOr(key, fallback));
    m_statusText->repaint();
}

// Returns true without asking when no tab is open or a NeeS dossier is open. It returns false only
// on Cancel; any other answer closes every tab and lets the caller go on.
bool TFrmMain::confirmCloseDocuments(bool asWarning) {
    // The start page is not a document.
    if (m_docArea->TabCount() == 0 || DmParse->BackboneInfoManager.BackboneType == btNeeS)
        return true;
    const auto answer = ShowMessageBox(
        this, asWarning ? QMessageBox::Warning : QMessageBox::Information,
        LangStrOr(QStringLiteral("msg.mainunit.close.opended.docs"), QStringLiteral("Close the open documents?")),
        LangStrOr(asWarning ? QStringLiteral("str.warning") : QStringLiteral("str.confirm"),
                  asWarning ? QStringLiteral("Warning") : QStringLiteral("Confirm")),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
    if (answer == QMessageBox::Cancel)
        return false;
    m_docArea->CloseAllTabs();
    return true;
}

void TFrmMain::OpenApplication(const QString& requested, bool isReopen) {
    if (!confirmCloseDocuments(false))
        return;
    // A reopened path must still be a folder. A plain open with no path asks for one, starting at
    // LastOpenedPath, and stops if the user cancels the picker.
    QString folder = requested;
    if (isReopen) {
        if (!QFileInfo(folder).isDir()) {
            ShowMessageBox(this, QMessageBox::Warning,
                           FormatMessage(LangStrOr(QStringLiteral("str.path.not.found"),
                                                   QStringLiteral("Path not found: %s")),
                                         {folder}),
                           LangStrOr(QStringLiteral("str.warning"), QStringLiteral("Warning")));
            return;
        }
    } else if (folder.isEmpty()) {
        folder = QFileDialog::getExistingDirectory(
            this, LangStrOr(QStringLiteral("msg.mainunit.select.app.or.subm.folder"), QString()),
            ConfigItem.LastOpenedPath);
        if (folder.isEmpty())
            return;
    }
    // The folder is made absolute before anything stores it, so the reopen list and LastOpenedPath
    // hold one form of each path.
    folder = QFileInfo(folder).absoluteFilePath();
    m_lastOpenRequest = folder;
    OpenFolder(folder);
    // The reopen list is updated and saved before the menu is rebuilt from it, and OpenRequested
    // is emitted last with the absolute path.
    UpdateReopenList(ConfigItem.ReopenList, folder);
    WriteConfigItemToXml();
    RebuildReopenMenu();
    Q_EMIT OpenRequested(folder, isReopen);
}

void TFrmMain::OpenFolder(const QString& folder) {
    // Resets the window for a new dossier and opens it. Everything that reads the old model (tabs,
    // filters, verification, search, the cross-reference check and the trees) is stopped or
    // cleared before OpenDossier replaces that model. The cursor set here is restored on both
    // return paths.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setPageVisible("tsTOC", true);
    setPageVisible("tsSequences", true);
    // The NeeS and folder tabs stay hidden until the dossier's type is known.
    setPageVisible("tsNeeS", false);
    setPageVisible("tsFolderView", false);
    m_history->hide();
    m_history->Clear();
    m_folders->Clear();
    DmParse->Config = &ConfigItem;
    // Keep painting while sequences are read, but take no new commands meanwhile.
    DmParse->ProcessPendingEvents = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    setStatusText(QStringLiteral("msg.mainunit.processing.data"), QStringLiteral("Processing data..."));

    // Tabs of a NeeS folder have no tree behind them; they go with it.
    if (DmParse->BackboneInfoManager.BackboneType == btNeeS)
        m_docArea->CloseAllTabs();
    m_filterController->Clear();
    m_verify->StopAndForget();
    m_search->Forget();
    m_xrefMarker->Stop();
    m_xrefForm->hide();
    m_study->Invalidate();
    m_activity->Clear();
    m_toc->Clear();
    m_seq->Clear();
    SetTOCViewType(vtCurrentView);
    // The returned type decides which tabs, menus and trees follow.
    const TBackboneType type = DmParse->OpenDossier(folder);
    // Reviewers expand the current view first: its merged documents are built on a worker while
    // the rest of the window fills.
    if (type == btApplication)
        DmParse->StartCurrentViewDocuments();
    m_bookmarkCommands->DossierOpened();
    // Every opened folder is also shown as it lies on disk.
    m_folders->SetRegion(DmParse->ApplicationInfo->Region);
    // Folder views are built for every type; their result decides whether a NeeS dossier shows the
    // NeeS tab.
    const bool nees = m_folders->Build(folder);
    // Files of the folder view that several leaves point at are marked once the check is done.
    if (type != btNeeS && DmParse->ApplicationInfo->Region != Regions::JP)
        m_xrefMarker->Start(TCrossReferenceMarker::ckFolderView, nullptr,
                            &m_folders->Tree(TFolderViews::FolderView));
    setPageVisible("tsFolderView", true);
    // Each open starts in the do-not-cascade lifecycle mode.
    LifecycleModel = lmDoNotCascade;
    showLifecycleMode();
    // A NeeS dossier saves its path and shows only the folder tab and, when it was filled, the
    // NeeS tab. It disables Add Sequence and returns without filling the trees or showing open
    // warnings.
    if (type == btNeeS) {
        ConfigItem.LastOpenedPath = folder;
        WriteConfigItemToXml();
        setPageVisible("tsNeeS", nees);
        setPageVisible("tsTOC", false);
        setPageVisible("tsSequences", false);
        setPageVisible("tsRegActivity", false);
        setPageVisible("tsStudyView", false);
        m_leftPages->setCurrentWidget(page(nees ? "tsNeeS" : "tsFolderView"));
        m_menus.AddSequence->setEnabled(false);
        applyMenuStateAfterOpen();
        updateVerifyCommands();
        setStatusText(QString(), QString());
        QApplication::restoreOverrideCursor();
        return;
    }
    // Activities are made of related sequences: only an application has them.
    setPageVisible("tsRegActivity", type == btApplication);
    setStatusText(QStringLiteral("msg.mainunit.init.data"), QStringLiteral("Initialising data..."));
    ConfigItem.LastOpenedPath = folder;
    WriteConfigItemToXml();
    // The trees are filled after the path is saved and before the region decides whether the study
    // tab shows.
    populateTrees(type);
    applyRegionVisibility();
    m_menus.CurrentView->setEnabled(type == btApplication);
    m_menus.CumulativeView->setEnabled(type == btApplication);
    m_menus.AddSequence->setEnabled(type == btApplication);
    applyMenuStateAfterOpen();
    updateVerifyCommands();
    m_leftPages->setCurrentWidget(page("tsTOC"));
    leftPageChanged();
    setStatusText(QString(), QString());
    QApplication::restoreOverrideCursor();
    // Warnings collected by OpenDossier are shown after the cursor is restored, only when
    // ShowWarningInfo is set.
    ShowOpenWarnings(false);
}

void TFrmMain::populateTrees(TBackboneType type) {
    // The study view is invalidated even for a dossier with no submissions, which leaves both
    // trees empty.
    m_study->Invalidate();
    if (DmParse->ApplicationInfo->GetSubmissionCount() == 0)
        return;
    // A single submission fills the contents tree from that one; any other type fills it from the
    // whole application. The sequences tree is filled the same way for both.
    if (type == btSubmission)
        m_toc->Populator().AddSingleSubmissionToTreeView();
    else
        m_toc->Populator().AddApplicationToTreeView();
    m_seq->Populator().AddSubmissionsToSequenceView();
    m_toc->Refresh();
    m_seq->Refresh();
    // The filter controller runs after both trees are filled and refreshed, since it works on
    // their nodes.
    m_filterController->AfterOpen();
    m_toc->FocusFirstNode();
    m_seq->FocusFirstNode();
}

void TFrmMain::SetTOCViewType(TTOCViewType type) {
    // The type, menu tick and status label change first. If the contents tree does not yet exist,
    // nothing else happens.
    m_displayState.TOCViewType = type;
    (type == vtCumulativeView ? m_menus.CumulativeView : m_menus.CurrentView)->setChecked(true);
    const bool cumulative = type == vtCumulativeView;
    m_viewType->setText(LangStrOr(cumulative ? QStringLiteral("ectd.cumulative.view") : QStringLiteral("ectd.current.view"),
                                  cumulative ? QStringLiteral("Cumulative View") : QStringLiteral("Current View")));
    if (!m_toc)
        return;
    // The document selected in one view stays selected in the other, its branch open.
    const TDocumentPlace selected = DocumentPlaceOf(*DmParse, m_toc->FocusedNode());
    // The study view shows the documents of the view type and the table of contents' nodes.
    m_study->Invalidate();
    // The cumulative view is built afresh, since the current view hid nodes while painting; the
    // current view only needs a repaint, which hides again.
    if (cumulative)
        m_toc->RebuildViewRoot();
    m_toc->Repaint();
    // The document kept before the switch is looked up in the rebuilt or repainted tree, and
    // focused and scrolled to only when found.
    if (TVirtualNode* again = FindDocumentNode(m_toc->Tree(), *DmParse, selected)) {
        m_toc->FocusNode(again);
        m_toc->ScrollToFocused();
    }
    leftPageChanged();
}

void TFrmMain::applyRegionVisibility() {
    // Japanese dossiers have no study tagging files to show.
    setPageVisible("tsStudyView", DmParse->BackboneInfoManager.BackboneType == btApplication &&
                                      DmParse->ApplicationInfo->Region != QLatin1String("jp"));
}

void TFrmMain::ShowOpenWarnings(bool always) {
    // always shows the warnings even when ShowWarningInfo is off. With dialogs suppressed, the
    // text goes to standard error. The list is cleared in every case, so the same warnings never
    // show twice.
    QStringList& list = DmParse->BrokenSubmissionsInfoList;
    if (!list.isEmpty() && (always || ConfigItem.ShowWarningInfo)) {
        if (DialogsSuppressed()) {
            std::fprintf(stderr, "%s", qPrintable(FormatOpenWarnings(list)));
        } else {
            TFrmOpenSubmErrorInfo dialog(list, ConfigItem.ShowWarningInfo, this);
            // Only an accepted dialog stores its show-warnings choice and saves the configuration.
            if (dialog.exec() == QDialog::Accepted) {
                ConfigItem.ShowWarningInfo = dialog.ShowWarningInfo();
                WriteConfigItemToXml();
            }
        }
    }
    list.clear();
}

void TFrmMain::AddInprogressSequence(const QString& requested) {
    // Loops until a folder is accepted or unreadable, the user cancels, or dialogs are suppressed;
    // a refused folder is reported and the picker opens again. A requested path is used on the
    // first pass only, since chosen is cleared after it.
    QString chosen = requested;
    for (;;) {
        // Each pass asks, with a warning icon, to close open documents; Cancel ends the command.
        if (!confirmCloseDocuments(true))
            return;
        const QString folder =
            !chosen.isEmpty() ? chosen
                              : QFileDialog::getExistingDirectory(
                                    this, LangStrOr(QStringLiteral("msg.mainunit.select.sequence.folder"), QString()),
                                    ConfigItem.LastInProcessPath);
        chosen.clear();
        if (folder.isEmpty())
            return;
        // Adding a sequence rebuilds the model a verification or a cross-reference check would be reading.
        m_verify->StopAndForget();
        m_search->Forget();
        m_xrefMarker->Stop();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The sequences are read anew: trees and tabs pointing into the old ones go first, because
        // reading lets pending events (painting) run.
        const TAddSequenceVerdict verdict = AddInProcessSequence(*DmParse, folder, [this] {
            if (m_docArea->TabCount() > 0)
                m_docArea->CloseAllTabs();
            m_activity->Clear();
            m_toc->Clear();
            m_seq->Clear();
        });
        QApplication::restoreOverrideCursor();
        QString refusal;
        switch (verdict) {
        case TAddSequenceVerdict::NoIndex:
            refusal = FormatMessage(LangStrOr(QStringLiteral("msg.mainunit.reselect.sequence.folder"),
                                              QStringLiteral("%s holds no index.xml.")),
                                    {folder});
            break;
        case TAddSequenceVerdict::Exists:
            refusal = LangStrOr(QStringLiteral("msg.mainunit.select.sequence.exists"),
                                QStringLiteral("This sequence is already open."));
            break;
        case TAddSequenceVerdict::WrongRegion:
            refusal = LangStrOr(QStringLiteral("msg.mainunit.select.sequence.incorrect.region"),
                                QStringLiteral("This sequence belongs to another region."));
            break;
        case TAddSequenceVerdict::Unreadable:
            ShowOpenWarnings(true);
            return;
        case TAddSequenceVerdict::Accepted:
            // An accepted sequence stores the cleaned path, refills the trees as an application,
            // shows the sequences tab, and then shows any warnings gathered while reading.
            ConfigItem.LastInProcessPath = QDir::cleanPath(folder);
            WriteConfigItemToXml();
            populateTrees(btApplication);
            m_leftPages->setCurrentWidget(page("tsSequences"));
            ShowOpenWarnings(true);
            return;
        }
        // Warnings gathered from a refused folder are dropped, so they do not show with a later
        // open.
        DmParse->BrokenSubmissionsInfoList.clear();
        ShowMessageBox(this, QMessageBox::Warning, refusal,
                       LangStrOr(QStringLiteral("str.warning"), QStringLiteral("Warning")));
        if (DialogsSuppressed())
            return; // nobody can pick another folder
    }
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    // Closing is never refused; a running verification and the cross-reference checks stop here.
    m_verify->StopAndForget();
    m_xrefMarker->Stop();
    // The verification results window is hidden with the main window.
    m_verifyForm->hide();
    event->accept();
}

THelpTargets TFrmMain::helpTargets() const {
    // Recomputed at each call, so help addresses follow the current language and settings.
    return ResolveHelpTargets(ConfigItem, DmParse->UserSettings, DmLang().ApplicationLanguage, GetVersionString());
}

void TFrmMain::openHelp() {
    openHelpPage(helpTargets().Help);
}

void TFrmMain::openHelpPage(const QUrl& url) {
    // An empty address does nothing. A failed open shows a warning naming the local path for a
    // file address, or the whole address otherwise.
    if (url.isEmpty() || QDesktopServices::openUrl(url))
        return;
    const QString where = url.isLocalFile() ? url.toLocalFile() : url.toString();
    ShowMessageBox(this, QMessageBox::Warning,
                   FormatMessage(LangStrOr(QStringLiteral("msg.mainunit.help.cannot.open"),
                                           QStringLiteral("'%s' could not be shown. Please make sure that a web "
                                                          "browser is installed.")),
                                 {where}),
                   LangStrOr(QStringLiteral("str.warning"), QStringLiteral("Warning")));
}

void TFrmMain::showAbout() {
    // The about box is given the website address as text.
    TAboutBox box(helpTargets().Website.toString(), this);
    box.exec();
}

// ---- navigation pane: popup, tab change, menus after opening, hiding, width ----

TNavTree* TFrmMain::ActiveTree() const {
    // Returns null on the folder, NeeS and study tabs, and on the activity tab when no group is
    // open.
    QWidget* current = m_leftPages->currentWidget();
    if (current && current == page("tsTOC"))
        return m_toc;
    if (current && current == page("tsSequences"))
        return m_seq;
    // On the activity tab the commands act on the tree of the open group.
    if (current && current == page("tsRegActivity") && m_activity)
        return m_activity->OpenTree();
    return nullptr;
}

void TFrmMain::buildTreePopup() {
    m_treePopup = new TTreePopup(this);
    using P = TTreePopupItem;
    // Every item acts on m_popupTree, which PrepareTreePopup sets just before the popup shows.
    // focused reads that tree's focused node when the item fires, and returns null when there is
    // no tree or no node.
    auto focused = [this]() -> TItemNodeInfo* {
        TVirtualNode* node = m_popupTree ? m_popupTree->FocusedNode() : nullptr;
        return node ? &node->Data() : nullptr;
    };
    connect(m_treePopup->Action(P::Open), &QAction::triggered, this, [this, focused] {
        if (TItemNodeInfo* node = focused())
            Q_EMIT OpenNodeRequested(node, true);
    });
    connect(m_treePopup->Action(P::OpenInNewWindow), &QAction::triggered, this, [this, focused] {
        if (TItemNodeInfo* node = focused())
            Q_EMIT OpenNodeExternallyRequested(node);
    });
    connect(m_treePopup->Action(P::CopyLink), &QAction::triggered, this, [focused] {
        if (TItemNodeInfo* node = focused()) {
            const QString link = NodeLinkText(*node);
            if (!link.isEmpty())
                QGuiApplication::clipboard()->setText(link);
        }
    });
    connect(m_treePopup->Action(P::ExpandAll), &QAction::triggered, this, [this] {
        if (m_popupTree)
            m_popupTree->ExpandAll();
    });
    connect(m_treePopup->Action(P::CollapseAll), &QAction::triggered, this, [this] {
        if (m_popupTree)
            m_popupTree->CollapseAll();
    });
    connect(m_treePopup->Action(P::ViewSectionOnly), &QAction::triggered, this, [this] {
        if (m_popupTree)
            m_filterController->ToggleSectionOnly(m_popupTree);
    });
    // The arrangement items trigger the View menu items, so both run one handler and keep one
    // tick.
    connect(m_treePopup->Action(P::GroupByRelatedSequence), &QAction::triggered, this,
            [this] { m_menus.GroupByRelated->trigger(); });
    connect(m_treePopup->Action(P::HierarchicalDisplay), &QAction::triggered, this,
            [this] { m_menus.HierarchicalDisplay->trigger(); });
    connect(m_treePopup->Action(P::SequentialDisplay), &QAction::triggered, this,
            [this] { m_menus.SequentialDisplay->trigger(); });
    connect(m_treePopup->Action(P::SwitchViewType), &QAction::triggered, this, [this] {
        SetTOCViewType(TOCViewType() == vtCumulativeView ? vtCurrentView : vtCumulativeView);
    });
    // Only a submission node opens its activity; other nodes do nothing.
    connect(m_treePopup->Action(P::RegulatoryActivityView), &QAction::triggered, this, [this, focused] {
        TItemNodeInfo* node = focused();
        if (node && node->NodeType == ntSubmission)
            OpenRegulatoryActivity(node->SubmInfo);
    });
    connect(m_treePopup->Action(P::OpenCoverLetter), &QAction::triggered, this,
            [this] { OpenSequenceDocuments(m_popupTree, TSequenceDocument::CoverLetter); });
    connect(m_treePopup->Action(P::OpenApplicationForm), &QAction::triggered, this,
            [this] { OpenSequenceDocuments(m_popupTree, TSequenceDocument::ApplicationForm); });
    connect(m_treePopup->Action(P::VerifyChecksum), &QAction::triggered, this, [this] { VerifyTreeNode(m_popupTree); });
    connect(m_treePopup->Action(P::LeafsReferenceSameFile), &QAction::triggered, this,
            [this, focused] { ShowCrossReferences(focused()); });
    connect(m_treePopup->Action(P::Properties), &QAction::triggered, this, [this, focused] {
        if (TItemNodeInfo* node = focused())
            ShowProperties(*node);
    });
}

void TFrmMain::ShowProperties(const TItemNodeInfo& node) {
    // The properties dialog gets lifecycle and chronology callbacks and the verification results;
    // ShowChronology is the function set in buildReports.
    TPropertiesHooks hooks;
    hooks.ShowLifecycle = ShowLeafRevisions;
    hooks.ShowChronology = ShowChronology;
    hooks.VerifyResults = &m_verify->Results();
    ShowNodeProperties(this, *DmParse, node, hooks);
}

void TFrmMain::OpenSequenceDocuments(TNavTree* tree, TSequenceDocument kind) {
    // A null tree or a tree with no focused node does nothing.
    TVirtualNode* focused = tree ? tree->FocusedNode() : nullptr;
    if (!focused)
        return;
    // Each leaf opens in a tab of its own, or its tab comes to the front; the document menu follows.
    for (TVirtualNode* leaf : FindSequenceDocuments(tree->Tree(), focused, kind, DmParse->ApplicationInfo->Region))
        Q_EMIT OpenNodeRequested(&leaf->Data(), true);
}

// ---- checksum verification ----

void TFrmMain::buildVerification() {
    m_verifyForm = new TFrmVerifyResult(this);
    m_verify = new TVerifyController(m_verifyForm, this);
    // Results are shared with the display state, the properties dialog and the running controller.
    m_displayState.VerifyResults = &m_verify->Results();
    // isVerifing mirrors the controller's running state, and the menus follow each change.
    connect(m_verify, &TVerifyController::RunningChanged, this, [this](bool running) {
        isVerifing = running;
        updateVerifyCommands();
    });
    connect(m_verify, &TVerifyController::StatusText, m_statusText, &QLabel::setText);
    // Both trees repaint only their visible area when verified leaves change.
    connect(m_verify, &TVerifyController::LeavesChanged, this, [this] {
        for (TNavTree* tree : {m_toc, m_seq})
            tree->View()->viewport()->update();
    });
    connect(m_menus.VerifyChecksum, &QAction::triggered, this, [this] { VerifyTreeNode(ActiveTree()); });
    connect(m_menus.VerificationReport, &QAction::triggered, this, [this] {
        m_verifyForm->showNormal();
        m_verifyForm->raise();
        m_verifyForm->activateWindow();
    });
}

void TFrmMain::updateVerifyCommands() {
    // Both commands need a filled contents tree; checking is also blocked while a check runs.
    const bool hasContents = m_toc->Tree().GetFirst() != nullptr;
    m_menus.VerifyChecksum->setEnabled(hasContents && !isVerifing);
    m_menus.VerificationReport->setEnabled(hasContents);
}

bool TFrmMain::VerifyTreeNode(TNavTree* tree) {
    // Returns false with no tree, a check already running, an empty contents tree, or no focused
    // node; otherwise returns whether the controller started.
    if (!tree || isVerifing || !m_toc->Tree().GetFirst())
        return false;
    TVirtualNode* node = tree->FocusedNode();
    if (!node)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool started = m_verify->VerifyNode(tree->Tree(), node, DmParse->ApplicationInfo.get(),
                                              &DmParse->BackboneInfoManager, DmParse->ApplicationInfo->Caption);
    QApplication::restoreOverrideCursor();
    return started;
}

bool TFrmMain::VerifyTab(int index) {
    const TItemNodeInfo* record = m_docArea->TabRecord(index);
    if (!record || isVerifing)
        return false;
    // A study-document record is mapped to its leaf first; any other record uses its own leaf.
    TLeafInfo* leaf = record->NodeType == ntSTFLeaf ? StudyDocumentLeaf(*record) : record->LeafInfo;
    return m_verify->VerifyLeaf(leaf, DmParse->ApplicationInfo->Caption);
}

bool TFrmMain::PrepareTreePopup(TNavTree* tree) {
    // Any tree other than the sequences tree counts as the contents tab for the rules, activity
    // trees included. Returns false when no node is focused, so no popup is shown.
    m_popupTree = tree;
    TTreePopupContext context;
    context.Tab = tree == m_seq ? TNavTab::Sequences : TNavTab::TableOfContents;
    context.Backbone = DmParse->BackboneInfoManager.BackboneType;
    context.Region = DmParse->ApplicationInfo->Region;
    context.ViewType = TOCViewType();
    context.IsVerifying = isVerifing;
    context.SectionOnly = m_filterController->SectionOnly(tree);
    TVirtualNode* node = tree ? tree->FocusedNode() : nullptr;
    m_treePopup->Apply(ComputeTreePopup(node, context));
    // The arrangement items show the same tick as the View menu.
    const std::pair<TTreePopupItem, QAction*> ticks[] = {
        {TTreePopupItem::GroupByRelatedSequence, m_menus.GroupByRelated},
        {TTreePopupItem::HierarchicalDisplay, m_menus.HierarchicalDisplay},
        {TTreePopupItem::SequentialDisplay, m_menus.SequentialDisplay}};
    // The arrangement items are made checkable each time and copy the View menu's tick, which can
    // change between popups.
    for (const auto& [item, menuItem] : ticks) {
        m_treePopup->Action(item)->setCheckable(true);
        m_treePopup->Action(item)->setChecked(menuItem->isChecked());
    }
    return node != nullptr;
}

void TFrmMain::showTreePopup(TNavTree* tree, const QPoint& globalPos) {
    if (PrepareTreePopup(tree))
        m_treePopup->popup(globalPos);
}

void TFrmMain::leftPageChanged() {
    // On the contents or sequences tab, the menu state comes from the rules for that tab and its
    // focused node, and the tree scrolls to that node. On other tabs, view items show only on the
    // study tab of an application, and the folder tab focuses its first node.
    const TBackboneType type = DmParse->BackboneInfoManager.BackboneType;
    TTabChangeState state;
    TNavTree* tree = ActiveTree();
    if (tree == m_toc || tree == m_seq) {
        state = ComputeTabChange(tree == m_seq ? TNavTab::Sequences : TNavTab::TableOfContents, type,
                                 DmParse->ApplicationInfo->Region, tree->FocusedNode());
        tree->ScrollToFocused();
    } else {
        state.ViewItemsVisible = m_leftPages->currentWidget() == page("tsStudyView") && type == btApplication;
        if (m_folders && m_leftPages->currentWidget() == page("tsFolderView"))
            m_folders->FocusNode(TFolderViews::FolderView, m_folders->Tree(TFolderViews::FolderView).GetFirst());
    }
    m_menus.ApplyTabChange(state);
    updateViewSwitchButton();
    // The view switch shows only on the contents tab, and only when view items are visible.
    if (m_tocSwitch)
        m_tocSwitch->setVisible(m_leftPages->currentWidget() == page("tsTOC") && state.ViewItemsVisible);
    // The study view is built on first visit, once the contents tree has nodes, and not again
    // until it is invalidated.
    if (m_leftPages->currentWidget() == page("tsStudyView") && m_study->NeedsBuild() && m_toc->Tree().TotalCount() > 0)
        m_study->Build(m_toc->Tree());
    updateCrossReferenceCommand();
}

void TFrmMain::applyMenuStateAfterOpen() {
    // Menus are set from the backbone type, the region and the table-of-contents files the folder
    // view found.
    const std::array<bool, size_t(TNeeSToc::Count)> neesFound = m_folders->TocFound();
    const TMainMenuState state = ComputeMenuStateAfterOpen(DmParse->BackboneInfoManager.BackboneType,
                                                           DmParse->ApplicationInfo->Region, neesFound);
    m_menus.ApplyAfterOpen(state);
    // A non-negative NeeSOpenFirst triggers the NeeS menu item at that index, as if the user had
    // chosen it.
    if (state.NeeSOpenFirst >= 0)
        m_menus.NeeSItems[size_t(state.NeeSOpenFirst)]->trigger();
}

void TFrmMain::HideNavigationPane() {
    // The pane is hidden and the thin bar takes its place.
    m_leftPane->hide();
    m_thinLeft->show();
}

void TFrmMain::RestoreNavigationPane(bool activateContents) {
    // The width goes back to kNavigationPaneWidth. activateContents selects the contents tab if it
    // is visible, otherwise the NeeS tab.
    m_thinLeft->hide();
    m_leftPane->show();
    setNavigationPaneWidth(kNavigationPaneWidth);
    if (activateContents) {
        const char* contents = m_leftPages->isTabVisible(m_leftPages->indexOf(page("tsTOC"))) ? "tsTOC" : "tsNeeS";
        m_leftPages->setCurrentWidget(page(contents));
    }
}

void TFrmMain::setNavigationPaneWidth(int width) {
    // The pane keeps its least width unless a language asks for a narrower one.
    m_leftPane->setMinimumWidth(std::min(width, kNavigationPaneWidth));
    const QList<int> sizes = m_splitter->sizes();
    int total = 0;
    for (int size : sizes)
        total += size;
    // The total is the largest of the current sizes' sum, the splitter's width, and width plus
    // 200. For example, sizes 300 and 900 with width 250 give sizes 250 and 950. Before the
    // splitter is laid out, with zero sizes and width, width 250 gives 250 and 200.
    total = std::max({total, m_splitter->width(), width + 200});
    // The document area takes whatever the pane does not.
    m_splitter->setSizes({width, total - width});
}

void TFrmMain::ChangeLanguage(const QString& lang) {
    // The language changes first, since every step below reads its strings.
    DmLang().ChangeApplicationLanguage(lang);
    ChangeFormDisplayStrings(this, DmLang());
    // Texts the window sets itself rather than through its form strings.
    setWindowTitle(DmLang().ApplicationTitle);
    const bool cumulative = TOCViewType() == vtCumulativeView;
    m_viewType->setText(
        LangStrOr(cumulative ? QStringLiteral("ectd.cumulative.view") : QStringLiteral("ectd.current.view"),
                  cumulative ? QStringLiteral("Cumulative View") : QStringLiteral("Current View")));
    showLifecycleMode();
    // View roots and status texts of the trees are worded by the language.
    m_toc->Repaint();
    m_seq->Repaint();
    // Every other open window re-labels and lays itself out for the language too.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Only visible top-level windows with an object name are re-worded; this window was
        // handled above.
        if (window == this || window->objectName().isEmpty() || !window->isVisible())
            continue;
        ChangeFormDisplayStrings(window, DmLang());
        ApplyWindowLayout(window, DmLang().ApplicationLanguage);
    }
    ConfigItem.ApplicationLang = DmLang().ApplicationLanguage;
    // The home page follows the help folder of the new language and is loaded only when the file
    // exists.
    ConfigItem.Homepage = GetHelpFolder(ConfigItem.ApplicationLang) + QStringLiteral("index.html");
    if (QFile::exists(ConfigItem.Homepage))
        m_startPage->setSource(QUrl::fromLocalFile(ConfigItem.Homepage));
    ApplyWindowLayout(this, ConfigItem.ApplicationLang);
    // The current pane width is passed in place of kNavigationPaneWidth, as
    // NavigationPaneWidthForLanguage's second argument.
    setNavigationPaneWidth(NavigationPaneWidthForLanguage(ConfigItem.ApplicationLang, m_leftPane->width()));
    // Titles of the activity tree come from the language.
    if (m_activity->GroupCount() > 0)
        m_activity->ReBuildActivityView();
    m_activity->ChangeLanguage();
    updateViewSwitchButton();
    m_folders->ChangeLanguage();
    if (m_study)
        m_study->ChangeLanguage();
    m_search->Pane()->ChangeLanguage();
    m_bookmarkCommands->ChangeLanguage();
    for (TFrameStudy* frame : m_docArea->findChildren<TFrameStudy*>())
        frame->ChangeLanguage();
    for (TPdfViewer* viewer : m_docArea->findChildren<TPdfViewer*>())
        viewer->ChangeLanguage();
    m_docArea->FillDocumentMenu(m_menus.Document);
    if (m_history)
        m_history->ChangeLanguage();
    if (m_verifyForm && m_verifyForm->isVisible())
        m_verifyForm->ChangeLanguage();
    // The new language and home page are saved, even when they did not change.
    WriteConfigItemToXml();
}

std::unique_ptr<TFrmConfig> TFrmMain::CreateOptionsDialog() {
    // The dialog gets callbacks into this window for language changes, saving and start-page
    // display, and opens on its first page.
    auto dialog = std::make_unique<TFrmConfig>(ConfigItem, DmParse->UserSettings, DmParse->ApplicationInfo->Region,
                                               DmParse->BackboneInfoManager.BackboneType, this);
    dialog->ChangeLanguage = [this](const QString& code) { ChangeLanguage(code); };
    dialog->WriteConfig = [this] { return WriteConfigItemToXml(); };
    dialog->NavigateStartPage = [this](const QString& address) { showStartPage(address); };
    dialog->Pages()->setCurrentIndex(0);
    return dialog;
}

void TFrmMain::ShowOptions() {
    std::unique_ptr<TFrmConfig> dialog = CreateOptionsDialog();
    // Changes are applied only when the dialog is accepted; the dialog is destroyed before the
    // lifecycle label and menus are refreshed.
    if (dialog->exec() == QDialog::Accepted)
        ApplyStoredOptions(dialog->Changes());
    dialog.reset();
    showLifecycleMode();
    // The menus follow the active tab again (a rebuild may have changed it).
    leftPageChanged();
}

void TFrmMain::ApplyStoredOptions(const TOptionsChanges& changes) {
    // The pane is shown again and the lifecycle mode reset whenever options are applied.
    m_thinLeft->hide();
    m_leftPane->show();
    LifecycleModel = lmDoNotCascade;
    const bool hasContents = m_toc->Tree().GetFirst() != nullptr;
    // Titles are formatted when painted, so a repaint shows the new decorations.
    if (changes.DecorationChanged && hasContents)
        m_toc->Repaint();
    // A rebuild shows the contents tab. With an empty contents tree it stops there. Otherwise it
    // turns off section-only views, clears globally filtered nodes, closes every tab, refills the
    // trees and rebuilds any activity groups, then returns without the steps below.
    if (changes.Rebuild) {
        m_leftPages->setCurrentWidget(page("tsTOC"));
        if (!hasContents)
            return;
        for (TNavTree* tree : {m_toc, m_seq})
            if (m_filterController->SectionOnly(tree))
                m_filterController->ToggleSectionOnly(tree);
        m_filterController->Filters().ClearGlobalFilteredNodes();
        // The trees are built anew; tabs point at their nodes.
        m_docArea->CloseAllTabs();
        m_filterController->Clear();
        m_toc->Clear();
        m_seq->Clear();
        populateTrees(DmParse->BackboneInfoManager.BackboneType);
        if (m_activity->GroupCount() > 0)
            m_activity->ReBuildActivityView();
        return;
    }
    // A colour change repaints the contents tree only when it is the active tree.
    if (changes.ColourChanged && ActiveTree() == m_toc)
        m_toc->Repaint();
    // Both trees are re-sorted in place and repainted, without being rebuilt.
    if (changes.LeafResort) {
        for (TNavTree* tree : {m_toc, m_seq}) {
            SortChildren(m_displayState, tree->Tree(), nullptr, true);
            tree->Repaint();
        }
    }
    if (changes.EmptySectionsChanged) {
        m_toc->Repaint();
        m_seq->Repaint();
        // Filters are applied again after the repaint, so hidden empty sections follow the new
        // setting.
        m_filterController->Filters().ApplyAll();
    }
    if (changes.DecorationChanged || changes.ColourChanged)
        m_seq->Repaint();
}

void TFrmMain::connectDocumentArea() {
    // The window's open signals are routed to the document area; newTab is passed on unchanged.
    connect(this, &TFrmMain::OpenNodeRequested, m_docArea,
            [this](TItemNodeInfo* node, bool newTab) { m_docArea->OpenDocFile(node, newTab); });
    connect(this, &TFrmMain::OpenNodeExternallyRequested, m_docArea,
            [this](TItemNodeInfo* node) { m_docArea->OpenOutside(node); });
    connect(m_docArea, &TDocumentArea::StatusText, this, [this](const QString& text) {
        m_statusText->setText(text);
    });
    connect(m_docArea, &TDocumentArea::LoadProgress, this, [this](int percent) {
        // A negative value or 100 hides the bar. For example, 40 shows 40, while -1 hides the bar
        // and keeps the last value.
        m_loadProgress->setVisible(percent >= 0 && percent < 100);
        if (percent >= 0)
            m_loadProgress->setValue(percent);
    });
    connect(m_docArea, &TDocumentArea::DocumentMenuChanged, this,
            [this] { m_docArea->FillDocumentMenu(m_menus.Document); });
    // A right click on the tab bar goes to showTabPopup.
    TKvtzTabBar* bar = m_docArea->PageControl()->KvtzTabBar();
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bar, &QWidget::customContextMenuRequested, this, &TFrmMain::showTabPopup);
}

// The popup of a document tab; a right click first makes the tab active. Items follow the tab
// popup rules.
void TFrmMain::showTabPopup(const QPoint& pos) {
    TKvtzTabBar* bar = m_docArea->PageControl()->KvtzTabBar();
    // A click outside any tab gives -1 and shows nothing.
    const int index = bar->tabAt(pos);
    if (index < 0)
        return;
    m_docArea->SetActiveTab(index);
    // exec waits until the menu closes; the returned menu is deleted at the end of this statement.
    MakeTabPopup(index)->exec(bar->mapToGlobal(pos));
}

std::unique_ptr<QMenu> TFrmMain::MakeTabPopup(int index) {
    // A new menu is built for each popup. Items that have a TPagePopupItem take their state from
    // the rules for this tab's record, which may be null. The three close items have no rule and
    // are added plainly. Each command holds index by value.
    TKvtzPageControl* pages = m_docArea->PageControl();
    TPagePopupContext context;
    context.Region = DmParse->ApplicationInfo ? DmParse->ApplicationInfo->Region : QString();
    context.BackVisible = pages->BackButtonVisible();
    context.ForwardVisible = pages->ForwardButtonVisible();
    context.IsVerifying = isVerifing;
    const TPagePopupState state = ComputePagePopup(m_docArea->TabRecord(index), context);

    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("pmPageContent"));
    using G = TPagePopupItem;
    // Captions come from the window strings; the rules may then give a command its own caption.
    auto addPlain = [&](const char* name, const char* text) {
        QAction* a =
            menu->addAction(FormStrOr(QStringLiteral("FrmMain"), QLatin1String(name), QString::fromUtf8(text)));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    // action may be any callable; add gives each command its rule state and connects it.
    auto add = [&](G item, const char* name, const char* text, auto&& action) {
        QAction* a = addPlain(name, text);
        ApplyMenuItemState(a, state[item]);
        connect(a, &QAction::triggered, this, action);
        return a;
    };
    add(G::Back, "miPCBack", "Bac&k", [this] { m_docArea->GoBack(); });
    add(G::Forward, "miPCForward", "&Forward", [this] { m_docArea->GoForward(); });
    menu->addSeparator();
    connect(addPlain("miPCCloseTab", "&Close Tab"), &QAction::triggered, m_docArea, &TDocumentArea::CloseActiveTab);
    connect(addPlain("miPCCloseOtherTabs", "Close Other &Tabs"), &QAction::triggered, m_docArea,
            &TDocumentArea::CloseOtherTabs);
    connect(addPlain("miPCCloseAllTabs", "Cl&ose All Tabs"), &QAction::triggered, m_docArea,
            &TDocumentArea::CloseAllTabs);
    menu->addSeparator();
    add(G::OpenInNewWindow, "miPCOpenInNewWindow", "Open In &New Window",
        [this, index] { m_docArea->OpenTabInNewWindow(index); });
    add(G::CopyLink, "miPCCopyLink", "&Copy Link", [this, index] {
        const QString link = m_docArea->LinkOfTab(index);
        if (!link.isEmpty())
            QGuiApplication::clipboard()->setText(link);
    });
    add(G::LeafListSameFile, "miPCLeafListSameFile", "Leaf List referenced the same file", [this, index] {
        if (const TItemNodeInfo* record = m_docArea->TabRecord(index))
            ShowCrossReferences(record);
    });
    menu->addSeparator();
    add(G::AddToPrintJob, "miPCAddToPrintJob", "Add To Print &Job",
        [this, index] { m_bookmarkCommands->AddNodeToPrintList(m_docArea->TabRecord(index)); });
    add(G::AddToBookmarks, "miPCAddToBookmarks", "Add To &Bookmarks",
        [this, index] { m_bookmarkCommands->AddNodeToBookmarks(m_docArea->TabRecord(index)); });
    add(G::VerifyChecksum, "miPCVerifyChecksum", "&Verify Checksum", [this, index] { VerifyTab(index); });
    add(G::Properties, "miPCProperties", "&Properties", [this, index] {
        if (const TItemNodeInfo* record = m_docArea->TabRecord(index))
            ShowProperties(*record);
    });
    return menu;
}

// ---- reports ----

void TFrmMain::buildReports() {
    // The display info is read through a lambda, so reports see its value at the time they run.
    m_reports = new TReportCommands(
        *DmParse, m_toc, m_seq, [this] { return m_displayState.AppDisplayInfo; }, this);
    m_reports->OpenActivity = [this](TSubmissionInfo* sequence) { OpenRegulatoryActivity(sequence); };
    m_reports->ShowProperties = [this](const TItemNodeInfo& record) { ShowProperties(record); };
    // The application node's properties item is the chronology.
    ShowChronology = [this](const TItemNodeInfo&) { m_reports->ShowChronology(); };
    // Switches to the sequences tab and focuses the section's node when it is found; the status
    // text covers the search.
    m_reports->ShowSection = [this](const TSectionInfo* section) {
        m_leftPages->setCurrentWidget(page("tsSequences"));
        setStatusText(QStringLiteral("msg.mainunit.processing.data"), QStringLiteral("Processing data..."));
        // The section's sequence may not have been opened yet: it is filled on the way.
        if (TVirtualNode* n = FindSequenceSectionNode(m_seq->Tree(), section))
            m_seq->FocusNode(n);
        setStatusText(QString(), QString());
    };
    using P = TTreePopupItem;
    // Each command is enabled and connected to its report. The tracking table is reachable from
    // both the menu and the tree popup.
    const std::pair<QAction*, void (TReportCommands::*)()> commands[] = {
        {m_menus.Chronology, &TReportCommands::ShowChronology},
        {m_menus.TrackingTable, &TReportCommands::ShowTrackingTable},
        {m_menus.RegulatoryActivities, &TReportCommands::ShowActivities},
        {m_menus.Studies, &TReportCommands::ShowStudies},
        {m_menus.SectionAttributes, &TReportCommands::ShowSectionAttributes},
        {m_treePopup->Action(P::TrackingTable), &TReportCommands::ShowTrackingTable},
    };
    for (const auto& [action, command] : commands) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, m_reports, command);
    }
    connect(m_treePopup->Action(P::ExportTOC), &QAction::triggered, this,
            [this] { m_reports->ExportTree(m_popupTree); });
    connectStudyList();
}

// ---- search ----

void TFrmMain::buildSearch() {
    // The document area and, below it, the bottom pane with the search results page.
    auto* right = new QSplitter(Qt::Vertical);
    right->setObjectName(QStringLiteral("splRight"));
    // It takes the document area's place in the main splitter, stretch included.
    right->setSizePolicy(m_docArea->sizePolicy());
    // replaceWidget puts right at index 1 in place of the document area; addWidget then moves the
    // area into right as its top pane.
    m_splitter->replaceWidget(1, right);
    right->addWidget(m_docArea);
    m_bottomPages = new QTabWidget(right);
    m_bottomPages->setObjectName(QStringLiteral("pcBottom"));
    right->addWidget(m_bottomPages);
    // Only the document area grows with the window; the results pane starts at 200 and stays
    // hidden until a search shows it.
    right->setStretchFactor(0, 1);
    right->setSizes({560, 200});
    m_bottomPages->hide();

    m_search = new TSearchController(*DmParse, m_displayState, m_toc, this);
    // The tab caption starts empty and is set through SetPageCaption.
    m_bottomPages->addTab(m_search->Pane(), QString());
    m_search->ShowStatus = [this](const QString& text) { m_statusText->setText(text); };
    m_search->ShowResultsPage = [this] {
        m_bottomPages->setCurrentWidget(m_search->Pane());
        m_bottomPages->show();
        m_menus.SearchResults->setChecked(true);
    };
    m_search->SetPageCaption = [this](const QString& caption) {
        m_bottomPages->setTabText(m_bottomPages->indexOf(m_search->Pane()), caption);
    };
    m_search->Pane()->ChangeLanguage();
    m_search->SearchingChanged = [this](bool searching) {
        m_menus.SearchTOC->setEnabled(!searching);
        m_menus.SearchStudies->setEnabled(!searching);
        m_menus.TbSearch->setEnabled(!searching);
    };
    // When a search reaches a module the global filter hides, the module button is clicked so that
    // the module is shown again.
    m_search->ReleaseModule = [this](int module) {
        if (GlobalFilter.ModuleHidden(module))
            m_filterController->ModuleButtonClick(module);
    };
    // Study searches walk the study view's outline.
    m_search->SetStudyTree(&m_study->View().Outline());
    // A study hit goes to the study tab's outline and flashes the row. A hit in the contents tree
    // on a Japanese application's sequences tab is shown at the matching version node when there
    // is one; otherwise the contents tab shows it. Rows of any other tree are ignored.
    m_search->Locate = [this](const TSearchResultRow& row, bool study) {
        if (study && row.Tree == &m_study->View().Outline()) {
            m_leftPages->setCurrentWidget(page("tsStudyView"));
            m_study->Pages()->setCurrentWidget(m_study->OutlineView());
            const QModelIndex index = m_study->ModelOf(*row.Tree)->IndexOf(row.Node);
            m_study->OutlineView()->scrollTo(index);
            m_study->OutlineView()->setCurrentIndex(index);
            FlashCurrentRow(m_study->OutlineView());
            return;
        }
        if (row.Tree != &m_toc->Tree())
            return;
        // A Japanese application on the sequences tab shows the hit where the reviewer is looking.
        if (DmParse->ApplicationInfo->Region == Regions::JP && m_leftPages->currentWidget() == page("tsSequences")) {
            const TItemNodeInfo& hit = row.Node->Data();
            TVirtualNode* match = hit.NodeType == ntLeaf ? FindVersionNode(m_seq->Tree(), hit.LeafInfo) : nullptr;
            if (match) {
                m_seq->FocusNode(match);
                FlashCurrentRow(m_seq->View());
                return;
            }
        }
        m_leftPages->setCurrentWidget(page("tsTOC"));
        m_toc->FocusNode(row.Node);
        FlashCurrentRow(m_toc->View());
    };
    m_search->Open = [this](const TSearchResultRow& row) { Q_EMIT OpenNodeRequested(&row.Node->Data(), true); };
    m_search->ApplicationTitle = [this] {
        return DmParse->ApplicationInfo ? DmParse->ApplicationInfo->Caption : QString();
    };

    // The search commands start enabled; SearchingChanged disables them while a search runs.
    m_menus.SearchTOC->setEnabled(true);
    m_menus.SearchStudies->setEnabled(true);
    m_menus.TbSearch->setEnabled(true);
    m_menus.SearchResults->setCheckable(true);
    m_menus.SearchResults->setEnabled(true);
    connect(m_menus.SearchTOC, &QAction::triggered, this, [this] { m_search->ShowSearch(false); });
    // A study search walks the study view, built first when it was not yet.
    const auto searchStudies = [this] {
        if (m_study->NeedsBuild() && m_toc->Tree().TotalCount() > 0)
            m_study->Build(m_toc->Tree());
        m_search->ShowSearch(true);
    };
    connect(m_menus.SearchStudies, &QAction::triggered, this, searchStudies);
    connect(m_menus.TbSearch, &QAction::triggered, this, [this, searchStudies] {
        if (m_leftPages->currentWidget() == page("tsStudyView"))
            searchStudies();
        else
            m_search->ShowSearch(false);
    });
    // The Search Results tick shows or hides the bottom pane; ShowResultsPage sets the tick when
    // results come in.
    connect(m_menus.SearchResults, &QAction::toggled, m_bottomPages, &QWidget::setVisible);
}
