#pragma once
// Small RAII layer over libxml2 so callers never free libxml2 memory by hand.

#include <QString>
#include <QStringList>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>
#include <vector>

namespace qx {

struct DocDeleter {
    void operator()(xmlDoc* d) const noexcept { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocDeleter>;

struct XmlCharDeleter {
    void operator()(xmlChar* p) const noexcept { xmlFree(p); }
};
using XmlCharPtr = std::unique_ptr<xmlChar, XmlCharDeleter>;

// Parser options for every file we read: never touch the network, keep libxml2's
// entity-expansion limits (no XML_PARSE_HUGE), and expand internal entities while parsing so those
// limits apply to them (left in the tree, a small entity referenced many times would be expanded
// later without any limit). External entities are refused by the entity loader below.
constexpr int kSafeParseOptions = XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR | XML_PARSE_NOENT;

// Every libxml2 parser of the program loads files through one entity loader (installed before the
// first parse): the document itself only when it is a regular file; a DTD or parameter entity only
// when it is a regular file of at most kMaxDtdFileBytes where dtdLocationAllowed allows it;
// external general entities never; nothing but local files.
void installEntityLoader();
// The folders of the dossier now open, from which DTDs and their modules may be loaded. Until a
// dossier is opened (unit tests, tools) any local folder is allowed.
void setDossierFolders(const QStringList& folders);
// Whether a DTD or parameter entity at path may be loaded: it lies inside the dossier now open, the
// program's data folder, or the folder of the document that names it (documentPath, when given).
bool dtdLocationAllowed(const QString& path, const QString& documentPath = QString());
// Why the entity loader last refused a file on this thread (empty when it did not); cleared by
// the call.
QString takeLoaderRefusal();

struct ParseResult {
    DocPtr doc;
    QString error; // empty when the document loaded
};

// Reads a file without DTD loading; error holds libxml2's first message when it fails. A file
// larger than maxBytes (when not negative) is refused unread.
ParseResult parseFile(const QString& path, int extraOptions = 0, qint64 maxBytes = -1);

// The file a document was read from. libxml2 keeps a percent-escaped URL of it, which is not a
// path: a folder named "My Dossiers" becomes "My%20Dossiers", while a folder literally named
// "100%41" is kept as it is, so the URL cannot be decoded back reliably. Every reader records the
// path it opened (setDocumentPath) and every path is taken back from there (documentPath).
void setDocumentPath(xmlDoc* doc, const QString& path);
// The path recorded by setDocumentPath; for a document read otherwise, its URL decoded as well as
// it can be (the text as it is when such a file exists, else percent-decoded once).
QString documentPath(const xmlDoc* doc);
// The escaped file: URL of a path, for libxml2 (a relative path is made absolute first).
QByteArray fileUrl(const QString& path);
// A path named by a URL that libxml2 built ("file:" URLs and plain escaped paths).
QString pathFromUrl(const char* url);
// Parses a document from memory (tests, generated content).
ParseResult parseMemory(const QByteArray& data, int extraOptions = 0);

QString toQString(const xmlChar* s);
QString name(const xmlNode* node);            // element name including the prefix ("ectd:ectd")
QString localName(const xmlNode* node);       // element name without prefix
QString text(const xmlNode* node);            // concatenated text content
QString attr(const xmlNode* node, const char* attrName); // "" when absent; "xlink:href" style names accepted
bool hasAttr(const xmlNode* node, const char* attrName);
xmlNode* root(xmlDoc* doc);
xmlNode* firstElementChild(const xmlNode* node);
xmlNode* nextElementSibling(const xmlNode* node);
xmlNode* childElement(const xmlNode* node, const char* elementName); // first child element with that name
std::vector<xmlNode*> elementChildren(const xmlNode* node);
bool isElement(const xmlNode* node, const char* elementName);

// Writes the document with UTF-8 encoding to path via a temporary file and rename,
// so a crash never leaves a truncated file. Returns false and fills error on failure.
bool saveAtomically(xmlDoc* doc, const QString& path, QString* error);

} // namespace qx
