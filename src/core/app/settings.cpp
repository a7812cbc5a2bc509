/*
 * Loads the user settings XML into a TSettings, replacing every earlier value. Two static tables
 * map element names to pointers to TSettings members: one for lists filled from child elements'
 * text, one for single strings. LoadUserSettings walks the root's element children once. It sends
 * each child by name to a table entry or to one of the two pair-shaped elements, and skips any
 * other name. Parse errors go to the log and not to the caller, so a caller cannot tell a missing
 * or broken file from one that set nothing.
 */
#include "app/settings.h"

#include "app/log.h"
#include "app/safefile.h"
#include "app/xmlutil.h"

#include <QFile>
#include <QHash>

namespace {

using ListMember = TCaseInsensitiveList TSettings::*;
using TextMember = QString TSettings::*;

// Built on the first call and kept for the program's life; C++ makes that first initialisation
// thread-safe. Keys match element names exactly, case included, so "usmodulesname" is not found. A
// new list element needs one line here and a TCaseInsensitiveList member in TSettings.
const QHash<QString, ListMember>& listElements() {
    static const QHash<QString, ListMember> map = {
        {QStringLiteral("USModulesName"), &TSettings::USModulesName},
        {QStringLiteral("EUModulesName"), &TSettings::EUModulesName},
        {QStringLiteral("CHModulesName"), &TSettings::CHModulesName},
        {QStringLiteral("TWModulesName"), &TSettings::TWModulesName},
        {QStringLiteral("CAModulesName"), &TSettings::CAModulesName},
        {QStringLiteral("JPModulesName"), &TSettings::JPModulesName},
        {QStringLiteral("AUModulesName"), &TSettings::AUModulesName},
        {QStringLiteral("ZAModulesName"), &TSettings::ZAModulesName},
        {QStringLiteral("GCModulesName"), &TSettings::GCModulesName},
        {QStringLiteral("jp_subm_types"), &TSettings::JPSubmTypes},
        {QStringLiteral("jp_subm_types_disp"), &TSettings::JPSubmTypesDisp},
        {QStringLiteral("au_subm_types"), &TSettings::AUSubmTypes},
        {QStringLiteral("au_subm_types_disp"), &TSettings::AUSubmTypesDisp},
        {QStringLiteral("eu_subm_types"), &TSettings::EUSubmTypes},
        {QStringLiteral("eu_subm_types_disp"), &TSettings::EUSubmTpesDisp},
        {QStringLiteral("ch_subm_types"), &TSettings::CHSubmTypes},
        {QStringLiteral("ch_subm_types_disp"), &TSettings::CHSumbTypesDisp},
        {QStringLiteral("za_subm_types"), &TSettings::ZASubmTypes},
        {QStringLiteral("za_subm_types_disp"), &TSettings::ZASubmTypesDisp},
        {QStringLiteral("gc_subm_types"), &TSettings::GCSubmTypes},
        {QStringLiteral("gc_subm_types_disp"), &TSettings::GCSubmTypesDisp},
        {QStringLiteral("tw_subm_types"), &TSettings::TWSubmTypes},
        {QStringLiteral("tw_subm_types_disp"), &TSettings::TWSubmTpesDisp},
        {QStringLiteral("us_subm_types"), &TSettings::USSubmTypes},
        {QStringLiteral("us_subm_types_disp"), &TSettings::USSubmTpesDisp},
        {QStringLiteral("ca_subm_types"), &TSettings::CASubmTypes},
        {QStringLiteral("ca_subm_types_disp"), &TSettings::CASubmTpesDisp},
        {QStringLiteral("za_efficacy_data_type"), &TSettings::EfficacyDataType},
        {QStringLiteral("za_efficacy_data_type_disp"), &TSettings::EfficacyDTDisp},
        {QStringLiteral("au_subm_types_names"), &TSettings::AUSubmTypesNames},
        {QStringLiteral("au_subm_types_names_ex"), &TSettings::AUSubmTypesNamesEX},
        {QStringLiteral("EU_SUBMISSION_TYPE_NAMES"), &TSettings::EUSubmTypeNames},
        {QStringLiteral("EU_SUBMISSION_TYPE_VALUES_EX"), &TSettings::EUSubmTypeValueEX},
        {QStringLiteral("EU_SUBMISSION_TYPE_VALUES"), &TSettings::EUSubmTypeValue},
        {QStringLiteral("CH_SUBMISSION_TYPE_NAMES"), &TSettings::CHSubmTypeNames},
        {QStringLiteral("CH_SUBMISSION_TYPE_VALUES_EX"), &TSettings::CHSubmTypeValueEX},
        {QStringLiteral("CH_SUBMISSION_TYPE_VALUES"), &TSettings::CHSubmTypeValue},
        {QStringLiteral("PROCEDURE_TYPE_NAMES"), &TSettings::ProcedureTypeNames},
        {QStringLiteral("PROCEDURE_TYPE_VALUES"), &TSettings::ProcedureTypeValues},
        {QStringLiteral("DESTINATION_CODE_NAMES"), &TSettings::DestinationCodeNames},
        {QStringLiteral("DESTINATION_CODE_VALUES"), &TSettings::DestinationCodeValues},
        {QStringLiteral("SUBMISSION_TYPE_NAMES"), &TSettings::SubmissionTypeNames},
        {QStringLiteral("SUBMISSION_TYPE_VALUES"), &TSettings::SubmissionTypeValues},
        {QStringLiteral("TW_SUBMISSION_TYPE_NAMES"), &TSettings::TWSubmTypeNames},
        {QStringLiteral("TW_SUBMISSION_TYPE_VALUES"), &TSettings::TWSubmTypeValueEX},
        {QStringLiteral("TW_SUBMISSION_TIER_NAMES"), &TSettings::TWTierNames},
        {QStringLiteral("TW_SUBMISSION_TIER_VALUES"), &TSettings::TWTierValues},
        {QStringLiteral("TW_SUBMISSION_OBJECTIVE_NAMES"), &TSettings::TWObjectiveNames},
        {QStringLiteral("TW_SUBMISSION_OBJECTIVE_VALUES"), &TSettings::TWObjectiveValues},
        {QStringLiteral("TW_SUBMISSION_UNIT_NAMES"), &TSettings::TWSubmissionUnitNames},
        {QStringLiteral("TW_SUBMISSION_UNIT_VALUES"), &TSettings::TWSubmissionUnitValues},
        {QStringLiteral("CA_SUBMISSION_TYPE_NAMES"), &TSettings::CASubmissionTypeNames},
        {QStringLiteral("CA_SUBMISSION_TYPE_VALUES"), &TSettings::CASubmissionTypeValues},
        {QStringLiteral("Application_Types"), &TSettings::ApplicationTypes},
        {QStringLiteral("Application_Types_Disp"), &TSettings::ApplicationTypesDisp},
        {QStringLiteral("us_v3_codes"), &TSettings::USv3Codes},
        {QStringLiteral("us_v3_code_values"), &TSettings::USv3CodeValues},
        {QStringLiteral("ignored_errors_list"), &TSettings::IgnoredErrsList},
        {QStringLiteral("leaf_attributes"), &TSettings::LeafAttrList},
        {QStringLiteral("lang_codes"), &TSettings::LangCodeList},
        {QStringLiteral("lang_names"), &TSettings::LangNameList},
        {QStringLiteral("MSOfficeExtension"), &TSettings::MSOfficeExtList},
        {QStringLiteral("ImagesExtension"), &TSettings::ImagesExtList},
        {QStringLiteral("MediaExtension"), &TSettings::MediaExtList},
        {QStringLiteral("IEBrowserExtension"), &TSettings::WebBrowserExtList},
        {QStringLiteral("TextExtension"), &TSettings::TextExtList},
        {QStringLiteral("SASExtension"), &TSettings::SASExtlist},
        {QStringLiteral("CanBeOpenedFileExt"), &TSettings::CanBeOpenedFileExt},
    };
    // Returned by reference so every lookup reuses the one table instead of rebuilding it.
    return map;
}

// The same kind of lookup for single-string settings. An element with one of these names stores
// its whole text, and a repeat of the name overwrites the earlier value.
const QHash<QString, TextMember>& textElements() {
    static const QHash<QString, TextMember> map = {
        {QStringLiteral("SUBMISSION_ARCHIVE_DEFAULT_ADDRESS"), &TSettings::SubmArchiveDefaultAddress},
        {QStringLiteral("LANGUAGE_CATEGORY_COMMON"), &TSettings::LanguageCategoryCommon},
        {QStringLiteral("LANGUAGE_FOLDER_NAME"), &TSettings::LanguageFolderName},
        {QStringLiteral("LANGUAGE_FILENAME"), &TSettings::LanguageFileName},
        {QStringLiteral("Company_Website"), &TSettings::CompanyWebsite},
        {QStringLiteral("QuellonHelperURL"), &TSettings::QuellonHelperURL},
        {QStringLiteral("OnlineHelpURL"), &TSettings::OnlineHelpURL},
    };
    return map;
}

} // namespace

// Assigning a freshly constructed TSettings resets every member to its default initializer and
// empties the lists, so a reload cannot mix old and new entries.
void TSettings::Clear() { *this = TSettings(); }

void LoadUserSettings(TSettings& settings, const QString& fileName) {
    // Cleared first so that a missing or unparsable file leaves defaults and not the previous
    // load.
    settings.Clear();
    // A missing file returns quietly, with no log entry.
    if (!QFile::exists(fileName))
        return;
    // kMaxSettingsFileBytes (16 MiB) caps how much of the file is read.
    qx::ParseResult parsed = qx::parseFile(fileName, 0, kMaxSettingsFileBytes);
    if (!parsed.doc) {
        // WriteLog does nothing until a log configuration is attached, so a failure this early can
        // leave no trace.
        WriteLog(QStringLiteral("Error occured in ParseUserSettings(): ") + parsed.error);
        return;
    }
    // Only direct element children of the root are dispatched; deeper elements are read only as
    // items of those children.
    for (xmlNode* e = qx::firstElementChild(qx::root(parsed.doc.get())); e; e = qx::nextElementSibling(e)) {
        const QString n = qx::name(e);
        // The list table is checked first, so a name present in both tables would only ever fill
        // the list.
        if (auto it = listElements().constFind(n); it != listElements().constEnd()) {
            // The pointer to member picks the field from the table entry: "lang_codes" selects
            // settings.LangCodeList.
            TCaseInsensitiveList& list = settings.*(it.value());
            // Each element child adds its text as one entry, in file order. A list element that
            // appears twice appends its second set after the first instead of replacing it.
            for (xmlNode* c = qx::firstElementChild(e); c; c = qx::nextElementSibling(c))
                list.append(qx::text(c));
        } else if (auto tt = textElements().constFind(n); tt != textElements().constEnd()) {
            settings.*(tt.value()) = qx::text(e);
        } else if (n == QLatin1String("languages")) {
            // Each child gives one entry: its "name" attribute paired with its text.
            for (xmlNode* c = qx::firstElementChild(e); c; c = qx::nextElementSibling(c))
                settings.LanguagesList.push_back({qx::attr(c, "name"), qx::text(c)});
        } else if (n == QLatin1String("CH_SECTION_CHANGE_HISTORY")) {
            // Each child gives a pair built from its "from" and "to" attributes; its text is
            // ignored.
            for (xmlNode* c = qx::firstElementChild(e); c; c = qx::nextElementSibling(c))
                settings.CHeCTDSpecUniqueList.push_back({qx::attr(c, "from"), qx::attr(c, "to")});
        }
    }
}
