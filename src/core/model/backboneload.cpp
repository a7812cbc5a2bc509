// Parsing the backbones of one sequence (see backboneload_p.h).

#include "model/backboneload_p.h"

#include <QFile>
#include <QFileInfo>
#include <libxml/parserInternals.h>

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

TLoadedDoc LoadBackboneFile(const QString& fileName, bool validate) {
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

TSequenceDocs LoadSequenceDocs(const TBackboneInfo& info, bool validate) {
    TSequenceDocs docs;
    docs.IndexExists = QFileInfo(info.BackboneUrl).isFile();
    if (!docs.IndexExists)
        return docs;
    docs.Index = LoadBackboneFile(info.BackboneUrl, validate);
    xmlNode* root = qx::root(docs.Index.Doc.get());
    if (!root)
        return docs;
    bool found = false;
    const QString href = Module1Href(root, &found);
    if (!found)
        return docs;
    docs.RegionalPath = Module1FileNameFromHref(info.BackboneRootUrl, href);
    if (!docs.RegionalPath.isEmpty() && QFileInfo(docs.RegionalPath).isFile()) {
        docs.Regional = LoadBackboneFile(docs.RegionalPath, validate);
        docs.RegionalLoaded = true;
    }
    return docs;
}
