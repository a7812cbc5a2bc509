#pragma once
// Where the Help menu and the about box lead. The web addresses come from UserSettings.xml and
// belong to whoever distributes the program; an empty one, or one at a reserved example domain, is
// no target: its command is hidden and help falls back to the pages shipped with the program.

#include <QString>
#include <QUrl>

struct TConfigItem;
struct TSettings;

// True for an http or https address whose host can be a real site: not empty, not a reserved
// name ("localhost", "example", "example.com/.net/.org" and anything under ".example", ".test",
// ".invalid", ".localhost").
bool IsReachableWebAddress(const QString& address);

struct THelpTargets {
    // Help Contents: the online help when it is chosen and reachable; else the local help file
    // when it exists; else "index.html" of the bundled help folder of the language.
    QUrl Help;
    QUrl OnlineHelp; // empty: no online help to offer
    QUrl Updates;    // the maker's site + "/updates/?ver=" + version; empty: nowhere to look
    QUrl Website;    // the about box's link; empty: no link
};

THelpTargets ResolveHelpTargets(const TConfigItem& cfg, const TSettings& settings, const QString& lang,
                                const QString& version);
