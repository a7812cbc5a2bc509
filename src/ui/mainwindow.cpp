#include "ui/mainwindow.h"

#include "app/folders.h"
#include "app/langmodule.h"
#include "app/log.h"
#include "app/startup.h"
#include "model/dmparse.h"
#include "ui/app/aboutbox.h"
#include "ui/app/formstrings.h"
#include "ui/app/messages.h"

#include <QAction>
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
    auto* tocTree = new QTreeView(tocPage);
    tocTree->setObjectName(QStringLiteral("VSTeCTDTOC"));
    tocTree->setHeaderHidden(true);
    tocLayout->addWidget(tocTree);
    m_leftPages->addTab(tocPage, QStringLiteral("Table of Contents"));
    auto* seqPage = new QWidget();
    seqPage->setObjectName(QStringLiteral("tsSequences"));
    auto* seqLayout = new QVBoxLayout(seqPage);
    seqLayout->setContentsMargins(0, 0, 0, 0);
    auto* seqTree = new QTreeView(seqPage);
    seqTree->setObjectName(QStringLiteral("VSTSequences"));
    seqTree->setHeaderHidden(true);
    seqLayout->addWidget(seqTree);
    m_leftPages->addTab(seqPage, QStringLiteral("Sequences"));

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
    splitter->setSizes({320, 880});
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
    connect(open, &QAction::triggered, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, QString(), ConfigItem.LastOpenedPath);
        if (!folder.isEmpty())
            OpenApplication(folder, false);
    });
    makeAction(m_fileMenu, "miAddSequence", QStringLiteral("Add Sequence..."))->setEnabled(false);
    makeAction(m_fileMenu, "miPrintSetup", QStringLiteral("Print Set&up..."))->setEnabled(false);
    m_fileMenu->addSeparator()->setObjectName(QStringLiteral("miSepReopenTop"));
    m_fileMenu->addSeparator()->setObjectName(QStringLiteral("miSepReopenBottom"));
    QAction* exitAction = makeAction(m_fileMenu, "miExit", QStringLiteral("E&xit"));
    exitAction->setShortcut(QKeySequence::Quit);
    connect(exitAction, &QAction::triggered, this, &QWidget::close);

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("miView"));
    makeAction(view, "miCurrentView", QStringLiteral("&Current View"))->setEnabled(false);
    makeAction(view, "miCumulativeView", QStringLiteral("C&umulative View"))->setEnabled(false);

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

void TFrmMain::OpenApplication(const QString& folder, bool isReopen) {
    m_lastOpenRequest = folder;
    m_statusText->setText(QDir::toNativeSeparators(folder));
    Q_EMIT OpenRequested(folder, isReopen);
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
