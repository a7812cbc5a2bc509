/*
 * Builds two trees from a folder on disk and answers the text, icon, colour and popup questions
 * those trees ask about a node. The folder view walks the folder recursively and adds one node per
 * entry. The NeeS view first checks the folder layout, then scans each sequence folder in name
 * order. It merges the entries into one structure in which a folder found in several sequences
 * appears once, and only then turns that structure into nodes. The builder owns every record the
 * nodes point at, so Clear must empty the tree before those records are freed.
 */
#include "nav/folderview.h"

#include "model/regions.h"
#include "nav/display.h"
#include "nav/virtualtree.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <utility>

namespace {

// Position i is the name for TNeeSToc value i; NeeSTocFileName and the TocFound loop both index
// this table directly.
constexpr const char* kTocNames[] = {"ctd-toc.pdf", "m1-toc.pdf", "m2-toc.pdf",
                                     "m3-toc.pdf",  "m4-toc.pdf", "m5-toc.pdf"};

// Hidden and system entries are listed too; "." and ".." are left out so the recursion never
// revisits a folder or climbs to its parent.
constexpr QDir::Filters kEntryFilters = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

// Entries of a folder by name without regard to case, folders and files interleaved (names equal
// that way keep the order read); an unreadable folder has none. tick, when set, is called per
// entry read: one folder may hold a hundred thousand files.
QFileInfoList listEntries(const QString& folder, const std::function<void()>& tick = {}) {
    // Each name is read once here so that the sort compares stored strings.
    std::vector<std::pair<QString, QFileInfo>> named;
    QDirIterator it(folder, kEntryFilters);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        named.emplace_back(fi.fileName(), fi);
        if (tick)
            tick();
    }
    // Compared without case, "a.pdf" sorts before "B.pdf"; a case-sensitive compare would put
    // every upper-case name first.
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    QFileInfoList entries;
    entries.reserve(qsizetype(named.size()));
    for (auto& n : named)
        entries.append(std::move(n.second));
    return entries;
}

// A folder the scan goes into: a real folder, not a link to one.
bool enterable(const QFileInfo& fi) {
    // QFileInfo::isDir follows links, so isDir alone is also true for a link to a folder.
    return fi.isDir() && !fi.isSymLink();
}

// Only folders can match, so files with the same path in two sequences (0000/m1/a.pdf and
// 0001/m1/a.pdf) both stay, side by side under the one merged m1.
bool sameFolder(const TNeESCumulative& a, const TNeESCumulative& b) {
    return a.LevelType == ltFolder && b.LevelType == ltFolder && a.DisplayString == b.DisplayString &&
           a.LevelDepth == b.LevelDepth && a.RelativePath == b.RelativePath;
}

// "m1/eu/a.pdf" gives "m1/eu"; "m1" has no slash and gives an empty string.
QString folderPart(const QString& relative) {
    const int slash = relative.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : relative.left(slash);
}

// Example: the folder "m1" (depth 1, path "m1") is the parent of "eu" (depth 2, path "m1/eu",
// parent name "m1").
bool isParentOf(const TNeESCumulative& parent, const TNeESCumulative& item) {
    return parent.LevelType == ltFolder && parent.DisplayString == item.ParentLevelDisplayStr &&
           parent.LevelDepth + 1 == item.LevelDepth && folderPart(item.RelativePath) == parent.RelativePath;
}

// One level of the merge search: the entry item merges into or the parent that takes it.
TNeESCumulative* tryLevel(std::vector<std::unique_ptr<TNeESCumulative>>& list, std::unique_ptr<TNeESCumulative>& item) {
    // The first entry in list order that matches wins. On a parent match, item is moved away, but
    // AddToChildList may still return an existing equal child. On a same-folder match, item is
    // left with the caller and is destroyed there.
    for (auto& entry : list) {
        if (sameFolder(*entry, *item))
            return entry.get();
        if (isParentOf(*entry, *item))
            return entry->AddToChildList(std::move(item));
    }
    return nullptr;
}

TNeESCumulative* searchDown(std::vector<std::unique_ptr<TNeESCumulative>>& list,
                            std::unique_ptr<TNeESCumulative>& item) {
    for (auto& entry : list) {
        // tryLevel returns nullptr only when it has not moved item, so item is still held for the
        // deeper search.
        if (TNeESCumulative* found = tryLevel(entry->ChildList, item))
            return found;
        // Pre-order descent: each entry's children are tried before its grandchildren, so one item
        // may visit the whole structure.
        if (TNeESCumulative* found = searchDown(entry->ChildList, item))
            return found;
    }
    return nullptr;
}

bool hasFileNamed(const QString& folder, const QString& name, const std::function<void()>& tick) {
    // The entries are streamed without sorting, and the scan stops at the first match; a folder
    // with that name does not count.
    QDirIterator it(folder, kEntryFilters);
    while (it.hasNext()) {
        it.next();
        if (tick)
            tick();
        if (it.fileName().compare(name, Qt::CaseInsensitive) == 0 && !it.fileInfo().isDir())
            return true;
    }
    return false;
}

bool isSequenceName(const QString& name) {
    // Trimmed first, so " 0001" passes. "0012" passes, while "12" or "001a" do not.
    const QString n = name.trimmed();
    if (n.size() != 4)
        return false;
    for (QChar c : n)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

TNeESCumulative* TNeeSObject::AddToChildList(std::unique_ptr<TNeESCumulative> item) {
    // This test is stricter than sameFolder because the parent name must match as well. A file is
    // always appended.
    if (item->LevelType == ltFolder) {
        for (auto& child : ChildList) {
            if (child->LevelType == ltFolder && child->DisplayString == item->DisplayString &&
                child->LevelDepth == item->LevelDepth && child->ParentLevelDisplayStr == item->ParentLevelDisplayStr &&
                child->RelativePath == item->RelativePath)
                return child.get();
        }
    }
    // Only the unique_ptr slots move when the vector grows, so the pointer returned here stays
    // valid for callers such as the folder index.
    ChildList.push_back(std::move(item));
    return ChildList.back().get();
}

TNeESCumulative* MergeNeESItem(std::vector<std::unique_ptr<TNeESCumulative>>& list,
                               std::unique_ptr<TNeESCumulative> item) {
    // The top level is tried before any deeper level. An empty list takes item as its first entry.
    if (!list.empty()) {
        if (TNeESCumulative* found = tryLevel(list, item))
            return found;
        if (TNeESCumulative* found = searchDown(list, item))
            return found;
    }
    list.push_back(std::move(item));
    return list.back().get();
}

QString NeeSTocFileName(TNeeSToc which) {
    const size_t i = size_t(which);
    // Any value past the table, Count for instance, gives an empty name, and FindTocFileNode then
    // returns nullptr.
    return i < std::size(kTocNames) ? QLatin1String(kTocNames[i]) : QString();
}

bool IsNeeSFolder(const QString& path, const std::function<void()>& progress) {
    const QFileInfo root(path);
    // Files directly under path are ignored below, so a folder holding only files ends with
    // anySequence false.
    if (path.isEmpty() || !root.isDir())
        return false;
    bool anySequence = false;
    for (const QFileInfo& sequence : listEntries(path, progress)) {
        if (!sequence.isDir())
            continue;
        anySequence = true;
        // Example: 0000 needs 0000/ctd-toc.pdf, and its folder m1 needs 0000/m1/m1-toc.pdf. The
        // first failing sequence ends the check.
        if (!isSequenceName(sequence.fileName()) ||
            !hasFileNamed(sequence.filePath(), QStringLiteral("ctd-toc.pdf"), progress))
            return false;
        for (const QFileInfo& module : listEntries(sequence.filePath(), progress)) {
            if (module.isDir() &&
                !hasFileNamed(module.filePath(), module.fileName() + QStringLiteral("-toc.pdf"), progress))
                return false;
        }
    }
    return anySequence;
}

// ---- building ----

TPhysicsFolderInfo* TFolderViewBuilder::newFolder(const QString& path, const QString& name) {
    // Records sit behind unique_ptr so that the raw pointers stored in nodes survive later growth
    // of m_folders.
    auto info = std::make_unique<TPhysicsFolderInfo>();
    info->LongFolderName = path;
    info->FolderName = name;
    m_folders.push_back(std::move(info));
    return m_folders.back().get();
}

TPhysicsFileInfo* TFolderViewBuilder::newFile(const QString& path, const QString& name, qint64 size) {
    auto info = std::make_unique<TPhysicsFileInfo>();
    info->LongFileName = path;
    info->FileName = name;
    info->FileSize = size;
    m_files.push_back(std::move(info));
    return m_files.back().get();
}

void TFolderViewBuilder::Clear(TVirtualTree& tree) {
    // The tree is emptied first so that no node is left pointing at records freed below.
    // m_neesFolders points into FolderStructList and is cleared with it.
    tree.Clear();
    m_neesFolders.clear();
    FolderStructList.clear();
    TocFound = {};
    m_folders.clear();
    m_files.clear();
}

void TFolderViewBuilder::BuildFolderView(TVirtualTree& tree, const QString& path) {
    Clear(tree);
    QString name = QFileInfo(path).fileName();
    // A path such as "/" or one ending in a slash has an empty fileName, so the path itself
    // becomes the caption.
    if (name.isEmpty())
        name = path;
    tree.BeginUpdate();
    TPhysicsFolderInfo* info = newFolder(path, name);
    TVirtualNode* root = tree.AddChild(nullptr, [&](TVirtualNode* n) {
        n->Data().NodeType = ntPhysicsFolder;
        n->Data().PhysicsFolderInfo = info;
        n->Data().BelongTovstTree = &tree;
    });
    addFolderContents(tree, root, path);
    tree.EndUpdate();
    tree.SetExpanded(root, true);
}

void TFolderViewBuilder::addFolderContents(TVirtualTree& tree, TVirtualNode* parent, const QString& folder) {
    // Pre-order: each folder's contents go under its node before the next sibling. No tick is
    // passed, so Progress fires per entry added, not per entry read.
    for (const QFileInfo& fi : listEntries(folder)) {
        const QString full = fi.absoluteFilePath();
        if (fi.isDir()) {
            TPhysicsFolderInfo* info = newFolder(full, fi.fileName());
            TVirtualNode* node = tree.AddChild(parent, [&](TVirtualNode* n) {
                n->Data().NodeType = ntPhysicsFolder;
                n->Data().PhysicsFolderInfo = info;
                n->Data().BelongTovstTree = &tree;
            });
            if (Progress)
                Progress();
            if (enterable(fi))
                addFolderContents(tree, node, full);
            continue;
        }
        TPhysicsFileInfo* info = newFile(full, fi.fileName(), fi.size());
        tree.AddChild(parent, [&](TVirtualNode* n) {
            n->Data().NodeType = ntPhysicsFile;
            n->Data().PhysicsFileInfo = info;
            n->Data().BelongTovstTree = &tree;
        });
        // The match is case-insensitive and applies at any depth: "M1-TOC.PDF" anywhere below the
        // root sets TocFound[1].
        const QString lower = fi.fileName().toLower();
        for (size_t i = 0; i < TocFound.size(); ++i)
            if (lower == QLatin1String(kTocNames[i]))
                TocFound[i] = true;
        if (Progress)
            Progress();
    }
}

bool TFolderViewBuilder::BuildNeeSView(TVirtualTree& tree, const QString& path, const QString& rootCaption) {
    Clear(tree);
    // Clear runs first, so a folder that fails the check leaves the tree empty.
    if (!IsNeeSFolder(path, Progress))
        return false;
    // Sequences are scanned in listing order, so within a merged folder the entries of 0000
    // precede those of 0001.
    for (const QFileInfo& sequence : listEntries(path, Progress))
        if (sequence.isDir())
            scanSequence(sequence.fileName(), sequence.absoluteFilePath(), 1, QString(), QString());

    tree.BeginUpdate();
    TPhysicsFolderInfo* info = newFolder(path, rootCaption);
    TVirtualNode* root = tree.AddChild(nullptr, [&](TVirtualNode* n) {
        n->Data().NodeType = ntPhysicalNeES;
        n->Data().PhysicsFolderInfo = info;
        n->Data().BelongTovstTree = &tree;
        // This flag is set here and on every NeeS node, but never in the folder view.
        n->Data().isUnderCurrentView = true;
    });
    for (auto& item : FolderStructList)
        addNeeSNodes(tree, root, item.get());
    tree.EndUpdate();
    tree.SetExpanded(root, true);
    return true;
}

void TFolderViewBuilder::scanSequence(const QString& sequence, const QString& folder, int depth,
                                      const QString& parentName, const QString& relative) {
    // Each entry is merged before its contents are scanned, so a folder is already in
    // m_neesFolders when its children arrive. mergeScanned depends on that order.
    for (const QFileInfo& fi : listEntries(folder, Progress)) {
        auto item = std::make_unique<TNeESCumulative>();
        item->SequenceNum = sequence;
        item->DisplayString = fi.fileName();
        item->LevelDepth = depth;
        item->LevelType = fi.isDir() ? ltFolder : ltFile;
        item->ParentLevelDisplayStr = parentName;
        item->RelativePath = relative.isEmpty() ? fi.fileName() : relative + QLatin1Char('/') + fi.fileName();
        item->ABSPath = fi.absoluteFilePath();
        // The path is copied because item is moved into mergeScanned and cannot be read
        // afterwards.
        const QString itemRelative = item->RelativePath;
        mergeScanned(std::move(item));
        if (Progress)
            Progress();
        // A linked folder is merged as a folder but gets no children.
        if (enterable(fi))
            scanSequence(sequence, fi.absoluteFilePath(), depth + 1, fi.fileName(), itemRelative);
    }
}

// The scan lists every folder before its entries, so the folder an entry belongs in is already
// merged and is the only one with that relative path: looking it up gives what MergeNeESItem's
// search of the whole structure finds.
void TFolderViewBuilder::mergeScanned(std::unique_ptr<TNeESCumulative> item) {
    const bool folder = item->LevelType == ltFolder;
    // A second m1 from a later sequence is dropped here. Its children then find the first m1
    // through the index.
    if (folder && m_neesFolders.contains(item->RelativePath))
        return;
    const QString relative = item->RelativePath;
    // Depth-1 items always go to the top. "m1/eu/a.pdf" looks up the folder "m1/eu".
    TNeESCumulative* parent = item->LevelDepth > 1 ? m_neesFolders.value(folderPart(relative), nullptr) : nullptr;
    TNeESCumulative* merged = nullptr;
    // When no parent is found, the item is appended at the top level, as MergeNeESItem does.
    if (parent && isParentOf(*parent, *item)) {
        parent->ChildList.push_back(std::move(item));
        merged = parent->ChildList.back().get();
    } else {
        FolderStructList.push_back(std::move(item));
        merged = FolderStructList.back().get();
    }
    // Only folders are indexed, and the pointer is taken after the move so that it points into
    // owned storage.
    if (folder)
        m_neesFolders.insert(relative, merged);
}

void TFolderViewBuilder::addNeeSNodes(TVirtualTree& tree, TVirtualNode* parent, TNeESCumulative* item) {
    // The NeeS records are created only now, one per merged entry, in ChildList order.
    TVirtualNode* node = tree.AddChild(parent, [&](TVirtualNode* n) {
        TItemNodeInfo& d = n->Data();
        d.ANeESObj = item;
        d.isUnderCurrentView = true;
        d.BelongTovstTree = &tree;
        if (item->LevelType == ltFile) {
            d.NodeType = ntPhysicsFile;
            // The size is read again from disk, once per file node.
            d.PhysicsFileInfo = newFile(item->ABSPath, item->DisplayString, QFileInfo(item->ABSPath).size());
        } else {
            d.NodeType = ntPhysicsFolder;
            d.PhysicsFolderInfo = newFolder(item->ABSPath, item->DisplayString);
        }
    });
    if (Progress)
        Progress();
    for (auto& child : item->ChildList)
        addNeeSNodes(tree, node, child.get());
}

// ---- display ----

QString FolderViewText(const TVirtualNode* node) {
    if (!node)
        return QString();
    const TItemNodeInfo& d = node->Data();
    if (d.NodeType == ntPhysicsFile && d.PhysicsFileInfo)
        return d.PhysicsFileInfo->FileName;
    // The NeeS root also carries a folder record, so its text is rootCaption.
    if (d.PhysicsFolderInfo)
        return d.PhysicsFolderInfo->FolderName;
    return QString();
}

int FolderViewImage(const TVirtualNode* node) {
    if (!node)
        return TreeIcon::None;
    const TItemNodeInfo& d = node->Data();
    if (d.NodeType == ntPhysicsFile)
        return d.PhysicsFileInfo ? GetImageIndex(d.PhysicsFileInfo->LongFileName) : TreeIcon::None;
    return node->IsExpanded() ? FolderIcon::PhysicsFolderOpen : FolderIcon::PhysicsFolderClosed;
}

QColor FolderViewFontColor(const TVirtualNode* node, const QString& region) {
    if (node && node->Data().NodeType == ntPhysicsFile && node->Data().PhysicsFileInfo &&
        node->Data().PhysicsFileInfo->referSameFile && region != Regions::JP)
        return QColor(Qt::magenta);
    return QColor();
}

QString NeeSViewText(const TVirtualNode* node) {
    if (!node)
        return QString();
    const TItemNodeInfo& d = node->Data();
    if (d.NodeType == ntPhysicsFile && d.PhysicsFileInfo) {
        // Example: "a.pdf (0001)". A file without a merge entry shows "a.pdf ()".
        const QString sequence = d.ANeESObj ? d.ANeESObj->SequenceNum : QString();
        return d.PhysicsFileInfo->FileName + QStringLiteral(" (") + sequence + QLatin1Char(')');
    }
    return d.PhysicsFolderInfo ? d.PhysicsFolderInfo->FolderName : QString();
}

int NeeSViewImage(const TVirtualNode* node) {
    if (!node)
        return TreeIcon::None;
    const TItemNodeInfo& d = node->Data();
    switch (d.NodeType) {
    case ntPhysicalNeES:
        return node->IsExpanded() ? TreeIcon::ViewRootOpen : TreeIcon::ViewRootClosed;
    case ntPhysicsFile:
        return d.PhysicsFileInfo ? GetImageIndex(d.PhysicsFileInfo->LongFileName) : TreeIcon::None;
    default:
        // Every other node type, folders included, takes the folder icons according to its
        // expansion.
        return node->IsExpanded() ? TreeIcon::FolderOpen : TreeIcon::FolderClosed;
    }
}

// ---- NeeS menu ----

TVirtualNode* FindTocFileNode(const TVirtualTree& tree, TNeeSToc which) {
    const QString name = NeeSTocFileName(which);
    if (name.isEmpty())
        return nullptr;
    // Both views create file records carrying FileName, so the search works in either tree and
    // returns the first match in Nodes() order.
    for (TVirtualNode* node : tree.Nodes()) {
        const TItemNodeInfo& d = node->Data();
        if (d.NodeType == ntPhysicsFile && d.PhysicsFileInfo && d.PhysicsFileInfo->FileName == name)
            return node;
    }
    return nullptr;
}

// ---- popup ----

TFolderPopupState ComputeFolderPopup(const TVirtualNode* node, bool neesView, const QString& region) {
    using F = TFolderPopupItem;
    TFolderPopupState s;
    // Everything starts hidden, so only the items shown below appear.
    for (TMenuItemState& item : s.Items)
        item.Visible = false;
    if (!node)
        return s;
    const TItemNodeInfo& d = node->Data();
    // Folders and the NeeS root get only the expand and collapse items.
    if (d.NodeType != ntPhysicsFile) {
        s[F::ExpandAll].Show(true, true);
        s[F::CollapseAll].Show(true, true);
        return s;
    }
    const QString path = d.PhysicsFileInfo ? d.PhysicsFileInfo->LongFileName : QString();
    s[F::Open].Show(true, true);
    s[F::Open].SetCaption("msg.mainunit.mi.open", "&Open");
    s[F::OpenInNewWindow].Show(true, true);
    // For an archive the second item becomes "Save As" instead of opening a window. A file without
    // a record is checked with an empty path.
    if (GetImageIndex(path) == TreeIcon::Archive)
        s[F::OpenInNewWindow].SetCaption("msg.mainunit.mi.save", "&Save As...");
    else
        s[F::OpenInNewWindow].SetCaption("msg.mainunit.mi.open.in.new.window", "Open in &New Window");
    // The cross-reference item is shown only in the folder view, outside region jp, for a file
    // that several leaves reference.
    if (!neesView && region != Regions::JP && d.PhysicsFileInfo && d.PhysicsFileInfo->referSameFile)
        s[F::LeafsReferenceSameFile].Show(true, true);
    return s;
}
