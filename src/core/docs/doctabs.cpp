// Tab model of the document area: viewer choice, node paths, tab matching and tab texts.

#include "docs/doctabs.h"

#include "app/langmodule.h"
#include "app/settings.h"
#include "docs/physicsfile.h"
#include "model/dmparse.h"
#include "model/lifecyclestatus.h"
#include "model/model.h"
#include "nav/display.h"
#include "stf/stftypes.h"

#include <QFileInfo>
#include <QLocale>

namespace {

// Looks up a common text of the current language by its key.
QString text(const char* key) {
    return DmLang().GetCommonStr(QString::fromLatin1(key));
}

// Compared exactly, so only a lower-case "delete" operation counts.
bool isDelete(const TLeafInfo& leaf) {
    return leaf.operation == QLatin1String("delete");
}

bool isBlank(const QString& s) {
    return s.trimmed().isEmpty();
}

// Empty when there is no leaf or the leaf has no submission.
QString sequenceNumberOf(const TLeafInfo* leaf) {
    return leaf && leaf->SubmInfo ? leaf->SubmInfo->SequenceNumber : QString();
}

QString studyDocumentTitle(const TSTFDocContent& doc) {
    // A blank study-document title falls back to the linked leaf's title; with no linked leaf the
    // blank title stays.
    if (!isBlank(doc.title) || !doc.LinkLeafInfo)
        return doc.title;
    return doc.LinkLeafInfo->title;
}

QString propertySuffix(const TSTFProperty& p) {
    // Gives, for InfoType "type", Name "site-identifier" and Value "S1": " ([type]
    // site-identifier: S1)".
    return QStringLiteral(" ([") + p.InfoType + QStringLiteral("] ") + p.Name + QStringLiteral(": ") + p.Value +
           QLatin1Char(')');
}

QString lines(const QStringList& parts) {
    // Hint lines are joined with CR LF.
    return parts.join(QStringLiteral("\r\n"));
}

QString titleLine(const QString& title) {
    return text("msg.mainunit.upper.title") + QStringLiteral(": ") + title;
}
QString pathLine(const QString& path) {
    return text("msg.mainunit.upper.path") + QStringLiteral(": ") + path;
}
QString sizeLine(const QString& path) {
    return text("msg.mainunit.upper.size") + QStringLiteral(": ") + FileSizeText(path);
}
QString statusLine(unsigned char status) {
    return text("msg.mainunit.upper.status") + QStringLiteral(": ") + TDmParse::GetLifecycleStatusText(status);
}

// Path, status and size lines of a leaf's file.
void appendLeafLines(QStringList& out, TLeafInfo& leaf, const TDmParse* parse) {
    // The order is path, status, size. The status line also refreshes the leaf's Status and
    // ImageIndex when parse is given.
    out << pathLine(UrlRelativeToSequence(leaf));
    out << statusLine(RefreshDocumentStatus(parse, leaf));
    out << sizeLine(leaf.url);
}

} // namespace

// ---- viewer choice ----

QString FileExtensionOf(const QString& path) {
    // Only a dot after the last slash of either kind counts, and the dot is kept: "dir/x.PDF"
    // gives ".PDF", "a.b/c" gives an empty string, and ".bashrc" gives ".bashrc".
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? path.mid(dot) : QString();
}

bool CanBeOpenedInside(const QString& path, const TSettings& settings) {
    const QString ext = FileExtensionOf(path);
    // A file without an extension is never shown inside a tab.
    return !ext.isEmpty() && settings.CanBeOpenedFileExt.IndexOf(ext) >= 0;
}

TViewerKind ChooseViewer(const QString& path, const TSettings& settings) {
    // Only a lower-case ".pdf" is caught here. Other spellings go through the lists in order
    // (Office, SAS, images, text, web), and the web list compares ".pdf" in any case.
    if (path.endsWith(QLatin1String(".pdf")))
        return TViewerKind::Pdf;
    const QString ext = FileExtensionOf(path);
    if (ext.isEmpty())
        return TViewerKind::None;
    if (settings.MSOfficeExtList.IndexOf(ext) >= 0)
        return TViewerKind::Office;
    if (settings.SASExtlist.IndexOf(ext) >= 0)
        return ext.compare(QLatin1String(".sas"), Qt::CaseInsensitive) == 0 ? TViewerKind::Text
                                                                            : TViewerKind::SasDataset;
    if (settings.ImagesExtList.IndexOf(ext) >= 0)
        return TViewerKind::Image;
    if (settings.TextExtList.IndexOf(ext) >= 0)
        return TViewerKind::Text;
    if (settings.WebBrowserExtList.IndexOf(ext) >= 0)
        return ext.compare(QLatin1String(".pdf"), Qt::CaseInsensitive) == 0 ? TViewerKind::Pdf : TViewerKind::Html;
    return TViewerKind::None;
}

// ---- node paths ----

QString StudyDocumentTitleWithProperty(const TSTFDocContent& doc) {
    QString title = studyDocumentTitle(doc);
    // Only the first property is added, whatever its name.
    if (!doc.STFPropertyList.empty())
        title += propertySuffix(*doc.STFPropertyList.front());
    return title;
}

TLeafInfo* DocumentLeafOf(const TItemNodeInfo& node) {
    // A plain leaf gives its own leaf; a study-document node gives the leaf its document links to;
    // any other node gives nullptr.
    if (node.NodeType == ntLeaf)
        return node.LeafInfo;
    if (const TSTFDocContent* doc = StudyDocumentOf(node))
        return doc->LinkLeafInfo;
    return nullptr;
}

QString DocumentPathOf(const TItemNodeInfo& node) {
    switch (node.NodeType) {
    case ntLeaf:
    case ntSTFLeaf: {
        const TLeafInfo* leaf = DocumentLeafOf(node);
        // A delete leaf has no document, so its path is empty.
        return leaf && !isDelete(*leaf) ? leaf->url : QString();
    }
    case ntPhysicsFile:
        return node.PhysicsFileInfo ? node.PhysicsFileInfo->LongFileName : QString();
    default:
        return {};
    }
}

bool IsStudyTab(const TItemNodeInfo& node) {
    return node.NodeType == ntSTFCompositeSection;
}

bool IsPimArchive(const QString& path) {
    // An archive is recognised by the icon that GetImageIndex picks for the path, not by opening
    // the file.
    return GetImageIndex(path) == TreeIcon::Archive;
}

// ---- tab matching ----

int GetOpenedPageIndex_2(const std::vector<const TItemNodeInfo*>& opened, const TItemNodeInfo& node) {
    // Two leaves match when url and sequence number are equal and their IDs do not differ. A blank
    // ID on either side matches any ID, so "" and "A1" match but "A1" and "A2" do not. The first
    // match in tab order wins.
    if (node.NodeType == ntLeaf) {
        const TLeafInfo* l = node.LeafInfo;
        if (!l)
            return -1;
        const QString seq = sequenceNumberOf(l);
        for (size_t i = 0; i < opened.size(); ++i) {
            const TItemNodeInfo* e = opened[i];
            if (!e || e->NodeType != ntLeaf || !e->LeafInfo)
                continue;
            const TLeafInfo* m = e->LeafInfo;
            if (m->url != l->url || sequenceNumberOf(m) != seq)
                continue;
            if (!isBlank(l->ID) && !isBlank(m->ID) && l->ID != m->ID)
                continue;
            return int(i);
        }
        return -1;
    }
    if (node.NodeType == ntPhysicsFile) {
        // Files with a blank long name never match any tab; the other node kinds fall through to
        // -1.
        if (!node.PhysicsFileInfo || isBlank(node.PhysicsFileInfo->LongFileName))
            return -1;
        for (size_t i = 0; i < opened.size(); ++i) {
            const TItemNodeInfo* e = opened[i];
            if (e && e->NodeType == ntPhysicsFile && e->PhysicsFileInfo &&
                e->PhysicsFileInfo->LongFileName == node.PhysicsFileInfo->LongFileName)
                return int(i);
        }
    }
    return -1;
}

int GetOpenedPageIndex(const std::vector<const TItemNodeInfo*>& opened, const QString& path) {
    // Matches on the exact path string against a leaf's url or a file's long name; the first match
    // in tab order wins.
    if (isBlank(path))
        return -1;
    for (size_t i = 0; i < opened.size(); ++i) {
        const TItemNodeInfo* e = opened[i];
        if (!e)
            continue;
        if (e->NodeType == ntLeaf && e->LeafInfo && e->LeafInfo->url == path)
            return int(i);
        if (e->NodeType == ntPhysicsFile && e->PhysicsFileInfo && e->PhysicsFileInfo->LongFileName == path)
            return int(i);
    }
    return -1;
}

// ---- tab texts ----

QString TabCaptionOf(const TItemNodeInfo& node) {
    // Study tabs read "<ID> Title"; other kinds without their information give an empty caption.
    switch (node.NodeType) {
    case ntPhysicsFile:
        return node.PhysicsFileInfo ? node.PhysicsFileInfo->FileName : QString();
    case ntLeaf:
    case ntSTFLeaf: {
        const TLeafInfo* leaf = DocumentLeafOf(node);
        return leaf ? leaf->title : QString();
    }
    case ntSTFCompositeSection:
        return node.STFLeafInfo
                   ? QLatin1Char('<') + node.STFLeafInfo->STFStudyID + QStringLiteral("> ") + node.STFLeafInfo->STFTitle
                   : QString();
    default:
        return {};
    }
}

int TabImageIndexOf(const TItemNodeInfo& node, const QString& path) {
    return IsStudyTab(node) ? TreeIcon::Study : GetImageIndex(path);
}

// Without parse, the leaf's stored status is returned unchanged.
unsigned char RefreshDocumentStatus(const TDmParse* parse, TLeafInfo& leaf) {
    if (parse) {
        leaf.Status = parse->GetLeafLifecycleStatus(&leaf);
        leaf.ImageIndex = leaf.Status;
    }
    return leaf.Status;
}

int TabTagOf(const TItemNodeInfo& node, TViewerKind kind, const TDmParse* parse) {
    // External viewer kinds never carry a status mark.
    if (IsExternalDocumentKind(kind))
        return 0;
    TLeafInfo* leaf = DocumentLeafOf(node);
    if (!leaf)
        return 0;
    const unsigned char status = RefreshDocumentStatus(parse, *leaf);
    // A "new" leaf that is current, or a status not yet computed, gives 0; otherwise the tag is
    // the status value itself.
    if (status == kLeafStatusNotComputed || (leaf->operation == QLatin1String("new") && status == LeafStatus::Current))
        return 0;
    return status;
}

QString TabDescriptionOf(const TItemNodeInfo& node) {
    // A non-empty NotLeafInfo replaces the whole description, whatever the node kind.
    if (!node.NotLeafInfo.isEmpty())
        return node.NotLeafInfo;
    switch (node.NodeType) {
    case ntLeaf:
        return node.LeafInfo ? sequenceNumberOf(node.LeafInfo) + QStringLiteral(": ") + node.LeafInfo->title
                             : QString();
    case ntPhysicsFile:
        return node.PhysicsFileInfo ? node.PhysicsFileInfo->LongFileName : QString();
    case ntSTFLeaf: {
        const TSTFDocContent* doc = StudyDocumentOf(node);
        if (!doc)
            return {};
        // The sequence number comes from the linked leaf's submission; without a linked leaf it
        // comes from the node's own submission.
        const QString seq = doc->LinkLeafInfo ? sequenceNumberOf(doc->LinkLeafInfo)
                                              : (node.SubmInfo ? node.SubmInfo->SequenceNumber : QString());
        QString description = seq + QStringLiteral(": ") + studyDocumentTitle(*doc);
        // Unlike the hint title, the description adds the first property only when it is the
        // "site-identifier".
        if (!doc->STFPropertyList.empty() && doc->STFPropertyList.front()->Name == QLatin1String("site-identifier")) {
            description += propertySuffix(*doc->STFPropertyList.front());
        }
        return description;
    }
    case ntSTFCompositeSection:
        return node.STFLeafInfo
                   ? QLatin1Char('<') + node.STFLeafInfo->STFStudyID + QLatin1Char('>') + node.STFLeafInfo->STFTitle
                   : QString();
    default:
        return {};
    }
}

QString CutDescription(const QString& description) {
    constexpr qsizetype kMax = 100;
    // A description longer than 100 characters is cut to 100 and gets "...", so the result is at
    // most 103 characters.
    return description.size() > kMax ? description.left(kMax) + QStringLiteral("...") : description;
}

QString DocumentMenuCaption(int index, const TItemNodeInfo& node) {
    QString description = CutDescription(TabDescriptionOf(node));
    // Doubling '&' keeps the menu from reading it as a mnemonic. The leading "&" and the number
    // make the accelerator, so index 0 gives "&1. ".
    description.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QLatin1Char('&') + QString::number(index + 1) + QStringLiteral(". ") + description;
}

// ---- hints ----

QString FormatFileSize(qint64 size) {
    // Up to and including 1024 bytes, the size is shown in bytes with US grouping: 1024 gives
    // "1,024 Bytes", 1025 gives "1.0 KB", 1048576 gives "1024.0 KB" and 1048577 gives "1.0 MB".
    if (size <= 1024)
        return QLocale(QLocale::English, QLocale::UnitedStates).toString(size) + QStringLiteral(" Bytes");
    if (size <= 1048576)
        return QString::asprintf("%.1f KB", double(size) / 1024.0);
    return QString::asprintf("%.1f MB", double(size) / 1048576.0);
}

QString FileSizeText(const QString& path) {
    const QFileInfo info(path);
    // An empty path is caught before QFileInfo is asked whether the file exists.
    if (path.isEmpty() || !info.exists())
        return text("msg.mainunit.file.not.found");
    return FormatFileSize(info.size());
}

QString UrlRelativeToSequence(const TLeafInfo& leaf) {
    QString url = leaf.url;
    // Both sides get forward slashes and the root a trailing '/': with root "C:\d\0001",
    // "C:\d\0001\m1\a.pdf" gives "m1/a.pdf". A url outside the root, or a leaf without a backbone,
    // gives the whole url with forward slashes.
    url.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString root =
        leaf.SubmInfo && leaf.SubmInfo->BackboneInfo ? leaf.SubmInfo->BackboneInfo->BackboneRootUrl : QString();
    root.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return !root.isEmpty() && url.startsWith(root) ? url.mid(root.size()) : url;
}

QString TabHintOf(const TItemNodeInfo& node, const TDmParse* parse) {
    // A record that stands for a plain file under NotLeafInfo gets no hint.
    if (!node.NotLeafInfo.isEmpty())
        return {};
    QStringList out;
    switch (node.NodeType) {
    case ntLeaf:
        if (!node.LeafInfo)
            return {};
        out << titleLine(node.LeafInfo->title);
        appendLeafLines(out, *node.LeafInfo, parse);
        break;
    case ntPhysicsFile:
        if (!node.PhysicsFileInfo)
            return {};
        out << pathLine(node.PhysicsFileInfo->LongFileName) << sizeLine(node.PhysicsFileInfo->LongFileName);
        break;
    case ntSTFLeaf: {
        const TSTFDocContent* doc = StudyDocumentOf(node);
        if (!doc)
            return {};
        out << titleLine(StudyDocumentTitleWithProperty(*doc));
        // A study document without a linked leaf shows only its title line.
        if (doc->LinkLeafInfo)
            appendLeafLines(out, *doc->LinkLeafInfo, parse);
        break;
    }
    default:
        return {};
    }
    return lines(out);
}

// ---- tab-owned file records ----

TOwnedFileRecord MakePhysicsFileRecord(const QString& path, bool asNotLeaf) {
    // The node points into File through a raw pointer. Both travel together in the returned
    // record, so the pointer stays valid as long as the record keeps File.
    TOwnedFileRecord r;
    r.File = std::make_unique<TPhysicsFileInfo>();
    r.File->LongFileName = path;
    r.File->FileName = QFileInfo(path).fileName();
    const QFileInfo info(path);
    // A missing file is given size 0.
    r.File->FileSize = info.exists() ? info.size() : 0;
    r.Node = std::make_unique<TItemNodeInfo>();
    r.Node->NodeType = ntPhysicsFile;
    r.Node->PhysicsFileInfo = r.File.get();
    r.Node->NeedFreeManually = true;
    // With asNotLeaf set, the path becomes NotLeafInfo, so the tab's description is the path and
    // its hint is empty.
    if (asNotLeaf)
        r.Node->NotLeafInfo = path;
    return r;
}
