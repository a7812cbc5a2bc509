/*
 * Holds the verification report: a flat table model of report rows and the non-modal dialog that
 * shows them. Results enter through AddResult into m_pending, and FlushRows moves the whole batch
 * into TVerifyReportModel with a single row insertion. Selecting a row fills seven read-only
 * detail fields. Header clicks sort the model while keeping persistent indexes on their rows.
 * Export writes the model's rows in a format chosen by the file name's ending. Cancel and
 * Re-verify only emit signals, so another object must act on them.
 */
#include "ui/verify/verifyresult.h"

#include "app/langmodule.h"
#include "app/log.h"
#include "nav/display.h"
#include "ui/app/formstrings.h"
#include "ui/app/messages.h"
#include "ui/app/treeicons.h"
#include "ui/nav/menuicons.h"
#include "ui/reports/reportlist.h"

#include <QDesktopServices>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

// ---- the row model ----

int TVerifyReportModel::rowCount(const QModelIndex& parent) const {
    // The model is a flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TVerifyReportModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : vrcCount;
}

const TVerifyReportRow* TVerifyReportModel::Row(int row) const {
    // Out-of-range rows give null, which data and showDetails treat as "nothing to show".
    return row >= 0 && size_t(row) < m_rows.size() ? &m_rows[size_t(row)] : nullptr;
}

QVariant TVerifyReportModel::data(const QModelIndex& index, int role) const {
    const TVerifyReportRow* row = index.isValid() ? Row(index.row()) : nullptr;
    if (!row)
        return {};
    const int column = index.column();
    // The status icon column shows a success or failure icon; the file icon column shows an icon
    // chosen from the leaf's url, and nothing for rows without a leaf.
    if (role == Qt::DecorationRole) {
        if (column == vrcStatusIcon)
            return MenuIcons::Command(row->Succeeded() ? QStringLiteral("verify-ok") : QStringLiteral("verify-failed"));
        if (column == vrcFileIcon && row->Leaf)
            return TreeIcons::Icon(GetImageIndex(row->Leaf->url));
        return {};
    }
    // Hovering the status icon shows the row's full result text.
    if (role == Qt::ToolTipRole && column == vrcStatusIcon)
        return row->ResultText();
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case vrcSequence:
        return row->SequenceNumber();
    case vrcLeafID:
        // Rows without a leaf show an empty ID and operation, while the title column still shows
        // text through TitleOrPath.
        return row->Leaf ? row->Leaf->ID : QString();
    case vrcOperation:
        return row->Leaf ? row->Leaf->operation : QString();
    case vrcTitle:
        return row->TitleOrPath();
    default:
        return {};
    }
}

QVariant TVerifyReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // value gives an empty string for a section with no caption; trimmed removes any padding
    // around the captions.
    return m_captions.value(section).trimmed();
}

void TVerifyReportModel::SetColumnCaptions(const QStringList& captions) {
    // A list of the wrong length is ignored, so captions always line up with the columns.
    if (captions.size() != vrcCount)
        return;
    m_captions = captions;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, vrcCount - 1);
}

void TVerifyReportModel::Clear() {
    // When the model is already empty, this skips the reset and so spares the views a needless
    // reset.
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void TVerifyReportModel::Append(std::vector<TVerifyReportRow> rows) {
    if (rows.empty())
        return;
    const int first = int(m_rows.size());
    // For example, with 100 rows and a batch of 25, this inserts rows 100 to 124 in a single
    // notification.
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
}

bool TVerifyReportModel::SortByColumn(int column, bool ascending) {
    // Columns at or before vrcFileIcon (the icon columns) and columns outside the range are
    // refused without touching the layout.
    if (column <= vrcFileIcon || column >= vrcCount)
        return false;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Before sorting, the leaf behind each persistent index is remembered, so each index can be
    // found again afterwards.
    const QModelIndexList before = persistentIndexList();
    std::vector<const TLeafInfo*> leaves;
    for (const QModelIndex& index : before)
        leaves.push_back(Row(index.row()) ? Row(index.row())->Leaf : nullptr);
    SortVerifyReportRows(m_rows, column, ascending);
    // Persistent indexes follow their rows; a leaf can be listed once only, so it names its row.
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i) {
        int row = -1;
        // This is a linear search for each persistent index. Indexes on rows without a leaf, or
        // whose leaf is no longer present, become invalid.
        for (size_t r = 0; r < m_rows.size() && leaves[size_t(i)]; ++r)
            if (m_rows[r].Leaf == leaves[size_t(i)]) {
                row = int(r);
                break;
            }
        // The new index keeps the column the old index had.
        after << (row < 0 ? QModelIndex() : index(row, before.at(i).column()));
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return true;
}

// ---- the window ----

namespace {

// These three arrays are indexed by TDetailField, so their order must match the enum.
const char* const kDetailNames[TFrmVerifyResult::dfCount] = {"edtSequence", "edtID",     "edtResult",    "edtTitle",
                                                             "edtLocation", "edtStated", "edtCalculated"};
const char* const kDetailLabelNames[TFrmVerifyResult::dfCount] = {
    "lblSequence", "lblID", "lblResult", "lblTitle", "lblLocation", "lblStated", "lblCalculated"};
const char* const kDetailCaptions[TFrmVerifyResult::dfCount] = {
    "Sequence:", "ID:", "Verification Result:", "Title:", "File Location:", "Stated Checksum:", "Calculated Checksum:"};

// Auto-default is turned off so that Enter in the dialog does not press whichever button has
// focus.
QPushButton* button(QWidget* parent, const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFrmVerifyResult::TFrmVerifyResult(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmVerifyResult"));
    setWindowTitle(QStringLiteral("Checksum Verification Report"));
    setModal(false);
    // A window of its own that stays above the main window without blocking it, and can be
    // minimised while a run goes on.
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    resize(820, 620);
    // The first header click sorts ascending; headerClicked then flips the direction.
    SortAscending = true;

    auto* layout = new QVBoxLayout(this);
    m_status = new QLabel(
        QStringLiteral("You can minimize this window and continue your work while the verification is in progress."),
        this);
    m_status->setObjectName(QStringLiteral("LblStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    m_model = new TVerifyReportModel(this);
    // A table rather than a tree: appending rows to a table costs the view little, while a tree
    // view lays out every row again for each batch, which a run of tens of thousands of files feels.
    m_history = new QTableView(this);
    m_history->setObjectName(QStringLiteral("lvHistory"));
    m_history->setModel(m_model);
    m_history->setShowGrid(false);
    m_history->setWordWrap(false);
    m_history->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_history->setSelectionMode(QAbstractItemView::SingleSelection);
    m_history->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_history->verticalHeader()->hide();
    m_history->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A fixed row height taken from the font means the view never measures rows one by one.
    m_history->verticalHeader()->setDefaultSectionSize(m_history->fontMetrics().height() + 4);
    QHeaderView* header = m_history->horizontalHeader();
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionsClickable(true);
    header->setStretchLastSection(true);
    header->setMinimumSectionSize(22);
    header->resizeSection(vrcStatusIcon, 26);
    header->resizeSection(vrcFileIcon, 26);
    header->resizeSection(vrcSequence, 80);
    header->resizeSection(vrcLeafID, 170);
    header->resizeSection(vrcOperation, 80);
    connect(header, &QHeaderView::sectionClicked, this, &TFrmVerifyResult::headerClicked);
    // Keyboard moves arrive through the selection model, and mouse clicks through clicked, which
    // also fires when the clicked row is already current.
    connect(m_history->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { showDetails(current); });
    connect(m_history, &QAbstractItemView::clicked, this, &TFrmVerifyResult::showDetails);
    layout->addWidget(m_history, 1);

    auto* detail = new QGroupBox(QStringLiteral("Detail"), this);
    detail->setObjectName(QStringLiteral("gbDetail"));
    auto* form = new QFormLayout(detail);
    for (int i = 0; i < dfCount; ++i) {
        m_detailLabels[size_t(i)] = new QLabel(QString::fromUtf8(kDetailCaptions[i]), detail);
        m_detailLabels[size_t(i)]->setObjectName(QLatin1String(kDetailLabelNames[i]));
        // Read-only rather than disabled: checksums and paths are worth copying.
        m_details[size_t(i)] = new QLineEdit(detail);
        m_details[size_t(i)]->setObjectName(QLatin1String(kDetailNames[i]));
        m_details[size_t(i)]->setReadOnly(true);
        form->addRow(m_detailLabels[size_t(i)], m_details[size_t(i)]);
    }
    layout->addWidget(detail);

    auto* progressRow = new QHBoxLayout();
    m_info = new QLabel(this);
    m_info->setObjectName(QStringLiteral("lblInfo"));
    m_info->setMinimumWidth(200);
    m_info->setTextFormat(Qt::PlainText);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("pbVerify"));
    m_cancel = button(this, "btnCancel", "&Cancel");
    progressRow->addWidget(m_info, 1);
    progressRow->addWidget(m_progress, 1);
    progressRow->addWidget(m_cancel);
    layout->addLayout(progressRow);

    auto* buttons = new QHBoxLayout();
    m_reverify = button(this, "btnReverify", "Re-verify");
    m_export = button(this, "btnExport", "Export");
    m_ok = button(this, "btnOK", "OK");
    buttons->addWidget(m_reverify);
    buttons->addStretch(1);
    buttons->addWidget(m_export);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &TFrmVerifyResult::CancelRequested);
    connect(m_reverify, &QPushButton::clicked, this, &TFrmVerifyResult::ReverifyRequested);
    connect(m_export, &QPushButton::clicked, this, &TFrmVerifyResult::exportClicked);
    // OK hides the window instead of closing it, so the rows stay for a later showing.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::hide);
    // The progress widgets start hidden. The caption is the current title, so the title stays as
    // it is.
    ShowVerifyProgress(false, 0, 0, windowTitle(), QString());
}

void TFrmVerifyResult::ChangeLanguage() {
    // Runs on every show, so the wording follows the current language each time the window opens.
    ChangeFormDisplayStrings(this, DmLang());
    // The label holds the hint until a run reports; after that the run's own line stays.
    if (!m_statusLine.isEmpty())
        m_status->setText(m_statusLine);
    // The language's TitleCaptions are used only when their count matches the columns; otherwise
    // the current captions stay.
    const QStringList captions =
        SplitLangList(DmLang().GetFormStr(objectName(), QStringLiteral("lvHistory"), QStringLiteral("TitleCaptions")));
    if (captions.size() == vrcCount)
        m_model->SetColumnCaptions(captions);
    // The result of the selected row is worded by the language.
    if (m_history->currentIndex().isValid())
        showDetails(m_history->currentIndex());
}

void TFrmVerifyResult::showEvent(QShowEvent* event) {
    ChangeLanguage();
    // A row that is already current is kept across hiding and showing.
    if (!m_history->currentIndex().isValid())
        SelectFirstRow();
    QDialog::showEvent(event);
}

void TFrmVerifyResult::ClearAllEditValues() {
    for (QLineEdit* edit : m_details) {
        edit->clear();
        // An empty palette restores the default colours, undoing the red of a failed result.
        edit->setPalette(QPalette());
    }
}

void TFrmVerifyResult::ClearRows() {
    // The pending rows are dropped as well, so rows queued by an earlier run cannot reach the new
    // report.
    m_pending.clear();
    m_model->Clear();
    ClearAllEditValues();
}

void TFrmVerifyResult::AddResult(const TVerifyResult& result) {
    // Results not marked Listed get no row.
    if (result.Listed)
        m_pending.push_back(MakeVerifyReportRow(result));
}

void TFrmVerifyResult::FlushRows() {
    // The move leaves m_pending valid but unspecified, so it is cleared to start the next batch
    // empty.
    m_model->Append(std::move(m_pending));
    m_pending.clear();
}

void TFrmVerifyResult::ShowVerifyProgress(bool visible, int maximum, int position, const QString& caption,
                                          const QString& info) {
    m_info->setVisible(visible);
    m_progress->setVisible(visible);
    m_cancel->setVisible(visible);
    if (visible) {
        // The maximum is at least 1, so a count of 0 becomes a range of 0 to 1 and the bar never
        // shows a range of 0 to 0. The position is clamped to that maximum.
        m_progress->setMaximum(std::max(maximum, 1));
        m_progress->setValue(std::min(position, std::max(maximum, 1)));
        // A long path must not widen the window.
        m_info->setText(m_info->fontMetrics().elidedText(info, Qt::ElideMiddle, std::max(m_info->width(), 200)));
        m_info->setToolTip(info);
    } else {
        m_info->clear();
    }
    // The title changes only when a non-empty caption differs from the current one.
    if (!caption.isEmpty() && caption != windowTitle())
        setWindowTitle(caption);
}

void TFrmVerifyResult::SetStatusLine(const QString& text) {
    // The line is remembered so that ChangeLanguage restores it instead of the translated hint.
    m_statusLine = text;
    m_status->setText(text);
}

QString TFrmVerifyResult::StatusLine() const {
    // Before a run reports anything, this returns the hint text.
    return m_status->text();
}

void TFrmVerifyResult::SelectFirstRow() {
    if (m_model->rowCount() == 0)
        return;
    // The sequence column is chosen as the current cell; the selection covers the whole row
    // anyway.
    const QModelIndex first = m_model->index(0, vrcSequence);
    m_history->setCurrentIndex(first);
    showDetails(first);
}

QString TFrmVerifyResult::DetailText(TDetailField field) const {
    return m_details[size_t(field)]->text();
}

QColor TFrmVerifyResult::DetailColor(TDetailField field) const {
    return m_details[size_t(field)]->palette().color(QPalette::Text);
}

QString TFrmVerifyResult::ResultCaption() const {
    // For example, "Verification Result:" becomes "Verification Result".
    QString caption = m_detailLabels[dfResult]->text().trimmed();
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption;
}

void TFrmVerifyResult::showDetails(const QModelIndex& index) {
    const TVerifyReportRow* row = index.isValid() ? m_model->Row(index.row()) : nullptr;
    // Rows without a leaf, and invalid indexes, empty the details instead of showing stale values.
    if (!row || !row->Leaf) {
        ClearAllEditValues();
        return;
    }
    const TLeafInfo& leaf = *row->Leaf;
    m_details[dfSequence]->setText(row->SequenceNumber());
    m_details[dfID]->setText(leaf.ID);
    m_details[dfResult]->setText(row->ResultText());
    QPalette palette;
    // Failed results are shown in red and passed results in black; ClearAllEditValues later undoes
    // the colour.
    palette.setColor(QPalette::Text, row->Succeeded() ? QColor(Qt::black) : QColor(Qt::red));
    m_details[dfResult]->setPalette(palette);
    m_details[dfTitle]->setText(leaf.title);
    m_details[dfLocation]->setText(leaf.url);
    m_details[dfStated]->setText(leaf.checksum);
    m_details[dfCalculated]->setText(row->ActualChecksum);
    // Putting the cursor at the start shows the beginning of long paths and checksums.
    for (QLineEdit* edit : m_details)
        edit->setCursorPosition(0);
}

void TFrmVerifyResult::headerClicked(int section) {
    // Queued rows are flushed first so they are sorted too. The direction flips only when a sort
    // happened, so clicking an icon column leaves it as it was.
    FlushRows();
    if (m_model->SortByColumn(section, SortAscending))
        SortAscending = !SortAscending;
    // The current row may have moved during the sort, so it is scrolled back into view.
    if (m_history->currentIndex().isValid())
        m_history->scrollTo(m_history->currentIndex());
}

bool TFrmVerifyResult::ExportTo(const QString& fileName, QString* error) const {
    // The ending is compared case-insensitively: "Report.HTML" goes to the HTML writer.
    const QString lower = fileName.toLower();
    const std::vector<TVerifyReportRow>& rows = m_model->Rows();
    if (lower.endsWith(QLatin1String(".html")))
        return ExportVerifyReportToHtml(fileName, rows, DisplayCaption, ResultCaption(), error);
    if (lower.endsWith(QLatin1String(".txt")))
        return ExportVerifyReportToText(fileName, rows, DisplayCaption, ResultCaption(), error);
    if (lower.endsWith(QLatin1String(".xlsx")))
        return ExportVerifyReportToExcel(fileName, rows, DisplayCaption, ResultCaption(), error);
    // A name with any other ending writes nothing and reports the unknown type through error.
    if (error)
        *error = FormatMessage(LangStrOr(QStringLiteral("msg.export.unknown.file.type"),
                                         QStringLiteral("The file type of %s is not known.")),
                               {fileName});
    return false;
}

void TFrmVerifyResult::exportClicked() {
    // Queued rows are flushed so the export includes them; an empty report does nothing.
    FlushRows();
    if (m_model->rowCount() == 0)
        return;
    const QString fileName = ChooseExportFile(this, QStringLiteral("Export"), windowTitle(),
                                              {QStringLiteral("Html Files (*.html)"), QStringLiteral("Text Files (*.txt)"),
                                               QStringLiteral("Excel File (*.xlsx)")},
                                              QStringLiteral("html"));
    // An empty name means the file dialog was cancelled.
    if (fileName.isEmpty())
        return;
    QString error;
    if (!ExportTo(fileName, &error)) {
        WriteLog(QStringLiteral("Export checksum verification report error: ") + error);
        ShowMessageBox(this, QMessageBox::Warning, error,
                       LangStrOr(QStringLiteral("str.warning"), QStringLiteral("Warning")));
        return;
    }
    const QMessageBox::StandardButton answer =
        ShowMessageBox(this, QMessageBox::Question,
                       LangStrOr(QStringLiteral("msg.open.exported.file"),
                                 QStringLiteral("The file has been exported. Do you want to open it now?")),
                       LangStrOr(QStringLiteral("str.confirm"), QStringLiteral("Confirm")),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // The file is not opened when DialogsSuppressed returns true, even after a Yes.
    if (answer == QMessageBox::Yes && !DialogsSuppressed())
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}
