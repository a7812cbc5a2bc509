#pragma once
// Small helpers the regional readers share for walking the children of an element.

#include "app/xmlutil.h"

#include <QString>
#include <cstring>
#include <libxml/tree.h>

namespace regional {

// Whether n is an element whose qualified name (prefix included) is exactly name.
inline bool isNamed(const xmlNode* n, const char* name) {
    if (!n || n->type != XML_ELEMENT_NODE || !n->name)
        return false;
    const char* local = reinterpret_cast<const char*>(n->name);
    if (n->ns && n->ns->prefix) {
        const char* prefix = reinterpret_cast<const char*>(n->ns->prefix);
        const size_t len = std::strlen(prefix);
        return std::strncmp(name, prefix, len) == 0 && name[len] == ':' && std::strcmp(name + len + 1, local) == 0;
    }
    return std::strcmp(local, name) == 0;
}

// A text node of blanks only: the document loader of the agencies' tools drops these, so they
// never count as content.
inline bool isBlankText(const xmlNode* n) {
    if (n->type != XML_TEXT_NODE && n->type != XML_CDATA_SECTION_NODE)
        return false;
    return xmlIsBlankNode(const_cast<xmlNode*>(n)) != 0;
}

// A child that carries content: anything but comments and blank text.
inline bool isSignificant(const xmlNode* n) { return n->type != XML_COMMENT_NODE && !isBlankText(n); }

// Number of significant children of n.
inline int significantChildCount(const xmlNode* n) {
    int count = 0;
    for (const xmlNode* c = n ? n->children : nullptr; c; c = c->next)
        if (isSignificant(c))
            ++count;
    return count;
}

inline QString text(const xmlNode* n) { return qx::text(n); }
inline QString attr(const xmlNode* n, const char* name) { return qx::attr(n, name); }
inline bool hasAttr(const xmlNode* n, const char* name) { return qx::hasAttr(n, name); }

} // namespace regional
