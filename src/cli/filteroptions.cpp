/*
 * Turns the filter options of a command line into a TCliFilterOptions, then writes them into a
 * TTreeFilters and runs its passes. A command's own argument loop calls ParseCliFilterOption for
 * each argument, and ApplyCliFilters once the dossier is open. Application follows a fixed order:
 * the shipped section settings, then an optional preset, then the explicit options on top, then
 * the recomputed Filtered flag and the passes.
 */
#include "cli/filteroptions.h"

#include "model/dmparse.h"
#include "nav/filterfiles.h"

const char* const kCliFilterOptionsHelp =
    "Filters (as the viewer's module buttons, presets and filter settings):\n"
    "  --hide-modules LIST     modules to hide, e.g. 1,3\n"
    "  --hide-sequences LIST   sequence numbers to hide, e.g. 0001,0004\n"
    "  --types LIST            submission type codes to show; sequences of other types are hidden\n"
    "                          (a sequence without a type never is)\n"
    "  --from DATE, --to DATE  submission date range, YYYY-MM-DD; either bound may be left open\n"
    "  --hide-sections LIST    section tags to hide, e.g. m2-3-quality-overall-summary\n"
    "  --hide-operations LIST  leaf operations to hide outside the current view: new,append,replace,delete\n"
    "  --hide-countries LIST   country names to hide (eu and gc dossiers), e.g. France,Germany\n"
    "  --preset NAME           subject-matter preset: admin, quality, nonclinical, clinical or all\n";

namespace {

// Splits on commas, trims each part and drops the empty ones. For example, " 1, ,3" gives ["1",
// "3"].
QStringList splitList(const QString& value) {
    QStringList out;
    for (const QString& part : value.split(QLatin1Char(',')))
        if (!part.trimmed().isEmpty())
            out.append(part.trimmed());
    return out;
}

} // namespace

// Counts ShownTypes as given whenever it holds a value, even an empty list.
bool TCliFilterOptions::Any() const {
    return !HiddenModules.isEmpty() || !HiddenSequences.isEmpty() || ShownTypes || From.isValid() || To.isValid() ||
           !HiddenSections.isEmpty() || !HiddenOperations.isEmpty() || !HiddenCountries.isEmpty() || Preset;
}

// Accepts both "--name value" and "--name=value". i moves past the value only in the first form.
// For an argument that is not a filter option, the function returns 0 and leaves i unchanged.
int ParseCliFilterOption(const QStringList& args, int& i, TCliFilterOptions& o, QString& error) {
    static const char* const names[] = {"--hide-modules",  "--hide-sequences",  "--types",          "--from",  "--to",
                                        "--hide-sections", "--hide-operations", "--hide-countries", "--preset"};
    const QString& a = args.at(i);
    QString name;
    QString value;
    bool matched = false;
    for (const char* n : names) {
        const QString opt = QLatin1String(n);
        if (a == opt) {
            // A filter option given as the last argument has no value, which is an error.
            if (i + 1 >= args.size()) {
                error = opt + QStringLiteral(" needs a value");
                return -1;
            }
            name = opt;
            value = args.at(++i);
            matched = true;
            break;
        }
        // Comparing with the name plus "=" means "--to" matches only as "--to" or "--to=...",
        // never as the start of a longer option.
        if (a.startsWith(opt + QLatin1Char('='))) {
            name = opt;
            value = a.mid(opt.size() + 1);
            matched = true;
            break;
        }
    }
    if (!matched)
        return 0;
    if (name == QLatin1String("--hide-modules")) {
        // Each module must be a number from 1 to 5. The first bad one stops with -1, and modules
        // appended before it stay; for example, "1,7" appends 1, then fails on 7.
        for (const QString& m : splitList(value)) {
            bool ok = false;
            const int n = m.toInt(&ok);
            if (!ok || n < 1 || n > 5) {
                error = QStringLiteral("--hide-modules takes module numbers 1 to 5, not ") + m;
                return -1;
            }
            o.HiddenModules.append(n);
        }
    } else if (name == QLatin1String("--hide-sequences")) {
        // Repeated list options add to each other rather than replace.
        o.HiddenSequences += splitList(value);
    } else if (name == QLatin1String("--types")) {
        // value_or lets the first --types create the list. "--types ," still leaves a present but
        // empty list, which switches the type filter on in ApplyCliFilters.
        o.ShownTypes = o.ShownTypes.value_or(QStringList()) + splitList(value);
    } else if (name == QLatin1String("--from") || name == QLatin1String("--to")) {
        // A repeated --from or --to replaces the earlier date instead of adding to it.
        const QDate d = QDate::fromString(value.trimmed(), Qt::ISODate);
        if (!d.isValid()) {
            error = name + QStringLiteral(" takes a date as YYYY-MM-DD, not ") + value;
            return -1;
        }
        (name == QLatin1String("--from") ? o.From : o.To) = d;
    } else if (name == QLatin1String("--hide-sections")) {
        o.HiddenSections += splitList(value);
    } else if (name == QLatin1String("--hide-operations")) {
        for (const QString& op : splitList(value)) {
            // Operations are compared and stored in lowercase, so "Replace" is kept as "replace".
            // This matches the contains() checks in ApplyCliFilters.
            const QString lower = op.toLower();
            if (lower != QLatin1String("new") && lower != QLatin1String("append") &&
                lower != QLatin1String("replace") && lower != QLatin1String("delete")) {
                error = QStringLiteral("--hide-operations takes new, append, replace or delete, not ") + op;
                return -1;
            }
            o.HiddenOperations.append(lower);
        }
    } else if (name == QLatin1String("--hide-countries")) {
        o.HiddenCountries += splitList(value);
    } else if (name == QLatin1String("--preset")) {
        TSubjectMatter preset = TSubjectMatter::All;
        // On success ParseSubjectMatter overwrites the All it starts from.
        if (!ParseSubjectMatter(value, preset)) {
            error = QStringLiteral("--preset takes admin, quality, nonclinical, clinical or all, not ") + value;
            return -1;
        }
        o.Preset = preset;
    }
    return 1;
}

void ApplyCliFilters(TTreeFilters& filters, const TDmParse& parse, const TCliFilterOptions& o) {
    // Without ApplicationInfo the region is empty when the settings and preset files are looked
    // up.
    const QString region = parse.ApplicationInfo ? parse.ApplicationInfo->Region : QString();
    // The shipped section settings apply after every open, as in the viewer.
    filters.SetFilteredSections(ReadHiddenSectionTags(DefaultSectionFilterFile(
        GetSectionFilterSettingsFileName(region, parse.BackboneInfoManager.BackboneEncoding))));
    // A preset resets the filters and then applies its subject-matter tags, before any explicit
    // option is laid over it.
    if (o.Preset) {
        filters.ResetFilters();
        filters.ApplySubjectMatter(*o.Preset, ReadSubjectMatterTags(SubjectMatterFile(region, *o.Preset)));
    }
    const bool more = !o.HiddenModules.isEmpty() || !o.HiddenSequences.isEmpty() || o.ShownTypes || o.From.isValid() ||
                      o.To.isValid() || !o.HiddenSections.isEmpty() || !o.HiddenOperations.isEmpty() ||
                      !o.HiddenCountries.isEmpty();
    // A preset with no other option ends here; everything below only runs when at least one
    // explicit option is set.
    if (o.Preset && !more)
        return;
    TGlobalFilter& f = filters.Filter();
    // The parser has already limited module numbers to 1..5; setting a flag to true hides that
    // module.
    for (int n : o.HiddenModules)
        *f.ModuleFlag(n) = true;
    f.SequenceFilters += o.HiddenSequences;
    if (o.ShownTypes) {
        f.SubmissionTypeFilterOn = true;
        f.SubmissionTypeFilters = *o.ShownTypes;
    }
    if (o.From.isValid() || o.To.isValid()) {
        f.SubmissionDateFilter = true;
        // A missing bound stays a null QDateTime, leaving that end of the range open. A given
        // bound starts at midnight of its date.
        f.SubmDateFrom = o.From.isValid() ? QDateTime(o.From, QTime(0, 0)) : QDateTime();
        f.SubmDateTo = o.To.isValid() ? QDateTime(o.To, QTime(0, 0)) : QDateTime();
    }
    if (!o.HiddenSections.isEmpty())
        filters.SetFilteredSections(filters.FilteredSectionsNameList() + o.HiddenSections);
    // The OR keeps any operation filter the preset already set and only adds the ones asked for.
    f.OperationNewFilter = f.OperationNewFilter || o.HiddenOperations.contains(QStringLiteral("new"));
    f.OperationAppendFilter = f.OperationAppendFilter || o.HiddenOperations.contains(QStringLiteral("append"));
    f.OperationReplaceFilter = f.OperationReplaceFilter || o.HiddenOperations.contains(QStringLiteral("replace"));
    f.OperationDeleteFilter = f.OperationDeleteFilter || o.HiddenOperations.contains(QStringLiteral("delete"));
    if (!o.HiddenCountries.isEmpty()) {
        // Countries are joined with ", ", so "France,Germany" becomes "France, Germany".
        f.CountryFilterStr = o.HiddenCountries.join(QStringLiteral(", "));
        f.CountryFilter = true;
    }
    // Filtered is saved before UpdateFiltered recomputes it, then ORed back with the type and
    // country flags. A preset, a type filter or a country filter therefore keeps Filtered true
    // whatever UpdateFiltered computes.
    const bool preset = f.Filtered;
    filters.UpdateFiltered();
    f.Filtered = f.Filtered || preset || f.SubmissionTypeFilterOn || f.CountryFilter;
    // The passes run last, after every field of the filter has been set.
    filters.ApplyAll();
}
