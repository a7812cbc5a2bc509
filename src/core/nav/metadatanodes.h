#pragma once
// The metadata branch of a sequence node in the trees: the sequence's regional administrative data
// as "label: value" rows. The branch is composed by the regional metadata builder (label files,
// field tables); this file turns it into tree nodes, each owning its TMetaDataInfo.

#include "model/model.h"
#include "regional/metadata.h"

#include <QString>
#include <functional>

class TVirtualTree;
class TVirtualNode;
class TIniFile;

struct TMetaDataInfo {
    QString Element; // the label
    QString Value;
    QString DisplayText;
    QString ElementKey;    // language key of a frame node's label, empty for label-file labels
    QString ElementPrefix; // fixed text before the keyed label
};

// The label as the tree shows it in the current language: a frame node's key worded anew, a
// label-file label (English) through the language's "MetaData" strings, else as it stands.
QString MetadataLabel(const TMetaDataInfo& info);

// Adds the metadata branch of submission as the next child of sequenceNode: the root, the region
// node and the labelled fields. Reads the region's label file from the installation folder.
// Returns the root node, or nullptr for a region without a branch.
TVirtualNode* AddMetadataNodes(TVirtualTree& tree, const TSubmissionInfo& submission, TVirtualNode* sequenceNode);
// The same with a given label file and language look-up.
TVirtualNode* AddMetadataNodes(TVirtualTree& tree, const TSubmissionInfo& submission, TVirtualNode* sequenceNode,
                               const TIniFile& labels, const std::function<QString(const QString&)>& text);
// Adds the labelled fields of object (of class cls) below parent, recursively.
void AddObjectMetadataNodes(const void* object, const TClassInfo& cls, TVirtualTree& tree, const TIniFile& labels,
                            TVirtualNode* parent);
// Adds node and its descendants below parent as tree nodes; returns the new node.
TVirtualNode* AddMetadataNodeTree(TVirtualTree& tree, const TMetadataNode& node, TVirtualNode* parent);
