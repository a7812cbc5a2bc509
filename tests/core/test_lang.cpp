#include "app/folders.h"
#include "app/langmodule.h"
#include "app/settings.h"
#include "nav/globalfilter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A private installation folder with one language file.
struct LangFixture {
    QTemporaryDir dir;
    TSettings settings;
    TDmLang lang;

    explicit LangFixture(const QByteArray& xml, const QString& code = QStringLiteral("en")) {
        QDir(dir.path()).mkpath(QStringLiteral("languages"));
        QFile f(dir.filePath(QStringLiteral("languages/language_") + code + QStringLiteral(".xml")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
        f.close();
        SetAppFolderOverride(dir.path());
        settings.LanguageCategoryCommon = QStringLiteral("common");
        settings.LanguageFolderName = QStringLiteral("languages/");
        settings.LanguageFileName = QStringLiteral("language_%s.xml");
        settings.LanguagesList = {{QStringLiteral("en"), QStringLiteral("English")},
                                  {QStringLiteral("zh-CN"), QStringLiteral("Chinese")},
                                  {QStringLiteral("de"), QStringLiteral("Deutsch")}};
        lang.SetSettings(&settings);
    }
    ~LangFixture() { SetAppFolderOverride(QString()); }
};

const QByteArray kFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<language>
  <category name="common">
    <string name="str.warning">Warning</string>
    <string name="str.warning">Second warning</string>
    <string>no name, ignored</string>
    <string name="msg.x">Opened %s of %s</string>
    <whatever name="application.title">Quellon Test Title</whatever>
  </category>
  <category caption="no name: ignored"><string componentname="lbl">x</string></category>
  <notcategory name="common"><string name="str.error">ignored</string></notcategory>
  <category name="FrmMain" caption="Main Window">
    <string componentname="lblTitle" attrname="Caption">Title label</string>
    <string componentname="lblTitle" attrname="Hint">Title hint</string>
    <string attrname="Caption">no component: ignored</string>
    <string componentname="lvList" attrname="Strings">One|Two|</string>
  </category>
</language>
)";

} // namespace

TEST(Lang, LookupCaseRules) {
    LangFixture fx(kFile);
    fx.lang.ChangeApplicationLanguage(QStringLiteral("en"));
    EXPECT_EQ(fx.lang.GetCommonStr(QStringLiteral("str.warning")), QStringLiteral("Warning")) << "first item wins";
    EXPECT_EQ(fx.lang.GetCommonStr(QStringLiteral("STR.WARNING")), QString()) << "common keys are case-sensitive";
    EXPECT_EQ(fx.lang.GetCommonStr(QStringLiteral("str.error")), QString());
    EXPECT_EQ(fx.lang.GetFormStr(QStringLiteral("frmmain"), QStringLiteral("LBLTITLE"), QStringLiteral("caption")),
              QStringLiteral("Title label"))
        << "form look-ups ignore case";
    EXPECT_EQ(fx.lang.GetFormStr(QStringLiteral("FrmMain"), QStringLiteral("lblTitle"), QStringLiteral("Hint")),
              QStringLiteral("Title hint"));
    EXPECT_EQ(fx.lang.GetFormCaption(QStringLiteral("FRMMAIN")), QStringLiteral("Main Window"));
    EXPECT_EQ(fx.lang.GetFormCaption(QStringLiteral("FrmOther")), QString());
    EXPECT_EQ(fx.lang.ApplicationTitle, QStringLiteral("Quellon Test Title"));
    // Items without their key attribute are skipped, so the file yields exactly these items.
    for (const TLangStringItem& item : fx.lang.LangStringItems) {
        EXPECT_NE(item.Value, QStringLiteral("no name, ignored"));
        EXPECT_NE(item.Value, QStringLiteral("ignored"));
        EXPECT_NE(item.Value, QStringLiteral("no component: ignored"));
        EXPECT_NE(item.Value, QStringLiteral("x"));
    }
}

TEST(Lang, MissingFileGivesEmptyTextsAndDefaultTitle) {
    LangFixture fx(kFile);
    TGlobalFilter filter;
    filter.CountryFilterStr = QStringLiteral("de");
    fx.lang.SetGlobalFilter(&filter);
    fx.lang.ChangeApplicationLanguage(QStringLiteral("fr"));
    EXPECT_EQ(fx.lang.ApplicationLanguage, QStringLiteral("fr"));
    EXPECT_TRUE(fx.lang.LangStringItems.empty());
    EXPECT_EQ(fx.lang.GetCommonStr(QStringLiteral("str.warning")), QString());
    EXPECT_EQ(fx.lang.ApplicationTitle, QStringLiteral("Lumivex Quellon - eCTD Viewer by Tarnwick Technologies"));
    EXPECT_TRUE(filter.CountryFilterStr.isEmpty()) << "a language change clears the country filter";
    // An empty code keeps the current language.
    fx.lang.ChangeApplicationLanguage(QString());
    EXPECT_EQ(fx.lang.ApplicationLanguage, QStringLiteral("fr"));
}

TEST(Lang, SplitAtBar) {
    const struct {
        const char* in;
        QStringList out;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a|b", {"a", "b"}},
        {"a|b|", {"a", "b"}},
        {"a||b", {"a", "", "b"}},
        {"|", {""}},
        {"|a", {"", "a"}},
        {"a||", {"a", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitLangList(QString::fromUtf8(c.in)), c.out) << c.in;
}

TEST(Lang, LanguageCodesAndDisplayNames) {
    LangFixture fx(kFile);
    EXPECT_EQ(fx.lang.GetLangCodeFromDisplayStr(QStringLiteral("Chinese")), QStringLiteral("zh-CN"));
    EXPECT_EQ(fx.lang.GetLangCodeFromDisplayStr(QStringLiteral("chinese")), QStringLiteral("en")) << "exact match";
    EXPECT_EQ(fx.lang.GetLangDisplayStrFromCode(QStringLiteral("de")), QStringLiteral("Deutsch"));
    EXPECT_EQ(fx.lang.GetLangDisplayStrFromCode(QStringLiteral("xx")), QStringLiteral("English"));
}

TEST(Lang, FormatMessageFillsPlaceholdersInOrder) {
    EXPECT_EQ(FormatMessage(QStringLiteral("'%s' does not exist in '%s'"), {"a.xml", "/sys/"}),
              QStringLiteral("'a.xml' does not exist in '/sys/'"));
    EXPECT_EQ(FormatMessage(QStringLiteral("%d%% of %s"), {"50", "files"}), QStringLiteral("50% of files"));
    EXPECT_EQ(FormatMessage(QStringLiteral("language_%s.xml"), {"zh-CN"}), QStringLiteral("language_zh-CN.xml"));
    EXPECT_EQ(FormatMessage(QStringLiteral("%s and %s"), {"one"}), QStringLiteral("one and "));
}

TEST(Lang, ShippedEnglishFileResolvesThroughShippedSettings) {
    SetAppFolderOverride(QStringLiteral(QUELLON_DATA_DIR));
    TSettings settings;
    LoadUserSettings(settings, GetSystemFolder() + QStringLiteral("UserSettings.xml"));
    TDmLang lang;
    lang.SetSettings(&settings);
    EXPECT_EQ(lang.GetLangFileName(), QStringLiteral(QUELLON_DATA_DIR "/languages/language_en.xml"));
    lang.ChangeApplicationLanguage(QStringLiteral("en"));
    EXPECT_FALSE(lang.GetCommonStr(QStringLiteral("str.error")).isEmpty());
    EXPECT_FALSE(lang.GetCommonStr(QStringLiteral("msg.project.warning.filenotexist")).isEmpty());
    EXPECT_GE(settings.LanguagesList.size(), 5u);
    SetAppFolderOverride(QString());
}
