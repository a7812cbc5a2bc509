#pragma once
// Envelopes read through a mapping file instead of hand-written code: every field of an envelope
// class has an XPath expression in the region's mapping file (XPath/XPATH_<REGION>.ini), so a new
// element vocabulary needs a new mapping file only.
//
// Mapping file: one INI section per class, named as the class; one key per field, named as the
// field. String and string-list fields hold an expression; object-list fields hold the element
// class, "(", the expression and ")"; nested objects are filled from their own section.

#include "app/inifile.h"
#include "regional/fieldtable.h"

#include <QString>
#include <libxml/tree.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

struct TCHEnvelope;
struct TGCEnvelope;
struct TZAEnvelope;
class TSubmissionInfo;

// An expression that libxml2 refuses or that does not select nodes.
class TXPathError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Nodes (elements, attributes, text) selected by expression from context, in document order.
// Namespace nodes are left out: libxml2 only lends them for the evaluation. Throws TXPathError.
std::vector<xmlNode*> SelectXPathNodes(xmlNode* context, const QString& expression);
// Texts of the nodes selected by expression, namespace nodes included. Throws TXPathError.
QStringList SelectXPathTexts(xmlNode* context, const QString& expression);
// Text of a node: an element's text content, an attribute's value, a namespace's name.
QString XPathNodeText(const xmlNode* node);

// The mapping file of a region (installation folder + XPath/XPATH_<REGION>.ini); empty for
// regions without one.
QString XPathMappingFileName(const QString& region);
// The loaded mapping file, or nothing when the file does not exist.
std::optional<TIniFile> LoadXPathMapping(const QString& fileName);

// Fills object (of class cls) from element through the mapping, field by field in table order.
// The element is copied into a document of its own first, so expressions see it as the root.
// Throws TXPathError.
void FillObjectFromXPathMapping(void* object, const TClassInfo& cls, const TIniFile& mapping, xmlNode* element);
// Returns object, or nullptr when the mapping file does not exist. Throws TXPathError.
template <class T>
T* FillObjectFromXPathIni(T* object, const QString& mappingFile, xmlNode* element) {
    std::optional<TIniFile> mapping = LoadXPathMapping(mappingFile);
    if (!mapping)
        return nullptr;
    FillObjectFromXPathMapping(object, ClassInfoOf<T>(), *mapping, element);
    return object;
}

// One envelope read through the mapping. Throws TXPathError.
std::unique_ptr<TCHEnvelope> ReadCHEnvelope(xmlNode* element, const QString& backboneDtdVersion,
                                            const TIniFile& mapping);
std::unique_ptr<TGCEnvelope> ReadGCEnvelope(xmlNode* element, const QString& backboneDtdVersion,
                                            const TIniFile& mapping);
std::unique_ptr<TZAEnvelope> ReadZAEnvelope(xmlNode* element, const QString& backboneDtdVersion,
                                            const TIniFile& mapping);

// The Parse*Envelope(s) functions of regionalreaders.h read with the installed mapping files;
// these take the mapping file explicitly.
void ParseCHEnvelopesWith(xmlNode* container, TSubmissionInfo* submission, const QString& mappingFile);
void ParseGCEnvelopesWith(xmlNode* container, TSubmissionInfo* submission, const QString& mappingFile);
void ParseZAEnvelopeWith(xmlNode* envelope, TSubmissionInfo* submission, const QString& mappingFile);
