// quellon-cli: the viewer's core without windows, for batch work and end-to-end tests.

#include "app/hugepages.h"
#include "app/folders.h"
#include "cli/commands.h"
#include "cli/filteroptions.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

// Lists the commands in table order, each name padded to 12 columns, then the global options, then
// the shared filter options.
void printHelp() {
    std::printf("%s",
                "Usage: quellon-cli [--version] [--help] <command> [arguments]\n"
                "\n"
                "Opens an eCTD dossier with the viewer's core and prints what the viewer shows.\n"
                "\n"
                "Commands:\n");
    for (const CliCommand& c : CliCommands())
        std::printf("  %-12s %s\n", c.name, c.summary);
    std::printf("%s",
                "\n"
                "Options:\n"
                "  --version    print the version and exit\n"
                "  --help       print this help and exit\n"
                "\n"
                "toc and sequences take filters; sequences also --arrange flat|nested (flat list, or\n"
                "sequences nested under the related sequences they name). 'quellon-cli COMMAND --help'\n"
                "lists a command's options.\n\n");
    std::printf("%s", kCliFilterOptionsHelp);
}

} // namespace

int main(int argc, char* argv[]) {
    RestartWithHeapOnHugePages(argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quellon-cli"));
    QCoreApplication::setApplicationVersion(GetVersionString());
    QStringList args = QCoreApplication::arguments();
    // Drops the program name so the first entry is the option or command.
    args.removeFirst();
    // No arguments shows help and exits 64, while --help or -h shows help and exits 0. Only the
    // first argument is checked, so "verify --help" reaches the command itself.
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        printHelp();
        return args.isEmpty() ? 64 : 0;
    }
    if (args.first() == QLatin1String("--version")) {
        std::printf("quellon-cli %s\n", qPrintable(GetVersionString()));
        return 0;
    }
    // The command name is removed, so the command's run function sees only its own arguments.
    const QString command = args.takeFirst();
    for (const CliCommand& c : CliCommands()) {
        if (command != QLatin1String(c.name))
            continue;
        // Without node titles and settings every command would print a plausible but wrong result.
        if (const auto refusal = CheckRequiredDataFiles(nullptr)) {
            std::fprintf(stderr, "quellon-cli: %s\n(data folder looked for: %s)\n", qPrintable(refusal->text),
                         qPrintable(GetAppFolder()));
            return 3;
        }
        return c.run(args);
    }
    // No table entry matched the name, which is an argument error like the others (64).
    std::fprintf(stderr, "quellon-cli: unknown command '%s' (see --help)\n", qPrintable(command));
    return 64;
}
