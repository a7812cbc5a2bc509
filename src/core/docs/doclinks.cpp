// Link rules of document tabs and the leaf look-up by file.

#include "docs/doclinks.h"

#include "app/settings.h"
#include "model/dmparse.h"
#include "model/model.h"
#include "nav/display.h"
#include "stf/stfreader.h"

#include <QFileInfo>
#include <QUrl>

namespace {

// Message keys, not texts: the decision carries them as TitleKey and MessageKey, and the document
// area looks them up when it shows the box.
const QString kCannotOpenTitle = QStringLiteral("msg.mainunit.file.cannot.open.window.title");
const QString kCannotOpen = QStringLiteral("msg.mainunit.file.cannot.open");
const QString kWarning = QStringLiteral("str.warning");

QString localPathOf(const QString& target) {
    if (target.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(target);
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return target;
}

// An empty path is refused before the disk is asked; a folder or a missing path gives false.
bool isExistingFile(const QString& path) {
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile();
}

// Finds the tree record for a leaf by scanning its own submission's records and comparing
// pointers, so only the record that owns this exact leaf object matches. A null leaf, or one
// without a submission, gives nullptr.
TItemNodeInfo* recordOfLeaf(const TLeafInfo* leaf) {
    if (!leaf || !leaf->SubmInfo)
        return nullptr;
    for (const auto& rec : leaf->SubmInfo->ItemNodeInfoList)
        if (rec->NodeType == ntLeaf && rec->LeafInfo == leaf)
            return rec.get();
    return nullptr;
}

// Shared by the "2" setting and by files that cannot be shown inside a tab; the failure text is
// chosen by the file's extension.
TLinkDecision systemOpen(const QString& path) {
    TLinkDecision d;
    d.Action = TLinkAction::OpenWithSystem;
    d.Target = path;
    d.TitleKey = kWarning;
    d.MessageKey = SystemOpenFailureKey(path);
    return d;
}

} // namespace

// Trimmed first, so trailing blanks do not hide the extension: "Report.DOCX " gives the Word key.
// Every other extension, ".pdf" included, gives the other key.
QString SystemOpenFailureKey(const QString& path) {
    const QString p = path.trimmed();
    if (p.endsWith(QLatin1String(".doc"), Qt::CaseInsensitive) ||
        p.endsWith(QLatin1String(".docx"), Qt::CaseInsensitive))
        return QStringLiteral("msg.mainunit.file.open.docx");
    return QStringLiteral("msg.mainunit.file.open.xpt");
}

// Two ways to look: through the backbone's href look-up with the file name, or a scan of every
// submission's leaves.
TItemNodeInfo* FindLeafRecordByPath(const TDmParse& parse, const QString& path) {
    if (path.trimmed().isEmpty() || !parse.ApplicationInfo)
        return nullptr;
    // A path ending in a separator has an empty file name and so goes to the scan.
    const QString name = QFileInfo(path).fileName();
    // A "#" in the name would read as a reference to a leaf ID.
    if (!name.isEmpty() && !name.contains(QLatin1Char('#')))
        return recordOfLeaf(parse.GetLeafInfoByHref(path, name));
    // Both sides pass through NormalizeContainerPath, so the comparison is between paths in the
    // same form; the first match, in submission order, wins.
    const QString wanted = NormalizeContainerPath(path);
    for (int i = 0; i < parse.ApplicationInfo->GetSubmissionCount(); ++i)
        for (const auto& rec : parse.ApplicationInfo->GetSubmissionByIndex(i)->ItemNodeInfoList)
            if (rec->NodeType == ntLeaf && rec->LeafInfo && NormalizeContainerPath(rec->LeafInfo->url) == wanted)
                return rec.get();
    return nullptr;
}

TLinkDecision DecideLink(const QString& target, bool firstLoad, const QString& openDocInWhichTab,
                         const TSettings& settings, const std::vector<const TItemNodeInfo*>& opened,
                         const TDmParse* parse) {
    TLinkDecision d;
    // Script addresses are let through before any other check, even on the first load.
    if (target.startsWith(QLatin1String("javascript:"), Qt::CaseInsensitive)) {
        d.Action = TLinkAction::AllowJavascript;
        d.Target = target;
        return d;
    }
    // The tab's own first document loads without any of the checks below.
    if (firstLoad) {
        d.Action = TLinkAction::AllowFirstLoad;
        d.Target = target;
        return d;
    }
    const QString path = localPathOf(target);
    d.Target = path;
    // Checked before the file is looked at: nothing outside the dossier is probed or opened.
    if (parse && !parse->LiesInsideDossier(path)) {
        d.Action = TLinkAction::RefuseOutside;
        d.TitleKey = kWarning;
        d.MessageKey = QStringLiteral("msg.link.outside");
        return d;
    }
    if (!isExistingFile(path)) {
        d.Action = TLinkAction::WarnMissing;
        d.TitleKey = kCannotOpenTitle;
        d.MessageKey = kCannotOpen;
        return d;
    }
    // Setting "2" returns before the viewer is chosen, so Viewer stays None.
    if (openDocInWhichTab == QLatin1String("2"))
        return systemOpen(path);

    d.Viewer = ChooseViewer(path, settings);
    if (openDocInWhichTab == QLatin1String("1")) {
        // The path is compared as an exact string with each open tab's leaf url or file name.
        const int index = GetOpenedPageIndex(opened, path);
        if (index >= 0) {
            d.Action = TLinkAction::ActivateTab;
            d.TabIndex = index;
        } else {
            d.Action = TLinkAction::OpenInOtherTab;
            // A null Leaf makes the tab build a new file record for the path.
            d.Leaf = parse ? FindLeafRecordByPath(*parse, path) : nullptr;
        }
        return d;
    }

    // Same tab.
    TItemNodeInfo* leafRecord = parse ? FindLeafRecordByPath(*parse, path) : nullptr;
    // A file whose extension is not in CanBeOpenedFileExt goes to the system, but it keeps the
    // viewer kind computed above.
    if (!CanBeOpenedInside(path, settings)) {
        TLinkDecision s = systemOpen(path);
        s.Viewer = d.Viewer;
        return s;
    }
    d.Action = TLinkAction::NavigateInPlace;
    d.Leaf = leafRecord;
    // With no leaf, the tab is described by the file alone, and Tag 0 gives it no status mark.
    if (!leafRecord) {
        d.Caption = QFileInfo(path).fileName();
        d.ImageIndex = GetImageIndex(path);
        d.Tag = 0;
        return d;
    }
    const TLeafInfo* leaf = leafRecord->LeafInfo;
    d.Caption = leaf->title;
    d.ImageIndex = IsSTFLeaf(leaf) ? TreeIcon::StudyTaggingFile : GetImageIndex(leaf->url);
    d.Tag = TabTagOf(*leafRecord, d.Viewer, parse);
    // Any setting other than "1" or "2" arrives here, an empty one included, but only "0" turns
    // the history buttons on.
    d.FollowHistoryButtons = openDocInWhichTab == QLatin1String("0");
    return d;
}
