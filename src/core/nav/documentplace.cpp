/*
 * Records where a document leaf sits in a virtual tree and later finds a node showing the same
 * document, possibly in a rebuilt tree. DocumentPlaceOf keeps the leaf's tab document key and
 * walks up from the node to collect the names of the sections above it. FindDocumentNode walks
 * down from the root and fills children only under sections whose names were recorded, so the
 * search stays on the document's old path and leaves the rest of the tree unfilled.
 */
#include "nav/documentplace.h"

#include "model/dmparse.h"
#include "nav/virtualtree.h"

namespace {

// The name is the tag followed by each property as "|name=value", so sections sharing a tag but
// differing in attributes get different names; tag m1 with property a=1 gives "m1|a=1".
QString sectionName(const TSectionInfo& section) {
    QString name = section.TagName;
    for (const TPropertyValueObject& p : section.PropertyValueObjectList)
        name += QLatin1Char('|') + p.PropertyName + QLatin1Char('=') + p.Value;
    return name;
}

bool sameDocument(const TTabDocumentKey& a, const TTabDocumentKey& b) {
    return a.Sequence == b.Sequence && a.LeafID == b.LeafID && a.Url == b.Url;
}

bool shownWithAncestors(const TVirtualTree& tree, const TVirtualNode* node) {
    for (; node && node != tree.RootNode(); node = node->Parent())
        if (!node->IsVisible())
            return false;
    return true;
}

TVirtualNode* findBelow(TVirtualTree& tree, const TDmParse& parse, const TDocumentPlace& place, TVirtualNode* parent) {
    tree.InitChildren(parent);
    // The loop walks a copy of the child list, so it does not depend on the live list while deeper
    // calls fill nodes.
    for (TVirtualNode* child : std::vector<TVirtualNode*>(parent->Children())) {
        const TItemNodeInfo& r = child->Data();
        // A leaf matches only when sequence, leaf ID and URL all agree and neither it nor any
        // ancestor below the root is hidden; a hidden match is passed over and the search goes on.
        if ((r.NodeType == ntLeaf || r.NodeType == ntSTFLeaf) && sameDocument(TabDocumentKeyOf(parse, r), place.Leaf) &&
            shownWithAncestors(tree, child))
            return child;
        // Sections off the document's way stay unfilled; study files are filled only by opening them.
        if (r.NodeType == ntSection && (!r.SectionInfo || !place.Sections.contains(sectionName(*r.SectionInfo))))
            continue;
        if (r.NodeType == ntSTFCompositeSection)
            continue;
        if (TVirtualNode* found = findBelow(tree, parse, place, child))
            return found;
    }
    return nullptr;
}

} // namespace

TDocumentPlace DocumentPlaceOf(const TDmParse& parse, const TVirtualNode* node) {
    TDocumentPlace place;
    if (!node)
        return place;
    place.Leaf = TabDocumentKeyOf(parse, node->Data());
    if (!place.Leaf.IsSet())
        return place;
    // Names are added from the nearest section outward; the order does not matter because
    // findBelow only tests whether a name is in the list.
    for (const TVirtualNode* p = node->Parent(); p; p = p->Parent())
        if (p->Data().NodeType == ntSection && p->Data().SectionInfo)
            place.Sections << sectionName(*p->Data().SectionInfo);
    return place;
}

TVirtualNode* FindDocumentNode(TVirtualTree& tree, const TDmParse& parse, const TDocumentPlace& place) {
    // A place without a document key, such as one taken from a null node, never matches.
    if (!place.Leaf.IsSet())
        return nullptr;
    return findBelow(tree, parse, place, tree.RootNode());
}
