// Merging the backbones of all sequences into the current-view documents.

#include "model/lifecycle.h"

#include "app/settings.h"
#include "app/xmlutil.h"
#include "model/dmparse.h"
#include "model/lifecycle_p.h"
#include "model/model.h"
#include "model/regions.h"
#include "model/titles.h"

#include <QFile>
#include <algorithm>
#include <cstring>

using namespace lifecycle_detail;

// ---------------------------------------------------------------------------------------------
// References

TModifiedReference SplitModifiedReference(const QString& reference) {
    // Turns backslashes into slashes, strips every "../" and "./", and splits at the first '#'.
    // Example: "..\0000\index.xml#leaf1" gives the path "0000/index.xml" and the target ID
    // "leaf1".
    QString r = reference;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "../" first: removing "./" first would leave a stray "." of every "../".
    r.remove(QLatin1String("../"));
    r.remove(QLatin1String("./"));
    TModifiedReference out;
    // This split uses the first '#', while ReferenceTargetID takes the text after the last '#'.
    // The two differ only for references holding more than one '#'.
    const qsizetype hash = r.indexOf(QLatin1Char('#'));
    if (hash < 0) {
        out.Path = r;
    } else {
        out.Path = r.left(hash);
        out.TargetID = r.mid(hash + 1);
    }
    return out;
}

namespace {

// Whether text equals word (lower-case ASCII) without regard to the case of ASCII letters.
bool equalsFolded(QStringView text, const char* word, qsizetype length) {
    // Only ASCII capitals are folded, so word must be given in lower case and length must be its
    // exact length.
    if (text.size() != length)
        return false;
    for (qsizetype i = 0; i < length; ++i) {
        char16_t c = text[i].unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        if (c != char16_t(word[i]))
            return false;
    }
    return true;
}

} // namespace

// Surrounding blanks are ignored and case does not matter, so " Replace " gives Replace. Blank
// text gives None, and any unlisted word gives Other.
TLeafOperation ParseLeafOperation(const QString& operation) {
    const QStringView op = QStringView(operation).trimmed();
    if (op.isEmpty())
        return TLeafOperation::None;
    if (equalsFolded(op, "new", 3))
        return TLeafOperation::New;
    if (equalsFolded(op, "append", 6))
        return TLeafOperation::Append;
    if (equalsFolded(op, "replace", 7))
        return TLeafOperation::Replace;
    if (equalsFolded(op, "delete", 6))
        return TLeafOperation::Delete;
    return TLeafOperation::Other;
}

// Gives an empty string for non-elements, for elements without an operation attribute, and for
// "new". Otherwise modified-leaf is preferred over modified-file, and an empty string is returned
// when neither is present.
QString ElementModifiedReference(const xmlNode* element) {
    if (!element || element->type != XML_ELEMENT_NODE)
        return {};
    const xmlAttr* op = plainAttr(element, "operation");
    if (!op)
        return {};
    const TLeafOperation kind = ParseLeafOperation(attrText(op));
    if (kind == TLeafOperation::New)
        return {};
    if (const xmlAttr* leafRef = plainAttr(element, "modified-leaf"))
        return attrText(leafRef);
    if (const xmlAttr* fileRef = plainAttr(element, "modified-file"))
        return attrText(fileRef);
    return {};
}

// Only None and New give an empty string. Append, Replace, Delete and unknown operations return
// the leaf's modified_file as stored.
QString LeafModifiedReference(const TLeafInfo& leaf) {
    const TLeafOperation op = ParseLeafOperation(leaf.operation);
    if (op == TLeafOperation::None || op == TLeafOperation::New)
        return {};
    return leaf.modified_file;
}

// Gives the text after the last '#', or an empty string when there is none; "a.xml#" gives an
// empty ID as well.
QString ReferenceTargetID(const QString& reference) {
    const qsizetype hash = reference.lastIndexOf(QLatin1Char('#'));
    return hash < 0 ? QString() : reference.mid(hash + 1);
}

// Takes the part after the last '/' or '\', whichever comes later. A path with neither is returned
// whole.
QString PathFileName(const QString& path) {
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? path : path.mid(cut + 1);
}

// True once four ASCII digits follow each other anywhere: "seq0012" counts, while "12a34" does
// not, because the letter resets the run.
bool ContainsSequenceNumber(const QString& text) {
    int run = 0;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            if (++run == 4)
                return true;
        } else {
            run = 0;
        }
    }
    return false;
}

// Unlike SplitModifiedReference, backslashes stay and "#" is not split off; only "../" and "./"
// are removed.
QString NormalizeJPReference(const QString& reference) {
    QString r = reference;
    r.remove(QLatin1String("../"));
    r.remove(QLatin1String("./"));
    return r;
}

// ---------------------------------------------------------------------------------------------
// Small XML helpers shared by the lifecycle files

namespace lifecycle_detail {

// Matches only attributes without a namespace, case-sensitively, and returns the first one found.
// A null node gives nullptr.
const xmlAttr* plainAttr(const xmlNode* n, const char* name) {
    for (const xmlAttr* a = n ? n->properties : nullptr; a; a = a->next)
        if (!a->ns && std::strcmp(reinterpret_cast<const char*>(a->name), name) == 0)
            return a;
    return nullptr;
}

// Fast path: an attribute holding a single text node is converted directly. Otherwise libxml2
// joins its child nodes into one string.
QString attrText(const xmlAttr* a) {
    if (!a || !a->children)
        return {};
    if (!a->children->next && a->children->type == XML_TEXT_NODE && a->children->content)
        return QString::fromUtf8(reinterpret_cast<const char*>(a->children->content));
    qx::XmlCharPtr v(xmlNodeListGetString(a->doc, a->children, 1));
    return qx::toQString(v.get());
}

// Builds "prefix:name" when the attribute has a prefixed namespace, for example "xlink:href";
// otherwise just the name.
QString attrQualifiedName(const xmlAttr* a) {
    QString n;
    if (a->ns && a->ns->prefix)
        n = qx::toQString(a->ns->prefix) + QLatin1Char(':');
    return n + qx::toQString(a->name);
}

// Elements in a default namespace still match, but prefixed ones such as "x:leaf" do not.
bool isNamed(const xmlNode* n, const char* name) {
    return n && n->type == XML_ELEMENT_NODE && !(n->ns && n->ns->prefix) &&
           std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

QString docFileName(const xmlNode* n) {
    return n ? qx::documentPath(n->doc) : QString();
}

// The attribute is set without a namespace so plainAttr finds it; an existing unprefixed attribute
// of that name gets the new value.
void setPlainAttr(xmlNode* n, const char* name, const QString& value) {
    xmlSetNsProp(n, nullptr, BAD_CAST name, BAD_CAST value.toUtf8().constData());
}

QString firstChildText(const xmlNode* n, const char* childName) {
    for (const xmlNode* c = n->children; c; c = c->next)
        if (isNamed(c, childName))
            return qx::text(c);
    return {};
}

bool hasChildNodes(const xmlNode* n) { return n && n->children; }

// Puts node ahead of all existing children, or makes it the only child of an empty parent.
void insertAsFirstChild(xmlNode* parent, xmlNode* node) {
    if (parent->children)
        xmlAddPrevSibling(parent->children, node);
    else
        xmlAddChild(parent, node);
}

namespace {

// Points the namespace references of a subtree that now belongs to parent's document at parent's
// declarations of the same prefix and URI; a namespace parent does not know is declared on the
// subtree itself. Declarations made inside the subtree move with it and stay as they are.
void adoptNamespaces(xmlNode* moved, xmlNode* parent) {
    // Scratch space reused from call to call: a merge moves tens of thousands of small subtrees.
    thread_local std::vector<xmlNs*> own;
    thread_local std::vector<std::pair<xmlNs*, xmlNs*>> mapped;
    thread_local std::vector<xmlNode*> stack;
    own.clear();
    mapped.clear();
    // First pass: collects the namespaces declared inside the subtree. References to those move
    // with it and are left as they are.
    stack.assign(1, moved);
    while (!stack.empty()) {
        xmlNode* n = stack.back();
        stack.pop_back();
        if (n->type != XML_ELEMENT_NODE)
            continue;
        for (xmlNs* d = n->nsDef; d; d = d->next)
            own.push_back(d);
        for (xmlNode* c = n->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                stack.push_back(c);
    }
    // Maps each outside namespace once per call; later references reuse the first answer kept in
    // mapped.
    const auto remap = [&](xmlNs* ns) -> xmlNs* {
        if (!ns || std::find(own.begin(), own.end(), ns) != own.end())
            return ns;
        for (const auto& [from, to] : mapped)
            if (from == ns)
                return to;
        // A declaration in scope at parent is reused only when both its prefix and its URI agree.
        // Otherwise a new declaration is made on the subtree's root.
        xmlNs* target = xmlSearchNs(parent->doc, parent, ns->prefix);
        if (!target || !xmlStrEqual(target->href, ns->href)) {
            target = xmlNewNs(moved, ns->href, ns->prefix);
            if (!target) {
                // The prefix is declared on the subtree's root already, for another URI.
                target = xmlNewNs(moved, ns->href, nullptr);
            }
        }
        mapped.emplace_back(ns, target);
        return target;
    };
    // Second pass: repoints the namespace of every element and attribute in the subtree.
    stack.assign(1, moved);
    while (!stack.empty()) {
        xmlNode* n = stack.back();
        stack.pop_back();
        n->ns = remap(n->ns);
        for (xmlAttr* a = n->properties; a; a = a->next)
            a->ns = remap(a->ns);
        for (xmlNode* c = n->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                stack.push_back(c);
    }
}

} // namespace

// Returns the node to insert under parent without inserting it. Within one document the node is
// only unlinked. Between documents that share a dictionary it is moved and its namespaces are
// repaired. Otherwise a deep copy is made for parent's document and the original stays where it
// was. Returns nullptr when copying fails.
xmlNode* takeFor(xmlNode* parent, xmlNode* node) {
    xmlDoc* from = node->doc;
    xmlDoc* to = parent->doc;
    if (from == to) {
        xmlUnlinkNode(node);
        return node;
    }
    if (from && to && from->dict == to->dict) {
        // Strings are owned by no dictionary or by the shared one: the node can simply move.
        xmlUnlinkNode(node);
        // Repoints the whole subtree at the target document.
        xmlSetTreeDoc(node, to);
        adoptNamespaces(node, parent);
        return node;
    }
    xmlNode* copy = nullptr;
    // A deep clone made with parent as its context; the source node stays linked in its own
    // document.
    if (xmlDOMWrapCloneNode(nullptr, from, node, &copy, to, parent, 1, 0) != 0) {
        if (copy)
            xmlFreeNode(copy);
        return nullptr;
    }
    return copy;
}

// The given name must be lower case, because the attribute text is lower-cased before comparing.
// With lastOne the last matching property wins; otherwise the first does. Returns an empty string
// when none matches.
QString jpPropertyText(const xmlNode* docContent, const char* name, bool lastOne) {
    QString found;
    for (const xmlNode* c = docContent->children; c; c = c->next) {
        if (!isNamed(c, "property"))
            continue;
        if (attrText(plainAttr(c, "name")).toLower() == QLatin1String(name)) {
            found = qx::text(c);
            if (!lastOne)
                return found;
        }
    }
    return found;
}

} // namespace lifecycle_detail

// ---------------------------------------------------------------------------------------------
// Merger

namespace {

bool isLeafOrStudyLeaf(const xmlNode* n) { return isNamed(n, "leaf") || isNamed(n, "study-leaf"); }

// Module 1 elements of index.xml (and of the Canadian regional file): the newest one wins.
bool isModule1Name(const QString& name) {
    return name == QLatin1String("m1-administrative-information-and-prescribing-information") ||
           name == QLatin1String("m1-administrative-and-product-information");
}

// Elements that always stand first among their siblings.
bool goesFirst(const QString& name) {
    return isModule1Name(name) || name == QLatin1String("admin") || name == QLatin1String("eu-envelope") ||
           name == QLatin1String("introduction");
}

// Link and other xml: attributes do not tell product information documents apart; the language does,
// or the French and German documents would merge into the English one.
bool ignoredOnPiDoc(const QString& attrName) {
    if (attrName.compare(QLatin1String("xml:lang"), Qt::CaseInsensitive) == 0)
        return false;
    return attrName.contains(QLatin1String("xml:"), Qt::CaseInsensitive) ||
           attrName.contains(QLatin1String("xlink:"), Qt::CaseInsensitive);
}

// The Japanese regional backbone (root "universal") keeps its own placement rules; its index.xml
// files merge like those of every other region.
bool inJapaneseRegional(const xmlNode* n) {
    // True when the node's document root is an unprefixed "universal" element.
    const xmlNode* root = n && n->doc ? xmlDocGetRootElement(n->doc) : nullptr;
    return root && isNamed(root, "universal");
}

bool isContainerFileAttr(const xmlAttr* a) {
    return !a->ns && std::strcmp(reinterpret_cast<const char*>(a->name), "container_file") == 0;
}

} // namespace

TLifecycleMerger::TLifecycleMerger(const QString& region, const TTitleLists& titles, const TSettings& settings)
    : m_region(region), m_jp(region == QLatin1String("jp")), m_ch(region == QLatin1String("ch")), m_titles(titles),
      m_settings(settings) {
    // When the region's title list places leaf or study-leaf, placement weighs every element
    // child, leaves included. Otherwise only the remembered section lists are weighed.
    m_leafNamesOrdered = titles.TitlePosition(region, QStringLiteral("leaf")) >= 0 ||
                         titles.TitlePosition(region, QStringLiteral("study-leaf")) >= 0;
}

TLifecycleMerger::~TLifecycleMerger() {
    // Nodes unlinked during merging are freed here if ForgetDocuments has not already freed them.
    for (xmlNode* n : m_removed)
        xmlFreeNode(n);
}

void TLifecycleMerger::ForgetDocuments() {
    // The caches are keyed by node pointers, so they are cleared together with the nodes they
    // point into.
    m_sections.clear();
    m_stampedRoots.clear();
    // Removed nodes still use their document's dictionary, so they go before their document does.
    for (xmlNode* n : m_removed)
        xmlFreeNode(n);
    m_removed.clear();
}

void TLifecycleMerger::dropNode(xmlNode* parent, xmlNode* child, bool accumulated) {
    // Accumulated nodes go through removeChild, which keeps the section list in step and defers
    // the free. A newer document's node is freed at once.
    if (accumulated) {
        removeChild(parent, child);
    } else {
        xmlUnlinkNode(child);
        xmlFreeNode(child);
    }
}

QString TLifecycleMerger::latest(const QString& name) const {
    // Only the Swiss region maps names to their latest specification name. The answers are
    // memoised in m_latestNames, which is why this const method can fill it.
    if (!m_ch)
        return name;
    auto it = m_latestNames.constFind(name);
    if (it != m_latestNames.constEnd())
        return it.value();
    const QString l = GetLatestSpecSectionName(name, m_region, m_settings);
    m_latestNames.insert(name, l);
    return l;
}

// Lists the non-leaf element children of parent with their name and latest name, built on the
// first request. The insert helpers and removeChild keep the list current; other tree changes must
// be followed by dropping it.
TLifecycleMerger::TChildList& TLifecycleMerger::sectionsOf(xmlNode* parent) {
    auto it = m_sections.find(parent);
    if (it != m_sections.end())
        return it->second;
    TChildList list;
    for (xmlNode* c = parent->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE || isLeafOrStudyLeaf(c))
            continue;
        const QString n = qx::name(c);
        list.push_back({c, n, latest(n)});
    }
    return m_sections.emplace(parent, std::move(list)).first->second;
}

void TLifecycleMerger::noteInserted(xmlNode* parent, xmlNode* node, xmlNode* before) {
    // Leaves and non-elements are never listed, and a parent whose list was never built needs no
    // update.
    if (node->type != XML_ELEMENT_NODE || isLeafOrStudyLeaf(node))
        return;
    auto it = m_sections.find(parent);
    if (it == m_sections.end())
        return;
    TChildList& list = it->second;
    const QString n = qx::name(node);
    TChild entry{node, n, latest(n)};
    // The entry goes before the first listed section that follows the node, which keeps the list
    // in document order.
    for (xmlNode* s = before; s; s = s->next) {
        if (s->type != XML_ELEMENT_NODE || isLeafOrStudyLeaf(s))
            continue;
        auto pos = std::find_if(list.begin(), list.end(), [s](const TChild& c) { return c.Node == s; });
        list.insert(pos, std::move(entry));
        return;
    }
    // No listed section follows the node, so it goes at the end of the list.
    list.push_back(std::move(entry));
}

void TLifecycleMerger::insertFirst(xmlNode* parent, xmlNode* node) {
    // The old first child is read before the insert, so noteInserted can place the new entry ahead
    // of it.
    xmlNode* before = parent->children;
    insertAsFirstChild(parent, node);
    noteInserted(parent, node, before);
}

void TLifecycleMerger::insertBefore(xmlNode* parent, xmlNode* node, xmlNode* before) {
    xmlAddPrevSibling(before, node);
    noteInserted(parent, node, before);
}

void TLifecycleMerger::append(xmlNode* parent, xmlNode* node) {
    xmlAddChild(parent, node);
    noteInserted(parent, node, nullptr);
}

void TLifecycleMerger::removeChild(xmlNode* parent, xmlNode* child) {
    auto it = m_sections.find(parent);
    if (it != m_sections.end()) {
        TChildList& list = it->second;
        list.erase(std::remove_if(list.begin(), list.end(), [child](const TChild& c) { return c.Node == child; }),
                   list.end());
    }
    // The node is kept in m_removed rather than freed, and it is freed in ForgetDocuments or the
    // destructor.
    xmlUnlinkNode(child);
    m_removed.push_back(child);
}

// ---- Stamping ----

void TLifecycleMerger::stamp(xmlNode* node, const QString& fileName) {
    const QByteArray file = fileName.toUtf8();
    struct Walker {
        bool Jp;
        const QByteArray& File;
        // Gives every leaf or study-leaf (and, in Japanese mode, every doc-content) that lacks
        // container_file the file name. The walk does not descend into those elements, so an
        // existing stamp is never overwritten.
        void run(xmlNode* n) const {
            for (xmlNode* c = n->children; c; c = c->next) {
                if (c->type != XML_ELEMENT_NODE)
                    continue;
                if (isLeafOrStudyLeaf(c) || (Jp && isNamed(c, "doc-content"))) {
                    if (!plainAttr(c, "container_file"))
                        xmlSetNsProp(c, nullptr, BAD_CAST "container_file", BAD_CAST File.constData());
                } else {
                    run(c);
                }
            }
        }
    };
    Walker{m_jp, file}.run(node);
}

void TLifecycleMerger::StampContainerFile(xmlNode* root, const QString& fileName) const {
    // Stamping never touches the remembered section lists.
    const_cast<TLifecycleMerger*>(this)->stamp(root, fileName);
}

// ---- Section identity ----

bool TLifecycleMerger::HasSameAttributes(const xmlNode* existing, const xmlNode* newer) const {
    const auto count = [](const xmlNode* n) {
        int k = 0;
        for (const xmlAttr* a = n->properties; a; a = a->next)
            ++k;
        return k;
    };
    const int ce = count(existing);
    const int cn = count(newer);
    if (ce == 0 && cn == 0)
        return true;
    // The side with more attributes drives the check. Each of its attributes, except
    // container_file and the link or xml ones on a pi-doc, needs a partner with the same latest
    // name and value. Example: {ID=a} against {ID=a, xml:lang=fr} fails, because xml:lang=fr has
    // no partner.
    const xmlNode* a = cn >= ce ? newer : existing;
    const xmlNode* b = a == newer ? existing : newer;
    const bool piDoc = qx::name(existing) == QLatin1String("pi-doc");
    for (const xmlAttr* x = a->properties; x; x = x->next) {
        if (isContainerFileAttr(x))
            continue;
        const QString name = attrQualifiedName(x);
        if (piDoc && ignoredOnPiDoc(name))
            continue;
        const QString wanted = latest(name);
        const QString value = attrText(x);
        bool found = false;
        for (const xmlAttr* y = b->properties; y && !found; y = y->next) {
            const QString yName = attrQualifiedName(y);
            if (piDoc && ignoredOnPiDoc(yName))
                continue;
            found = latest(yName) == wanted && attrText(y) == value;
        }
        if (!found)
            return false;
    }
    return true;
}

bool TLifecycleMerger::IsSameSection(const xmlNode* existing, const xmlNode* newer) const {
    if (!existing || !newer || existing->type != XML_ELEMENT_NODE || newer->type != XML_ELEMENT_NODE)
        return false;
    // Names are compared trimmed and mapped to their latest form, so renamed Swiss sections still
    // match.
    if (latest(qx::name(existing).trimmed()) != latest(qx::name(newer).trimmed()))
        return false;
    // Node extensions must also agree on their title, and studies on both their title and their
    // study ID.
    if (isNamed(newer, "node-extension") && firstChildText(newer, "title") != firstChildText(existing, "title"))
        return false;
    if (isNamed(newer, "study") && (firstChildText(newer, "title") != firstChildText(existing, "title") ||
                                    firstChildText(newer, "study-id") != firstChildText(existing, "study-id")))
        return false;
    return HasSameAttributes(existing, newer);
}

xmlNode* TLifecycleMerger::FindMatchingSection(xmlNode* parent, xmlNode* element) {
    if (!parent || !element || element->type != XML_ELEMENT_NODE || isLeafOrStudyLeaf(element))
        return nullptr;
    const QString name = qx::name(element);
    const QString latestName = latest(name.trimmed());
    const bool canadian = docFileName(element).contains(QLatin1String("ca-regional.xml"));
    if (!canadian) {
        // Outside Canadian regional files a Module 1 element never merges. The existing one is
        // removed and nullptr is returned, so the newer Module 1 is inserted whole and replaces
        // it.
        if (isModule1Name(name)) {
            for (const TChild& c : sectionsOf(parent)) {
                if (c.Latest == latest(name)) {
                    removeChild(parent, c.Node);
                    break;
                }
            }
            return nullptr;
        }
        // In Japanese mode an element whose container path contains "/m1/" and that has a
        // "modified" property never matches, so it is inserted as a separate element.
        if (m_jp && attrText(plainAttr(element, "container_file")).contains(QLatin1String("/m1/"))) {
            for (const xmlNode* c = element->children; c; c = c->next)
                if (isNamed(c, "property") && attrText(plainAttr(c, "name")) == QLatin1String("modified"))
                    return nullptr;
        }
    }
    // The first listed section with the same latest name that IsSameSection accepts is returned.
    for (const TChild& c : sectionsOf(parent))
        if (c.Latest == latestName && IsSameSection(c.Node, element))
            return c.Node;
    return nullptr;
}

// ---- Placement ----

xmlNode* TLifecycleMerger::findInsertBefore(xmlNode* parent, const xmlNode* element) {
    // Finds the earliest sibling whose name is listed after the element's own name; a tie goes to
    // the earliest sibling in order. Example: with positions m2=2, m3=3 and m5=5, an m4 element
    // (4) goes before m5. An element whose name is not listed (negative position) goes before the
    // first listed sibling.
    const int k = m_titles.TitlePosition(m_region, qx::name(element));
    xmlNode* best = nullptr;
    int bestPos = -1;
    const auto consider = [&](xmlNode* node, const QString& name) {
        const int p = m_titles.TitlePosition(m_region, name);
        // The first child of the earliest name listed after the element's own name.
        if (p > k && (bestPos < 0 || p < bestPos)) {
            bestPos = p;
            best = node;
        }
    };
    if (m_leafNamesOrdered) {
        for (xmlNode* c = parent->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                consider(c, qx::name(c));
    } else {
        for (const TChild& c : sectionsOf(parent))
            consider(c.Node, c.Name);
    }
    return best;
}

int TLifecycleMerger::FindInsertPosition(xmlNode* parent, const xmlNode* element) {
    const xmlNode* before = findInsertBefore(parent, element);
    if (!before)
        return -1;
    // Counts the element children ahead of the chosen sibling. -1 means no sibling is listed later
    // and the element is appended.
    int pos = 0;
    for (const xmlNode* c = parent->children; c && c != before; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            ++pos;
    return pos;
}

void TLifecycleMerger::placeJapaneseDocument(xmlNode* parent, xmlNode* copy) {
    // The last "modified" property names the document this one stands before.
    QString modified;
    bool hasModified = false;
    for (xmlNode* c = copy->last; c; c = c->prev) {
        if (isNamed(c, "property") && attrText(plainAttr(c, "name")) == QLatin1String("modified")) {
            modified = qx::text(c);
            hasModified = true;
            break;
        }
    }
    if (hasModified) {
        // "../" is removed on both sides before comparing, but "./" is not. A newer version is
        // inserted just before the doc-content it modifies; without a match it goes first.
        modified.remove(QLatin1String("../"));
        for (xmlNode* c = parent->children; c; c = c->next) {
            if (!isNamed(c, "doc-content"))
                continue;
            QString href = qx::attr(c, "xlink:href");
            href.remove(QLatin1String("../"));
            if (href == modified) {
                insertBefore(parent, copy, c);
                return;
            }
        }
    }
    insertFirst(parent, copy);
}

void TLifecycleMerger::placeJapaneseLeaf(xmlNode* parent, xmlNode* copy) {
    static const char* const keys[] = {"ID", "xlink:href", "operation", "container_file"};
    QString values[4];
    // A leaf missing any of the four key attributes cannot be matched and is put first.
    for (int i = 0; i < 4; ++i) {
        if (!qx::hasAttr(copy, keys[i])) {
            insertFirst(parent, copy);
            return;
        }
        values[i] = qx::attr(copy, keys[i]);
    }
    const bool hasModified = qx::hasAttr(copy, "modified-file");
    const QString modified = qx::attr(copy, "modified-file");
    for (xmlNode* c = parent->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        bool same = true;
        for (int i = 0; i < 4 && same; ++i)
            same = qx::hasAttr(c, keys[i]) && qx::attr(c, keys[i]) == values[i];
        // A sibling matches when all four keys agree and modified-file is present on both with the
        // same value, or absent on both.
        if (!same || qx::hasAttr(c, "modified-file") != hasModified ||
            (hasModified && qx::attr(c, "modified-file") != modified))
            continue;
        // Same document read again: the copy takes its place.
        xmlAddPrevSibling(c, copy);
        forget(parent);
        xmlUnlinkNode(c);
        m_removed.push_back(c);
        return;
    }
    insertFirst(parent, copy);
}

void TLifecycleMerger::MergeElement(xmlNode* parent, xmlNode* element) {
    if (!parent || !element || element->type != XML_ELEMENT_NODE)
        return;
    // A matching section absorbs the element's children one by one. The element itself stays
    // behind in the newer document.
    if (xmlNode* match = FindMatchingSection(parent, element)) {
        // Merging may take c out of its document, so the next sibling is read first.
        for (xmlNode* c = element->children, *next = nullptr; c; c = next) {
            next = c->next;
            if (c->type == XML_ELEMENT_NODE)
                MergeElement(match, c);
        }
        return;
    }
    // A study leaf new to its study is placed like any other new leaf.
    const bool leaf = isLeafOrStudyLeaf(element);
    const bool docContent = isNamed(element, "doc-content");
    QString name;
    bool first = false;
    if (!leaf) {
        name = qx::name(element);
        first = goesFirst(name);
        // In the Japanese regional file, an unmatched section is not added unless it goes first or
        // is a doc-content, so it stays out of the merged view.
        if (m_jp && !first && !docContent && inJapaneseRegional(element))
            return;
    }
    // The file the element was read from, while it still belongs to that document.
    const bool needsFile = !leaf || !plainAttr(element, "container_file");
    // A leaf that already carries container_file needs no file name, so the lookup is skipped.
    const QString fileName = needsFile ? docFileName(element) : QString();

    xmlNode* taken = takeFor(parent, element);
    if (!taken)
        return;
    if (leaf) {
        if (needsFile)
            setPlainAttr(taken, "container_file", fileName);
    } else {
        // Stamping a new section gives the leaves inside it the file name they were read from.
        stamp(taken, fileName);
    }

    // Placement order: elements that go first, then Japanese leaves and documents by their own
    // rules, then new leaves at the front, then sections before the next listed name or at the
    // end.
    if (first)
        insertFirst(parent, taken);
    else if (m_jp && leaf)
        placeJapaneseLeaf(parent, taken);
    else if (m_jp && docContent)
        placeJapaneseDocument(parent, taken);
    else if (leaf)
        insertFirst(parent, taken);
    else if (xmlNode* before = findInsertBefore(parent, taken))
        insertBefore(parent, taken, before);
    else
        append(parent, taken);
}

// ---- Whole documents ----

xmlDoc* TLifecycleMerger::MergeIndexDocument(xmlDoc* accumulated, xmlDoc* newer) {
    xmlNode* accRoot = qx::root(accumulated);
    xmlNode* newRoot = qx::root(newer);
    if (!accRoot || !newRoot)
        return accumulated;
    // The accumulated root is stamped only the first time it is seen; the newer root is stamped
    // every time.
    if (m_stampedRoots.insert(accRoot).second)
        stamp(accRoot, docFileName(accRoot));
    stamp(newRoot, docFileName(newRoot));
    // The newer root's children are walked from last to first. Each element that is put first
    // therefore lands ahead of the one after it, which keeps the elements' original order.
    for (xmlNode* c = newRoot->last, *prev = nullptr; c; c = prev) {
        prev = c->prev;
        if (c->type == XML_ELEMENT_NODE)
            MergeElement(accRoot, c);
    }
    return accumulated;
}

void TLifecycleMerger::prepareRegionalRoot(xmlNode* root, const QString& fileName, bool accumulated) {
    if (!accumulated || m_stampedRoots.insert(root).second)
        stamp(root, fileName);
    // For each name, only the first child whose latest name matches is dropped.
    static const char* const dropped[] = {"admin", "introduction", "ectd-regulatory-transaction-information"};
    for (const char* d : dropped) {
        for (xmlNode* c = root->children; c; c = c->next) {
            if (c->type == XML_ELEMENT_NODE && latest(qx::name(c)) == QLatin1String(d)) {
                dropNode(root, c, accumulated);
                break;
            }
        }
    }
    // Canadian roots get the index.xml Module 1 name. Whichever name a sequence's file used, the
    // accumulated root and the newer root then carry the same name and can match.
    if (RegionOfRegionalRoot(root) == Regions::CA) {
        for (xmlNode* c = root->children; c; c = c->next) {
            if (c->type == XML_ELEMENT_NODE &&
                latest(qx::name(c)) == QLatin1String("m1-administrative-and-product-information")) {
                xmlNodeSetName(c, BAD_CAST "m1-administrative-information-and-prescribing-information");
                forget(root);
                break;
            }
        }
    }
}

xmlDoc* TLifecycleMerger::MergeRegionalDocument(xmlDoc* accumulated, xmlDoc* newer) {
    xmlNode* accRoot = qx::root(accumulated);
    xmlNode* newRoot = qx::root(newer);
    const bool accHas = qx::firstElementChild(accRoot) != nullptr;
    const bool newHas = qx::firstElementChild(newRoot) != nullptr;
    if (accHas)
        prepareRegionalRoot(accRoot, docFileName(accRoot), true);
    if (newHas) {
        // The newer document is merged once and then dropped; nothing about it is remembered.
        prepareRegionalRoot(newRoot, docFileName(newRoot), false);
        forget(newRoot);
    }
    if (accHas && newHas) {
        for (xmlNode* c = newRoot->children, *next = nullptr; c; c = next) {
            next = c->next;
            if (c->type == XML_ELEMENT_NODE)
                MergeElement(accRoot, c);
        }
    }
    // Same rule as the Japanese merge: the accumulated document is kept while it holds any
    // element; otherwise the newer document, if it had content.
    if (qx::firstElementChild(accRoot))
        return accumulated;
    return newHas ? newer : accumulated;
}

// ---------------------------------------------------------------------------------------------
// Restructuring

void TLifecycleMerger::restructureSection(xmlNode* section) {
    // Works bottom-up: child sections with content are restructured before their parent, and
    // leaves and childless elements are skipped. Progress runs once for each section visited.
    for (xmlNode* c = section->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && !isNamed(c, "leaf") && c->children)
            restructureSection(c);
    if (Progress)
        Progress();
    RestructureSectionChains(section, m_jp);
}

void TLifecycleMerger::RestructureMergedXML(xmlNode* root) {
    if (!root)
        return;
    // Nodes move between parents from here on; remembered section lists would go stale.
    m_sections.clear();
    restructureSection(root);
}
