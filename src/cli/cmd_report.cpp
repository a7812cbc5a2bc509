// quellon-cli report chronology|tracking|attributes|xrefs|studies|activities|toc DIR --out FILE
// Opens DIR like the viewer and writes one report; the file's ending (.html, .txt, .xlsx) picks
// the format, as the save dialogs of the report windows do.

#include "app/config.h"
#include "app/langmodule.h"
#include "cli/commands.h"
#include "model/dmparse.h"
#include "nav/display.h"
#include "nav/population.h"
#include "nav/virtualtree.h"
#include "reports/chronology.h"
#include "reports/crossrefs.h"
#include "reports/reportlists.h"
#include "reports/trackingtable.h"
#include "reports/treeexport.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

// Printed on stderr by usage() and on stdout for --help; the endings it names for each kind are
// the ones offers() lets through.
const char* const kUsage = "Usage: quellon-cli report KIND DIR --out FILE\n"
                           "  KIND  chronology | tracking | attributes | xrefs | studies | activities | toc\n"
                           "  FILE  ending in .html, .txt or .xlsx (tracking: .htm for HTML; attributes, studies and\n"
                           "        activities: .html or .xlsx)\n";

// Wrong arguments exit with 64, which keeps them apart from the exit code 1 that fail() returns
// once the arguments were accepted.
int usage() {
    std::fputs(kUsage, stderr);
    return 64;
}

// Prints the text after the program name on stderr and returns 1, the exit code for a report that
// was asked for correctly but could not be made.
int fail(const QString& text) {
    std::fprintf(stderr, "quellon-cli: %s\n", qPrintable(text));
    return 1;
}

// The formats a report offers; another ending is refused before anything is opened.
bool offers(const QString& kind, TExportFormat format) {
    // An ending that ExportFormatOfFile does not recognise is refused for every kind.
    if (format == TExportFormat::None)
        return false;
    // These three kinds have only HTML and spreadsheet writers below, so .txt is refused for them;
    // for example "studies DIR --out s.txt" exits 1 before the dossier is read.
    if (kind == QLatin1String("attributes") || kind == QLatin1String("studies") || kind == QLatin1String("activities"))
        return format != TExportFormat::Text;
    return true;
}

// Picks the list writer from the ending again; any format other than HTML or spreadsheet falls to
// the text writer, and it is reached only after offers() has let the format through.
bool writeList(const QString& out, const TListViewData& list, const QString& title, QString* error) {
    switch (ExportFormatOfFile(out)) {
    case TExportFormat::Html:
        return ExportListViewToHtml(out, list, title, error);
    case TExportFormat::Spreadsheet:
        return ExportListViewToExcel(out, list, title, error);
    default:
        return ExportListViewToText(out, list, title, error);
    }
}

} // namespace

int RunReport(const QStringList& args) {
    QString kind, dir, out;
    // The first non-option argument becomes KIND and the second DIR; a third argument, or any
    // other "--" option, stops with the usage text. --help wins wherever it stands, even after
    // other arguments.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == QLatin1String("--out")) {
            // "--out" as the last argument has no value and is a usage error.
            if (++i >= args.size())
                return usage();
            out = args.at(i);
        } else if (a.startsWith(QLatin1String("--out="))) {
            // Six characters is the length of "--out=", so "--out=r.html" gives "r.html"; a
            // repeated --out keeps the last value.
            out = a.mid(6);
        } else if (a.startsWith(QLatin1String("--"))) {
            return usage();
        } else if (kind.isEmpty()) {
            kind = a;
        } else if (dir.isEmpty()) {
            dir = a;
        } else {
            return usage();
        }
    }
    static const QStringList kinds = {QStringLiteral("chronology"), QStringLiteral("tracking"),
                                      QStringLiteral("attributes"), QStringLiteral("xrefs"),
                                      QStringLiteral("studies"),    QStringLiteral("activities"),
                                      QStringLiteral("toc")};
    // An unknown or empty KIND, or a missing DIR or --out, gives exit 64.
    if (!kinds.contains(kind) || dir.isEmpty() || out.isEmpty())
        return usage();
    // Tracking passes a different second argument, matching its usage line, which names .htm as
    // its HTML ending.
    const TExportFormat format =
        ExportFormatOfFile(out, kind == QLatin1String("tracking") ? QStringLiteral(".htm") : QStringLiteral(".html"));
    // Checked before openDossier, so a refused ending costs no reading of DIR.
    if (!offers(kind, format))
        return fail(QStringLiteral("%1 cannot be written as %2; see --help").arg(kind, QFileInfo(out).fileName()));
    TDmParse dm;
    TConfigItem cfg;
    TOpened dossier;
    // openDossier's nonzero code is passed on unchanged as the exit code.
    if (const int rc = openDossier(dm, cfg, dir, dossier))
        return rc;
    // app refers into dm, which stays alive until the function returns.
    TApplicationInfo& app = *dm.ApplicationInfo;

    // The trees are built as on opening: the application node composes the caption the reports use.
    TVirtualTree toc, sequences;
    TTreePopulator tocPopulator(dm, toc, TPopulatedTree::TableOfContents, &cfg);
    TTreePopulator seqPopulator(dm, sequences, TPopulatedTree::Sequences, &cfg);
    tocPopulator.Attach();
    seqPopulator.Attach();
    if (dossier.Type == btApplication)
        tocPopulator.AddApplicationToTreeView();
    else
        tocPopulator.AddSingleSubmissionToTreeView();
    seqPopulator.AddSubmissionsToSequenceView();
    TNodeDisplayState state;
    state.Parse = &dm;
    state.Config = &cfg;
    // GetTOCNodeText is called on the first node to fill state.AppDisplayInfo; when the tree is
    // empty or nothing is filled in, caption falls back to app.Caption.
    if (TVirtualNode* first = toc.GetFirst())
        GetTOCNodeText(state, first);
    const QString caption = state.AppDisplayInfo.isEmpty() ? app.Caption : state.AppDisplayInfo;

    QString error;
    bool written = false;
    if (kind == QLatin1String("chronology")) {
        // Chronology is titled with app.Caption, not with the composed caption that the other
        // kinds use.
        written = ExportChronologyToFile(out, BuildChronology(app, dm.UserSettings), app.Caption, &error);
    } else if (kind == QLatin1String("tracking")) {
        // A non-empty refusal, which depends on the dossier type and the region, stops with exit 1
        // before any file is written.
        const QString refusal = TrackingTableRefusal(dossier.Type, app.Region);
        if (!refusal.isEmpty())
            return fail(LangStrOr(refusal, refusal));
        // The title is the drug names when the application has any, otherwise the composed
        // caption; this writer reports through a result struct instead of an error pointer.
        const TExportResult result = ExportTrackingTableToFile(out, BuildTrackingTable(app).List,
                                                               app.DrugNames.isEmpty() ? caption : app.DrugNames);
        written = result.Successful;
        error = result.ErrorStr;
    } else if (kind == QLatin1String("attributes")) {
        const auto groups = GroupSectionAttributes(CollectAttributeSections(app));
        // An empty grouping is reported as an error rather than written as an empty file.
        if (groups.empty())
            return fail(QStringLiteral("no section of %1 carries attributes").arg(dossier.Folder));
        // Only HTML or spreadsheet can reach this line, because offers() refused text for
        // attributes.
        written = format == TExportFormat::Html
                      ? ExportSectionAttributesToHtml(out, groups, app.Region, caption, &error)
                      : ExportSectionAttributesToExcel(out, groups, app.Region, caption, &error);
    } else if (kind == QLatin1String("xrefs")) {
        // The whole dossier's shared files, listed as the cross-references window shows them.
        std::vector<TLeafInfo*> shared = BuildReferrencedFileList(dm, nullptr);
        // With no shared files there is nothing to list, so the command exits 1 instead of writing
        // an empty file.
        if (shared.empty())
            return fail(QStringLiteral("no leaf of %1 shares its file with another leaf").arg(dossier.Folder));
        TVirtualTree tree;
        // shared is moved into the tree builder and must not be used after this line.
        BuildReferencedFilesTree(tree, dm, std::move(shared), caption, QString());
        written = writeList(out, ReferencedFilesListRows(state, tree), caption, &error);
    } else if (kind == QLatin1String("studies")) {
        const std::vector<TStudyListItem> studies = CollectStudies(dm);
        // These are pointers into studies, which is not changed afterwards, so they stay valid
        // while StudyListRows reads them.
        std::vector<const TStudyListItem*> all;
        for (const TStudyListItem& s : studies)
            all.push_back(&s);
        const TListViewData list = StudyListRows(all);
        // HTML has its own study writer, while the spreadsheet goes through the generic list
        // writer.
        written = format == TExportFormat::Html ? ExportStudyListToHtml(out, list, caption, &error)
                                                : ExportListViewToExcel(out, list, caption, &error);
    } else if (kind == QLatin1String("activities")) {
        // A single sequence is refused, so BuildReguActList only sees whole applications.
        if (dossier.Type != btApplication)
            return fail(QStringLiteral("regulatory activities need a whole application"));
        written = writeList(out, ReguActListRows(BuildReguActList(app)), caption, &error);
    } else {
        // This branch is "toc", the only kind left. Study composite sections stay collapsed while
        // the rest is expanded; children are then sorted and visibility refreshed, so the export
        // follows the tree as shown.
        toc.FullExpand(nullptr, [](const TVirtualNode* n) { return n->Data().NodeType != ntSTFCompositeSection; });
        SortChildren(state, toc, nullptr, true);
        RefreshTOCVisibility(state, toc);
        TTreeExport branch;
        // Each node's text comes from GetTOCNodeText with the same state; a false result is
        // reported as an empty table of contents.
        if (!BuildTreeExport(
                toc, toc.GetFirst(), caption, [&](TVirtualNode* n) { return GetTOCNodeText(state, n); }, branch))
            return fail(QStringLiteral("the table of contents of %1 is empty").arg(dossier.Folder));
        written = ExportTreeToFile(out, branch, &error);
    }
    // A writer that fails without an error text is reported as "nothing to write".
    if (!written)
        return fail(QStringLiteral("cannot write %1: %2")
                        .arg(out, error.isEmpty() ? QStringLiteral("nothing to write") : error));
    // On success only the output path goes to stdout, so a script can capture it.
    std::printf("%s\n", qPrintable(out));
    return 0;
}
