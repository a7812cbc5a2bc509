// Japanese Module 1 walk of the sequence model: content blocks become sections, doc-contents leaves.

#include "app/xmlutil.h"
#include "model/dmparse.h"

#include <QFile>
#include <cstring>

namespace {

// Null-safe, and an exact case-sensitive name match. An element with a namespace prefix never
// matches, even when its local name does.
bool isElement(const xmlNode* n, const char* name) {
    return n && n->type == XML_ELEMENT_NODE && !(n->ns && n->ns->prefix) &&
           std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

// Blank text between elements does not make a block non-empty.
bool hasContent(const xmlNode* n) {
    // Any child other than blank text, such as an element, a comment or non-blank text, makes the
    // block non-empty.
    for (const xmlNode* c = n->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE && xmlIsBlankNode(c))
            continue;
        return true;
    }
    return false;
}

QString fileOfDocument(const xmlNode* n) {
    return qx::documentPath(n->doc);
}

} // namespace

// TagName comes from the param attribute and FriendlyName from the first block-title, matched
// case-insensitively. Both stay empty when these are absent.
std::unique_ptr<TSectionInfo> TDmParse::ReadJPContentBlockSection(xmlNode* contentBlock, TSubmissionInfo* submission) {
    auto s = std::make_unique<TSectionInfo>();
    s->SubmInfo = submission;
    s->TagName = qx::attr(contentBlock, "param");
    for (const xmlNode* c = contentBlock->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && qx::name(c).compare(QLatin1String("block-title"), Qt::CaseInsensitive) == 0) {
            s->FriendlyName = qx::text(c);
            break;
        }
    }
    s->CompositeName = s->FriendlyName;
    s->EmptySection = !hasContent(contentBlock);
    return s;
}

// Depth-first walk. A doc-content becomes a leaf, and a content-block becomes a section whose
// children are read recursively. Other nodes, and everything below them, are ignored.
void TDmParse::ReadJPModule1Children(xmlNode* element, TItemNodeInfo* parentRecord, TSectionInfo* parentSection,
                                     TSubmissionInfo* submission) {
    if (!element || !submission)
        return;
    for (xmlNode* c = element->children; c; c = c->next) {
        if (isElement(c, "doc-content")) {
            // The leaf is handed to the submission, and the returned pointer is used for every
            // later link to it.
            TLeafInfo* leaf = submission->AdoptLeaf(ReadJPDocContent(c, submission));
            if (!leaf->xlink_href.trimmed().isEmpty()) {
                // A relative link is resolved against the folder of the leaf's container file, or
                // of the XML document itself when no container is set. A blank href leaves url
                // unchanged.
                const QString base =
                    FolderOfFile(leaf->containerFile.isEmpty() ? fileOfDocument(c) : leaf->containerFile);
                leaf->url = LeafPath(base, leaf->xlink_href);
            }
            TItemNodeInfo* rec = submission->AddItemNodeInfo(ntLeaf, parentRecord);
            rec->LeafInfo = leaf;
            if (parentSection)
                parentSection->ChildECTDsList.push_back({ntLeaf, leaf});
        } else if (isElement(c, "content-block")) {
            TSectionInfo* section = submission->AdoptSection(ReadJPContentBlockSection(c, submission));
            section->parentSectionInfo = parentSection;
            // Only the direct parent is flagged; grandparents are not told about an empty
            // descendant.
            if (parentSection && section->EmptySection)
                parentSection->HasEmptySection = true;
            TItemNodeInfo* rec = submission->AddItemNodeInfo(ntSection, parentRecord);
            rec->SectionInfo = section;
            if (parentSection)
                parentSection->ChildECTDsList.push_back({ntSection, section});
            ReadJPModule1Children(c, rec, section, submission);
        }
    }
}
