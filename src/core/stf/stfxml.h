#pragma once
// XML helpers shared by the study readers.

#include "app/xmlutil.h"

#include <QString>
#include <libxml/tree.h>

namespace stfxml {

// Whether a node has a child that counts as content: an element, a comment, a processing
// instruction or text that is not only white space. Indentation alone does not count.
inline bool HasContentChild(const xmlNode* node) {
    if (!node)
        return false;
    for (const xmlNode* c = node->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            if (!xmlIsBlankNode(c))
                return true;
            continue;
        }
        return true;
    }
    return false;
}

// Text written directly inside an element, trimmed. Text of child elements (the properties inside
// a file-tag) is not part of the element's own value.
inline QString OwnText(const xmlNode* element) {
    QString text;
    for (const xmlNode* c = element ? element->children : nullptr; c; c = c->next)
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE)
            text += qx::toQString(c->content);
    return text.trimmed();
}

} // namespace stfxml
