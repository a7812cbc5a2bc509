/*
 * Declares the container for the program's vocabulary and the loader that fills it. TSettings
 * holds many case-insensitive string lists (names, display texts and code values for each region),
 * the language entries, two lists of spec-name pairs, and a few folder names, file names and URLs.
 * LoadUserSettings fills a TSettings from the file it is given.
 */
#pragma once
// The program's fixed vocabulary, read once from system/UserSettings.xml.

#include <QString>
#include <QStringList>
#include <vector>

// Ordered list of strings whose position look-ups ignore letter case.
class TCaseInsensitiveList : public QStringList {
public:
    // A linear scan that returns the first position whose text equals s when letter case is
    // ignored, or -1 when nothing matches; if the list holds duplicates, the first one wins.
    // Example: for {"Alpha","beta"}, IndexOf("BETA") gives 1 and IndexOf("gamma") gives -1.
    qsizetype IndexOf(const QString& s) const {
        for (qsizetype i = 0; i < size(); ++i)
            if (at(i).compare(s, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
};

// One entry of LanguagesList: a language code paired with the text shown for it.
struct TLanguageType {
    QString LanguageName;    // language code, "en", "zh-CN"
    QString LanguageDisplay; // shown in the options dialog
};

// One entry of CHeCTDSpecUniqueList, holding two spec names side by side.
struct TeCTDSpec {
    QString preVerSpecName;
    QString currVerSpecName;
};

// A plain aggregate with no logic of its own apart from Clear. Every list is a
// TCaseInsensitiveList, so a position found with IndexOf ignores case.
struct TSettings {
    TCaseInsensitiveList USModulesName, EUModulesName, CHModulesName, TWModulesName, CAModulesName, JPModulesName,
        AUModulesName, ZAModulesName, GCModulesName;
    TCaseInsensitiveList JPSubmTypes, JPSubmTypesDisp, AUSubmTypes, AUSubmTypesDisp, EUSubmTypes, EUSubmTpesDisp,
        CHSubmTypes, CHSumbTypesDisp, ZASubmTypes, ZASubmTypesDisp, GCSubmTypes, GCSubmTypesDisp, TWSubmTypes,
        TWSubmTpesDisp, USSubmTypes, USSubmTpesDisp, CASubmTypes, CASubmTpesDisp;
    TCaseInsensitiveList EfficacyDataType, EfficacyDTDisp;
    TCaseInsensitiveList AUSubmTypesNames, AUSubmTypesNamesEX;
    TCaseInsensitiveList EUSubmTypeNames, EUSubmTypeValueEX, EUSubmTypeValue;
    TCaseInsensitiveList CHSubmTypeNames, CHSubmTypeValueEX, CHSubmTypeValue;
    TCaseInsensitiveList ProcedureTypeNames, ProcedureTypeValues;
    TCaseInsensitiveList DestinationCodeNames, DestinationCodeValues;
    TCaseInsensitiveList SubmissionTypeNames, SubmissionTypeValues;
    TCaseInsensitiveList TWSubmTypeNames, TWSubmTypeValueEX;
    // Code lists of the Taiwanese 2.0 envelope: submission type tiers, objective, submission unit.
    TCaseInsensitiveList TWTierNames, TWTierValues, TWObjectiveNames, TWObjectiveValues, TWSubmissionUnitNames,
        TWSubmissionUnitValues;
    TCaseInsensitiveList CASubmissionTypeNames, CASubmissionTypeValues;
    TCaseInsensitiveList ApplicationTypes, ApplicationTypesDisp;
    TCaseInsensitiveList USv3Codes, USv3CodeValues; // US regional 3.3 codes and what they stand for
    TCaseInsensitiveList IgnoredErrsList, LeafAttrList, LangCodeList, LangNameList;
    TCaseInsensitiveList MSOfficeExtList, ImagesExtList, MediaExtList, WebBrowserExtList, TextExtList, SASExtlist,
        CanBeOpenedFileExt;
    // Kept in vector order, which is the order in which entries were added.
    std::vector<TLanguageType> LanguagesList;
    std::vector<TeCTDSpec> CHeCTDSpecUniqueList;
    QString SubmArchiveDefaultAddress;
    QString LanguageCategoryCommon;
    QString LanguageFolderName;
    QString LanguageFileName;
    QString CompanyWebsite;
    QString QuellonHelperURL;
    QString OnlineHelpURL;

    void Clear();
};

// Reads fileName and stores what it finds in settings.
void LoadUserSettings(TSettings& settings, const QString& fileName);
