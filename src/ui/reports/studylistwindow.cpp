/*
 * Shows the studies list on top of TFrmReportList. m_studies owns every study. rebuild filters
 * them with StudyMatches, using the two type boxes and a search text, into m_shown, a list of
 * pointers into m_studies, and hands the matching rows to SetRows. SelectedStudy turns the base
 * list's SelectedSource index into an entry of m_shown, so m_shown must stay in the same order as
 * the rows passed to SetRows. Selection, double click, the button and the menu lead to
 * OnStudySelected or OnDisplayStudyInfo. Export writes either all shown rows or only the selected
 * one, with the format picked from the file ending.
 */
#include "ui/reports/studylistwindow.h"

#include "app/langmodule.h"
#include "nav/display.h"
#include "ui/app/messages.h"
#include "ui/app/treeicons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The toolbar export and the menu export share these filters, so both offer the same two formats.
const QStringList kStudyExportFilters = {QStringLiteral("Html Files (*.html)"), QStringLiteral("Excel File(*.xlsx)")};

} // namespace

// m_shown holds pointers into m_studies, so m_studies must not be changed after construction; any
// reallocation would leave those pointers dangling.
TFrmStudyList::TFrmStudyList(std::vector<TStudyListItem> studies, const QString& displayCaption,
                             const QString& idHeader, QWidget* parent)
    : TFrmReportList(QStringLiteral("FrmStudyList"), QStringLiteral("Studies"), parent), m_studies(std::move(studies)),
      m_idHeader(idHeader) {
    SetDisplayCaption(displayCaption);
    auto* row = new QHBoxLayout;
    m_nonclinical = new QCheckBox(QStringLiteral("Nonclinical"), this);
    m_nonclinical->setObjectName(QStringLiteral("cbNonclinical"));
    m_clinical = new QCheckBox(QStringLiteral("Clinical"), this);
    m_clinical->setObjectName(QStringLiteral("cbClinical"));
    m_nonclinical->setChecked(true);
    m_clinical->setChecked(true);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("edtSearch"));
    m_search->setPlaceholderText(QStringLiteral("Study ID, Study Title or Categories..."));
    auto* search = new QPushButton(QStringLiteral("Search"), this);
    search->setObjectName(QStringLiteral("btnSearch"));
    row->addWidget(m_nonclinical);
    row->addWidget(m_clinical);
    row->addWidget(m_search, 1);
    row->addWidget(search);
    TopArea()->addLayout(row);
    // Column 0 is the icon column and cannot be sorted.
    SetUnsortedColumns({0});
    // The icon cell holds "0" for a nonclinical study and "1" for a clinical one.
    RowIcon = [](const TListViewData::TRow& study) {
        // Any value other than "1", including "0", gets the StudyModule4 picture.
        return TreeIcons::Icon(study.Caption == QLatin1String("1") ? TreeIcon::Study : TreeIcon::StudyModule4);
    };
    // Toggling either box rebuilds with an empty search text, even though the search box still
    // shows its text.
    connect(m_nonclinical, &QCheckBox::toggled, this, [this] { rebuild(QString()); });
    connect(m_clinical, &QCheckBox::toggled, this, [this] { rebuild(QString()); });
    connect(search, &QPushButton::clicked, this, &TFrmStudyList::Search);
    connect(m_search, &QLineEdit::returnPressed, this, &TFrmStudyList::Search);
    // The rows argument is ignored; ExportStudies with selectedOnly false reads Rows() itself.
    SetExport(LangStrOr(QStringLiteral("str.export.study.list"), QStringLiteral("Export Study List")), kStudyExportFilters, QStringLiteral("html"),
              [this](const QString& file, const TListViewData&, QString* error) {
                  return ExportStudies(file, false, error);
              });

    m_display = new QPushButton(QStringLiteral("Display Study Info"), this);
    m_display->setObjectName(QStringLiteral("btnDisplayStudyInfo"));
    // The button stays disabled until selectionChanged finds a study that can be displayed.
    m_display->setEnabled(false);
    AddButton(m_display);
    connect(m_display, &QPushButton::clicked, this, &TFrmStudyList::DisplayStudyInfo);
    connect(List(), &QTreeWidget::itemDoubleClicked, this, &TFrmStudyList::DisplayStudyInfo);
    connect(List(), &QTreeWidget::itemSelectionChanged, this, &TFrmStudyList::selectionChanged);

    // The list's own menu: open the study, or export only the selected row.
    m_menu = new QMenu(this);
    m_menuDisplay = m_menu->addAction(QStringLiteral("Display Study Info"));
    m_menuDisplay->setObjectName(QStringLiteral("miDisplayStudyInfo"));
    m_menuExport = m_menu->addAction(QStringLiteral("Export"));
    m_menuExport->setObjectName(QStringLiteral("miExport"));
    connect(m_menuDisplay, &QAction::triggered, this, &TFrmStudyList::DisplayStudyInfo);
    connect(m_menuExport, &QAction::triggered, this, &TFrmStudyList::exportSelected);
    List()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(List(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ListMenu()->exec(List()->viewport()->mapToGlobal(pos)); });
    // The first rebuild comes after m_display is created, because rebuild disables that button.
    rebuild(QString());
    // The icon column holds only the picture of the study's type.
    SetColumnWidths({28, 100, 120, 320});
}

QMenu* TFrmStudyList::ListMenu() {
    const TStudyListItem* study = SelectedStudy();
    // With no selection, both entries are hidden and the menu has no visible entries.
    m_menuDisplay->setVisible(study != nullptr);
    // An extension row can be selected and exported, but its Display entry is disabled.
    m_menuDisplay->setEnabled(canDisplay(study));
    m_menuExport->setVisible(study != nullptr);
    return m_menu;
}

bool TFrmStudyList::canDisplay(const TStudyListItem* study) const {
    // A section extension listed among the studies has no study of its own to show.
    return study && study->StudyID != QLatin1String("node-extension");
}

void TFrmStudyList::selectionChanged() {
    const TStudyListItem* study = SelectedStudy();
    m_display->setEnabled(canDisplay(study));
    // OnStudySelected fires for any selected row, including an extension row that cannot be
    // displayed.
    if (study && OnStudySelected)
        OnStudySelected(*study);
}

void TFrmStudyList::DisplayStudyInfo() {
    const TStudyListItem* study = SelectedStudy();
    if (!canDisplay(study))
        return;
    // The window goes first, so the study's tab is what the user sees next.
    const TStudyListItem chosen = *study;
    accept();
    // The window has already closed at this point, even when no callback is set.
    if (OnDisplayStudyInfo)
        OnDisplayStudyInfo(chosen);
}

void TFrmStudyList::exportSelected() {
    if (!SelectedStudy())
        return;
    // "Studies" is the proposed file name.
    const QString file = ChooseExportFile(this, LangStrOr(QStringLiteral("str.export.study.list"),
                                                          QStringLiteral("Export Study List")),
                                          QStringLiteral("Studies"),
                                          kStudyExportFilters, QStringLiteral("html"));
    QString error;
    // A cancelled dialog or an unknown ending leaves error empty, so nothing is shown.
    if (!file.isEmpty() && ExportStudies(file, true, &error))
        AskOpenExportedFile(this, file);
    else if (!error.isEmpty())
        ShowMessageBox(this, QMessageBox::Warning, error,
                       LangStrOr(QStringLiteral("str.warning"), QStringLiteral("Warning")));
}

void TFrmStudyList::rebuild(const QString& text) {
    // Every rebuild starts from all of m_studies, not from the previous m_shown.
    m_shown.clear();
    for (const TStudyListItem& s : m_studies)
        if (StudyMatches(s, m_nonclinical->isChecked(), m_clinical->isChecked(), text))
            m_shown.push_back(&s);
    SetRows(StudyListRows(m_shown, m_idHeader));
    // The Display button is disabled after every rebuild, whatever the new selection is.
    m_display->setEnabled(false);
}

bool TFrmStudyList::Search() {
    // With both boxes unchecked the search text is not applied, and the result still counts as
    // success.
    if (!m_nonclinical->isChecked() && !m_clinical->isChecked())
        return true;
    const QString text = m_search->text().trimmed();
    rebuild(text);
    // The message appears only for a non-empty text. An empty text that matches nothing still
    // returns true.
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
    // Any index outside m_shown gives nullptr, for example -1 when no row is selected.
    return source >= 0 && size_t(source) < m_shown.size() ? m_shown[size_t(source)] : nullptr;
}

bool TFrmStudyList::ExportStudies(const QString& fileName, bool selectedOnly, QString* error) {
    // When selectedOnly is set, the full rows are replaced by a one-row list built the same way
    // and with the same ID header.
    TListViewData rows = Rows();
    if (selectedOnly) {
        const TStudyListItem* study = SelectedStudy();
        if (!study)
            return false;
        rows = StudyListRows({study}, m_idHeader);
    }
    switch (ExportFormatOfFile(fileName)) {
    case TExportFormat::Html:
        // HTML uses the study-list writer; a spreadsheet uses the generic list-view writer.
        return ExportStudyListToHtml(fileName, rows, DisplayCaption(), error);
    case TExportFormat::Spreadsheet:
        return ExportListViewToExcel(fileName, rows, DisplayCaption(), error);
    default:
        // An unknown ending clears the error, so callers show no message.
        if (error)
            error->clear();
        return false;
    }
}
