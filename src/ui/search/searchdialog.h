#pragma once
// The search dialog: a table-of-contents page and a study page that collect the criteria of a
// search (search/searchcriteria.h). It keeps its choices between searches; the walk itself is the
// search controller's.

#include "search/searchcriteria.h"
#include "stf/validvalues.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TApplicationInfo;
class TDmParse;

class TfrmSearch final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSearch(TDmParse& parse, QWidget* parent = nullptr);
    ~TfrmSearch() override;

    // Before each show: the page to show, the region of the open dossier and its sequences, and
    // whether a study view exists to search. The first call also loads the valid values and sets
    // every default. Japanese dossiers have no study page.
    void Prepare(bool studyPage, const QString& region, const TApplicationInfo* application,
                 bool studyViewAvailable = true);
    bool IsPreviousSearched() const { return m_shownOnce; }
    // Another dossier was opened or its sequences changed: the next Prepare fills the sequences,
    // submission types and valid values anew, with every default.
    void DossierChanged() { m_shownOnce = false; }

    // Which page started the accepted search.
    bool IsStudy() const { return m_isStudy; }
    TTocSearchCriteria TocCriteria() const;
    TStudySearchCriteria StudyCriteria() const;

    QTabWidget* Pages() const { return m_pages; }
    QLineEdit* TocSearchBox() const { return m_tocText; }
    QLineEdit* StudySearchBox() const { return m_studyText; }
    QTreeWidget* CategoryTree() const { return m_categories; }
    QListWidget* FileTagList() const { return m_fileTags; }
    QListWidget* SequenceList() const { return m_sequences; }
    QListWidget* SubmissionTypeList() const { return m_types; }
    QCheckBox* AllSequences() const { return m_allSequences; }
    QCheckBox* AllSubmissionTypes() const { return m_allTypes; }
    QCheckBox* AllFileTags() const { return m_allFileTags; }
    QCheckBox* ModuleBox(int n) const { return n >= 1 && n <= 5 ? m_modules[n - 1] : nullptr; }
    QCheckBox* ClinicalBox(bool clinical) const { return clinical ? m_clinical : m_nonClinical; }

    // The Search button: validates the active page and accepts the dialog, or warns and keeps it.
    void GeneralSearch();
    void StudySearch();
    // The language key of the last warning shown, for tests and scripts.
    QString LastWarningKey() const { return m_lastWarning; }

private:
    TDmParse& m_parse;
    QString m_region;
    std::unique_ptr<TValidValueObject> m_validValues;
    bool m_shownOnce = false;
    bool m_isStudy = false;
    QTabWidget* m_pages = nullptr;
    QWidget* m_studyPage = nullptr;
    QLineEdit* m_tocText = nullptr;
    QCheckBox* m_sections = nullptr;
    QCheckBox* m_replaced = nullptr;
    QCheckBox* m_modules[5] = {};
    QListWidget* m_types = nullptr;
    QCheckBox* m_allTypes = nullptr;
    QListWidget* m_sequences = nullptr;
    QCheckBox* m_allSequences = nullptr;
    QGroupBox* m_studyTextGroup = nullptr;
    QLineEdit* m_studyText = nullptr;
    QCheckBox* m_nonClinical = nullptr;
    QCheckBox* m_clinical = nullptr;
    QGroupBox* m_categoryGroup = nullptr;
    QTreeWidget* m_categories = nullptr;
    QGroupBox* m_fileTagGroup = nullptr;
    QListWidget* m_fileTags = nullptr;
    QCheckBox* m_allFileTags = nullptr;
    bool m_syncing = false;
    QString m_lastWarning;

    QWidget* buildTocPage();
    QWidget* buildStudyPage();
    void fillSubmissionTypes();
    void fillSequences(const TApplicationInfo* application);
    void fillValidValues();
    // Ties an "All" box to a checkable list both ways.
    void bindAll(QCheckBox* all, QListWidget* list);
    void categoryChanged(QTreeWidgetItem* item);
    void warn(const QString& key, QLineEdit* focus);
};
