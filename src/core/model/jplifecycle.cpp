// Japanese Module 1: reading a doc-content, merging the regional files of several sequences and
// grouping the versions of a document.

#include "model/dmparse.h"
#include "model/lifecycle.h"
#include "model/lifecycle_p.h"
#include "model/regions.h"

#include <algorithm>

using namespace lifecycle_detail;

namespace {

// Returns the first unprefixed element child with this name. A null node gives nullptr, so calls
// can be nested as firstChildNamed(firstChildNamed(root, "document"), ...) without checks between
// them.
xmlNode* firstChildNamed(xmlNode* n, const char* name) {
    for (xmlNode* c = n ? n->children : nullptr; c; c = c->next)
        if (isNamed(c, name))
            return c;
    return nullptr;
}

void moveChildren(xmlNode* from, xmlNode* to) {
    xmlNode* c = from->children;
    while (c) {
        // next is read before the unlink because unlinking clears c->next. The children arrive at
        // the end of to in their old order.
        xmlNode* next = c->next;
        xmlUnlinkNode(c);
        const bool element = c->type == XML_ELEMENT_NODE;
        // xmlAddChild may merge a text node into its neighbour and free it; c is not used again then.
        xmlAddChild(to, c);
        // Namespaces declared on the block that is about to go must be declared where c now stands.
        if (element)
            xmlReconciliateNs(to->doc, c);
        c = next;
    }
}

// Later content blocks with the same non-blank "param" fold into the nearest earlier one, level by
// level; every block then keeps only its first block-title.
void foldContentBlocks(xmlNode* element) {
    std::vector<xmlNode*> blocks;
    for (xmlNode* c = element->children; c; c = c->next)
        if (isNamed(c, "content-block"))
            blocks.push_back(c);
    std::vector<bool> removed(blocks.size(), false);
    // Walks from the last block down to the second. Each block with a param folds into the nearest
    // earlier block with exactly the same param, and then its node is freed. Folds cascade toward
    // the front. For A(x), B(x), C(x), C's children first move into B, then B (now holding C's
    // children) moves into A, leaving only A.
    for (size_t i = blocks.size(); i-- > 1;) {
        const QString param = attrText(plainAttr(blocks[i], "param"));
        // A blank param never folds. Because the comparison below needs an equal param, a block
        // with a blank param never receives one either.
        if (param.trimmed().isEmpty())
            continue;
        for (size_t j = i; j-- > 0;) {
            if (removed[j] || attrText(plainAttr(blocks[j], "param")) != param)
                continue;
            moveChildren(blocks[i], blocks[j]);
            xmlUnlinkNode(blocks[i]);
            xmlFreeNode(blocks[i]);
            removed[i] = true;
            break;
        }
    }
    // Only surviving blocks are visited, since folded ones are freed. Each survivor's merged
    // children are folded at the next level down.
    for (size_t i = 0; i < blocks.size(); ++i)
        if (!removed[i])
            foldContentBlocks(blocks[i]);
}

// Frees every block-title after the first among this block's direct children. Nested content
// blocks are handled the same way, each keeping its own first title.
void keepFirstBlockTitle(xmlNode* block) {
    bool seen = false;
    xmlNode* c = block->children;
    while (c) {
        xmlNode* next = c->next;
        if (isNamed(c, "block-title")) {
            if (seen) {
                xmlUnlinkNode(c);
                xmlFreeNode(c);
            }
            seen = true;
        } else if (isNamed(c, "content-block")) {
            keepFirstBlockTitle(c);
        }
        c = next;
    }
}

QString lowerJPReference(const QString& s) { return NormalizeJPReference(s).toLower(); }

// Position key of a version group member: upper-case hexadecimal of at least two digits, compared
// as text, so positions from 256 on sort among the two-digit ones by their leading digits.
QString positionKey(int pos) { return QString::number(pos, 16).toUpper().rightJustified(2, QLatin1Char('0')); }

void groupDocuments(xmlNode* element) {
    std::vector<xmlNode*> kids;
    for (xmlNode* c = element->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            kids.push_back(c);
    const size_t n = kids.size();
    std::vector<bool> isDoc(n), taken(n, false);
    std::vector<QString> href(n), ref(n);
    for (size_t i = 0; i < n; ++i) {
        isDoc[i] = isNamed(kids[i], "doc-content");
        if (!isDoc[i])
            continue;
        // The href and the last "modified" property are compared after removing "../" and "./" and
        // lower-casing, so differently written paths to one file still match.
        href[i] = lowerJPReference(qx::attr(kids[i], "xlink:href"));
        ref[i] = lowerJPReference(jpPropertyText(kids[i], "modified", true));
    }
    std::vector<std::vector<size_t>> groups;
    for (size_t i = 0; i < n; ++i) {
        // Groups are started only by documents that name a modified reference, in document order.
        // Documents without one can only join a group.
        if (taken[i] || !isDoc[i] || ref[i].isEmpty())
            continue;
        std::vector<size_t> group{i};
        taken[i] = true;
        QStringList hrefs{href[i]};
        for (size_t j = 0; j < n; ++j) {
            // A document already nested under another head stays there.
            if (j == i || taken[j] || !isDoc[j])
                continue;
            // A document joins when its href is the head's target, when it modifies the same
            // target as the head, or when it modifies a member's href already in the group.
            // Example: head modifies "a.pdf"; the document with href "a.pdf" joins, and so does
            // one modifying the head's own href.
            const bool joins = href[j] == ref[i] || ref[j] == ref[i] || (!ref[j].isEmpty() && hrefs.contains(ref[j]));
            if (!joins)
                continue;
            group.push_back(j);
            taken[j] = true;
            hrefs.append(href[j]);
        }
        groups.push_back(std::move(group));
    }
    for (std::vector<size_t>& group : groups) {
        // Sorts members from the highest position key down. Example: group {1, 4, 2} gives keys
        // "01", "04", "02", so the order becomes 4, 2, 1.
        std::stable_sort(group.begin(), group.end(),
                         [](size_t a, size_t b) { return positionKey(int(a)) > positionKey(int(b)); });
        // The head is the member standing last among the siblings. Each other member is pushed in
        // as its first child, so in the example kids[4] ends up holding 1, then 2, ahead of its
        // own children.
        xmlNode* head = kids[group.front()];
        for (size_t m = 1; m < group.size(); ++m) {
            xmlNode* member = kids[group[m]];
            xmlUnlinkNode(member);
            insertAsFirstChild(head, member);
        }
    }
}

} // namespace

// The accumulated root is stamped only the first time it is seen, while a newer root is always
// stamped. The document identifier and the first content block whose param is "admin" (any case)
// are dropped. For the accumulated root this goes through removeChild and the node is freed later;
// for the newer root it is freed at once.
void TLifecycleMerger::prepareJPRegionalRoot(xmlNode* root, const QString& fileName, bool accumulated) {
    if (!accumulated || m_stampedRoots.insert(root).second)
        stamp(root, fileName);
    if (xmlNode* id = firstChildNamed(root, "document-identifier"))
        dropNode(root, id, accumulated);
    if (xmlNode* document = firstChildNamed(root, "document")) {
        for (xmlNode* c = document->children; c; c = c->next) {
            if (isNamed(c, "content-block") && attrText(plainAttr(c, "param")).toLower() == QLatin1String("admin")) {
                dropNode(document, c, accumulated);
                break;
            }
        }
    }
}

xmlDoc* TLifecycleMerger::MergeJPRegionalDocument(xmlDoc* accumulated, xmlDoc* newer) {
    xmlNode* accRoot = qx::root(accumulated);
    xmlNode* newRoot = qx::root(newer);
    const bool accHas = qx::firstElementChild(accRoot) != nullptr;
    const bool newHas = qx::firstElementChild(newRoot) != nullptr;
    // A root without element children is left untouched and takes no part in the merge.
    if (accHas)
        prepareJPRegionalRoot(accRoot, docFileName(accRoot), true);
    if (newHas)
        prepareJPRegionalRoot(newRoot, docFileName(newRoot), false);
    if (accHas && newHas) {
        // Only the first content block of each root's first document element is merged. The newer
        // block's element children are appended to the accumulated one, and equal-param blocks are
        // folded afterwards.
        xmlNode* target = firstChildNamed(firstChildNamed(accRoot, "document"), "content-block");
        xmlNode* source = firstChildNamed(firstChildNamed(newRoot, "document"), "content-block");
        if (target && source) {
            for (xmlNode* c = source->children, *next = nullptr; c; c = next) {
                next = c->next;
                if (c->type != XML_ELEMENT_NODE)
                    continue;
                // takeFor returns nullptr when a cross-document clone fails; that child then stays
                // behind in the newer document.
                if (xmlNode* taken = takeFor(target, c))
                    xmlAddChild(target, taken);
            }
            foldContentBlocks(target);
            keepFirstBlockTitle(target);
        }
    }
    // The accumulated document is kept while it holds any element. Otherwise the newer one, if it
    // had content, becomes the accumulator. Example: an empty first regional file gives way to the
    // second sequence's file.
    if (qx::firstElementChild(accRoot))
        return accumulated;
    return newHas ? newer : accumulated;
}

void TLifecycleMerger::RestructureMergedJPRegionXML(xmlNode* element) {
    if (!element)
        return;
    // Grouping at this level comes first. The recursion then follows only content blocks and
    // documents, so doc-content members nested under a head are not grouped again.
    groupDocuments(element);
    for (xmlNode* c = element->children; c; c = c->next)
        if (isNamed(c, "content-block") || isNamed(c, "document"))
            RestructureMergedJPRegionXML(c);
}

// ---------------------------------------------------------------------------------------------

std::unique_ptr<TLeafInfo> TDmParse::ReadJPDocContent(xmlNode* docContent, TSubmissionInfo* submission) {
    auto f = std::make_unique<TLeafInfo>();
    const QString fileName = docFileName(docContent);
    // Merging stamps container_file with the file a node came from. Without the stamp, the node's
    // own document is used and written back, so later reads of this node see the same value.
    if (const xmlAttr* cf = plainAttr(docContent, "container_file")) {
        f->containerFile = attrText(cf);
    } else {
        f->containerFile = fileName;
        setPlainAttr(docContent, "container_file", fileName);
    }
    TSubmissionInfo* owner = submission;
    // The owner is the sequence whose file is the container, when one is found; otherwise it is
    // the given submission.
    if (!f->containerFile.trimmed().isEmpty())
        if (TSubmissionInfo* s = GetSubmissionByContainerFile(f->containerFile))
            owner = s;

    f->xlink_href = qx::attr(docContent, "xlink:href");
    for (const xmlNode* c = docContent->children; c; c = c->next) {
        if (isNamed(c, "property")) {
            // Property names are compared lower-cased. A later property of the same name
            // overwrites an earlier one, so the last one wins.
            const QString name = attrText(plainAttr(c, "name")).toLower();
            if (name == QLatin1String("operation"))
                f->operation = qx::text(c);
            else if (name == QLatin1String("checksum"))
                f->checksum = qx::text(c);
            else if (name == QLatin1String("checksum-type"))
                f->checksum_type = qx::text(c);
            else if (name == QLatin1String("modified"))
                f->modified_file = qx::text(c);
        } else if (isNamed(c, "title")) {
            f->title = qx::text(c);
        }
    }
    if (const xmlAttr* abs = plainAttr(docContent, "abs_url"))
        f->url = attrText(abs);
    // A blank title falls back to the href's file name; for example "m1/jp/doc.pdf" gives
    // "doc.pdf".
    if (f->title.trimmed().isEmpty())
        f->title = PathFileName(f->xlink_href);

    f->elementName = qx::name(docContent);
    // Only an element parent counts. A doc-content directly under the document node gets an empty
    // section name and title.
    const xmlNode* parent = docContent->parent && docContent->parent->type == XML_ELEMENT_NODE ? docContent->parent
                                                                                                : nullptr;
    f->SectionNodeName = parent ? qx::name(parent) : QString();
    // The submission's own region is used when it has one, otherwise the application's region. The
    // section title is looked up for that region.
    const QString region = submission && !submission->Region.isEmpty() ? submission->Region : ApplicationInfo->Region;
    f->SectionValue = GetTitleFromTitleList(f->SectionNodeName, region, false);
    f->OwnerFileName = fileName;
    f->SubmInfo = owner;
    // The lifecycle status is left to be computed on demand.
    f->Status = kLeafStatusNotComputed;
    return f;
}
