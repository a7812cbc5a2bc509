/*
 * Wraps libxml2 for the program. It replaces the parser's external entity loader with a restricted
 * one, parses files and memory with fixed option flags, and converts between file paths and the
 * escaped file: URL stored as a document's URL. It also offers small element and attribute
 * navigation helpers and saves documents through WriteFileAtomically. The restricted loader
 * records why it refused a URL in a per-thread string: parseFile clears that string before
 * parsing, and lastErrorText takes it afterwards so the refusal is reported in place of libxml2's
 * own message. setDossierFolders sets where DTDs may also come from, besides the program folder
 * and the document's own folder.
 */
#include "app/xmlutil.h"

#include "app/folders.h"
#include "app/safefile.h"
#include "app/writetarget.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cstring>
#include <mutex>
#include <libxml/globals.h>
#include <libxml/uri.h>
#include <libxml/xmlsave.h>

namespace qx {

namespace {

// The loader libxml2 had before installEntityLoader ran; URLs the restricted loader accepts are
// passed on to it.
xmlExternalEntityLoader g_defaultLoader = nullptr;
std::mutex g_foldersLock;
// Read and written only while g_foldersLock is held.
QStringList g_dossierFolders; // each ending in "/"
// Per thread, so parsers running at the same time on different threads never see each other's
// refusal.
thread_local QString t_refusal;

// The trailing slash makes prefix tests match whole folder components: "/data/a/" is not a prefix
// of "/data/ab/x".
QString withSlash(const QString& folder) {
    QString f = QFileInfo(folder).absoluteFilePath();
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

// The local path a URL or plain name refers to; empty for another scheme (http:, ftp:, ...).
QString localPath(const char* url) {
    if (std::strncmp(url, "file:", 5) == 0)
        return pathFromUrl(url);
    const char* colon = std::strchr(url, ':');
    const char* slash = std::strchr(url, '/');
    if (colon && (!slash || colon < slash))
        return QString();
    return pathFromUrl(url);
}

xmlParserInputPtr refuse(const char* url, const QString& why) {
    t_refusal = QFile::decodeName(url) + QStringLiteral(": ") + why;
    return nullptr;
}

xmlParserInputPtr safeEntityLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
    // A null URL is turned away without recording a reason.
    if (!url)
        return nullptr;
    const QString path = localPath(url);
    if (path.isEmpty())
        return refuse(url, QStringLiteral("only local files are read"));
    // A parser made for the content of an external general entity has no input yet and is not
    // the first of its chain; the document's own parser has input_id 1, a DTD or parameter
    // entity is read while the document's input is open.
    const bool nested = ctxt && ctxt->inputNr > 0;
    // A loader call with no open input that is not the parser's first input is an external general
    // entity, and those are never loaded.
    if (ctxt && !nested && ctxt->input_id > 1)
        return refuse(url, QStringLiteral("external entities are not loaded"));
    const TFileCheck check = CheckRegularFile(path);
    if (!check.Ok)
        return refuse(url, check.Reason);
    // Only DTDs and parameter entities reach this point; they are held to a size limit and to the
    // allowed folders.
    if (nested) {
        if (check.Size > kMaxDtdFileBytes)
            return refuse(url, QStringLiteral("the file is too large for a DTD"));
        // The document being read is the first input of the parser's stack.
        const char* document = ctxt->inputTab && ctxt->inputTab[0] ? ctxt->inputTab[0]->filename : nullptr;
        if (!dtdLocationAllowed(path, document ? localPath(document) : QString()))
            return refuse(url, QStringLiteral("it lies outside the submission"));
    }
    // An accepted URL is read by libxml2's previous loader; if none was saved, nothing is loaded.
    return g_defaultLoader ? g_defaultLoader(url, id, ctxt) : nullptr;
}

// Installed before main runs, so no parser of the program can start without it.
[[maybe_unused]] const bool g_loaderInstalled = [] {
    // Because of the call_once inside, calling this again later is harmless.
    installEntityLoader();
    return true;
}();

// A loader refusal takes precedence and is consumed here, so it cannot be reported twice.
QString lastErrorText(xmlParserCtxt* ctxt) {
    if (QString refused = takeLoaderRefusal(); !refused.isEmpty())
        return refused;
    const xmlError* err = ctxt ? xmlCtxtGetLastError(ctxt) : xmlGetLastError();
    if (!err || !err->message)
        return QStringLiteral("unknown XML error");
    // The line number is appended only when libxml2 knows it (that is, when it is positive).
    QString msg = QString::fromUtf8(err->message).trimmed();
    if (err->line > 0)
        msg += QStringLiteral(" (line %1)").arg(err->line);
    return msg;
}

} // namespace

void installEntityLoader() {
    // call_once matters for more than speed: a second run would save safeEntityLoader itself as
    // the previous loader, and every accepted URL would then call back into it without end.
    static std::once_flag once;
    std::call_once(once, [] {
        g_defaultLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(safeEntityLoader);
    });
}

// Empty entries are dropped, each folder is made absolute and given a trailing slash, and the
// whole list is replaced at once.
void setDossierFolders(const QStringList& folders) {
    QStringList cleaned;
    for (const QString& f : folders)
        if (!f.isEmpty())
            cleaned.append(withSlash(f));
    std::lock_guard<std::mutex> lock(g_foldersLock);
    g_dossierFolders = cleaned;
}

bool dtdLocationAllowed(const QString& path, const QString& documentPath) {
    // A file that does not exist gives an empty canonical path, which matches no folder below.
    const QString file = QFileInfo(path).absoluteFilePath();
    // Symlinks are followed: a link inside the dossier to a file elsewhere is elsewhere.
    const QString real = QFileInfo(file).canonicalFilePath();
    const auto inside = [](const QString& p, const QString& folder) {
        return !p.isEmpty() && !folder.isEmpty() && p.startsWith(folder);
    };
    const auto canonicalFolder = [](const QString& folder) {
        const QString c = QFileInfo(folder).canonicalFilePath();
        return c.isEmpty() ? QString() : withSlash(c);
    };
    // Files in the program folder or in the document's own folder are always allowed.
    if (inside(real, canonicalFolder(GetAppFolder())))
        return true;
    if (!documentPath.isEmpty() && inside(real, canonicalFolder(QFileInfo(documentPath).absolutePath())))
        return true;
    std::lock_guard<std::mutex> lock(g_foldersLock);
    // With no dossier folders set, every location is allowed.
    if (g_dossierFolders.isEmpty())
        return true;
    // Each dossier folder is compared in canonical form when it resolves, and as given otherwise.
    for (const QString& folder : g_dossierFolders) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (inside(real, canonical.isEmpty() ? folder : withSlash(canonical)))
            return true;
    }
    return false;
}

QString takeLoaderRefusal() {
    QString r;
    // Swapping hands back the text and leaves this thread's string empty in one step.
    r.swap(t_refusal);
    return r;
}

ParseResult parseFile(const QString& path, int extraOptions, qint64 maxBytes) {
    ParseResult r;
    const TFileCheck check = CheckRegularFile(path);
    if (!check.Ok) {
        r.error = path + QStringLiteral(": ") + check.Reason;
        return r;
    }
    // A negative maxBytes means no limit. The message divides with integers: a limit of 1.5 MB is
    // shown as "1 MB".
    if (maxBytes >= 0 && check.Size > maxBytes) {
        r.error = path + QStringLiteral(": the file is larger than %1 MB").arg(maxBytes / (1024 * 1024));
        return r;
    }
    // Clears any refusal left over from an earlier parse on this thread, so a stale reason is
    // never reported for this file.
    takeLoaderRefusal();
    xmlParserCtxt* ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        r.error = QStringLiteral("out of memory");
        return r;
    }
    const QByteArray native = QFile::encodeName(path);
    // extraOptions are OR-ed onto the fixed flags, so a caller can add options but never remove
    // one.
    r.doc.reset(xmlCtxtReadFile(ctxt, native.constData(), nullptr, kSafeParseOptions | extraOptions));
    if (!r.doc)
        r.error = lastErrorText(ctxt);
    else
        setDocumentPath(r.doc.get(), path);
    xmlFreeParserCtxt(ctxt);
    return r;
}

QByteArray fileUrl(const QString& path) {
    // A relative path is made absolute first, so the URL does not depend on the current folder
    // staying the same.
    const QString absolute = QFileInfo(path).isRelative() ? QFileInfo(path).absoluteFilePath() : path;
    return QUrl::fromLocalFile(absolute).toEncoded();
}

void setDocumentPath(xmlDoc* doc, const QString& path) {
    if (!doc || path.isEmpty())
        return;
    // A file: URL with every special character escaped: libxml2 resolves DTD references against
    // it correctly, and it converts back to exactly this path.
    const QByteArray url = fileUrl(path);
    // If copying fails, the document keeps its old URL.
    xmlChar* copy = xmlStrdup(reinterpret_cast<const xmlChar*>(url.constData()));
    if (!copy)
        return;
    if (doc->URL)
        xmlFree(const_cast<xmlChar*>(doc->URL));
    doc->URL = copy;
}

QString pathFromUrl(const char* url) {
    if (!url || !*url)
        return {};
    // Plain names without '%', and names of files that exist as written, are returned unchanged;
    // otherwise they are unescaped. Example: "a%20b.xml" with no such file gives "a b.xml".
    if (std::strncmp(url, "file:", 5) == 0)
        return QUrl::fromEncoded(QByteArray(url)).toLocalFile();
    const QString asIs = QFile::decodeName(url);
    if (!std::strchr(url, '%') || QFileInfo::exists(asIs))
        return asIs;
    XmlCharPtr unescaped(reinterpret_cast<xmlChar*>(xmlURIUnescapeString(url, 0, nullptr)));
    return unescaped ? QFile::decodeName(reinterpret_cast<const char*>(unescaped.get())) : asIs;
}

QString documentPath(const xmlDoc* doc) {
    return doc ? pathFromUrl(reinterpret_cast<const char*>(doc->URL)) : QString();
}

ParseResult parseMemory(const QByteArray& data, int extraOptions) {
    ParseResult r;
    xmlParserCtxt* ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        r.error = QStringLiteral("out of memory");
        return r;
    }
    // Unlike parseFile there is no file check and no size limit; the document's URL is set to
    // "memory.xml".
    r.doc.reset(xmlCtxtReadMemory(ctxt, data.constData(), int(data.size()), "memory.xml", nullptr,
                                  kSafeParseOptions | extraOptions));
    if (!r.doc)
        r.error = lastErrorText(ctxt);
    xmlFreeParserCtxt(ctxt);
    return r;
}

QString toQString(const xmlChar* s) { return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString(); }

QString name(const xmlNode* node) {
    if (!node || !node->name)
        return {};
    // Elements in a prefixed namespace get "prefix:local"; elements in a default namespace, and
    // all other node types, give the bare name.
    if (node->type == XML_ELEMENT_NODE && node->ns && node->ns->prefix)
        return toQString(node->ns->prefix) + QLatin1Char(':') + toQString(node->name);
    return toQString(node->name);
}

QString localName(const xmlNode* node) { return node ? toQString(node->name) : QString(); }

QString text(const xmlNode* node) {
    if (!node)
        return {};
    XmlCharPtr content(xmlNodeGetContent(node));
    return toQString(content.get());
}

namespace {

// Finds an attribute by its qualified name as written in the file ("xlink:href", "xml:lang", "ID").
xmlAttr* findAttr(const xmlNode* node, const char* attrName) {
    // Attributes on anything other than an element are never found.
    if (!node || node->type != XML_ELEMENT_NODE)
        return nullptr;
    const char* colon = std::strchr(attrName, ':');
    for (xmlAttr* a = node->properties; a; a = a->next) {
        const char* local = reinterpret_cast<const char*>(a->name);
        // An unprefixed name matches only an attribute without a namespace, so "href" does not
        // find "xlink:href".
        if (!colon) {
            if (!a->ns && std::strcmp(local, attrName) == 0)
                return a;
            continue;
        }
        // Example: for "xlink:href", prefixLen is 5, and the attribute must have local name "href"
        // under a namespace whose prefix is exactly "xlink".
        const size_t prefixLen = size_t(colon - attrName);
        if (std::strcmp(local, colon + 1) != 0)
            continue;
        // The parser keeps unbound prefixes (a DTD-less "xlink:href") as part of the name.
        if (a->ns && a->ns->prefix && std::strlen(reinterpret_cast<const char*>(a->ns->prefix)) == prefixLen &&
            std::strncmp(reinterpret_cast<const char*>(a->ns->prefix), attrName, prefixLen) == 0)
            return a;
    }
    // Second pass: an attribute whose unbound prefix was kept as part of its name, such as
    // "xlink:href", is matched by its whole text.
    if (colon) {
        for (xmlAttr* a = node->properties; a; a = a->next)
            if (!a->ns && std::strcmp(reinterpret_cast<const char*>(a->name), attrName) == 0)
                return a;
    }
    return nullptr;
}

} // namespace

QString attr(const xmlNode* node, const char* attrName) {
    xmlAttr* a = findAttr(node, attrName);
    if (!a)
        return {};
    // Entity references in the value are substituted. A missing attribute and an empty one both
    // give an empty string; use hasAttr to tell them apart.
    XmlCharPtr v(xmlNodeListGetString(node->doc, a->children, 1));
    return toQString(v.get());
}

bool hasAttr(const xmlNode* node, const char* attrName) { return findAttr(node, attrName) != nullptr; }

xmlNode* root(xmlDoc* doc) { return doc ? xmlDocGetRootElement(doc) : nullptr; }

xmlNode* firstElementChild(const xmlNode* node) {
    if (!node)
        return nullptr;
    for (xmlNode* c = node->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            return c;
    return nullptr;
}

xmlNode* nextElementSibling(const xmlNode* node) {
    if (!node)
        return nullptr;
    for (xmlNode* c = node->next; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            return c;
    return nullptr;
}

// Compares the prefixed name, so an element written "ns:a" is not matched by "a".
bool isElement(const xmlNode* node, const char* elementName) {
    if (!node || node->type != XML_ELEMENT_NODE)
        return false;
    const QString n = name(node);
    return n == QLatin1String(elementName);
}

xmlNode* childElement(const xmlNode* node, const char* elementName) {
    for (xmlNode* c = firstElementChild(node); c; c = nextElementSibling(c))
        if (isElement(c, elementName))
            return c;
    return nullptr;
}

std::vector<xmlNode*> elementChildren(const xmlNode* node) {
    std::vector<xmlNode*> out;
    for (xmlNode* c = firstElementChild(node); c; c = nextElementSibling(c))
        out.push_back(c);
    return out;
}

bool saveAtomically(xmlDoc* doc, const QString& path, QString* error) {
    xmlChar* mem = nullptr;
    int size = 0;
    // The document is written as UTF-8 with indentation (format 1).
    xmlDocDumpFormatMemoryEnc(doc, &mem, &size, "UTF-8", 1);
    // The holder frees the buffer on every return path.
    XmlCharPtr holder(mem);
    if (!mem) {
        if (error)
            *error = QStringLiteral("cannot serialise XML document");
        return false;
    }
    // Goes through WriteFileAtomically, so a target inside an opened dossier is refused and the
    // old file is replaced only when the whole write succeeds.
    return WriteFileAtomically(path, QByteArray(reinterpret_cast<const char*>(mem), size), error);
}

} // namespace qx
