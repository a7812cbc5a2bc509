/*
 * Shows the tracking table: a TFrmReportList filled from BuildTrackingTable, with a read-only
 * envelope panel below it. The current row's Qt::UserRole holds a submission index. showSequence
 * resolves that index through m_app, loads the submission's EU envelopes into the country box and
 * shows the first one with showEnvelope, which fills the fields and may change the window title.
 * Export goes through ExportTrackingTableToFile, with the format picked from the file ending, and
 * a result dialog follows it. TFrmExportedResultDialog shows that message and can open the written
 * file.
 */
#include "ui/reports/trackingtablewindow.h"

#include "app/langmodule.h"
#include "model/model.h"
#include "regional/admintypes.h"
#include "ui/app/formstrings.h"
#include "ui/app/messages.h"
#include "ui/app/windowlayout.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>

namespace {

// Rows alternate between the tooltip background and light grey.
void paintRows(QTreeWidget* list) {
    // For index i, i % 2 picks the colour: rows 0 and 2 are grey (239, 239, 239) and rows 1 and 3
    // use the tooltip background.
    const QColor odd = list->palette().color(QPalette::ToolTipBase);
    const QColor even(239, 239, 239);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        for (int c = 0; c < list->columnCount(); ++c)
            list->topLevelItem(i)->setBackground(c, i % 2 ? odd : even);
}

} // namespace

// app and settings are held by reference, so they must outlive the window.
TFrmSubmissionMatrix::TFrmSubmissionMatrix(const TApplicationInfo& app, const TSettings& settings, QWidget* parent)
    : TFrmReportList(QStringLiteral("FrmSubmissionMatrix"), app.DrugNames, parent), m_app(app), m_settings(settings),
      m_drugNames(app.DrugNames) {
    KeepCaptionOnShow = true;
    CaptionLabel()->hide();
    // Built-in alternating colours are turned off so the colours from paintRows are the ones that
    // show.
    List()->setAlternatingRowColors(false);
    const TTrackingTable table = BuildTrackingTable(app);
    SetRows(table.List);
    SetColumnWidths(table.ColumnWidths);
    paintRows(List());
    // Sorting moves items along with their own backgrounds, so the stripes are repainted after
    // each header click.
    connect(List()->header(), &QHeaderView::sectionClicked, this, [this] { paintRows(List()); });

    m_envelope = new QGroupBox(QStringLiteral("Envelope:"), this);
    m_envelope->setObjectName(QStringLiteral("gbEnvelope"));
    auto* form = new QFormLayout(m_envelope);
    m_country = new QComboBox(m_envelope);
    m_country->setObjectName(QStringLiteral("cbCountry"));
    // The box stays hidden until showSequence finds a submission.
    m_country->setVisible(false);
    form->addRow(m_country);
    // The table is indexed by TField, so its order must match the enum.
    static const struct {
        const char* name;
        const char* caption;
    } labels[fCount] = {{"lblAgency", "Agency:"},
                        {"lblApplicant", "Applicant:"},
                        {"lblProduct", "Product:"},
                        {"lblApplicationNumber", "Application#:"},
                        {"lblProcedureType", "Procedure Type:"},
                        {"lblSequenceNumber", "Sequence#:"},
                        {"lblSubmissionType", "Submission Type:"},
                        {"lblTrackingNumber", "Tracking Number:"}};
    for (int f = 0; f < fCount; ++f) {
        auto* label = new QLabel(QString::fromLatin1(labels[f].caption), m_envelope);
        label->setObjectName(QString::fromLatin1(labels[f].name));
        m_fields[f] = new QLineEdit(m_envelope);
        m_fields[f]->setReadOnly(true);
        form->addRow(label, m_fields[f]);
    }
    BottomArea()->addWidget(m_envelope);
    // A missing item gives -1, which showSequence treats as no submission.
    connect(List(), &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { showSequence(item ? item->data(0, Qt::UserRole).toInt() : -1); });
    connect(m_country, &QComboBox::currentIndexChanged, this, &TFrmSubmissionMatrix::showEnvelope);
    // The connections above are already in place, so selecting row 0 fills the envelope panel as
    // soon as the window opens.
    if (List()->topLevelItemCount() > 0)
        List()->setCurrentItem(List()->topLevelItem(0));

    SetExport(LangStrOr(QStringLiteral("str.export.tracking.table"), QStringLiteral("Export Tracking Table")),
              {QStringLiteral("Excel File (*.xlsx)"), QStringLiteral("TXT File (*.txt)"),
               QStringLiteral("HTML File (*.htm)")},
              QStringLiteral("xlsx"), [this](const QString& file, const TListViewData&, QString* error) {
                  // The rows argument is ignored; ExportTable reads Rows() itself, and the error
                  // text is copied out of the result.
                  const TExportResult result = ExportTable(file);
                  if (error)
                      *error = result.ErrorStr;
                  return result.Successful;
              });
    // After a successful export the result dialog offers to open the file; nothing is shown while
    // dialogs are suppressed.
    AfterExport = [this](const QString& file) {
        TFrmExportedResultDialog dialog(LangStrOr(QStringLiteral("msg.submission.matrix.export.succ"),
                                                  QStringLiteral("The tracking table has been exported to:")) +
                                            QStringLiteral(" \n") + file,
                                        file, this);
        if (!DialogsSuppressed())
            dialog.exec();
    };
}

TExportResult TFrmSubmissionMatrix::ExportTable(const QString& fileName) const {
    return ExportTrackingTableToFile(fileName, Rows(), windowTitle());
}

QString TFrmSubmissionMatrix::FieldText(TField field) const {
    return m_fields[field]->text();
}

void TFrmSubmissionMatrix::showSequence(int source) {
    // Rows are in sequence order as the application lists them.
    m_shown = source >= 0 && source < m_app.GetSubmissionCount() ? m_app.GetSubmissionByIndex(source) : nullptr;
    // Signals are blocked so that clearing and refilling the box does not call showEnvelope on a
    // half-built list; the first envelope is shown explicitly below.
    const QSignalBlocker block(m_country);
    m_country->clear();
    if (m_shown)
        for (const auto& envelope : m_shown->EuEnvelopeList)
            m_country->addItem(EuEnvelopeChoiceText(m_settings, *envelope));
    m_country->setVisible(m_shown != nullptr);
    // The fields are cleared on every sequence change, so a submission with no envelopes shows
    // empty fields.
    for (QLineEdit* field : m_fields)
        field->clear();
    if (m_country->count() > 0) {
        m_country->setCurrentIndex(0);
        showEnvelope(0);
    }
}

void TFrmSubmissionMatrix::showEnvelope(int index) {
    if (!m_shown || index < 0 || size_t(index) >= m_shown->EuEnvelopeList.size())
        return;
    const TEnvelopeDetail d = DescribeEuEnvelope(m_settings, *m_shown->EuEnvelopeList[size_t(index)]);
    // The title changes only when a product is known; otherwise the previous title stays.
    if (!d.Product.isEmpty())
        setWindowTitle(LangStrOr(QStringLiteral("msg.submission.matrix.caption"), QStringLiteral("Tracking Table")) +
                       QStringLiteral(" - ") + d.Product);
    // Within one sequence, switching to a country with no agency keeps the previous agency text.
    if (!d.Agency.isEmpty())
        m_fields[fAgency]->setText(d.Agency);
    m_fields[fApplicant]->setText(d.Applicant);
    m_fields[fProduct]->setText(d.Product);
    m_fields[fApplicationNumber]->setText(d.ApplicationNumber);
    m_fields[fProcedureType]->setText(d.ProcedureType);
    m_fields[fSequenceNumber]->setText(d.SequenceNumber);
    m_fields[fSubmissionType]->setText(d.SubmissionType);
    m_fields[fTrackingNumber]->setText(d.TrackingNumber);
}

TFrmExportedResultDialog::TFrmExportedResultDialog(const QString& displayingInfo, const QString& fileName,
                                                   QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("FrmExportedResultDialog"));
    setWindowTitle(QStringLiteral("Export Result"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(displayingInfo, this);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    auto* buttons = new QHBoxLayout;
    auto* open = new QPushButton(QStringLiteral("&Open"), this);
    open->setObjectName(QStringLiteral("btnOpen"));
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    buttons->addStretch(1);
    buttons->addWidget(open);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // fileName is captured by value, so the lambda keeps its own copy of the path for when the
    // button is clicked.
    connect(open, &QPushButton::clicked, this, [this, fileName] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
        // Open launches the file and then accepts; Close rejects.
        accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmExportedResultDialog::showEvent(QShowEvent* event) {
    ChangeFormDisplayStrings(this, DmLang());
    ApplyWindowLayout(this, DmLang().ApplicationLanguage);
    QDialog::showEvent(event);
}
