#pragma once
// "Open Cover Letter" and "Open Application Form": which leaves of a sequence the two commands open.

#include <QString>
#include <QStringList>
#include <vector>

class TVirtualNode;
class TVirtualTree;

enum class TSequenceDocument { CoverLetter, ApplicationForm };

// Section tags of the document in the region's Module 1; empty when the region has none. Taiwan
// names its application form under either of two tags.
QStringList SequenceDocumentTags(TSequenceDocument kind, const QString& region);

// The leaf nodes the command opens, in opening order. focused is a sequence node or a Module 1
// section below one; a node that was never filled is filled first (expanded and collapsed again).
//  - Cover letter: depth first through focused's subtree, the PDF leaves of the cover-letter
//    section; a level's scan stops at its first such leaf that is not a PDF. A section below a
//    section with the tag is scanned for its own tag (the country parts of a cover letter).
//  - Application form: the first section after focused in tree order, before the next sequence,
//    whose tag matches (case-insensitive; for "jp" contained in the tag), with every leaf below it.
std::vector<TVirtualNode*> FindSequenceDocuments(TVirtualTree& tree, TVirtualNode* focused, TSequenceDocument kind,
                                                 const QString& region);
