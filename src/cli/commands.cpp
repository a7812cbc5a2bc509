/*
 * Holds the command table that main dispatches on by name, the shared dossier opener that commands
 * call before reading a dossier, and the sanitizer for fields of tab-separated output. openDossier
 * sets the language texts and the configuration on the parse object before it opens the folder, so
 * the messages and the configuration are in place for the open.
 */
#include "cli/commands.h"

#include "app/config.h"
#include "app/langmodule.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

int RunInfo(const QStringList& args);
int RunLeaves(const QStringList& args);
int RunReport(const QStringList& args);
int RunSequences(const QStringList& args);
int RunSearch(const QStringList& args);
int RunStudies(const QStringList& args);
int RunToc(const QStringList& args);
int RunVerify(const QStringList& args);

// The table is built once, on the first call. Its order is the order of the --help listing, and
// main picks an entry by comparing its name with the first argument.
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

// Returns 2 when dir is not a folder, 1 when the folder is neither an application nor a
// submission, and 1 when no sequence could be read. dm.Config keeps a pointer to cfg, so cfg has
// to stay alive while dm uses it.
int openDossier(TDmParse& dm, TConfigItem& cfg, const QString& dir, TOpened& opened) {
    if (!QFileInfo(dir).isDir()) {
        std::fprintf(stderr, "quellon-cli: folder not found: %s\n", qPrintable(dir));
        return 2;
    }
    opened.Folder = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    // Language settings and English texts are set before OpenDossier, so texts produced during the
    // open are English.
    DmLang().SetSettings(&dm.UserSettings);
    DmLang().ChangeApplicationLanguage(QStringLiteral("en"));
    dm.Config = &cfg;
    opened.Type = dm.OpenDossier(opened.Folder);
    if (opened.Type != btApplication && opened.Type != btSubmission) {
        std::fprintf(stderr, "quellon-cli: no eCTD sequence found in %s\n", qPrintable(opened.Folder));
        return 1;
    }
    if (dm.ApplicationInfo->GetSubmissionCount() == 0) {
        std::fprintf(stderr, "quellon-cli: no sequence of %s could be read\n", qPrintable(opened.Folder));
        return 1;
    }
    return 0;
}

// Replaces each control character (tab, CR and LF are all Other_Control) and each Unicode line or
// paragraph separator with a blank, one for one, so the length stays the same. For example, "a\tb"
// becomes "a b".
QString TabField(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return out;
}
