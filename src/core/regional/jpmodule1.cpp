// Japanese Module 1 walk of the sequence model. Content blocks are not read into sections yet:
// a Japanese sequence is read without its Module 1 until this walk is written.

#include "model/dmparse.h"

std::unique_ptr<TSectionInfo> TDmParse::ReadJPContentBlockSection(xmlNode*, TSubmissionInfo*) { return nullptr; }

void TDmParse::ReadJPModule1Children(xmlNode*, TItemNodeInfo*, TSectionInfo*, TSubmissionInfo*) {}
