#pragma once
// Where a document sits in a tree, kept by name so the document can be found again once the tree
// was rebuilt (a switch between the current and the cumulative view builds its nodes anew).

#include "docs/tabdocument.h"

#include <QStringList>

class TDmParse;
class TVirtualNode;
class TVirtualTree;

struct TDocumentPlace {
    TTabDocumentKey Leaf; // empty when the node shows no document
    QStringList Sections; // the sections above it, by tag and attributes
};

TDocumentPlace DocumentPlaceOf(const TDmParse& parse, const TVirtualNode* node);
// The first node of tree showing place's document, filling only the sections place names;
// nullptr when there is none or the tree hides it.
TVirtualNode* FindDocumentNode(TVirtualTree& tree, const TDmParse& parse, const TDocumentPlace& place);
