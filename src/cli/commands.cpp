#include "cli/commands.h"

int RunInfo(const QStringList& args);
int RunLeaves(const QStringList& args);
int RunReport(const QStringList& args);
int RunSequences(const QStringList& args);
int RunSearch(const QStringList& args);
int RunStudies(const QStringList& args);
int RunToc(const QStringList& args);
int RunVerify(const QStringList& args);

const std::vector<CliCommand>& CliCommands() {
    static const std::vector<CliCommand> commands = {
        {"info", "open a dossier folder and list its sequences and warnings", RunInfo},
        {"leaves", "list every leaf of every sequence with its lifecycle status", RunLeaves},
        {"report", "write a report (chronology, tracking table, studies, ...) as HTML, text or .xlsx", RunReport},
        {"sequences", "print the sequences tree of a dossier as the viewer shows it", RunSequences},
        {"search", "find documents (and section headings) of a dossier by title or file name", RunSearch},
        {"studies", "print the study view of a dossier (outline or category view)", RunStudies},
        {"toc", "print the table of contents of a dossier in the current or cumulative view", RunToc},
        {"verify", "verify the MD5 checksums of every document and backbone of a dossier", RunVerify},
    };
    return commands;
}
