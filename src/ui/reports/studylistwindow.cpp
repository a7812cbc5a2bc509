#include "ui/reports/studylistwindow.h"

#include "app/langmodule.h"
#include "ui/app/messages.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

TFrmStudyList::TFrmStudyList(std::vector<TStudyListItem> studies, const QString& displayCaption,
                             const QString& idHeader, QWidget* parent)
    : TFrmReportList(QStringLiteral("FrmStudyList"), QStringLiteral("Studies"), parent), m_studies(std::move(studies)),
      m_idHeader(idHeader) {
    SetDisplayCaption(displayCaption);
    auto* row = new QHBoxLayout;
    m_nonclinical = new QCheckBox(QStringLiteral("Nonclinical"), this);
    m_clinical = new QCheckBox(QStringLiteral("Clinical"), this);
    m_nonclinical->setChecked(true);
    m_clinical->setChecked(true);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("edtSearch"));
    m_search->setPlaceholderText(QStringLiteral("Study ID, Study Title or Categories..."));
    auto* search = new QPushButton(QStringLiteral("Search"), this);
    row->addWidget(m_nonclinical);
    row->addWidget(m_clinical);
    row->addWidget(m_search, 1);
    row->addWidget(search);
    TopArea()->addLayout(row);
    SetUnsortedColumns({0});
    connect(m_nonclinical, &QCheckBox::toggled, this, [this] { rebuild(QString()); });
    connect(m_clinical, &QCheckBox::toggled, this, [this] { rebuild(QString()); });
    connect(search, &QPushButton::clicked, this, &TFrmStudyList::Search);
    connect(m_search, &QLineEdit::returnPressed, this, &TFrmStudyList::Search);
    SetExport(QStringLiteral("Export Study List"),
              {QStringLiteral("Html Files (*.html)"), QStringLiteral("Excel File(*.xlsx)")}, QStringLiteral("html"),
              [this](const QString& file, const TListViewData&, QString* error) {
                  return ExportStudies(file, false, error);
              });
    // The list's own menu exports only the selected row.
    List()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(List(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (!SelectedStudy())
            return;
        QMenu menu(this);
        QAction* exportOne = menu.addAction(QStringLiteral("Export"));
        if (menu.exec(List()->viewport()->mapToGlobal(pos)) != exportOne)
            return;
        const QString file = ChooseExportFile(
            this, QStringLiteral("Export Study List"), QStringLiteral("Studies"),
            {QStringLiteral("Html Files (*.html)"), QStringLiteral("Excel File(*.xlsx)")}, QStringLiteral("html"));
        QString error;
        if (!file.isEmpty() && ExportStudies(file, true, &error))
            AskOpenExportedFile(this, file);
        else if (!error.isEmpty())
            ShowMessageBox(this, QMessageBox::Warning, error,
                           LangStrOr(QStringLiteral("str.warning"), QStringLiteral("Warning")));
    });
    rebuild(QString());
}

void TFrmStudyList::rebuild(const QString& text) {
    m_shown.clear();
    for (const TStudyListItem& s : m_studies)
        if (StudyMatches(s, m_nonclinical->isChecked(), m_clinical->isChecked(), text))
            m_shown.push_back(&s);
    SetRows(StudyListRows(m_shown, m_idHeader));
}

bool TFrmStudyList::Search() {
    if (!m_nonclinical->isChecked() && !m_clinical->isChecked())
        return true;
    const QString text = m_search->text().trimmed();
    rebuild(text);
    if (!text.isEmpty() && m_shown.empty()) {
        ShowMessageBox(this, QMessageBox::Information,
                       LangStrOr(QStringLiteral("msg.no.search.results"), QStringLiteral("No study matches.")),
                       LangStrOr(QStringLiteral("str.information"), QStringLiteral("Information")));
        return false;
    }
    return true;
}

const TStudyListItem* TFrmStudyList::SelectedStudy() const {
    const int source = SelectedSource();
    return source >= 0 && size_t(source) < m_shown.size() ? m_shown[size_t(source)] : nullptr;
}

bool TFrmStudyList::ExportStudies(const QString& fileName, bool selectedOnly, QString* error) {
    TListViewData rows = Rows();
    if (selectedOnly) {
        const TStudyListItem* study = SelectedStudy();
        if (!study)
            return false;
        rows = StudyListRows({study}, m_idHeader);
    }
    switch (ExportFormatOfFile(fileName)) {
    case TExportFormat::Html:
        return ExportStudyListToHtml(fileName, rows, DisplayCaption(), error);
    case TExportFormat::Spreadsheet:
        return ExportListViewToExcel(fileName, rows, DisplayCaption(), error);
    default:
        if (error)
            error->clear();
        return false;
    }
}
