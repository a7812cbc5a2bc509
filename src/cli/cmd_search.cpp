// quellon-cli search DIR TEXT [--sections] [--include-replaced] [--modules 3,5] [--json]
// Searches the table of contents of DIR with the rules of the viewer's search dialog and lists
// the hits in the order the viewer's results pane shows them.

#include "app/config.h"
#include "app/langmodule.h"
#include "cli/commands.h"
#include "model/dmparse.h"
#include "nav/display.h"
#include "nav/globalfilter.h"
#include "nav/population.h"
#include "nav/virtualtree.h"
#include "search/searchresults.h"
#include "search/searchwalk.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace {

// Printed after "Usage: quellon-cli ", on stderr for errors and on stdout for --help.
const char* const kUsage = "search DIR TEXT [--sections] [--include-replaced] [--modules 3,5] [--json]\n"
                           "\n"
                           "  TEXT                 found anywhere in a title or file name, ignoring letter case;\n"
                           "                       blanks are part of it (\" ich\" does not find a title starting\n"
                           "                       with ICH)\n"
                           "  --sections           also match section headings\n"
                           "  --include-replaced   also match documents a later sequence replaced or deleted\n"
                           "  --modules LIST       only modules of the comma-separated numbers 1-5\n"
                           "  --json               one object per hit: title, sequence, section path, status,\n"
                           "                       path\n";

// Exit 64 marks a command-line error, as in the other commands.
int usage() {
    std::fprintf(stderr, "Usage: quellon-cli %s", kUsage);
    return 64;
}

// Each comma-separated number from 1 to 5 becomes a module key, so "3, 5" gives "m3" and "m5".
// Empty parts are skipped, but any other part, such as "0" or "x", refuses the whole value. Keys
// are appended, so a repeated --modules adds to the earlier list, and a value with no numbers
// fails because nothing was added.
bool parseModules(const QString& value, QStringList& modules) {
    for (const QString& part : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int module = part.trimmed().toInt(&ok);
        if (!ok || module < 1 || module > 5)
            return false;
        modules << QStringLiteral("m%1").arg(module);
    }
    return !modules.isEmpty();
}

void print(const QString& s) {
    // Writes UTF-8 bytes so that non-ASCII titles keep their characters.
    std::fputs(s.toUtf8().constData(), stdout);
}

} // namespace

int RunSearch(const QStringList& args) {
    TTocSearchCriteria criteria;
    QString dir;
    bool haveText = false;
    bool json = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::printf("Usage: quellon-cli %s", kUsage);
            return 0;
        } else if (a == QLatin1String("--sections")) {
            criteria.IncludeSections = true;
        } else if (a == QLatin1String("--include-replaced")) {
            criteria.IncludeReplaced = true;
        } else if (a == QLatin1String("--json")) {
            json = true;
        } else if (a == QLatin1String("--modules") || a.startsWith(QLatin1String("--modules="))) {
            const QString value = a.contains(QLatin1Char('=')) ? a.section(QLatin1Char('='), 1)
                                                               : (i + 1 < args.size() ? args.at(++i) : QString());
            if (!parseModules(value, criteria.Modules)) {
                std::fprintf(stderr, "quellon-cli: --modules takes numbers 1 to 5, such as 3,5\n");
                return usage();
            }
        } else if (a.startsWith(QLatin1String("--")) && a.size() > 2) {
            return usage();
        } else if (dir.isEmpty()) {
            dir = a;
        } else if (!haveText) {
            criteria.Text = a;
            haveText = true;
        } else {
            return usage();
        }
    }
    if (dir.isEmpty() || !haveText)
        return usage();
    // The criteria are checked before the dossier is opened, so a refused search exits 64 without
    // reading DIR.
    if (CheckTocCriteria(criteria) != TSearchRefusal::None) {
        std::fprintf(
            stderr, "quellon-cli: %s\n",
            qPrintable(LangStrOr(SearchRefusalKey(CheckTocCriteria(criteria)), QStringLiteral("empty search text"))));
        return 64;
    }
    TDmParse dm;
    TConfigItem cfg;
    TOpened opened;
    if (const int rc = openDossier(dm, cfg, dir, opened))
        return rc;
    // The region can be set only now, because it comes from the opened application.
    criteria.Region = SearchRegion(dm.ApplicationInfo.get());

    TVirtualTree toc;
    TTreePopulator populator(dm, toc, TPopulatedTree::TableOfContents, &cfg);
    populator.Attach();
    if (opened.Type == btApplication)
        populator.AddApplicationToTreeView();
    else
        populator.AddSingleSubmissionToTreeView();
    // Runs on the finished tree, before the snapshot below reads it.
    FillAllSearchNodes(toc);

    TGlobalFilter filter;
    TNodeDisplayState state;
    state.Parse = &dm;
    state.Config = &cfg;
    state.Filter = &filter;
    // While the snapshot is taken, the callback refreshes each node's leaf status through state,
    // which carries the global filter.
    const TSearchSnapshot items =
        TakeTocSnapshot(toc, criteria, dm.UserSettings, [&state](TVirtualNode* n) { RefreshLeafStatus(state, n); });
    std::vector<int> hits;
    // This cancel flag is never set, so RunTocSearch runs to the end; batches are appended in the
    // order they arrive.
    const std::atomic<bool> never{false};
    RunTocSearch(items, criteria, never,
                 [&hits](const std::vector<int>& batch) { hits.insert(hits.end(), batch.begin(), batch.end()); });

    QJsonArray array;
    for (const int index : hits) {
        // Each hit is an index into the snapshot.
        const TSearchItem& item = items[size_t(index)];
        const TSearchResultRow row = MakeTocResultRow(item, &toc);
        const QStringList sections = SearchSectionPath(item.Node);
        if (json) {
            array.append(QJsonObject{{QStringLiteral("title"), row.Title},
                                     {QStringLiteral("sequence"), row.Sequence},
                                     {QStringLiteral("section"), sections.join(QStringLiteral(" / "))},
                                     {QStringLiteral("status"), row.StatusText},
                                     {QStringLiteral("kind"),
                                      item.Type == ntSection ? QStringLiteral("section") : QStringLiteral("document")},
                                     {QStringLiteral("path"), row.Path}});
        } else {
            // Text mode prints tab-separated fields through TabField; sections get sequence and
            // title only, while leaves also get status and path.
            QString line = TabField(row.Sequence) + QLatin1Char('\t') + TabField(row.Title);
            if (item.Type == ntLeaf)
                line += QLatin1Char('\t') + TabField(row.StatusText) + QLatin1Char('\t') + TabField(row.Path);
            print(line + QLatin1Char('\n'));
        }
    }
    // JSON is printed once, as a single array, after all hits. In text mode the hit count goes to
    // stderr, so stdout holds only hit lines.
    if (json)
        print(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)));
    else
        std::fprintf(stderr, "%d hit(s)\n", int(hits.size()));
    return 0;
}
