/*
 * Turns the parsed root of a study tagging file into a TSTFLeafInfo. parseLayout walks the root's
 * element children, picking the identifier and document-list elements by the names in a TLayout
 * table, which is the only thing the two version entry points differ in. readIdentifier fills the
 * title, study id and unique categories. readDocuments hands doc-content and content-block
 * elements to the node readers. Every document and block, however deeply nested, is appended to
 * the study's two flat owning lists, while blocks and documents point at each other without
 * owning. Each linked document asks the resolver for its backbone leaf as soon as it is read.
 */
#include "stf/stfreader.h"

#include "app/xmlutil.h"
#include "stf/stfxml.h"

namespace {

using stfxml::OwnText;

// The differences between the 2.2 layout and the older one.
struct TLayout {
    const char* Identifier;   // element holding title, id and categories
    const char* StudyId;      // element holding the study id
    const char* Documents;    // element holding the documents
    bool NormalizeCategories; // category info-types are rewritten
};

constexpr TLayout kLayout22{"study-identifier", "study-id", "study-document", true};
constexpr TLayout kLayout10{"document-identifier", "doc-id", "document", false};

void readIdentifier(const xmlNode* identifier, const TLayout& layout, TSTFLeafInfo& info) {
    // Every child, comments included, brings a candidate category; only category children carry
    // their own values, so an identifier with a title or an id also lists "Study Documents" once.
    for (const xmlNode* d = identifier->children; d; d = d->next) {
        // Only blank text is skipped; non-blank text and comments still produce a default
        // candidate.
        if ((d->type == XML_TEXT_NODE || d->type == XML_CDATA_SECTION_NODE) && xmlIsBlankNode(d))
            continue;
        if (qx::isElement(d, "title"))
            info.STFTitle = OwnText(d);
        else if (qx::isElement(d, layout.StudyId))
            info.STFStudyID = OwnText(d);
        // A child that is not a category keeps all three fields as kStudyDocuments.
        // AddCategoryUnique then merges these, so a title plus an id gives one "Study Documents"
        // entry, not two.
        TSTFCategory candidate{kStudyDocuments, kStudyDocuments, kStudyDocuments};
        if (qx::isElement(d, "category")) {
            if (qx::hasAttr(d, "name"))
                candidate.Name = qx::attr(d, "name");
            if (qx::hasAttr(d, "info-type")) {
                candidate.InfoType = qx::attr(d, "info-type");
                if (layout.NormalizeCategories)
                    candidate.InfoType = NormalizeSTFInfoType(candidate.InfoType);
            }
            // The value is the own text even when empty. For example, <category
            // name="species">rat</category> without info-type gives {species, Study Documents,
            // rat}.
            candidate.Value = OwnText(d);
        }
        info.AddCategoryUnique(candidate);
    }
}

void readDocuments(const xmlNode* documents, TSTFLeafInfo& info, const TSTFHrefResolver& resolveHref) {
    // A top-level doc-content gets no parent block. Children other than doc-content and
    // content-block are ignored.
    for (xmlNode* c = qx::firstElementChild(documents); c; c = qx::nextElementSibling(c)) {
        if (qx::isElement(c, "doc-content"))
            ParseDocContentNode(c, info.STFDocContentList, nullptr, resolveHref);
        else if (qx::isElement(c, "content-block"))
            ParseContentBlockNode(c, info.STFContentBlockList, info.STFDocContentList, resolveHref);
    }
}

std::unique_ptr<TSTFLeafInfo> parseLayout(const xmlNode* root, bool headerOnly, const TLayout& layout,
                                          const TSTFHrefResolver& resolveHref) {
    auto info = std::make_unique<TSTFLeafInfo>();
    // A null root gives an empty study whose GotDetailInfo stays false.
    if (!root)
        return info;
    for (xmlNode* c = qx::firstElementChild(root); c; c = qx::nextElementSibling(c)) {
        if (qx::isElement(c, layout.Identifier))
            readIdentifier(c, layout, *info);
        else if (!headerOnly && qx::isElement(c, layout.Documents))
            readDocuments(c, *info, resolveHref);
    }
    // Set only after a full read, so a header-only result can later be told apart and read again
    // in full.
    info->GotDetailInfo = !headerOnly;
    return info;
}

void parseBlock(const xmlNode* element, TSTFContentBlock* parent,
                std::vector<std::unique_ptr<TSTFContentBlock>>& contentBlocks,
                std::vector<std::unique_ptr<TSTFDocContent>>& docContents, const TSTFHrefResolver& resolveHref) {
    auto block = std::make_unique<TSTFContentBlock>();
    for (xmlNode* c = qx::firstElementChild(element); c; c = qx::nextElementSibling(c)) {
        if (qx::isElement(c, "block-title")) {
            block->BlockTitle = OwnText(c);
        } else if (qx::isElement(c, "property")) {
            if (auto property = ParseSTFPropertyNode(c))
                block->STFPropertyList.push_back(std::move(property));
        } else if (qx::isElement(c, "file-tag")) {
            if (auto tag = ParseSTFFileTagNode(c))
                block->STFFileTagList.push_back(std::move(tag));
        } else if (qx::isElement(c, "doc-content")) {
            // The branch has already matched doc-content, so ParseDocContentNode always appends,
            // and back() is the document just read.
            ParseDocContentNode(c, docContents, block.get(), resolveHref);
            block->STFDocContentList.push_back(docContents.back().get());
        } else if (qx::isElement(c, "content-block")) {
            // The recursion pushes the nested block into contentBlocks before this block is pushed
            // below. For block A holding block B, contentBlocks ends as [B, A] and A lists B.
            parseBlock(c, block.get(), contentBlocks, docContents, resolveHref);
        }
    }
    // A top-level block has no parent and lives only in the flat list. block.get() stays valid
    // after the move because only the owning pointer moves.
    if (parent)
        parent->STFContentBlockList.push_back(block.get());
    contentBlocks.push_back(std::move(block));
}

} // namespace

bool IsSTFLeaf(const TLeafInfo* leaf) {
    if (!leaf || !leaf->url.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        return false;
    // The "STF" prefix test and the "stf" substring test are case-sensitive; only the ".xml"
    // ending ignores case. An href like "m5/stf-study.xml" qualifies on its reference alone.
    return leaf->application_version.startsWith(QLatin1String("STF")) ||
           leaf->version.startsWith(QLatin1String("STF")) || leaf->xlink_href.contains(QLatin1String("stf"));
}

// Plain text comparison: "1.0" is before "2.2", while "2.2" and "2.3" are not.
bool IsSTFVersionBefore22(const QString& version) { return QString::compare(version, QLatin1String("2.2")) < 0; }

QString NormalizeSTFInfoType(QString infoType) {
    // Replacements apply anywhere in the text and in this order, so "fda-ich-e3" becomes "fda-ich"
    // and then "us-ich".
    infoType.replace(QLatin1String("ich-e3"), QLatin1String("ich"));
    infoType.replace(QLatin1String("fda"), QLatin1String("us"));
    return infoType;
}

std::unique_ptr<TSTFLeafInfo> ParseSTFLeafInfo22(const xmlNode* root, bool headerOnly,
                                                 const TSTFHrefResolver& resolveHref) {
    return parseLayout(root, headerOnly, kLayout22, resolveHref);
}

std::unique_ptr<TSTFLeafInfo> ParseSTFLeafInfo10(const xmlNode* root, bool headerOnly,
                                                 const TSTFHrefResolver& resolveHref) {
    return parseLayout(root, headerOnly, kLayout10, resolveHref);
}

void ParseDocContentNode(const xmlNode* element, std::vector<std::unique_ptr<TSTFDocContent>>& docContents,
                         TSTFContentBlock* parentBlock, const TSTFHrefResolver& resolveHref) {
    if (!qx::isElement(element, "doc-content"))
        return;
    auto doc = std::make_unique<TSTFDocContent>();
    if (qx::hasAttr(element, "xlink:href")) {
        doc->LinkHref = qx::attr(element, "xlink:href");
        // The link is stored unchanged in both fields. LinkLeafInfo stays null when there is no
        // href or no resolver.
        doc->RelativeLinkHref = doc->LinkHref;
        if (resolveHref)
            doc->LinkLeafInfo = resolveHref(doc->LinkHref);
    }
    for (xmlNode* c = qx::firstElementChild(element); c; c = qx::nextElementSibling(c)) {
        if (qx::isElement(c, "title")) {
            doc->title = OwnText(c);
        } else if (qx::isElement(c, "property")) {
            if (auto property = ParseSTFPropertyNode(c))
                doc->STFPropertyList.push_back(std::move(property));
        } else if (qx::isElement(c, "file-tag")) {
            // Only file-tag marks a document of a study file; leaf-tag belongs to backbone study leaves.
            if (auto tag = ParseSTFFileTagNode(c))
                doc->STFFileTagList.push_back(std::move(tag));
        }
    }
    doc->ParentContentBlock = parentBlock;
    docContents.push_back(std::move(doc));
}

void ParseContentBlockNode(const xmlNode* element, std::vector<std::unique_ptr<TSTFContentBlock>>& contentBlocks,
                           std::vector<std::unique_ptr<TSTFDocContent>>& docContents,
                           const TSTFHrefResolver& resolveHref) {
    if (!qx::isElement(element, "content-block"))
        return;
    parseBlock(element, nullptr, contentBlocks, docContents, resolveHref);
}

std::unique_ptr<TSTFFileTag> ParseSTFFileTagNode(const xmlNode* element) {
    if (!qx::isElement(element, "file-tag") && !qx::isElement(element, "leaf-tag"))
        return nullptr;
    auto tag = std::make_unique<TSTFFileTag>();
    tag->Name = qx::attr(element, "name");
    // Unlike categories, file-tag info-types are normalized in both layouts; a missing info-type
    // gives kStudyDocuments.
    tag->InfoType =
        qx::hasAttr(element, "info-type") ? NormalizeSTFInfoType(qx::attr(element, "info-type")) : kStudyDocuments;
    tag->Value = OwnText(element);
    // Every element child is offered, but ParseSTFPropertyNode returns null for non-properties, so
    // only properties are kept. Their text is excluded from the tag's own value.
    for (xmlNode* c = qx::firstElementChild(element); c; c = qx::nextElementSibling(c))
        if (auto property = ParseSTFPropertyNode(c))
            tag->STFPropertyList.push_back(std::move(property));
    return tag;
}

std::unique_ptr<TSTFProperty> ParseSTFPropertyNode(const xmlNode* element) {
    if (!qx::isElement(element, "property"))
        return nullptr;
    auto property = std::make_unique<TSTFProperty>();
    property->Name = qx::attr(element, "name");
    property->InfoType = qx::attr(element, "info-type");
    property->Value = OwnText(element);
    return property;
}

std::optional<TSTFCategory> ParseSTFCategoryNode(const xmlNode* element) {
    if (!qx::isElement(element, "category"))
        return std::nullopt;
    TSTFCategory category{kStudyDocuments, kStudyDocuments, kStudyDocuments};
    if (qx::hasAttr(element, "name"))
        category.Name = qx::attr(element, "name");
    if (qx::hasAttr(element, "info-type"))
        category.InfoType = qx::attr(element, "info-type");
    const QString value = OwnText(element);
    // Empty own text keeps the value kStudyDocuments, and info-type is not normalized here. This
    // differs from readIdentifier, which takes empty text as the value.
    if (!value.isEmpty())
        category.Value = value;
    return category;
}

void TSTFLeafInfo::AddCategoryUnique(const TSTFCategory& category) {
    // Linear search comparing name, info-type and value together.
    for (const TSTFCategory& c : STFCategoryList)
        if (c == category)
            return;
    STFCategoryList.push_back(category);
}

int TSTFLeafInfo::IndexOfDocContent(const TSTFDocContent* doc) const {
    // Matches by pointer identity, so a document owned by another study gives -1.
    for (size_t i = 0; i < STFDocContentList.size(); ++i)
        if (STFDocContentList[i].get() == doc)
            return int(i);
    return -1;
}
