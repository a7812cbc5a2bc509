// quellon-cli studies DIR [--view outline|category] [--json]
// Open DIR like the viewer, build its study view from the table of contents and the study tagging
// files, load every study and print each shown node as the tree reads, cross-reference notes
// included. Study tagging files that could not be read are listed on standard error.

#include "app/config.h"
#include "app/langmodule.h"
#include "cli/commands.h"
#include "model/dmparse.h"
#include "nav/display.h"
#include "nav/population.h"
#include "nav/virtualtree.h"
#include "reports/crossrefs.h"
#include "study/studytext.h"
#include "study/studyview.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace {

const char* const kUsage = "studies DIR [--view outline|category] [--json]";

int usage() {
    std::fprintf(stderr, "Usage: quellon-cli %s\n", kUsage);
    return 64;
}

// These are the labels of the JSON "type" field; a node type not listed is labelled "other".
const char* typeName(TNodeType t) {
    switch (t) {
    case ntApplication:
        return "application";
    case ntSubmission:
        return "sequence";
    case ntSection:
        return "section";
    case ntLeaf:
        return "leaf";
    case ntSTFCompositeSection:
        return "study";
    case ntSTFSection:
        return "tag";
    case ntSTFLeaf:
        return "document";
    case ntStudySection:
        return "study-section";
    case ntCategory:
        return "category";
    case ntCategoryDetail:
        return "category-value";
    default:
        return "other";
    }
}

// Recurses through visible children only, so a hidden node drops its whole subtree from the
// output.
QJsonObject jsonNode(const TNodeDisplayState& state, const TVirtualNode* n) {
    QJsonObject o;
    o.insert(QStringLiteral("text"), GetStudyNodeText(state, n));
    o.insert(QStringLiteral("type"), QLatin1String(typeName(n->Data().NodeType)));
    QJsonArray children;
    for (const TVirtualNode* c : n->Children())
        if (c->IsVisible())
            children.append(jsonNode(state, c));
    o.insert(QStringLiteral("children"), children);
    return o;
}

} // namespace

int RunStudies(const QStringList& args) {
    QString dir;
    bool json = false;
    // The outline is the view used when --view is not given.
    TStudyTreeKind kind = stkOutline;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::printf("Usage: quellon-cli %s\n", kUsage);
            return 0;
        } else if (a == QLatin1String("--json")) {
            json = true;
        } else if (a == QLatin1String("--view") || a.startsWith(QLatin1String("--view="))) {
            // For "--view=category", skipping the seven characters of "--view=" leaves "category";
            // for a bare "--view" this is empty and is replaced by the next argument.
            QString value = a.mid(7);
            if (a == QLatin1String("--view")) {
                if (i + 1 >= args.size())
                    return usage();
                value = args.at(++i);
            }
            if (value == QLatin1String("outline"))
                kind = stkOutline;
            else if (value == QLatin1String("category"))
                kind = stkCategory;
            else
                return usage();
        } else if (a.startsWith(QLatin1String("--")) || !dir.isEmpty()) {
            return usage();
        } else {
            dir = a;
        }
    }
    if (dir.isEmpty())
        return usage();
    TDmParse dm;
    TConfigItem cfg;
    TOpened opened;
    if (const int rc = openDossier(dm, cfg, dir, opened))
        return rc;

    // Both first builds run as on opening: the sequences tree composes the application's caption.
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

    // The outline is always built from the table of contents. The category view is built after it
    // only when asked for, and tree then refers to the view being printed.
    TStudyView view(dm, &cfg);
    view.BuildOutline(toc);
    if (kind == stkCategory)
        view.BuildCategoryView();
    TVirtualTree& tree = kind == stkCategory ? view.Category() : view.Outline();
    // Expanded before cross-references are marked, so the marking and the printing cover every
    // node.
    tree.FullExpand();
    // Marks the nodes whose files are shared with other leaves, using the dossier's region and the
    // current language; this is how the cross-reference notes enter the node texts.
    MarkCrossReferences(tree, BuildReferrencedFileList(dm, nullptr), dm.ApplicationInfo->Region, DmLang());

    TNodeDisplayState state;
    state.Parse = &dm;
    state.Config = &cfg;
    // JSON holds the visible top-level nodes as a "tree" array and adds the unreadable study
    // tagging files with a reason for each; a file without a stored reason gets the map's default
    // value.
    if (json) {
        QJsonArray roots;
        for (const TVirtualNode* n : tree.RootNode()->Children())
            if (n->IsVisible())
                roots.append(jsonNode(state, n));
        QJsonObject out;
        out.insert(QStringLiteral("view"),
                   kind == stkCategory ? QStringLiteral("category") : QStringLiteral("outline"));
        out.insert(QStringLiteral("tree"), roots);
        out.insert(QStringLiteral("unreadable"), QJsonArray::fromStringList(dm.STFFileNameList));
        QJsonObject reasons;
        for (const QString& f : dm.STFFileNameList)
            reasons.insert(f, dm.STFUnreadableReason.value(f));
        out.insert(QStringLiteral("unreadable-reasons"), reasons);
        std::fputs(QJsonDocument(out).toJson(QJsonDocument::Indented).constData(), stdout);
    } else {
        // Text mode indents each visible node by two spaces per level.
        for (const TVirtualNode* n : tree.VisibleNodes())
            std::printf("%s%s\n", QString(n->Level() * 2, QLatin1Char(' ')).toUtf8().constData(),
                        GetStudyNodeText(state, n).toUtf8().constData());
    }
    // Written in both modes on stderr, so JSON on stdout stays parseable.
    for (const QString& f : dm.STFUnreadableLines())
        std::fprintf(stderr, "unreadable study tagging file: %s\n", qPrintable(f));
    return 0;
}
