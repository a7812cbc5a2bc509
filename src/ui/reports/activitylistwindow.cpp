/*
 * Builds the regulatory activities list on the shared report list window, and turns a chosen row
 * into the activity the caller opens after the window closes. The constructor fills the rows from
 * the items it keeps. It wires one open routine to a button, a context menu action and a double
 * click, and keeps those controls enabled only while a row is selected. OpenActivityView uses
 * SelectedSource to map the selected row back to its item, since sorting reorders rows. It then
 * stores that item's submission info and accepts the dialog.
 */
#include "ui/reports/activitylistwindow.h"

#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

TFrmReguActivityList::TFrmReguActivityList(std::vector<TReguActListItem> items, const QString& displayCaption,
                                           QWidget* parent)
    : TFrmReportList(QStringLiteral("FrmReguActivityList"), QStringLiteral("Regulatory Activities"), parent),
      m_items(std::move(items)) {
    SetDisplayCaption(displayCaption);
    SetRows(ReguActListRows(m_items));
    // Clicks on column 0's header leave the row order as it is.
    SetUnsortedColumns({0});
    SetColumnWidths({28, 200, 110, 110, 150});
    // The writer picks the format from the file's ending. For any other ending it returns false
    // with an empty error, which exportClicked treats as a silent stop rather than a failure to
    // report.
    SetExport(QStringLiteral("Export"), {QStringLiteral("Html File(*.html)"), QStringLiteral("Excel File(*.xlsx)")},
              QStringLiteral("html"), [displayCaption](const QString& file, const TListViewData& rows, QString* error) {
                  switch (ExportFormatOfFile(file)) {
                  case TExportFormat::Html:
                      return ExportListViewToHtml(file, rows, displayCaption, error);
                  case TExportFormat::Spreadsheet:
                      return ExportListViewToExcel(file, rows, displayCaption, error);
                  default:
                      if (error)
                          error->clear();
                      return false;
                  }
              });

    m_open = new QPushButton(QStringLiteral("Open Regulatory Activity View"), this);
    m_open->setObjectName(QStringLiteral("btnOpenAV"));
    AddButton(m_open);
    connect(m_open, &QPushButton::clicked, this, &TFrmReguActivityList::OpenActivityView);

    m_menu = new QMenu(this);
    m_openAction = m_menu->addAction(QStringLiteral("Open Regulatory Activity View"));
    m_openAction->setObjectName(QStringLiteral("miOpenAV"));
    connect(m_openAction, &QAction::triggered, this, &TFrmReguActivityList::OpenActivityView);
    List()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(List(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_menu->exec(List()->viewport()->mapToGlobal(pos)); });
    connect(List(), &QTreeWidget::itemDoubleClicked, this, &TFrmReguActivityList::OpenActivityView);
    // Keyboard moves select rows too.
    connect(List(), &QTreeWidget::itemSelectionChanged, this, [this] { setOpenEnabled(SelectedSource() >= 0); });
    // The filter sits on the viewport because that is where mouse presses on the list arrive.
    List()->viewport()->installEventFilter(this);
    // SetRows leaves no row selected, so opening starts disabled.
    setOpenEnabled(false);
}

void TFrmReguActivityList::setOpenEnabled(bool enabled) {
    m_open->setEnabled(enabled);
    m_openAction->setEnabled(enabled);
}

bool TFrmReguActivityList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == List()->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // itemAt takes viewport coordinates, which the press position already is in, since the
        // filter watches the viewport.
        if (!List()->itemAt(press->position().toPoint())) {
            // Nothing stays chosen after a press beside the rows.
            List()->clearSelection();
            List()->setCurrentItem(nullptr);
            setOpenEnabled(false);
        }
    }
    // This filter never consumes the press itself, so the list still handles it and selects a
    // pressed row as usual.
    return TFrmReportList::eventFilter(watched, event);
}

void TFrmReguActivityList::OpenActivityView() {
    const int source = SelectedSource();
    // Rows and items are matched only by position, so the original index is checked against
    // m_items before use.
    if (source < 0 || size_t(source) >= m_items.size())
        return;
    m_chosen = m_items[size_t(source)].actSubmInfo;
    // exec then returns Accepted; ShowActivities opens ChosenActivity only in that case. The plain
    // OK button also accepts but leaves m_chosen null.
    accept();
}
