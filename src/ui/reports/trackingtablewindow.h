#pragma once
// The tracking table window (FrmSubmissionMatrix): one row per sequence, one column per country,
// the envelope details of the selected sequence, and its export.

#include "reports/trackingtable.h"
#include "ui/reports/reportlist.h"

class QComboBox;
class QGroupBox;
class QLineEdit;

class TFrmSubmissionMatrix final : public TFrmReportList {
    Q_OBJECT
public:
    enum TField {
        fAgency,
        fApplicant,
        fProduct,
        fApplicationNumber,
        fProcedureType,
        fSequenceNumber,
        fSubmissionType,
        fTrackingNumber,
        fCount
    };

    TFrmSubmissionMatrix(const TApplicationInfo& app, const TSettings& settings, QWidget* parent = nullptr);

    QString FieldText(TField field) const;
    QComboBox* CountryBox() const { return m_country; }
    // Exports by the name's ending; a successful write is confirmed by the result dialog.
    TExportResult ExportTable(const QString& fileName) const;

private:
    void showSequence(int source);
    void showEnvelope(int index);
    const TApplicationInfo& m_app;
    const TSettings& m_settings;
    QString m_drugNames;
    QComboBox* m_country = nullptr;
    QGroupBox* m_envelope = nullptr;
    QLineEdit* m_fields[fCount] = {};
    const TSubmissionInfo* m_shown = nullptr;
};

// The small "Export Result" window: the message, "&Open" for the file and "&Close".
class TFrmExportedResultDialog final : public QDialog {
    Q_OBJECT
public:
    TFrmExportedResultDialog(const QString& displayingInfo, const QString& fileName, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};
