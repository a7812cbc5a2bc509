#pragma once
// The filter choices shared by every navigation tree: which sequences, dates, submission types,
// countries, modules and lifecycle operations the trees show. The passes that apply them are in
// nav/filters.h.

#include <QDateTime>
#include <QString>
#include <QStringList>

struct TGlobalFilter {
    // Submission type codes to show. Only read while SubmissionTypeFilterOn is set: an empty list
    // must not hide every typed sequence of a dossier nobody has filtered yet.
    QStringList SubmissionTypeFilters;
    bool SubmissionTypeFilterOn = false;
    // true hides that module.
    bool Module1Filter = false;
    bool Module2Filter = false;
    bool Module3Filter = false;
    bool Module4Filter = false;
    bool Module5Filter = false;
    // true hides leaves with that operation; sequence trees only.
    bool OperationNewFilter = false;
    bool OperationAppendFilter = false;
    bool OperationReplaceFilter = false;
    bool OperationDeleteFilter = false;
    // Comma-separated display names of the countries not to show (eu and gc dossiers).
    QString CountryFilterStr;
    // At least one country is excluded.
    bool CountryFilter = false;
    // Some filter is active: drives the filter button and the full expansion before a pass.
    bool Filtered = false;
    // Kept with the record; no pass reads them.
    bool FNotReviewed = false;
    bool FReviewNotes = false;
    bool FReviewTasks = false;
    bool FMine = false;
    // Sequence numbers not to show.
    QStringList SequenceFilters;
    // The date range applies; a null bound is open.
    bool SubmissionDateFilter = false;
    QDateTime SubmDateFrom;
    QDateTime SubmDateTo;

    bool AnyModuleFilter() const {
        return Module1Filter || Module2Filter || Module3Filter || Module4Filter || Module5Filter;
    }
    bool AnyOperationFilter() const {
        return OperationNewFilter || OperationAppendFilter || OperationReplaceFilter || OperationDeleteFilter;
    }
    // Module n (1..5) flag; nullptr for another n.
    bool* ModuleFlag(int n) {
        bool* flags[] = {&Module1Filter, &Module2Filter, &Module3Filter, &Module4Filter, &Module5Filter};
        return n >= 1 && n <= 5 ? flags[n - 1] : nullptr;
    }
    bool ModuleHidden(int n) const {
        const bool flags[] = {Module1Filter, Module2Filter, Module3Filter, Module4Filter, Module5Filter};
        return n >= 1 && n <= 5 && flags[n - 1];
    }
};
