// quellon-cli toc DIR [--view current|cumulative] [--json] [--all] [filters]
// quellon-cli sequences DIR [--arrange flat|nested] [--json] [filters]
// Open DIR like the viewer, build the table-of-contents or sequences tree, expand everything and
// print each node as the tree shows it; leaves carry their lifecycle status code. Filters hide
// nodes through the viewer's filter passes (cli/filteroptions.h).

#include "app/config.h"
#include "app/langmodule.h"
#include "cli/commands.h"
#include "cli/filteroptions.h"
#include "model/dmparse.h"
#include "nav/display.h"
#include "nav/filters.h"
#include "nav/globalfilter.h"
#include "nav/population.h"
#include "nav/sequencearrange.h"
#include "nav/virtualtree.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>
#include <functional>

namespace {

// Indexes the names by the enum's numeric value, so the table must list the TNodeType values in
// declaration order; a value outside the 25 entries prints "unknown".
const char* nodeTypeName(TNodeType t) {
    static const char* const names[] = {
        "ntApplication",    "ntCurrent",        "ntSubmission",       "ntSection",      "ntLeaf",
        "ntPhysicsFolder",  "ntPhysicsFile",    "ntTempLoading",      "ntSTFRoot",      "ntSTFCompositeSection",
        "ntSTFSection",     "ntSTFLeaf",        "ntStudySection",     "ntStudyLeaf",    "ntCategory",
        "ntCategoryDetail", "ntAnnotation",     "ntAnnotationSearch", "ntPhysicalNeES", "ntReferedFile",
        "ntNeeSSubmission", "ntReferedSection", "ntNodeExtension",    "ntMetaData",     "ntMetadataRoot"};
    const int i = int(t);
    return i >= 0 && i < int(sizeof(names) / sizeof(names[0])) ? names[i] : "unknown";
}

// Writes UTF-8 bytes so that non-ASCII node texts keep their characters.
void print(const QString& s) {
    std::fputs(s.toUtf8().constData(), stdout);
}

// Shown in the tree: the node and all its ancestors are visible. Collapsed nodes still count, so
// a study node's loading row is listed under it.
bool isShown(const TVirtualNode* n) {
    for (; n; n = n->Parent())
        if (!n->IsVisible())
            return false;
    return true;
}

// Json selects printJson over printText; All also lists nodes that are not shown and marks them as
// hidden.
struct TPrintOptions {
    bool Json = false;
    bool All = false;
};

using TTextFn = std::function<QString(TVirtualNode*)>;

// Walks every node in tree order and indents two spaces per level, so a level-2 leaf with status 3
// prints as four spaces, its text and "  [status 3]". Leaves without LeafInfo get no status, and
// nodes that are not shown appear only with All, tagged "[hidden]".
void printText(TVirtualTree& tree, const TTextFn& text, const TPrintOptions& opt) {
    for (TVirtualNode* n : tree.Nodes()) {
        const bool shown = isShown(n);
        if (!shown && !opt.All)
            continue;
        QString line = QString(n->Level() * 2, QLatin1Char(' ')) + text(n);
        if (n->Data().NodeType == ntLeaf && n->Data().LeafInfo)
            line += QStringLiteral("  [status %1]").arg(int(n->Data().LeafInfo->Status));
        if (!shown)
            line += QStringLiteral("  [hidden]");
        print(line + QLatin1Char('\n'));
    }
}

// JSON text of a string, quotes included.
QString jsonString(const QString& text) {
    // Serialising a one-element array makes QJsonDocument do the escaping. For the text ab the
    // bytes are ["ab"], and mid(1, size - 2) drops the brackets to leave "ab" with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Written by hand so the keys keep a reading order: text, type, status, visible, children.
void writeJsonNode(QString& out, TVirtualNode* n, const TTextFn& text, const TPrintOptions& opt, int depth) {
    // pad indents the braces and inner indents the keys. Children are written at depth + 2 because
    // they sit inside the "children" array, one level deeper than the keys.
    const QString pad(depth * 2, QLatin1Char(' '));
    const QString inner((depth + 1) * 2, QLatin1Char(' '));
    const TItemNodeInfo& r = n->Data();
    out += pad + QStringLiteral("{\n");
    out += inner + QStringLiteral("\"text\": ") + jsonString(text(n)) + QStringLiteral(",\n");
    out += inner + QStringLiteral("\"type\": \"") + QLatin1String(nodeTypeName(r.NodeType)) + QStringLiteral("\",\n");
    // status is a number only for leaves with LeafInfo, and JSON null for every other node.
    out += inner + QStringLiteral("\"status\": ") +
           (r.NodeType == ntLeaf && r.LeafInfo ? QString::number(int(r.LeafInfo->Status)) : QStringLiteral("null")) +
           QStringLiteral(",\n");
    // visible follows isShown, which also checks the ancestors, so with All a node under a hidden
    // parent reads false.
    out += inner + QStringLiteral("\"visible\": ") + (isShown(n) ? QStringLiteral("true") : QStringLiteral("false")) +
           QStringLiteral(",\n");
    std::vector<TVirtualNode*> children;
    // Children are filtered as in the text listing; without All, a node that is not shown is left
    // out together with all its descendants.
    for (TVirtualNode* c : n->Children())
        if (opt.All || isShown(c))
            children.push_back(c);
    if (children.empty()) {
        out += inner + QStringLiteral("\"children\": []\n");
    } else {
        out += inner + QStringLiteral("\"children\": [\n");
        for (size_t i = 0; i < children.size(); ++i) {
            writeJsonNode(out, children[i], text, opt, depth + 2);
            // A comma follows every child but the last, which keeps the JSON valid.
            out += i + 1 < children.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
        }
        out += inner + QStringLiteral("]\n");
    }
    out += pad + QLatin1Char('}');
}

void printJson(TVirtualTree& tree, const TTextFn& text, const TPrintOptions& opt) {
    std::vector<TVirtualNode*> roots;
    for (TVirtualNode* n : tree.RootNode()->Children())
        if (opt.All || isShown(n))
            roots.push_back(n);
    QString out;
    // The trees hold one application node; it is printed alone.
    if (roots.size() == 1) {
        writeJsonNode(out, roots.front(), text, opt, 0);
    } else {
        // With several roots, or none, an array is written instead and holds them at depth 1; no
        // root at all yields "[\n]".
        out += QStringLiteral("[\n");
        for (size_t i = 0; i < roots.size(); ++i) {
            writeJsonNode(out, roots[i], text, opt, 1);
            out += i + 1 < roots.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
        }
        out += QLatin1Char(']');
    }
    print(out + QLatin1Char('\n'));
}

// Expands every node except the studies of the sequences tree, whose content is the study view's.
void expandAll(TVirtualTree& tree) {
    tree.FullExpand(nullptr, [](const TVirtualNode* n) { return n->Data().NodeType != ntSTFCompositeSection; });
}

// Painting brings the status of every shown leaf up to date; leaves below hidden nodes are never
// painted, so their status is computed here for the listing.
void refreshUnpaintedStatuses(const TNodeDisplayState& state, TVirtualTree& tree) {
    // Only leaves still marked kLeafStatusNotComputed are refreshed, so statuses already set by
    // painting or filtering are kept.
    for (TVirtualNode* n : tree.Nodes())
        if (n->Data().NodeType == ntLeaf && n->Data().LeafInfo && n->Data().LeafInfo->Status == kLeafStatusNotComputed)
            RefreshLeafStatus(state, n);
}

// Reads "--name VALUE" or "--name=VALUE" at args[i], moving i past a separate value.
enum class TOptionValue { NotThisOption, Missing, Found };
// "--view=cumulative" gives "cumulative", and a bare "--view" at the end of args is Missing.
// "--viewer" is NotThisOption, because only "--view=" counts as the joined form.
TOptionValue optionValue(const QStringList& args, int& i, const QString& name, QString* value) {
    const QString& a = args.at(i);
    if (a == name) {
        if (i + 1 >= args.size())
            return TOptionValue::Missing;
        *value = args.at(++i);
        return TOptionValue::Found;
    }
    if (!a.startsWith(name + QLatin1Char('=')))
        return TOptionValue::NotThisOption;
    *value = a.mid(name.size() + 1);
    return TOptionValue::Found;
}

// Both usage() and help() append the shared filter-option help; usage goes to stderr with exit 64,
// help to stdout with exit 0.
int usage(const char* text) {
    std::fprintf(stderr, "Usage: quellon-cli %s\n\n%s", text, kCliFilterOptionsHelp);
    return 64;
}

// Help asked for: the usage on standard output.
int help(const char* text) {
    std::printf("Usage: quellon-cli %s\n\n%s", text, kCliFilterOptionsHelp);
    return 0;
}

// Runs the filter passes over tree the way the viewer does, repainting with the display rules.
void runFilters(TDmParse& dm, TConfigItem& cfg, TGlobalFilter& filter, const TNodeDisplayState& state,
                TVirtualTree& tree, TFilterTreeKind kind, const TCliFilterOptions& options) {
    // Only the slot that matches kind gets the tree; the other slot is null.
    TTreeFilters filters(dm, filter, &cfg);
    filters.SetTrees(kind == fkTableOfContents ? &tree : nullptr, kind == fkSequences ? &tree : nullptr);
    // Filters expand with the same rule as expandAll, leaving study composite sections collapsed.
    filters.ExpandForFilter = [](TVirtualTree& t, TVirtualNode* node) {
        t.FullExpand(node, [](const TVirtualNode* n) { return n->Data().NodeType != ntSTFCompositeSection; });
    };
    // Repainting picks the visibility pass for the tree's kind, so the filter results reach
    // IsVisible, which isShown reads.
    filters.Repaint = [&state](TVirtualTree& t, TFilterTreeKind k) {
        if (k == fkTableOfContents)
            RefreshTOCVisibility(state, t);
        else
            RefreshSVVisibility(state, t);
    };
    ApplyCliFilters(filters, dm, options);
}

} // namespace

// Exits 64 for command-line errors, with openDossier's code when the dossier fails to open, and 0
// after printing.
int RunToc(const QStringList& args) {
    static const char* const kUsage = "toc DIR [--view current|cumulative] [--json] [--all] [filters]";
    QString dir;
    TPrintOptions opt;
    TCliFilterOptions filterOptions;
    TTOCViewType view = vtCurrentView;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        QString error;
        QString value;
        // Filter options are tried first at every position, so they take precedence over the names
        // below. A negative result carries an error message, and a positive one means the argument
        // belonged to the filters.
        const int taken = ParseCliFilterOption(args, i, filterOptions, error);
        if (taken < 0) {
            std::fprintf(stderr, "quellon-cli: %s\n", qPrintable(error));
            return usage(kUsage);
        }
        if (taken > 0)
            continue;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            return help(kUsage);
        } else if (a == QLatin1String("--json")) {
            opt.Json = true;
        } else if (a == QLatin1String("--all")) {
            opt.All = true;
        } else if (const auto found = optionValue(args, i, QStringLiteral("--view"), &value);
                   found != TOptionValue::NotThisOption) {
            // optionValue may already have moved i past a separate value; Missing means --view was
            // the last argument.
            if (found == TOptionValue::Missing)
                return usage(kUsage);
            if (value == QLatin1String("current"))
                view = vtCurrentView;
            else if (value == QLatin1String("cumulative"))
                view = vtCumulativeView;
            else
                return usage(kUsage);
        } else if (a.startsWith(QLatin1String("--")) || !dir.isEmpty()) {
            return usage(kUsage);
        } else {
            dir = a;
        }
    }
    if (dir.isEmpty())
        return usage(kUsage);

    TDmParse dm;
    TConfigItem cfg;
    TOpened opened;
    if (const int rc = openDossier(dm, cfg, dir, opened))
        return rc;

    // Both trees are built, as on opening: the sequences tree composes the application's caption.
    TVirtualTree toc;
    TVirtualTree sequences;
    TTreePopulator tocPopulator(dm, toc, TPopulatedTree::TableOfContents, &cfg);
    TTreePopulator seqPopulator(dm, sequences, TPopulatedTree::Sequences, &cfg);
    tocPopulator.Attach();
    seqPopulator.Attach();
    if (opened.Type == btApplication)
        tocPopulator.AddApplicationToTreeView();
    else
        tocPopulator.AddSingleSubmissionToTreeView();
    seqPopulator.AddSubmissionsToSequenceView();

    TGlobalFilter filter;
    TNodeDisplayState state;
    state.Parse = &dm;
    state.Config = &cfg;
    state.Filter = &filter;
    // The chosen view, current or cumulative, goes into the display state and so shapes both node
    // text and visibility.
    state.TOCViewType = view;

    // Expanding, sorting and refreshing visibility come before the filters, so the filter passes
    // see the whole sorted tree with its display visibility.
    expandAll(toc);
    SortChildren(state, toc, nullptr, true);
    RefreshTOCVisibility(state, toc);
    if (filterOptions.Any())
        runFilters(dm, cfg, filter, state, toc, fkTableOfContents, filterOptions);
    // Runs last, so unpainted leaves, including those hidden by filters and listed with --all,
    // still show a computed status.
    refreshUnpaintedStatuses(state, toc);

    // The lambda captures state by reference, so the text reflects its final settings.
    const TTextFn text = [&](TVirtualNode* n) { return GetTOCNodeText(state, n); };
    if (opt.Json)
        printJson(toc, text, opt);
    else
        printText(toc, text, opt);
    return 0;
}

int RunSequences(const QStringList& args) {
    // The usage names no --all, and opt.All is never set in this function, so this listing holds
    // only shown nodes.
    static const char* const kUsage = "sequences DIR [--arrange flat|nested] [--json] [filters]";
    QString dir;
    TPrintOptions opt;
    TCliFilterOptions filterOptions;
    bool nested = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        QString error;
        QString value;
        const int taken = ParseCliFilterOption(args, i, filterOptions, error);
        if (taken < 0) {
            std::fprintf(stderr, "quellon-cli: %s\n", qPrintable(error));
            return usage(kUsage);
        }
        if (taken > 0)
            continue;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            return help(kUsage);
        } else if (a == QLatin1String("--json")) {
            opt.Json = true;
        } else if (const auto found = optionValue(args, i, QStringLiteral("--arrange"), &value);
                   found != TOptionValue::NotThisOption) {
            if (found == TOptionValue::Missing)
                return usage(kUsage);
            if (value == QLatin1String("nested"))
                nested = true;
            else if (value == QLatin1String("flat"))
                nested = false;
            else
                return usage(kUsage);
        } else if (a.startsWith(QLatin1String("--")) || !dir.isEmpty()) {
            return usage(kUsage);
        } else {
            dir = a;
        }
    }
    if (dir.isEmpty())
        return usage(kUsage);

    TDmParse dm;
    TConfigItem cfg;
    TOpened opened;
    if (const int rc = openDossier(dm, cfg, dir, opened))
        return rc;

    TVirtualTree sequences;
    // Only the sequences tree is built here, and state.TOCViewType below is set to vtSequenceView
    // for its display rules.
    TTreePopulator populator(dm, sequences, TPopulatedTree::Sequences, &cfg);
    populator.Attach();
    populator.AddSubmissionsToSequenceView();

    TGlobalFilter filter;
    TNodeDisplayState state;
    state.Parse = &dm;
    state.Config = &cfg;
    state.Filter = &filter;
    state.TOCViewType = vtSequenceView;

    // A single sequence has nothing to arrange.
    if (nested && opened.Type == btApplication) {
        // Nesting rearranges the sequences tree in place before expansion. While it works, the
        // arranger switches state.IsBuildingHierarchical through the callback, and its loading
        // rows read the language's loading string followed by "...".
        TSequenceArranger arranger(sequences, *dm.ApplicationInfo);
        arranger.SetBuildingHierarchical = [&state](bool building) { state.IsBuildingHierarchical = building; };
        arranger.LoadingText = DmLang().GetCommonStr(QStringLiteral("str.loading")) + QStringLiteral("...");
        arranger.Nest();
    }
    // Expanded after nesting so the nested rows are opened too; visibility is then refreshed with
    // the sequence-view rules before filtering.
    expandAll(sequences);
    RefreshSVVisibility(state, sequences);
    if (filterOptions.Any())
        runFilters(dm, cfg, filter, state, sequences, fkSequences, filterOptions);
    // As for the table of contents, statuses left uncomputed are filled in after filtering.
    refreshUnpaintedStatuses(state, sequences);

    const TTextFn text = [&](TVirtualNode* n) { return GetSVNodeText(state, n); };
    if (opt.Json)
        printJson(sequences, text, opt);
    else
        printText(sequences, text, opt);
    return 0;
}
