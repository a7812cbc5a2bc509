#include "cli/commands.h"

int RunInfo(const QStringList& args);

const std::vector<CliCommand>& CliCommands() {
    static const std::vector<CliCommand> commands = {
        {"info", "open a dossier folder and list its sequences and warnings", RunInfo},
    };
    return commands;
}
