/*
 * Supplies the shared report list dialog and the export file choice every report uses.
 * ChooseExportFile clears the last refusal and gets a name from an installed chooser or a save
 * dialog. It then corrects or refuses the name's ending through CheckExportFileName and refuses
 * targets inside an opened dossier. TFrmReportList keeps m_source beside its rows: each row's
 * position as given to SetRows, also stored in the item's user data, so a selection survives
 * sorting. Sorting, filling and export all read m_rows, so an export writes the rows in their
 * displayed order.
 */
#include "ui/reports/reportlist.h"

#include "app/langmodule.h"
#include "app/log.h"
#include "app/writetarget.h"
#include "ui/app/formstrings.h"
#include "ui/app/messages.h"
#include "ui/app/windowlayout.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <numeric>

void AskOpenExportedFile(QWidget* parent, const QString& fileName) {
    const QMessageBox::StandardButton answer =
        ShowMessageBox(parent, QMessageBox::Question,
                       LangStrOr(QStringLiteral("msg.open.exported.file"),
                                 QStringLiteral("The file has been exported. Do you want to open it now?")),
                       LangStrOr(QStringLiteral("str.confirm"), QStringLiteral("Confirm")),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // Without boxes nobody answered: nothing is started on the desktop.
    if (answer == QMessageBox::Yes && !DialogsSuppressed())
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

namespace {

TExportFileChooser& exportFileChooser() {
    // Function-local statics, created on first use and shared by every window and every call in
    // the process.
    static TExportFileChooser chooser;
    return chooser;
}

QString& lastExportRefusal() {
    static QString text;
    return text;
}

} // namespace

void SetExportFileChooser(TExportFileChooser chooser) {
    exportFileChooser() = std::move(chooser);
}

QString LastExportRefusal() {
    return lastExportRefusal();
}

QString CheckExportFileName(QWidget* parent, const QString& fileName, const QStringList& nameFilters) {
    // The endings the filters offer, such as ".html" from "HTML File (*.html)".
    static const QRegularExpression pattern(QStringLiteral("\\*(\\.[A-Za-z0-9]+)"));
    QStringList endings;
    // Endings are lowercased and kept once each. For example, filters "HTML File (*.html)" and
    // "Excel File (*.xlsx)" give ".html" and ".xlsx".
    for (const QString& filter : nameFilters)
        for (const QRegularExpressionMatch& m : pattern.globalMatch(filter))
            if (!endings.contains(m.captured(1).toLower()))
                endings << m.captured(1).toLower();
    const QString lower = fileName.toLower();
    // Compared in lower case but returned with the user's own case, so "Report.HTML" passes
    // unchanged.
    for (const QString& ending : endings)
        if (lower.endsWith(ending))
            return fileName;
    // Workbooks are written in the .xlsx format, which needs its own ending to open.
    if (lower.endsWith(QLatin1String(".xls")) && endings.contains(QLatin1String(".xlsx")))
        return fileName + QLatin1Char('x');
    // Stored before the box is shown so callers can still read the text through LastExportRefusal
    // afterwards.
    lastExportRefusal() = FormatMessage(
        LangStrOr(QStringLiteral("msg.export.unsupported.ending"),
                  QStringLiteral("%s was not exported: the file name must end in one of %s.")),
        {QFileInfo(fileName).fileName(), endings.join(QStringLiteral(", "))});
    ShowMessageBox(parent, QMessageBox::Warning, lastExportRefusal(),
                   LangStrOr(QStringLiteral("str.warning"), QStringLiteral("Warning")));
    // An empty result passes through refuseDossierTarget unchanged, so ChooseExportFile returns
    // empty too.
    return {};
}

namespace {

// The chooser or the save dialog; empty when cancelled or when dialogs are suppressed.
QString pickSaveFile(QWidget* parent, const QString& title, const QString& proposedName,
                     const QStringList& nameFilters, const QString& defaultSuffix) {
    // An installed chooser wins even when dialogs are suppressed; it gets neither the title nor
    // the default suffix.
    if (exportFileChooser())
        return exportFileChooser()(proposedName, nameFilters);
    if (DialogsSuppressed())
        return {};
    QFileDialog dialog(parent, title, proposedName);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(nameFilters);
    dialog.setDefaultSuffix(defaultSuffix);
    // A cancel, or an accept with no file selected, both give an empty name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// fileName, or empty after telling the user why it may not be written (inside an opened dossier).
// Asked here as well as by the writers, so the user hears it before any work is done.
QString refuseDossierTarget(QWidget* parent, const QString& fileName) {
    // An empty name from a cancel or an earlier refusal passes through with no second message.
    if (fileName.isEmpty())
        return {};
    const QString refusal = WriteTargetRefusal(fileName);
    if (refusal.isEmpty())
        return fileName;
    lastExportRefusal() = refusal;
    WriteLog(QStringLiteral("Export refused: ") + refusal);
    ShowMessageBox(parent, QMessageBox::Warning, refusal,
                   LangStrOr(QStringLiteral("str.warning"), QStringLiteral("Warning")));
    return {};
}

} // namespace

QString ChooseExportFile(QWidget* parent, const QString& title, const QString& proposedName,
                         const QStringList& nameFilters, const QString& defaultSuffix) {
    // Cleared first, so a refusal from an earlier choice is not reported after this one succeeds
    // or is cancelled.
    lastExportRefusal().clear();
    const QString chosen = pickSaveFile(parent, title, proposedName, nameFilters, defaultSuffix);
    return chosen.isEmpty() ? QString()
                            : refuseDossierTarget(parent, CheckExportFileName(parent, chosen, nameFilters));
}

QString ChooseSaveFile(QWidget* parent, const QString& title, const QString& proposedName,
                       const QStringList& nameFilters, const QString& defaultSuffix) {
    lastExportRefusal().clear();
    // No ending check here, unlike ChooseExportFile.
    return refuseDossierTarget(parent, pickSaveFile(parent, title, proposedName, nameFilters, defaultSuffix));
}

TFrmReportList::TFrmReportList(const QString& objectName, const QString& caption, QWidget* parent) : QDialog(parent) {
    setObjectName(objectName);
    setWindowTitle(caption);
    setModal(true);
    resize(640, 420);
    auto* layout = new QVBoxLayout(this);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("lblAN"));
    m_caption->setTextFormat(Qt::PlainText);
    layout->addWidget(m_caption);
    // The top area sits between the caption and the list; the bottom area sits between the list
    // and the buttons.
    m_top = new QVBoxLayout;
    layout->addLayout(m_top);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lbReport"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAlternatingRowColors(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->setSectionsClickable(true);
    // Headers are clickable for sorting, but no indicator is shown because SortByColumn rebuilds
    // the items itself instead of letting the tree sort.
    m_list->header()->setSortIndicatorShown(false);
    layout->addWidget(m_list, 1);
    m_bottom = new QVBoxLayout;
    layout->addLayout(m_bottom);
    m_buttons = new QHBoxLayout;
    // The stretch comes first, so the buttons, including those added by AddButton, sit at the
    // right.
    m_buttons->addStretch(1);
    m_export = new QPushButton(QStringLiteral("&Export"), this);
    m_export->setObjectName(QStringLiteral("btnExport"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    m_buttons->addWidget(m_export);
    m_buttons->addWidget(ok);
    layout->addLayout(m_buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_export, &QPushButton::clicked, this, &TFrmReportList::exportClicked);
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &TFrmReportList::SortByColumn);
    // Every report window starts sorting ascending.
    SortAscending = true;
}

void TFrmReportList::showEvent(QShowEvent* event) {
    const QString caption = windowTitle();
    // Applying the language's strings can replace the title. The title from before is put back
    // when KeepCaptionOnShow is set or when the new title is empty.
    ChangeFormDisplayStrings(this, DmLang());
    if (KeepCaptionOnShow || windowTitle().isEmpty())
        setWindowTitle(caption);
    ApplyWindowLayout(this, DmLang().ApplicationLanguage);
    QDialog::showEvent(event);
}

void TFrmReportList::SetDisplayCaption(const QString& text) {
    m_displayCaption = text;
    m_caption->setText(text);
}

void TFrmReportList::SetRows(const TListViewData& rows) {
    m_rows = rows;
    // A fresh identity mapping: row i comes from source i.
    m_source.resize(m_rows.Rows.size());
    std::iota(m_source.begin(), m_source.end(), 0);
    m_list->setHeaderLabels(m_rows.Columns);
    fill();
}

void TFrmReportList::fill() {
    // clear deletes every item, so the selection is lost here; SortByColumn restores it
    // afterwards.
    m_list->clear();
    QList<QTreeWidgetItem*> items;
    for (size_t r = 0; r < m_rows.Rows.size(); ++r) {
        auto* item = new QTreeWidgetItem;
        for (int c = 0; c < m_rows.Columns.size(); ++c)
            item->setText(c, m_rows.IsIconColumn(c) ? QString() : TListViewData::Cell(m_rows.Rows[r], c));
        if (RowIcon)
            item->setIcon(0, RowIcon(m_rows.Rows[r]));
        // SelectedSource reads this source index, so a selected row maps to its original position
        // whatever the sort.
        item->setData(0, Qt::UserRole, m_source[r]);
        items << item;
    }
    m_list->addTopLevelItems(items);
    // Export is only possible while there are rows.
    m_export->setEnabled(!m_rows.Rows.empty());
}

int TFrmReportList::SelectedSource() const {
    const QTreeWidgetItem* item = m_list->currentItem();
    // A current item that is not selected, as after clearSelection, counts as no selection.
    return item && item->isSelected() ? item->data(0, Qt::UserRole).toInt() : -1;
}

void TFrmReportList::SetColumnWidths(const std::vector<int>& widths) {
    for (size_t c = 0; c < widths.size(); ++c)
        m_list->setColumnWidth(int(c), widths[c]);
}

void TFrmReportList::SortByColumn(int column) {
    // With an excluded column or no rows nothing happens, and the direction is not flipped.
    if (m_unsorted.contains(column) || m_rows.Rows.empty())
        return;
    std::vector<size_t> order(m_rows.Rows.size());
    std::iota(order.begin(), order.end(), 0);
    const bool ascending = SortAscending;
    // stable_sort keeps rows that compare equal in their current order. Sorting by one column and
    // then another therefore keeps the first order among ties.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return CompareListItemsByColumn(m_rows.Rows[a], m_rows.Rows[b], column, ascending) < 0;
    });
    // Read before fill clears the list and the current item with it.
    const int selected = SelectedSource();
    TListViewData sorted = m_rows;
    std::vector<int> source(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        sorted.Rows[i] = m_rows.Rows[order[i]];
        // The source indices travel with their rows. For example, sources [0,1,2] sorted into
        // order [2,0,1] become m_source [2,0,1].
        source[i] = m_source[order[i]];
    }
    m_rows = std::move(sorted);
    m_source = std::move(source);
    fill();
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->data(0, Qt::UserRole).toInt() == selected)
            m_list->setCurrentItem(m_list->topLevelItem(i));
    // Flipped after every sort, whatever the column. The first click sorts ascending, the next
    // click on any column sorts descending.
    SortAscending = !SortAscending;
}

void TFrmReportList::SetExport(const QString& dialogTitle, const QStringList& filters, const QString& defaultSuffix,
                               TExportFn writer) {
    m_dialogTitle = dialogTitle;
    m_filters = filters;
    m_suffix = defaultSuffix;
    m_writer = std::move(writer);
}

bool TFrmReportList::ExportTo(const QString& fileName, QString* error) {
    // Without a writer, error is left untouched; exportClicked then finds it empty and stops
    // quietly.
    if (!m_writer)
        return false;
    return m_writer(fileName, m_rows, error);
}

void TFrmReportList::exportClicked() {
    // Without ProposedExportName the window title is the proposed file name.
    const QString proposed = ProposedExportName ? ProposedExportName() : windowTitle();
    const QString fileName = ChooseExportFile(this, m_dialogTitle, proposed, m_filters, m_suffix);
    if (fileName.isEmpty())
        return;
    QString error;
    if (!ExportTo(fileName, &error)) {
        if (error.isEmpty())
            return; // an ending the report does not write
        // The log prefix depends only on the chosen file's format.
        WriteLog((ExportFormatOfFile(fileName) == TExportFormat::Spreadsheet
                      ? QStringLiteral("Export search results to excel error: ")
                      : QStringLiteral("Export report error: ")) +
                 error);
        if (AfterExportError)
            AfterExportError(fileName, error);
        else
            ShowMessageBox(this, QMessageBox::Warning, error,
                           LangStrOr(QStringLiteral("str.warning"), QStringLiteral("Warning")));
        return;
    }
    if (AfterExport)
        AfterExport(fileName);
    else
        AskOpenExportedFile(this, fileName);
}

void TFrmReportList::AddButton(QPushButton* button) {
    // Inserting at the Export button's index places the new button just before it, and each later
    // button likewise goes right before Export.
    m_buttons->insertWidget(m_buttons->indexOf(m_export), button);
}
