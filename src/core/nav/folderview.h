#pragma once
// The two trees that show an opened folder as it lies on disk: the folder view (every folder and
// file below the path) and the NeeS view (the sequence folders of a non-eCTD submission merged into
// one tree, each file labelled with its sequence). Also the table-of-contents files the NeeS menu
// opens, and the popup of both trees.
//
// Entries are listed by name (folders and files interleaved, as QDir sorts them), the same in
// both trees. Folders reached through a symbolic link are shown but not entered, so a link loop
// cannot make the scan endless.

#include "model/model.h"
#include "nav/popuprules.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class TVirtualNode;
class TVirtualTree;

enum TLevelType { ltFolder, ltFile };

// A folder of the folder and NeeS views (the record's PhysicsFolderInfo).
struct TPhysicsFolderInfo {
    QString LongFolderName; // full path
    QString FolderName;     // name shown
};

// One entry of the merged NeeS structure (a NeeS tree record's ANeESObj).
struct TNeeSObject final {
    QString SequenceNum; // name of the sequence folder it was found in
    std::vector<std::unique_ptr<TNeeSObject>> ChildList;
    QString DisplayString;         // file or folder name
    int LevelDepth = 1;            // 1 directly inside a sequence folder
    TLevelType LevelType = ltFile; //
    QString ParentLevelDisplayStr; // name of the containing folder; empty at depth 1
    QString RelativePath;          // path below the sequence folder, "/"-separated
    QString ABSPath;               // full path

    // Appends item, except a folder equal to a child already there (which then takes its place as
    // the merge target). Returns the child that now stands for item.
    TNeeSObject* AddToChildList(std::unique_ptr<TNeeSObject> item);
};
// The name the merge is known by.
using TNeESCumulative = TNeeSObject;

// Merges item into list: a folder equal to one already there is dropped, an item whose parent is
// there goes into that parent's child list, anything else is appended at the top. Returns the
// entry that stands for item afterwards (the existing folder for a merged one).
TNeESCumulative* MergeNeESItem(std::vector<std::unique_ptr<TNeESCumulative>>& list,
                               std::unique_ptr<TNeESCumulative> item);

// Table-of-contents file names by NeeS menu index: "ctd-toc.pdf", "m1-toc.pdf" ... "m5-toc.pdf".
QString NeeSTocFileName(TNeeSToc which);

// Whether path is a NeeS folder: it has subfolders, every one named with four digits, holding
// "ctd-toc.pdf", and every folder directly inside a sequence holds "<its name>-toc.pdf". File
// names are compared without regard to case, as on the systems these folders are made on.
// progress, when given, is called per directory entry read.
bool IsNeeSFolder(const QString& path, const std::function<void()>& progress = {});

// Builds and owns the records of one folder or NeeS tree. Clear the tree (or Build again) before
// this object goes away; the tree's records point into it.
class TFolderViewBuilder final {
public:
    TFolderViewBuilder() = default;
    TFolderViewBuilder(const TFolderViewBuilder&) = delete;
    TFolderViewBuilder& operator=(const TFolderViewBuilder&) = delete;

    // The folder view: a root for path and every folder and file below it; sets TocFound.
    void BuildFolderView(TVirtualTree& tree, const QString& path);
    // The NeeS view; false (tree left empty) when path is not a NeeS folder. rootCaption is the
    // root's text (the cumulative-view caption).
    bool BuildNeeSView(TVirtualTree& tree, const QString& path, const QString& rootCaption);
    // Empties the tree and forgets the records.
    void Clear(TVirtualTree& tree);

    // Which table-of-contents files the last folder view found (names compared in lower case).
    std::array<bool, size_t(TNeeSToc::Count)> TocFound{};
    // Called after each entry of a folder view is added, and for a NeeS view after each entry is
    // read, merged or added: a large dossier holds tens of thousands of files, and the caller may
    // let window events through meanwhile. It must not touch the tree.
    std::function<void()> Progress;
    // The merged top-level entries of the last NeeS view.
    std::vector<std::unique_ptr<TNeESCumulative>> FolderStructList;

private:
    void addFolderContents(TVirtualTree& tree, TVirtualNode* parent, const QString& folder);
    void scanSequence(const QString& sequence, const QString& folder, int depth, const QString& parentName,
                      const QString& relative);
    void mergeScanned(std::unique_ptr<TNeESCumulative> item);
    void addNeeSNodes(TVirtualTree& tree, TVirtualNode* parent, TNeESCumulative* item);
    TPhysicsFolderInfo* newFolder(const QString& path, const QString& name);
    TPhysicsFileInfo* newFile(const QString& path, const QString& name, qint64 size);

    // The merged NeeS folders by relative path, so that each entry of a scan finds the folder it
    // merges into, or its parent, without searching the whole structure.
    QHash<QString, TNeESCumulative*> m_neesFolders;
    std::vector<std::unique_ptr<TPhysicsFolderInfo>> m_folders;
    std::vector<std::unique_ptr<TPhysicsFileInfo>> m_files;
};

// ---- display ----

// Which image index means a folder-view folder (closed / open).
namespace FolderIcon {
constexpr int PhysicsFolderClosed = 48;
constexpr int PhysicsFolderOpen = 49;
} // namespace FolderIcon

QString FolderViewText(const TVirtualNode* node);
int FolderViewImage(const TVirtualNode* node);
// Fuchsia for a file that several leaves reference (not for region jp); invalid otherwise.
QColor FolderViewFontColor(const TVirtualNode* node, const QString& region);
// A file shows its name and, in brackets, the sequence it comes from.
QString NeeSViewText(const TVirtualNode* node);
int NeeSViewImage(const TVirtualNode* node);

// ---- NeeS menu ----

// The first file node, in tree order, named exactly like the table of contents; nullptr if none.
TVirtualNode* FindTocFileNode(const TVirtualTree& tree, TNeeSToc which);

// ---- popup of both trees ----

enum class TFolderPopupItem { Open, OpenInNewWindow, LeafsReferenceSameFile, ExpandAll, CollapseAll, Count };
using TFolderPopupState = TMenuState<TFolderPopupItem>;

// The popup for node (nullptr: everything hidden). neesView: the NeeS tree, which has no
// cross-reference item.
TFolderPopupState ComputeFolderPopup(const TVirtualNode* node, bool neesView, const QString& region);
