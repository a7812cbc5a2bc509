/*
 * Turns a branch of a virtual tree into flat rows and writes them as HTML, plain text or a
 * spreadsheet. BuildTreeExport must run first. It resets the TTreeExport, records the caption, the
 * ancestor texts and the start node's own line, and collectChildren walks the branch depth first,
 * creating lazily loaded children on the way. The writers read only the TTreeExport and never
 * touch the tree, and ExportTreeToFile chooses among them by the file name. The textOf and fileOf
 * callbacks decide what each node reads as and which rows link to a file.
 */
#include "reports/treeexport.h"

#include "nav/virtualtree.h"
#include "reports/listexport.h"

#include <QUrl>

namespace {

// Tree texts are the dossier's own: markup in a title stays text.
QString escaped(const QString& text) {
    return HtmlText(text);
}

// Children are created before iterating, so branches the user never expanded are still exported. A
// skipped hidden or placeholder child takes its whole subtree with it, because the recursion only
// descends into kept children. Depth grows by one per level: the start's children are 2 and
// grandchildren are 3.
void collectChildren(TVirtualTree& tree, TVirtualNode* node, int depth, const TTreeTextFn& textOf,
                     const TTreeTextFn& fileOf, std::vector<TTreeExportRow>& rows) {
    if (node->HasUnloadedChildren())
        tree.InitChildren(node);
    for (TVirtualNode* child : node->Children()) {
        if (!child->IsVisible() || child->IsLoadingPlaceholder() || child->Data().NodeType == ntTempLoading)
            continue;
        rows.push_back({textOf(child), fileOf(child), depth});
        collectChildren(tree, child, depth + 1, textOf, fileOf, rows);
    }
}

} // namespace

// Only the three leaf node types can link. Any other node, or a leaf without LeafInfo, yields an
// empty location and so an unlinked row.
QString TreeExportFileOf(TVirtualNode* node) {
    const TItemNodeInfo& data = node->Data();
    if (data.NodeType != ntLeaf && data.NodeType != ntStudyLeaf && data.NodeType != ntSTFLeaf)
        return {};
    return data.LeafInfo ? data.LeafInfo->url : QString();
}

bool BuildTreeExport(TVirtualTree& tree, TVirtualNode* start, const QString& appCaption, const TTreeTextFn& textOf,
                     TTreeExport& out, const TTreeTextFn& fileOf) {
    // The reset comes first, so a false return leaves an empty export rather than an earlier
    // branch.
    out = TTreeExport();
    if (!start || tree.TotalCount() == 0)
        return false;
    out.AppCaption = appCaption;
    const TNodeType type = start->Data().NodeType;
    // This test relies on the enum order placing section types at or after ntSection. Walking
    // upward and prepending gives outermost first. For example, parents P1 (nearest) then P2 (just
    // under the root) are visited in that order and stored as [P2, P1].
    if (type >= ntSection) {
        for (TVirtualNode* a = start->Parent(); a && a != tree.RootNode(); a = a->Parent())
            if (a->Data().NodeType != ntApplication)
                out.Ancestors.prepend(textOf(a));
    }
    out.OwnText = textOf(start);
    // A node directly under the root has no own line; its caption alone names it.
    out.HasOwnLine = start->Parent() && start->Parent() != tree.RootNode();
    out.OwnInSpreadsheet = type >= ntSection || type == ntCurrent || type == ntSubmission;
    // Rows start at depth 2 because h1 is reserved for the caption, the ancestors and the start
    // node.
    collectChildren(tree, start, 2, textOf, fileOf, out.Rows);
    return true;
}

bool ExportTreeToHtml(const QString& fileName, const TTreeExport& branch, QString* error) {
    QStringList lines = {QStringLiteral("<html>"),
                         QStringLiteral("<head>"),
                         QStringLiteral("<title>"),
                         escaped(branch.AppCaption),
                         QStringLiteral("</title>"),
                         QStringLiteral("<style type=\"text/css\">"),
                         QStringLiteral("h1 {font-size: 100%;font-style:normal;}")};
    // The heading styles indent 5mm per level below h1: h2 is indented 5mm, h3 10mm, and so on up
    // to h9 at 40mm.
    for (int n = 2; n <= 9; ++n)
        lines << QStringLiteral("h%1 {text-indent: %2mm;font-size: 100%;font-style:normal;}").arg(n).arg(5 * (n - 1));
    lines << QStringLiteral("body {font-family: sans-serif;font-size: 100%;font-style:normal;}")
          << QStringLiteral("</style>") << QStringLiteral("</head>") << QStringLiteral("<body>")
          << QStringLiteral("<h1>") + escaped(branch.AppCaption) + QStringLiteral("</h1>");
    for (const QString& ancestor : branch.Ancestors)
        lines << QStringLiteral("<div><h1>") << escaped(ancestor) << QStringLiteral("</h1></div>");
    if (branch.HasOwnLine)
        lines << QStringLiteral("<div>") << QStringLiteral("<h1>") + escaped(branch.OwnText) + QStringLiteral("</h1>")
              << QStringLiteral("</div>");
    for (const TTreeExportRow& row : branch.Rows) {
        const QString tag = QStringLiteral("h%1").arg(row.Depth);
        // A linked row keeps the h tag of its depth at any depth. The href is the local file URL,
        // fully percent-encoded and then escaped for the attribute.
        if (!row.FileLocation.isEmpty()) {
            const QString href = QUrl::fromLocalFile(row.FileLocation).toString(QUrl::FullyEncoded);
            lines << QStringLiteral("<div><%1><a href=\"%2\">%3</a></%1></div>")
                         .arg(tag, escaped(href), escaped(row.Text));
            continue;
        }
        // An unlinked row deeper than 6 is written as a bold paragraph rather than a heading and
        // indented in em by its depth. For example, depth 7 gives text-indent:7em with p and
        // strong tags.
        const bool deep = row.Depth > 6;
        lines << QStringLiteral("<div style=\"text-indent:%1em;\">").arg(row.Depth)
              << (deep ? QStringLiteral("<p><strong>") : QStringLiteral("<%1>").arg(tag)) << escaped(row.Text)
              << (deep ? QStringLiteral("</strong></p>") : QStringLiteral("</%1>").arg(tag))
              << QStringLiteral("</div>");
    }
    lines << QStringLiteral("</body>") << QStringLiteral("</html>");
    return WriteExportLines(fileName, lines, error);
}

// Text output ignores Depth, so every row is written flush left, one line per node.
bool ExportTreeToText(const QString& fileName, const TTreeExport& branch, QString* error) {
    QStringList lines = {QString(), OneLineText(branch.AppCaption), QString()};
    for (const QString& ancestor : branch.Ancestors)
        lines << OneLineText(ancestor);
    if (branch.HasOwnLine)
        lines << OneLineText(branch.OwnText);
    for (const TTreeExportRow& row : branch.Rows)
        lines << OneLineText(row.Text);
    lines << QString();
    return WriteExportLines(fileName, lines, error);
}

// The spreadsheet uses a single column. It uses OwnInSpreadsheet instead of HasOwnLine, so the
// start node can be named in the sheet even when the text and HTML writers leave it out, or the
// reverse.
bool ExportTreeToExcel(const QString& fileName, const TTreeExport& branch, QString* error) {
    std::vector<QStringList> cells = {{branch.AppCaption}};
    for (const QString& ancestor : branch.Ancestors)
        cells.push_back({ancestor});
    if (branch.OwnInSpreadsheet)
        cells.push_back({branch.OwnText});
    for (const TTreeExportRow& row : branch.Rows)
        cells.push_back({row.Text});
    return WriteSpreadsheet(fileName, cells, error);
}

bool ExportTreeToFile(const QString& fileName, const TTreeExport& branch, QString* error) {
    // The error is cleared first, so an unknown ending returns false with an empty error.
    if (error)
        error->clear();
    switch (ExportFormatOfFile(fileName)) {
    case TExportFormat::Html:
        return ExportTreeToHtml(fileName, branch, error);
    case TExportFormat::Text:
        return ExportTreeToText(fileName, branch, error);
    case TExportFormat::Spreadsheet:
        return ExportTreeToExcel(fileName, branch, error);
    case TExportFormat::None:
        break;
    }
    return false;
}
