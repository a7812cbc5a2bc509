#pragma once
// "Filter Settings": which sequences, dates, submission types, countries, modules, lifecycle
// operations and sections the navigation trees show.

#include "nav/filterfiles.h"
#include "nav/filters.h"

#include <QDate>
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

// What the dialog starts from.
struct TFilterDialogInput {
    QString Region;
    QStringList Sequences;       // every sequence number, in list order
    QStringList HiddenSequences; // unticked
    QDate From;                  // the stored bound when the date filter is on, else the earliest date
    QDate To;
    QStringList TypeCodes;
    QStringList TypeDisplays; // entry i shows code i
    QStringList TickedTypes;
    QStringList Countries; // display names, sorted
    QString CountryFilterStr;
    bool ModuleShown[5] = {true, true, true, true, true};
    bool NewShown = true;
    bool AppendShown = true;
    bool ReplaceShown = true;
    bool DeleteShown = true;
    QString SectionFile; // the user's section filter settings file
};

class TFrmFiltersSetting final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmFiltersSetting(const TFilterDialogInput& input, QWidget* parent = nullptr);

    // Valid after OK.
    const TFilterDialogResult& Result() const { return m_result; }
    const QStringList& HiddenSections() const { return m_hiddenSections; }

    // The "&OK" button: refuses From after To (the warning is shown and the dialog stays open),
    // otherwise saves the section tree and closes. Returns whether it closed.
    bool btnOKClick();

    QListWidget* SequencesList() const { return m_sequences; }
    QListWidget* TypesList() const { return m_types; }
    QListWidget* CountriesList() const { return m_countries; }
    QTreeWidget* SectionTree() const { return m_sections; }
    QCheckBox* FromBox() const { return m_fromBox; }
    QCheckBox* ToBox() const { return m_toBox; }
    QDateEdit* FromDate() const { return m_from; }
    QDateEdit* ToDate() const { return m_to; }
    QCheckBox* AllBox(QListWidget* list) const;

private:
    struct TCheckList {
        QListWidget* List = nullptr;
        QCheckBox* All = nullptr;
    };
    TCheckList m_lists[3];
    QListWidget* m_sequences = nullptr;
    QListWidget* m_types = nullptr;
    QListWidget* m_countries = nullptr;
    QTreeWidget* m_sections = nullptr;
    QCheckBox* m_fromBox = nullptr;
    QCheckBox* m_toBox = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QCheckBox* m_modules[5] = {};
    QCheckBox* m_operations[4] = {};
    QString m_sectionFile;
    std::vector<TSectionFilterNode> m_sectionModel;
    TFilterDialogInput m_input;
    TFilterDialogResult m_result;
    QStringList m_hiddenSections;
    bool m_propagating = false;

    QGroupBox* checkListGroup(const QString& name, const QString& title, QListWidget*& list, int slot);
    void syncAll(int slot);
    void sectionChanged(QTreeWidgetItem* item);
    void fillSections();
    void readSections(QTreeWidgetItem* item, TSectionFilterNode& node) const;
};
