#pragma once
// Readers of the administrative block of each regional backbone. The backbone reader calls the
// one of the sequence's region with the first child element of the regional root (the root itself
// for Japan) before the region is stored in the sequence.

#include <QString>
#include <libxml/tree.h>

class TSubmissionInfo;
class TBackboneInfoManager;
struct TSettings;

// Reads the older layout and the 3.3 layout (application-set). The 3.3 codes are written as the
// settings' "us_v3_codes" table gives them; without settings they stay as written.
void ParseUSAdminInfo(xmlNode* admin, TSubmissionInfo* submission, const TSettings* settings = nullptr);
void ParseEUEnvelopes(xmlNode* container, TSubmissionInfo* submission, TBackboneInfoManager& manager);
void ParseCAAdminInfo(xmlNode* header, TSubmissionInfo* submission);
void ParseTWSubmission(xmlNode* header, TSubmissionInfo* submission);
// The tw-envelope container of a Taiwanese 2.0 backbone (root tw:tw-backbone).
void ParseTWEnvelopes(xmlNode* container, TSubmissionInfo* submission);
// appFolderName and seqFolderName give the document identifier used when the file names none.
void ParseJPHeader(xmlNode* root, TSubmissionInfo* submission, const QString& appFolderName,
                   const QString& seqFolderName);
void ParseCHEnvelopes(xmlNode* container, TSubmissionInfo* submission);
void ParseGCEnvelopes(xmlNode* container, TSubmissionInfo* submission);
void ParseZAEnvelope(xmlNode* envelope, TSubmissionInfo* submission);
