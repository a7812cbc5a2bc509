/*
 * Region title tables are read from node title XML files into insertion-ordered name/value lists,
 * one set per region slot. They answer look-ups for element titles and attribute labels, each
 * falling back to the name asked for, and a few EU element names are first mapped to their newer
 * spellings. The second half regroups a parsed backbone tree in place. RestructureSectionLogical
 * folds later same-named sibling sections into an earlier one and records each folded name.
 * ReorderLogicalSection then sorts the children of those recorded sections by name, so the two run
 * in that order with the same list.
 */
#include "model/titles.h"

#include "app/log.h"
#include "app/settings.h"
#include "app/xmlutil.h"
#include "model/model.h"

#include <QCollator>
#include <QFile>
#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// TNameValueList

void TNameValueList::Set(const QString& name, const QString& value) {
    // A known name keeps its first position and only its value changes. A new name is appended and
    // the index records its position, so positions follow first insertion.
    const auto it = Index.constFind(name);
    if (it != Index.constEnd()) {
        Items[size_t(it.value())].second = value;
        return;
    }
    Index.insert(name, int(Items.size()));
    Items.emplace_back(name, value);
}

void TNameValueList::Clear() {
    Items.clear();
    Index.clear();
}

// An unknown name and an empty value both give an empty string.
QString TNameValueList::Value(const QString& name) const {
    const auto it = Index.constFind(name);
    return it == Index.constEnd() ? QString() : Items[size_t(it.value())].second;
}

// ---------------------------------------------------------------------------------------------
// Region slots

namespace {

// The regions each look-up consults; a region outside its set yields the look-up's fallback.
constexpr unsigned slotBit(int slot) { return 1u << unsigned(slot); }
// Bit masks over region slots. Tag titles cover the eight slots other than AU. Section titles also
// leave out ZA and GC. Attribute labels leave out ZA and GC but include AU.
constexpr unsigned kTagTitleRegions = slotBit(TTitleLists::rsUS) | slotBit(TTitleLists::rsEU) |
                                      slotBit(TTitleLists::rsCA) | slotBit(TTitleLists::rsJP) |
                                      slotBit(TTitleLists::rsCH) | slotBit(TTitleLists::rsZA) |
                                      slotBit(TTitleLists::rsGC) | slotBit(TTitleLists::rsTW);
constexpr unsigned kSectionTitleRegions = slotBit(TTitleLists::rsUS) | slotBit(TTitleLists::rsEU) |
                                          slotBit(TTitleLists::rsCA) | slotBit(TTitleLists::rsJP) |
                                          slotBit(TTitleLists::rsCH) | slotBit(TTitleLists::rsTW);
constexpr unsigned kAttrLabelRegions = slotBit(TTitleLists::rsUS) | slotBit(TTitleLists::rsEU) |
                                       slotBit(TTitleLists::rsCA) | slotBit(TTitleLists::rsJP) |
                                       slotBit(TTitleLists::rsAU) | slotBit(TTitleLists::rsCH) |
                                       slotBit(TTitleLists::rsTW);

// A negative slot, meaning an unknown region, belongs to no set, and is rejected before it could
// be used as a shift count.
bool inSet(int slot, unsigned set) { return slot >= 0 && (set & slotBit(slot)) != 0; }

// Older EU Module 1 element names and the names that replaced them.
struct TRename {
    const char* oldName;
    const char* newName;
};
// Each pair holds an old name and its new one. MapTitleTagName turns the old into the new, and
// IsRenamedEUTagName accepts either.
constexpr TRename kEURenames[] = {
    {"m1-2-2-11-form-import-according-to-paragraph-14-section-2-ltp",
     "m1-2-2-11-form-import-according-to-paragraph-14-section-2-tpa"},
    {"m1-2-foapplvar", "m1-2-applvar"},
    {"m1-2-3-4-emea-certificate-for-plasma-master-file-pmf", "m1-2-3-4-ema-certificate-for-plasma-master-file-pmf"},
    {"m1-2-3-5-emea-certificate-for-vaccine-antigen-master-file-vamf",
     "m1-2-3-5-ema-certificate-for-vaccine-antigen-master-file-vamf"},
};

// Gives the qualified name, with the prefix when the attribute's namespace has one, so the
// language attribute reads "xml:lang".
QString attrQName(const xmlAttr* a) {
    QString n = qx::toQString(a->name);
    if (a->ns && a->ns->prefix)
        n = qx::toQString(a->ns->prefix) + QLatin1Char(':') + n;
    return n;
}

QString attrValue(const xmlAttr* a) {
    qx::XmlCharPtr v(xmlNodeListGetString(a->doc, a->children, 1));
    return qx::toQString(v.get());
}

} // namespace

// One file per region, in the same order as the first eight slot codes in SlotOf; the AU slot gets
// no file here.
const std::array<std::pair<const char*, const char*>, 8>& TTitleLists::NodeTitleFiles() {
    static const std::array<std::pair<const char*, const char*>, 8> files = {{
        {"us", "US-NodeTitle.xml"},
        {"eu", "EU-NodeTitle.xml"},
        {"ch", "CH-NodeTitle.xml"},
        {"tw", "TW-NodeTitle.xml"},
        {"ca", "CA-NodeTitle.xml"},
        {"jp", "JP-NodeTitle.xml"},
        {"za", "ZA-NodeTitle.xml"},
        {"gc", "GC-NodeTitle.xml"},
    }};
    return files;
}

// Returns the code's position in us, eu, ch, tw, ca, jp, za, gc, au, matched case-sensitively, so
// "jp" gives 5. Any other text, including a code of another length, gives -1.
int TTitleLists::SlotOf(const QString& region) {
    if (region.size() != 2)
        return -1;
    static const char* const codes[rsCount] = {"us", "eu", "ch", "tw", "ca", "jp", "za", "gc", "au"};
    for (int i = 0; i < rsCount; ++i)
        if (region == QLatin1String(codes[i], 2))
            return i;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Reading

void TTitleLists::ParseTitleList(const QString& systemFolder) {
    // Each region's file is read on its own; a failure is logged and the rest still load. Lists
    // are not cleared first, so re-reading overwrites known names in place.
    for (const auto& [region, file] : NodeTitleFiles()) {
        QString error;
        if (!ParseTitleFile(QLatin1String(region), systemFolder + QLatin1String(file), &error))
            WriteLog(QStringLiteral("Error occured in ParseTitleList(): ") + error);
    }
}

// Returns false with a message for an unknown region, a missing file or a parse failure, leaving
// the slot's lists untouched in each case.
bool TTitleLists::ParseTitleFile(const QString& region, const QString& fileName, QString* error) {
    const int slot = SlotOf(region);
    if (slot < 0) {
        if (error)
            *error = QStringLiteral("unknown region code: ") + region;
        return false;
    }
    if (!QFile::exists(fileName)) {
        if (error)
            *error = QStringLiteral("file does not exist: ") + fileName;
        return false;
    }
    qx::ParseResult parsed = qx::parseFile(fileName);
    if (!parsed.doc) {
        if (error)
            *error = fileName + QStringLiteral(": ") + parsed.error;
        return false;
    }
    TRegionLists& lists = Lists[size_t(slot)];
    const xmlNode* rootElement = qx::root(parsed.doc.get());
    // Each element child of the root is one entry. Its tag name maps to the trimmed text of its
    // first non-comment child, or to an empty string when it has none, and each of its attributes
    // becomes a display name for that tag.
    for (const xmlNode* t = rootElement ? rootElement->children : nullptr; t; t = t->next) {
        if (t->type != XML_ELEMENT_NODE) // comments and layout text carry no entry
            continue;
        const QString tagName = qx::name(t);
        const xmlNode* first = t->children;
        while (first && first->type == XML_COMMENT_NODE)
            first = first->next;
        lists.Titles.Set(tagName, first ? qx::text(first).trimmed() : QString());
        for (const xmlAttr* a = t->properties; a; a = a->next) {
            const QString attrName = attrQName(a);
            const QString value = attrValue(a);
            AddDisplayName(lists, tagName, attrName, value);
            // The product-information language is written "lang" in the title file but "xml:lang" in backbones.
            if (tagName == QLatin1String("pi-doc") && attrName == QLatin1String("lang"))
                AddDisplayName(lists, tagName, QStringLiteral("xml:lang"), value);
        }
    }
    return true;
}

// Display names are keyed "tag|attr", e.g. "pi-doc|lang". The attribute joins the tag's list only
// when the key is new, so AttrsByTag keeps first-seen order without repeats while a later value
// overwrites the label.
void TTitleLists::AddDisplayName(TRegionLists& lists, const QString& tagName, const QString& attrName,
                                 const QString& value) {
    const QString key = tagName + QLatin1Char('|') + attrName;
    if (!lists.DisplayNames.Contains(key))
        lists.AttrsByTag[tagName].append(attrName);
    lists.DisplayNames.Set(key, value);
}

void TTitleLists::Clear() {
    for (TRegionLists& l : Lists) {
        l.Titles.Clear();
        l.DisplayNames.Clear();
        l.AttrsByTag.clear();
    }
}

const TNameValueList* TTitleLists::TitleList(const QString& region) const {
    const int slot = SlotOf(region);
    return slot < 0 ? nullptr : &Lists[size_t(slot)].Titles;
}

const TNameValueList* TTitleLists::DisplayNameList(const QString& region) const {
    const int slot = SlotOf(region);
    return slot < 0 ? nullptr : &Lists[size_t(slot)].DisplayNames;
}

// Returns -1 for an unknown region; otherwise the tag's position in file order, as IndexOf gives
// it.
int TTitleLists::TitlePosition(const QString& region, const QString& tagName) const {
    const int slot = SlotOf(region);
    return slot < 0 ? -1 : Lists[size_t(slot)].Titles.IndexOf(tagName);
}

// ---------------------------------------------------------------------------------------------
// Look-ups

QString MapTitleTagName(const QString& tagName, bool isCurrTitle) {
    // "m1-regional" is always mapped. The EU renames apply only when isCurrTitle is set; for
    // example, "m1-2-foapplvar" becomes "m1-2-applvar".
    if (tagName == QLatin1String("m1-regional"))
        return QStringLiteral("m1-administrative-information-and-prescribing-information");
    if (isCurrTitle) {
        for (const TRename& r : kEURenames)
            if (tagName == QLatin1String(r.oldName))
                return QLatin1String(r.newName);
    }
    return tagName;
}

bool IsRenamedEUTagName(const QString& tagName) {
    for (const TRename& r : kEURenames)
        if (tagName == QLatin1String(r.oldName) || tagName == QLatin1String(r.newName))
            return true;
    return false;
}

// A region outside kTagTitleRegions, an unknown tag or an empty title returns the mapped name, not
// the one passed in.
QString TTitleLists::GetTitleFromTitleList(const QString& tagName, const QString& region, bool isCurrTitle) const {
    const QString name = MapTitleTagName(tagName, isCurrTitle);
    const int slot = SlotOf(region);
    if (inSet(slot, kTagTitleRegions)) {
        const QString title = Lists[size_t(slot)].Titles.Value(name);
        if (!title.isEmpty())
            return title;
    }
    return name;
}

// Only tags in the EU rename table are looked up. Any other tag returns compositeName and leaves
// tagName as it was. A renamed tag is rewritten through tagName when isCurrTitle is set, so the
// caller sees the new name.
QString TTitleLists::GetSectionTitle(QString& tagName, const QString& compositeName, const QString& region,
                                     bool isCurrTitle) const {
    if (!IsRenamedEUTagName(tagName))
        return compositeName;
    tagName = MapTitleTagName(tagName, isCurrTitle);
    const int slot = SlotOf(region);
    if (inSet(slot, kSectionTitleRegions)) {
        const QString title = Lists[size_t(slot)].Titles.Value(tagName);
        if (!title.isEmpty())
            return title;
    }
    return tagName;
}

// TagName is passed by reference, so this call may rename the section itself.
QString TTitleLists::GetTitleFromTitleList(TSectionInfo& section, const QString& region, bool isCurrTitle) const {
    return GetSectionTitle(section.TagName, section.CompositeName, region, isCurrTitle);
}

QString TTitleLists::GetAttributeDisplayName(const QString& tagName, const QString& attrName,
                                             const QString& region) const {
    const int slot = SlotOf(region);
    if (inSet(slot, kAttrLabelRegions)) {
        const QString label = Lists[size_t(slot)].DisplayNames.Value(tagName + QLatin1Char('|') + attrName);
        if (!label.isEmpty())
            return label;
    }
    return attrName;
}

// Returns labels in first-seen attribute order, each falling back to its own name. Unlike
// GetAttributeDisplayName, no region set is consulted. An unknown region or tag gives an empty
// list.
std::vector<TAttributeLabel> TTitleLists::AttributeLabels(const QString& region, const QString& tagName) const {
    std::vector<TAttributeLabel> out;
    const int slot = SlotOf(region);
    if (slot < 0)
        return out;
    const TRegionLists& lists = Lists[size_t(slot)];
    const auto it = lists.AttrsByTag.constFind(tagName);
    if (it == lists.AttrsByTag.constEnd())
        return out;
    out.reserve(size_t(it->size()));
    for (const QString& attrName : *it) {
        QString label = lists.DisplayNames.Value(tagName + QLatin1Char('|') + attrName);
        out.push_back({attrName, label.isEmpty() ? attrName : label});
    }
    return out;
}

// Only region "ch" maps: the first entry in the settings' CH list whose previous name matches
// gives the current name. Otherwise the name comes back unchanged.
QString GetLatestSpecSectionName(const QString& preVerSpecName, const QString& appRegion, const TSettings& settings) {
    if (appRegion != QLatin1String("ch"))
        return preVerSpecName;
    for (const TeCTDSpec& spec : settings.CHeCTDSpecUniqueList)
        if (spec.preVerSpecName == preVerSpecName)
            return spec.currVerSpecName;
    return preVerSpecName;
}

// ---------------------------------------------------------------------------------------------
// Logical regrouping

namespace {

// Element name as written (prefix included) equals s.
bool hasName(const xmlNode* n, const char* s) {
    // With a prefix, s must be that prefix, then ':', then the local name, e.g. "eu:leaf". Without
    // a prefix, s is compared with the local name alone. Prefixes are compared as written, not by
    // namespace URI.
    if (!n || n->type != XML_ELEMENT_NODE)
        return false;
    if (n->ns && n->ns->prefix) {
        const size_t plen = std::strlen(reinterpret_cast<const char*>(n->ns->prefix));
        return std::strncmp(s, reinterpret_cast<const char*>(n->ns->prefix), plen) == 0 && s[plen] == ':' &&
               xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>(s + plen + 1));
    }
    return xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>(s));
}

// Requires the same local name and the same prefix. Two missing prefixes count as equal, since
// xmlStrEqual treats two equal pointers as a match.
bool sameName(const xmlNode* a, const xmlNode* b) {
    if (!xmlStrEqual(a->name, b->name))
        return false;
    const xmlChar* pa = a->ns ? a->ns->prefix : nullptr;
    const xmlChar* pb = b->ns ? b->ns->prefix : nullptr;
    return xmlStrEqual(pa, pb) != 0;
}

using TAttrList = std::vector<std::pair<QString, QString>>; // qualified name, value

TAttrList attributesOf(const xmlNode* n) {
    TAttrList out;
    for (const xmlAttr* a = n->properties; a; a = a->next)
        out.emplace_back(attrQName(a), attrValue(a));
    return out;
}

// The attributes of `own` that `other` does not carry with the same name and value.
TAttrList distinguishing(const TAttrList& own, const TAttrList& other) {
    // Compares whole name/value pairs exactly: with own {a=1, b=2} and other {a=1, b=3}, only b=2
    // is distinguishing.
    TAttrList out;
    for (const auto& a : own)
        if (std::find(other.begin(), other.end(), a) == other.end())
            out.push_back(a);
    return out;
}

// Walks in pre-order, so leaves come in document order at any depth; the search also continues
// inside a leaf.
void collectLeaves(xmlNode* n, std::vector<xmlNode*>& out) {
    for (xmlNode* c = n->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        if (hasName(c, "leaf") || hasName(c, "study-leaf"))
            out.push_back(c);
        collectLeaves(c, out);
    }
}

// Each listed attribute is set on every leaf below the section, replacing any value the leaf
// already had under that name.
void giveAttributesToLeaves(xmlNode* section, const TAttrList& attrs) {
    if (attrs.empty())
        return;
    std::vector<xmlNode*> leaves;
    collectLeaves(section, leaves);
    for (xmlNode* leaf : leaves)
        for (const auto& [attrName, value] : attrs) {
            const QByteArray n = attrName.toUtf8();
            const QByteArray v = value.toUtf8();
            xmlSetProp(leaf, reinterpret_cast<const xmlChar*>(n.constData()),
                       reinterpret_cast<const xmlChar*>(v.constData()));
        }
}

// Removes an attribute when its name is among the listed names and its value is among the listed
// values, both compared case-insensitively. The next pointer is read first because xmlRemoveProp
// frees the attribute.
void dropAttributes(xmlNode* n, const TAttrList& attrs) {
    if (attrs.empty())
        return;
    QStringList names, values;
    for (const auto& [attrName, value] : attrs) {
        names.append(attrName);
        values.append(value);
    }
    xmlAttr* a = n->properties;
    while (a) {
        xmlAttr* next = a->next;
        if (names.contains(attrQName(a), Qt::CaseInsensitive) && values.contains(attrValue(a), Qt::CaseInsensitive))
            xmlRemoveProp(a);
        a = next;
    }
}

std::vector<xmlNode*> elementChildren(xmlNode* n) {
    std::vector<xmlNode*> out;
    for (xmlNode* c = n->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            out.push_back(c);
    return out;
}

// Folds section c into its earlier same-named sibling n.
void foldInto(xmlNode* n, xmlNode* c, QStringList& needReorderList) {
    // Attributes the two sections do not share are pushed down to their leaves before merging.
    // With n lang=en and c lang=fr, c's leaves get lang=fr, n's leaves get lang=en, and n loses
    // lang. Shared attributes stay on n.
    const TAttrList attrsC = attributesOf(c);
    const TAttrList attrsN = attributesOf(n);
    const TAttrList distC = distinguishing(attrsC, attrsN);
    const TAttrList distN = distinguishing(attrsN, attrsC);
    giveAttributesToLeaves(c, distC);
    giveAttributesToLeaves(n, distN);
    dropAttributes(n, distN);
    xmlNode* child = c->children;
    // All of c's child nodes, of any kind, move in order to the end of n; next is read before
    // unlinking.
    while (child) {
        xmlNode* next = child->next;
        xmlUnlinkNode(child);
        if (!xmlAddChild(n, child)) // xmlAddChild frees text nodes it merges; only a failure leaves it with us
            xmlFreeNode(child);
        child = next;
    }
    // Moved nodes may refer to namespaces declared on c itself: keep those declarations alive on n.
    if (c->nsDef) {
        xmlNs** tail = &n->nsDef;
        while (*tail)
            tail = &(*tail)->next;
        *tail = c->nsDef;
        c->nsDef = nullptr;
    }
    // Frees c, so callers must not use it afterwards.
    xmlUnlinkNode(c);
    xmlFreeNode(c);
    // A name is recorded once per fold and may repeat; ReorderLogicalSection only tests
    // membership.
    needReorderList.append(qx::name(n));
}

} // namespace

// Leaves and titles are never regrouped. Children are visited from last to second, and each is
// restructured before it may fold into its nearest earlier same-named sibling. That sibling is
// visited later, so content folded into it is regrouped again with its own. Example: for children
// a, b, a, a, the fourth folds into the third, then the third, now holding both, folds into the
// first.
void RestructureSectionLogical(xmlNode* element, QStringList& needReorderList) {
    if (!element || element->type != XML_ELEMENT_NODE || hasName(element, "leaf") || hasName(element, "title"))
        return;
    const std::vector<xmlNode*> children = elementChildren(element);
    if (children.empty())
        return;
    for (size_t i = children.size() - 1; i >= 1; --i) {
        xmlNode* c = children[i];
        RestructureSectionLogical(c, needReorderList);
        if (hasName(c, "leaf") || hasName(c, "title") || hasName(c, "node-extension"))
            continue;
        for (size_t j = i; j-- > 0;) {
            if (sameName(children[j], c)) {
                foldInto(children[j], c, needReorderList);
                break;
            }
        }
    }
    // The first child never folds into anything, so it is restructured last, after its later
    // namesakes have joined it.
    RestructureSectionLogical(children[0], needReorderList);
}

// Works depth-first, so descendants are sorted before their parent. Only elements whose name was
// recorded by RestructureSectionLogical, compared case-insensitively, are sorted, and only when
// their first element child is not a leaf.
void ReorderLogicalSection(xmlNode* element, const QStringList& needReorderList) {
    if (!element || element->type != XML_ELEMENT_NODE)
        return;
    for (xmlNode* child = element->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        ReorderLogicalSection(child, needReorderList);
        if (!needReorderList.contains(qx::name(child), Qt::CaseInsensitive))
            continue;
        std::vector<xmlNode*> kids = elementChildren(child);
        if (kids.empty() || hasName(kids.front(), "leaf"))
            continue;
        // Every element child except node extensions is re-appended in collated name order. Node
        // extensions and non-element nodes therefore end up before the sorted children.
        std::vector<std::pair<QString, xmlNode*>> moved;
        for (xmlNode* k : kids)
            if (!hasName(k, "node-extension"))
                moved.emplace_back(qx::name(k), k);
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // Stable, so children sharing one name keep their document order.
        std::stable_sort(moved.begin(), moved.end(),
                         [&collator](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
        for (const auto& entry : moved) {
            xmlUnlinkNode(entry.second);
            xmlAddChild(child, entry.second);
        }
    }
}
