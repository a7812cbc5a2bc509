#pragma once
// Reading what a study node of any tree stands for: its document entry, its file tag, the leaf the
// document links and the sequence a leaf belongs to. Every tree and every tab asks through these.

#include <QString>
#include <memory>

class TItemNodeInfo;
class TLeafInfo;
class TDmParse;
class TSubmissionInfo;
struct TSTFDocContent;
struct TSTFFileTag;
class TSTFLeafInfo;

// The document entry a record points at (study file-tag and study-document records), or nullptr.
TSTFDocContent* StudyDocContentOf(const TItemNodeInfo& record);
// The same, for study-document records only.
TSTFDocContent* StudyDocumentOf(const TItemNodeInfo& record);
// The file tag a study file-tag record shows: the document's own tag at the record's tag index, or,
// for a document without tags, the tag at that index of its enclosing block. nullptr: the document
// carries none and the node stands for the default tag.
const TSTFFileTag* StudyTagOf(const TItemNodeInfo& record);
// A study's header (identity, categories, versions, file) without its documents, for a tree or a
// tab that loads or shows the study on its own.
std::unique_ptr<TSTFLeafInfo> CopyStudyHeader(const TSTFLeafInfo& study);
// The sequence a leaf belongs to: the sequence whose backbone holds it, else the one it was read for.
TSubmissionInfo* SequenceOfLeaf(const TDmParse& parse, const TLeafInfo& leaf);
// That sequence's number, or empty.
QString SequenceNumberOfLeaf(const TDmParse& parse, const TLeafInfo& leaf);
