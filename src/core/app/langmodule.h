#pragma once
// Every user-visible text comes from a language file, looked up by key.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct TSettings;
struct TGlobalFilter;

struct TLangStringItem {
    QString Category;
    QString FormCaption;
    QString ComponentName;
    QString AttrName;
    QString Value;
};

class TDmLang final {
public:
    TDmLang();

    QString ApplicationLanguage = QStringLiteral("en");
    std::vector<TLangStringItem> LangStringItems;
    // The application title after the last language change.
    QString ApplicationTitle;

    void SetSettings(const TSettings* settings) { m_settings = settings; }
    const TSettings* Settings() const { return m_settings; }
    void SetGlobalFilter(TGlobalFilter* filter) { m_filter = filter; }
    // Called after each language change with the new title (the UI sets its window title from it).
    void SetTitleHandler(std::function<void(const QString&)> handler) { m_titleHandler = std::move(handler); }

    QString GetLangFileName() const;
    // The language file of code, and whether it is installed.
    QString GetLangFileName(const QString& code) const;
    bool HasLanguageFile(const QString& code) const;
    // Loads the file of lang (or the current language when empty).
    void ChangeApplicationLanguage(const QString& lang);
    // Reads a language file into the item list, replacing what was there.
    void LoadFile(const QString& fileName);

    QString GetCommonStr(const QString& key) const;
    QString GetFormCaption(const QString& category) const;
    QString GetFormStr(const QString& category, const QString& componentName, const QString& attrName) const;
    QString GetLangCodeFromDisplayStr(const QString& display) const;
    QString GetLangDisplayStrFromCode(const QString& code) const;

private:
    QString commonCategory() const;
    const TSettings* m_settings = nullptr;
    TGlobalFilter* m_filter = nullptr;
    std::function<void(const QString&)> m_titleHandler;
};

// The process-wide language module.
TDmLang& DmLang();

// Splits list-valued strings at "|": empty parts are kept, a trailing separator adds no empty part.
QStringList SplitLangList(const QString& value);
// Formats a message that uses printf-style "%s"/"%d" placeholders with the given arguments, in order.
QString FormatMessage(const QString& pattern, const QStringList& args);
// Common string, or fallback when the key has no text.
QString LangStrOr(const QString& key, const QString& fallback);
