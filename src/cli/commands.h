#pragma once
// Sub-commands of quellon-cli; each lives in a file of its own and is listed in CliCommands().

#include <QStringList>
#include <vector>

struct CliCommand {
    const char* name;
    const char* summary;
    int (*run)(const QStringList& args);
};

const std::vector<CliCommand>& CliCommands();
