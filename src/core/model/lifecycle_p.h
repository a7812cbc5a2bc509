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
// node, taken out of its place, ready to be placed below parent: the node itself when both
// documents share their string dictionary (or have none), else a deep copy. Its namespaces resolve
// against parent's declarations, so it declares none of its own and can move freely afterwards.
xmlNode* takeFor(xmlNode* parent, xmlNode* node);
// Collects the version chains among the children of one section, links them and puts each back
// nested under its newest member (the section's own sub-sections are not entered).
void RestructureSectionChains(xmlNode* section, bool japanese);

// Text of a Japanese "property" child whose lower-cased "name" is name: the first such child, or
// the last one when lastOne is set; empty when there is none.
QString jpPropertyText(const xmlNode* docContent, const char* name, bool lastOne);

} // namespace lifecycle_detail
