#pragma once
// The matching rules of the searches, one function per rule, on the nodes of a navigation tree.
// They read the tree and the model and change nothing, except the lifecycle status a caller may
// ask to be brought up to date first (see TSearchSnapshot).

#include "search/searchcriteria.h"

#include <QString>
#include <QStringList>
#include <vector>

class TVirtualNode;
class TSubmissionInfo;
struct TSTFCategory;
class TSTFLeafInfo;
struct TSettings;

// Both texts lower-cased; the search text as typed (untrimmed) must occur in the candidate.
bool SearchTextMatches(const QString& searchText, const QString& candidate);

// The sequence a section or leaf node belongs to; nullptr for other nodes.
TSubmissionInfo* NodeSubmission(const TVirtualNode* node);
// The sequence of a node for the submission-type filter: a section's or leaf's, or, for a study
// document node, that of the backbone leaf its document links; nullptr otherwise.
TSubmissionInfo* NodeSubmissionForType(const TVirtualNode* node);

// Passes every node when no sequence is checked; otherwise sections and leaves of a checked sequence.
bool SearchNodeInSubmissions(const TVirtualNode* node, const QStringList& checkedSequences);

// The first two characters of the tag of the section, at or above node, that hangs directly below
// a sequence node or the current-view root; empty when there is none.
QString GetNodeBelongingModule(const TVirtualNode* node);
// Passes every node when no module is checked; otherwise the node's module must be a checked one.
bool SearchNodeInModules(const TVirtualNode* node, const QStringList& checkedModules);

// Whether a sequence of type code matches the display text: display's position in the display list
// selects an entry of the code list, which may join several codes with "|".
bool SubmissionTypeMatches(const QString& code, const QString& display, const QStringList& codes,
                           const QStringList& displays);
// Whether the sequence's type (for Switzerland: any type of any envelope; for Taiwan: the type of
// its Taiwanese header) matches one of the checked display texts under the region's tables.
bool SubmissionMatchesTypes(const TSubmissionInfo& submission, const QString& region, const QStringList& checked,
                            const TSettings& settings);
// Passes every node when no type is checked; otherwise the node's sequence must match.
bool SearchNodeInSubmissionTypes(const TVirtualNode* node, const QString& region, const QStringList& checked,
                                 const TSettings& settings);

// ---- study view ----

// The first two characters of the tag of the outermost section above (or at) node.
QString GetNodeBelongingModuleInSTF(const TVirtualNode* node);
bool SearchNodeInM4AndM5(const TVirtualNode* node, bool nonClinical, bool clinical);
// Passes when no value or every value is checked; otherwise only a study file node with a category
// equal (name and value) to a checked one.
bool SearchNodeInSTFCategories(const TVirtualNode* node, const TStudySearchCriteria& criteria);
// The same on a study's categories.
bool CategoriesMatch(const std::vector<TSTFCategory>& categories, const TStudySearchCriteria& criteria);
// Passes when no tag or every tag is checked; otherwise only a study file node with a document
// carrying a checked tag. A study read only up to its header has no documents and fails.
bool SearchNodeInSTFFileTags(const TVirtualNode* node, const TStudySearchCriteria& criteria);
// The same on the tag names of a study's documents.
bool FileTagsMatch(const QStringList& tagNames, const TStudySearchCriteria& criteria);
// The tag names of every document of a study (none before its documents are read).
QStringList STFFileTagNames(const TSTFLeafInfo& study);
// A "node-extension" section whose subtree holds a study file or study document.
bool IsStudyNodeExtension(const TVirtualNode* node);
