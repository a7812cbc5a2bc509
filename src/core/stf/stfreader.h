#pragma once
// Reading study tagging files (STF): the file layouts of version 2.2 (study-identifier /
// study-document) and of the versions before it (document-identifier / document), and the node
// readers both share. The file-level entry point that also keeps the version bookkeeping and the
// list of unreadable files is TDmParse::ParseSTFLeafInfo.

#include "stf/stftypes.h"

#include <QString>
#include <functional>
#include <libxml/tree.h>
#include <memory>
#include <optional>
#include <vector>

// Maps a document link of a study file to the backbone leaf it designates (nullptr when none).
using TSTFHrefResolver = std::function<TLeafInfo*(const QString& href)>;

// Whether a backbone leaf points to a study tagging file: an ".xml" target (any case) marked as a
// study file by its application-version, its version or its reference. No leaf means no.
bool IsSTFLeaf(const TLeafInfo* leaf);

// Whether a version text sorts before "2.2" (plain text comparison, as version texts are compared
// throughout: "10.0" sorts before "2.2").
bool IsSTFVersionBefore22(const QString& version);

// The two layouts; root is the file's root element. With headerOnly the document list is skipped.
std::unique_ptr<TSTFLeafInfo> ParseSTFLeafInfo22(const xmlNode* root, bool headerOnly,
                                                 const TSTFHrefResolver& resolveHref = {});
std::unique_ptr<TSTFLeafInfo> ParseSTFLeafInfo10(const xmlNode* root, bool headerOnly,
                                                 const TSTFHrefResolver& resolveHref = {});

// A doc-content element (other names are ignored): appended to docContents with parentBlock.
void ParseDocContentNode(const xmlNode* element, std::vector<std::unique_ptr<TSTFDocContent>>& docContents,
                         TSTFContentBlock* parentBlock, const TSTFHrefResolver& resolveHref = {});
// A content-block element (other names are ignored). Its documents go to docContents; the block
// follows its nested blocks in contentBlocks.
void ParseContentBlockNode(const xmlNode* element, std::vector<std::unique_ptr<TSTFContentBlock>>& contentBlocks,
                           std::vector<std::unique_ptr<TSTFDocContent>>& docContents,
                           const TSTFHrefResolver& resolveHref = {});
// A file-tag or leaf-tag element; nullptr for other names.
std::unique_ptr<TSTFFileTag> ParseSTFFileTagNode(const xmlNode* element);
// A property element; nullptr for other names.
std::unique_ptr<TSTFProperty> ParseSTFPropertyNode(const xmlNode* element);
// A category element; nothing for other names.
std::optional<TSTFCategory> ParseSTFCategoryNode(const xmlNode* element);

// Info-type as the program shows it: "ich-e3" becomes "ich" and "fda" becomes "us".
QString NormalizeSTFInfoType(QString infoType);
