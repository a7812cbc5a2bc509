/*
 * Looks up display names for codes in paired settings lists, and rewrites submission dates into
 * year-month-day form.
 */
#include "model/displaylookup.h"

#include "app/settings.h"

// Codes match case-insensitively and the first match wins; with no match, or no display at that
// index, the code itself comes back.
QString LookupDisplayValue(const QStringList& codes, const QStringList& displays, const QString& code) {
    for (qsizetype i = 0; i < codes.size(); ++i) {
        if (codes.at(i).compare(code, Qt::CaseInsensitive) == 0)
            return i < displays.size() ? displays.at(i) : code;
    }
    return code;
}

QString GetDestinationDisplay(const TSettings& settings, const QString& code) {
    return LookupDisplayValue(settings.DestinationCodeNames, settings.DestinationCodeValues, code);
}

QString GetLanguageDisplay(const TSettings& settings, const QString& code) {
    return LookupDisplayValue(settings.LangCodeList, settings.LangNameList, code);
}

namespace {

// Turns a three-letter month name into two digits, so "Mar" gives "03"; any other text is returned
// unchanged.
QString monthNumber(const QString& name) {
    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    for (int i = 0; i < 12; ++i)
        if (name.compare(QLatin1String(months[i]), Qt::CaseInsensitive) == 0)
            return QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    return name;
}

} // namespace

QString getFormattedSubmissionDate(const QString& date) {
    if (date.isEmpty())
        return {};
    if (date.contains(QLatin1Char('-'))) {
        // The dash form must be nine characters, for example "05-Mar-21", which becomes
        // "2021-03-05", with the century fixed at 20.
        if (date.size() != 9)
            return date;
        return QStringLiteral("20") + date.mid(7, 2) + QLatin1Char('-') + monthNumber(date.mid(3, 3)) +
               QLatin1Char('-') + date.mid(0, 2);
    }
    // Any other input is sliced as yyyymmdd, so "20210305" gives "2021-03-05"; its length is not
    // checked.
    return date.mid(0, 4) + QLatin1Char('-') + date.mid(4, 2) + QLatin1Char('-') + date.mid(6, 2);
}
