/*
 * Holds the user interface strings of the chosen language, loaded from an XML file in the
 * installation folder, and answers lookups by category, component and attribute. DmLang returns
 * the one shared instance. ChangeApplicationLanguage sets the language, reloads the strings,
 * recomputes the window title, passes it to the title handler and resets an attached country
 * filter. Settings, when present, supply the folder, the file name pattern, the common category
 * name and the language list. FormatMessage fills printf-like placeholders in loaded texts.
 */
#include "app/langmodule.h"

#include "app/folders.h"
#include "app/safefile.h"
#include "app/settings.h"
#include "app/xmlutil.h"
#include "nav/globalfilter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {
const QString kDefaultTitle = QStringLiteral("Lumivex Quellon - eCTD Viewer by Tarnwick Technologies");
}

TDmLang::TDmLang() = default;

TDmLang& DmLang() {
    // A function-local static: built on first use, and its initialization is thread-safe under
    // C++11.
    static TDmLang instance;
    return instance;
}

// The category that holds strings shared by all forms: "common" unless the settings name another.
QString TDmLang::commonCategory() const {
    if (m_settings && !m_settings->LanguageCategoryCommon.isEmpty())
        return m_settings->LanguageCategoryCommon;
    return QStringLiteral("common");
}

QString TDmLang::GetLangFileName() const {
    return GetLangFileName(ApplicationLanguage);
}

bool TDmLang::HasLanguageFile(const QString& code) const {
    return !code.isEmpty() && QFileInfo(GetLangFileName(code)).isFile();
}

// Backslashes become '/' and a '/' is appended when missing, so a folder given as "lang\" works.
// With no settings and code "de", the path is the app folder plus languages/language_de.xml.
QString TDmLang::GetLangFileName(const QString& code) const {
    QString folder = m_settings ? m_settings->LanguageFolderName : QString();
    QString pattern = m_settings ? m_settings->LanguageFileName : QString();
    if (folder.isEmpty())
        folder = QStringLiteral("languages/");
    if (pattern.isEmpty())
        pattern = QStringLiteral("language_%s.xml");
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return GetAppFolder() + folder + FormatMessage(pattern, {code});
}

// Replaces and never merges: the list is cleared first, so a missing or unparsable file leaves no
// strings and every lookup returns empty.
void TDmLang::LoadFile(const QString& fileName) {
    LangStringItems.clear();
    if (!QFile::exists(fileName))
        return;
    qx::ParseResult parsed = qx::parseFile(fileName, 0, kMaxSettingsFileBytes);
    if (!parsed.doc)
        return;
    const QString common = commonCategory();
    for (xmlNode* cat = qx::firstElementChild(qx::root(parsed.doc.get())); cat; cat = qx::nextElementSibling(cat)) {
        if (qx::name(cat) != QLatin1String("category") || !qx::hasAttr(cat, "name"))
            continue;
        const QString catName = qx::attr(cat, "name");
        // Common entries are keyed by their name attribute and have no caption or component.
        // Entries of other categories are keyed by componentname and attrname and carry the
        // category's caption for GetFormCaption.
        if (catName == common) {
            for (xmlNode* s = qx::firstElementChild(cat); s; s = qx::nextElementSibling(s))
                if (qx::hasAttr(s, "name"))
                    LangStringItems.push_back({catName, QString(), QString(), qx::attr(s, "name"), qx::text(s)});
            continue;
        }
        const QString caption = qx::attr(cat, "caption");
        for (xmlNode* s = qx::firstElementChild(cat); s; s = qx::nextElementSibling(s))
            if (qx::hasAttr(s, "componentname"))
                LangStringItems.push_back(
                    {catName, caption, qx::attr(s, "componentname"), qx::attr(s, "attrname"), qx::text(s)});
    }
}

void TDmLang::ChangeApplicationLanguage(const QString& lang) {
    if (!lang.isEmpty())
        ApplicationLanguage = lang;
    LoadFile(GetLangFileName());
    const QString title = GetCommonStr(QStringLiteral("application.title"));
    ApplicationTitle = title.isEmpty() ? kDefaultTitle : title;
    if (m_titleHandler)
        m_titleHandler(ApplicationTitle);
    // Any country filter chosen before the change is cleared and switched off.
    if (m_filter) {
        m_filter->CountryFilterStr.clear();
        m_filter->CountryFilter = false;
    }
    // Lets queued events run before returning; skipped when there is no application object.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// Matches category and key exactly with case, unlike GetFormStr, which ignores case; the first
// match wins.
QString TDmLang::GetCommonStr(const QString& key) const {
    const QString common = commonCategory();
    for (const TLangStringItem& item : LangStringItems)
        if (item.Category == common && item.AttrName == key)
            return item.Value;
    return {};
}

// Returns the caption of the first entry in the category; common entries carry an empty caption.
QString TDmLang::GetFormCaption(const QString& category) const {
    for (const TLangStringItem& item : LangStringItems)
        if (item.Category.compare(category, Qt::CaseInsensitive) == 0)
            return item.FormCaption;
    return {};
}

QString TDmLang::GetFormStr(const QString& category, const QString& componentName, const QString& attrName) const {
    for (const TLangStringItem& item : LangStringItems)
        if (item.Category.compare(category, Qt::CaseInsensitive) == 0 &&
            item.ComponentName.compare(componentName, Qt::CaseInsensitive) == 0 &&
            item.AttrName.compare(attrName, Qt::CaseInsensitive) == 0)
            return item.Value;
    return {};
}

// Unknown names fall back to "en", and unknown codes to "English", so callers always get a usable
// value.
QString TDmLang::GetLangCodeFromDisplayStr(const QString& display) const {
    if (m_settings)
        for (const TLanguageType& l : m_settings->LanguagesList)
            if (l.LanguageDisplay == display)
                return l.LanguageName;
    return QStringLiteral("en");
}

QString TDmLang::GetLangDisplayStrFromCode(const QString& code) const {
    if (m_settings)
        for (const TLanguageType& l : m_settings->LanguagesList)
            if (l.LanguageName == code)
                return l.LanguageDisplay;
    return QStringLiteral("English");
}

// A trailing '|' yields no empty last item: "en|de|" gives en and de, while "en||de" keeps its
// empty middle item. An empty string gives an empty list rather than one empty item.
QStringList SplitLangList(const QString& value) {
    QStringList parts = value.split(QLatin1Char('|'));
    if (!parts.isEmpty() && value.endsWith(QLatin1Char('|')))
        parts.removeLast();
    if (value.isEmpty())
        parts.clear();
    return parts;
}

// Only %s, %d, %u and %x are placeholders, all filled from args in order as plain text, and %%
// gives '%'. Surplus placeholders become nothing, extra args are ignored, and any other % sequence
// or a final % is kept as it is. Example: "%s of %d%%" with {"3","5"} gives "3 of 5%".
QString FormatMessage(const QString& pattern, const QStringList& args) {
    QString out;
    out.reserve(pattern.size() + 32);
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c != QLatin1Char('%') || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        const QChar f = pattern.at(i + 1);
        if (f == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
        } else if (f == QLatin1Char('s') || f == QLatin1Char('d') || f == QLatin1Char('u') || f == QLatin1Char('x')) {
            if (next < args.size())
                out += args.at(next);
            ++next;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// Falls back when the key is missing or its text is empty.
QString LangStrOr(const QString& key, const QString& fallback) {
    const QString s = DmLang().GetCommonStr(key);
    return s.isEmpty() ? fallback : s;
}
