#pragma once
// Sequences and leaves put straight into a parse module's model, for tests of rules that read the
// model without any file behind it.

#include "model/dmparse.h"

#include <memory>

// A sequence under "/dossier/NUMBER/", listed in the application (which takes its region).
inline TSubmissionInfo* AddModelSequence(TDmParse& parse, const QString& number, const QString& region,
                                         const QString& type = QString(), const QString& date = QString()) {
    auto info = std::make_unique<TBackboneInfo>();
    info->BackboneRootUrl = QStringLiteral("/dossier/") + number + QLatin1Char('/');
    info->BackboneUrl = info->BackboneRootUrl + QStringLiteral("index.xml");
    info->seqFolderName = number;
    TBackboneInfo* location = parse.BackboneInfoManager.AddToBackboneInfoList(std::move(info));
    auto q = std::make_unique<TSubmissionInfo>();
    q->BackboneInfo = location;
    q->SequenceNumber = number;
    q->Region = region;
    q->SubmissionType = type;
    q->SubmissionDate = date;
    TSubmissionInfo* listed = parse.ApplicationInfo->AddToSubmissionList(q);
    parse.ApplicationInfo->Region = region;
    parse.ApplicationInfo->SortSubmissions(stSequence);
    return listed;
}

// A leaf of the sequence's index.xml, with the sequence's record for it.
inline TLeafInfo* AddModelLeaf(TSubmissionInfo* q, const QString& id, const QString& title, const QString& href,
                               const QString& operation = QStringLiteral("new"), const QString& modified = QString()) {
    auto leaf = std::make_unique<TLeafInfo>();
    leaf->ID = id;
    leaf->title = title;
    leaf->operation = operation;
    leaf->modified_file = modified;
    leaf->xlink_href = href;
    leaf->url = q->BackboneInfo->BackboneRootUrl + href;
    leaf->containerFile = q->BackboneInfo->BackboneUrl;
    leaf->SubmInfo = q;
    TLeafInfo* l = q->AdoptLeaf(std::move(leaf));
    q->AddItemNodeInfo(ntLeaf, nullptr)->LeafInfo = l;
    return l;
}
