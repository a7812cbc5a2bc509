#pragma once
// The rows of the revisions window: every version of one document across the sequences, with its
// sequence, title, operation, the version it modifies and its lifecycle status.

#include "reports/listexport.h"

#include <QString>
#include <vector>

class TDmParse;
class TLeafInfo;

struct TRevisionRow {
    TLeafInfo* Leaf = nullptr; // the version the row stands for
    QString SequenceId;
    QString Title;
    QString Operation;
    QString ModifiedFile;
    QString Status;
    int StatusImage = -1; // tree image index, -1 for none
    int FileImage = -1;
};

struct TRevisionList {
    std::vector<TRevisionRow> Rows;
    // The first row shows a link instead of an ID: the "Sequence/ID" column is captioned for links.
    bool SequenceLinkCaption = false;
    int SelectedRow = -1; // the row of the document's own sequence
};

// The versions of leaf (GetLifecycleList order). region is the application's; studyDocument: the
// leaf is the one a study document links to, whose rows always show sequence and ID.
TRevisionList BuildRevisionRows(const TDmParse& parse, const TLeafInfo* leaf, const QString& region,
                                bool studyDocument = false);

// The "Status" text of a version's row, in the current language.
QString RevisionStatusText(const TDmParse& parse, const TLeafInfo& version);

// A row as a list line (caption and sub-items as the window shows them: two image columns, then
// the five text columns), for the report lists' column comparison.
TListViewData::TRow RevisionListRow(const TRevisionRow& row);

class TVirtualNode;
class TVirtualTree;

// The node of tree that shows version (the same leaf, or a leaf of the same sequence with the same
// ID), filling lazy nodes on the way as far as needed; study nodes, which read files when filled,
// are not filled. A tree without such a leaf (a study tree) gives the first study document linking
// version. nullptr when the tree has none.
TVirtualNode* FindVersionNode(TVirtualTree& tree, const TLeafInfo* version);
