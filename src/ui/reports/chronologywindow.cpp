#include "ui/reports/chronologywindow.h"

#include "app/langmodule.h"
#include "reports/chronology.h"
#include "reports/reportlists.h"
#include "ui/app/messages.h"

#include <QPushButton>
#include <QTreeWidget>

TFrmReportList* CreateChronologyWindow(const TApplicationInfo& app, const TSettings& settings,
                                       const QString& displayCaption, QWidget* parent) {
    auto* w = new TFrmReportList(
        QStringLiteral("FrmSubmissionInfoList"),
        LangStrOr(QStringLiteral("msg.chronology.report.caption"), QStringLiteral("Chronology Report")), parent);
    w->SetDisplayCaption(displayCaption);
    w->SetRows(BuildChronology(app, settings));
    const QString appCaption = app.Caption;
    w->SetExport(LangStrOr(QStringLiteral("str.export.chronology.report"), QStringLiteral("Export Chronology Report")),
                 {QStringLiteral("Excel File (*.xlsx)"), QStringLiteral("TXT File (*.txt)"),
                  QStringLiteral("HTML File (*.html)")},
                 QStringLiteral("xlsx"), [appCaption](const QString& file, const TListViewData& rows, QString* error) {
                     return ExportChronologyToFile(file, rows, appCaption, error);
                 });
    w->ProposedExportName = [] {
        return LangStrOr(QStringLiteral("msg.chronology.report.caption"), QStringLiteral("Chronology Report"));
    };
    w->AfterExport = [w](const QString& file) {
        const TExportFormat format = ExportFormatOfFile(file);
        const char* key = format == TExportFormat::Text   ? "msg.chronology.report.export.txt.succ"
                          : format == TExportFormat::Html ? "msg.chronology.report.export.html.succ"
                                                          : "msg.chronology.report.export.excel.succ";
        ShowMessageBox(w, QMessageBox::Information, LangStrOr(QString::fromLatin1(key), file),
                       LangStrOr(QStringLiteral("str.information"), QStringLiteral("Information")));
    };
    return w;
}

TFrmReportList* CreateActivityListWindow(const std::vector<TReguActListItem>& items, const QString& displayCaption,
                                         QWidget* parent, TSubmissionInfo** chosen) {
    auto* w =
        new TFrmReportList(QStringLiteral("FrmReguActivityList"), QStringLiteral("Regulatory Activities"), parent);
    w->SetDisplayCaption(displayCaption);
    w->SetRows(ReguActListRows(items));
    w->SetUnsortedColumns({0});
    w->SetExport(QStringLiteral("Export"), {QStringLiteral("Html File(*.html)"), QStringLiteral("Excel File(*.xlsx)")},
                 QStringLiteral("html"),
                 [displayCaption](const QString& file, const TListViewData& rows, QString* error) {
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
    auto* open = new QPushButton(QStringLiteral("Open Regulatory Activity View"), w);
    open->setObjectName(QStringLiteral("btnOpenAV"));
    open->setEnabled(false);
    QObject::connect(w->List(), &QTreeWidget::currentItemChanged, open,
                     [open](QTreeWidgetItem* current) { open->setEnabled(current != nullptr); });
    const std::vector<TReguActListItem> copy = items;
    auto choose = [w, copy, chosen] {
        const int source = w->SelectedSource();
        if (source < 0 || size_t(source) >= copy.size())
            return;
        if (chosen)
            *chosen = copy[size_t(source)].actSubmInfo;
        w->accept();
    };
    QObject::connect(open, &QPushButton::clicked, w, choose);
    QObject::connect(w->List(), &QTreeWidget::itemDoubleClicked, w, choose);
    w->AddButton(open);
    return w;
}
