#pragma once
// Look-up tables behind TDmParse::GetLeafInfoByHref, private to the parse module.

#include "model/dmparse.h"

#include <QHash>
#include <QMultiHash>

struct TDmParse::TLeafIndex {
    quint64 Generation = ~quint64(0);
    const TSubmissionInfo* Single = nullptr;
    TBackboneType Type = btNone;
    // Path (backbone, regional file or leaf url, with '/' and trimmed) -> first owning sequence.
    QHash<QString, TSubmissionInfo*> OwnerByPath;
    struct PerSequence {
        QHash<QString, TLeafInfo*> FirstByUrl;
        QMultiHash<QString, TLeafInfo*> ById; // values in reading order per key via values()
    };
    QHash<const TSubmissionInfo*, PerSequence> Sequences;
    // Leaf file (clean path) -> the highest sequence number listing it.
    QHash<QString, QString> NewestSequenceByFile;
};
