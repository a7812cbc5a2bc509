/*
 * Resolves the index fields of a tree record into the study document, file tag or sequence they
 * point at, and copies a study's header into a fresh object. Each index is checked against the
 * list it indexes, so an unset or stale index gives nullptr instead of an out-of-range read.
 */
#include "study/studydocs.h"

#include "model/dmparse.h"
#include "stf/stftypes.h"

TSTFDocContent* StudyDocContentOf(const TItemNodeInfo& r) {
    // Indexes are signed: -1, which study nodes carry, and any value at or past the list end both
    // give nullptr.
    if (!r.STFLeafInfo || r.STFDocContentIndex < 0 ||
        r.STFDocContentIndex >= int(r.STFLeafInfo->STFDocContentList.size()))
        return nullptr;
    return r.STFLeafInfo->STFDocContentList[size_t(r.STFDocContentIndex)].get();
}

TSTFDocContent* StudyDocumentOf(const TItemNodeInfo& r) {
    return r.NodeType == ntSTFLeaf ? StudyDocContentOf(r) : nullptr;
}

const TSTFFileTag* StudyTagOf(const TItemNodeInfo& r) {
    const TSTFDocContent* doc = StudyDocContentOf(r);
    if (!doc)
        return nullptr;
    const std::vector<std::unique_ptr<TSTFFileTag>>* tags = &doc->STFFileTagList;
    // When a document has no tags of its own, its block's list is used, and the same tag index
    // then reads the block's tag. LoadStudyNode picks tags with the same rule, so the indexes it
    // stores read back here.
    if (tags->empty() && doc->ParentContentBlock)
        tags = &doc->ParentContentBlock->STFFileTagList;
    // An index of -1 marks the default tag and lands here as nullptr.
    if (r.STFFileTagIndex < 0 || r.STFFileTagIndex >= int(tags->size()))
        return nullptr;
    return (*tags)[size_t(r.STFFileTagIndex)].get();
}

std::unique_ptr<TSTFLeafInfo> CopyStudyHeader(const TSTFLeafInfo& source) {
    auto copy = std::make_unique<TSTFLeafInfo>();
    copy->LeafID = source.LeafID;
    copy->LeafOperation = source.LeafOperation;
    copy->LeafIndex = source.LeafIndex;
    copy->STFTitle = source.STFTitle;
    copy->STFStudyID = source.STFStudyID;
    copy->STFCategoryList = source.STFCategoryList;
    copy->STFLeafInfoList = source.STFLeafInfoList;
    copy->STFFileName = source.STFFileName;
    copy->ParentSectAttr = source.ParentSectAttr;
    return copy;
}

TSubmissionInfo* SequenceOfLeaf(const TDmParse& parse, const TLeafInfo& leaf) {
    // A non-blank container file takes precedence. If no sequence matches it, SubmInfo is
    // returned, and that may itself be null.
    if (!leaf.containerFile.trimmed().isEmpty())
        if (TSubmissionInfo* s = parse.GetSubmissionByContainerFile(leaf.containerFile))
            return s;
    return leaf.SubmInfo;
}

QString SequenceNumberOfLeaf(const TDmParse& parse, const TLeafInfo& leaf) {
    const TSubmissionInfo* s = SequenceOfLeaf(parse, leaf);
    return s ? s->SequenceNumber : QString();
}
