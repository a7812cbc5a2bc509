// Parsing the backbones of one sequence (see backboneload_p.h).

#include "model/backboneload_p.h"

#include <QFile>
#include <QFileInfo>
#include <libxml/parserInternals.h>
#include <libxml/uri.h>
#include <libxml/valid.h>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

struct TErrorCollector {
    QString FirstFatal;
    QStringList Validity;
};

QString formatError(const xmlError* err) {
    QString msg = QString::fromUtf8(err->message ? err->message : "unknown XML error").trimmed();
    if (err->line > 0)
        msg += QStringLiteral(" (line %1)").arg(err->line);
    return msg;
}

void collectError(void* userData, xmlErrorPtr err) {
    auto* ctxt = static_cast<xmlParserCtxt*>(userData);
    if (!ctxt || !err || err->level < XML_ERR_ERROR)
        return;
    auto* collector = static_cast<TErrorCollector*>(ctxt->_private);
    if (!collector)
        return;
    if (err->domain == XML_FROM_VALID || err->domain == XML_FROM_DTD) {
        // A file with thousands of validity errors is reported by its first ones.
        if (collector->Validity.size() < 50)
            collector->Validity.append(formatError(err));
    } else if (collector->FirstFatal.isEmpty()) {
        collector->FirstFatal = formatError(err);
    }
}

struct CtxtDeleter {
    void operator()(xmlParserCtxt* c) const noexcept { xmlFreeParserCtxt(c); }
};

} // namespace

// ---- cached DTDs ----

namespace {

void collectStructured(void* userData, xmlErrorPtr err) {
    auto* collector = static_cast<TErrorCollector*>(userData);
    if (!collector || !err || err->level < XML_ERR_ERROR)
        return;
    if (collector->Validity.size() < 50)
        collector->Validity.append(formatError(err));
}

// Sends libxml2's errors of this thread to a collector while alive.
class TErrorCapture {
public:
    explicit TErrorCapture(TErrorCollector* collector)
        : m_oldHandler(xmlStructuredError), m_oldContext(xmlStructuredErrorContext) {
        xmlSetStructuredErrorFunc(collector, collectStructured);
    }
    ~TErrorCapture() { xmlSetStructuredErrorFunc(m_oldContext, m_oldHandler); }
    TErrorCapture(const TErrorCapture&) = delete;
    TErrorCapture& operator=(const TErrorCapture&) = delete;

private:
    xmlStructuredErrorFunc m_oldHandler;
    void* m_oldContext;
};

const char kNoDtd[] = "Validation failed: no DTD found !";

} // namespace

struct TDtdCache::TEntry {
    xmlDoc* Owner = nullptr; // the document the DTD was read into; owns it
    xmlDtd* Dtd = nullptr;
};

struct TDtdCache::TImpl {
    std::mutex Lock;
    std::unordered_map<std::string, TEntry> Entries;

    // The DTD of a local file, read with network access off; nullptr when it cannot be read.
    xmlDtd* Get(const std::string& path, const xmlChar* externalId, TErrorCollector& collector) {
        auto it = Entries.find(path);
        if (it != Entries.end())
            return it->second.Dtd;
        TEntry entry;
        std::unique_ptr<xmlParserCtxt, CtxtDeleter> ctxt(xmlNewParserCtxt());
        if (ctxt) {
            ctxt->_private = &collector;
            ctxt->sax->serror = collectError;
            // DTDLOAD makes the parser follow the external parameter entities (modules) of the DTD.
            xmlCtxtUseOptions(ctxt.get(), qx::kSafeParseOptions | XML_PARSE_DTDLOAD);
            xmlParserInputPtr input =
                xmlLoadExternalEntity(path.c_str(), reinterpret_cast<const char*>(externalId), ctxt.get());
            if (input) {
                // The steps of a standalone DTD parse, on a context whose options keep the network off
                // for the parameter entities the DTD pulls in as well.
                if (xmlPushInput(ctxt.get(), input) < 0) {
                    // xmlPushInput frees the input on failure.
                } else {
                    ctxt->inSubset = 2;
                    ctxt->myDoc = xmlNewDoc(BAD_CAST "1.0");
                    if (ctxt->myDoc) {
                        ctxt->myDoc->properties = XML_DOC_INTERNAL;
                        ctxt->myDoc->extSubset =
                            xmlNewDtd(ctxt->myDoc, BAD_CAST "none", externalId, BAD_CAST path.c_str());
                        xmlParseExternalSubset(ctxt.get(), externalId, BAD_CAST path.c_str());
                        if (ctxt->wellFormed && ctxt->myDoc->extSubset) {
                            entry.Owner = ctxt->myDoc;
                            entry.Dtd = ctxt->myDoc->extSubset;
                        } else {
                            xmlFreeDoc(ctxt->myDoc);
                        }
                        ctxt->myDoc = nullptr;
                    }
                }
            }
        }
        Entries.emplace(path, entry);
        return entry.Dtd;
    }

    ~TImpl() {
        for (auto& [path, entry] : Entries)
            if (entry.Owner)
                xmlFreeDoc(entry.Owner);
    }
};

TDtdCache::TDtdCache() : d(std::make_unique<TImpl>()) {}
TDtdCache::~TDtdCache() = default;

bool TDtdCache::Validate(xmlDoc* doc, QStringList& errors, bool& handled) {
    handled = true;
    xmlDtd* subset = doc->intSubset;
    if (!subset || !subset->SystemID) {
        errors.append(QString::fromLatin1(kNoDtd));
        return false;
    }
    if (subset->children) {
        // Declarations in the document itself: its own validating parse handles them.
        handled = false;
        return false;
    }
    qx::XmlCharPtr uri(xmlBuildURI(subset->SystemID, doc->URL));
    std::string path = uri ? reinterpret_cast<const char*>(uri.get()) : "";
    if (path.rfind("file://", 0) == 0)
        path.erase(0, 7);
    // Only local files: a reference with a scheme is never fetched.
    const bool local = !path.empty() && path.find("://") == std::string::npos && QFileInfo::exists(QFile::decodeName(path.c_str()));
    if (local)
        path = QFile::encodeName(QFileInfo(QFile::decodeName(path.c_str())).absoluteFilePath()).toStdString();

    TErrorCollector collector;
    std::lock_guard<std::mutex> guard(d->Lock);
    xmlDtd* dtd = local ? d->Get(path, subset->ExternalID, collector) : nullptr;
    if (!dtd) {
        errors.append(QString::fromLatin1(kNoDtd));
        return false;
    }
    std::unique_ptr<xmlValidCtxt, void (*)(xmlValidCtxt*)> vctxt(xmlNewValidCtxt(), xmlFreeValidCtxt);
    if (!vctxt) {
        errors.append(QStringLiteral("out of memory"));
        return false;
    }
    vctxt->error = nullptr;
    vctxt->warning = nullptr;
    int valid = 0;
    {
        TErrorCapture capture(&collector);
        valid = xmlValidateDtd(vctxt.get(), doc, dtd);
    }
    if (valid)
        return true;
    errors = collector.Validity;
    if (errors.isEmpty())
        errors.append(QStringLiteral("the document is not valid against its DTD"));
    return false;
}

// ---- documents ----

TLoadedDoc LoadBackboneFile(const QString& fileName, bool validate, TDtdCache* dtds) {
    if (validate && dtds) {
        TLoadedDoc plain = LoadBackboneFile(fileName, false, nullptr);
        if (!plain.Doc) {
            plain.Validity.append(plain.ParseError);
            return plain;
        }
        bool handled = true;
        if (!dtds->Validate(plain.Doc.get(), plain.Validity, handled) && !handled)
            return LoadBackboneFile(fileName, true, nullptr);
        return plain;
    }
    TLoadedDoc r;
    std::unique_ptr<xmlParserCtxt, CtxtDeleter> ctxt(xmlNewParserCtxt());
    if (!ctxt) {
        r.ParseError = QStringLiteral("out of memory");
        return r;
    }
    TErrorCollector collector;
    ctxt->_private = &collector;
    ctxt->sax->serror = collectError;
    // Local DTDs only (NONET), entity limits kept (no XML_PARSE_HUGE). DTD default attributes are
    // not added, so the model reads the same attributes whether or not validation is on.
    int options = qx::kSafeParseOptions;
    if (validate)
        options |= XML_PARSE_DTDLOAD | XML_PARSE_DTDVALID;
    const QByteArray native = QFile::encodeName(fileName);
    r.Doc.reset(xmlCtxtReadFile(ctxt.get(), native.constData(), nullptr, options));
    if (!r.Doc || !ctxt->wellFormed) {
        r.Doc.reset();
        r.ParseError = collector.FirstFatal;
        if (r.ParseError.isEmpty()) {
            const xmlError* err = xmlCtxtGetLastError(ctxt.get());
            r.ParseError = err ? formatError(err) : QStringLiteral("the file could not be read");
        }
        if (validate)
            r.Validity.append(r.ParseError);
        return r;
    }
    if (validate && !ctxt->valid) {
        r.Validity = collector.Validity;
        if (r.Validity.isEmpty())
            r.Validity.append(QStringLiteral("the document is not valid against its DTD"));
    }
    return r;
}

QString Module1Href(xmlNode* indexRoot, bool* found) {
    *found = false;
    // Comments are not children that count here; positions are element positions.
    xmlNode* first = qx::firstElementChild(indexRoot);
    if (!first || !qx::name(first).startsWith(QLatin1String("m1")))
        return {};
    xmlNode* leaf = qx::firstElementChild(first);
    if (!leaf)
        return {};
    *found = true;
    return qx::attr(leaf, "xlink:href");
}

QString Module1FileNameFromHref(const QString& backboneRootUrl, const QString& href) {
    QString h = href;
    h.replace(QLatin1Char('\\'), QLatin1Char('/'));
    h.remove(QStringLiteral("../"));
    QString root = backboneRootUrl;
    root.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An href that starts again with the sequence folder ("0003/m1/...") is taken from inside it.
    if (root.right(5) != h.left(5))
        return root + h;
    return root + h.mid(5);
}

TSequenceDocs LoadSequenceDocs(const TBackboneInfo& info, bool validate, TDtdCache* dtds) {
    TSequenceDocs docs;
    docs.IndexExists = QFileInfo(info.BackboneUrl).isFile();
    if (!docs.IndexExists)
        return docs;
    docs.Index = LoadBackboneFile(info.BackboneUrl, validate, dtds);
    xmlNode* root = qx::root(docs.Index.Doc.get());
    if (!root)
        return docs;
    bool found = false;
    const QString href = Module1Href(root, &found);
    if (!found)
        return docs;
    docs.RegionalPath = Module1FileNameFromHref(info.BackboneRootUrl, href);
    if (!docs.RegionalPath.isEmpty() && QFileInfo(docs.RegionalPath).isFile()) {
        docs.Regional = LoadBackboneFile(docs.RegionalPath, validate, dtds);
        docs.RegionalLoaded = true;
    }
    return docs;
}
