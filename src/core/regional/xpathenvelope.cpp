/*
 * Reads the CH, GC and ZA envelopes by evaluating XPath expressions that an INI mapping file gives
 * per class and field, filling objects described by class-info records. Each envelope element is
 * copied into a document of its own, and fillFromRoot walks the class's fields from that copy: a
 * string takes the first selected text, a string list takes every non-blank text, an object list
 * gets one item per selected element, and a nested object is filled from the same root.
 * evaluateXPath throws TXPathError on an expression it cannot use. The Parse*With functions catch
 * it, log it and keep the envelopes already read.
 */
#include "regional/xpathenvelope.h"

#include "app/folders.h"
#include "app/log.h"
#include "app/xmlutil.h"
#include "model/regions.h"
#include "regional/admintypes.h"
#include "regional/regionalreaders.h"

#include <QFileInfo>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

namespace {

// Keeps the first message libxml2 reports while an expression is compiled or evaluated.
void structuredError(void* user, xmlErrorPtr error) {
    // user is the QString that evaluateXPath stores as userData; only the first message is kept
    // and later ones are dropped.
    auto* message = static_cast<QString*>(user);
    if (error && error->message && message->isEmpty())
        *message = QString::fromUtf8(error->message).trimmed();
}

// These deleters let unique_ptr free the libxml2 objects on every path out of evaluateXPath,
// including the throws.
struct XPathObjectDeleter {
    void operator()(xmlXPathObject* o) const noexcept { xmlXPathFreeObject(o); }
};
struct XPathContextDeleter {
    void operator()(xmlXPathContext* c) const noexcept { xmlXPathFreeContext(c); }
};

// Key of a field in the mapping; a field without a key has no expression.
QString expressionOf(const TIniFile& mapping, const TClassInfo& cls, const TFieldInfo& field) {
    // The INI section is the class name and the key is the field name; a missing entry gives an
    // empty string after trimming.
    return mapping.ReadString(QString::fromLatin1(cls.Name), QString::fromLatin1(field.Name), QString()).trimmed();
}

void fillFromRoot(void* object, const TClassInfo& cls, const TIniFile& mapping, xmlNode* root);

void fillObjectList(void* object, const TFieldInfo& field, const QString& key, const TIniFile& mapping,
                    xmlNode* root) {
    // "TClass(expression)": the class before the first "(", the expression up to the last character.
    const qsizetype open = key.indexOf(QLatin1Char('('));
    if (open < 0)
        return;
    const QString className = key.left(open).trimmed();
    // This assumes the key ends in ")" without checking it: "TApp(//a/b)" has size 11 and open 4,
    // so mid(5, 5) gives "//a/b".
    const QString expression = key.mid(open + 1, key.size() - open - 2);
    const TClassInfo& element = field.ElementClass();
    // Only the list's own element class can be created; any other name yields an empty list.
    if (className != QLatin1String(element.Name) || expression.trimmed().isEmpty())
        return;
    // Nodes are selected from root, but each item is then filled from a copy of its node, so the
    // item class's expressions see that node as the document element.
    for (xmlNode* node : SelectXPathNodes(root, expression)) {
        // Only an element can stand for an object; attributes and text have no fields to fill.
        if (node->type != XML_ELEMENT_NODE)
            continue;
        // Append adds a new element to the list and returns it, and that element is then filled.
        void* item = field.Append(object);
        FillObjectFromXPathMapping(item, element, mapping, node);
    }
}

void fillFromRoot(void* object, const TClassInfo& cls, const TIniFile& mapping, xmlNode* root) {
    for (const TFieldInfo& field : cls.Fields) {
        const QString key = expressionOf(mapping, cls, field);
        switch (field.Kind) {
        case TFieldKind::String: {
            QString* value = field.String(object);
            // A string is cleared first, so a missing key or an expression that matches nothing
            // leaves it empty; lists below are appended to and never cleared.
            value->clear();
            if (key.isEmpty())
                break;
            // When several nodes match, only the text of the first selected node is used.
            const QStringList texts = SelectXPathTexts(root, key);
            if (!texts.isEmpty())
                *value = texts.front();
            break;
        }
        case TFieldKind::StringList: {
            if (key.isEmpty())
                break;
            QStringList* list = field.StringList(object);
            for (const QString& value : SelectXPathTexts(root, key)) {
                // Blank texts are skipped, but the values that are kept are stored untrimmed.
                if (!value.trimmed().isEmpty())
                    list->append(value);
            }
            break;
        }
        case TFieldKind::ObjectList:
            fillObjectList(object, field, key, mapping, root);
            break;
        case TFieldKind::Object:
            // The Object field's own key is never read; the nested class is looked up in its own
            // section and evaluated against the same root.
            fillFromRoot(field.Nested(object), field.ElementClass(), mapping, root);
            break;
        }
    }
}

// The log line of a failed expression, worded as the backbone reader words its own failures.
void logEnvelopeError(const TXPathError& e) {
    // what() holds UTF-8, because every TXPathError message here is built with toStdString.
    WriteLog(QStringLiteral("Error message: ") + QString::fromUtf8(e.what()));
}

} // namespace

namespace {

// Evaluates expression from context and hands each selected node to visit while the result is
// alive: namespace nodes are copies that die with it.
template <class Visit>
void evaluateXPath(xmlNode* context, const QString& expression, Visit visit) {
    // A null context, or a node that belongs to no document, yields no nodes and throws nothing.
    if (!context || !context->doc)
        return;
    std::unique_ptr<xmlXPathContext, XPathContextDeleter> ctx(xmlXPathNewContext(context->doc));
    if (!ctx)
        throw TXPathError("cannot create an XPath context");
    QString message;
    // The handler on the context collects the first libxml2 message for the exception text below.
    ctx->error = structuredError;
    ctx->userData = &message;
    // Setting the context node makes relative expressions start from the given element.
    ctx->node = context;
    const QByteArray expr = expression.toUtf8();
    std::unique_ptr<xmlXPathObject, XPathObjectDeleter> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expr.constData()), ctx.get()));
    // When the expression fails to compile or evaluate, the exception carries libxml2's first
    // message, or "not understood" when there was none.
    if (!result)
        throw TXPathError(QStringLiteral("invalid XPath expression \"%1\": %2")
                              .arg(expression, message.isEmpty() ? QStringLiteral("not understood") : message)
                              .toStdString());
    // An expression that yields a number or a string, such as "count(//x)", is an error because no
    // nodes are selected.
    if (result->type != XPATH_NODESET)
        throw TXPathError(QStringLiteral("XPath expression \"%1\" does not select nodes").arg(expression).toStdString());
    // nodesetval can be null for an empty result, which then visits nothing.
    if (const xmlNodeSet* set = result->nodesetval)
        for (int i = 0; i < set->nodeNr; ++i)
            visit(set->nodeTab[i]);
}

} // namespace

std::vector<xmlNode*> SelectXPathNodes(xmlNode* context, const QString& expression) {
    std::vector<xmlNode*> nodes;
    // Namespace nodes are skipped because they are copies freed with the result, so their pointers
    // would dangle once this function returns.
    evaluateXPath(context, expression, [&](xmlNode* n) {
        if (n->type != XML_NAMESPACE_DECL)
            nodes.push_back(n);
    });
    return nodes;
}

QStringList SelectXPathTexts(xmlNode* context, const QString& expression) {
    QStringList texts;
    // The text is read inside visit while the result is still alive, so namespace nodes work here
    // too.
    evaluateXPath(context, expression, [&](xmlNode* n) { texts.append(XPathNodeText(n)); });
    return texts;
}

QString XPathNodeText(const xmlNode* node) {
    if (!node)
        return {};
    // Namespace nodes are xmlNs records in disguise: their text is the namespace name.
    if (node->type == XML_NAMESPACE_DECL)
        return qx::toQString(reinterpret_cast<const xmlNs*>(node)->href);
    return qx::text(node);
}

// Returns empty for an unknown region or one without a mapping file; otherwise the region's file
// name is joined onto the application folder.
QString XPathMappingFileName(const QString& region) {
    const TRegionInfo* row = RegionByCode(region);
    if (!row || row->XPathMappingFile.isEmpty())
        return {};
    return GetAppFolder() + row->XPathMappingFile;
}

// Returns nullopt only when the name is empty or is not a file; a file with unreadable lines is
// still returned after a log line.
std::optional<TIniFile> LoadXPathMapping(const QString& fileName) {
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return std::nullopt;
    TIniFile mapping;
    if (!mapping.Load(fileName))
        WriteLog(QStringLiteral("XPath mapping file has lines that cannot be read: ") + fileName);
    return mapping;
}

void FillObjectFromXPathMapping(void* object, const TClassInfo& cls, const TIniFile& mapping, xmlNode* element) {
    if (!object || !element || element->type != XML_ELEMENT_NODE)
        return;
    // The element alone in a document of its own: expressions see it as the document element.
    qx::DocPtr doc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    // The 1 makes a recursive copy, so attributes and every descendant come along.
    xmlNode* copy = xmlDocCopyNode(element, doc.get(), 1);
    if (!copy)
        throw TXPathError("cannot copy the envelope element");
    // As the root element, the copy is what absolute paths such as "/envelope/x" start from.
    xmlDocSetRootElement(doc.get(), copy);
    fillFromRoot(object, cls, mapping, copy);
}

// The DTD version parameter is not used; the mapping alone decides what is read.
std::unique_ptr<TCHEnvelope> ReadCHEnvelope(xmlNode* element, const QString&, const TIniFile& mapping) {
    auto env = std::make_unique<TCHEnvelope>();
    FillObjectFromXPathMapping(env.get(), ClassInfoOf<TCHEnvelope>(), mapping, element);
    return env;
}

std::unique_ptr<TGCEnvelope> ReadGCEnvelope(xmlNode* element, const QString&, const TIniFile& mapping) {
    auto env = std::make_unique<TGCEnvelope>();
    FillObjectFromXPathMapping(env.get(), ClassInfoOf<TGCEnvelope>(), mapping, element);
    return env;
}

std::unique_ptr<TZAEnvelope> ReadZAEnvelope(xmlNode* element, const QString&, const TIniFile& mapping) {
    auto env = std::make_unique<TZAEnvelope>();
    FillObjectFromXPathMapping(env.get(), ClassInfoOf<TZAEnvelope>(), mapping, element);
    return env;
}

// A failing expression ends the reading of the sequence's envelopes; the envelopes read before it
// are kept and the rest of the sequence is read as usual.

void ParseCHEnvelopesWith(xmlNode* container, TSubmissionInfo* q, const QString& mappingFile) {
    // Every element child is read as an envelope here, whatever its name; without a mapping file
    // nothing is read and nothing is logged.
    if (!container || !q)
        return;
    const std::optional<TIniFile> mapping = LoadXPathMapping(mappingFile);
    if (!mapping)
        return;
    try {
        for (xmlNode* c = container->children; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE)
                continue;
            std::unique_ptr<TCHEnvelope> env = ReadCHEnvelope(c, q->DTDVersion, *mapping);
            TCHEnvelope* e = env.get();
            q->CHEnvelopeList.push_back(std::move(env));
            q->EnvelopeList.push_back(e);
            // The fields below are overwritten for each envelope, so the last one decides; a list
            // of submission types ["a","b"] is stored as "a, b".
            if (!e->ApplicationNumbers.isEmpty())
                q->ApplicationNumber = e->ApplicationNumbers.first();
            q->SequenceNumber = e->ECTDSequence;
            q->SubmissionType = e->SubmissionType.join(QStringLiteral(", "));
            q->ApplicationType.clear();
            q->Applicant = e->Applicant;
        }
    } catch (const TXPathError& e) {
        logEnvelopeError(e);
    }
}

void ParseGCEnvelopesWith(xmlNode* container, TSubmissionInfo* q, const QString& mappingFile) {
    if (!container || !q)
        return;
    // The list is cleared before the mapping is checked, so a missing mapping leaves the sequence
    // with no envelopes.
    q->EnvelopeList.clear();
    const std::optional<TIniFile> mapping = LoadXPathMapping(mappingFile);
    if (!mapping)
        return;
    try {
        for (xmlNode* c = container->children; c; c = c->next) {
            // Only elements named "envelope", in any letter case, are read.
            if (c->type != XML_ELEMENT_NODE || qx::name(c).toLower() != QLatin1String("envelope"))
                continue;
            std::unique_ptr<TGCEnvelope> env = ReadGCEnvelope(c, q->DTDVersion, *mapping);
            TGCEnvelope* e = env.get();
            q->GCEnvelopeList.push_back(std::move(env));
            q->EnvelopeList.push_back(e);
            if (!e->ApplicationNumbers.isEmpty())
                q->ApplicationNumber = e->ApplicationNumbers.first();
            q->SequenceNumber = e->SequenceNumber;
            q->SubmissionType = e->SubmissionType;
        }
    } catch (const TXPathError& e) {
        logEnvelopeError(e);
    }
}

void ParseZAEnvelopeWith(xmlNode* envelope, TSubmissionInfo* q, const QString& mappingFile) {
    if (!envelope || !q)
        return;
    q->EnvelopeList.clear();
    // The element passed in must itself be za-envelope; for any other name the list stays cleared
    // and nothing is read.
    if (qx::name(envelope).toLower() != QLatin1String("za-envelope"))
        return;
    const std::optional<TIniFile> mapping = LoadXPathMapping(mappingFile);
    if (!mapping)
        return;
    try {
        std::unique_ptr<TZAEnvelope> env = ReadZAEnvelope(envelope, q->DTDVersion, *mapping);
        TZAEnvelope* e = env.get();
        q->ZAEnvelopeList.push_back(std::move(env));
        q->EnvelopeList.push_back(e);
        if (!e->ApplicationNumbers.isEmpty())
            q->ApplicationNumber = e->ApplicationNumbers.first();
        q->SequenceNumber = e->SequenceNumber;
        q->SubmissionType = e->ZASubmissionType.SubmissionType;
    } catch (const TXPathError& e) {
        logEnvelopeError(e);
    }
}

// An empty file name from an unknown region makes LoadXPathMapping return nullopt, so nothing is
// read.
void ParseCHEnvelopes(xmlNode* container, TSubmissionInfo* submission) {
    ParseCHEnvelopesWith(container, submission, XPathMappingFileName(Regions::CH));
}

void ParseGCEnvelopes(xmlNode* container, TSubmissionInfo* submission) {
    ParseGCEnvelopesWith(container, submission, XPathMappingFileName(Regions::GC));
}

void ParseZAEnvelope(xmlNode* envelope, TSubmissionInfo* submission) {
    ParseZAEnvelopeWith(envelope, submission, XPathMappingFileName(Regions::ZA));
}
