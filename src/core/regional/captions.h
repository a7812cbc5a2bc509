#pragma once
// The one-line caption of a sequence (number, date and type in angle brackets, description in
// parentheses), the display forms of submission types, and the application caption.

#include "model/displaylookup.h"

#include <QString>
#include <QStringList>

struct TSettings;
class TSubmissionInfo;

// Display texts of the code tables of the program vocabulary (the code itself when not listed).
QString GetEUSubmissionTypeDisplay(const TSettings& settings, const QString& code);
QString GetZASubmissionTypeDisplay(const TSettings& settings, const QString& code);
QString GetGCSubmissionTypeDisplay(const TSettings& settings, const QString& code);
QString GetCHSubmissionTypeDisplay(const TSettings& settings, const QString& code);
QString GetTWSubmissionTypeDisplay(const TSettings& settings, const QString& code);
// Codes of the Taiwanese 2.0 envelope: a tier of the submission type, the objective, the submission unit.
QString GetTWTierDisplay(const TSettings& settings, const QString& code);
QString GetTWObjectiveDisplay(const TSettings& settings, const QString& code);
QString GetTWSubmissionUnitDisplay(const TSettings& settings, const QString& code);
QString GetApplicationTypeDisplay(const TSettings& settings, const QString& code);
QString GetProcedureTypeDisplay(const TSettings& settings, const QString& code);
QString GetEfficacyDataTypeDisplay(const TSettings& settings, const QString& code);
// GetLanguageDisplay and GetDestinationDisplay: model/displaylookup.h.

// "new-drug-application" becomes "New Drug Application": each hyphen-separated part trimmed and
// capitalised, parts joined by blanks.
QString getFormatedSubmissionType(const QString& type);
// Items of a comma-separated list the way a loose comma text splits them: blanks outside double
// quotes separate items as well, quoted items keep their blanks.
QStringList SplitCommaText(const QString& text);
// Display form of a submission type in a region: the region's table for eu, za and gc, each
// listed item through the Swiss table for ch, the capitalised form elsewhere.
QString GetFormatedSubmissionType(const TSettings& settings, const QString& type, const QString& region);
// Type text of a Taiwanese sequence: for a 2.0 envelope the application kind (tier 2), objective and
// submission unit from the code tables, joined by ", "; for the older header the capitalised type.
QString GetTWSubmissionTypeText(const TSettings& settings, const TSubmissionInfo& submission);
// The caption of a sequence in trees, lists and reports.
QString GetFormatSubmissionCaption(const TSettings& settings, const TSubmissionInfo& submission);

// Caption of the application from its first sequence read and the sequence of the last location
// (null when that location gave none, and then the caption is empty), by the application's region.
QString BuildApplicationCaption(const QString& region, const TSubmissionInfo* first, const TSubmissionInfo* last);
