#pragma once
// The user's bookmarks of a dossier: one XML file per application (or per single sequence) in the
// user's data folder, the list the bookmark pane shows, and the rules for adding, removing and
// sorting its rows. Nothing here touches a widget.

#include <QLocale>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class TDmParse;
class TItemNodeInfo;
class TVirtualNode;
class TVirtualTree;

// One bookmark.
struct TOfflineNodeInfo {
    QString SectionName;
    QString SequenceNumber;
    QString DocumentTitle;
    QString LocalFileName;
    QString FileSize;
    int DocImageIndex = 0;
    QString LifecycleStatus;
    QString Location;
    const TVirtualTree* BelongTovstTree = nullptr; // where it was made from; not stored

    // The four fields that make two bookmarks the same document (exact comparison).
    bool SameDocument(const TOfflineNodeInfo& other) const {
        return SequenceNumber == other.SequenceNumber && SectionName == other.SectionName &&
               DocumentTitle == other.DocumentTitle && LocalFileName == other.LocalFileName;
    }
};

// Size text of a byte count: up to 1024 the count with the locale's thousands separator and
// " Bytes"; up to 1 MiB kilobytes with one decimal and " KB"; above that megabytes and " MB".
QString FormatByteCount(qint64 bytes, const QLocale& locale = QLocale());
// Size text of a file; the "file not found" text when it does not exist, "-1 Bytes" when it
// exists but is no regular file whose size can be read.
QString FormatFileSize(const QString& path, const QLocale& locale = QLocale());
// What the size cell shows: the stored text, except that an unknown size shows empty.
QString BookmarkSizeCell(const QString& fileSize);

// A name that stays one folder level: separators and the names "." and ".." cannot lead outside
// the bookmark folder, whatever a dossier's caption holds.
QString SafeFolderComponent(const QString& name);
// The bookmark file of a dossier below dataFolder (which ends with '/'): "bookmarks/" + the
// application's folder name + "/", and for a single sequence or a NeeS folder its sequence number
// + "/"; then "offline-info.xml". The folders are created when create is set.
QString BookmarkFileName(const QString& dataFolder, const QString& appFolderName, const QString& singleSequence,
                         bool create = true);
// The same for the opened dossier, in the user's data folder. A NeeS folder is named after its folder,
// with an empty sequence level ("_").
QString GetBookmarkFileName(const TDmParse& parse);

// The bookmark file. Every change is written to a temporary file and renamed into place, so a
// failure midway leaves the previous file whole.
class TBookmarkFile final {
public:
    explicit TBookmarkFile(QString fileName) : m_fileName(std::move(fileName)) {}
    const QString& FileName() const { return m_fileName; }

    // The bookmarks in file order. A missing file is an empty list. On a malformed file or a
    // "doc-image-index" that is no integer, the bookmarks read before it are returned and error says why.
    std::vector<TOfflineNodeInfo> Load(QString* error = nullptr) const;
    // Adds item at the end. A file of which nothing can be read (not XML, an unknown encoding,
    // junk before the root) is kept as its name + ".bad" and a new file started; keptAside then
    // holds the text telling the user. A file read partly is not rewritten (error says why).
    bool Append(const TOfflineNodeInfo& item, QString* error = nullptr, QString* keptAside = nullptr) const;
    // Removes the first entry that is the same document as item; false when none is or on a write error.
    bool Remove(const TOfflineNodeInfo& item, QString* error = nullptr) const;
    // Empties the file (when it exists).
    bool RemoveAll(QString* error = nullptr) const;

private:
    bool write(const std::vector<TOfflineNodeInfo>& items, QString* error) const;
    QString m_fileName;
};

// The bookmark for a tree record: a leaf, or the leaf a study document stands for. Nothing for any
// other record. parse (may be null) gives the lifecycle status.
std::optional<TOfflineNodeInfo> MakeBookmark(const TItemNodeInfo& node, const TDmParse* parse);

// The rows of the bookmark pane, backed by the file.
class TBookmarkList final {
public:
    enum class TAddResult { Added, Exists, NotALeaf, WriteFailed };
    // Told of a bookmark that is already listed (the caller shows its message).
    using TExistsHandler = std::function<void(const TOfflineNodeInfo&)>;

    const std::vector<TOfflineNodeInfo>& Rows() const { return m_rows; }
    const QString& FileName() const { return m_file.FileName(); }
    QString LastError() const { return m_error; }
    // What the user is to be told once after an add (an unreadable file kept aside); cleared by the call.
    QString TakeNotice();

    // Clears the rows and reads them from fileName (an empty name: no dossier).
    void Load(const QString& fileName);
    void Clear();

    TAddResult Add(const TOfflineNodeInfo& item);
    // AddBookmark: the record's bookmark unless it is already listed.
    TAddResult AddNode(const TItemNodeInfo& node, const TDmParse* parse, const TExistsHandler& onExists = {});
    // AddBranchToBookmarks: the node and the leaves below it the view shows (filling lazy children first). Returns
    // the number added; LastError() afterwards names the first write failure, empty when none.
    int AddBranch(TVirtualTree& tree, TVirtualNode* node, const TDmParse* parse, const TExistsHandler& onExists = {});

    // Removes row index from the file and the list.
    bool Remove(int index);
    bool RemoveAll();

    // A header click: the same column as last time reverses the direction, another sorts ascending.
    void SortByColumn(int column);
    int SortColumn() const { return m_sortColumn; }
    bool SortAscending() const { return m_ascending; }

private:
    int addBranch(TVirtualTree& tree, TVirtualNode* node, const TDmParse* parse, const TExistsHandler& onExists,
                  QString& failure);

    TBookmarkFile m_file{QString()};
    std::vector<TOfflineNodeInfo> m_rows;
    QString m_error;
    QString m_notice;
    int m_sortColumn = -1;
    bool m_ascending = true;
};

// Row texts of the pane: caption (empty), sequence, title, status, file, size.
QStringList BookmarkRowTexts(const TOfflineNodeInfo& item);
