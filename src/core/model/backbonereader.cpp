// Reading one sequence: its index.xml and regional backbone into a TSubmissionInfo.

#include "app/config.h"
#include "app/langmodule.h"
#include "app/log.h"
#include "app/xmlutil.h"
#include "model/backboneload_p.h"
#include "model/backbonerefs.h"
#include "model/displaylookup.h"
#include "model/dmparse.h"
#include "model/regions.h"
#include "regional/admintypes.h"
#include "regional/regionalreaders.h"
#include "stf/stftypes.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iterator>
#include <libxml/parserInternals.h>

namespace {

// Attribute names as written: "prefix:name" when the prefix is bound, else the plain name.
void qualifiedName(const xmlAttr* a, std::string& out) {
    // Cleared first, so one buffer can be reused for every attribute in a loop.
    out.clear();
    if (a->ns && a->ns->prefix) {
        out += reinterpret_cast<const char*>(a->ns->prefix);
        out += ':';
    }
    out += reinterpret_cast<const char*>(a->name);
}

// A prefixed element never matches, even when its local name does: "x:leaf" is not "leaf".
bool elementIs(const xmlNode* n, const char* name) {
    return n && n->type == XML_ELEMENT_NODE && !(n->ns && n->ns->prefix) &&
           std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

// Value of an attribute; the common single-text-node case needs no copy in libxml2.
const char* attrValue(const xmlAttr* a, qx::XmlCharPtr& holder) {
    // An attribute with no child nodes has the empty string as its value.
    if (!a->children)
        return "";
    // A single text child is returned in place, with no copy; the pointer is valid only as long as
    // the attribute is.
    if (!a->children->next && a->children->type == XML_TEXT_NODE && a->children->content)
        return reinterpret_cast<const char*>(a->children->content);
    // Values made of several nodes, such as text with entity references, are joined into holder.
    // The caller must keep holder alive while it uses the returned pointer.
    holder.reset(xmlNodeListGetString(a->doc, a->children, 1));
    return holder ? reinterpret_cast<const char*>(holder.get()) : "";
}

QString fromUtf8(const char* s) { return QString::fromUtf8(s); }

// The text of v: twin itself when it reads the same, so the two records share one copy.
QString sharedOrNew(const char* v, const QString* twin) {
    // Returning twin hands out another reference to the same QString data through Qt's implicit
    // sharing, so equal texts of view and model use one buffer. An empty twin is never shared.
    if (twin && !twin->isEmpty() && QAnyStringView::equal(QUtf8StringView(v), *twin))
        return *twin;
    return QString::fromUtf8(v);
}

// Leaf IDs of the current application up to this length, in plain ASCII, find their twin.
constexpr size_t kTwinIdMax = 128;

// Only attributes without a namespace match, and the first one with that name is returned.
xmlAttr* findPlainAttr(const xmlNode* n, const char* name) {
    for (xmlAttr* a = n->properties; a; a = a->next)
        if (!a->ns && std::strcmp(reinterpret_cast<const char*>(a->name), name) == 0)
            return a;
    return nullptr;
}

// Counts element children only; text, comments and other nodes are skipped. A null node counts
// zero.
int elementChildCount(const xmlNode* n) {
    int count = 0;
    for (const xmlNode* c = n ? n->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            ++count;
    return count;
}

// index counts element children only, from zero. The result is nullptr when there are no more than
// index of them, or when the node is null.
xmlNode* elementChildAt(const xmlNode* n, int index) {
    for (xmlNode* c = n ? n->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && index-- == 0)
            return c;
    return nullptr;
}

// Text of the first child element named title: line breaks removed, trimmed.
QString titleText(const xmlNode* n) {
    // Only the first title child is read, even when it is empty; a node without one gives an empty
    // string.
    for (const xmlNode* c = n->children; c; c = c->next) {
        if (!elementIs(c, "title"))
            continue;
        QString t;
        // A single text child is converted directly, and mixed content goes through qx::text.
        if (c->children && !c->children->next && c->children->type == XML_TEXT_NODE)
            t = QString::fromUtf8(reinterpret_cast<const char*>(c->children->content));
        else
            t = qx::text(c);
        // CR and LF are deleted, not replaced by a space, so "a\nb" gives "ab".
        t.remove(QLatin1Char('\r'));
        t.remove(QLatin1Char('\n'));
        return t.trimmed();
    }
    return {};
}

// The failure details the log receives after a step's own text.
QString errorDetails(const char* errorClass, const QString& message) {
    // The log text reads: the error class, the localized "raised" phrase, then the message.
    return QLatin1String(errorClass) + QLatin1Char(' ') + DmLang().GetCommonStr(QStringLiteral("log.error.raised")) +
           QLatin1Char(' ') + message;
}

} // namespace

// An empty list reports nothing. The log always gets the first message, while the open-warnings
// list gets at most one message: the first one the ignore list does not cover.
void TDmParse::reportValidation(const QString& fileName, const QStringList& messages) {
    if (messages.isEmpty())
        return;
    WriteLog(QStringLiteral("Error occured when validating the index backbone file with DTD.") +
             errorDetails("EXmlValidationError", fileName + QStringLiteral(". ") + messages.first()));
    // The first message no ignore-list entry covers is the one worth showing.
    for (const QString& msg : messages) {
        bool ignored = false;
        for (const QString& entry : UserSettings.IgnoredErrsList) {
            // An entry matches in either direction, as part of the message or the message as part
            // of it. Empty entries are skipped, since an empty text is contained in every message.
            if (!entry.isEmpty() && (msg.contains(entry) || entry.contains(msg))) {
                ignored = true;
                break;
            }
        }
        if (!ignored) {
            addOpenWarning(DmLang().GetCommonStr(QStringLiteral("log.error.raised")) + QStringLiteral("\r\n") +
                           fileName + QStringLiteral(".\r\n") + msg);
            return;
        }
    }
}

// Each warning is followed by an empty entry; FormatOpenWarnings copies blank entries unnumbered,
// so warnings end up separated by a blank line.
void TDmParse::addOpenWarning(const QString& text) {
    BrokenSubmissionsInfoList.append(text);
    BrokenSubmissionsInfoList.append(QString());
}

bool TDmParse::showWarningInfo() const {
    // Without a Config the value of a default-constructed TConfigItem applies; that default is
    // built once.
    static const TConfigItem defaults;
    return (Config ? *Config : defaults).ShowWarningInfo;
}

// An explicit submission decides. Otherwise the loose submission's region is used when the
// backbone type is btSubmission, else the application's region, which needs ApplicationInfo to be
// set.
QString TDmParse::effectiveRegion(const TSubmissionInfo* submission) const {
    if (submission)
        return submission->Region;
    if (BackboneInfoManager.BackboneType == btSubmission && SubmissionInfo)
        return SubmissionInfo->Region;
    return ApplicationInfo->Region;
}

// Each distinct UTF-8 text is converted once. Fields assigned from the returned string share its
// data, so repeated tag and attribute values use one buffer.
const QString& TDmParse::TStringPool::Intern(const char* utf8) {
    const std::string_view key(utf8);
    auto it = Map.find(key);
    if (it == Map.end())
        it = Map.emplace(std::string(key), QString::fromUtf8(utf8, qsizetype(key.size()))).first;
    return it->second;
}

// Remembers the path and folder of the last document seen. Both the document pointer and its URL
// are compared, because a freed document's address can come back for another file. A null node is
// treated as a document with the empty URL.
const TDmParse::TDocCache& TDmParse::docInfo(const xmlNode* node) {
    const xmlDoc* doc = node ? node->doc : nullptr;
    const char* url = doc && doc->URL ? reinterpret_cast<const char*>(doc->URL) : "";
    if (doc != m_docCache.Doc || m_docCache.Url != url) {
        m_docCache.Doc = doc;
        m_docCache.Url = url;
        m_docCache.FileName = qx::documentPath(doc);
        m_docCache.Folder = FolderOfFile(m_docCache.FileName);
    }
    return m_docCache;
}

namespace {

// One known leaf attribute: its prefix, its local name and the kind it is reported as.
struct TLeafAttrName {
    const char* prefix; // nullptr: no prefix
    const char* local;
    TLeafAttr kind;
};

// Searched in order by classifyLeafAttrName; each kind also indexes m_leafAttrSkipByKind.
constexpr TLeafAttrName kLeafAttrNames[] = {
    {nullptr, "ID", TLeafAttr::ID},
    {nullptr, "checksum", TLeafAttr::Checksum},
    {nullptr, "checksum-type", TLeafAttr::ChecksumType},
    {nullptr, "operation", TLeafAttr::Operation},
    {"xlink", "href", TLeafAttr::Href},
    {"xlink", "type", TLeafAttr::Type},
    {"xlink", "role", TLeafAttr::Role},
    {"xlink", "show", TLeafAttr::Show},
    {"xlink", "actuate", TLeafAttr::Actuate},
    {nullptr, "modified-file", TLeafAttr::ModifiedFile},
    {nullptr, "modified-leaf", TLeafAttr::ModifiedLeaf},
    {nullptr, "abs_url", TLeafAttr::AbsUrl},
    {nullptr, "application-version", TLeafAttr::ApplicationVersion},
    {nullptr, "version", TLeafAttr::Version},
    {nullptr, "font-library", TLeafAttr::FontLibrary},
    {nullptr, "keywords", TLeafAttr::Keywords},
    {nullptr, "xlink", TLeafAttr::Xlink},
    {"xml", "lang", TLeafAttr::XmlLang},
    {nullptr, "container_file", TLeafAttr::ContainerFile},
};

bool sameText(const xmlChar* a, const char* b) { return std::strcmp(reinterpret_cast<const char*>(a), b) == 0; }

} // namespace

namespace {

// An unprefixed table entry needs an attribute without a bound prefix, and a prefixed entry needs
// the same prefix. When the local name differs, an unbound written name such as "xlink:href" is
// split at its colon and compared with the prefixed entries.
TLeafAttr classifyLeafAttrName(const xmlAttr* a, const char* prefix) {
    for (const TLeafAttrName& n : kLeafAttrNames) {
        if (!sameText(a->name, n.local)) {
            // Without a DTD an unbound prefix stays part of the name ("xlink:href").
            if (n.prefix && !prefix) {
                const size_t plen = std::strlen(n.prefix);
                const char* name = reinterpret_cast<const char*>(a->name);
                if (std::strncmp(name, n.prefix, plen) == 0 && name[plen] == ':' && std::strcmp(name + plen + 1, n.local) == 0)
                    return n.kind;
            }
            continue;
        }
        // For example, "lang" bound to prefix "xml" matches {"xml", "lang"}, while a plain "href"
        // without a prefix does not match {"xlink", "href"}.
        if ((n.prefix == nullptr) == (prefix == nullptr) && (!prefix || std::strcmp(prefix, n.prefix) == 0))
            return n.kind;
    }
    // Every name missing from the table is Other, including known local names under another
    // prefix.
    return TLeafAttr::Other;
}

} // namespace

TLeafAttr classifyLeafAttr(const xmlAttr* a) {
    const char* prefix = a->ns && a->ns->prefix ? reinterpret_cast<const char*>(a->ns->prefix) : nullptr;
    // A large view reads the same few attribute names hundreds of thousands of times. The names of
    // one document share their storage, so the last answers are kept by name; the text is compared
    // too, since a freed name's storage may come back with another one.
    struct TSlot {
        std::string Name;
        std::string Prefix;
        bool HasPrefix = false;
        TLeafAttr Kind = TLeafAttr::Other;
    };
    // Each thread has its own slots, so no lock is needed.
    thread_local TSlot slots[32];
    const char* name = reinterpret_cast<const char*>(a->name);
    // The slot is picked from the name's address shifted right by 3 and taken modulo 32. Names
    // that land on the same slot simply overwrite each other's answer.
    const size_t h = (reinterpret_cast<std::uintptr_t>(a->name) >> 3) % std::size(slots);
    TSlot& slot = slots[h];
    // An empty Name marks a slot that was never filled. A hit needs the same text and the same
    // prefix, or no prefix on both sides.
    if (!slot.Name.empty() && slot.Name == name && slot.HasPrefix == (prefix != nullptr) &&
        (!prefix || slot.Prefix == prefix))
        return slot.Kind;
    const TLeafAttr kind = classifyLeafAttrName(a, prefix);
    slot.Name = name;
    slot.HasPrefix = prefix != nullptr;
    slot.Prefix = prefix ? prefix : "";
    slot.Kind = kind;
    return kind;
}

bool TDmParse::skipLeafAttribute(TLeafAttr kind, const xmlAttr* a) {
    // The skip set is built on first use from UserSettings.LeafAttrList, lower-cased. Later
    // changes to that list count only once m_leafAttrSkipBuilt is cleared again.
    if (!m_leafAttrSkipBuilt) {
        m_leafAttrSkip.clear();
        for (const QString& n : UserSettings.LeafAttrList)
            m_leafAttrSkip.insert(n.toLower().toStdString());
        // Each known kind gets its answer precomputed under its written name, e.g. "xlink:href",
        // so known attributes need no string lookup later.
        for (const TLeafAttrName& n : kLeafAttrNames) {
            std::string qn = n.prefix ? std::string(n.prefix) + ':' + n.local : std::string(n.local);
            for (char& ch : qn)
                if (ch >= 'A' && ch <= 'Z')
                    ch = char(ch - 'A' + 'a');
            m_leafAttrSkipByKind[size_t(n.kind)] = m_leafAttrSkip.count(qn) > 0;
        }
        m_leafAttrSkipBuilt = true;
    }
    if (kind != TLeafAttr::Other)
        return m_leafAttrSkipByKind[size_t(kind)];
    // Other attributes are looked up by their written name, lower-cased: "XLINK:Foo" matches the
    // entry "xlink:foo".
    std::string lower;
    qualifiedName(a, lower);
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z')
            ch = char(ch - 'A' + 'a');
    return m_leafAttrSkip.find(lower) != m_leafAttrSkip.end();
}

// ---- documents and region ----

void TDmParse::RemoveComments(xmlNode* element) {
    if (!element)
        return;
    // Walks from the last child to the first and takes prev before freeing, so freeing the current
    // node does not break the walk. Element children are searched recursively; nodes of other
    // types are left alone.
    xmlNode* c = element->last;
    while (c) {
        xmlNode* prev = c->prev;
        if (c->type == XML_COMMENT_NODE) {
            xmlUnlinkNode(c);
            xmlFreeNode(c);
        } else if (c->children && c->type == XML_ELEMENT_NODE) {
            RemoveComments(c);
        }
        c = prev;
    }
}

xmlNode* TDmParse::FindModule1Element(xmlNode* regionalRoot, const QString& region) {
    // Module 1 is taken as the second element child, or as the only one when there is just one. It
    // counts only when its name is the region's Module 1 name. With an envelope followed by an m1
    // element, the m1 element is returned.
    const int count = elementChildCount(regionalRoot);
    xmlNode* m1 = nullptr;
    if (count >= 2)
        m1 = elementChildAt(regionalRoot, 1);
    else if (count == 1)
        m1 = elementChildAt(regionalRoot, 0);
    if (!m1 || !IsModule1ElementName(region, qx::name(m1)))
        return nullptr;
    return m1;
}

QString TDmParse::decideRegionAndReadAdmin(TSubmissionInfo* q, xmlNode* regionalRoot) {
    // The region comes from the root element alone, and the admin reader is chosen by it; a region
    // not listed here falls through to the US reader. A root without element children still gives
    // its region, with no admin data read.
    const QString region = RegionOfRegionalRoot(regionalRoot);
    xmlNode* first = qx::firstElementChild(regionalRoot);
    if (!first)
        return region;
    if (region == Regions::EU)
        ParseEUEnvelopes(first, q, BackboneInfoManager);
    else if (region == Regions::CA)
        ParseCAAdminInfo(first, q);
    else if (region == Regions::JP)
        ParseJPHeader(regionalRoot, q, ApplicationInfo->AppFolderName,
                      q->BackboneInfo ? q->BackboneInfo->seqFolderName : QString());
    else if (region == Regions::CH)
        ParseCHEnvelopes(first, q);
    else if (region == Regions::TW && qx::name(regionalRoot) == QLatin1String("tw:tw-backbone"))
        ParseTWEnvelopes(first, q);
    else if (region == Regions::TW)
        ParseTWSubmission(first, q);
    else if (region == Regions::ZA)
        ParseZAEnvelope(first, q);
    else if (region == Regions::GC)
        ParseGCEnvelopes(first, q);
    else
        ParseUSAdminInfo(first, q, &UserSettings);
    return region;
}

namespace {

// Same layout as TDmParse::addOpenWarning: the text followed by an empty entry.
void openWarning(QStringList& warnings, const QString& text) {
    warnings.append(text);
    warnings.append(QString());
}

// Module 1 leaves of index.xml other than the regional backbone are not read; each is a warning.
void warnSkippedModule1Leaves(QStringList& warnings, xmlNode* indexRoot, const TBackboneInfo& info) {
    // Every Module 1 leaf except the regional one gets a warning. A leaf without an href is named
    // by the index path and its ID, and any other by its resolved path.
    for (xmlNode* leaf : FindModule1Pointer(indexRoot).OtherLeaves) {
        const QString href = qx::attr(leaf, "xlink:href").trimmed();
        const QString what = href.isEmpty()
                                 ? info.BackboneUrl + QStringLiteral(" (ID ") + qx::attr(leaf, "ID") + QLatin1Char(')')
                                 : TDmParse::LeafPath(info.BackboneRootUrl, href);
        const QString text =
            DmLang().GetCommonStr(QStringLiteral("msg.open.m1.leaf.not.regional")) + QLatin1Char('\r') + what;
        WriteLog(text);
        openWarning(warnings, text);
    }
}

// Leaves that name no file cannot be opened; a reviewer learns from the warning why.
void warnLeavesWithoutHref(QStringList& warnings, const TSubmissionInfo& q, const TBackboneInfo& info) {
    const int count = LeavesWithoutHrefCount(q);
    if (count == 0)
        return;
    // One leaf uses the singular message; several put their count into the plural one.
    const QString text = count == 1 ? DmLang().GetCommonStr(QStringLiteral("msg.open.leaf.no.href"))
                                    : FormatMessage(DmLang().GetCommonStr(QStringLiteral("msg.open.leaves.no.href")),
                                                    {QString::number(count)});
    openWarning(warnings, text + QLatin1Char('\r') + info.BackboneUrl);
}

// Stands in for a regional backbone that is missing: a root without children, named after the
// region whose expected path the located path ends with. A path of no region is read as US.
qx::DocPtr syntheticRegionalDoc(const QString& regionalPath) {
    // The region is found from the end of the located path, and its first root element name is
    // used. The document holds only that root, so the region readers find no children in it.
    const TRegionInfo* row = RegionByRegionalPath(regionalPath);
    if (!row)
        row = RegionByCode(Regions::US);
    qx::DocPtr doc(xmlNewDoc(BAD_CAST "1.0"));
    const QByteArray rootName = row->RootElementNames.first().toUtf8();
    xmlNode* root = xmlNewDocNode(doc.get(), nullptr, BAD_CAST rootName.constData(), nullptr);
    xmlDocSetRootElement(doc.get(), root);
    return doc;
}

} // namespace

int LeavesWithoutHrefCount(const TSubmissionInfo& q) {
    // A delete names the document it removes through modified-file and rightly has no file.
    return int(std::count_if(q.ItemNodeInfoList.begin(), q.ItemNodeInfoList.end(), [](const auto& r) {
        // The href must be blank after trimming. The operation is compared case-insensitively, so
        // "Delete" also counts as a delete.
        return r->NodeType == ntLeaf && r->LeafInfo && r->LeafInfo->xlink_href.trimmed().isEmpty() &&
               r->LeafInfo->operation.trimmed().compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0;
    }));
}

std::unique_ptr<TSubmissionInfo> TDmParse::GetSubmissionInfoByBackboneInfo(TBackboneInfo* info) {
    if (!info)
        return nullptr;
    // Both backbones are read without a DTD cache and are validated only when warnings are shown;
    // the record is then built from them.
    TSequenceDocs docs = LoadSequenceDocs(*info, showWarningInfo());
    return readSequence(info, docs);
}

std::unique_ptr<TSubmissionInfo> TDmParse::readSequence(TBackboneInfo* info, TSequenceDocs& docs) {
    if (!info)
        return nullptr;
    // Cleared first, so a read that succeeds leaves no reason from an earlier failure.
    info->ReadError.clear();
    if (!docs.IndexExists) {
        info->ReadError = QStringLiteral("index.xml is missing or not a regular file");
        return nullptr;
    }
    auto q = std::make_unique<TSubmissionInfo>();
    q->SequenceNumber = info->seqFolderName;
    q->BackboneInfo = info;
    q->InProcessType = info->InProcessType;

    const bool validate = showWarningInfo();
    // Validity messages gathered when the documents were loaded are reported here, even for a
    // document that parsed.
    if (validate)
        reportValidation(info->BackboneUrl, docs.Index.Validity);
    xmlNode* root = qx::root(docs.Index.Doc.get());
    if (!root) {
        const QString why = docs.Index.ParseError.isEmpty() ? QStringLiteral("no root element") : docs.Index.ParseError;
        WriteLog(QStringLiteral("An error occured when opening the index backbone file.") +
                 errorDetails("EXmlParseError", why));
        addOpenWarning(DmLang().GetCommonStr(QStringLiteral("msg.open.index.xml.failed")) + QLatin1Char('\r') +
                       info->BackboneUrl);
        info->ReadError = QStringLiteral("index.xml: ") + why;
        return nullptr;
    }
    // The documents are ours alone and freed when this returns.
    const bool wasDiscarding = m_docsAreDiscarded;
    // While this is set, ReadLeaf neither writes container_file into the tree nor looks for model
    // twins.
    m_docsAreDiscarded = true;
    // Restore puts the previous value back on every return, including the early returns below, so
    // a read made from inside another keeps the outer setting.
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{m_docsAreDiscarded, wasDiscarding};

    q->DTDVersion = qx::attr(root, "dtd-version");
    q->VVVersion = qx::attr(root, "vv-version");

    const QString regionalPath = getModule1FileName(root, q.get());
    warnSkippedModule1Leaves(BrokenSubmissionsInfoList, root, *info);
    qx::DocPtr synthetic;
    xmlNode* regionalRoot = nullptr;
    if (!regionalPath.isEmpty() && QFileInfo(regionalPath).isFile()) {
        // Docs loaded earlier are reused only when they are for the same regional path. Otherwise
        // the file is loaded here, without a DTD cache.
        if (!docs.RegionalLoaded || docs.RegionalPath != regionalPath) {
            docs.Regional = LoadBackboneFile(regionalPath, validate);
            docs.RegionalPath = regionalPath;
            docs.RegionalLoaded = true;
        }
        if (validate)
            reportValidation(regionalPath, docs.Regional.Validity);
        q->RegionXmlFileName = regionalPath;
        regionalRoot = qx::root(docs.Regional.Doc.get());
        if (!regionalRoot) {
            WriteLog(DmLang().GetCommonStr(QStringLiteral("log.open.main.bb.error")) +
                     errorDetails("EXmlParseError", docs.Regional.ParseError));
            info->ReadError = regionalPath + QStringLiteral(": ") +
                              (docs.Regional.ParseError.isEmpty() ? QStringLiteral("no root element")
                                                                  : docs.Regional.ParseError);
            return nullptr;
        }
        BackboneInfoManager.BackboneEncoding = QStringLiteral("UTF-8");
        RemoveComments(regionalRoot);
    } else {
        BackboneInfoManager.BackboneEncoding = QStringLiteral("UTF-8");
        q->RegionXmlFileName = regionalPath;
        WriteLog(QStringLiteral("regional backbone file does not exist. filename: ") + regionalPath);
        synthetic = syntheticRegionalDoc(regionalPath);
        regionalRoot = qx::root(synthetic.get());
    }

    // An exception from any reader is only logged. The sections read so far stay, and the record
    // is still completed and returned.
    try {
        RemoveComments(root);
        const QString region = decideRegionAndReadAdmin(q.get(), regionalRoot);
        q->Region = region;
        // For JP the Module 1 content is the second element child of m1 and is read by the JP
        // block readers. In every other region m1 itself is read as an ordinary section and marked
        // IsM1SectionNode. Both get a top-level record with no parent.
        if (xmlNode* m1 = FindModule1Element(regionalRoot, region)) {
            if (region != Regions::JP) {
                TSectionInfo* s = q->AdoptSection(ReadSectionElement(m1, q.get()));
                s->IsM1SectionNode = true;
                TItemNodeInfo* rec = q->AddItemNodeInfo(ntSection, nullptr);
                rec->SectionInfo = s;
                q->SectionsList.push_back({ntSection, s});
                ReadSectionChildren(m1, rec, s, q.get());
            } else if (xmlNode* block = elementChildAt(m1, 1)) {
                if (auto section = ReadJPContentBlockSection(block, q.get())) {
                    TSectionInfo* s = q->AdoptSection(std::move(section));
                    TItemNodeInfo* rec = q->AddItemNodeInfo(ntSection, nullptr);
                    rec->SectionInfo = s;
                    q->SectionsList.push_back({ntSection, s});
                    ReadJPModule1Children(block, rec, s, q.get());
                }
            }
        }
        // The Module 1 element of the index root only points at the regional file.
        const xmlNode* pointer = Module1PointerElement(root);
        // Every other top-level element of index.xml becomes a section in document order, after
        // Module 1.
        for (xmlNode* c = qx::firstElementChild(root); c; c = qx::nextElementSibling(c)) {
            if (c == pointer)
                continue;
            TSectionInfo* s = q->AdoptSection(ReadSectionElement(c, q.get()));
            TItemNodeInfo* rec = q->AddItemNodeInfo(ntSection, nullptr);
            rec->SectionInfo = s;
            q->SectionsList.push_back({ntSection, s});
            ReadSectionChildren(c, rec, s, q.get());
        }
    } catch (const std::exception& e) {
        WriteLog(QStringLiteral("Error message: ") + QString::fromUtf8(e.what()));
    }

    q->Compact();
    warnLeavesWithoutHref(BrokenSubmissionsInfoList, *q, *info);
    // Without an application number from the admin data, the application's physical folder name is
    // used. For JP a DocID that is still empty is then built from it, so "abc" and sequence "0003"
    // give "abc-0003".
    if (q->ApplicationNumber.isEmpty())
        q->ApplicationNumber = ApplicationInfo->PhysicalFolderName;
    if (q->Region == Regions::JP && q->JPHeader->DocID.isEmpty())
        q->JPHeader->DocID = q->ApplicationNumber + QLatin1Char('-') + q->SequenceNumber;
    // TW records also copy both numbers into their submission info.
    if (q->Region == Regions::TW) {
        q->TWSubmInfo->ApplicationNum = q->ApplicationNumber;
        q->TWSubmInfo->SequenceNum = q->SequenceNumber;
    }
    return q;
}

// ---- sections ----

std::unique_ptr<TSectionInfo> TDmParse::ReadSectionElement(xmlNode* e, TSubmissionInfo* q) {
    auto x = std::make_unique<TSectionInfo>();
    // The tag name is interned from the local name and replaced by the full prefixed name when the
    // element has a prefix.
    x->TagName = m_pool.Intern(reinterpret_cast<const char*>(e->name));
    if (e->ns && e->ns->prefix)
        x->TagName = qx::name(e);
    x->SubmInfo = q;
    // A section with no element children is empty, even when it holds text or comments.
    x->EmptySection = e->children == nullptr || elementChildCount(e) == 0;
    const QString region = effectiveRegion(q);

    QString title;
    // A node-extension takes its title from its own title child; every other section takes its
    // title from the title list.
    if (elementIs(e, "node-extension")) {
        if (xmlNode* t = qx::childElement(e, "title"))
            title = qx::text(t);
    } else {
        title = GetTitleFromTitleList(x->TagName, region, false);
    }
    // Only the lower-case marker asks for a title built from attributes; a title file may well
    // call an ordinary section "Specific".
    const bool specific = title == QLatin1String("specific");
    if (specific)
        title = QStringLiteral("Specific");
    x->FriendlyName = title;
    x->CompositeName = title;
    if (!e->properties)
        return x;

    QStringList names;
    // A "specific" section shows the attributes its labels list, while any other shows only
    // country.
    if (specific) {
        for (const TAttributeLabel& label : TitleLists.AttributeLabels(region, x->TagName))
            names.append(label.AttrName);
    } else {
        names.append(QStringLiteral("country"));
    }

    QStringList values;
    std::vector<TPropertyValueObject> collected;
    for (const QString& n : names) {
        const QByteArray key = n.toUtf8();
        xmlAttr* a = nullptr;
        // Attributes are matched by written name, so a label naming "xml:lang" finds the prefixed
        // attribute.
        for (xmlAttr* cand = e->properties; cand && !a; cand = cand->next) {
            std::string qn;
            qualifiedName(cand, qn);
            if (qn == key.constData())
                a = cand;
        }
        if (!a)
            continue;
        qx::XmlCharPtr holder;
        const QString raw = fromUtf8(attrValue(a, holder));
        TPropertyValueObject p;
        p.PropertyName = n;
        if (specific) {
            p.DisplayName = GetAttributeDisplayName(x->TagName, n, region);
            p.Value = raw;
        } else {
            p.DisplayName = QStringLiteral("Country");
            p.Value = GetDestinationDisplay(UserSettings, raw);
            // In EU each country met on a section for the first time adds an envelope built from
            // the sequence's own number, type, description and applicant; later sections with that
            // country add none.
            if (region == Regions::EU && q) {
                bool known = false;
                for (const auto& env : q->EuEnvelopeList)
                    known = known || env->Country == raw;
                if (!known) {
                    auto env = std::make_unique<TEuEnvelope>();
                    env->Country = raw;
                    env->SeqNumber = q->SequenceNumber;
                    env->SubmissionType = q->SubmissionType;
                    env->SubmissionDesc = q->SequenceDescription;
                    env->Applicant = q->Applicant;
                    q->EnvelopeList.push_back(env.get());
                    q->EuEnvelopeList.push_back(std::move(env));
                }
            }
        }
        // Only values that are non-empty after trimming are shown. Values "A" and "B" on a section
        // titled "T" give the composite name "T <A, B>".
        p.Value = p.Value.trimmed();
        if (!p.Value.isEmpty()) {
            values.append(p.Value);
            collected.push_back(std::move(p));
        }
    }
    if (!values.isEmpty())
        x->CompositeName += QStringLiteral(" <") + values.join(QStringLiteral(", ")) + QLatin1Char('>');
    x->PropertyValueObjectList = std::move(collected);
    return x;
}

void TDmParse::ReadSectionChildren(xmlNode* e, TItemNodeInfo* r, TSectionInfo* s, TSubmissionInfo* q) {
    // Depth-first and in document order, adding one item record under r for each leaf, study and
    // child section.
    const bool isNodeExtension = elementIs(e, "node-extension");
    s->ChildECTDsList.reserve(s->ChildECTDsList.size() + size_t(elementChildCount(e)));
    for (xmlNode* c = e->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        // A node-extension's title element is its label, not a child section.
        if (isNodeExtension && elementIs(c, "title"))
            continue;
        if (elementIs(c, "leaf")) {
            TLeafInfo* leaf = q->AdoptLeaf(ReadLeaf(c, q));
            const QString href = leaf->xlink_href.trimmed();
            // The href is resolved against the folder of the leaf's container file when there is
            // one, else against the folder of the document holding the element. An empty href
            // leaves url as read, which is abs_url or empty.
            if (!href.isEmpty()) {
                const QString base =
                    leaf->containerFile.isEmpty() ? docInfo(c).Folder : FolderOfFile(leaf->containerFile);
                leaf->url = LeafPath(base, leaf->xlink_href);
            }
            TItemNodeInfo* rec = q->AddItemNodeInfo(ntLeaf, r);
            rec->LeafInfo = leaf;
            s->ChildECTDsList.push_back({ntLeaf, leaf});
            continue;
        }
        if (elementIs(c, "study")) {
            std::unique_ptr<TStudySection> parsed = ParseStudySection(c, q);
            // A study the parser rejects is dropped, and nothing is added for it.
            if (!parsed)
                continue;
            TStudySection* study = q->AdoptStudySection(std::move(parsed));
            TItemNodeInfo* studyRec = q->AddItemNodeInfo(ntStudySection, r);
            studyRec->StudySection = study;
            s->ChildECTDsList.push_back({ntStudySection, study});
            // Each study leaf is recorded under the study's record and also points back at the
            // study.
            for (const auto& studyLeaf : study->StudyLeafList) {
                TItemNodeInfo* rec = q->AddItemNodeInfo(ntLeaf, studyRec);
                rec->LeafInfo = studyLeaf.get();
                rec->StudySection = study;
                study->ChildECTDsList.push_back({ntLeaf, studyLeaf.get()});
            }
            continue;
        }
        TSectionInfo* child = q->AdoptSection(ReadSectionElement(c, q));
        child->parentSectionInfo = s;
        // A parent with any empty child section is flagged, although the child is still read.
        if (child->EmptySection)
            s->HasEmptySection = true;
        TItemNodeInfo* rec = q->AddItemNodeInfo(ntSection, r);
        rec->SectionInfo = child;
        s->ChildECTDsList.push_back({ntSection, child});
        ReadSectionChildren(c, rec, child, q);
    }
}

// ---- leaves ----

namespace {

// Text between "[country: " and the next "]", empty when absent.
QString countryFromProperties(const QString& props) {
    // From "[ID: a] [country: de]" this gives "de"; a marker with no closing "]" after it gives an
    // empty string.
    static const QString marker = QStringLiteral("[country: ");
    const qsizetype start = props.indexOf(marker);
    if (start < 0)
        return {};
    const qsizetype from = start + marker.size();
    const qsizetype end = props.indexOf(QLatin1Char(']'), from);
    return end < 0 ? QString() : props.mid(from, end - from);
}

bool isCountrySpecificName(const xmlNode* n) {
    if (!n || n->type != XML_ELEMENT_NODE)
        return false;
    // Compared case-insensitively, so "Specific" and "PI-DOC" also count.
    const QString lower = qx::name(n).toLower();
    return lower == QLatin1String("specific") || lower == QLatin1String("pi-doc");
}

} // namespace

// The model's leaves indexed by ID for each sequence, valid for one application and one generation
// of it; a change of either makes modelTwin build a new index.
struct TDmParse::TTwinIndex {
    const TApplicationInfo* App = nullptr;
    quint64 Generation = ~quint64(0);
    // Built per sequence on first use; the keys view the IDs of the model's own records.
    QHash<const TSubmissionInfo*, QHash<QStringView, const TLeafInfo*>> BySequence;
};

// The ID is widened onto the stack with no allocation; it must be plain ASCII of at most
// kTwinIdMax characters. A byte of 0x80 or more, or a 129th character, gives no twin.
const TLeafInfo* TDmParse::modelTwin(const TSubmissionInfo* owner, const char* id) {
    if (!owner || !id)
        return nullptr;
    char16_t wide[kTwinIdMax];
    size_t n = 0;
    for (; id[n]; ++n) {
        if (n == kTwinIdMax || static_cast<unsigned char>(id[n]) >= 0x80)
            return nullptr;
        wide[n] = char16_t(id[n]);
    }
    return modelTwin(owner, QStringView(wide, qsizetype(n)));
}

// When the model's leaf with the same ID has an equal url, the leaf takes the model's string, so
// the two share one buffer.
void TDmParse::ShareLeafPathWithModel(TLeafInfo* leaf) {
    if (!leaf || leaf->url.isEmpty() || leaf->ID.isEmpty())
        return;
    if (const TLeafInfo* twin = modelTwin(leaf->SubmInfo, QStringView(leaf->ID)); twin && twin != leaf && twin->url == leaf->url)
        leaf->url = twin->url;
}

const TLeafInfo* TDmParse::modelTwin(const TSubmissionInfo* owner, QStringView id) {
    if (!owner || id.isEmpty())
        return nullptr;
    const TApplicationInfo* app = ApplicationInfo.get();
    // A different application or a new generation drops the whole index.
    if (!m_twins || m_twins->App != app || m_twins->Generation != app->Generation()) {
        m_twins = std::make_shared<TTwinIndex>();
        m_twins->App = app;
        m_twins->Generation = app->Generation();
    }
    auto it = m_twins->BySequence.find(owner);
    if (it == m_twins->BySequence.end()) {
        // Only sequences of the application: a record of anything else may not outlive the view.
        bool listed = false;
        for (int i = 0; i < app->GetSubmissionCount() && !listed; ++i)
            listed = app->GetSubmissionByIndex(i) == owner;
        QHash<QStringView, const TLeafInfo*> byId;
        if (listed) {
            // The first leaf with a given ID is indexed and later duplicates are ignored. An owner
            // that is not listed gets an empty map, which is kept so the listing scan runs once
            // per owner.
            byId.reserve(qsizetype(owner->Leaves().size()));
            for (const auto& leaf : owner->Leaves())
                if (!leaf->ID.isEmpty() && !byId.contains(QStringView(leaf->ID)))
                    byId.insert(QStringView(leaf->ID), leaf.get());
        }
        it = m_twins->BySequence.insert(owner, std::move(byId));
    }
    return it->value(id, nullptr);
}

std::unique_ptr<TLeafInfo> TDmParse::ReadLeaf(xmlNode* l, TSubmissionInfo* q) {
    auto f = std::make_unique<TLeafInfo>();
    const TDocCache& doc = docInfo(l);

    // An explicit container_file says which file the leaf came from. Otherwise the current
    // document is used and, when the tree is kept, written back onto the element so a later read
    // of the same tree finds it.
    if (xmlAttr* cf = findPlainAttr(l, "container_file")) {
        qx::XmlCharPtr holder;
        f->containerFile = m_pool.Intern(attrValue(cf, holder));
    } else {
        f->containerFile = doc.FileName;
        if (!m_docsAreDiscarded)
            xmlSetProp(l, BAD_CAST "container_file", BAD_CAST doc.FileName.toUtf8().constData());
    }

    TSubmissionInfo* owner = q;
    if (!f->containerFile.trimmed().isEmpty()) {
        // The owner lookup is cached by container file and application generation, so consecutive
        // leaves of one file hit the cache. A container that belongs to no sequence leaves the
        // leaf owned by q.
        if (m_containerCache.Generation != ApplicationInfo->Generation() ||
            m_containerCache.ContainerFile != f->containerFile) {
            m_containerCache.ContainerFile = f->containerFile;
            m_containerCache.Owner = GetSubmissionByContainerFile(f->containerFile);
            m_containerCache.Generation = ApplicationInfo->Generation();
        }
        if (m_containerCache.Owner)
            owner = m_containerCache.Owner;
    }

    // A view reads again what the model holds: equal texts are shared with the model's record.
    const TLeafInfo* twin = nullptr;
    // No twins are looked up while readSequence holds the documents, since it reads the records
    // that are themselves the model.
    if (!m_docsAreDiscarded) {
        if (xmlAttr* idAttr = findPlainAttr(l, "ID")) {
            qx::XmlCharPtr holder;
            twin = modelTwin(owner, attrValue(idAttr, holder));
        }
    }

    // One pass over the attributes fills the fields; the bracketed list is built last to first.
    xmlAttr* stackAttrs[32];
    // The first 32 attributes are kept on the stack and any further ones in heapAttrs, so the
    // reverse pass below can index all of them.
    std::vector<xmlAttr*> heapAttrs;
    int attrCount = 0;
    bool hasModifiedFile = false;
    bool anyShown = false; // an attribute that goes into parentSecProperties
    for (xmlAttr* a = l->properties; a; a = a->next) {
        if (attrCount < 32)
            stackAttrs[attrCount] = a;
        else
            heapAttrs.push_back(a);
        ++attrCount;
        const TLeafAttr kind = classifyLeafAttr(a);
        // Whether any attribute is shown decides whether parentSecProperties is built at all.
        anyShown = anyShown || !skipLeafAttribute(kind, a);
        if (kind == TLeafAttr::Other || kind == TLeafAttr::ContainerFile)
            continue;
        qx::XmlCharPtr holder;
        const char* v = attrValue(a, holder);
        switch (kind) {
        case TLeafAttr::ID:
            f->ID = sharedOrNew(v, twin ? &twin->ID : nullptr);
            break;
        case TLeafAttr::Checksum:
            f->checksum = sharedOrNew(v, twin ? &twin->checksum : nullptr);
            break;
        case TLeafAttr::ChecksumType:
            f->checksum_type = m_pool.Intern(v);
            break;
        case TLeafAttr::Operation:
            f->operation = m_pool.Intern(v);
            break;
        case TLeafAttr::Href:
            f->xlink_href = sharedOrNew(v, twin ? &twin->xlink_href : nullptr);
            break;
        case TLeafAttr::Type:
            f->xlink_type = m_pool.Intern(v);
            break;
        case TLeafAttr::Role:
            f->xlink_role = m_pool.Intern(v);
            break;
        case TLeafAttr::Show:
            f->xlink_show = m_pool.Intern(v);
            break;
        case TLeafAttr::Actuate:
            f->xlink_actuate = m_pool.Intern(v);
            break;
        case TLeafAttr::ModifiedFile:
            f->modified_file = sharedOrNew(v, twin ? &twin->modified_file : nullptr);
            hasModifiedFile = true;
            break;
        // modified-leaf fills modified_file only when modified-file came earlier on the element; a
        // modified-file after it overwrites the value.
        case TLeafAttr::ModifiedLeaf:
            if (!hasModifiedFile)
                f->modified_file = sharedOrNew(v, twin ? &twin->modified_file : nullptr);
            break;
        // abs_url fills url; ReadSectionChildren replaces it whenever the href is not blank.
        case TLeafAttr::AbsUrl:
            f->url = fromUtf8(v);
            break;
        case TLeafAttr::ApplicationVersion:
            f->application_version = m_pool.Intern(v);
            break;
        case TLeafAttr::Version:
            f->version = m_pool.Intern(v);
            break;
        case TLeafAttr::FontLibrary:
            f->font_library = m_pool.Intern(v);
            break;
        case TLeafAttr::Keywords:
            f->keywords = fromUtf8(v);
            break;
        case TLeafAttr::Xlink:
            f->xmlns_xlink = m_pool.Intern(v);
            break;
        case TLeafAttr::XmlLang:
            f->xml_lang = m_pool.Intern(v);
            break;
        case TLeafAttr::ContainerFile:
        case TLeafAttr::Other:
        case TLeafAttr::Count:
            break;
        }
    }
    // When no xlink attribute was read, the value comes from the xmlns:xlink declaration written
    // on the leaf element itself.
    if (f->xmlns_xlink.isEmpty()) {
        // The namespace declaration written on the leaf itself.
        for (const xmlNs* ns = l->nsDef; ns; ns = ns->next)
            if (ns->prefix && std::strcmp(reinterpret_cast<const char*>(ns->prefix), "xlink") == 0 && ns->href)
                f->xmlns_xlink = m_pool.Intern(reinterpret_cast<const char*>(ns->href));
    }

    if (anyShown) {
        QString props;
        std::string qn;
        // Attributes are listed last first: ID="a" followed by operation="new" gives " [operation:
        // new] [ID: a]". Country and language values are shown through their display names.
        for (int i = attrCount - 1; i >= 0; --i) {
            xmlAttr* a = i < 32 ? stackAttrs[i] : heapAttrs[size_t(i - 32)];
            if (skipLeafAttribute(classifyLeafAttr(a), a))
                continue;
            qualifiedName(a, qn);
            qx::XmlCharPtr holder;
            QString value = fromUtf8(attrValue(a, holder));
            if (qn == "country")
                value = GetDestinationDisplay(UserSettings, value);
            else if (qn == "xml:lang")
                value = GetLanguageDisplay(UserSettings, value);
            props += QStringLiteral(" [") + QString::fromUtf8(qn.c_str()) + QStringLiteral(": ") + value +
                     QLatin1Char(']');
        }
        f->parentSecProperties = props;
    }

    f->title = titleText(l);
    // A title equal to the model twin's title takes the twin's string, so the two share one
    // buffer.
    if (twin && f->title == twin->title)
        f->title = twin->title;
    f->elementName = m_pool.Intern(reinterpret_cast<const char*>(l->name));
    if (l->ns && l->ns->prefix)
        f->elementName = qx::name(l);

    const QString region = effectiveRegion(q);
    // The section is the nearest ancestor that is not a leaf element.
    xmlNode* section = l->parent;
    while (section && section->type == XML_ELEMENT_NODE && elementIs(section, "leaf"))
        section = section->parent;
    if (section && section->type == XML_ELEMENT_NODE) {
        if (section->ns && section->ns->prefix)
            f->SectionNodeName = qx::name(section);
        else
            f->SectionNodeName = m_pool.Intern(reinterpret_cast<const char*>(section->name));
        auto countryOf = [&](const xmlNode* n) {
            const QString country = qx::attr(n, "country").trimmed();
            if (!country.isEmpty())
                f->SectionSpecificCountry = GetDestinationDisplay(UserSettings, country);
            else if (region == Regions::EU)
                f->SectionSpecificCountry = countryFromProperties(f->parentSecProperties);
        };
        // Country comes from a specific or pi-doc section, or from a node-extension inside one
        // when the application's own region is EU. The section's country attribute wins;
        // otherwise, in EU, the country is taken from the leaf's own properties text.
        if (isCountrySpecificName(section))
            countryOf(section);
        else if (elementIs(section, "node-extension") && ApplicationInfo->Region == Regions::EU &&
                 isCountrySpecificName(section->parent))
            countryOf(section->parent);
        // Single-entry cache: consecutive leaves of one section and region look up the title once.
        if (m_sectionTitleCache.Name != f->SectionNodeName || m_sectionTitleCache.Region != region) {
            m_sectionTitleCache.Name = f->SectionNodeName;
            m_sectionTitleCache.Region = region;
            m_sectionTitleCache.Title = GetTitleFromTitleList(f->SectionNodeName, region, false);
        }
        f->SectionValue = m_sectionTitleCache.Title;
    }

    f->OwnerFileName = doc.FileName;
    // The owner is the sequence of the container file when one was found, not necessarily q.
    f->SubmInfo = owner;
    f->Status = kLeafStatusNotComputed;
    return f;
}
