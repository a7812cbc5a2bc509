#pragma once
// Pieces of the regional readers that are useful on their own: one EU envelope, the Japanese
// administrative content block.

#include <QString>
#include <libxml/tree.h>
#include <memory>

struct TEuEnvelope;
struct TJPHeader;
struct TTWEnvelope;
class TSubmissionInfo;

// One EU envelope element, or nullptr when the envelope is dropped: a "common" envelope of a
// backbone of DTD version 1.4 or 2.0 stands for no country and is not kept.
std::unique_ptr<TEuEnvelope> ReadEUEnvelope(xmlNode* envelope, const QString& backboneDtdVersion);

// One envelope element of a Taiwanese 2.0 backbone.
std::unique_ptr<TTWEnvelope> ReadTWEnvelope(xmlNode* envelope);

// The content block of the Japanese header whose param is "admin".
void ParseJPAdminBlock(xmlNode* block, TSubmissionInfo* submission);
