/*
 * Builds the key a tab keeps for a leaf (sequence, ID, URL) and finds the dossier's own record for
 * such a key, trying the key's sequence before any other. A study document is copied into a
 * TOwnedStudyDocument: the study header and that single document are duplicated, RebindStudyLeaves
 * points the header's leaf list at records found through those keys, and a new ntSTFLeaf node
 * refers into the copy.
 */
#include "docs/tabdocument.h"

#include "docs/doctabs.h"
#include "model/dmparse.h"
#include "stf/stftypes.h"
#include "study/studydocs.h"

namespace {

// Deep copy through T's copy constructor, so the result shares no element with list; every element
// must be non-null, as each is dereferenced.
template <typename T> std::vector<std::unique_ptr<T>> copyList(const std::vector<std::unique_ptr<T>>& list) {
    std::vector<std::unique_ptr<T>> copy;
    copy.reserve(list.size());
    for (const auto& item : list)
        copy.push_back(std::make_unique<T>(*item));
    return copy;
}

std::unique_ptr<TSTFFileTag> copyTag(const TSTFFileTag& tag) {
    auto copy = std::make_unique<TSTFFileTag>();
    copy->Name = tag.Name;
    copy->InfoType = tag.InfoType;
    copy->Value = tag.Value;
    copy->STFPropertyList = copyList(tag.STFPropertyList);
    // Zero because the tag goes into a study copy whose node addresses its document as index 0
    // (see CopyStudyDocument).
    copy->STFDocContentIndex = 0;
    copy->STFFileTagIndex = tag.STFFileTagIndex;
    return copy;
}

} // namespace

TTabDocumentKey TabDocumentKeyOf(const TDmParse& parse, const TLeafInfo& leaf) {
    // The leaf's own submission gives the sequence when it is set; otherwise the sequence is
    // looked up in the parse.
    return {leaf.SubmInfo ? leaf.SubmInfo->SequenceNumber : SequenceNumberOfLeaf(parse, leaf), leaf.ID, leaf.url};
}

TTabDocumentKey TabDocumentKeyOf(const TDmParse& parse, const TItemNodeInfo& node) {
    if (node.NodeType != ntLeaf && node.NodeType != ntSTFLeaf)
        return {};
    // A node without a document leaf yields an empty key, which IsSet reports as unset and
    // FindLeafRecord answers with nullptr.
    const TLeafInfo* leaf = DocumentLeafOf(node);
    return leaf ? TabDocumentKeyOf(parse, *leaf) : TTabDocumentKey();
}

TItemNodeInfo* FindLeafRecord(const TDmParse& parse, const TTabDocumentKey& key) {
    if (!key.IsSet() || !parse.ApplicationInfo)
        return nullptr;
    // Matches only plain ntLeaf records whose ID and URL both equal the key's.
    auto findIn = [&](const TSubmissionInfo& sequence) -> TItemNodeInfo* {
        for (const auto& rec : sequence.ItemNodeInfoList)
            if (rec->NodeType == ntLeaf && rec->LeafInfo && rec->LeafInfo->ID == key.LeafID &&
                rec->LeafInfo->url == key.Url)
                return rec.get();
        return nullptr;
    };
    const TApplicationInfo& app = *parse.ApplicationInfo;
    const TSubmissionInfo* own = app.GetSubmissionBySequenceNum(key.Sequence);
    // own is null for an unknown sequence; the loop below then searches every sequence.
    if (own)
        if (TItemNodeInfo* found = findIn(*own))
            return found;
    // A leaf a regional file of another sequence names is kept with that sequence.
    for (int i = 0; i < app.GetSubmissionCount(); ++i)
        if (const TSubmissionInfo* s = app.GetSubmissionByIndex(i); s != own)
            if (TItemNodeInfo* found = findIn(*s))
                return found;
    return nullptr;
}

void RebindStudyLeaves(const TDmParse& parse, TSTFLeafInfo& study) {
    // The entry LeafIndex named is remembered before the list is rebuilt, so the index can be
    // remapped to its new position.
    const TLeafInfo* pointed = study.LeafIndex >= 0 && size_t(study.LeafIndex) < study.STFLeafInfoList.size()
                                   ? study.STFLeafInfoList[size_t(study.LeafIndex)]
                                   : nullptr;
    std::vector<TLeafInfo*> own;
    study.LeafIndex = -1;
    // Example: entries [a, b, c] with LeafIndex 2 and no record for b give [a', c'] and LeafIndex
    // 1; if the pointed entry itself is dropped, LeafIndex stays -1. Null entries are dropped as
    // well.
    for (TLeafInfo* leaf : study.STFLeafInfoList) {
        const TItemNodeInfo* record = leaf ? FindLeafRecord(parse, TabDocumentKeyOf(parse, *leaf)) : nullptr;
        if (!record)
            continue;
        if (leaf == pointed)
            study.LeafIndex = int(own.size());
        own.push_back(record->LeafInfo);
    }
    study.STFLeafInfoList = std::move(own);
}

TOwnedStudyDocument CopyStudyDocument(const TDmParse& parse, const TItemNodeInfo& node) {
    const TSTFDocContent* doc = StudyDocumentOf(node);
    if (!doc || !node.STFLeafInfo)
        return {};
    TOwnedStudyDocument owned;
    owned.Study = CopyStudyHeader(*node.STFLeafInfo);
    RebindStudyLeaves(parse, *owned.Study);
    auto copy = std::make_unique<TSTFDocContent>();
    copy->title = doc->title;
    copy->LinkHref = doc->LinkHref;
    copy->RelativeLinkHref = doc->RelativeLinkHref;
    copy->FileTagIndex = doc->FileTagIndex;
    copy->STFPropertyList = copyList(doc->STFPropertyList);
    for (const auto& tag : doc->STFFileTagList)
        copy->STFFileTagList.push_back(copyTag(*tag));
    owned.Study->STFDocContentList.push_back(std::move(copy));
    // The node's STFLeafInfo points into owned.Study without owning it; moving the struct keeps
    // that pointer valid because the study object itself does not move.
    owned.Node = std::make_unique<TItemNodeInfo>();
    TItemNodeInfo& r = *owned.Node;
    r.NodeType = ntSTFLeaf;
    r.STFLeafInfo = owned.Study.get();
    r.STFDocContentIndex = 0;
    r.STFFileTagIndex = node.STFFileTagIndex;
    r.SubmInfo = node.SubmInfo;
    r.AppInfo = node.AppInfo;
    return owned;
}
