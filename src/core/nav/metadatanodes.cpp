#include "nav/metadatanodes.h"

#include "app/inifile.h"
#include "app/langmodule.h"
#include "nav/virtualtree.h"

QString MetadataLabel(const TMetaDataInfo& info) {
    if (!info.ElementKey.isEmpty()) {
        const QString worded = DmLang().GetCommonStr(info.ElementKey);
        return worded.isEmpty() ? info.Element : info.ElementPrefix + worded;
    }
    const QString translated =
        DmLang().GetFormStr(QStringLiteral("MetaData"), info.Element, QStringLiteral("Caption"));
    // Look-ups ignore letter case, so labels differing only in case ("Application type/Type") would
    // borrow each other's wording; in that case the label stays as the label file spells it.
    if (translated.isEmpty() || translated.compare(info.Element, Qt::CaseInsensitive) == 0)
        return info.Element;
    return translated;
}

TVirtualNode* AddMetadataNodeTree(TVirtualTree& tree, const TMetadataNode& node, TVirtualNode* parent) {
    TVirtualNode* added = tree.AddChild(parent, [&](TVirtualNode* n) {
        TItemNodeInfo& r = n->Data();
        r.NodeType = node.NodeType;
        r.MetaDataInfo =
            new TMetaDataInfo{node.Element, node.Value, node.DisplayText, node.ElementKey, node.ElementPrefix};
        r.NeedFreeManually = true;
        r.ParentItemNodeInfo = parent ? &parent->Data() : nullptr;
    });
    if (!added)
        return nullptr;
    for (const TMetadataNode& child : node.Children)
        AddMetadataNodeTree(tree, child, added);
    return added;
}

void AddObjectMetadataNodes(const void* object, const TClassInfo& cls, TVirtualTree& tree, const TIniFile& labels,
                            TVirtualNode* parent) {
    if (!object)
        return;
    // The walk composes plain rows; they become nodes in the same order.
    TMetadataNode holder;
    ::AddObjectMetadataNodes(object, cls, labels, holder);
    for (const TMetadataNode& child : holder.Children)
        AddMetadataNodeTree(tree, child, parent);
}

TVirtualNode* AddMetadataNodes(TVirtualTree& tree, const TSubmissionInfo& submission, TVirtualNode* sequenceNode,
                               const TIniFile& labels, const std::function<QString(const QString&)>& text) {
    const std::optional<TMetadataNode> branch = BuildMetadataBranch(submission, labels, text);
    if (!branch)
        return nullptr;
    return AddMetadataNodeTree(tree, *branch, sequenceNode);
}

TVirtualNode* AddMetadataNodes(TVirtualTree& tree, const TSubmissionInfo& submission, TVirtualNode* sequenceNode) {
    TIniFile labels;
    // A missing label file leaves every field unlabelled: the branch then shows its frame only.
    labels.Load(MetadataLabelFileName(submission.Region));
    return AddMetadataNodes(tree, submission, sequenceNode, labels,
                            [](const QString& key) { return DmLang().GetCommonStr(key); });
}
