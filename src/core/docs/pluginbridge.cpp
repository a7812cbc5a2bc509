// Reader plug-in bridge: exchange files and the decision for a reported link.

#include "docs/pluginbridge.h"

#include "app/inifile.h"
#include "docs/doclinks.h"
#include "docs/doctabs.h"
#include "model/dmparse.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kLinkSection = QStringLiteral("jump_path");
const QString kLinkKey = QStringLiteral("path");

// The tab record is replaced only for the setting "0". Leaf is looked up only then and only when a
// parse is given; otherwise it stays null.
void showDecision(TPluginDecision& d, const QString& openDocInWhichTab, const TDmParse* parse) {
    d.ReplaceTabRecord = openDocInWhichTab == QLatin1String("0");
    if (d.ReplaceTabRecord && parse)
        d.Leaf = FindLeafRecordByPath(*parse, d.Target);
}

} // namespace

// Because this returns the other flavour, passing it to DecidePluginLink always yields Action
// None.
QString CurrentPluginFlavour() {
    // The plug-in exists only for one old reader on one old system; this platform is never it.
    return kPluginFlavourOther;
}

QString PluginConfigFileName() {
    return QDir::tempPath() + QStringLiteral("/lumivex_quellon_plugin_config.ini");
}

QString PluginLinkFileName() {
    return QDir::tempPath() + QStringLiteral("/lumivex_quellon_plugin_path.ini");
}

bool WritePluginConfigFile(const QString& fileName, quint64 windowHandle, const QString& flavour, QString* error) {
    TIniFile ini;
    ini.WriteString(QStringLiteral("section"), QStringLiteral("handle"), QString::number(windowHandle));
    ini.WriteString(QStringLiteral("section"), QStringLiteral("OsAndIEVersion"), flavour);
    return ini.Save(fileName, error);
}

TPluginDecision DecidePluginLink(const QString& linkFile, const QString& flavour, int wParam,
                                 const TItemNodeInfo* activeTab, const QString& openDocInWhichTab,
                                 const TSettings& settings, const TDmParse* parse) {
    TPluginDecision d;
    // Each failed check below returns the default decision: Action None with an empty Target.
    if (!QFileInfo(linkFile).isFile())
        return d;
    TIniFile ini;
    if (!ini.Load(linkFile))
        return d;
    const QString link = ini.ReadString(kLinkSection, kLinkKey, QString());
    if (link.trimmed().isEmpty())
        return d;
    // The link file is read before this test, but with any flavour other than "XP_IE8" the
    // decision is still None.
    if (flavour != kPluginFlavourXpIe8 || wParam != 1 || !activeTab)
        return d;

    const QString document = DocumentPathOf(*activeTab);
    if (document.isEmpty())
        return d;
    // The plug-in writes the link as the PDF has it: relative to the PDF's folder, or absolute.
    d.Target = QDir::isAbsolutePath(link) ? QDir::cleanPath(link)
                                          : TDmParse::GetFullPath(TDmParse::FolderOfFile(document), link);

    // A missing target stops here, before the kind of file is looked at.
    if (!QFileInfo(d.Target).isFile()) {
        d.Action = TPluginAction::ConfirmMissing;
        d.TitleKey = QStringLiteral("str.confirm");
        d.MessageKey = QStringLiteral("msg.mainunit.file.not.found");
        return d;
    }
    // Order matters: a file the program can show itself wins before the extension tests, so those
    // tests only see files that cannot be opened inside.
    if (CanBeOpenedInside(d.Target, settings)) {
        d.Action = TPluginAction::ShowInActiveTab;
        showDecision(d, openDocInWhichTab, parse);
        return d;
    }
    // Trimmed and lower-cased, so "DATA.XPT " matches ".xpt".
    const QString lower = d.Target.trimmed().toLower();
    if (lower.endsWith(QLatin1String(".xpt")) || lower.endsWith(QLatin1String(".sas"))) {
        d.Action = TPluginAction::OpenWithSystem;
        d.TitleKey = QStringLiteral("str.warning");
        d.MessageKey = QStringLiteral("msg.mainunit.file.open.xpt");
        return d;
    }
    if (lower.endsWith(QLatin1String(".doc")) || lower.endsWith(QLatin1String(".docx"))) {
        d.Action = TPluginAction::OpenWithSystem;
        d.TitleKey = QStringLiteral("str.warning");
        d.MessageKey = QStringLiteral("msg.mainunit.file.open.docx");
        return d;
    }
    // Everything else goes to the system and is also shown in the tab.
    d.Action = TPluginAction::OpenWithSystemThenShow;
    showDecision(d, openDocInWhichTab, parse);
    return d;
}
