/*
 * Keeps a dossier's bookmarks in an XML file and keeps the bookmark pane's rows in step with it.
 * GetBookmarkFileName derives the file's path from the opened dossier. MakeBookmark turns a tree
 * leaf into an entry. TBookmarkList::Add first checks its rows for the same document, then has
 * TBookmarkFile reread the whole file, append the entry and rewrite the file through a temporary
 * file. The row joins the list only after that write succeeds. TBookmarkList::Load must name the
 * file first; with no name set, every add fails.
 */
#include "bookmarks/bookmarks.h"

#include "app/folders.h"
#include "app/langmodule.h"
#include "app/log.h"
#include "app/safefile.h"
#include "app/writetarget.h"
#include "docs/doctabs.h"
#include "model/dmparse.h"
#include "nav/display.h"
#include "nav/virtualtree.h"
#include "reports/listexport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <utility>

namespace {

// Stored as the size text of a path that exists but is no regular file. BookmarkSizeCell compares
// against exactly this text to show an empty cell.
const QString kUnknownSize = QStringLiteral("-1 Bytes");

QString fileNotFoundText() {
    return LangStrOr(QStringLiteral("msg.mainunit.file.not.found"), QStringLiteral("File not found"));
}

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// Whether the file holds nothing but blanks (a file never written to): no bookmark is lost there.
bool isBlankFile(const QString& fileName) {
    return ReadRegularFile(fileName, kMaxSettingsFileBytes).trimmed().isEmpty();
}

} // namespace

QString FormatByteCount(qint64 bytes, const QLocale& locale) {
    // The limits are inclusive. 1024 stays in bytes, as "1,024 Bytes" with an English locale. 1025
    // gives 1025/1024 ≈ 1.001, shown as "1.0 KB".
    if (bytes <= 1024)
        return locale.toString(bytes) + QStringLiteral(" Bytes");
    // Kilobytes and megabytes take the locale's decimal sign but no grouping: "1024.0 KB".
    QLocale plain = locale;
    plain.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    // Exactly 1048576 is still kilobytes ("1024.0 KB"), and one byte more gives "1.0 MB".
    if (bytes <= 1048576)
        return plain.toString(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
    return plain.toString(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
}

QString FormatFileSize(const QString& path, const QLocale& locale) {
    const QFileInfo info(path);
    // The translated not-found text becomes the stored size text and is shown in the size cell as
    // it is.
    if (path.isEmpty() || !info.exists())
        return fileNotFoundText();
    if (!info.isFile())
        return kUnknownSize;
    return FormatByteCount(info.size(), locale);
}

QString BookmarkSizeCell(const QString& fileSize) {
    // Only the exact unknown-size marker is blanked; the not-found text still shows.
    return fileSize == kUnknownSize ? QString() : fileSize;
}

QString SafeFolderComponent(const QString& name) {
    QString out = name;
    // Separators and NUL are replaced before trimming, so "a/b\c" becomes "a_b_c" and " .. " trims
    // to "..", which is caught below.
    for (QChar& c : out)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(0))
            c = QLatin1Char('_');
    out = out.trimmed();
    // "" becomes "_", "." becomes "__" and ".." becomes "___", so none of them can name the
    // current or parent folder.
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String(".."))
        out.replace(QLatin1Char('.'), QLatin1Char('_')).prepend(QLatin1Char('_'));
    return out;
}

QString BookmarkFileName(const QString& dataFolder, const QString& appFolderName, const QString& singleSequence,
                         bool create) {
    // A null singleSequence adds no sequence level. An empty one adds "_", so a NeeS folder named
    // like an application gets its own file. Example: "EU 123" with "0001" gives dataFolder +
    // "bookmarks/EU 123/0001/offline-info.xml".
    QString folder = dataFolder + QStringLiteral("bookmarks/") + SafeFolderComponent(appFolderName) + QLatin1Char('/');
    if (!singleSequence.isNull())
        folder += SafeFolderComponent(singleSequence) + QLatin1Char('/');
    if (create)
        QDir().mkpath(folder);
    return folder + QStringLiteral("offline-info.xml");
}

QString GetBookmarkFileName(const TDmParse& parse) {
    const TApplicationInfo* app = parse.ApplicationInfo.get();
    if (!app)
        return {};
    // Stays null for an application backbone, so all of its sequences share one file.
    QString single; // null for an application
    QString appFolder = app->AppFolderName;
    const TBackboneType type = parse.BackboneInfoManager.BackboneType;
    if (type == btNeeS) {
        // A NeeS folder has no sequences nor application caption: its folder name stands for both,
        // with an empty sequence level that keeps it apart from an application of that name.
        appFolder = QFileInfo(QDir::cleanPath(parse.BackboneInfoManager.BackbonePath)).fileName();
        // Empty but not null, which selects the "_" level.
        single = QStringLiteral("");
    } else if (type == btSubmission) {
        // The first submission names the level. With none, the empty string still gives the "_"
        // level rather than an application's file.
        const TSubmissionInfo* q = app->GetSubmissionCount() > 0 ? app->GetSubmissionByIndex(0) : nullptr;
        single = q ? q->SequenceNumber : QStringLiteral("");
    }
    return BookmarkFileName(GetAppDataFolder(), appFolder, single);
}

// ---- the file ----

std::vector<TOfflineNodeInfo> TBookmarkFile::Load(QString* error) const {
    std::vector<TOfflineNodeInfo> items;
    QFile file(m_fileName);
    // A missing or non-regular file yields an empty list and no error, so Append simply starts a
    // new file.
    if (m_fileName.isEmpty() || !QFileInfo(m_fileName).isFile())
        return items;
    QString reason;
    if (!OpenRegularFile(file, &reason)) {
        setError(error, reason + QStringLiteral(": ") + m_fileName);
        return items;
    }
    // The size is checked before any parsing, so an oversized file is refused without being read.
    if (file.size() > kMaxSettingsFileBytes) {
        setError(error, QStringLiteral("the file is larger than %1 MB: ").arg(kMaxSettingsFileBytes / (1024 * 1024)) +
                            m_fileName);
        return items;
    }
    QXmlStreamReader xml(&file);
    // This reads the root element, whose name is not checked; the loops below walk its children.
    if (!xml.readNextStartElement()) {
        // An empty file has no document element yet; anything else before the root (a blank line or
        // text ahead of the declaration, a NUL, an encoding the reader does not know) is unreadable.
        if (xml.hasError() && !isBlankFile(m_fileName))
            setError(error, xml.errorString() + QStringLiteral(" in ") + m_fileName);
        return items;
    }
    // Every child of the root counts as one entry whatever its name. Field elements with unknown
    // names are read and dropped.
    while (xml.readNextStartElement()) {
        TOfflineNodeInfo item;
        while (xml.readNextStartElement()) {
            const QStringView name = xml.name();
            // IncludeChildElements consumes any markup nested in a field, so the inner loop stays
            // on the entry's own children.
            const QString value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (name == QLatin1String("section-name"))
                item.SectionName = value;
            else if (name == QLatin1String("sequence-number"))
                item.SequenceNumber = value;
            else if (name == QLatin1String("document-title"))
                item.DocumentTitle = value;
            else if (name == QLatin1String("local-file-name"))
                item.LocalFileName = value;
            else if (name == QLatin1String("file-location"))
                item.Location = value;
            else if (name == QLatin1String("file-size"))
                item.FileSize = value;
            else if (name == QLatin1String("lifecycle-status"))
                item.LifecycleStatus = value;
            else if (name == QLatin1String("doc-image-index")) {
                bool ok = false;
                // Trimming accepts " 3 ". A non-integer stops the whole load: the entry being read
                // is not kept, and only the earlier ones are returned.
                item.DocImageIndex = value.trimmed().toInt(&ok);
                if (!ok) {
                    setError(error, QStringLiteral("'%1' is not an integer image index in %2").arg(value, m_fileName));
                    return items;
                }
            }
        }
        items.push_back(std::move(item));
    }
    // On a malformed tail, the entries read so far come back together with the error. Append then
    // refuses to rewrite the file.
    if (xml.hasError())
        setError(error, xml.errorString() + QStringLiteral(" in ") + m_fileName);
    return items;
}

// The field order here differs from Load's tests, which does not matter because Load matches
// fields by name. BelongTovstTree is never written.
bool TBookmarkFile::write(const std::vector<TOfflineNodeInfo>& items, QString* error) const {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("workspace"));
    for (const TOfflineNodeInfo& item : items) {
        xml.writeStartElement(QStringLiteral("workspace-item"));
        xml.writeTextElement(QStringLiteral("section-name"), item.SectionName);
        xml.writeTextElement(QStringLiteral("sequence-number"), item.SequenceNumber);
        xml.writeTextElement(QStringLiteral("document-title"), item.DocumentTitle);
        xml.writeTextElement(QStringLiteral("local-file-name"), item.LocalFileName);
        xml.writeTextElement(QStringLiteral("file-size"), item.FileSize);
        xml.writeTextElement(QStringLiteral("lifecycle-status"), item.LifecycleStatus);
        xml.writeTextElement(QStringLiteral("doc-image-index"), QString::number(item.DocImageIndex));
        xml.writeTextElement(QStringLiteral("file-location"), item.Location);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    QString failure;
    // The bytes are written whole or not at all, so the previous file survives a failed write.
    if (!WriteFileAtomically(m_fileName, bytes, &failure)) {
        setError(error, failure + QStringLiteral(": ") + m_fileName);
        return false;
    }
    return true;
}

bool TBookmarkFile::Append(const TOfflineNodeInfo& item, QString* error, QString* keptAside) const {
    QString loadError;
    std::vector<TOfflineNodeInfo> items = Load(&loadError);
    // An error with nothing read means the file is unusable. An error after some entries were read
    // is handled below as a refusal, so those entries are not lost.
    if (!loadError.isEmpty() && items.empty()) {
        // Nothing of it could be read: it is kept for the user and a new file started, instead of
        // the next bookmark replacing what it holds.
        QString reason;
        if (!KeepFileAside(m_fileName, &reason)) {
            setError(error, loadError + QStringLiteral("; ") + reason);
            return false;
        }
        WriteLog(QStringLiteral("Unreadable bookmark file kept as ") + BadFileName(m_fileName) +
                 QStringLiteral(": ") + loadError);
        if (keptAside)
            *keptAside = FormatMessage(
                LangStrOr(QStringLiteral("msg.bookmark.unreadable"),
                          QStringLiteral("The bookmark file '%s' could not be read (%s). It was kept as '%s' and a "
                                         "new bookmark file was started.")),
                {QDir::toNativeSeparators(m_fileName), loadError, QDir::toNativeSeparators(BadFileName(m_fileName))});
        // Clearing the error lets the item become the only entry of a fresh file, since items is
        // empty here.
        loadError.clear();
    }
    if (!loadError.isEmpty()) {
        // Rewriting would drop what could not be read.
        setError(error, loadError);
        return false;
    }
    items.push_back(item);
    return write(items, error);
}

bool TBookmarkFile::Remove(const TOfflineNodeInfo& item, QString* error) const {
    QString loadError;
    std::vector<TOfflineNodeInfo> items = Load(&loadError);
    if (!loadError.isEmpty()) {
        setError(error, loadError);
        return false;
    }
    // Only the first matching entry goes; duplicates created outside this code stay.
    const auto it = std::find_if(items.begin(), items.end(), [&](const auto& x) { return x.SameDocument(item); });
    // Returns false without setting error. TBookmarkList::Remove relies on this to tell "not in
    // the file" from a failure.
    if (it == items.end())
        return false;
    items.erase(it);
    return write(items, error);
}

bool TBookmarkFile::RemoveAll(QString* error) const {
    // An absent file counts as already empty, and none is created.
    if (!QFileInfo(m_fileName).isFile())
        return true;
    return write({}, error);
}

// ---- from the trees ----

std::optional<TOfflineNodeInfo> MakeBookmark(const TItemNodeInfo& node, const TDmParse* parse) {
    // Only leaf and STF leaf records make bookmarks; every other record gives nothing.
    if (node.NodeType != ntLeaf && node.NodeType != ntSTFLeaf)
        return std::nullopt;
    TLeafInfo* leaf = DocumentLeafOf(node);
    if (!leaf)
        return std::nullopt;
    TOfflineNodeInfo item;
    item.SectionName = leaf->SectionValue;
    item.SequenceNumber = leaf->SubmInfo ? leaf->SubmInfo->SequenceNumber : QString();
    item.DocumentTitle = leaf->title;
    item.LocalFileName = leaf->url;
    // The size text is fixed when the bookmark is made and is not refreshed on later loads.
    item.FileSize = FormatFileSize(leaf->url);
    item.DocImageIndex = GetImageIndex(leaf->url);
    // With a parse the status is recomputed; without one, the leaf's cached status is used.
    const unsigned char status = parse ? RefreshDocumentStatus(parse, *leaf) : leaf->Status;
    item.LifecycleStatus = TDmParse::GetLifecycleStatusText(status);
    item.BelongTovstTree = node.BelongTovstTree;
    return item;
}

// ---- the list ----

void TBookmarkList::Load(const QString& fileName) {
    // Fresh rows come in file order, so any earlier sort state would be misleading. m_notice is
    // left as it is.
    m_rows.clear();
    m_error.clear();
    m_sortColumn = -1;
    m_ascending = true;
    m_file = TBookmarkFile(fileName);
    // A load error stays in m_error alongside the rows read before it.
    m_rows = m_file.Load(&m_error);
}

QString TBookmarkList::TakeNotice() {
    return std::exchange(m_notice, QString());
}

void TBookmarkList::Clear() {
    // The empty name leaves no file, so later adds report that no dossier is open.
    Load(QString());
}

TBookmarkList::TAddResult TBookmarkList::Add(const TOfflineNodeInfo& item) {
    // The duplicate check uses the rows in memory, not the file, and comes before m_error is
    // cleared.
    if (std::any_of(m_rows.begin(), m_rows.end(), [&](const auto& row) { return row.SameDocument(item); }))
        return TAddResult::Exists;
    m_error.clear();
    if (m_file.FileName().isEmpty()) {
        m_error = QStringLiteral("No dossier is open to keep bookmarks for.");
        return TAddResult::WriteFailed;
    }
    QString keptAside;
    // The row joins the list only after the file write succeeds, so list and file agree.
    if (!m_file.Append(item, &m_error, &keptAside))
        return TAddResult::WriteFailed;
    if (!keptAside.isEmpty())
        m_notice = keptAside;
    m_rows.push_back(item);
    return TAddResult::Added;
}

TBookmarkList::TAddResult TBookmarkList::AddNode(const TItemNodeInfo& node, const TDmParse* parse,
                                                 const TExistsHandler& onExists) {
    const std::optional<TOfflineNodeInfo> item = MakeBookmark(node, parse);
    if (!item)
        return TAddResult::NotALeaf;
    const TAddResult result = Add(*item);
    // The handler is called only for an already-listed bookmark, not for non-leaves or failures.
    if (result == TAddResult::Exists && onExists)
        onExists(*item);
    return result;
}

int TBookmarkList::AddBranch(TVirtualTree& tree, TVirtualNode* node, const TDmParse* parse,
                             const TExistsHandler& onExists) {
    QString failure;
    // failure keeps only the first write error of the whole walk. Copying it into m_error also
    // clears errors left by earlier adds when all succeed.
    const int added = addBranch(tree, node, parse, onExists, failure);
    m_error = failure;
    return added;
}

int TBookmarkList::addBranch(TVirtualTree& tree, TVirtualNode* node, const TDmParse* parse,
                             const TExistsHandler& onExists, QString& failure) {
    if (!node)
        return 0;
    // Lazy children must be created before ChildCount means anything.
    tree.InitChildren(node);
    int added = 0;
    auto take = [&](TVirtualNode* n) {
        const TAddResult result = AddNode(n->Data(), parse, onExists);
        if (result == TAddResult::Added)
            ++added;
        else if (result == TAddResult::WriteFailed && failure.isEmpty())
            failure = m_error;
    };
    // A childless node is offered itself. A non-leaf then yields NotALeaf and adds nothing.
    if (node->ChildCount() == 0) {
        take(node);
        return added;
    }
    // A leaf that has children is bookmarked as well as its visible descendants.
    if (node->Data().NodeType == ntLeaf)
        take(node);
    // The walk runs over a copy of the child list taken before any child is initialised.
    for (TVirtualNode* child : std::vector<TVirtualNode*>(node->Children())) {
        // What the view hides (the versions a current document replaced, what a filter hides) is
        // not part of what the user chose.
        if (!child->IsVisible())
            continue;
        tree.InitChildren(child);
        if (child->ChildCount() > 0)
            added += addBranch(tree, child, parse, onExists, failure);
        else
            take(child);
    }
    return added;
}

bool TBookmarkList::Remove(int index) {
    if (index < 0 || index >= int(m_rows.size()))
        return false;
    m_error.clear();
    // A row whose entry is gone from the file still leaves the list.
    if (!m_file.Remove(m_rows[size_t(index)], &m_error) && !m_error.isEmpty())
        return false;
    m_rows.erase(m_rows.begin() + index);
    return true;
}

bool TBookmarkList::RemoveAll() {
    // Rows are cleared only once the file has been emptied.
    if (!m_file.RemoveAll(&m_error))
        return false;
    m_rows.clear();
    return true;
}

QStringList BookmarkRowTexts(const TOfflineNodeInfo& item) {
    // The first cell is the caption, always empty here, which is column 0 of the list view.
    return {QString(),          item.SequenceNumber,
            item.DocumentTitle, item.LifecycleStatus,
            item.LocalFileName, BookmarkSizeCell(item.FileSize)};
}

void TBookmarkList::SortByColumn(int column) {
    // Example: clicking column 2 sorts ascending, clicking it again sorts descending, and then
    // clicking column 3 sorts ascending.
    m_ascending = column == m_sortColumn ? !m_ascending : true;
    m_sortColumn = column;
    auto asRow = [](const TOfflineNodeInfo& item) {
        QStringList texts = BookmarkRowTexts(item);
        // takeFirst splits the caption from the other cells to form a TRow. Both rows are rebuilt
        // on every comparison.
        return TListViewData::TRow{texts.takeFirst(), texts};
    };
    // A stable sort keeps the current order among equal rows, so a second sort key carries over
    // from the previous click.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const TOfflineNodeInfo& a, const TOfflineNodeInfo& b) {
        return CompareListItemsByColumn(asRow(a), asRow(b), column, m_ascending) < 0;
    });
}
