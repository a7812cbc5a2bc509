#pragma once
// The studies list window (FrmStudyList): every study of the dossier's study tagging files,
// narrowed by type boxes and a search text; a chosen study opens in the study view.

#include "reports/reportlists.h"
#include "ui/reports/reportlist.h"

#include <functional>

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;

class TFrmStudyList final : public TFrmReportList {
    Q_OBJECT
public:
    // idHeader replaces "Study ID" when not empty (regions whose study numbers go by another name).
    TFrmStudyList(std::vector<TStudyListItem> studies, const QString& displayCaption, const QString& idHeader,
                  QWidget* parent = nullptr);

    // A selected study is shown in the study view; "Display Study Info" opens it there. Both may
    // be empty (nothing is shown then, and the window still closes on "Display Study Info").
    std::function<void(const TStudyListItem&)> OnStudySelected;
    std::function<void(const TStudyListItem&)> OnDisplayStudyInfo;

    QCheckBox* NonclinicalBox() const { return m_nonclinical; }
    QCheckBox* ClinicalBox() const { return m_clinical; }
    QLineEdit* SearchBox() const { return m_search; }
    QPushButton* DisplayStudyInfoButton() const { return m_display; }
    // The list's menu as it would show now: its entries are visible only while a row is selected.
    QMenu* ListMenu();
    // "Search": rebuilds the rows; false when a real search text found nothing (the message shown).
    bool Search();
    // The study of the selected row, or nullptr.
    const TStudyListItem* SelectedStudy() const;
    // Writes the shown rows, or only the selected one.
    bool ExportStudies(const QString& fileName, bool selectedOnly, QString* error = nullptr);
    // Opens the selected study (unless its ID marks a section extension) and closes the window.
    void DisplayStudyInfo();

private:
    void rebuild(const QString& text);
    void selectionChanged();
    void exportSelected();
    bool canDisplay(const TStudyListItem* study) const;
    std::vector<TStudyListItem> m_studies;
    std::vector<const TStudyListItem*> m_shown;
    QString m_idHeader;
    QCheckBox* m_nonclinical = nullptr;
    QCheckBox* m_clinical = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_display = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_menuDisplay = nullptr;
    QAction* m_menuExport = nullptr;
};
