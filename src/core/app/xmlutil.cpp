#include "app/xmlutil.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <cstring>
#include <libxml/globals.h>
#include <libxml/uri.h>
#include <libxml/xmlsave.h>

namespace qx {

namespace {

QString lastErrorText(xmlParserCtxt* ctxt) {
    const xmlError* err = ctxt ? xmlCtxtGetLastError(ctxt) : xmlGetLastError();
    if (!err || !err->message)
        return QStringLiteral("unknown XML error");
    QString msg = QString::fromUtf8(err->message).trimmed();
    if (err->line > 0)
        msg += QStringLiteral(" (line %1)").arg(err->line);
    return msg;
}

} // namespace

ParseResult parseFile(const QString& path, int extraOptions) {
    ParseResult r;
    if (!QFile::exists(path)) {
        r.error = QStringLiteral("file does not exist: ") + path;
        return r;
    }
    xmlParserCtxt* ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        r.error = QStringLiteral("out of memory");
        return r;
    }
    const QByteArray native = QFile::encodeName(path);
    r.doc.reset(xmlCtxtReadFile(ctxt, native.constData(), nullptr, kSafeParseOptions | extraOptions));
    if (!r.doc)
        r.error = lastErrorText(ctxt);
    else
        setDocumentPath(r.doc.get(), path);
    xmlFreeParserCtxt(ctxt);
    return r;
}

QByteArray fileUrl(const QString& path) {
    const QString absolute = QFileInfo(path).isRelative() ? QFileInfo(path).absoluteFilePath() : path;
    return QUrl::fromLocalFile(absolute).toEncoded();
}

void setDocumentPath(xmlDoc* doc, const QString& path) {
    if (!doc || path.isEmpty())
        return;
    // A file: URL with every special character escaped: libxml2 resolves DTD references against
    // it correctly, and it converts back to exactly this path.
    const QByteArray url = fileUrl(path);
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
    if (!node || node->type != XML_ELEMENT_NODE)
        return nullptr;
    const char* colon = std::strchr(attrName, ':');
    for (xmlAttr* a = node->properties; a; a = a->next) {
        const char* local = reinterpret_cast<const char*>(a->name);
        if (!colon) {
            if (!a->ns && std::strcmp(local, attrName) == 0)
                return a;
            continue;
        }
        const size_t prefixLen = size_t(colon - attrName);
        if (std::strcmp(local, colon + 1) != 0)
            continue;
        // The parser keeps unbound prefixes (a DTD-less "xlink:href") as part of the name.
        if (a->ns && a->ns->prefix && std::strlen(reinterpret_cast<const char*>(a->ns->prefix)) == prefixLen &&
            std::strncmp(reinterpret_cast<const char*>(a->ns->prefix), attrName, prefixLen) == 0)
            return a;
    }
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
    xmlDocDumpFormatMemoryEnc(doc, &mem, &size, "UTF-8", 1);
    XmlCharPtr holder(mem);
    if (!mem) {
        if (error)
            *error = QStringLiteral("cannot serialise XML document");
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.write(reinterpret_cast<const char*>(mem), size);
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace qx
