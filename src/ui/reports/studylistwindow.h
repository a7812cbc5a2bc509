#pragma once
// The studies list window (FrmStudyList): every study of the dossier's study tagging files,
// narrowed by type boxes and a search text.

#include "reports/reportlists.h"
#include "ui/reports/reportlist.h"

class QCheckBox;
class QLineEdit;

class TFrmStudyList final : public TFrmReportList {
    Q_OBJECT
public:
    // idHeader replaces "Study ID" when not empty (regions whose study numbers go by another name).
    TFrmStudyList(std::vector<TStudyListItem> studies, const QString& displayCaption, const QString& idHeader,
                  QWidget* parent = nullptr);

    QCheckBox* NonclinicalBox() const { return m_nonclinical; }
    QCheckBox* ClinicalBox() const { return m_clinical; }
    QLineEdit* SearchBox() const { return m_search; }
    // "Search": rebuilds the rows; false when a real search text found nothing (the message shown).
    bool Search();
    // The study of the selected row, or nullptr.
    const TStudyListItem* SelectedStudy() const;
    // Writes the shown rows, or only the selected one.
    bool ExportStudies(const QString& fileName, bool selectedOnly, QString* error = nullptr);

private:
    void rebuild(const QString& text);
    std::vector<TStudyListItem> m_studies;
    std::vector<const TStudyListItem*> m_shown;
    QString m_idHeader;
    QCheckBox* m_nonclinical = nullptr;
    QCheckBox* m_clinical = nullptr;
    QLineEdit* m_search = nullptr;
};
