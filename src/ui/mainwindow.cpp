#include "ui/mainwindow.h"

#include "app/folders.h"
#include "app/langmodule.h"
#include "app/log.h"
#include "app/startup.h"
#include "model/addsequence.h"
#include "model/dmparse.h"
#include "ui/app/aboutbox.h"
#include "ui/app/formstrings.h"
#include "ui/app/messages.h"
#include "ui/navtree.h"
#include "ui/open/openwarningsdialog.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdio>

#include "app/inifile.h"

TFrmMain::TFrmMain(const QStringList& arguments, QWidget* parent) : QMainWindow(parent), m_arguments(arguments) {
    setObjectName(QStringLiteral("FrmMain"));
    buildLayout();
    buildMenus();
    FormCreate();
}

TFrmMain::~TFrmMain() {
    // Stop logging through a configuration that is about to go away.
    SetLogConfig(nullptr);
    DmLang().SetGlobalFilter(nullptr);
    DmLang().SetSettings(nullptr);
    DmLang().SetTitleHandler(nullptr);
    const QString exchange = PluginExchangeFileName();
    if (QFile::exists(exchange))
        QFile::remove(exchange);
}

void TFrmMain::buildLayout() {
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splMain"));
    m_leftPages = new QTabWidget(splitter);
    m_leftPages->setObjectName(QStringLiteral("pcLeft"));
    auto* tocPage = new QWidget();
    tocPage->setObjectName(QStringLiteral("tsTOC"));
    auto* tocLayout = new QVBoxLayout(tocPage);
    tocLayout->setContentsMargins(0, 0, 0, 0);
    m_leftPages->addTab(tocPage, QStringLiteral("Table of Contents"));
    auto* seqPage = new QWidget();
    seqPage->setObjectName(QStringLiteral("tsSequences"));
    auto* seqLayout = new QVBoxLayout(seqPage);
    seqLayout->setContentsMargins(0, 0, 0, 0);
    m_leftPages->addTab(seqPage, QStringLiteral("Sequences"));
    // Views that come with later features, hidden until a dossier needs them.
    const struct {
        const char* name;
        const char* caption;
    } hiddenPages[] = {{"tsRegActivity", "Regulatory Activity View"},
                       {"tsStudyView", "Study View"},
                       {"tsFolderView", "Folder View"},
                       {"tsNeeS", "NeeS"}};
    for (const auto& hp : hiddenPages) {
        auto* w = new QWidget();
        w->setObjectName(QLatin1String(hp.name));
        m_leftPages->setTabVisible(m_leftPages->addTab(w, QLatin1String(hp.caption)), false);
    }

    m_documents = new QTabWidget(splitter);
    m_documents->setObjectName(QStringLiteral("pcDocuments"));
    m_documents->setDocumentMode(true);
    m_startPage = new QTextBrowser();
    m_startPage->setObjectName(QStringLiteral("wbStartPage"));
    m_startPage->setOpenExternalLinks(true);
    m_documents->addTab(m_startPage, QStringLiteral("Start Page"));
    splitter->addWidget(m_leftPages);
    splitter->addWidget(m_documents);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // The navigation pane is never narrower than 386 pixels.
    m_leftPages->setMinimumWidth(386);
    splitter->setSizes({386, 814});
    setCentralWidget(splitter);

    m_statusText = new QLabel(this);
    m_statusText->setObjectName(QStringLiteral("lblStatusText"));
    m_viewType = new QLabel(this);
    m_viewType->setObjectName(QStringLiteral("lblViewType"));
    statusBar()->addWidget(m_statusText, 1);
    statusBar()->addPermanentWidget(m_viewType);
    resize(1200, 800);
}

void TFrmMain::buildMenus() {
    auto makeAction = [this](QMenu* menu, const char* name, const QString& text) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        menu->addAction(a);
        return a;
    };

    m_fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    m_fileMenu->setObjectName(QStringLiteral("miFile"));
    QAction* open = makeAction(m_fileMenu, "miOpen", QStringLiteral("&Open Application/Sequence..."));
    open->setShortcut(QKeySequence::Open);
    connect(open, &QAction::triggered, this, [this] { OpenApplication(QString(), false); });
    m_addSequence = makeAction(m_fileMenu, "miAddSequence", QStringLiteral("&Add Sequence..."));
    m_addSequence->setEnabled(false);
    connect(m_addSequence, &QAction::triggered, this, &TFrmMain::AddInprogressSequence);
    makeAction(m_fileMenu, "miPrintSetup", QStringLiteral("Print Set&up..."))->setEnabled(false);
    m_fileMenu->addSeparator()->setObjectName(QStringLiteral("miSepReopenTop"));
    m_fileMenu->addSeparator()->setObjectName(QStringLiteral("miSepReopenBottom"));
    QAction* exitAction = makeAction(m_fileMenu, "miExit", QStringLiteral("E&xit"));
    exitAction->setShortcut(QKeySequence::Quit);
    connect(exitAction, &QAction::triggered, this, &QWidget::close);

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("miView"));
    auto* viewGroup = new QActionGroup(this);
    m_currentView = makeAction(view, "miCurrentView", QStringLiteral("Current &View"));
    m_cumulativeView = makeAction(view, "miCumulativeView", QStringLiteral("Cu&mulative View"));
    for (QAction* a : {m_currentView, m_cumulativeView}) {
        a->setCheckable(true);
        a->setEnabled(false);
        viewGroup->addAction(a);
    }
    m_currentView->setChecked(true);
    connect(m_currentView, &QAction::triggered, this, [this] { SetTOCViewType(vtCurrentView); });
    connect(m_cumulativeView, &QAction::triggered, this, [this] { SetTOCViewType(vtCumulativeView); });

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("miTools"));
    makeAction(tools, "miVerifyChecksums", QStringLiteral("&Verify Checksums..."))->setEnabled(false);
    makeAction(tools, "miSearch", QStringLiteral("&Search..."))->setEnabled(false);
    makeAction(tools, "miOptions", QStringLiteral("&Options..."))->setEnabled(false);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("miHelp"));
    QAction* contents = makeAction(help, "miHelpContents", QStringLiteral("&Help Contents"));
    contents->setShortcut(QKeySequence::HelpContents);
    connect(contents, &QAction::triggered, this, &TFrmMain::openHelp);
    connect(makeAction(help, "miOnlineHelp", QStringLiteral("&Online Help")), &QAction::triggered, this, [this] {
        QDesktopServices::openUrl(QUrl(DmParse->UserSettings.OnlineHelpURL));
    });
    connect(makeAction(help, "miCheckUpdates", QStringLiteral("Check for &Updates")), &QAction::triggered, this,
            [this] {
                QUrl base(DmParse->UserSettings.CompanyWebsite);
                base.setPath(QStringLiteral("/updates/"));
                base.setQuery(QStringLiteral("ver=") + GetVersionString());
                QDesktopServices::openUrl(base);
            });
    help->addSeparator();
    connect(makeAction(help, "miAbout", QStringLiteral("&About...")), &QAction::triggered, this, &TFrmMain::showAbout);
}

void TFrmMain::FormCreate() {
    DmParse = std::make_unique<TDmParse>();
    DmLang().SetSettings(&DmParse->UserSettings);
    DmLang().SetGlobalFilter(&GlobalFilter);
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
    DmLang().SetTitleHandler([this](const QString& title) {
        QGuiApplication::setApplicationDisplayName(title);
        setWindowTitle(title);
    });

    // Start values are the member initialisers; the file overrides them. The log follows this
    // record from now on, so a broken file is already reported.
    SetLogConfig(&ConfigItem);
    LoadConfigItemFromXml();

    const InstallLanguageResult install = ApplyInstallLanguage(
        ConfigItem, GetAppFolder() + QStringLiteral("InstallHistory.ini"),
        GetAppDataFolder() + QStringLiteral("InstallHistory.ini"));
    if (install.changed)
        WriteConfigItemToXml();
    if (ConfigItem.ApplicationLang.isEmpty())
        ConfigItem.ApplicationLang = QStringLiteral("en");

    DmLang().ChangeApplicationLanguage(ConfigItem.ApplicationLang);
    writePluginExchangeFile();

    for (const QString& arg : m_arguments.mid(1)) {
        if (arg.startsWith(QLatin1String("--")))
            continue;
        // Only the first real argument counts, and only when it is a folder.
        if (QFileInfo(arg).isDir())
            m_pendingOpen = QFileInfo(arg).absoluteFilePath();
        break;
    }
    m_timer2 = new QTimer(this);
    m_timer2->setSingleShot(true);
    m_timer2->setInterval(0);
    connect(m_timer2, &QTimer::timeout, this, &TFrmMain::Timer2Timer);
}

void TFrmMain::LoadConfigItemFromXml() { ::LoadConfigItemFromXml(ConfigItem, GetConfigFileName(), &GlobalFilter); }

bool TFrmMain::WriteConfigItemToXml() {
    QString error;
    if (::WriteConfigItemToXml(ConfigItem, GetConfigFileName(), &GlobalFilter, &error))
        return true;
    WriteLog(QStringLiteral("Error occured in WriteConfigItemToXml(): ") + error);
    ShowMessageBox(this, QMessageBox::Warning, error, LangStrOr(QStringLiteral("str.warning"), QStringLiteral("Warning")));
    return false;
}

QString TFrmMain::PluginExchangeFileName() const {
    return QDir::tempPath() + QStringLiteral("/lumivex_quellon_plugin_config.ini");
}

void TFrmMain::writePluginExchangeFile() {
    TIniFile ini;
    ini.WriteString(QStringLiteral("section"), QStringLiteral("handle"), QString::number(quint64(winId())));
    ini.WriteString(QStringLiteral("section"), QStringLiteral("OsAndIEVersion"), QStringLiteral("NO_XP_IE8"));
    ini.Save(PluginExchangeFileName(), nullptr);
}

void TFrmMain::RunUpgradeSteps() {
    const QString exe = QCoreApplication::applicationFilePath();
    const QString version = GetVersionString();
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
        if (answer == QMessageBox::Yes && RemoveOldVersion(ConfigItem.AppFileName) != 0)
            ShowMessageBox(this, QMessageBox::Warning,
                           LangStrOr(QStringLiteral("msg.project.warning.filesnotremoved"),
                                     QStringLiteral("Some files can not be removed at this time. You have to remove "
                                                    "them manually.")),
                           LangStrOr(QStringLiteral("str.warning"), QStringLiteral("Warning")));
    }
    UpdateConfigAfterUpgrade(ConfigItem, exe, version);
    WriteConfigItemToXml();
}

void TFrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TFrmMain::FormShow() {
    m_leftPages->setCurrentIndex(0);
    const QString page = ResolveStartPage(ConfigItem);
    if (page.startsWith(QLatin1String("http://")) || page.startsWith(QLatin1String("https://")))
        m_startPage->setHtml(QStringLiteral("<p><a href=\"%1\">%1</a></p>").arg(page.toHtmlEscaped()));
    else
        m_startPage->setSource(QUrl::fromLocalFile(page));
    ConfigItem.SubmissionArchiveAddress = DmParse->UserSettings.SubmArchiveDefaultAddress;
    RebuildReopenMenu();
    ChangeFormDisplayStrings(this, DmLang());
    setWindowTitle(DmLang().ApplicationTitle);
    m_viewType->setText(LangStrOr(QStringLiteral("ectd.current.view"), QStringLiteral("Current View")));
    m_timer2->start();
}

void TFrmMain::RebuildReopenMenu() {
    for (QAction* a : m_reopenActions) {
        m_fileMenu->removeAction(a);
        a->deleteLater();
    }
    m_reopenActions.clear();
    const QList<QAction*> actions = m_fileMenu->actions();
    QAction* before = actions.at(actions.size() - 2); // keep the separator and Exit last
    int n = 0;
    for (const QString& path : ConfigItem.ReopenList) {
        ++n;
        auto* a = new QAction(QStringLiteral("&%1. %2").arg(n).arg(path), this);
        connect(a, &QAction::triggered, this, [this, path] { OpenApplication(path, true); });
        m_fileMenu->insertAction(before, a);
        m_reopenActions.append(a);
    }
}

void TFrmMain::Timer2Timer() {
    m_timer2->stop();
    if (!m_pendingOpen.isEmpty())
        OpenApplication(m_pendingOpen, true);
}

QWidget* TFrmMain::page(const char* name) const { return m_leftPages->findChild<QWidget*>(QLatin1String(name)); }

void TFrmMain::setPageVisible(const char* name, bool visible) {
    if (QWidget* w = page(name))
        m_leftPages->setTabVisible(m_leftPages->indexOf(w), visible);
}

void TFrmMain::setStatusText(const QString& key, const QString& fallback) {
    m_statusText->setText(key.isEmpty() ? QString() : LangStrOr(key, fallback));
    m_statusText->repaint();
}

bool TFrmMain::confirmCloseDocuments(bool asWarning) {
    // The start page is not a document.
    if (m_documents->count() <= 1 || DmParse->BackboneInfoManager.BackboneType == btNeeS)
        return true;
    const auto answer = ShowMessageBox(
        this, asWarning ? QMessageBox::Warning : QMessageBox::Information,
        LangStrOr(QStringLiteral("msg.mainunit.close.opended.docs"), QStringLiteral("Close the open documents?")),
        LangStrOr(asWarning ? QStringLiteral("str.warning") : QStringLiteral("str.confirm"),
                  asWarning ? QStringLiteral("Warning") : QStringLiteral("Confirm")),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
    if (answer == QMessageBox::Cancel)
        return false;
    while (m_documents->count() > 1)
        m_documents->removeTab(m_documents->count() - 1);
    return true;
}

void TFrmMain::OpenApplication(const QString& requested, bool isReopen) {
    if (!confirmCloseDocuments(false))
        return;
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
    folder = QFileInfo(folder).absoluteFilePath();
    m_lastOpenRequest = folder;
    OpenFolder(folder);
    UpdateReopenList(ConfigItem.ReopenList, folder);
    WriteConfigItemToXml();
    RebuildReopenMenu();
    Q_EMIT OpenRequested(folder, isReopen);
}

void TFrmMain::OpenFolder(const QString& folder) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setPageVisible("tsTOC", true);
    setPageVisible("tsSequences", true);
    setPageVisible("tsNeeS", false);
    DmParse->Config = &ConfigItem;
    // Keep painting while sequences are read, but take no new commands meanwhile.
    DmParse->ProcessPendingEvents = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    setStatusText(QStringLiteral("msg.mainunit.processing.data"), QStringLiteral("Processing data..."));

    m_toc->Clear();
    m_seq->Clear();
    SetTOCViewType(vtCurrentView);
    const TBackboneType type = DmParse->OpenDossier(folder);
    if (type == btNeeS) {
        ConfigItem.LastOpenedPath = folder;
        WriteConfigItemToXml();
        setPageVisible("tsNeeS", true);
        setPageVisible("tsTOC", false);
        setPageVisible("tsSequences", false);
        setPageVisible("tsRegActivity", false);
        setPageVisible("tsStudyView", false);
        m_leftPages->setCurrentWidget(page("tsNeeS"));
        m_addSequence->setEnabled(false);
        setStatusText(QString(), QString());
        QApplication::restoreOverrideCursor();
        return;
    }
    setPageVisible("tsRegActivity", type == btApplication);
    setStatusText(QStringLiteral("msg.mainunit.init.data"), QStringLiteral("Initialising data..."));
    ConfigItem.LastOpenedPath = folder;
    WriteConfigItemToXml();
    populateTrees(type);
    applyRegionVisibility();
    m_leftPages->setCurrentWidget(page("tsTOC"));
    m_currentView->setEnabled(type == btApplication);
    m_cumulativeView->setEnabled(type == btApplication);
    m_addSequence->setEnabled(type == btApplication);
    setStatusText(QString(), QString());
    QApplication::restoreOverrideCursor();
    ShowOpenWarnings(false);
}

void TFrmMain::populateTrees(TBackboneType type) {
    if (DmParse->ApplicationInfo->GetSubmissionCount() == 0)
        return;
    if (type == btSubmission)
        m_toc->Populator().AddSingleSubmissionToTreeView();
    else
        m_toc->Populator().AddApplicationToTreeView();
    m_seq->Populator().AddSubmissionsToSequenceView();
    m_toc->Refresh();
    m_seq->Refresh();
    m_toc->FocusFirstNode();
    m_seq->FocusFirstNode();
}

void TFrmMain::SetTOCViewType(TTOCViewType type) {
    m_displayState.TOCViewType = type;
    (type == vtCumulativeView ? m_cumulativeView : m_currentView)->setChecked(true);
    const bool cumulative = type == vtCumulativeView;
    m_viewType->setText(LangStrOr(cumulative ? QStringLiteral("ectd.cumulative.view") : QStringLiteral("ectd.current.view"),
                                  cumulative ? QStringLiteral("Cumulative View") : QStringLiteral("Current View")));
    if (!m_toc)
        return;
    // The cumulative view is built afresh, since the current view hid nodes while painting; the
    // current view only needs a repaint, which hides again.
    if (cumulative)
        m_toc->RebuildViewRoot();
    m_toc->Repaint();
}

void TFrmMain::applyRegionVisibility() {
    const QString region = DmParse->ApplicationInfo->Region;
    const bool studies = region != QLatin1String("jp") && !region.isEmpty();
    setPageVisible("tsStudyView", studies);
}

void TFrmMain::ShowOpenWarnings(bool always) {
    QStringList& list = DmParse->BrokenSubmissionsInfoList;
    if (!list.isEmpty() && (always || ConfigItem.ShowWarningInfo)) {
        if (DialogsSuppressed()) {
            std::fprintf(stderr, "%s", qPrintable(FormatOpenWarnings(list)));
        } else {
            TFrmOpenSubmErrorInfo dialog(list, ConfigItem.ShowWarningInfo, this);
            if (dialog.exec() == QDialog::Accepted) {
                ConfigItem.ShowWarningInfo = dialog.ShowWarningInfo();
                WriteConfigItemToXml();
            }
        }
    }
    list.clear();
}

void TFrmMain::AddInprogressSequence() {
    for (;;) {
        if (!confirmCloseDocuments(true))
            return;
        const QString folder = QFileDialog::getExistingDirectory(
            this, LangStrOr(QStringLiteral("msg.mainunit.select.sequence.folder"), QString()),
            ConfigItem.LastInProcessPath);
        if (folder.isEmpty())
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const TAddSequenceVerdict verdict = AddInProcessSequence(*DmParse, folder);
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
            ConfigItem.LastInProcessPath = QDir::cleanPath(folder);
            WriteConfigItemToXml();
            m_toc->Clear();
            m_seq->Clear();
            populateTrees(btApplication);
            m_leftPages->setCurrentWidget(page("tsSequences"));
            ShowOpenWarnings(true);
            return;
        }
        DmParse->BrokenSubmissionsInfoList.clear();
        ShowMessageBox(this, QMessageBox::Warning, refusal,
                       LangStrOr(QStringLiteral("str.warning"), QStringLiteral("Warning")));
        if (DialogsSuppressed())
            return; // nobody can pick another folder
    }
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    // Closing is never refused; worker threads get their stop flags here once they exist.
    event->accept();
}

void TFrmMain::openHelp() {
    if (ConfigItem.UseOnlineHelp && !DmParse->UserSettings.OnlineHelpURL.isEmpty()) {
        QDesktopServices::openUrl(QUrl(DmParse->UserSettings.OnlineHelpURL));
        return;
    }
    QString file = ConfigItem.LocalHelpFileName;
    if (file.isEmpty() || !QFile::exists(file))
        file = GetHelpFolder(DmLang().ApplicationLanguage) + QStringLiteral("index.html");
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void TFrmMain::showAbout() {
    TAboutBox box(DmParse->UserSettings.CompanyWebsite, this);
    box.exec();
}
