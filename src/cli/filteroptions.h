#pragma once
// The filter options of "quellon-cli toc" and "quellon-cli sequences": they fill the same filter
// record the viewer's module buttons, presets and settings dialog fill, and run the same passes.

#include "nav/filters.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

class TDmParse;
struct TConfigItem;

struct TCliFilterOptions {
    QList<int> HiddenModules;
    QStringList HiddenSequences;
    std::optional<QStringList> ShownTypes;
    QDate From;
    QDate To;
    QStringList HiddenSections;
    QStringList HiddenOperations;
    QStringList HiddenCountries;
    std::optional<TSubjectMatter> Preset;

    bool Any() const;
};

// The option lines for the usage text.
extern const char* const kCliFilterOptionsHelp;

// Consumes args[i] (and its value) when it is a filter option: 1 taken, 0 not a filter option,
// -1 a filter option with a bad or missing value (error filled).
int ParseCliFilterOption(const QStringList& args, int& i, TCliFilterOptions& options, QString& error);

// Sets the filter from options, as the viewer would after the same choices, and runs the passes
// over the trees given to filters.
void ApplyCliFilters(TTreeFilters& filters, const TDmParse& parse, const TCliFilterOptions& options);
