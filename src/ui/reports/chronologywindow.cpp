/*
 * Assembles the chronology report from the generic report list window. Rows come from
 * BuildChronology, and exports go through ExportChronologyToFile with the application caption.
 * Export outcomes are reported in message boxes chosen by ChronologyExportMessage instead of the
 * default question to open the file. The caller owns the returned window.
 */
#include "ui/reports/chronologywindow.h"

#include "app/langmodule.h"
#include "model/model.h"
#include "reports/chronology.h"
#include "ui/app/messages.h"

TFrmReportList* CreateChronologyWindow(const TApplicationInfo& app, const TSettings& settings,
                                       const QString& displayCaption, QWidget* parent) {
    auto* w = new TFrmReportList(
        QStringLiteral("FrmSubmissionInfoList"),
        LangStrOr(QStringLiteral("msg.chronology.report.caption"), QStringLiteral("Chronology Report")), parent);
    w->SetDisplayCaption(displayCaption);
    w->SetRows(BuildChronology(app, settings));
    // Copied into the writer lambda by value, so exports do not read app again after the window is
    // built.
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
    const auto show = [w](const QString& file, bool written, const QString& error) {
        const TChronologyExportMessage m = ChronologyExportMessage(ExportFormatOfFile(file), written);
        // An empty caption key means this format and outcome get no message box at all.
        if (m.CaptionKey.isEmpty())
            return;
        // Without a message key the raw error text is shown. Otherwise the key's text is used,
        // falling back to the file name after a write or to the error after a failure.
        const QString text = m.Key.isEmpty() ? error : LangStrOr(m.Key, written ? file : error);
        ShowMessageBox(
            w, m.IsError ? (m.Key.isEmpty() ? QMessageBox::Warning : QMessageBox::Critical) : QMessageBox::Information,
            text, LangStrOr(m.CaptionKey, m.CaptionKey));
    };
    // Setting both hooks replaces the base window's default question to open the file and its
    // default warning.
    w->AfterExport = [show](const QString& file) { show(file, true, QString()); };
    w->AfterExportError = [show](const QString& file, const QString& error) { show(file, false, error); };
    return w;
}
