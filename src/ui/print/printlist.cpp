/*
 * Runs the print-job dialog over a TPrintList. The list owns the rows, and the dialog rebuilds a
 * QTreeWidget from them after every change, so a row's index in the view matches its index in
 * m_list.Rows(). Rows arrive through SetDossier, AddNode and AddBranch. When the window is shown,
 * Prepare runs queued to fill in page counts and totals. Printing asks m_chooser for a printer,
 * sends the selected rows' file locations through m_sender behind a waiting window, reports
 * per-file failures and then accepts the dialog.
 */
#include "ui/print/printlist.h"

#include "app/langmodule.h"
#include "docs/officeconvert.h"
#include "reports/listexport.h"
#include "ui/app/formstrings.h"
#include "ui/app/messages.h"
#include "ui/app/treeicons.h"
#include "ui/app/windowlayout.h"
#include "ui/print/printwaiting.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <set>

namespace {

// Only the chosen printer's name is returned, and other dialog settings are dropped with the local
// QPrinter. A cancelled dialog yields std::nullopt.
std::optional<QString> choosePrinterWithDialog(QWidget* parent) {
    QPrinter printer;
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return printer.printerName();
}

} // namespace

// m_chooser defaults to the QPrintDialog chooser until SetPrinterChooser replaces it.
// SortAscending starts true, so the first header click sorts ascending.
TFrmPrintList::TFrmPrintList(QWidget* parent) : QDialog(parent), m_chooser(choosePrinterWithDialog) {
    setObjectName(QStringLiteral("FrmPrintList"));
    setWindowTitle(QStringLiteral("Print Job"));
    setModal(true);
    resize(900, 480);
    SortAscending = true;

    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("lblTotals"));
    m_computing = new QLabel(QStringLiteral("Computing page count information, please wait..."), this);
    m_computing->setObjectName(QStringLiteral("lblComputing"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("pbPageCount"));
    m_computing->hide();
    m_progress->hide();

    m_view = new QTreeWidget(this);
    m_view->setObjectName(QStringLiteral("lvPrintList"));
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setHeaderLabels({QString(), QStringLiteral("Sequence"), QStringLiteral("Document Title"),
                             QStringLiteral("File Location"), QStringLiteral("File Size"), QStringLiteral("Pages"),
                             QStringLiteral("Lifecycle Status")});
    m_view->setColumnWidth(0, 28);
    m_view->setColumnWidth(1, 70);
    m_view->setColumnWidth(2, 260);
    m_view->setColumnWidth(3, 300);
    m_view->setColumnWidth(4, 80);
    m_view->setColumnWidth(5, 60);
    m_view->setColumnWidth(6, 90);
    m_view->header()->setSectionsClickable(true);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmPrintList"));
    m_printAction = m_menu->addAction(QStringLiteral("&Print"), this, &TFrmPrintList::PrintSelected);
    m_printAction->setObjectName(QStringLiteral("miPrint"));
    m_removeAction = m_menu->addAction(QStringLiteral("&Remove"), this, &TFrmPrintList::RemoveSelected);
    m_removeAction->setObjectName(QStringLiteral("miRemove"));
    // Each time the menu opens, it checks the selection: with no rows selected, Print is hidden
    // and Remove is greyed out.
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const bool selected = !selectedRows().empty();
        m_printAction->setVisible(selected);
        m_removeAction->setEnabled(selected);
        m_menu->popup(m_view->viewport()->mapToGlobal(pos));
    });
    // Header clicks re-sort m_list itself rather than the view, which keeps view indices aligned
    // with list rows.
    connect(m_view->header(), &QHeaderView::sectionClicked, this, &TFrmPrintList::SortByColumn);

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // With autoDefault off, pressing Enter does not fire whichever button last had focus.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* printAll = button("btnPrintAll", QStringLiteral("&Print All"));
    QPushButton* removeSelected = button("btnRemoveSelected", QStringLiteral("Remove &Selected"));
    QPushButton* removeAll = button("btnRemoveAll", QStringLiteral("&Remove All"));
    QPushButton* close = button("btnClose", QStringLiteral("&Close"));
    connect(printAll, &QPushButton::clicked, this, &TFrmPrintList::PrintAll);
    connect(removeSelected, &QPushButton::clicked, this, &TFrmPrintList::RemoveSelected);
    connect(removeAll, &QPushButton::clicked, this, &TFrmPrintList::RemoveAll);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(m_computing);
    progressRow->addWidget(m_progress, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(printAll);
    buttons->addWidget(removeSelected);
    buttons->addWidget(removeAll);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_totals);
    layout->addLayout(progressRow);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);
    updateTotals();
}

void TFrmPrintList::SetDossier(const TDmParse* parse, const QString& folder) {
    m_list.SetDossier(parse, folder);
    refill();
    updateTotals();
}

// Only a real addition rebuilds the view. Totals are not touched here; Prepare refreshes them when
// the window is shown.
bool TFrmPrintList::AddNode(const TItemNodeInfo& node) {
    const bool added = m_list.AddNode(node);
    if (added)
        refill();
    return added;
}

// Returns how many rows were added, and zero leaves the view as it is.
int TFrmPrintList::AddBranch(TVirtualTree& tree, TVirtualNode* node) {
    const int added = m_list.AddBranch(tree, node);
    if (added > 0)
        refill();
    return added;
}

// Rebuilds every item from m_list.Rows() in list order and inserts them in one batch. File Size
// and Pages (columns 4 and 5) are right-aligned.
void TFrmPrintList::refill() {
    m_view->clear();
    QList<QTreeWidgetItem*> items;
    for (const TPrintJobRow& row : m_list.Rows()) {
        auto* item = new QTreeWidgetItem(PrintRowTexts(row));
        item->setIcon(0, TreeIcons::Icon(row.ImageIndex));
        item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
        items << item;
    }
    m_view->addTopLevelItems(items);
}

void TFrmPrintList::updateTotals() {
    m_totals->setText(m_list.TotalsText(LangStrOr(QStringLiteral("str.files"), QStringLiteral("Files:")),
                                        LangStrOr(QStringLiteral("str.pages"), QStringLiteral("Pages:"))));
}

// Page counting runs only when ListChanged() reports a change; otherwise only the totals are
// refreshed. The office converter is searched for once, and m_officeProgramSet records that the
// search was done.
void TFrmPrintList::Prepare() {
    if (m_list.ListChanged()) {
        if (!m_officeProgramSet) {
            m_officeProgram = FindOfficeConverter();
            m_officeProgramSet = true;
        }
        m_computing->show();
        // The bar's range is the row count, and the callback sets done + 1, so with 4 rows a
        // callback with done 0 shows 1 of 4. Non-input events are processed so the bar repaints
        // during the blocking count while clicks are held back.
        m_progress->setRange(0, m_list.RowCount());
        m_progress->setValue(0);
        m_progress->show();
        m_list.ComputePageCounts(m_officeProgram, [this](int done, int) {
            m_progress->setValue(done + 1);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        m_computing->hide();
        m_progress->hide();
        refill();
    }
    updateTotals();
}

void TFrmPrintList::showEvent(QShowEvent* event) {
    ChangeFormDisplayStrings(this, DmLang());
    ApplyWindowLayout(this, DmLang().ApplicationLanguage);
    QDialog::showEvent(event);
    // After the window is on screen, so the progress of a long count shows.
    QMetaObject::invokeMethod(this, &TFrmPrintList::Prepare, Qt::QueuedConnection);
}

// View positions equal m_list.Rows() indices because refill builds the view in list order. The
// indices are returned in ascending order.
std::vector<int> TFrmPrintList::selectedRows() const {
    std::vector<int> rows;
    for (QTreeWidgetItem* item : m_view->selectedItems())
        rows.push_back(m_view->indexOfTopLevelItem(item));
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Selects every row and reuses PrintSelected, so an empty list prints nothing and opens no dialog.
void TFrmPrintList::PrintAll() {
    m_view->selectAll();
    PrintSelected();
}

// Nothing is sent when there is no selection, no chooser or a cancelled choice.
void TFrmPrintList::PrintSelected() {
    const std::vector<int> rows = selectedRows();
    if (rows.empty())
        return;
    // A cancelled printer dialog prints nothing.
    const std::optional<QString> printer = m_chooser ? m_chooser(this) : std::nullopt;
    if (!printer)
        return;
    QStringList files;
    for (int row : rows)
        files << m_list.Rows()[size_t(row)].FileLocation;
    std::vector<TPrintFailure> failures;
    {
        TFrmPrintWaiting waiting(int(files.size()), this);
        if (!DialogsSuppressed())
            waiting.show();
        failures = m_sender.Send(files, *printer, [&waiting](int done, int) { waiting.SetProgress(done); });
    }
    // All failures go into one warning box, one "file: reason" line each.
    if (!failures.empty()) {
        QStringList lines;
        for (const TPrintFailure& f : failures)
            lines << f.File + QStringLiteral(": ") + f.Reason;
        ShowMessageBox(this, QMessageBox::Warning, lines.join(QLatin1Char('\n')), windowTitle());
    }
    // The dialog closes after sending, whether or not some files failed.
    accept();
}

void TFrmPrintList::RemoveSelected() {
    m_list.Remove(selectedRows());
    refill();
    updateTotals();
}

void TFrmPrintList::RemoveAll() {
    m_list.RemoveAll();
    refill();
    updateTotals();
}

// Column 0 holds only the icon and is not sorted. The direction flips on every click whatever the
// column: clicking column 2 and then column 3 sorts the first ascending and the second descending.
void TFrmPrintList::SortByColumn(int column) {
    if (column == 0)
        return;
    m_list.Sort(column, SortAscending);
    SortAscending = !SortAscending;
    refill();
}
