/*
 * The PDF tab: a toolbar (bookmark toggle, page stepping and number field, zoom buttons and
 * editable zoom box, find field with step buttons and status), a bookmark tree and the pages view
 * side by side in a splitter. Opening goes through Load, which reports progress and turns a failed
 * load into a message and the Failed signal, then Install, which hands the document to the view
 * and resets the page field, outline and find. Every jump is recorded in m_history: OpenFile
 * starts it, NavigateTo and FollowLink push the place left and the place reached, and GoBack or
 * GoForward revert their step when the file cannot be reopened. The view's signals keep the page
 * field, zoom text and find status current, and the outline is filled only once it is first shown.
 */
#include "ui/docs/pdfviewer.h"

#include "app/langmodule.h"
#include "docs/pdfdocument.h"
#include "ui/docs/pdfpagesview.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

namespace {

// Texts of the PDF tab, from the language file.
QString pdfText(const char* key, const char* fallback) {
    // The fallback is decoded as UTF-8, so fallbacks with non-ASCII characters such as the
    // ellipsis in "Searching…" come out intact.
    return LangStrOr(QLatin1String(key), QString::fromUtf8(fallback));
}

// The pictures GlyphIcon can draw for the toolbar buttons.
enum class TGlyph { Sidebar, Up, Down, Plus, Minus };

// Toolbar pictures drawn here: crisp at any scale and the same on every desktop theme.
QIcon GlyphIcon(TGlyph glyph, const QColor& color) {
    QIcon icon;
    // Each size is drawn in a 16-unit space scaled to the pixmap, so every size has the same
    // shape; at 24 pixels the scale is 1.5 and the 1.5-unit pen becomes 2.25 pixels wide.
    for (int side : {16, 24, 32, 48}) {
        QPixmap pm(side, side);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(side / 16.0, side / 16.0);
        QPen pen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        switch (glyph) {
        case TGlyph::Sidebar:
            // A window frame with a divider at x 6.25; the short bars in the narrow left column
            // stand for list entries.
            p.drawRoundedRect(QRectF(2.25, 3.25, 11.5, 9.5), 1.5, 1.5);
            p.drawLine(QPointF(6.25, 3.5), QPointF(6.25, 12.5));
            // The bars use a thinner pen than the frame.
            p.setPen(QPen(color, 1.0, Qt::SolidLine, Qt::RoundCap));
            for (double y : {5.75, 7.75, 9.75})
                p.drawLine(QPointF(3.75, y), QPointF(4.75, y));
            break;
        case TGlyph::Up:
            // An upward chevron: the apex (8, 6) lies above both ends; Down mirrors it.
            p.drawPolyline(QPolygonF({QPointF(4, 10), QPointF(8, 6), QPointF(12, 10)}));
            break;
        case TGlyph::Down:
            p.drawPolyline(QPolygonF({QPointF(4, 6), QPointF(8, 10), QPointF(12, 6)}));
            break;
        case TGlyph::Plus:
            p.drawLine(QPointF(4, 8), QPointF(12, 8));
            p.drawLine(QPointF(8, 4), QPointF(8, 12));
            break;
        case TGlyph::Minus:
            p.drawLine(QPointF(4, 8), QPointF(12, 8));
            break;
        }
        // Painting is ended before the pixmap is added to the icon.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// The colour comes from the parent's palette when the button is made. Tips passed here are empty;
// ChangeLanguage sets them later by object name. NoFocus keeps keyboard focus on the pages view
// after a click.
QToolButton* ToolButton(QWidget* parent, TGlyph glyph, const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setIcon(GlyphIcon(glyph, parent->palette().color(QPalette::ButtonText)));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Percentages offered in the zoom box, each stored as its item data.
const int ZoomChoices[] = {50, 75, 100, 125, 150, 200, 300, 400};
// Negative item data marks the two fit entries, so they cannot be mistaken for a percentage.
constexpr int FitWidthData = -1;
constexpr int FitPageData = -2;

} // namespace

TPdfViewer::TPdfViewer(QWidget* parent) : TDocViewer(parent) {
    // The view must exist before BuildToolBar, whose final ChangeLanguage call asks the view for
    // its document.
    m_view = new TPdfPagesView(this);
    BuildToolBar();

    m_outline = new QTreeWidget(this);
    m_outline->setHeaderHidden(true);
    m_outline->setUniformRowHeights(true);
    m_outline->setFrameShape(QFrame::NoFrame);
    m_outline->header()->setStretchLastSection(true);
    m_outline->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Hidden until the bookmark button is checked.
    m_outline->hide();
    // Both keyboard activation and a single click follow an entry.
    connect(m_outline, &QTreeWidget::itemActivated, this, &TPdfViewer::OnOutlineItem);
    connect(m_outline, &QTreeWidget::itemClicked, this, &TPdfViewer::OnOutlineItem);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    // Neither pane can be dragged down to nothing; the stretch factors give extra width to the
    // pages, starting from 220 and 800 pixels.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_outline);
    m_splitter->addWidget(m_view);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({220, 800});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_splitter, 1);
    // Focusing the viewer focuses the pages view, where keys and the shortcuts below act.
    setFocusProxy(m_view);

    connect(m_view, &TPdfPagesView::LinkActivated, this, &TPdfViewer::FollowLink);
    connect(m_view, &TPdfPagesView::CurrentPageChanged, this, &TPdfViewer::UpdatePageField);
    connect(m_view, &TPdfPagesView::ZoomChanged, this, &TPdfViewer::UpdateZoomCombo);
    connect(m_view, &TPdfPagesView::FindChanged, this, &TPdfViewer::UpdateFindStatus);

    // WidgetWithChildrenShortcut limits each shortcut to focus inside this viewer, so several
    // viewers do not compete for the same keys.
    auto shortcut = [this](const QKeySequence& keys, auto slot) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence::ZoomIn, [this] { m_view->ZoomIn(); });
    // Ctrl+= is bound besides the standard zoom-in sequence.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { m_view->ZoomIn(); });
    shortcut(QKeySequence::ZoomOut, [this] { m_view->ZoomOut(); });
    shortcut(QKeySequence::Copy, [this] { CopySelection(); });
    shortcut(QKeySequence::Find, [this] {
        // Selecting the field's text makes the next typing replace the previous search.
        m_findEdit->setFocus(Qt::ShortcutFocusReason);
        m_findEdit->selectAll();
    });
    shortcut(QKeySequence::FindNext, [this] { FindNext(); });
    shortcut(QKeySequence::FindPrevious, [this] { FindPrevious(); });

    // Page -1 leaves the page field blank and disabled until a document is installed.
    UpdatePageField(-1);
    UpdateZoomCombo();
    UpdateFindStatus();
}

TPdfViewer::~TPdfViewer() {
    // The editable zoom box reports a choice when it loses focus; while the tab is being destroyed
    // that must not reach this half-destroyed viewer.
    delete m_toolBar;
    // Nulled so ChangeLanguage returns at once if it is called during the rest of destruction.
    m_toolBar = nullptr;
}

void TPdfViewer::BuildToolBar() {
    m_toolBar = new QToolBar(this);
    // 16 matches the smallest pixmap GlyphIcon draws.
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    // PreventContextMenu keeps right clicks on the toolbar from opening any menu.
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);

    m_outlineButton = ToolButton(m_toolBar, TGlyph::Sidebar, QString());
    // Object names are how ChangeLanguage finds the buttons to set their tooltips.
    m_outlineButton->setObjectName(QStringLiteral("tbnPdfOutline"));
    m_outlineButton->setCheckable(true);
    connect(m_outlineButton, &QToolButton::toggled, this, &TPdfViewer::SetOutlineVisible);
    m_toolBar->addWidget(m_outlineButton);
    m_toolBar->addSeparator();

    QToolButton* prev = ToolButton(m_toolBar, TGlyph::Up, QString());
    prev->setObjectName(QStringLiteral("tbnPdfPreviousPage"));
    connect(prev, &QToolButton::clicked, this, [this] { GoToPage(CurrentPage() - 1); });
    m_toolBar->addWidget(prev);
    QToolButton* next = ToolButton(m_toolBar, TGlyph::Down, QString());
    next->setObjectName(QStringLiteral("tbnPdfNextPage"));
    connect(next, &QToolButton::clicked, this, [this] { GoToPage(CurrentPage() + 1); });
    m_toolBar->addWidget(next);

    m_pageEdit = new QLineEdit(m_toolBar);
    m_pageEdit->setAlignment(Qt::AlignRight);
    // The range stays 1..1 until Install sets it to the page count.
    m_pageValidator = new QIntValidator(1, 1, m_pageEdit);
    m_pageEdit->setValidator(m_pageValidator);
    // Wide enough for five digits plus 12 pixels of padding.
    m_pageEdit->setFixedWidth(m_pageEdit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    m_pageEdit->setFocusPolicy(Qt::ClickFocus);
    connect(m_pageEdit, &QLineEdit::returnPressed, this, [this] {
        // The field counts pages from 1, the view from 0; focus then goes back to the pages.
        GoToPage(m_pageEdit->text().toInt() - 1);
        m_view->setFocus();
    });
    m_toolBar->addWidget(m_pageEdit);
    m_pageCountLabel = new QLabel(m_toolBar);
    m_pageCountLabel->setContentsMargins(4, 0, 6, 0);
    m_toolBar->addWidget(m_pageCountLabel);
    m_toolBar->addSeparator();

    QToolButton* zoomOut = ToolButton(m_toolBar, TGlyph::Minus, QString());
    zoomOut->setObjectName(QStringLiteral("tbnPdfZoomOut"));
    connect(zoomOut, &QToolButton::clicked, this, [this] { m_view->ZoomOut(); });
    m_toolBar->addWidget(zoomOut);
    m_zoomCombo = new QComboBox(m_toolBar);
    m_zoomCombo->setObjectName(QStringLiteral("cbPdfZoom"));
    m_zoomCombo->setEditable(true);
    m_zoomCombo->setInsertPolicy(QComboBox::NoInsert);
    m_zoomCombo->setFocusPolicy(Qt::ClickFocus);
    // The fit entries start without text; ChangeLanguage names them.
    m_zoomCombo->addItem(QString(), FitWidthData);
    m_zoomCombo->addItem(QString(), FitPageData);
    for (int percent : ZoomChoices)
        m_zoomCombo->addItem(QStringLiteral("%1%").arg(percent), percent);
    m_zoomCombo->setMinimumContentsLength(8);
    m_zoomCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // activated fires only for a user's choice, not for setEditText in UpdateZoomCombo, so
    // refreshing the text cannot re-apply a zoom.
    connect(m_zoomCombo, &QComboBox::activated, this, [this](int index) {
        const int data = m_zoomCombo->itemData(index).toInt();
        if (data == FitWidthData)
            SetZoom(TPdfZoomMode::FitWidth);
        else if (data == FitPageData)
            SetZoom(TPdfZoomMode::FitPage);
        else
            SetZoom(TPdfZoomMode::Percent, data);
        m_view->setFocus();
    });
    // Typed values go through ApplyZoomText; NoInsert keeps them from being added to the list.
    connect(m_zoomCombo->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { ApplyZoomText(m_zoomCombo->lineEdit()->text()); });
    m_toolBar->addWidget(m_zoomCombo);
    QToolButton* zoomIn = ToolButton(m_toolBar, TGlyph::Plus, QString());
    zoomIn->setObjectName(QStringLiteral("tbnPdfZoomIn"));
    connect(zoomIn, &QToolButton::clicked, this, [this] { m_view->ZoomIn(); });
    m_toolBar->addWidget(zoomIn);

    auto* spacer = new QWidget(m_toolBar);
    // The expanding spacer pushes the find controls to the right end.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);

    m_findEdit = new QLineEdit(m_toolBar);
    m_findEdit->setObjectName(QStringLiteral("edtPdfFind"));
    m_findEdit->setClearButtonEnabled(true);
    m_findEdit->setFocusPolicy(Qt::ClickFocus);
    // At least 24 'x' widths wide and at most twice that.
    m_findEdit->setMinimumWidth(m_findEdit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 24);
    m_findEdit->setMaximumWidth(m_findEdit->minimumWidth() * 2);
    m_toolBar->addWidget(m_findEdit);
    // Typing searches after a short pause; Enter (Shift+Enter backwards) steps through the matches.
    m_findTimer = new QTimer(this);
    m_findTimer->setSingleShot(true);
    m_findTimer->setInterval(300);
    connect(m_findTimer, &QTimer::timeout, this, [this] { Find(m_findEdit->text(), true); });
    // textEdited fires only for user edits, so Find's own setText does not restart the pause.
    connect(m_findEdit, &QLineEdit::textEdited, this, [this] { m_findTimer->start(); });
    connect(m_findEdit, &QLineEdit::returnPressed, this, [this] {
        // Stopping the timer keeps a pending typed search from running again after this step.
        m_findTimer->stop();
        Find(m_findEdit->text(), !(QApplication::keyboardModifiers() & Qt::ShiftModifier));
    });
    QToolButton* findPrev = ToolButton(m_toolBar, TGlyph::Up, QString());
    findPrev->setObjectName(QStringLiteral("tbnPdfPreviousMatch"));
    connect(findPrev, &QToolButton::clicked, this, &TPdfViewer::FindPrevious);
    m_toolBar->addWidget(findPrev);
    QToolButton* findNext = ToolButton(m_toolBar, TGlyph::Down, QString());
    findNext->setObjectName(QStringLiteral("tbnPdfNextMatch"));
    connect(findNext, &QToolButton::clicked, this, &TPdfViewer::FindNext);
    m_toolBar->addWidget(findNext);
    m_findStatus = new QLabel(m_toolBar);
    m_findStatus->setContentsMargins(4, 0, 6, 0);
    // The placeholder role gives the status a dimmer colour than ordinary text.
    m_findStatus->setForegroundRole(QPalette::PlaceholderText);
    m_toolBar->addWidget(m_findStatus);
    // Runs once every widget it labels exists.
    ChangeLanguage();
}

void TPdfViewer::ChangeLanguage() {
    // m_toolBar is null only after the destructor has deleted it.
    if (!m_toolBar)
        return;
    static const struct {
        const char* Name;
        const char* Key;
        const char* Fallback;
    } tips[] = {
        {"tbnPdfOutline", "str.pdf.show.bookmarks", "Show or hide the bookmarks"},
        {"tbnPdfPreviousPage", "str.pdf.previous.page", "Previous page"},
        {"tbnPdfNextPage", "str.pdf.next.page", "Next page"},
        {"tbnPdfZoomOut", "str.pdf.zoom.out", "Zoom out"},
        {"tbnPdfZoomIn", "str.pdf.zoom.in", "Zoom in"},
        {"tbnPdfPreviousMatch", "str.pdf.previous.match", "Previous match"},
        {"tbnPdfNextMatch", "str.pdf.next.match", "Next match"},
    };
    // A name with no matching button is skipped.
    for (const auto& t : tips)
        if (auto* button = m_toolBar->findChild<QToolButton*>(QLatin1String(t.Name)))
            button->setToolTip(pdfText(t.Key, t.Fallback));
    m_pageEdit->setToolTip(pdfText("str.pdf.page.number", "Page number"));
    m_zoomCombo->setToolTip(pdfText("str.pdf.zoom", "Zoom"));
    // findData locates the fit entries wherever they are in the list.
    m_zoomCombo->setItemText(m_zoomCombo->findData(FitWidthData), pdfText("str.pdf.fit.width", "Fit width"));
    m_zoomCombo->setItemText(m_zoomCombo->findData(FitPageData), pdfText("str.pdf.fit.page", "Fit page"));
    m_findEdit->setPlaceholderText(pdfText("str.pdf.find", "Find in document"));
    // Sized for the "No matches" text of the current language plus 10 pixels.
    m_findStatus->setMinimumWidth(
        m_findStatus->fontMetrics().horizontalAdvance(pdfText("str.pdf.no.matches", "No matches")) + 10);
    // The fit names may have changed, so the shown zoom text is rebuilt.
    if (m_view->Document())
        UpdateZoomCombo();
    UpdateFindStatus();
    // Only the placeholder for a document without bookmarks is translated text; real titles come
    // from the document, so only then is the outline refilled.
    if (m_outlineFilled && m_view->Document() && m_view->Document()->Outline().empty())
        FillOutline();
}

// ---- opening and history ----

std::shared_ptr<TPdfDocument> TPdfViewer::Load(const QString& path) {
    // An empty path stays empty; any other is made absolute and cleaned, the same way NavigateTo
    // cleans a path before comparing it with the open file.
    const QString clean = path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    TPdfDocument::TLoadError error = TPdfDocument::TLoadError::None;
    // Progress starts at 0 and ends at -1 whether or not the load succeeds; the callback forwards
    // the percentages in between.
    Q_EMIT LoadProgress(0);
    std::shared_ptr<TPdfDocument> doc =
        TPdfDocument::Load(clean, &error, [this](int percent) { Q_EMIT LoadProgress(percent); });
    Q_EMIT LoadProgress(-1);
    if (doc)
        return doc;
    QString message;
    // Missing and Locked have their own messages; every other error gets the unreadable one.
    switch (error) {
    case TPdfDocument::TLoadError::Missing:
        message = FormatMessage(pdfText("str.pdf.file.missing", "The file \"%s\" does not exist."),
                                {QDir::toNativeSeparators(clean)});
        break;
    case TPdfDocument::TLoadError::Locked:
        message = FormatMessage(
            pdfText("str.pdf.file.locked", "The file \"%s\" is protected by a password and cannot be shown."),
            {QDir::toNativeSeparators(clean)});
        break;
    default:
        message = FormatMessage(pdfText("str.pdf.file.unreadable", "The file \"%s\" cannot be read as a PDF document."),
                                {QDir::toNativeSeparators(clean)});
        break;
    }
    qCWarning(lcPdf).noquote() << message;
    Q_EMIT Failed(message);
    // doc is null here; the caller keeps whatever is open.
    return doc;
}

void TPdfViewer::Install(std::shared_ptr<TPdfDocument> doc) {
    const int pages = doc ? doc->PageCount() : 0;
    SetCurrentFile(doc ? doc->FilePath() : QString());
    m_view->SetDocument(std::move(doc));
    // The lower bound keeps a valid range of 1..1 for a document without pages.
    m_pageValidator->setRange(1, std::max(1, pages));
    m_pageCountLabel->setText(QStringLiteral("/ %1").arg(pages));
    UpdatePageField(m_view->CurrentPage());
    // The outline is rebuilt at once only if visible; otherwise SetOutlineVisible fills it on the
    // next show.
    m_outline->clear();
    m_outlineTargets.clear();
    m_outlineFilled = false;
    if (IsOutlineVisible())
        FillOutline();
    // A search typed for the previous file goes on in this one.
    if (!m_findEdit->text().isEmpty())
        m_findTimer->start();
}

bool TPdfViewer::OpenFile(const QString& path) {
    std::shared_ptr<TPdfDocument> doc = Load(path);
    if (!doc)
        return false;
    Install(std::move(doc));
    // Opening a file starts a new history at its first place; a failed load leaves document and
    // history unchanged.
    m_history.Start(m_view->Place());
    Q_EMIT NavigationChanged();
    return true;
}

bool TPdfViewer::CanShowInPlace(const QString& path) const {
    // Only the extension is checked, in any letter case.
    return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

bool TPdfViewer::NavigateTo(const QString& path, int page, const QString& namedDestination) {
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Taken before any load, so it is the place being left.
    const TPdfPlace here = m_view->Place();
    // The file is reloaded only when it differs from the open one; the same file only moves.
    if (!m_view->Document() || clean != m_view->Document()->FilePath()) {
        std::shared_ptr<TPdfDocument> doc = Load(clean);
        if (!doc)
            return false;
        Install(std::move(doc));
    }
    ShowTarget(page, -1, namedDestination);
    // An empty File means nothing was shown before, so the history starts here instead of
    // recording a step back to nowhere.
    if (here.File.isEmpty())
        m_history.Start(m_view->Place());
    else
        m_history.Push(here, m_view->Place());
    Q_EMIT NavigationChanged();
    return true;
}

void TPdfViewer::ShowTarget(int page, double top, const QString& namedDestination) {
    if (!m_view->Document())
        return;
    // A named destination found in the document replaces page and top; an unknown one is logged
    // and the given page is used.
    if (!namedDestination.isEmpty()) {
        const TPdfLinkTarget dest = m_view->Document()->NamedDestination(namedDestination);
        if (dest.Page >= 0) {
            page = dest.Page;
            top = dest.Top;
        } else {
            qCInfo(lcPdf) << "named destination" << namedDestination << "not found in" << CurrentFile();
        }
    }
    // A negative page is clamped to the first.
    m_view->GoTo(std::max(0, page), top);
}

void TPdfViewer::FollowLink(const TPdfLinkTarget& target) {
    // Internal links move within this document and are recorded in the history; any other valid
    // target is handed to the host with its page and name, and invalid targets are dropped.
    if (target.Kind == TPdfLinkTarget::TKind::Internal) {
        const TPdfPlace here = m_view->Place();
        ShowTarget(target.Page, target.Top, target.NamedDestination);
        m_history.Push(here, m_view->Place());
        Q_EMIT NavigationChanged();
    } else if (target.IsValid()) {
        Q_EMIT LinkRequested(target.Target, target.Page, target.NamedDestination);
    }
}

bool TPdfViewer::CanGoBack() const {
    return m_history.CanGoBack();
}
bool TPdfViewer::CanGoForward() const {
    return m_history.CanGoForward();
}

bool TPdfViewer::ShowHistoryPlace(const TPdfPlace& place) {
    // Returns false only when the place's file cannot be loaded; Load has then already emitted
    // Failed.
    if (!m_view->Document() || place.File != m_view->Document()->FilePath()) {
        std::shared_ptr<TPdfDocument> doc = Load(place.File);
        if (!doc)
            return false;
        Install(std::move(doc));
    }
    m_view->ShowPlace(place);
    return true;
}

void TPdfViewer::GoBack() {
    if (!m_history.CanGoBack())
        return;
    // Back receives the place being left; if the returned place cannot be shown, Revert(true)
    // undoes the step back.
    if (!ShowHistoryPlace(m_history.Back(m_view->Place())))
        m_history.Revert(true);
    Q_EMIT NavigationChanged();
}

void TPdfViewer::GoForward() {
    if (!m_history.CanGoForward())
        return;
    // Same as GoBack, with Revert(false) undoing the step forward.
    if (!ShowHistoryPlace(m_history.Forward(m_view->Place())))
        m_history.Revert(false);
    Q_EMIT NavigationChanged();
}

// ---- pages, zoom, selection, find ----

int TPdfViewer::PageCount() const {
    return m_view->PageCount();
}
int TPdfViewer::CurrentPage() const {
    return m_view->CurrentPage();
}
void TPdfViewer::GoToPage(int page) {
    // The page is 0-based.
    m_view->GoTo(page);
}

void TPdfViewer::SetZoom(TPdfZoomMode mode, int percent) {
    m_view->SetZoom(mode, percent);
}
TPdfZoomMode TPdfViewer::ZoomMode() const {
    return m_view->ZoomMode();
}
int TPdfViewer::ZoomPercent() const {
    return m_view->ZoomPercent();
}

QString TPdfViewer::SelectedText() const {
    return m_view->SelectedText();
}
void TPdfViewer::CopySelection() const {
    m_view->CopySelection();
}

void TPdfViewer::Find(const QString& text, bool forward, bool caseSensitive) {
    // A call from outside shows its text in the field; setText does not fire textEdited, so the
    // pause timer is not restarted.
    if (m_findEdit->text() != text)
        m_findEdit->setText(text);
    m_view->Find(text, forward, caseSensitive);
}

void TPdfViewer::FindNext() {
    // Stops a pending typed search so it does not run after this explicit step.
    m_findTimer->stop();
    Find(m_findEdit->text(), true);
}

void TPdfViewer::FindPrevious() {
    m_findTimer->stop();
    Find(m_findEdit->text(), false);
}

int TPdfViewer::MatchCount() const {
    return m_view->MatchCount();
}
bool TPdfViewer::IsFindComplete() const {
    return m_view->IsFindComplete();
}
TPdfMatch TPdfViewer::CurrentMatch() const {
    return m_view->CurrentMatch();
}

QPoint TPdfViewer::ViewportPoint(int page, QPointF points) const {
    return m_view->ViewportPoint(page, points);
}
bool TPdfViewer::IsRendering() const {
    return m_view->IsRendering();
}

void TPdfViewer::UpdatePageField(int page) {
    // While the user is typing a page number, the text is left alone; only the enabled state
    // follows.
    if (!m_pageEdit->hasFocus())
        m_pageEdit->setText(page >= 0 ? QString::number(page + 1) : QString());
    m_pageEdit->setEnabled(page >= 0);
}

// Fit modes show the entry's name, Percent the effective percentage; setEditText changes only the
// shown text, not the chosen entry.
void TPdfViewer::UpdateZoomCombo() {
    QString text;
    switch (m_view->ZoomMode()) {
    case TPdfZoomMode::FitWidth:
        text = m_zoomCombo->itemText(m_zoomCombo->findData(FitWidthData));
        break;
    case TPdfZoomMode::FitPage:
        text = m_zoomCombo->itemText(m_zoomCombo->findData(FitPageData));
        break;
    case TPdfZoomMode::Percent:
        text = QStringLiteral("%1%").arg(m_view->ZoomPercent());
        break;
    }
    m_zoomCombo->setEditText(text);
}

// "150 %" trims to "150 %", loses the sign to "150 ", and trims again to 150; text without a
// number restores the current zoom text. The number is passed on unchecked.
void TPdfViewer::ApplyZoomText(const QString& text) {
    QString digits = text.trimmed();
    digits.remove(QLatin1Char('%'));
    bool ok = false;
    const int percent = digits.trimmed().toInt(&ok);
    if (ok)
        SetZoom(TPdfZoomMode::Percent, percent);
    else
        UpdateZoomCombo();
    m_view->setFocus();
}

void TPdfViewer::UpdateFindStatus() {
    QString status;
    if (!m_view->FindText().isEmpty()) {
        const int count = m_view->MatchCount();
        // Order of cases: a finished search with a current match shows "n of count", a running one
        // "count found…" or "Searching…", a finished one with no matches "No matches", and matches
        // without a current one "count found". An empty find text leaves the status blank.
        if (count > 0 && m_view->CurrentMatchNumber() > 0 && m_view->IsFindComplete())
            status = FormatMessage(pdfText("str.pdf.match.of", "%s of %s"),
                                   {QString::number(m_view->CurrentMatchNumber()), QString::number(count)});
        else if (!m_view->IsFindComplete())
            status = count > 0 ? FormatMessage(pdfText("str.pdf.found.so.far", "%s found…"), {QString::number(count)})
                               : pdfText("str.pdf.searching", "Searching…");
        else if (count == 0)
            status = pdfText("str.pdf.no.matches", "No matches");
        else
            status = FormatMessage(pdfText("str.pdf.found", "%s found"), {QString::number(count)});
    }
    m_findStatus->setText(status);
}

// ---- outline ----

void TPdfViewer::SetOutlineVisible(bool visible) {
    // The outline is filled on its first show only.
    if (visible && !m_outlineFilled)
        FillOutline();
    m_outline->setVisible(visible);
    // Checking the button from code emits toggled and calls this again with the same value; the
    // state then matches, which ends the recursion.
    if (m_outlineButton->isChecked() != visible)
        m_outlineButton->setChecked(visible);
}

bool TPdfViewer::IsOutlineVisible() const {
    // Read from the button, so it holds even while the whole viewer is hidden.
    return m_outlineButton->isChecked();
}

void TPdfViewer::FillOutline() {
    m_outline->clear();
    m_outlineTargets.clear();
    // Marked filled even without a document, so the next show does not retry until Install resets
    // it.
    m_outlineFilled = true;
    if (!m_view->Document())
        return;
    const std::vector<TPdfOutlineEntry> entries = m_view->Document()->Outline();
    if (entries.empty()) {
        // The placeholder has no UserRole data and no flags: it cannot be chosen, OnOutlineItem
        // ignores it and OutlineTitles skips it.
        auto* none = new QTreeWidgetItem(m_outline, {pdfText("str.pdf.no.bookmarks", "This document has no bookmarks.")});
        none->setFlags(Qt::NoItemFlags);
        return;
    }
    AddOutlineItems(entries, nullptr);
}

void TPdfViewer::AddOutlineItems(const std::vector<TPdfOutlineEntry>& entries, QTreeWidgetItem* parent) {
    for (const TPdfOutlineEntry& entry : entries) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_outline);
        item->setText(0, entry.Title);
        item->setToolTip(0, entry.Title);
        // Each item stores the index of its target in m_outlineTargets, assigned in pre-order: a
        // parent before its children.
        item->setData(0, Qt::UserRole, int(m_outlineTargets.size()));
        m_outlineTargets.push_back(entry.Target);
        AddOutlineItems(entry.Children, item);
        item->setExpanded(entry.Open);
    }
}

void TPdfViewer::OnOutlineItem(QTreeWidgetItem* item) {
    if (!item)
        return;
    const QVariant index = item->data(0, Qt::UserRole);
    // Items without an index or with one outside m_outlineTargets do nothing.
    if (!index.isValid() || index.toInt() < 0 || index.toInt() >= int(m_outlineTargets.size()))
        return;
    FollowLink(m_outlineTargets[size_t(index.toInt())]);
}

QStringList TPdfViewer::OutlineTitles() const {
    QStringList titles;
    // Titles in pre-order, indented two spaces per level; items without an index are skipped.
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        if (item->data(0, Qt::UserRole).isValid())
            titles << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < m_outline->topLevelItemCount(); ++i)
        walk(m_outline->topLevelItem(i), 0);
    return titles;
}

void TPdfViewer::ActivateOutlineEntry(int row) {
    int seen = 0;
    std::function<QTreeWidgetItem*(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) -> QTreeWidgetItem* {
        // row counts only items with an index, in the same pre-order as OutlineTitles; a row past
        // the last entry finds nothing and changes nothing.
        if (item->data(0, Qt::UserRole).isValid() && seen++ == row)
            return item;
        for (int i = 0; i < item->childCount(); ++i)
            if (QTreeWidgetItem* found = walk(item->child(i)))
                return found;
        return nullptr;
    };
    for (int i = 0; i < m_outline->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* found = walk(m_outline->topLevelItem(i))) {
            m_outline->setCurrentItem(found);
            OnOutlineItem(found);
            return;
        }
}
