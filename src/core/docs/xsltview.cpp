/*
 * Turns an XML file into HTML with an XSL stylesheet through libxml2 and libxslt, keeping every
 * load off the network and forbidding the stylesheet file writes, directory creation and network
 * access. ReadXml parses a file; FindStylesheet picks the first existing local file among the href
 * of its xml-stylesheet instruction and fixed fallbacks; Transform then parses that stylesheet,
 * applies it and serialises the result as UTF-8. Library set-up runs once in InitXsltOnce, and
 * whole transformations are serialised under g_transformMutex. Library messages are gathered into
 * an ErrorSink by ErrorCapture: the first becomes the user's error text, the rest go to the debug
 * log.
 */
#include "docs/xsltview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <cstdarg>
#include <libexslt/exslt.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>
#include <memory>
#include <mutex>

// With QtInfoMsg as the default level, the qCDebug lines of this category stay silent unless the
// category is enabled for debug output.
Q_LOGGING_CATEGORY(lcXsltView, "quellon.docs.xslt", QtInfoMsg)

namespace {

// Same options libxslt uses for its own loads, plus never the network. DTDs named by a local path
// are read so their default attributes reach the stylesheet, as in a browser.
constexpr int kXmlOptions = XSLT_PARSE_OPTIONS | XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR;

// Deleters so parsed documents, stylesheets and transform contexts are freed on every early
// return.
struct DocDeleter {
    void operator()(xmlDoc* d) const noexcept { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocDeleter>;
struct StyleDeleter {
    void operator()(xsltStylesheet* s) const noexcept { xsltFreeStylesheet(s); }
};
using StylePtr = std::unique_ptr<xsltStylesheet, StyleDeleter>;
struct TransformDeleter {
    void operator()(xsltTransformContext* c) const noexcept { xsltFreeTransformContext(c); }
};
using TransformPtr = std::unique_ptr<xsltTransformContext, TransformDeleter>;

// Both are set once in InitXsltOnce: the library's default loader that SafeDocLoader forwards to,
// and the preferences used by each transform context and as the library default.
xsltDocLoaderFunc g_libxsltLoader = nullptr;
xsltSecurityPrefsPtr g_security = nullptr;

// Every document libxslt loads by itself (xsl:import, xsl:include, document()) goes through here,
// so those loads stay off the network as well.
xmlDocPtr SafeDocLoader(const xmlChar* uri, xmlDictPtr dict, int options, void* ctxt, xsltLoadType type) {
    // OR-ing adds NONET whatever options libxslt passes for that load.
    return g_libxsltLoader(uri, dict, options | XML_PARSE_NONET, ctxt, type);
}

void InitXsltOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        xsltInit();
        exsltRegisterAll();
        g_libxsltLoader = xsltDocDefaultLoader;
        xsltSetLoaderFunc(SafeDocLoader);
        g_security = xsltNewSecurityPrefs();
        xsltSetSecurityPrefs(g_security, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
        xsltSetSecurityPrefs(g_security, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
        xsltSetSecurityPrefs(g_security, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
        xsltSetSecurityPrefs(g_security, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
        // Imports and includes are checked against the default preferences, not the context's.
        xsltSetDefaultSecurityPrefs(g_security);
    });
}

// Collects libxml2/libxslt messages while one transformation runs. libxslt's generic handler is a
// process-wide variable, so transformations are serialised.
std::mutex g_transformMutex;

struct ErrorSink {
    QStringList messages;
};

void CollectError(void* ctx, const char* msg, ...) {
    auto* sink = static_cast<ErrorSink*>(ctx);
    // Longer messages are cut at 1023 characters by vsnprintf.
    char buffer[1024];
    va_list args;
    va_start(args, msg);
    std::vsnprintf(buffer, sizeof buffer, msg, args);
    va_end(args);
    // Messages arrive in pieces; join them and split at line ends.
    const QString piece = QString::fromUtf8(buffer);
    // Example: pieces "error : " then "bad token\n" become one entry "error : bad token\n"; the
    // next piece starts a new entry.
    if (sink->messages.isEmpty() || sink->messages.last().endsWith(QLatin1Char('\n')))
        sink->messages << piece;
    else
        sink->messages.last() += piece;
}

// Returns the first message that is not blank after trimming, or an empty string when there is
// none.
QString FirstMessage(const ErrorSink& sink) {
    for (const QString& m : sink.messages) {
        const QString t = m.trimmed();
        if (!t.isEmpty())
            return t;
    }
    return {};
}

// libxml2's handler belongs to the calling thread; libxslt's is process-wide and is only taken
// under g_transformMutex.
class ErrorCapture {
public:
    // The current handlers are saved first and put back by the destructor, so captures nest:
    // ReadXml's capture inside Transform routes libxml2 messages to its own sink and afterwards
    // back to Transform's.
    ErrorCapture(ErrorSink* sink, bool withXslt)
        : m_withXslt(withXslt), m_xsltFunc(xsltGenericError), m_xsltCtx(xsltGenericErrorContext),
          m_xmlFunc(xmlGenericError), m_xmlCtx(xmlGenericErrorContext) {
        if (m_withXslt)
            xsltSetGenericErrorFunc(sink, CollectError);
        xmlSetGenericErrorFunc(sink, CollectError);
    }
    ~ErrorCapture() {
        if (m_withXslt)
            xsltSetGenericErrorFunc(m_xsltCtx, m_xsltFunc);
        xmlSetGenericErrorFunc(m_xmlCtx, m_xmlFunc);
    }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

private:
    bool m_withXslt;
    xmlGenericErrorFunc m_xsltFunc;
    void* m_xsltCtx;
    xmlGenericErrorFunc m_xmlFunc;
    void* m_xmlCtx;
};

struct ParsedXml {
    DocPtr doc;
    QString error;
};

ParsedXml ReadXml(const QString& path) {
    ParsedXml r;
    if (!QFileInfo(path).isFile()) {
        r.error = QStringLiteral("The file %1 does not exist.").arg(QDir::toNativeSeparators(path));
        return r;
    }
    // The parser context is freed once the document is read; the document lives on in r.doc.
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        r.error = QStringLiteral("Out of memory.");
        return r;
    }
    // I/O messages (a DTD refused because it is on the network) go to the debug log only.
    ErrorSink sink;
    ErrorCapture capture(&sink, false);
    r.doc.reset(xmlCtxtReadFile(ctxt, QFile::encodeName(path).constData(), nullptr, kXmlOptions));
    if (!r.doc) {
        const xmlError* e = xmlCtxtGetLastError(ctxt);
        r.error = QStringLiteral("%1 is not well-formed XML").arg(QFileInfo(path).fileName());
        if (e && e->message)
            r.error += QStringLiteral(" (line %1: %2)").arg(e->line).arg(QString::fromUtf8(e->message).trimmed());
        r.error += QLatin1Char('.');
    }
    xmlFreeParserCtxt(ctxt);
    for (const QString& m : sink.messages)
        qCDebug(lcXsltView) << path << m.trimmed();
    return r;
}

// "&amp;" is replaced last so text escaped twice stays escaped once: "&amp;lt;" becomes "&lt;",
// not "<".
QString Unescape(QString s) {
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

// Scans only the document's top-level nodes for xml-stylesheet processing instructions and reads
// their pseudo-attributes with the pattern; capture 2 holds a double-quoted value, capture 3 a
// single-quoted one.
QString StylesheetHref(xmlDoc* doc) {
    static const QRegularExpression pseudoAttr(
        QStringLiteral("([A-Za-z_][\\w.-]*)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"));
    for (xmlNode* n = doc->children; n; n = n->next) {
        if (n->type != XML_PI_NODE || xmlStrcmp(n->name, BAD_CAST "xml-stylesheet") != 0)
            continue;
        const QString content = QString::fromUtf8(reinterpret_cast<const char*>(n->content));
        QString type;
        QString href;
        bool alternate = false;
        for (auto it = pseudoAttr.globalMatch(content); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString value = Unescape(m.captured(2).isNull() ? m.captured(3) : m.captured(2));
            const QString name = m.captured(1);
            if (name == QLatin1String("type"))
                type = value.trimmed().toLower();
            else if (name == QLatin1String("href"))
                href = value.trimmed();
            else if (name == QLatin1String("alternate"))
                alternate = value.trimmed() == QLatin1String("yes");
        }
        // The first instruction with an XSL or XML type, not marked alternate="yes" and with an
        // href wins; type="text/xsl" href="style.xsl" returns "style.xsl".
        const bool xsl = type == QLatin1String("text/xsl") || type == QLatin1String("application/xslt+xml") ||
                         type == QLatin1String("text/xml") || type == QLatin1String("application/xml");
        if (xsl && !alternate && !href.isEmpty())
            return href;
    }
    return {};
}

// The href as a local absolute path, or empty for non-local addresses and fragment-only hrefs.
QString ResolveLocal(const QString& xmlPath, QString href) {
    href.replace(QLatin1Char('\\'), QLatin1Char('/')); // dossiers written on Windows
    if (href.startsWith(QLatin1Char('#')))
        return {};
    const QUrl url(href);
    // A one-letter scheme is not taken as an address scheme; QUrl reads a drive letter such as
    // "C:" as one.
    if (!url.scheme().isEmpty() && url.scheme().size() > 1) {
        if (!url.isLocalFile())
            return {};
        return QDir::cleanPath(url.toLocalFile());
    }
    // Relative hrefs are resolved against the XML's own folder: "../util/style/a.xsl" from
    // /s/m1/x.xml gives /s/util/style/a.xsl.
    const QUrl resolved = QUrl::fromLocalFile(QFileInfo(xmlPath).absoluteFilePath()).resolved(QUrl(href));
    return QDir::cleanPath(resolved.toLocalFile());
}

QString FileNameOfHref(QString href) {
    href.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Taking the URL's path drops any query or fragment, so "a/b.xsl?x#y" gives "b.xsl"; a path
    // without a slash is returned whole.
    const QString path = QUrl(href).path();
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The nearest folder upwards (the XML's own first) that holds index.xml, at most four levels up
// (m1/eu/xx/file.xml is the deepest regional backbone place).
QString SequenceFolder(const QString& xmlPath) {
    QDir dir = QFileInfo(xmlPath).absoluteDir();
    // Levels 0 to 4 check the XML's folder and up to four above it; cdUp fails at the root and
    // ends the search early.
    for (int level = 0; level <= 4; ++level) {
        if (QFileInfo(dir.filePath(QStringLiteral("index.xml"))).isFile())
            return dir.absolutePath();
        if (!dir.cdUp())
            break;
    }
    return {};
}

bool IsEctdBackbone(xmlDoc* doc) {
    const xmlNode* root = xmlDocGetRootElement(doc);
    return root && xmlStrcmp(root->name, BAD_CAST "ectd") == 0;
}

QString FindStylesheet(const QString& xmlPath, xmlDoc* doc) {
    const QString href = StylesheetHref(doc);
    QStringList candidates;
    // Candidates in order: the href resolved, a file of the same name beside the XML, then one in
    // the sequence's util/style. A non-local href adds none of these.
    if (!href.isEmpty()) {
        const QString direct = ResolveLocal(xmlPath, href);
        if (!direct.isEmpty()) {
            candidates << direct;
            const QString name = FileNameOfHref(href);
            if (!name.isEmpty()) {
                candidates << QFileInfo(xmlPath).absoluteDir().filePath(name);
                const QString seq = SequenceFolder(xmlPath);
                if (!seq.isEmpty())
                    candidates << QDir(seq).filePath(QStringLiteral("util/style/") + name);
            }
        }
    }
    // Backbones whose root element is ectd fall back to the sequence's own ectd-2-0.xsl.
    if (IsEctdBackbone(doc)) {
        const QString seq = SequenceFolder(xmlPath);
        if (!seq.isEmpty())
            candidates << QDir(seq).filePath(QStringLiteral("util/style/ectd-2-0.xsl"));
    }
    // A product-information package may name its style sheet anywhere, or not at all; the program
    // puts its own beside the unpacked "Pim.xml".
    if (QFileInfo(xmlPath).fileName() == QLatin1String("Pim.xml"))
        candidates << QFileInfo(xmlPath).absoluteDir().filePath(QStringLiteral("util/style/eu-pim-2-6.xsl"));
    // The first candidate that exists as a file wins, so the href's own target comes before the
    // fallbacks.
    for (const QString& c : candidates) {
        if (QFileInfo(c).isFile())
            return QDir::cleanPath(c);
    }
    if (!href.isEmpty())
        qCDebug(lcXsltView) << "no local stylesheet for" << xmlPath << "href" << href;
    return {};
}

QString Transform(const QString& xmlPath, xmlDoc* xml, const QString& xslPath, QString* error) {
    // call_once lets concurrent callers run the set-up before taking the lock.
    InitXsltOnce();
    // Locals are destroyed in reverse order: the result, then the context, then the stylesheet,
    // then the capture restores the old handlers, and the lock is released last.
    std::lock_guard<std::mutex> lock(g_transformMutex);
    ErrorSink sink;
    ErrorCapture capture(&sink, true);

    ParsedXml xsl = ReadXml(xslPath);
    if (!xsl.doc) {
        *error =
            QStringLiteral("The stylesheet %1 cannot be read: %2").arg(QDir::toNativeSeparators(xslPath), xsl.error);
        return {};
    }
    // xsltParseStylesheetDoc takes the document only when it succeeds; on failure xsl.doc still
    // frees it, hence the release comes after this check.
    StylePtr style(xsltParseStylesheetDoc(xsl.doc.get()));
    if (!style) {
        const QString why = FirstMessage(sink);
        *error = QStringLiteral("The stylesheet %1 is not a valid XSL stylesheet%2")
                     .arg(QDir::toNativeSeparators(xslPath),
                          why.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + why);
        return {};
    }
    xsl.doc.release(); // now owned by the stylesheet
    // A stylesheet can parse while still counting compile errors; those are reported instead of
    // applied.
    if (style->errors > 0) {
        const QString why = FirstMessage(sink);
        *error = QStringLiteral("The stylesheet %1 has errors%2")
                     .arg(QDir::toNativeSeparators(xslPath),
                          why.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + why);
        return {};
    }
    // The result is read back as UTF-8 whatever the stylesheet asks for (the HTML's meta tag says
    // the same, so the viewer does not second-guess it).
    if (style->encoding)
        xmlFree(style->encoding);
    // The old string is freed before the copy replaces it; the serialiser takes the output
    // encoding from this field.
    style->encoding = xmlStrdup(BAD_CAST "UTF-8");

    TransformPtr ctxt(xsltNewTransformContext(style.get(), xml));
    if (!ctxt) {
        *error = QStringLiteral("Out of memory.");
        return {};
    }
    // Per-context preferences and error handler: the run checks the context's own preferences, and
    // transform errors reach the same sink.
    xsltSetCtxtSecurityPrefs(g_security, ctxt.get());
    xsltSetTransformErrorFunc(ctxt.get(), &sink, CollectError);
    DocPtr result(xsltApplyStylesheetUser(style.get(), xml, nullptr, nullptr, nullptr, ctxt.get()));
    // Both a missing result and a context not left in XSLT_STATE_OK count as failure.
    if (!result || ctxt->state != XSLT_STATE_OK) {
        const QString why = FirstMessage(sink);
        *error = QStringLiteral("%1 could not be transformed with %2%3")
                     .arg(QFileInfo(xmlPath).fileName(), QFileInfo(xslPath).fileName(),
                          why.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + why);
        return {};
    }
    xmlChar* out = nullptr;
    int size = 0;
    if (xsltSaveResultToString(&out, &size, result.get(), style.get()) != 0) {
        *error =
            QStringLiteral("The result of the stylesheet %1 could not be written.").arg(QFileInfo(xslPath).fileName());
        return {};
    }
    // Converted with the byte count from the serialiser; out was allocated by libxml2 and is freed
    // with xmlFree.
    QString html = QString::fromUtf8(reinterpret_cast<const char*>(out), size);
    xmlFree(out);
    // Messages of a successful run, warnings for instance, go to the debug log only.
    for (const QString& m : sink.messages)
        qCDebug(lcXsltView) << xslPath << m.trimmed();
    return html;
}

} // namespace

// Returns the raw href of the xml-stylesheet instruction, or empty when the file cannot be parsed
// or names none.
QString XmlStylesheetHref(const QString& xmlPath) {
    ParsedXml xml = ReadXml(xmlPath);
    return xml.doc ? StylesheetHref(xml.doc.get()) : QString();
}

// The stylesheet path TransformXmlForDisplay would use, found without transforming.
QString FindDisplayStylesheet(const QString& xmlPath) {
    ParsedXml xml = ReadXml(xmlPath);
    return xml.doc ? FindStylesheet(xmlPath, xml.doc.get()) : QString();
}

QString TransformXmlForDisplay(const QString& xmlPath, QString* error) {
    // A null error points at a local string so the code below can always write through it.
    QString ignored;
    if (!error)
        error = &ignored;
    error->clear();
    ParsedXml xml = ReadXml(xmlPath);
    if (!xml.doc) {
        *error = xml.error;
        return {};
    }
    const QString xsl = FindStylesheet(xmlPath, xml.doc.get());
    // No stylesheet gives empty HTML with an empty error, which lets callers tell it apart from a
    // failed transformation.
    if (xsl.isEmpty())
        return {};
    return Transform(xmlPath, xml.doc.get(), xsl, error);
}

// The given stylesheet is used as is; no search takes place.
QString TransformXmlWithStylesheet(const QString& xmlPath, const QString& xslPath, QString* error) {
    QString ignored;
    if (!error)
        error = &ignored;
    error->clear();
    ParsedXml xml = ReadXml(xmlPath);
    if (!xml.doc) {
        *error = xml.error;
        return {};
    }
    return Transform(xmlPath, xml.doc.get(), xslPath, error);
}
