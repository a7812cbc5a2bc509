#pragma once
// Where a sequence's backbone points: its Module 1 pointer and the leaves that point nowhere.

#include <libxml/tree.h>

class TSubmissionInfo;

// The child of the index.xml root that points at the regional backbone: the one named for Module 1
// wherever it stands (another "m1" element only without it); nullptr without one. The other
// children are the modules.
xmlNode* Module1PointerElement(xmlNode* indexRoot);

// The leaves of a sequence whose xlink:href is missing or blank: they name no file to open. Deletions
// are not counted; they have no file of their own.
int LeavesWithoutHrefCount(const TSubmissionInfo& q);
