#pragma once
// Tab-owned records for files shown without being a backbone leaf: a link target no leaf names,
// or a file of the folder views.

#include "model/model.h"

#include <QString>
#include <memory>

// The node record and the file information it points at. The record has NeedFreeManually set;
// whoever holds the tab keeps both alive as long as the tab.
struct TOwnedFileRecord {
    std::unique_ptr<TPhysicsFileInfo> File;
    std::unique_ptr<TItemNodeInfo> Node;
};

// Record for path, its size read from disk (0 when missing). With asNotLeaf the record's
// NotLeafInfo is the path too (a document reached through a link).
TOwnedFileRecord MakePhysicsFileRecord(const QString& path, bool asNotLeaf = false);
