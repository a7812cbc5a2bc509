#pragma once
// The metadata branch of a sequence node: the regional administrative objects shown field by field
// as "label: value" lines. A label file per region (MetaData/MD_<region>.ini: section = class
// name, key = field name, value = label) decides which fields are shown; an unlabelled field is
// not. The branch is built as plain nodes that a tree view copies into its own nodes.

#include "app/inifile.h"
#include "model/model.h"
#include "regional/fieldtable.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

struct TMetadataNode {
    QString Element;     // the label
    QString Value;
    QString DisplayText; // what the tree shows
    TNodeType NodeType = ntMetaData;
    // Frame nodes are worded by a language key (after a fixed prefix such as the region code), so
    // that they follow the language; labels from the label files have none.
    QString ElementKey;
    QString ElementPrefix;
    std::vector<TMetadataNode> Children;
};

// Installation folder + MetaData/MD_<region>.ini.
QString MetadataLabelFileName(const QString& region);

// Walks object (of class cls) in field order and adds its labelled fields under parent.
void AddObjectMetadataNodes(const void* object, const TClassInfo& cls, const TIniFile& labels, TMetadataNode& parent);

// The whole branch of a sequence: the root ("str.metadata"), the region node and the walk of the
// region's objects. Nothing for a region without a branch. text looks up a language key.
std::optional<TMetadataNode> BuildMetadataBranch(const TSubmissionInfo& submission, const TIniFile& labels,
                                                 const std::function<QString(const QString&)>& text);
