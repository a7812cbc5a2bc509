#pragma once
// Sub-commands of quellon-cli; each lives in a file of its own and is listed in CliCommands().

#include "model/dmparse.h"

#include <QStringList>
#include <vector>

struct TConfigItem;

struct CliCommand {
    const char* name;
    const char* summary;
    int (*run)(const QStringList& args);
};

const std::vector<CliCommand>& CliCommands();

// A dossier opened for a command: its folder and what it is.
struct TOpened {
    QString Folder;
    TBackboneType Type = btNone;
};

// Opens dir the way every command reads a dossier (English texts, the command's own configuration).
// Prints the reason and returns a non-zero exit code when it is missing, not an eCTD dossier, or
// no sequence of it could be read; 0 otherwise.
int openDossier(TDmParse& dm, TConfigItem& cfg, const QString& dir, TOpened& opened);

// A field of a tab-separated line: tabs, line breaks and other control characters (somebody
// else's titles and file names may hold them) become blanks, so the columns cannot shift.
QString TabField(const QString& text);
