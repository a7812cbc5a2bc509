#pragma once
// Receiving side of the reader plug-in bridge: a component that catches links inside PDF documents
// writes the target into "lumivex_quellon_plugin_path.ini" in the temporary folder and signals the
// main window, which asks DecidePluginLink what to do. The main window publishes itself in
// "lumivex_quellon_plugin_config.ini" in the same folder.

#include <QString>
#include <QtGlobal>

struct TSettings;
class TDmParse;
class TItemNodeInfo;

// The only system flavour on which the bridge acts, and the one this platform reports.
inline const QString kPluginFlavourXpIe8 = QStringLiteral("XP_IE8");
inline const QString kPluginFlavourOther = QStringLiteral("NO_XP_IE8");
QString CurrentPluginFlavour();

// The two exchange files in the temporary folder.
QString PluginConfigFileName();
QString PluginLinkFileName();
// Writes section "section" with "handle" (decimal) and "OsAndIEVersion" = flavour.
bool WritePluginConfigFile(const QString& fileName, quint64 windowHandle, const QString& flavour, QString* error);

enum class TPluginAction {
    None,                   // nothing to do
    ConfirmMissing,         // the target does not exist: question box TitleKey / MessageKey
    ShowInActiveTab,        // the active tab's viewer shows Target
    OpenWithSystem,         // hand Target to the system; box TitleKey / MessageKey when that fails
    OpenWithSystemThenShow, // hand Target to the system, then show it as ShowInActiveTab does
};

struct TPluginDecision {
    TPluginAction Action = TPluginAction::None;
    QString Target; // full path of the link target
    QString TitleKey;
    QString MessageKey;
    // ShowInActiveTab / OpenWithSystemThenShow in the same-tab setting ("0"): the active tab's
    // record is replaced by Leaf, or by a new file record for Target when Leaf is null.
    bool ReplaceTabRecord = false;
    TItemNodeInfo* Leaf = nullptr;
};

// linkFile: the link exchange file ([jump_path] path=...). flavour: the system flavour; anything
// but "XP_IE8" ignores the message. wParam: 1 when a link waits. activeTab: the record of the
// active document tab (null when none is active). parse: for finding the leaf of the target (may
// be null).
TPluginDecision DecidePluginLink(const QString& linkFile, const QString& flavour, int wParam,
                                 const TItemNodeInfo* activeTab, const QString& openDocInWhichTab,
                                 const TSettings& settings, const TDmParse* parse);
