/*
 * Builds the revisions window's rows from a leaf's lifecycle list and finds the tree node that
 * shows a chosen version. BuildRevisionRows asks TDmParse for the versions, each one's previous
 * version and its lifecycle status, forming sequence/ID text or, for Japanese Module 1,
 * sequence-link text, and choosing a status icon; RevisionListRow turns a row into list-view
 * columns. FindVersionNode walks a lazy tree in order, filling non-study nodes so their children
 * come next, matching with showsVersion and falling back to the first study document that links
 * the version.
 */
#include "nav/revisions.h"

#include "app/langmodule.h"
#include "model/dmparse.h"
#include "model/lifecyclestatus.h"
#include "model/regions.h"
#include "nav/display.h"
#include "nav/popuprules.h"
#include "nav/virtualtree.h"

namespace {

QString sequenceOf(const TLeafInfo* leaf) {
    // A null leaf or one without SubmInfo gives an empty sequence; showsVersion relies on that
    // emptiness to refuse ID-only matches.
    return leaf && leaf->SubmInfo ? leaf->SubmInfo->SequenceNumber : QString();
}

// Japanese Module 1 documents are known by their link rather than an ID.
bool inJapaneseModule1(const TLeafInfo& leaf) {
    // A substring match anywhere in the url.
    return leaf.url.contains(QStringLiteral("/m1/"));
}

} // namespace

QString RevisionStatusText(const TDmParse& parse, const TLeafInfo& version) {
    // A delete version gets the localized "N/A" instead of a lifecycle status.
    if (version.operation == QLatin1String("delete"))
        return LangStrOr(QStringLiteral("str.na"), QStringLiteral("N/A"));
    return TDmParse::GetLifecycleStatusText(parse.GetLeafLifecycleStatus(&version));
}

TRevisionList BuildRevisionRows(const TDmParse& parse, const TLeafInfo* leaf, const QString& region,
                                bool studyDocument) {
    TRevisionList list;
    if (!leaf)
        return list;
    // False for a study document, so its rows always use sequence and ID.
    const bool jp = region == Regions::JP && !studyDocument;
    const QString ownSequence = sequenceOf(leaf);
    for (TLeafInfo* version : parse.GetLifecycleList(leaf)) {
        TRevisionRow row;
        row.Leaf = version;
        const QString sequence = sequenceOf(version);
        if (jp && inJapaneseModule1(*version)) {
            // Sequence "0003" joins with the version's href as "0003-" followed by it; the link
            // caption is set only when the first row takes this form.
            row.SequenceId = sequence + QLatin1Char('-') + version->xlink_href;
            if (list.Rows.empty())
                list.SequenceLinkCaption = true;
        } else {
            row.SequenceId = sequence + QLatin1Char('/') + version->ID;
        }
        row.Title = version->title;
        row.Operation = version->operation;

        // ModifiedFile: with no previous version, the version's own modified_file (empty for study
        // documents); a previous version without a sequence gives empty; otherwise its href for JP
        // Module 1 or its sequence/ID.
        const TLeafInfo* previous = parse.GetPreviousVersion(version);
        if (!previous)
            row.ModifiedFile = studyDocument ? QString() : version->modified_file;
        else if (!previous->SubmInfo)
            row.ModifiedFile.clear();
        else if (jp && inJapaneseModule1(*version))
            row.ModifiedFile = previous->xlink_href;
        else
            row.ModifiedFile = sequenceOf(previous) + QLatin1Char('/') + previous->ID;

        if (version->operation == QLatin1String("delete")) {
            row.Status = RevisionStatusText(parse, *version);
            row.StatusImage = TreeIcon::DeleteLeaf;
        } else {
            const unsigned char status = parse.GetLeafLifecycleStatus(version);
            row.Status = RevisionStatusText(parse, *version);
            // A current "new" version gets no icon; any other status value is used directly as the
            // tree image index.
            const bool plainNew = version->operation == QLatin1String("new") && status == LeafStatus::Current;
            row.StatusImage = plainNew ? TreeIcon::None : int(status);
        }
        row.FileImage = GetImageIndex(version->url);
        // Selects the first row whose sequence equals the leaf's own; with no such row SelectedRow
        // stays -1.
        if (list.SelectedRow < 0 && sequence == ownSequence)
            list.SelectedRow = int(list.Rows.size());
        list.Rows.push_back(std::move(row));
    }
    return list;
}

TListViewData::TRow RevisionListRow(const TRevisionRow& row) {
    TListViewData::TRow r;
    // The blank caption and first sub-item stand for the two image columns.
    r.Caption = QStringLiteral(" ");
    r.SubItems = {QStringLiteral(" "), row.SequenceId, row.Title, row.Operation, row.ModifiedFile, row.Status};
    return r;
}

namespace {

bool showsVersion(const TVirtualNode* node, const TLeafInfo* version) {
    const TItemNodeInfo& d = node->Data();
    if (d.NodeType != ntLeaf || !d.LeafInfo)
        return false;
    if (d.LeafInfo == version)
        return true;
    // The ID match needs a non-empty sequence, so two sequence-less leaves with the same ID are
    // not taken for each other.
    return d.LeafInfo->ID == version->ID && !sequenceOf(version).isEmpty() &&
           sequenceOf(d.LeafInfo) == sequenceOf(version);
}

bool isStudyNode(const TVirtualNode* node) {
    switch (node->Data().NodeType) {
    case ntSTFCompositeSection:
    case ntSTFSection:
    case ntSTFLeaf:
    case ntStudySection:
        return true;
    default:
        return false;
    }
}

} // namespace

TVirtualNode* FindVersionNode(TVirtualTree& tree, const TLeafInfo* version) {
    if (!version)
        return nullptr;
    // Tree order; a lazy node is filled when reached, so its children follow it in the walk. A study
    // tree shows the version only through a study document that links it; in other trees the leaf
    // itself comes first.
    TVirtualNode* studyDocument = nullptr;
    for (TVirtualNode* node = tree.GetFirst(); node; node = tree.GetNext(node)) {
        if (showsVersion(node, version))
            return node;
        // Only the first linking study document is remembered, and a direct leaf match later in
        // the walk still wins.
        if (!studyDocument && StudyDocumentLeaf(node->Data()) == version)
            studyDocument = node;
        // Study nodes are never filled here, so only children they already hold are walked.
        if (node->HasUnloadedChildren() && !isStudyNode(node))
            tree.InitChildren(node);
    }
    return studyDocument;
}
