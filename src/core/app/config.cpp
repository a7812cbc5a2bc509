/*
 * Reads and writes the settings file, an XML document whose first "general" element under the root
 * holds one child element per setting. Loading parses the file with a size cap and fills
 * TConfigItem field by field. It optionally mirrors the module flags into a TGlobalFilter, ignores
 * unknown elements, and leaves settings that are absent as they were. A file that cannot be parsed
 * is moved aside by keepBadFile, and a message for the user is returned. Writing rebuilds
 * "general" inside the existing document, so the root's other children survive, then saves
 * atomically; read and write both go through firstGeneral, so they agree on which element counts.
 */
#include "app/config.h"

#include "app/langmodule.h"
#include "app/log.h"
#include "app/safefile.h"
#include "app/xmlutil.h"
#include "nav/globalfilter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Only the exact text "1" is true, so "true" or " 1" read as false. For lifecycles, "0" is cascade
// and any other text, empty included, is do-not-cascade.
bool asBool(const QString& s) { return s == QLatin1String("1"); }
TLifecycleModel asLifecycle(const QString& s) { return s == QLatin1String("0") ? lmCascade : lmDoNotCascade; }
QString fromBool(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

// Trims before parsing; text that is not an integer gives the fallback. For example, " 7 " gives 7
// and "abc" with fallback 1 gives 1.
int asIntOr(const QString& s, int fallback) {
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

// Integer-or-boolean text with true as the fallback ("0" false, other integers true).
bool asBoolDefTrue(const QString& s) {
    // For example, "2" is true, "0" and "FALSE" are false, and "yes" or empty text are true.
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    if (ok)
        return v != 0;
    if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return true;
}

// The settings element: the root's first "general" child, whatever comments or processing
// instructions come before it.
xmlNode* firstGeneral(xmlNode* rootNode) {
    // Returns null when the root has no "general" child at all.
    for (xmlNode* e = qx::firstElementChild(rootNode); e; e = qx::nextElementSibling(e))
        if (qx::name(e) == QLatin1String("general"))
            return e;
    return nullptr;
}

// Moves an unreadable configuration aside (one copy, the newest) and tells what happened.
QString keepBadFile(const QString& fileName, QString error) {
    // Strips a leading "fileName: " from the parser error so the message does not name the file
    // twice. For example, "/x/cfg.xml: bad tag" becomes "bad tag".
    if (error.startsWith(fileName + QStringLiteral(": ")))
        error = error.mid(fileName.size() + 2);
    const QString bad = BadConfigFileName(fileName);
    QString reason;
    // Both branches log and return a user message. When the move fails, the message names no kept
    // copy and only says that the defaults are used.
    const bool moved = KeepFileAside(fileName, &reason);
    if (!moved) {
        WriteLog(QStringLiteral("Cannot keep the unreadable settings file as ") + bad + QStringLiteral(": ") + reason);
        return FormatMessage(LangStrOr(QStringLiteral("msg.config.unreadable.not.kept"),
                                       QStringLiteral("The settings file '%s' could not be read (%s). The default "
                                                      "settings are used.")),
                             {QDir::toNativeSeparators(fileName), error});
    }
    WriteLog(QStringLiteral("Unreadable settings file kept as ") + bad);
    return FormatMessage(LangStrOr(QStringLiteral("msg.config.unreadable"),
                                   QStringLiteral("The settings file '%s' could not be read (%s). It was kept as "
                                                  "'%s' and the default settings are used.")),
                         {QDir::toNativeSeparators(fileName), error, QDir::toNativeSeparators(bad)});
}

} // namespace

QString BadConfigFileName(const QString& fileName) {
    return BadFileName(fileName);
}

// Returns an empty string both on success and when there is no file or no "general" element. It
// returns text only when the file could not be parsed and was handled by keepBadFile.
QString LoadConfigItemFromXml(TConfigItem& cfg, const QString& fileName, TGlobalFilter* filter) {
    // A dangling symlink or a missing file is simply no configuration yet.
    if (!QFileInfo(fileName).exists())
        return QString();
    // Layout whitespace is not content.
    qx::ParseResult parsed = qx::parseFile(fileName, XML_PARSE_NOBLANKS, kMaxSettingsFileBytes);
    // Either the parse produced no document or the document has no root element; both count as
    // unreadable.
    xmlNode* rootNode = parsed.doc ? qx::root(parsed.doc.get()) : nullptr;
    if (!rootNode) {
        const QString error = parsed.error.isEmpty() ? QStringLiteral("no root element") : parsed.error;
        WriteLog(QStringLiteral("Error occured in LoadConfigItemFromXml(): ") + error);
        return keepBadFile(fileName, error);
    }
    xmlNode* general = firstGeneral(rootNode);
    if (!general)
        return QString();

    // Only this field is reset before reading, so a file without "open-doc-in-which-tab" yields
    // "0" rather than the earlier value.
    cfg.OpenDocInWhichTab = QStringLiteral("0");
    // Elements are read in document order, so a repeated setting keeps its last value.
    for (xmlNode* e = qx::firstElementChild(general); e; e = qx::nextElementSibling(e)) {
        const QString n = qx::name(e);
        const QString t = qx::text(e);
        if (n == QLatin1String("home-page"))
            cfg.Homepage = t;
        else if (n == QLatin1String("show-emptysection"))
            cfg.ShowEmptySections = asBool(t);
        else if (n == QLatin1String("show-sequence"))
            cfg.ShowSequence = asBool(t);
        else if (n == QLatin1String("show-submission-date"))
            cfg.ShowSubmissionDate = asBool(t);
        else if (n == QLatin1String("show-submission-type"))
            cfg.ShowSubmissionType = asBool(t);
        else if (n == QLatin1String("submission-archive-address"))
            cfg.SubmissionArchiveAddress = t;
        else if (n == QLatin1String("submission-archive-open-in-new-window"))
            cfg.SubmissionArchiveOpenInNewWindow = asBool(t);
        else if (n == QLatin1String("submission-register-address"))
            cfg.SubmissionRegisterAddress = t;
        else if (n == QLatin1String("use-online-help"))
            cfg.UseOnlineHelp = true;
        else if (n == QLatin1String("use-local-help"))
            cfg.UseLocalHelp = asBool(t);
        else if (n == QLatin1String("app-language"))
            cfg.ApplicationLang = t;
        else if (n == QLatin1String("local-help-filename"))
            cfg.LocalHelpFileName = t;
        else if (n == QLatin1String("last-opened-path"))
            cfg.LastOpenedPath = t;
        else if (n == QLatin1String("release-number"))
            cfg.ReleaseNumber = t;
        else if (n == QLatin1String("app-file-name"))
            cfg.AppFileName = t;
        else if (n == QLatin1String("need-log"))
            cfg.NeedLog = asBool(t);
        else if (n == QLatin1String("us-lifecycle-model"))
            cfg.USLifecycleModel = asLifecycle(t);
        else if (n == QLatin1String("tw-lifecycle-model"))
            cfg.TWLifecycleModel = asLifecycle(t);
        else if (n == QLatin1String("eu-lifecycle-model"))
            cfg.EULifecycleModel = asLifecycle(t);
        else if (n == QLatin1String("ch-lifecycle-model"))
            cfg.CHLifecycleModel = asLifecycle(t);
        else if (n == QLatin1String("ca-lifecycle-model"))
            cfg.CALifecycleModel = asLifecycle(t);
        else if (n == QLatin1String("jp-lifecycle-model"))
            cfg.JPLifecycleModel = asLifecycle(t);
        else if (n == QLatin1String("last-in-process-path"))
            cfg.LastInProcessPath = t;
        else if (n == QLatin1String("my-briefcase-location"))
            cfg.MyBriefcaseLocaltion = t;
        else if (n == QLatin1String("move-my-briefcase-to-new"))
            cfg.MoveMyBriefcaseToNew = asBool(t);
        else if (n.startsWith(QLatin1String("module-")) && n.endsWith(QLatin1String("-filter")) && n.size() == 15) {
            // "module-" (7) plus a digit plus "-filter" (7) is 15 characters, so index 7 is the
            // digit. "module-3-filter" sets Module3Filter, while "module-9-filter" passes the
            // length test but fails the 1..5 range and is ignored.
            const int m = n.at(7).digitValue();
            const bool v = asBool(t);
            bool* cfgFlags[] = {&cfg.Module1Filter, &cfg.Module2Filter, &cfg.Module3Filter, &cfg.Module4Filter,
                                &cfg.Module5Filter};
            if (m >= 1 && m <= 5) {
                *cfgFlags[m - 1] = v;
                // When a filter is passed, its module flags take the same value as the
                // configuration.
                if (filter) {
                    bool* filterFlags[] = {&filter->Module1Filter, &filter->Module2Filter, &filter->Module3Filter,
                                           &filter->Module4Filter, &filter->Module5Filter};
                    *filterFlags[m - 1] = v;
                }
            }
        } else if (n == QLatin1String("open-doc-in-which-tab"))
            cfg.OpenDocInWhichTab = t;
        else if (n == QLatin1String("show-section-in-logical"))
            cfg.ShowSectionInLogical = asBoolDefTrue(t);
        else if (n == QLatin1String("order-of-leaf-type")) {
            // Texts other than "0", "1" and "2" leave the current order untouched; the same holds
            // for order-of-stf-file below.
            if (t == QLatin1String("0"))
                cfg.OrderOfLeafType = oltDefault;
            else if (t == QLatin1String("1"))
                cfg.OrderOfLeafType = oltFileName;
            else if (t == QLatin1String("2"))
                cfg.OrderOfLeafType = oltLeafTitle;
        } else if (n == QLatin1String("order-of-stf-file")) {
            if (t == QLatin1String("0"))
                cfg.OrderOfSTFFileTag = olsDefault;
            else if (t == QLatin1String("1"))
                cfg.OrderOfSTFFileTag = olsTagName;
        } else if (n == QLatin1String("reopen-applications")) {
            // The list is replaced, not merged, and holds at most kConfigReopenListMax entries,
            // taken from the first children.
            cfg.ReopenList.clear();
            // A hand-made list may be any length; the menu shows the first few only.
            for (xmlNode* r = qx::firstElementChild(e); r && cfg.ReopenList.size() < kConfigReopenListMax;
                 r = qx::nextElementSibling(r))
                cfg.ReopenList.append(qx::text(r));
        } else if (n == QLatin1String("show-warninginfo"))
            cfg.ShowWarningInfo = asBool(t);
        else if (n == QLatin1String("show-quellon-helper-setup-prompt"))
            cfg.NeedShowPluginSetupWindow = asIntOr(t, 1);
        else if (n == QLatin1String("color-sequence"))
            cfg.ColorSequence = asIntOr(t, 0);
        else if (n == QLatin1String("color-sdate"))
            cfg.ColorSDate = asIntOr(t, 0);
        else if (n == QLatin1String("color-stype"))
            cfg.ColorSType = asIntOr(t, 0);
        else if (n == QLatin1String("color-repeat-sect"))
            cfg.ColorRepeatSections = asIntOr(t, 0);
    }
    return QString();
}

// The result is that of saveAtomically, which also fills error. When no file exists yet, a
// document with a "config" root is created.
bool WriteConfigItemToXml(TConfigItem& cfg, const QString& fileName, const TGlobalFilter* filter, QString* error) {
    qx::DocPtr doc;
    // Parsing the existing file keeps every root child other than "general" as it was; only the
    // settings are rebuilt.
    if (QFileInfo(fileName).exists()) {
        qx::ParseResult parsed = qx::parseFile(fileName, XML_PARSE_NOBLANKS, kMaxSettingsFileBytes);
        doc = std::move(parsed.doc);
        // An unreadable old file is kept aside and replaced by a fresh one rather than blocking
        // every later save.
        if (!doc || !xmlDocGetRootElement(doc.get())) {
            WriteLog(QStringLiteral("Error occured in WriteConfigItemToXml(): ") + parsed.error);
            keepBadFile(fileName, parsed.error);
            doc.reset();
        }
    }
    if (!doc)
        doc.reset(xmlNewDoc(BAD_CAST "1.0"));
    xmlNode* rootNode = xmlDocGetRootElement(doc.get());
    if (!rootNode) {
        rootNode = xmlNewNode(nullptr, BAD_CAST "config");
        xmlDocSetRootElement(doc.get(), rootNode);
    }
    // The settings replace the first "general" in its place; any further one (left by an earlier
    // version that did not see past a leading comment) goes, so the file holds exactly one.
    xmlNode* oldGeneral = firstGeneral(rootNode);
    // next is read before c may be unlinked and freed, so the walk continues past a removed node.
    for (xmlNode* c = rootNode->children; c;) {
        xmlNode* next = c->next;
        if (c != oldGeneral && c->type == XML_ELEMENT_NODE && qx::name(c) == QLatin1String("general")) {
            xmlUnlinkNode(c);
            xmlFreeNode(c);
        }
        c = next;
    }
    // Copying the filter's module flags into cfg first makes cfg and the saved file agree on them.
    if (filter) {
        cfg.Module1Filter = filter->Module1Filter;
        cfg.Module2Filter = filter->Module2Filter;
        cfg.Module3Filter = filter->Module3Filter;
        cfg.Module4Filter = filter->Module4Filter;
        cfg.Module5Filter = filter->Module5Filter;
    }
    xmlNode* general = xmlNewNode(nullptr, BAD_CAST "general");
    // The new "general" takes the old one's place. Without an old one it goes before the first
    // element, so leading comments stay ahead of it; with no elements it is appended.
    if (oldGeneral) {
        xmlReplaceNode(oldGeneral, general);
        xmlFreeNode(oldGeneral);
    } else if (xmlNode* firstElement = qx::firstElementChild(rootNode)) {
        xmlAddPrevSibling(firstElement, general);
    } else {
        xmlAddChild(rootNode, general);
    }
    // Creates one child of "general" and adds the value's UTF-8 bytes as text content.
    auto add = [&](const char* elementName, const QString& value) {
        xmlNode* e = xmlNewChild(general, nullptr, BAD_CAST elementName, nullptr);
        const QByteArray utf8 = value.toUtf8();
        xmlNodeAddContentLen(e, BAD_CAST utf8.constData(), int(utf8.size()));
        return e;
    };
    auto lm = [](TLifecycleModel m) { return QString::number(int(m)); };
    add("home-page", cfg.Homepage);
    add("show-emptysection", fromBool(cfg.ShowEmptySections));
    add("show-sequence", fromBool(cfg.ShowSequence));
    add("show-submission-date", fromBool(cfg.ShowSubmissionDate));
    add("show-submission-type", fromBool(cfg.ShowSubmissionType));
    add("submission-archive-address", cfg.SubmissionArchiveAddress);
    add("submission-archive-open-in-new-window", fromBool(cfg.SubmissionArchiveOpenInNewWindow));
    add("submission-register-address", cfg.SubmissionRegisterAddress);
    add("use-online-help", QStringLiteral("1"));
    add("use-local-help", fromBool(cfg.UseLocalHelp));
    add("app-language", cfg.ApplicationLang);
    add("local-help-filename", cfg.LocalHelpFileName);
    add("last-opened-path", cfg.LastOpenedPath);
    add("release-number", cfg.ReleaseNumber);
    add("app-file-name", cfg.AppFileName);
    add("need-log", fromBool(cfg.NeedLog));
    add("us-lifecycle-model", lm(cfg.USLifecycleModel));
    add("tw-lifecycle-model", lm(cfg.TWLifecycleModel));
    add("eu-lifecycle-model", lm(cfg.EULifecycleModel));
    add("ch-lifecycle-model", lm(cfg.CHLifecycleModel));
    add("ca-lifecycle-model", lm(cfg.CALifecycleModel));
    add("jp-lifecycle-model", lm(cfg.JPLifecycleModel));
    add("last-in-process-path", cfg.LastInProcessPath);
    add("my-briefcase-location", cfg.MyBriefcaseLocaltion);
    add("move-my-briefcase-to-new", fromBool(cfg.MoveMyBriefcaseToNew));
    add("module-1-filter", fromBool(cfg.Module1Filter));
    add("module-2-filter", fromBool(cfg.Module2Filter));
    add("module-3-filter", fromBool(cfg.Module3Filter));
    add("module-4-filter", fromBool(cfg.Module4Filter));
    add("module-5-filter", fromBool(cfg.Module5Filter));
    add("open-doc-in-which-tab", cfg.OpenDocInWhichTab);
    add("show-section-in-logical", fromBool(cfg.ShowSectionInLogical));
    add("order-of-leaf-type", QString::number(int(cfg.OrderOfLeafType)));
    add("order-of-stf-file", QString::number(int(cfg.OrderOfSTFFileTag)));
    // Created empty, then given one "reopen" child per path, cut at kConfigReopenListMax like the
    // reader.
    xmlNode* reopen = add("reopen-applications", QString());
    for (const QString& path : cfg.ReopenList.mid(0, kConfigReopenListMax)) {
        const QByteArray utf8 = path.toUtf8();
        xmlNode* r = xmlNewChild(reopen, nullptr, BAD_CAST "reopen", nullptr);
        xmlNodeAddContentLen(r, BAD_CAST utf8.constData(), int(utf8.size()));
    }
    add("show-warninginfo", fromBool(cfg.ShowWarningInfo));
    add("show-quellon-helper-setup-prompt", QString::number(cfg.NeedShowPluginSetupWindow));
    add("color-sequence", QString::number(cfg.ColorSequence));
    add("color-sdate", QString::number(cfg.ColorSDate));
    add("color-stype", QString::number(cfg.ColorSType));
    add("color-repeat-sect", QString::number(cfg.ColorRepeatSections));
    // Writing is atomic, so a failed save leaves the previous settings file in place.
    return qx::saveAtomically(doc.get(), fileName, error);
}
