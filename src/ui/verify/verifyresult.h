#pragma once
// The checksum verification report window (FrmVerifyResult): one row per verified file while a
// run goes on, the details of the selected row, Cancel and Re-verify, and the export.

#include "verify/validatethread.h"
#include "verify/verifyreport.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

// The rows of the report for the list view. Rows arrive in batches, so that a run of tens of
// thousands of files costs the view one insertion per batch.
class TVerifyReportModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void Clear();
    void Append(std::vector<TVerifyReportRow> rows);
    // Sorts like a header click; false for the icon columns, which do not sort.
    bool SortByColumn(int column, bool ascending);
    const std::vector<TVerifyReportRow>& Rows() const { return m_rows; }
    const TVerifyReportRow* Row(int row) const;
    QStringList ColumnCaptions() const { return m_captions; }
    void SetColumnCaptions(const QStringList& captions);

private:
    std::vector<TVerifyReportRow> m_rows;
    QStringList m_captions = VerifyReportColumnCaptions();
};

class TFrmVerifyResult final : public QDialog {
    Q_OBJECT
public:
    enum TDetailField { dfSequence, dfID, dfResult, dfTitle, dfLocation, dfStated, dfCalculated, dfCount };

    explicit TFrmVerifyResult(QWidget* parent = nullptr);

    // The application caption the report was made for: the title of its exports.
    QString DisplayCaption;

    // Empties the seven detail fields.
    void ClearAllEditValues();
    // Empties the list and the details (a new verification command).
    void ClearRows();
    // Re-words the window, its column titles and the selected row's details for the current language.
    void ChangeLanguage();
    // Queues a row for a listed entry; rows reach the list at the next FlushRows.
    void AddResult(const TVerifyResult& result);
    // Moves the queued rows into the list.
    void FlushRows();
    // Shows or hides the info label, progress bar and Cancel button, and sets the caption.
    void ShowVerifyProgress(bool visible, int maximum, int position, const QString& caption, const QString& info);
    void SetStatusLine(const QString& text);
    // Selects the first row and shows its details, when there is one.
    void SelectFirstRow();
    // Writes the rows to fileName, by its ending: ".html", ".txt" or ".xlsx"; false with error set
    // when nothing was written.
    bool ExportTo(const QString& fileName, QString* error = nullptr) const;

    TVerifyReportModel* Model() const { return m_model; }
    QTableView* HistoryView() const { return m_history; }
    QString DetailText(TDetailField field) const;
    QColor DetailColor(TDetailField field) const;
    QString StatusLine() const;
    QProgressBar* ProgressBar() const { return m_progress; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* ReverifyButton() const { return m_reverify; }
    QPushButton* ExportButton() const { return m_export; }
    // The caption of the result column in exports: the detail label without its colon.
    QString ResultCaption() const;

Q_SIGNALS:
    void CancelRequested();
    void ReverifyRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showDetails(const QModelIndex& index);
    void headerClicked(int section);
    void exportClicked();

    TVerifyReportModel* m_model = nullptr;
    std::vector<TVerifyReportRow> m_pending;
    QLabel* m_status = nullptr;
    QString m_statusLine; // the last line a run reported
    QTableView* m_history = nullptr;
    std::array<QLineEdit*, dfCount> m_details{};
    std::array<QLabel*, dfCount> m_detailLabels{};
    QLabel* m_info = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_reverify = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_ok = nullptr;
};
