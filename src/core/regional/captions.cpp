/*
 * Turns the codes and fields of a sequence's regional data into display text. Each code-table
 * getter hands two settings lists and a code to LookupDisplayValue. GetFormatedSubmissionType
 * picks one of those tables by region, or falls back to capitalising the hyphen-separated parts.
 * GetFormatSubmissionCaption collects a type, a date or a description for each region and
 * assembles them as number, angle brackets and parentheses. BuildApplicationCaption chooses
 * whether the first or the last sequence names the whole application. USAdmin, TWSubmInfo and
 * JPHeader are read directly, so a sequence of the US, TW or JP region must have them set.
 */
#include "regional/captions.h"

#include "app/settings.h"
#include "model/model.h"
#include "model/regions.h"
#include "regional/admintypes.h"

// ---- code tables ----

QString GetEUSubmissionTypeDisplay(const TSettings& s, const QString& code) {
    return LookupDisplayValue(s.EUSubmTypeNames, s.EUSubmTypeValueEX, code);
}
QString GetZASubmissionTypeDisplay(const TSettings& s, const QString& code) {
    return LookupDisplayValue(s.ZASubmTypes, s.ZASubmTypesDisp, code);
}
QString GetGCSubmissionTypeDisplay(const TSettings& s, const QString& code) {
    return LookupDisplayValue(s.GCSubmTypes, s.GCSubmTypesDisp, code);
}
QString GetCHSubmissionTypeDisplay(const TSettings& s, const QString& code) {
    return LookupDisplayValue(s.CHSubmTypeNames, s.CHSubmTypeValueEX, code);
}
QString GetTWSubmissionTypeDisplay(const TSettings& s, const QString& code) {
    return LookupDisplayValue(s.TWSubmTypeNames, s.TWSubmTypeValueEX, code);
}
QString GetTWTierDisplay(const TSettings& s, const QString& code) {
    return LookupDisplayValue(s.TWTierNames, s.TWTierValues, code);
}
QString GetTWObjectiveDisplay(const TSettings& s, const QString& code) {
    return LookupDisplayValue(s.TWObjectiveNames, s.TWObjectiveValues, code);
}
QString GetTWSubmissionUnitDisplay(const TSettings& s, const QString& code) {
    return LookupDisplayValue(s.TWSubmissionUnitNames, s.TWSubmissionUnitValues, code);
}
QString GetApplicationTypeDisplay(const TSettings& s, const QString& code) {
    return LookupDisplayValue(s.ApplicationTypes, s.ApplicationTypesDisp, code);
}
QString GetProcedureTypeDisplay(const TSettings& s, const QString& code) {
    return LookupDisplayValue(s.ProcedureTypeNames, s.ProcedureTypeValues, code);
}
QString GetEfficacyDataTypeDisplay(const TSettings& s, const QString& code) {
    return LookupDisplayValue(s.EfficacyDataType, s.EfficacyDTDisp, code);
}

// ---- submission types ----

QString getFormatedSubmissionType(const QString& type) {
    // Example: "new-drug-application" splits into three parts and becomes "New Drug Application".
    // Doubled hyphens leave empty parts, which are dropped, so "a--b" gives "A B". Only the first
    // letter is raised, so "NDA-x" gives "NDA X".
    QString result;
    for (const QString& part : type.split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
        QString p = part.trimmed();
        if (!p.isEmpty())
            p[0] = p[0].toUpper();
        result += p + QLatin1Char(' ');
    }
    return result.trimmed();
}

// Walks the text by index: skip blanks, read one quoted or bare item, skip blanks, then consume at
// most one comma. Example: a b, "c ""d""", yields a, b, c "d" and a final empty item. The text
// ",," yields three empty items, and empty or all-blank text yields an empty list.
QStringList SplitCommaText(const QString& text) {
    QStringList items;
    const qsizetype n = text.size();
    // Character codes 1 through 32 count as blanks, so tabs and line breaks also separate items; a
    // NUL character stays inside an item.
    auto isBlank = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= ' '; };
    qsizetype i = 0;
    while (i < n && isBlank(text[i]))
        ++i;
    while (i < n) {
        QString item;
        if (text[i] == QLatin1Char('"')) {
            // Quoted item: doubled quotes stand for one; the item ends at the closing quote.
            ++i;
            // A quote with no closing partner makes the item run to the end of the text.
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            const qsizetype start = i;
            while (i < n && !isBlank(text[i]) && text[i] != QLatin1Char(','))
                ++i;
            item = text.mid(start, i - start);
        }
        items.append(item);
        while (i < n && isBlank(text[i]))
            ++i;
        if (i < n && text[i] == QLatin1Char(',')) {
            // A comma at the very end would otherwise end the loop without producing an item, so
            // the empty item after it is added here.
            if (i + 1 == n)
                items.append(QString());
            ++i;
            while (i < n && isBlank(text[i]))
                ++i;
        }
    }
    return items;
}

// Example for ch: "a, b" splits into a and b, each is looked up in the Swiss table, and the
// results are joined by ", ".
QString GetFormatedSubmissionType(const TSettings& settings, const QString& type, const QString& region) {
    if (region == Regions::EU)
        return GetEUSubmissionTypeDisplay(settings, type);
    if (region == Regions::ZA)
        return GetZASubmissionTypeDisplay(settings, type);
    if (region == Regions::GC)
        return GetGCSubmissionTypeDisplay(settings, type);
    if (region == Regions::CH) {
        QStringList shown;
        for (const QString& item : SplitCommaText(type))
            shown.append(GetCHSubmissionTypeDisplay(settings, item));
        return shown.join(QStringLiteral(", "));
    }
    return getFormatedSubmissionType(type);
}

// Without a 2.0 envelope the older header's type is capitalised; the result is empty when that
// header is missing too.
QString GetTWSubmissionTypeText(const TSettings& settings, const TSubmissionInfo& q) {
    if (q.TWEnvelopeList.empty())
        return getFormatedSubmissionType(q.TWSubmInfo ? q.TWSubmInfo->SubmType : QString());
    // The sequences of one dossier share the finer tiers; kind, objective and unit tell them apart.
    const TTWEnvelope& e = *q.TWEnvelopeList.back();
    // Only the last envelope is read. A blank code adds nothing, so an envelope with all three
    // codes blank gives an empty type.
    QStringList parts;
    if (!e.SubmissionTier2.trimmed().isEmpty())
        parts << GetTWTierDisplay(settings, e.SubmissionTier2);
    if (!e.SubmissionObjective.trimmed().isEmpty())
        parts << GetTWObjectiveDisplay(settings, e.SubmissionObjective);
    if (!e.SubmissionUnitType.trimmed().isEmpty())
        parts << GetTWSubmissionUnitDisplay(settings, e.SubmissionUnitType);
    return parts.join(QStringLiteral(", "));
}

// ---- captions ----

namespace {

bool isBlank(const QString& s) { return s.trimmed().isEmpty(); }

void removeTrailingSeparator(QString& s) {
    if (s.endsWith(QLatin1String(", ")))
        s.chop(2);
}

} // namespace

// Example: number 0003, type Initial and description Variation give "0003 <Initial>(Variation)".
// With neither a type nor a date, the caption is just the number.
QString GetFormatSubmissionCaption(const TSettings& settings, const TSubmissionInfo& q) {
    QString type;
    QString date;
    QString description;
    const QString& region = q.Region;

    if (region == Regions::US) {
        // Example: type "original-application" with sub-type "presubmission" gives "Original
        // Application, presubmission". The sub-type is shown as written, and stands alone when the
        // type is blank.
        type = getFormatedSubmissionType(q.SubmissionType);
        // The 3.3 layout tells the sequences of one submission apart by their sub-type only.
        const QString& subType = q.USAdmin->ApplicationInformation.Submission.SubmissionSubType;
        if (!isBlank(subType))
            type = isBlank(type) ? subType : type + QStringLiteral(", ") + subType;
    } else if (region == Regions::TW) {
        type = GetTWSubmissionTypeText(settings, q);
        // A description is skipped when the text built so far already contains it as a
        // case-insensitive substring. A description that is part of an earlier one is therefore
        // dropped too.
        for (const auto& env : q.TWEnvelopeList)
            if (!isBlank(env->SubmissionDesc) && !description.contains(env->SubmissionDesc, Qt::CaseInsensitive))
                description += env->SubmissionDesc + QStringLiteral(", ");
        removeTrailingSeparator(description);
    } else if (region == Regions::EU) {
        // Several envelopes (one per country) usually repeat one type and description: each
        // distinct text is shown once.
        QStringList seenTypes;
        for (const auto& env : q.EuEnvelopeList) {
            if (!isBlank(env->SubmissionDesc) && !description.contains(env->SubmissionDesc, Qt::CaseInsensitive))
                description += env->SubmissionDesc + QStringLiteral(", ");
            // The raw codes are compared, ignoring case, before the table lookup. Two envelopes
            // with the same code in different case therefore show one display text.
            bool seen = false;
            for (const QString& t : seenTypes)
                if (t.compare(env->SubmissionType, Qt::CaseInsensitive) == 0)
                    seen = true;
            if (!seen) {
                seenTypes.append(env->SubmissionType);
                type += GetEUSubmissionTypeDisplay(settings, env->SubmissionType) + QStringLiteral(", ");
            }
        }
        removeTrailingSeparator(description);
        removeTrailingSeparator(type);
    } else if (region == Regions::CH) {
        type = GetFormatedSubmissionType(settings, q.SubmissionType, region);
    } else if (region == Regions::ZA || region == Regions::GC) {
        type = GetFormatedSubmissionType(settings, q.SubmissionType, region);
    } else if (region == Regions::CA) {
        type = getFormatedSubmissionType(q.SubmissionType);
        description = q.SequenceDescription;
    } else {
        // Every other region, JP included, gets only the formatted date and no type, which gives a
        // caption such as "0005 <(date)>".
        date = getFormattedSubmissionDate(q.SubmissionDate);
    }

    // A Taiwanese sequence takes its number from the older header even when 2.0 envelopes are
    // present.
    const QString& number = region == Regions::TW ? q.TWSubmInfo->SequenceNum : q.SequenceNumber;
    QString caption;
    if (!isBlank(type) || !isBlank(date)) {
        caption = number + QStringLiteral(" <");
        if (!isBlank(date)) {
            caption += QLatin1Char('(') + date + QLatin1Char(')');
            if (!isBlank(type))
                caption += QLatin1Char(' ') + type;
        } else {
            caption += type;
        }
        caption += QLatin1Char('>');
    } else {
        caption = number;
    }

    // JP discards the caption built above. It uses the document identifier when one is set;
    // otherwise it joins the application and sequence numbers with a hyphen, e.g. "12345-0001".
    if (region == Regions::JP)
        caption = q.JPHeader->DocID.isEmpty() ? q.ApplicationNumber + QLatin1Char('-') + q.SequenceNumber
                                              : q.JPHeader->DocID;

    // Only a Taiwanese 2.0 envelope gives a description; the older header has none.
    if ((region == Regions::EU || region == Regions::CA || region == Regions::ZA || region == Regions::GC ||
         region == Regions::TW) &&
        !isBlank(description))
        caption += QLatin1Char('(') + description + QLatin1Char(')');
    return caption;
}

// US, CH, GC and ZA use the first sequence's application number, which is empty when first is
// null. TW, CA and JP use the last sequence. Any other region gets an empty caption.
QString BuildApplicationCaption(const QString& region, const TSubmissionInfo* first, const TSubmissionInfo* last) {
    if (!last)
        return {};
    if (region == Regions::US || region == Regions::CH || region == Regions::GC || region == Regions::ZA)
        return first ? first->ApplicationNumber : QString();
    if (region == Regions::TW)
        return last->TWSubmInfo->ApplicationNum;
    if (region == Regions::CA)
        return last->SubmissionIdentifier;
    if (region == Regions::EU) {
        // The active substances name an EU dossier better than its procedure numbers.
        QStringList inns;
        // Example: envelopes with inns a, b and b, c give "a, b, c". Names keep the order they
        // first appear in, exact duplicates are dropped, and only the last sequence's envelopes
        // are read.
        for (const auto& env : last->EuEnvelopeList)
            for (const QString& inn : env->Inns)
                if (!inns.contains(inn))
                    inns.append(inn);
        return inns.join(QStringLiteral(", "));
    }
    if (region == Regions::JP)
        return last->JPHeader->DocID.isEmpty() ? last->ApplicationNumber : last->JPHeader->DocID;
    return {};
}
