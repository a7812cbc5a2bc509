// Merging the backbones of all sequences into the current-view documents.

#include "model/lifecycle.h"

#include "app/settings.h"
#include "model/dmparse.h"
#include "model/lifecycle_p.h"
#include "model/model.h"
#include "model/titles.h"

#include <QFile>
#include <algorithm>
#include <cstring>

using namespace lifecycle_detail;

// ---------------------------------------------------------------------------------------------
// References

TModifiedReference SplitModifiedReference(const QString& reference) {
    QString r = reference;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "../" first: removing "./" first would leave a stray "." of every "../".
    r.remove(QLatin1String("../"));
    r.remove(QLatin1String("./"));
    TModifiedReference out;
    const qsizetype hash = r.indexOf(QLatin1Char('#'));
    if (hash < 0) {
        out.Path = r;
    } else {
        out.Path = r.left(hash);
        out.TargetID = r.mid(hash + 1);
    }
    return out;
}

TLeafOperation ParseLeafOperation(const QString& operation) {
    const QStringView op = QStringView(operation).trimmed();
    if (op.isEmpty())
        return TLeafOperation::None;
    if (op.compare(u"new", Qt::CaseInsensitive) == 0)
        return TLeafOperation::New;
    if (op.compare(u"append", Qt::CaseInsensitive) == 0)
        return TLeafOperation::Append;
    if (op.compare(u"replace", Qt::CaseInsensitive) == 0)
        return TLeafOperation::Replace;
    if (op.compare(u"delete", Qt::CaseInsensitive) == 0)
        return TLeafOperation::Delete;
    return TLeafOperation::Other;
}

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

QString LeafModifiedReference(const TLeafInfo& leaf) {
    const TLeafOperation op = ParseLeafOperation(leaf.operation);
    if (op == TLeafOperation::None || op == TLeafOperation::New)
        return {};
    return leaf.modified_file;
}

QString ReferenceTargetID(const QString& reference) {
    const qsizetype hash = reference.lastIndexOf(QLatin1Char('#'));
    return hash < 0 ? QString() : reference.mid(hash + 1);
}

QString PathFileName(const QString& path) {
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? path : path.mid(cut + 1);
}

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

QString NormalizeJPReference(const QString& reference) {
    QString r = reference;
    r.remove(QLatin1String("../"));
    r.remove(QLatin1String("./"));
    return r;
}

// ---------------------------------------------------------------------------------------------
// Small XML helpers shared by the lifecycle files

namespace lifecycle_detail {

const xmlAttr* plainAttr(const xmlNode* n, const char* name) {
    for (const xmlAttr* a = n ? n->properties : nullptr; a; a = a->next)
        if (!a->ns && std::strcmp(reinterpret_cast<const char*>(a->name), name) == 0)
            return a;
    return nullptr;
}

QString attrText(const xmlAttr* a) {
    if (!a || !a->children)
        return {};
    if (!a->children->next && a->children->type == XML_TEXT_NODE && a->children->content)
        return QString::fromUtf8(reinterpret_cast<const char*>(a->children->content));
    qx::XmlCharPtr v(xmlNodeListGetString(a->doc, a->children, 1));
    return qx::toQString(v.get());
}

QString attrQualifiedName(const xmlAttr* a) {
    QString n;
    if (a->ns && a->ns->prefix)
        n = qx::toQString(a->ns->prefix) + QLatin1Char(':');
    return n + qx::toQString(a->name);
}

bool isNamed(const xmlNode* n, const char* name) {
    return n && n->type == XML_ELEMENT_NODE && !(n->ns && n->ns->prefix) &&
           std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

QString docFileName(const xmlNode* n) {
    const xmlDoc* d = n ? n->doc : nullptr;
    return d && d->URL ? QFile::decodeName(reinterpret_cast<const char*>(d->URL)) : QString();
}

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

void insertAsFirstChild(xmlNode* parent, xmlNode* node) {
    if (parent->children)
        xmlAddPrevSibling(parent->children, node);
    else
        xmlAddChild(parent, node);
}

xmlNode* cloneFor(xmlNode* parent, xmlNode* node) {
    xmlNode* copy = nullptr;
    if (xmlDOMWrapCloneNode(nullptr, node->doc, node, &copy, parent->doc, parent, 1, 0) != 0) {
        if (copy)
            xmlFreeNode(copy);
        return nullptr;
    }
    return copy;
}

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

bool ignoredOnPiDoc(const QString& attrName) {
    return attrName.contains(QLatin1String("xml:"), Qt::CaseInsensitive) ||
           attrName.contains(QLatin1String("xlink:"), Qt::CaseInsensitive);
}

bool isContainerFileAttr(const xmlAttr* a) {
    return !a->ns && std::strcmp(reinterpret_cast<const char*>(a->name), "container_file") == 0;
}

} // namespace

TLifecycleMerger::TLifecycleMerger(const QString& region, const TTitleLists& titles, const TSettings& settings)
    : m_region(region), m_jp(region == QLatin1String("jp")), m_ch(region == QLatin1String("ch")), m_titles(titles),
      m_settings(settings) {
    m_leafNamesOrdered = titles.TitlePosition(region, QStringLiteral("leaf")) >= 0 ||
                         titles.TitlePosition(region, QStringLiteral("study-leaf")) >= 0;
}

TLifecycleMerger::~TLifecycleMerger() {
    for (xmlNode* n : m_removed)
        xmlFreeNode(n);
}

void TLifecycleMerger::ForgetDocuments() {
    m_sections.clear();
    m_stampedRoots.clear();
    // Removed nodes still use their document's dictionary, so they go before their document does.
    for (xmlNode* n : m_removed)
        xmlFreeNode(n);
    m_removed.clear();
}

void TLifecycleMerger::dropNode(xmlNode* parent, xmlNode* child, bool accumulated) {
    if (accumulated) {
        removeChild(parent, child);
    } else {
        xmlUnlinkNode(child);
        xmlFreeNode(child);
    }
}

QString TLifecycleMerger::latest(const QString& name) const {
    if (!m_ch)
        return name;
    auto it = m_latestNames.constFind(name);
    if (it != m_latestNames.constEnd())
        return it.value();
    const QString l = GetLatestSpecSectionName(name, m_region, m_settings);
    m_latestNames.insert(name, l);
    return l;
}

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
    list.push_back(std::move(entry));
}

void TLifecycleMerger::insertFirst(xmlNode* parent, xmlNode* node) {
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
    xmlUnlinkNode(child);
    m_removed.push_back(child);
}

// ---- Stamping ----

void TLifecycleMerger::stamp(xmlNode* node, const QString& fileName) {
    const QByteArray file = fileName.toUtf8();
    struct Walker {
        bool Jp;
        const QByteArray& File;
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
    if (latest(qx::name(existing).trimmed()) != latest(qx::name(newer).trimmed()))
        return false;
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
        if (isModule1Name(name)) {
            for (const TChild& c : sectionsOf(parent)) {
                if (c.Latest == latest(name)) {
                    removeChild(parent, c.Node);
                    break;
                }
            }
            return nullptr;
        }
        if (m_jp && attrText(plainAttr(element, "container_file")).contains(QLatin1String("/m1/"))) {
            for (const xmlNode* c = element->children; c; c = c->next)
                if (isNamed(c, "property") && attrText(plainAttr(c, "name")) == QLatin1String("modified"))
                    return nullptr;
        }
    }
    for (const TChild& c : sectionsOf(parent))
        if (c.Latest == latestName && IsSameSection(c.Node, element))
            return c.Node;
    return nullptr;
}

// ---- Placement ----

xmlNode* TLifecycleMerger::findInsertBefore(xmlNode* parent, const xmlNode* element) {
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
    if (xmlNode* match = FindMatchingSection(parent, element)) {
        for (xmlNode* c = element->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                MergeElement(match, c);
        return;
    }
    const bool leaf = isNamed(element, "leaf");
    if (isNamed(element, "study-leaf"))
        return;
    const QString name = qx::name(element);
    if (m_jp && !leaf && !goesFirst(name) && !isNamed(element, "doc-content"))
        return;

    xmlNode* copy = cloneFor(parent, element);
    if (!copy)
        return;
    const QString fileName = docFileName(element);
    if (leaf) {
        if (!plainAttr(copy, "container_file"))
            setPlainAttr(copy, "container_file", fileName);
    } else {
        stamp(copy, fileName);
    }

    if (goesFirst(name))
        insertFirst(parent, copy);
    else if (m_jp && leaf)
        placeJapaneseLeaf(parent, copy);
    else if (m_jp)
        placeJapaneseDocument(parent, copy);
    else if (leaf)
        insertFirst(parent, copy);
    else if (xmlNode* before = findInsertBefore(parent, element))
        insertBefore(parent, copy, before);
    else
        append(parent, copy);
}

// ---- Whole documents ----

xmlDoc* TLifecycleMerger::MergeIndexDocument(xmlDoc* accumulated, xmlDoc* newer) {
    xmlNode* accRoot = qx::root(accumulated);
    xmlNode* newRoot = qx::root(newer);
    if (!accRoot || !newRoot)
        return accumulated;
    if (m_stampedRoots.insert(accRoot).second)
        stamp(accRoot, docFileName(accRoot));
    stamp(newRoot, docFileName(newRoot));
    for (xmlNode* c = newRoot->last; c; c = c->prev)
        if (c->type == XML_ELEMENT_NODE)
            MergeElement(accRoot, c);
    return accumulated;
}

void TLifecycleMerger::prepareRegionalRoot(xmlNode* root, const QString& fileName, bool accumulated) {
    if (!accumulated || m_stampedRoots.insert(root).second)
        stamp(root, fileName);
    static const char* const dropped[] = {"admin", "introduction", "ectd-regulatory-transaction-information"};
    for (const char* d : dropped) {
        for (xmlNode* c = root->children; c; c = c->next) {
            if (c->type == XML_ELEMENT_NODE && latest(qx::name(c)) == QLatin1String(d)) {
                dropNode(root, c, accumulated);
                break;
            }
        }
    }
    const QString rootName = qx::name(root);
    if (rootName == QLatin1String("hcsc:ectd") || rootName == QLatin1String("hcsc_ectd")) {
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
        for (xmlNode* c = newRoot->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                MergeElement(accRoot, c);
    }
    if (qx::firstElementChild(accRoot))
        return accumulated;
    return newHas ? newer : accumulated;
}

// ---------------------------------------------------------------------------------------------
// Restructuring

namespace {

// What the chain rules read from a leaf element, read once.
struct TLeafFacts {
    QString ContainerFile;
    bool HasContainerFile = false;
    QString ID;
    bool HasID = false;
    TLeafOperation Op = TLeafOperation::None;
    TModifiedReference Ref;
    bool HasRef = false;
};

TLeafFacts readFacts(const xmlNode* n) {
    TLeafFacts f;
    if (const xmlAttr* a = plainAttr(n, "container_file")) {
        f.HasContainerFile = true;
        f.ContainerFile = attrText(a);
    }
    if (const xmlAttr* a = plainAttr(n, "ID")) {
        f.HasID = true;
        f.ID = attrText(a);
    }
    f.Op = ParseLeafOperation(attrText(plainAttr(n, "operation")));
    const QString ref = ElementModifiedReference(n);
    f.HasRef = !ref.isEmpty();
    if (f.HasRef)
        f.Ref = SplitModifiedReference(ref);
    return f;
}

// A leaf lies in the file a reference names when its container file holds the reference's path.
bool liesIn(const TLeafFacts& f, const QString& path) {
    return f.HasContainerFile && !path.isEmpty() && f.ContainerFile.contains(path);
}

// One member of a version chain (TXMLModifiedNode).
struct TMember {
    xmlNode* Node = nullptr;
    const TLeafFacts* Facts = nullptr;
    QString SeqNum;
    int Level = 0;
    int Parent = -1;
    int Chain = -1;
    int PosInChain = 0;
};

// Collecting, linking and re-inserting the version chains of one section.
class TChainBuilder {
public:
    TChainBuilder(xmlNode* section, bool jp) : m_section(section), m_jp(jp) {}

    void run() {
        std::vector<xmlNode*> kids;
        for (xmlNode* c = m_section->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                kids.push_back(c);
        for (xmlNode* k : kids) {
            const TLeafFacts& f = facts(k);
            if (f.HasID)
                m_childrenById[f.ID].push_back(k);
        }
        // Every chain step removes leaves from the section and nothing ever gains a reference, so one
        // pass in document order meets the leaves in the order a scan restarted after each chain would.
        for (xmlNode* k : kids) {
            if (k->parent != m_section || !facts(k).HasRef)
                continue;
            collect(k);
        }
        for (size_t c = 0; c < m_chains.size(); ++c) {
            link(c);
            sortChain(c);
            reinsert(c);
        }
    }

private:
    xmlNode* m_section;
    bool m_jp;
    std::unordered_map<const xmlNode*, TLeafFacts> m_facts;
    QHash<QString, std::vector<xmlNode*>> m_childrenById;
    std::vector<TMember> m_members;
    std::vector<std::vector<int>> m_chains;
    // Members that carry a container file and an ID, by ID, in chain order then member order.
    QHash<QString, std::vector<int>> m_membersById;

    const TLeafFacts& facts(const xmlNode* n) {
        auto it = m_facts.find(n);
        if (it == m_facts.end())
            it = m_facts.emplace(n, readFacts(n)).first;
        return it->second;
    }

    bool before(int a, int b) const {
        const TMember& x = m_members[size_t(a)];
        const TMember& y = m_members[size_t(b)];
        return x.Chain != y.Chain ? x.Chain < y.Chain : x.PosInChain < y.PosInChain;
    }

    void addMember(size_t chain, xmlNode* node, const QString& seqNum) {
        TMember m;
        m.Node = node;
        m.Facts = &facts(node);
        m.SeqNum = seqNum;
        m.Chain = int(chain);
        m.PosInChain = int(m_chains[chain].size());
        const int index = int(m_members.size());
        m_members.push_back(m);
        m_chains[chain].push_back(index);
        if (m.Facts->HasContainerFile && m.Facts->HasID) {
            std::vector<int>& list = m_membersById[m.Facts->ID];
            list.insert(std::upper_bound(list.begin(), list.end(), index,
                                         [this](int a, int b) { return before(a, b); }),
                        index);
        }
    }

    QString seqNumOf(const TLeafFacts& f, const QString& fallback) const {
        return f.HasContainerFile ? f.ContainerFile : fallback;
    }

    void take(xmlNode* node) {
        if (node->parent == m_section)
            xmlUnlinkNode(node);
    }

    xmlNode* findTarget(const TModifiedReference& ref) {
        auto it = m_childrenById.constFind(ref.TargetID);
        if (it == m_childrenById.constEnd())
            return nullptr;
        for (xmlNode* x : it.value())
            if (x->parent == m_section && liesIn(facts(x), ref.Path))
                return x;
        return nullptr;
    }

    // CollectLifecycleChain, with the hand-over to the target's own reference done as a loop.
    void collect(xmlNode* n) {
        while (n) {
            const TLeafFacts& fn = facts(n);
            const TModifiedReference ref = fn.Ref;
            int byTarget = -1; // a member that is the target of n
            if (auto it = m_membersById.constFind(ref.TargetID); it != m_membersById.constEnd()) {
                for (int i : it.value()) {
                    if (liesIn(*m_members[size_t(i)].Facts, ref.Path)) {
                        byTarget = i;
                        break;
                    }
                }
            }
            int bySelf = -1; // a member that is n itself
            if (fn.HasContainerFile && fn.HasID) {
                if (auto it = m_membersById.constFind(fn.ID); it != m_membersById.constEnd()) {
                    for (int i : it.value()) {
                        if (m_members[size_t(i)].Facts->ContainerFile == fn.ContainerFile) {
                            bySelf = i;
                            break;
                        }
                    }
                }
            }
            if (byTarget >= 0 && (bySelf < 0 || !before(bySelf, byTarget))) {
                m_members[size_t(byTarget)].SeqNum = ref.Path;
                addMember(size_t(m_members[size_t(byTarget)].Chain), n,
                          seqNumOf(fn, QStringLiteral("9999")));
                take(n);
                return;
            }
            size_t chain;
            if (bySelf >= 0) {
                chain = size_t(m_members[size_t(bySelf)].Chain);
            } else {
                chain = m_chains.size();
                m_chains.emplace_back();
                addMember(chain, n, seqNumOf(fn, QStringLiteral("9999")));
                take(n);
            }
            xmlNode* target = findTarget(ref);
            if (!target)
                return;
            const TLeafFacts& ft = facts(target);
            addMember(chain, target, seqNumOf(ft, ref.Path));
            take(target);
            n = ft.HasRef ? target : nullptr;
        }
    }

    // The member, from the last backwards, that a reference names.
    int findInChain(size_t chain, const TModifiedReference& ref, const QHash<QString, std::vector<int>>& ids) const {
        auto it = ids.constFind(ref.TargetID);
        if (it == ids.constEnd())
            return -1;
        const std::vector<int>& list = it.value();
        for (auto r = list.rbegin(); r != list.rend(); ++r)
            if (liesIn(*m_members[size_t(m_chains[chain][size_t(*r)])].Facts, ref.Path))
                return m_chains[chain][size_t(*r)];
        return -1;
    }

    void setParent(int member, int parent, std::vector<std::vector<int>>& kids) {
        TMember& m = m_members[size_t(member)];
        if (m.Parent >= 0) {
            std::vector<int>& old = kids[size_t(m.Parent)];
            old.erase(std::remove(old.begin(), old.end(), member), old.end());
        }
        m.Parent = parent;
        kids[size_t(parent)].push_back(member);
    }

    void levelChildren(int member, const std::vector<std::vector<int>>& kids) {
        for (int k : kids[size_t(member)])
            m_members[size_t(k)].Level = m_members[size_t(member)].Level;
    }

    // LinkLifecycleChain.
    void link(size_t chain) {
        const std::vector<int>& list = m_chains[chain];
        QHash<QString, std::vector<int>> ids; // positions in the chain, by ID
        for (size_t p = 0; p < list.size(); ++p) {
            const TLeafFacts& f = *m_members[size_t(list[p])].Facts;
            if (f.HasID)
                ids[f.ID].push_back(int(p));
        }
        std::vector<std::vector<int>> kids(m_members.size());
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            const int q = *it;
            const TLeafFacts& fq = *m_members[size_t(q)].Facts;
            if (fq.Op == TLeafOperation::Delete || fq.Op == TLeafOperation::Append) {
                const int g = findInChain(chain, fq.Ref, ids);
                if (g < 0)
                    continue;
                setParent(q, g, kids);
                m_members[size_t(q)].Level = m_members[size_t(g)].Level + 1;
                levelChildren(q, kids);
            } else if (fq.Op == TLeafOperation::Replace) {
                const int b = findInChain(chain, fq.Ref, ids);
                if (b < 0)
                    continue;
                TMember& mb = m_members[size_t(b)];
                if (m_jp || mb.Parent < 0) {
                    setParent(b, q, kids);
                    mb.Level = m_members[size_t(q)].Level + 1;
                    levelChildren(b, kids);
                } else {
                    TMember& t = m_members[size_t(mb.Parent)];
                    // Of two replacers the one from the later-sorting file keeps the replaced leaf.
                    if (fq.ContainerFile.compare(t.Facts->ContainerFile, Qt::CaseInsensitive) > 0) {
                        t.Level = mb.Level;
                        setParent(b, q, kids);
                        levelChildren(b, kids);
                    }
                }
            }
        }
    }

    void sortChain(size_t chain) {
        std::vector<int>& list = m_chains[chain];
        std::vector<QString> levelText(m_members.size());
        for (int i : list)
            levelText[size_t(i)] = QString::number(m_members[size_t(i)].Level);
        // Levels compare as text, so level 10 sorts before level 2.
        std::stable_sort(list.begin(), list.end(), [&](int a, int b) {
            const int c = levelText[size_t(a)].compare(levelText[size_t(b)], Qt::CaseInsensitive);
            if (c != 0)
                return c < 0;
            return m_members[size_t(a)].SeqNum.compare(m_members[size_t(b)].SeqNum, Qt::CaseInsensitive) < 0;
        });
    }

    static bool isAncestorOrSelf(const xmlNode* node, const xmlNode* of) {
        for (const xmlNode* p = of; p; p = p->parent)
            if (p == node)
                return true;
        return false;
    }

    void reinsert(size_t chain) {
        const std::vector<int>& list = m_chains[chain];
        if (list.empty())
            return;
        const auto place = [this](xmlNode* node, xmlNode* under) {
            // A leaf listed twice can stand above its own anchor; it then stays in the section.
            if (isAncestorOrSelf(node, under))
                under = m_section;
            if (isAncestorOrSelf(node, m_section))
                return;
            xmlUnlinkNode(node);
            xmlAddChild(under, node);
        };
        place(m_members[size_t(list[0])].Node, m_section);
        size_t anchor = 0;
        for (size_t i = 1; i < list.size(); ++i) {
            if (m_members[size_t(list[i])].Level - m_members[size_t(list[anchor])].Level > 1)
                anchor = i - 1;
            place(m_members[size_t(list[i])].Node, m_members[size_t(list[anchor])].Node);
        }
    }
};

} // namespace

void TLifecycleMerger::restructureSection(xmlNode* section) {
    for (xmlNode* c = section->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && !isNamed(c, "leaf") && c->children)
            restructureSection(c);
    TChainBuilder(section, m_jp).run();
}

void TLifecycleMerger::RestructureMergedXML(xmlNode* root) {
    if (!root)
        return;
    // Nodes move between parents from here on; remembered section lists would go stale.
    m_sections.clear();
    restructureSection(root);
}
