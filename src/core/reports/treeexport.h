#pragma once
// Exporting a branch of a navigation tree (table of contents, sequences, studies) to HTML, plain
// text or a spreadsheet. The branch is first taken out of the tree as plain rows, so the writers
// serve any tree whose texts and file locations a caller can tell.

#include "model/model.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TVirtualNode;
class TVirtualTree;

struct TTreeExportRow {
    QString Text;
    QString FileLocation; // set for a leaf that links to its document
    int Depth = 2;        // 2 for the start node's children, one more per level below
};

// A branch as the exports see it.
struct TTreeExport {
    QString AppCaption;
    // Display texts of the start node's ancestors, outermost first, without the application node;
    // only filled when the start node is a section or lies below one.
    QStringList Ancestors;
    // The start node's own text; HasOwnLine tells whether the node has a parent (a top-level
    // application node is named by the caption alone).
    QString OwnText;
    bool HasOwnLine = false;
    // The spreadsheet names the start node also when it is a view root or a sequence.
    bool OwnInSpreadsheet = false;
    std::vector<TTreeExportRow> Rows; // the visible descendants, depth first in tree order
};

using TTreeTextFn = std::function<QString(TVirtualNode*)>;

// A leaf's document for the export links: the leaf's resolved path, empty when it has none.
QString TreeExportFileOf(TVirtualNode* node);

// Takes the branch of start out of tree. Children not yet created are created first (lazily
// filled nodes); hidden nodes and loading rows are left out. False when start is null or the tree
// has no nodes.
bool BuildTreeExport(TVirtualTree& tree, TVirtualNode* start, const QString& appCaption, const TTreeTextFn& textOf,
                     TTreeExport& out, const TTreeTextFn& fileOf = TreeExportFileOf);

// The writers; each replaces the file. False with error set when it cannot be written.
bool ExportTreeToHtml(const QString& fileName, const TTreeExport& branch, QString* error = nullptr);
bool ExportTreeToText(const QString& fileName, const TTreeExport& branch, QString* error = nullptr);
bool ExportTreeToExcel(const QString& fileName, const TTreeExport& branch, QString* error = nullptr);
// The writer chosen by the name's ending (".html", ".txt", ".xlsx"); another ending writes nothing
// and gives false with an empty error.
bool ExportTreeToFile(const QString& fileName, const TTreeExport& branch, QString* error = nullptr);
