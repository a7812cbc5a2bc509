/*
 * Owns the document tabs of the main window. A stack switches between a start page and a tab
 * control, and an info bar above them describes the active tab's record. Opening a node, following
 * a link (other than a web address) and opening outside each ask a decision function first and
 * then act on its answer: a new tab, a study tab, a warning or a desktop hand-off. Each tab either
 * holds a key to a dossier leaf, which recordOf looks up again on each use, or holds records it
 * owns. m_tabs and the tab control's pages stay in the same order, so an index means the same tab
 * in both. onTabChanged refreshes the info bar and buttons and signals the active record;
 * afterTabsChanged asks for the document menu to be rebuilt.
 */
#include "ui/docs/documentarea.h"

#include "app/config.h"
#include "app/folders.h"
#include "app/langmodule.h"
#include "app/log.h"
#include "docs/desktophandoff.h"
#include "docs/doclinks.h"
#include "docs/docopen.h"
#include "docs/infobar.h"
#include "docs/tabdocument.h"
#include "model/dmparse.h"
#include "stf/stftypes.h"
#include "study/studydocs.h"
#include "ui/study/studyframe.h"
#include "ui/app/messages.h"
#include "ui/app/treeicons.h"
#include "ui/docs/docviewer.h"
#include "ui/docs/handoffbox.h"
#include "ui/docs/htmlviewer.h"
#include "ui/docs/imageviewer.h"
#include "ui/docs/officeviewer.h"
#include "ui/docs/pagecontrol.h"
#include "ui/docs/pdfviewer.h"
#include "ui/docs/sasviewer.h"
#include "ui/docs/textviewer.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Restores the cursor on every way out of an open.
struct TBusyCursor {
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

// The language text for key, or fallback when the language file has none.
QString lang(const char* key, const char* fallback) {
    return LangStrOr(QLatin1String(key), QLatin1String(fallback));
}

// The message pattern falls back twice: to messageKey's text, then to the general "cannot open"
// text, then to a built-in pattern. Its %s receives the argument.
void warn(QWidget* parent, const QString& titleKey, const QString& messageKey, const QString& argument) {
    const QString title = LangStrOr(titleKey, QStringLiteral("Warning"));
    const QString pattern =
        LangStrOr(messageKey, LangStrOr(QStringLiteral("str.cannot.open"), QStringLiteral("Cannot open %s")));
    ShowMessageBox(parent, QMessageBox::Warning, FormatMessage(pattern, {argument}), title);
}

// Only the scheme decides: http, https, mailto or ftp, in any letter case.
bool isWebAddress(const QString& target) {
    const QUrl url(target);
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto") ||
           scheme == QLatin1String("ftp");
}

} // namespace

// ---------------------------------------------------------------------------------------------
TDocInfoBar::TDocInfoBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pnlDocInfo"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xf4, 0xf6, 0xf9));
    setPalette(pal);
    auto* grid = new QVBoxLayout(this);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setSpacing(2);
    auto* line1 = new QHBoxLayout();
    m_line1Left = new QLabel(this);
    m_line1Left->setObjectName(QStringLiteral("lblInfo1Left"));
    QFont bold = m_line1Left->font();
    bold.setBold(true);
    m_line1Left->setFont(bold);
    m_line1Right = new QLabel(this);
    m_line1Right->setObjectName(QStringLiteral("lblInfo1Right"));
    m_country = new QComboBox(this);
    m_country->setObjectName(QStringLiteral("cbCountry"));
    // The country chooser stays hidden until Show is given country choices.
    m_country->setVisible(false);
    line1->addWidget(m_line1Left, 1);
    line1->addWidget(m_country);
    line1->addWidget(m_line1Right);
    auto* line2 = new QHBoxLayout();
    m_status = new QLabel(this);
    m_status->setFixedSize(16, 16);
    m_line2 = new QLabel(this);
    m_line2->setObjectName(QStringLiteral("lblInfo2"));
    m_line2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line2->addWidget(m_status);
    line2->addWidget(m_line2, 1);
    grid->addLayout(line1);
    grid->addLayout(line2);
    // activated fires only on a user's choice, not on setCurrentIndex inside Show, so refilling
    // the box emits nothing. The bounds check guards against a box with more items than envelopes.
    connect(m_country, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && size_t(i) < m_envelopes.size())
            Q_EMIT CountryChosen(m_envelopes[size_t(i)]);
    });
}

void TDocInfoBar::Show(const TInfoBar& bar) {
    setVisible(bar.visible);
    m_line1Left->setText(bar.line1Left);
    m_line1Left->setVisible(!bar.line1Left.isEmpty());
    m_line1Right->setText(bar.line1Right);
    m_line1Right->setVisible(bar.showLine1Right && !bar.line1Right.isEmpty());
    m_line2->setText(bar.line2);
    QColor color = palette().windowText().color();
    if (bar.line2Role == TInfoLineRole::Superseded)
        color = Qt::red;
    else if (bar.line2Role == TInfoLineRole::CrossReferenced)
        color = QColor(0xff, 0x00, 0xff);
    m_line2->setStyleSheet(QStringLiteral("color: %1").arg(color.name()));
    // A negative statusIcon, or an index without a picture, hides the status image.
    const QIcon icon = bar.statusIcon >= 0 ? TreeIcons::Icon(bar.statusIcon) : QIcon();
    m_status->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(16, 16));
    m_status->setVisible(!icon.isNull());
    m_envelopes = bar.countryEnvelopes;
    m_country->clear();
    m_country->addItems(bar.countryChoices);
    // With no matching envelope, the box keeps the index addItems gave it, the first item. With
    // several matches, the last one wins.
    for (size_t i = 0; i < m_envelopes.size(); ++i)
        if (m_envelopes[i] == bar.shownEnvelope)
            m_country->setCurrentIndex(int(i));
    m_country->setVisible(!bar.countryChoices.isEmpty());
}

QString TDocInfoBar::Line1Left() const { return m_line1Left->text(); }
// The right-hand text counts only when it would be visible within this bar, so a hidden text reads
// as empty.
QString TDocInfoBar::Line1Right() const { return m_line1Right->isVisibleTo(this) ? m_line1Right->text() : QString(); }
QString TDocInfoBar::Line2() const { return m_line2->text(); }

// ---------------------------------------------------------------------------------------------
struct TDocumentArea::TTab {
    // The study a study tab or a study document's tab shows, copied: the trees are rebuilt while
    // the tab stays.
    std::unique_ptr<TSTFLeafInfo> Study;
    // The leaf shown, by name; its record is looked up again on every use. Empty for files and studies.
    TTabDocumentKey Key;
    TOwnedFileRecord Owned;       // records made only for this tab
    QWidget* Page = nullptr;      // the tab's widget (a viewer, or the study frame)
    TDocViewer* Viewer = nullptr; // null for a study tab
    QString Path;                 // the file shown
    // CanGoBack and CanGoForward cache the viewer's history state from its last NavigationChanged;
    // updateButtons reads them.
    bool CanGoBack = false;
    bool CanGoForward = false;
};

TDocumentArea::TDocumentArea(TDmParse* parse, TConfigItem* config, QWidget* parent)
    : QWidget(parent), m_parse(parse), m_config(config) {
    setObjectName(QStringLiteral("DocumentArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_infoBar = new TDocInfoBar(this);
    m_infoBar->setVisible(false);
    layout->addWidget(m_infoBar);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);
    m_startPage = new QTextBrowser(m_stack);
    m_startPage->setObjectName(QStringLiteral("wbStartPage"));
    m_startPage->setOpenExternalLinks(true);
    m_pages = new TKvtzPageControl(m_stack);
    m_stack->addWidget(m_startPage);
    m_stack->addWidget(m_pages);
    m_pages->SetBackButtonHint(lang("str.back", "Back"));
    m_pages->SetForwardButtonHint(lang("str.forward", "Forward"));

    // Every change of the current page, including those caused by addTab and removeTab, refreshes
    // the info bar and the buttons.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { onTabChanged(); });
    connect(m_pages, &TKvtzPageControl::TabImageClick, this, &TDocumentArea::CloseTab);
    connect(m_pages, &TKvtzPageControl::DoubleClicked, this, [this] { CloseActiveTab(); });
    connect(m_pages, &TKvtzPageControl::BackButtonClick, this, [this] { GoBack(); });
    connect(m_pages, &TKvtzPageControl::ForwardButtonClick, this, [this] { GoForward(); });
    connect(m_infoBar, &TDocInfoBar::CountryChosen, this, [this](int envelope) {
        m_chosenEnvelope = envelope;
        refreshInfoBar();
    });
    // The area starts on the start page, with the info bar hidden.
    showStartPage(true);
}

// Tabs are removed from the last one, so the indices of the rest stay valid while the loop runs.
TDocumentArea::~TDocumentArea() {
    // Viewers go before the records they describe.
    while (!m_tabs.empty())
        removeTab(int(m_tabs.size()) - 1);
}

// One entry per tab, in tab order, so a position found by the GetOpenedPageIndex functions is a
// tab index.
std::vector<const TItemNodeInfo*> TDocumentArea::openedRecords() const {
    std::vector<const TItemNodeInfo*> records;
    records.reserve(m_tabs.size());
    for (const auto& t : m_tabs)
        records.push_back(recordOf(*t));
    return records;
}

// With no key, the tab's record is its owned record. With a key, the leaf is looked up in the
// current dossier. A study document keeps its owned copy and only relinks LinkLeafInfo to the leaf
// found now, or to null. When the leaf is gone, a plain file record of the key's Url is made and
// kept, so later calls return it without logging again.
TItemNodeInfo* TDocumentArea::recordOf(TTab& tab) const {
    if (!tab.Key.IsSet())
        return tab.Owned.Node.get();
    TItemNodeInfo* leaf = FindLeafRecord(*m_parse, tab.Key);
    if (tab.Owned.Node && tab.Owned.Node->NodeType == ntSTFLeaf) {
        if (TSTFDocContent* doc = StudyDocumentOf(*tab.Owned.Node))
            doc->LinkLeafInfo = leaf ? leaf->LeafInfo : nullptr;
        return tab.Owned.Node.get();
    }
    if (leaf)
        return leaf;
    // The dossier no longer has the leaf: from now on the tab shows the file it holds, as a file.
    if (!tab.Owned.Node) {
        WriteLog(QStringLiteral("The document of a tab is no longer in the dossier: ") + tab.Key.Url);
        tab.Owned = MakePhysicsFileRecord(tab.Key.Url, true);
    }
    return tab.Owned.Node.get();
}

// Sets a tab's identity from a record. Dossier leaves are kept by key. A study document also
// copies its study and record, so both outlive tree rebuilds. A node without a key gets an owned
// file record. A plain leaf with a key copies nothing.
void TDocumentArea::adoptDocument(TTab& tab, const TItemNodeInfo& node) const {
    tab.Key = TabDocumentKeyOf(*m_parse, node);
    if (node.NodeType == ntSTFLeaf) {
        TOwnedStudyDocument copy = CopyStudyDocument(*m_parse, node);
        tab.Study = std::move(copy.Study);
        tab.Owned.Node = std::move(copy.Node);
    } else if (!tab.Key.IsSet()) {
        // A file node of a tree: the tab keeps its own record of the file.
        const QString path = DocumentPathOf(node);
        // DocumentPathOf takes priority and NotLeafInfo is the fallback path. The second argument
        // is true only when the node carried NotLeafInfo.
        tab.Owned = MakePhysicsFileRecord(path.isEmpty() ? node.NotLeafInfo : path, !node.NotLeafInfo.isEmpty());
    }
}

int TDocumentArea::GetOpenedPageIndex_2(const TItemNodeInfo& node) const {
    return ::GetOpenedPageIndex_2(openedRecords(), node);
}

int TDocumentArea::GetOpenedPageIndex(const QString& path) const {
    return ::GetOpenedPageIndex(openedRecords(), path);
}

int TDocumentArea::TabCount() const { return int(m_tabs.size()); }
// Returns -1 when there are no tabs, so callers can test for an active tab with index < 0.
int TDocumentArea::ActiveTab() const { return m_tabs.empty() ? -1 : m_pages->currentIndex(); }
void TDocumentArea::SetActiveTab(int index) {
    if (index >= 0 && index < TabCount())
        m_pages->setCurrentIndex(index);
}
TDocViewer* TDocumentArea::Viewer(int index) const {
    return index >= 0 && index < TabCount() ? m_tabs[size_t(index)]->Viewer : nullptr;
}
TItemNodeInfo* TDocumentArea::TabRecord(int index) const {
    return index >= 0 && index < TabCount() ? recordOf(*m_tabs[size_t(index)]) : nullptr;
}
QString TDocumentArea::TabCaption(int index) const { return m_pages->tabText(index); }
int TDocumentArea::TabStatus(int index) const { return m_pages->KvtzTabBar()->TabStatus(index); }
int TDocumentArea::TabImage(int index) const { return m_pages->KvtzTabBar()->TabImageIndex(index); }
bool TDocumentArea::StartPageShown() const { return m_stack->currentWidget() == m_startPage; }

TOpenDecision TDocumentArea::decideOpen(const TItemNodeInfo& node, bool newTab) const {
    return DecideOpenDocument(node, newTab, m_parse->UserSettings, m_parse, DefaultPimsFolder(), GetAppFolder());
}

// Returns the index of the tab showing the node, or -1 when nothing opened: a null node, a Nothing
// decision, a missing file, or a viewer kind that createViewer cannot make.
int TDocumentArea::OpenDocFile(TItemNodeInfo* node, bool newTab) {
    if (!node)
        return -1;
    // A document already shown is brought forward instead of opened twice.
    const int existing = GetOpenedPageIndex_2(*node);
    if (existing >= 0) {
        SetActiveTab(existing);
        // setCurrentIndex on the tab that is already current emits no currentChanged, so the
        // refresh is called directly.
        onTabChanged();
        return existing;
    }
    // The busy cursor covers both the decision and the tab creation, and is restored on every
    // return below.
    TBusyCursor busy;
    const TOpenDecision d = decideOpen(*node, newTab);
    switch (d.Action) {
    // Nothing is a quiet outcome: at most a log line, no message.
    case TOpenAction::Nothing:
        if (!d.LogText.isEmpty())
            WriteLog(d.LogText);
        return -1;
    case TOpenAction::WarnMissing:
        warn(this, d.TitleKey, d.MessageKey, d.Path);
        return -1;
    case TOpenAction::StudyTab:
        return addStudyTab(node);
    case TOpenAction::OpenTab:
        break;
    }
    // An empty owned record makes addTab adopt the node itself, by key or by copy.
    return addTab(node, {}, d.Viewer, d.Path, d.Caption, d.ImageIndex, d.Tag);
}

// A path belonging to a dossier leaf opens as that leaf, with its caption and info. Otherwise a
// tab already showing the file is reused. Only then is a file record of its own made, with
// asNotLeaf true.
int TDocumentArea::OpenPath(const QString& path) {
    if (TItemNodeInfo* leaf = FindLeafRecordByPath(*m_parse, path))
        return OpenDocFile(leaf);
    const int existing = GetOpenedPageIndex(path);
    if (existing >= 0) {
        SetActiveTab(existing);
        return existing;
    }
    return openOwnedFile(path, true);
}

// Unlike OpenPath, no leaf is looked up: unless a tab already shows the file, it opens as a plain
// file with asNotLeaf false.
int TDocumentArea::OpenFile(const QString& path) {
    const int existing = GetOpenedPageIndex(path);
    if (existing >= 0) {
        SetActiveTab(existing);
        return existing;
    }
    return openOwnedFile(path, false);
}

// The decision is always made for a new tab. StudyTab and Nothing return -1 silently; WarnMissing
// returns -1 after a warning. record keeps pointing at the same object after owned is moved into
// the tab, because the unique_ptr's target does not move.
int TDocumentArea::openOwnedFile(const QString& path, bool asNotLeaf) {
    TOwnedFileRecord owned = MakePhysicsFileRecord(path, asNotLeaf);
    TItemNodeInfo* record = owned.Node.get();
    const TOpenDecision d = decideOpen(*record, true);
    if (d.Action == TOpenAction::WarnMissing)
        warn(this, d.TitleKey, d.MessageKey, d.Path);
    if (d.Action != TOpenAction::OpenTab)
        return -1;
    return addTab(record, std::move(owned), d.Viewer, d.Path, d.Caption, d.ImageIndex, d.Tag);
}

// Returns a new viewer without a parent, or null for None. The tab control takes it as a page in
// addTab.
TDocViewer* TDocumentArea::createViewer(TViewerKind kind) {
    switch (kind) {
    case TViewerKind::Pdf:
        return new TPdfViewer();
    case TViewerKind::Html:
        return new THtmlViewer();
    case TViewerKind::Image:
        return new TImageViewer();
    case TViewerKind::Text:
        return new TTextViewer();
    case TViewerKind::SasDataset:
        return new TSasViewer();
    case TViewerKind::Office: {
        auto* office = new TOfficeViewer();
        // "Open in system application" is a hand-off like any other: the same decision applies.
        connect(office, &TOfficeViewer::SystemOpenRequested, this, [this](const QString& file) {
            systemOpen(file, QStringLiteral("str.warning"), QStringLiteral("msg.mainunit.file.open.docx"));
        });
        // A converted document is shown by the PDF viewer inside the same tab.
        connect(office, &TOfficeViewer::ConvertedToPdf, office, [office](const QString& pdf) {
            // The connection's context is office, so it ends with that viewer. A PDF that fails to
            // open is deleted and not shown.
            auto* pdfViewer = new TPdfViewer();
            if (pdfViewer->OpenFile(pdf))
                office->ShowConverted(pdfViewer);
            else
                delete pdfViewer;
        });
        return office;
    }
    case TViewerKind::None:
        break;
    }
    return nullptr;
}

// Each handler captures the viewer pointer and finds its tab through tabOfViewer, because tab
// indices shift as tabs close.
void TDocumentArea::connectViewer(TDocViewer* viewer) {
    connect(viewer, &TDocViewer::LinkRequested, this,
            [this, viewer](const QString& target, int page, const QString& dest) { onLink(viewer, target, page, dest); });
    connect(viewer, &TDocViewer::NavigationChanged, this, [this, viewer] { onNavigationChanged(viewer); });
    connect(viewer, &TDocViewer::LoadProgress, this, &TDocumentArea::LoadProgress);
    connect(viewer, &TDocViewer::Failed, this, [this](const QString& message) {
        WriteLog(QStringLiteral("Document view: ") + message);
        Q_EMIT StatusText(message);
    });
}

// Order matters here. The tab's identity and record are settled before the page exists. The tab is
// pushed to m_tabs before m_pages->addTab, so the currentChanged handlers see a matching tab list.
// The file is loaded last.
int TDocumentArea::addTab(TItemNodeInfo* record, TOwnedFileRecord owned, TViewerKind kind, const QString& path,
                          const QString& caption, int image, int tag) {
    TDocViewer* viewer = createViewer(kind);
    // Without a viewer nothing is added, and any owned record that was passed in is freed on
    // return.
    if (!viewer)
        return -1;
    auto tab = std::make_unique<TTab>();
    if (owned.Node)
        tab->Owned = std::move(owned);
    else
        adoptDocument(*tab, *record);
    // From here on, record is the tab's own resolved record, which may be a study copy or an owned
    // file record rather than the pointer passed in.
    record = recordOf(*tab);
    tab->Page = viewer;
    tab->Viewer = viewer;
    tab->Path = path;
    connectViewer(viewer);
    m_tabs.push_back(std::move(tab));
    const int index = m_pages->addTab(viewer, caption);
    m_pages->KvtzTabBar()->SetTabImageIndex(index, image);
    m_pages->KvtzTabBar()->SetTabStatus(index, tag);
    // Hints carry \r\n line breaks; the tool tip gets \n.
    m_pages->setTabToolTip(index, TabHintOf(*record, m_parse).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    showStartPage(false);
    m_pages->setCurrentIndex(index);
    // Loading after the tab exists lets a failing viewer still report into its own tab.
    if (!viewer->OpenFile(path))
        WriteLog(QStringLiteral("Could not show ") + path);
    onTabChanged();
    afterTabsChanged();
    return index;
}

// A study tab holds a copied study header whose leaves are rebound to the current dossier, plus an
// owned composite-section record pointing at it. That record's LeafInfo is the study's last leaf,
// or null when the study has none. Viewer stays null, so GoBack and GoForward do nothing on this
// tab.
int TDocumentArea::addStudyTab(TItemNodeInfo* node) {
    auto tab = std::make_unique<TTab>();
    tab->Study = CopyStudyHeader(*node->STFLeafInfo);
    RebindStudyLeaves(*m_parse, *tab->Study);
    tab->Owned.Node = std::make_unique<TItemNodeInfo>();
    TItemNodeInfo* record = tab->Owned.Node.get();
    record->NodeType = ntSTFCompositeSection;
    record->STFLeafInfo = tab->Study.get();
    record->LeafInfo = tab->Study->STFLeafInfoList.empty() ? nullptr : tab->Study->STFLeafInfoList.back();
    record->STFDocContentIndex = -1;
    auto* frame = new TFrameStudy(*m_parse, *tab->Study);
    // A leaf picked in the study frame opens by its url through OpenPath, which finds the dossier
    // leaf again.
    connect(frame, &TFrameStudy::OpenLeafRequested, this, [this](TLeafInfo* leaf) { OpenPath(leaf->url); });
    tab->Page = frame;
    m_tabs.push_back(std::move(tab));
    const int index = m_pages->addTab(frame, TabCaptionOf(*node));
    m_pages->KvtzTabBar()->SetTabImageIndex(index, 30);
    m_pages->KvtzTabBar()->SetTabStatus(index, 0);
    showStartPage(false);
    m_pages->setCurrentIndex(index);
    onTabChanged();
    afterTabsChanged();
    return index;
}

int TDocumentArea::tabOfViewer(const TDocViewer* viewer) const {
    for (size_t i = 0; i < m_tabs.size(); ++i)
        if (m_tabs[i]->Viewer == viewer)
            return int(i);
    return -1;
}

void TDocumentArea::systemOpen(const QString& path, const QString& titleKey, const QString& messageKey) {
    // The path comes from a document or a backbone: only plain files of the dossier go to the
    // desktop, which would otherwise run a script or launcher somebody put there.
    const THandOffDecision handOff = DecideDesktopHandOff(path, m_parse ? m_parse->DossierFolder() : QString());
    // A refusal is logged with its reason, and the user may be offered the folder named in the
    // decision instead.
    if (handOff.Action != THandOffAction::OpenWithDesktop) {
        WriteLog(QStringLiteral("Not handed to the desktop: ") + path + QStringLiteral(" (") + handOff.Reason +
                 QLatin1Char(')'));
        if (AskShowRefusedInFolder(this, handOff))
            QDesktopServices::openUrl(QUrl::fromLocalFile(handOff.Folder));
        return;
    }
    // When the desktop cannot open the file, the warning uses the given keys. Empty keys fall back
    // to str.warning and to the key SystemOpenFailureKey picks for the path.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        warn(this, titleKey.isEmpty() ? QStringLiteral("str.warning") : titleKey,
             messageKey.isEmpty() ? SystemOpenFailureKey(path) : messageKey, path);
}

void TDocumentArea::onLink(TDocViewer* viewer, const QString& target, int page, const QString& namedDestination) {
    const int index = tabOfViewer(viewer);
    // A link from a viewer that no longer has a tab is dropped.
    if (index < 0)
        return;
    // Web addresses belong to the web browser, whatever the tab setting.
    if (isWebAddress(target)) {
        QDesktopServices::openUrl(QUrl(target));
        return;
    }
    // DecideLink receives the tab setting and every tab's record, so it can answer ActivateTab
    // with the index of a tab that already shows the target.
    const TLinkDecision d =
        DecideLink(target, false, m_config->OpenDocInWhichTab, m_parse->UserSettings, openedRecords(), m_parse);
    switch (d.Action) {
    // In these cases the viewer handles the link itself, so nothing happens here.
    case TLinkAction::AllowJavascript:
    case TLinkAction::AllowFirstLoad:
        return;
    case TLinkAction::RefuseOutside:
        WriteLog(QStringLiteral("Link outside the submission not followed: ") + d.Target);
        warn(this, d.TitleKey, d.MessageKey, d.Target);
        return;
    case TLinkAction::WarnMissing:
        warn(this, d.TitleKey, d.MessageKey, d.Target);
        return;
    case TLinkAction::OpenWithSystem:
        systemOpen(d.Target, d.TitleKey, d.MessageKey);
        return;
    case TLinkAction::ActivateTab:
        SetActiveTab(d.TabIndex);
        // The jump is made only when the link names a page or a destination and that viewer can
        // show the target in place.
        if (TDocViewer* v = Viewer(d.TabIndex); v && (page >= 0 || !namedDestination.isEmpty()) &&
                                                v->CanShowInPlace(d.Target))
            v->NavigateTo(d.Target, page, namedDestination);
        onTabChanged();
        afterTabsChanged();
        return;
    case TLinkAction::OpenInOtherTab: {
        // A link to a dossier leaf opens the leaf; any other target goes through OpenPath. If
        // nothing opened, Viewer(-1) is null and no jump is made.
        const int opened = d.Leaf ? OpenDocFile(d.Leaf) : OpenPath(d.Target);
        if (TDocViewer* v = Viewer(opened); v && (page >= 0 || !namedDestination.isEmpty()))
            v->NavigateTo(d.Target, page, namedDestination);
        afterTabsChanged();
        return;
    }
    case TLinkAction::NavigateInPlace:
        break;
    }
    // Same tab: only a viewer that can show the target keeps the tab; another kind of document
    // gets a tab of its own, since each tab holds one kind of viewer.
    if (!viewer->CanShowInPlace(d.Target)) {
        const int opened = d.Leaf ? OpenDocFile(d.Leaf) : OpenPath(d.Target);
        Q_UNUSED(opened);
        afterTabsChanged();
        return;
    }
    // The record is replaced before NavigateTo, so the caption, image, status and hint describe
    // the new target.
    TTab& tab = *m_tabs[size_t(index)];
    tab.Path = d.Target;
    if (d.Leaf) {
        // With NotLeafInfo empty, LinkOfTab uses the document path for this leaf.
        d.Leaf->NotLeafInfo.clear();
        replaceRecord(index, d.Leaf, {});
    } else {
        replaceRecord(index, nullptr, MakePhysicsFileRecord(d.Target, true));
    }
    m_pages->setTabText(index, d.Caption);
    m_pages->KvtzTabBar()->SetTabImageIndex(index, d.ImageIndex);
    m_pages->KvtzTabBar()->SetTabStatus(index, d.Tag);
    viewer->NavigateTo(d.Target, page, namedDestination);
    onTabChanged();
    afterTabsChanged();
}

// Clears the key, then either adopts the new leaf or takes the given owned record. When owned is
// set, record is not read and may be null.
void TDocumentArea::replaceRecord(int index, TItemNodeInfo* record, TOwnedFileRecord owned) {
    TTab& tab = *m_tabs[size_t(index)];
    // The old records are freed after the tab points elsewhere.
    TOwnedFileRecord old = std::move(tab.Owned);
    std::unique_ptr<TSTFLeafInfo> oldStudy = std::move(tab.Study);
    // Without this reset, a tab taking an owned file record would keep its old key, and recordOf
    // would keep finding the old leaf.
    tab.Key = {};
    if (owned.Node)
        tab.Owned = std::move(owned);
    else
        adoptDocument(tab, *record);
    m_pages->setTabToolTip(index,
                           TabHintOf(*recordOf(tab), m_parse).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

// After back/forward (or a jump inside the viewer) the tab describes the file now shown.
void TDocumentArea::onNavigationChanged(TDocViewer* viewer) {
    const int index = tabOfViewer(viewer);
    if (index < 0)
        return;
    TTab& tab = *m_tabs[size_t(index)];
    const QString now = viewer->CurrentFile();
    // An empty current file, or the same path, keeps the tab's description; only the history flags
    // are updated.
    if (!now.isEmpty() && now != tab.Path)
        redescribeTab(index, now);
    tab.CanGoBack = viewer->CanGoBack();
    tab.CanGoForward = viewer->CanGoForward();
    // Only the active tab's buttons are on screen; other tabs update theirs through onTabChanged
    // when they become active.
    if (index == ActiveTab())
        updateButtons();
}

// Describes the tab anew for a file reached inside it: as a dossier leaf when the path belongs to
// one, otherwise as a plain file record.
void TDocumentArea::redescribeTab(int index, const QString& path) {
    TTab& tab = *m_tabs[size_t(index)];
    tab.Path = path;
    if (TItemNodeInfo* leaf = FindLeafRecordByPath(*m_parse, path)) {
        leaf->NotLeafInfo.clear();
        replaceRecord(index, leaf, {});
    } else {
        replaceRecord(index, nullptr, MakePhysicsFileRecord(path, true));
    }
    const TViewerKind kind = ChooseViewer(path, m_parse->UserSettings);
    const TItemNodeInfo& record = *recordOf(tab);
    // A record with empty NotLeafInfo gets TabCaptionOf; one that has NotLeafInfo shows only the
    // path's file name.
    m_pages->setTabText(index, record.NotLeafInfo.isEmpty() ? TabCaptionOf(record) : QFileInfo(path).fileName());
    m_pages->KvtzTabBar()->SetTabImageIndex(index, TabImageIndexOf(record, path));
    m_pages->KvtzTabBar()->SetTabStatus(index, TabTagOf(record, kind, m_parse));
    if (index == ActiveTab())
        onTabChanged();
    afterTabsChanged();
}

void TDocumentArea::updateButtons() {
    const int index = ActiveTab();
    const TTab* tab = index >= 0 ? m_tabs[size_t(index)].get() : nullptr;
    // Back and forward follow the tab's history only when links stay in their tab.
    const bool sameTab = m_config->OpenDocInWhichTab != QLatin1String("1") &&
                         m_config->OpenDocInWhichTab != QLatin1String("2");
    const bool back = tab && sameTab && tab->CanGoBack;
    const bool forward = tab && sameTab && tab->CanGoForward;
    m_pages->SetBackButtonVisible(back);
    m_pages->SetBackButtonEnabled(back);
    m_pages->SetForwardButtonVisible(forward);
    m_pages->SetForwardButtonEnabled(forward);
}

void TDocumentArea::refreshInfoBar() {
    const int index = ActiveTab();
    if (index < 0) {
        m_infoBar->setVisible(false);
        return;
    }
    // The info bar is built for the active record with the envelope picked in the country box,
    // which is -1 when none was picked.
    const TItemNodeInfo& record = *recordOf(*m_tabs[size_t(index)]);
    if (IsStudyTab(record)) {
        m_infoBar->setVisible(false);
        return;
    }
    m_infoBar->Show(BuildInfoBar(record, *m_parse, m_chosenEnvelope));
}

void TDocumentArea::onTabChanged() {
    if (m_tabs.empty())
        return;
    // Every call drops the country chosen before, so a new tab or a new record starts without a
    // choice.
    m_chosenEnvelope = -1;
    refreshInfoBar();
    updateButtons();
    Q_EMIT ActiveDocumentChanged(TabRecord(ActiveTab()));
    Q_EMIT DocumentMenuChanged();
}

void TDocumentArea::afterTabsChanged() { Q_EMIT DocumentMenuChanged(); }

void TDocumentArea::showStartPage(bool show) {
    // The cast gives both branches of the conditional the common type QWidget*.
    m_stack->setCurrentWidget(show ? static_cast<QWidget*>(m_startPage) : m_pages);
    if (show)
        m_infoBar->setVisible(false);
}

void TDocumentArea::removeTab(int index) {
    if (index < 0 || index >= TabCount())
        return;
    // The TTab is moved out first, so its owned records outlive the page deleted below and are
    // freed when tab leaves scope. m_tabs is erased before the page is removed, so the
    // currentChanged emitted by that removal sees matching lists.
    std::unique_ptr<TTab> tab = std::move(m_tabs[size_t(index)]);
    m_tabs.erase(m_tabs.begin() + index);
    // QTabWidget::removeTab only takes the page off; it does not delete it.
    m_pages->removeTab(index);
    // The viewer goes first: it may still refer to the record while it shuts down.
    delete tab->Page;
}

void TDocumentArea::CloseTab(int index) {
    // An index out of range removes nothing, but the refresh and signal still follow.
    removeTab(index);
    if (m_tabs.empty())
        showStartPage(true);
    else
        onTabChanged();
    afterTabsChanged();
}

void TDocumentArea::CloseActiveTab() { CloseTab(ActiveTab()); }

void TDocumentArea::CloseOtherTabs() {
    const int active = ActiveTab();
    if (active < 0)
        return;
    // Tabs after the active one are removed first, from the end, then the tabs before it, from the
    // front. For example, with 5 tabs and tab 2 active, tabs 4 and 3 go, then 0 and 1, leaving the
    // former tab 2 at index 0.
    while (TabCount() > active + 1)
        removeTab(TabCount() - 1);
    while (TabCount() > 1)
        removeTab(0);
    onTabChanged();
    afterTabsChanged();
}

void TDocumentArea::CloseAllTabs() {
    // The status text is shown while the tabs close and cleared afterwards.
    Q_EMIT StatusText(lang("msg.mainunit.closing.tabs", "Closing tabs..."));
    while (!m_tabs.empty())
        removeTab(TabCount() - 1);
    showStartPage(true);
    Q_EMIT StatusText(QString());
    afterTabsChanged();
}

void TDocumentArea::GoBack() {
    // Acts only when the active tab has a viewer with history; a study tab has no viewer.
    if (TDocViewer* v = Viewer(ActiveTab()); v && v->CanGoBack())
        v->GoBack();
}

void TDocumentArea::GoForward() {
    if (TDocViewer* v = Viewer(ActiveTab()); v && v->CanGoForward())
        v->GoForward();
}

// Rebuilds the menu from scratch: one checkable entry per tab in an exclusive group with the
// active tab checked, then Close All Tabs. Each entry captures its index, so the menu has to be
// refilled after tabs change, which DocumentMenuChanged announces. With no tabs the menu is empty
// and disabled.
void TDocumentArea::FillDocumentMenu(QMenu* menu) {
    menu->clear();
    auto* group = new QActionGroup(menu);
    for (int i = 0; i < TabCount(); ++i) {
        QAction* a = menu->addAction(DocumentMenuCaption(i, *recordOf(*m_tabs[size_t(i)])));
        a->setCheckable(true);
        a->setChecked(i == ActiveTab());
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] {
            SetActiveTab(i);
            onTabChanged();
        });
    }
    if (TabCount() > 0) {
        menu->addSeparator();
        QAction* closeAll = menu->addAction(lang("msg.mainunit.mi.close.all.tabs", "Cl&ose All Tabs"));
        closeAll->setObjectName(QStringLiteral("miCloseAllTabs"));
        connect(closeAll, &QAction::triggered, this, &TDocumentArea::CloseAllTabs);
    }
    menu->setEnabled(TabCount() > 0);
}

QString TDocumentArea::LinkOfTab(int index) const {
    const TItemNodeInfo* record = TabRecord(index);
    if (!record)
        return QString();
    // NotLeafInfo takes priority over the document path. A missing tab gives an empty string.
    if (!record->NotLeafInfo.isEmpty())
        return record->NotLeafInfo;
    return DocumentPathOf(*record);
}

void TDocumentArea::OpenTabInNewWindow(int index) {
    openOutside(LinkOfTab(index));
}

void TDocumentArea::OpenOutside(const TItemNodeInfo* node) {
    if (node)
        openOutside(DocumentPathOf(*node));
}

void TDocumentArea::openOutside(const QString& pathOrAddress) {
    // DecideOpenOutside sorts the target into nothing, missing, a local file, a web address or an
    // archive. Local files still pass the desktop hand-off check in systemOpen.
    const TOutsideDecision d = DecideOpenOutside(pathOrAddress);
    switch (d.Action) {
    case TOutsideAction::Nothing:
        return;
    case TOutsideAction::WarnMissing:
        warn(this, d.TitleKey, d.MessageKey, d.Path);
        return;
    case TOutsideAction::OpenWithSystem:
        systemOpen(d.Path, d.TitleKey, d.MessageKey);
        return;
    case TOutsideAction::OpenWebAddress:
        if (!QDesktopServices::openUrl(QUrl(d.Path)))
            warn(this, d.TitleKey, d.MessageKey, d.Path);
        return;
    case TOutsideAction::SaveArchiveCopy:
        saveArchiveCopy(d.Path, d.ProposedName);
        return;
    }
}

QString TDocumentArea::chooseSaveFile(const QString& proposed) {
    // A chooser set in m_saveFileChooser replaces the dialog. With dialogs suppressed, no file is
    // chosen and the save is dropped.
    if (m_saveFileChooser)
        return m_saveFileChooser(proposed);
    if (DialogsSuppressed()) {
        WriteLog(QStringLiteral("No file chosen to save \"%1\" (dialogs are off).").arg(proposed));
        return QString();
    }
    // The dialog title is the menu caption with its & accelerator removed.
    return QFileDialog::getSaveFileName(this, lang("msg.mainunit.mi.save", "&Save As...").remove(QLatin1Char('&')),
                                        proposed, QStringLiteral("Zip Files (*.zip);;All Files (*)"));
}

void TDocumentArea::saveArchiveCopy(const QString& archive, const QString& proposedName) {
    // The proposal starts in the user's documents, never beside the archive inside the submission.
    QString startFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The home folder is used when there is no documents folder.
    if (startFolder.isEmpty() || !QFileInfo(startFolder).isDir())
        startFolder = QDir::homePath();
    const QString destination = chooseSaveFile(QDir(startFolder).filePath(proposedName));
    if (destination.isEmpty())
        return;
    // The archive's own folder and, when known, the backbone path are passed to SaveArchiveCopy as
    // refused destinations.
    QStringList refused{QFileInfo(archive).absolutePath()};
    if (m_parse && !m_parse->BackboneInfoManager.BackbonePath.isEmpty())
        refused << m_parse->BackboneInfoManager.BackbonePath;
    QString error;
    if (SaveArchiveCopy(archive, destination, refused, &error))
        return;
    WriteLog(QStringLiteral("Save As: ") + error);
    ShowMessageBox(this, QMessageBox::Warning, error, lang("str.warning", "Warning"));
}
