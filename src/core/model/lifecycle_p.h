#pragma once
// XML helpers shared by the lifecycle files; not part of the engine's interface.

#include "app/xmlutil.h"

#include <QString>
#include <libxml/tree.h>

namespace lifecycle_detail {

// An attribute without namespace, by name; nullptr when absent.
const xmlAttr* plainAttr(const xmlNode* n, const char* name);
// The attribute's value; empty for nullptr.
QString attrText(const xmlAttr* a);
// "prefix:name" when the attribute has a prefix, else its name.
QString attrQualifiedName(const xmlAttr* a);
// An element of that name without prefix.
bool isNamed(const xmlNode* n, const char* name);
// The file the node's document was loaded from.
QString docFileName(const xmlNode* n);
void setPlainAttr(xmlNode* n, const char* name, const QString& value);
// Text of the first child element of that name; empty when there is none.
QString firstChildText(const xmlNode* n, const char* childName);
bool hasChildNodes(const xmlNode* n);
void insertAsFirstChild(xmlNode* parent, xmlNode* node);
// A deep copy of node for parent's document whose namespaces resolve against parent's declarations,
// so the copy declares none of its own and can later move freely inside that document.
xmlNode* cloneFor(xmlNode* parent, xmlNode* node);
// Text of a Japanese "property" child whose lower-cased "name" is name: the first such child, or
// the last one when lastOne is set; empty when there is none.
QString jpPropertyText(const xmlNode* docContent, const char* name, bool lastOne);

} // namespace lifecycle_detail
