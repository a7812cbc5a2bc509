// Parsing the backbones of one sequence (see backboneload_p.h).

#include "app/safefile.h"
#include "app/xmlutil.h"
#include "model/backboneload_p.h"
#include "model/backbonerefs.h"
#include "model/dmparse.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <libxml/entities.h>
#include <libxml/hash.h>
#include <libxml/parserInternals.h>
#include <libxml/uri.h>
#include <libxml/valid.h>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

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

namespace {

// Bytes of a file; null when it cannot be read.
// Null when the file cannot be read; an empty file is not a missing one.
QByteArray fileBytes(const std::string& path) {
    return ReadRegularFile(QFile::decodeName(path.c_str()), kMaxDtdFileBytes);
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void collectModule(void* payload, void* data, const xmlChar*) {
    auto* ent = static_cast<xmlEntity*>(payload);
    auto* uris = static_cast<std::vector<std::string>*>(data);
    if (ent && ent->etype == XML_EXTERNAL_PARAMETER_ENTITY && ent->URI)
        uris->push_back(reinterpret_cast<const char*>(ent->URI));
}

} // namespace

// One DTD as read, with the bytes of its file and of every module file it declares, so that an
// identical copy in another sequence folder is recognised without reading it again.
struct TDtdCache::TEntry {
    xmlDoc* Owner = nullptr; // the document the DTD was read into; owns it
    xmlDtd* Dtd = nullptr;
    QByteArray Main;
    std::vector<std::pair<std::string, QByteArray>> Modules; // path relative to the DTD's folder (or absolute)
};

struct TDtdCache::TImpl {
    std::mutex Lock;
    std::vector<TEntry> Entries;
    std::unordered_map<std::string, size_t> ByPath; // DTD path -> entry, or npos when unreadable

    static std::string resolveModule(const std::string& module, const std::string& folder) {
        return module.empty() || module[0] == '/' ? module : folder + module;
    }

    bool sameModules(const TEntry& e, const std::string& folder) const {
        for (const auto& [module, bytes] : e.Modules) {
            const QByteArray now = fileBytes(resolveModule(module, folder));
            if (now.isNull() != bytes.isNull() || now != bytes)
                return false;
        }
        return true;
    }

    // Reads the DTD at path with network access off; the entry is filled when it could be read.
    static void read(const std::string& path, const xmlChar* externalId, TErrorCollector& collector, TEntry& entry) {
        std::unique_ptr<xmlParserCtxt, CtxtDeleter> ctxt(xmlNewParserCtxt());
        if (!ctxt)
            return;
        ctxt->_private = &collector;
        ctxt->sax->serror = collectError;
        // DTDLOAD makes the parser follow the external parameter entities (modules) of the DTD.
        xmlCtxtUseOptions(ctxt.get(), qx::kSafeParseOptions | XML_PARSE_DTDLOAD);
        // Given as a URL, so the modules the DTD names resolve next to it whatever its folder's name.
        const QByteArray url = qx::fileUrl(QFile::decodeName(path.c_str()));
        xmlParserInputPtr input =
            xmlLoadExternalEntity(url.constData(), reinterpret_cast<const char*>(externalId), ctxt.get());
        // The steps of a standalone DTD parse, on a context whose options keep the network off for
        // the modules the DTD pulls in as well. xmlPushInput frees the input when it fails.
        if (!input || xmlPushInput(ctxt.get(), input) < 0)
            return;
        ctxt->inSubset = 2;
        ctxt->myDoc = xmlNewDoc(BAD_CAST "1.0");
        if (!ctxt->myDoc)
            return;
        ctxt->myDoc->properties = XML_DOC_INTERNAL;
        ctxt->myDoc->extSubset = xmlNewDtd(ctxt->myDoc, BAD_CAST "none", externalId, BAD_CAST path.c_str());
        xmlParseExternalSubset(ctxt.get(), externalId, BAD_CAST path.c_str());
        xmlDoc* owner = ctxt->myDoc;
        ctxt->myDoc = nullptr;
        if (!ctxt->wellFormed || !owner->extSubset) {
            xmlFreeDoc(owner);
            return;
        }
        entry.Owner = owner;
        entry.Dtd = owner->extSubset;
        std::vector<std::string> uris;
        if (entry.Dtd->pentities)
            xmlHashScan(static_cast<xmlHashTablePtr>(entry.Dtd->pentities), collectModule, &uris);
        const std::string folder = folderOf(path);
        for (const std::string& uri : uris) {
            std::string module = QFile::encodeName(qx::pathFromUrl(uri.c_str())).toStdString();
            const QByteArray bytes = fileBytes(module);
            if (module.rfind(folder, 0) == 0)
                module.erase(0, folder.size());
            entry.Modules.emplace_back(module, bytes);
        }
    }

    // The DTD of a local file; nullptr when it cannot be read.
    xmlDtd* Get(const std::string& path, const xmlChar* externalId, TErrorCollector& collector) {
        const auto known = ByPath.find(path);
        if (known != ByPath.end())
            return known->second == std::string::npos ? nullptr : Entries[known->second].Dtd;
        const QByteArray main = fileBytes(path);
        if (main.isNull()) {
            ByPath.emplace(path, std::string::npos);
            return nullptr;
        }
        const std::string folder = folderOf(path);
        for (size_t i = 0; i < Entries.size(); ++i) {
            if (Entries[i].Main == main && sameModules(Entries[i], folder)) {
                ByPath.emplace(path, i);
                return Entries[i].Dtd;
            }
        }
        TEntry entry;
        read(path, externalId, collector, entry);
        if (!entry.Dtd) {
            ByPath.emplace(path, std::string::npos);
            return nullptr;
        }
        entry.Main = main;
        Entries.push_back(std::move(entry));
        ByPath.emplace(path, Entries.size() - 1);
        return Entries.back().Dtd;
    }

    ~TImpl() {
        for (TEntry& entry : Entries)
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
    const char* built = uri ? reinterpret_cast<const char*>(uri.get()) : "";
    // Only local files: a reference with another scheme is never fetched.
    const bool otherScheme = std::strstr(built, "://") && std::strncmp(built, "file:", 5) != 0;
    const QString dtdPath = otherScheme ? QString() : qx::pathFromUrl(built);
    // A DTD outside the dossier (or a pipe or device named as one) is never read.
    const bool local = !dtdPath.isEmpty() && CheckRegularFile(dtdPath).Ok &&
                       qx::dtdLocationAllowed(dtdPath, qx::documentPath(doc));
    std::string path;
    if (local)
        path = QFile::encodeName(QFileInfo(dtdPath).absoluteFilePath()).toStdString();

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
    // A validating parse finds the DTD relative to the name it is given, which works only for a
    // URL when the folder's name holds a space, an accent or "%"; a plain read takes the path.
    const QByteArray native = validate ? qx::fileUrl(fileName) : QFile::encodeName(fileName);
    qx::takeLoaderRefusal();
    r.Doc.reset(xmlCtxtReadFile(ctxt.get(), native.constData(), nullptr, options));
    const QString refused = qx::takeLoaderRefusal();
    qx::setDocumentPath(r.Doc.get(), fileName);
    if (!r.Doc || !ctxt->wellFormed) {
        r.Doc.reset();
        r.ParseError = collector.FirstFatal;
        if (!refused.isEmpty() && (r.ParseError.isEmpty() || !r.Doc))
            r.ParseError = refused;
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

namespace {

// Whether an href names an XML file, whatever follows a "#" or "?".
bool namesXmlFile(const QString& href) {
    QString path = href.trimmed();
    for (const QChar mark : {QLatin1Char('#'), QLatin1Char('?')})
        if (const qsizetype cut = path.indexOf(mark); cut >= 0)
            path.truncate(cut);
    return path.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive);
}

} // namespace

xmlNode* Module1PointerElement(xmlNode* indexRoot) {
    // The element named for Module 1 wherever it stands; another "m1" element only without it.
    xmlNode* other = nullptr;
    for (xmlNode* c = qx::firstElementChild(indexRoot); c; c = qx::nextElementSibling(c)) {
        const QString name = qx::name(c);
        if (name == QLatin1String("m1-administrative-information-and-prescribing-information"))
            return c;
        if (!other && name.startsWith(QLatin1String("m1")))
            other = c;
    }
    return other;
}

TModule1Pointer FindModule1Pointer(xmlNode* indexRoot) {
    TModule1Pointer p;
    // Comments are not children that count here; positions are element positions.
    p.Element = Module1PointerElement(indexRoot);
    for (xmlNode* c = qx::firstElementChild(p.Element); c; c = qx::nextElementSibling(c)) {
        if (!p.RegionalLeaf && namesXmlFile(qx::attr(c, "xlink:href")))
            p.RegionalLeaf = c;
        else
            p.OtherLeaves.push_back(c);
    }
    return p;
}

QString Module1Href(xmlNode* indexRoot, bool* found) {
    const TModule1Pointer p = FindModule1Pointer(indexRoot);
    *found = p.RegionalLeaf != nullptr;
    return p.RegionalLeaf ? qx::attr(p.RegionalLeaf, "xlink:href") : QString();
}

QString Module1FileNameFromHref(const QString& backboneRootUrl, const QString& href) {
    QString h = TDmParse::DecodeHref(href);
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
