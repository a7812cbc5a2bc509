#include "regional/regionalreaders.h"

// The administrative blocks are not read yet: every function below leaves the sequence as the
// backbone reader made it (sequence number from the folder name, no envelopes, empty headers).
// Each is replaced by its region's reader.

void ParseUSAdminInfo(xmlNode*, TSubmissionInfo*) {}
void ParseEUEnvelopes(xmlNode*, TSubmissionInfo*, TBackboneInfoManager&) {}
void ParseCAAdminInfo(xmlNode*, TSubmissionInfo*) {}
void ParseTWSubmission(xmlNode*, TSubmissionInfo*) {}
void ParseJPHeader(xmlNode*, TSubmissionInfo*, const QString&, const QString&) {}
void ParseCHEnvelopes(xmlNode*, TSubmissionInfo*) {}
void ParseGCEnvelopes(xmlNode*, TSubmissionInfo*) {}
void ParseZAEnvelope(xmlNode*, TSubmissionInfo*) {}
