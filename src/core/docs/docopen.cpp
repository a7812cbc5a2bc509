// Opening a node's document, up to the choice of viewer and the new tab's texts.

#include "docs/docopen.h"

#include "app/safefile.h"

#include "app/folders.h"
#include "docs/piarchive.h"
#include "model/model.h"
#include "nav/display.h"

#include "docs/doclinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

// The two parts are joined as they stand; no separator is added before "Pims".
QString DefaultPimsFolder() {
    return GetAppDataFolder() + QStringLiteral("Pims");
}

// The checks run in a fixed order: study tab, document path, existence, package unpacking, the
// newTab wish, then viewer choice. The first that fails decides the answer.
TOpenDecision DecideOpenDocument(const TItemNodeInfo& node, bool newTab, const TSettings& settings,
                                 const TDmParse* parse, const QString& pimsFolder, const QString& programFolder) {
    TOpenDecision d;
    if (IsStudyTab(node)) {
        // A study tab without its study information opens nothing.
        if (!node.STFLeafInfo)
            return d;
        d.Action = TOpenAction::StudyTab;
        d.Caption = TabCaptionOf(node);
        d.ImageIndex = TreeIcon::Study;
        return d;
    }
    QString path = DocumentPathOf(node);
    // Delete leaves and node kinds that have no file give an empty path, and so Nothing.
    if (path.isEmpty())
        return d;
    if (!QFileInfo(path).isFile()) {
        d.Action = TOpenAction::WarnMissing;
        d.Path = path;
        d.TitleKey = QStringLiteral("msg.mainunit.file.cannot.open.window.title");
        d.MessageKey = QStringLiteral("msg.mainunit.file.cannot.open");
        return d;
    }
    if (IsPimArchive(path)) {
        QString pimXml, error;
        // A package is unpacked even when no tab is wanted. A failure gives Nothing, with the
        // reason in LogText.
        if (!UnpackPimArchive(path, pimsFolder, programFolder, &pimXml, &error)) {
            d.LogText = error;
            return d;
        }
        // From here on the unpacked "Pim.xml" stands for the package, for the viewer choice, the
        // icon and Path.
        path = pimXml;
    }
    if (!newTab)
        return d;
    d.Viewer = ChooseViewer(path, settings);
    if (d.Viewer == TViewerKind::None)
        return d;
    d.Action = TOpenAction::OpenTab;
    d.Path = path;
    d.Caption = TabCaptionOf(node);
    // The caption comes from the node, but the icon comes from the file actually shown.
    d.ImageIndex = GetImageIndex(path);
    d.Tag = TabTagOf(node, d.Viewer, parse);
    return d;
}

namespace {

// A plain string prefix test against the folder with a trailing '/', so "/data/sub" does not
// contain "/data/submission/x". The test is case-sensitive, and an empty folder contains nothing.
bool isInside(const QString& path, const QString& folder) {
    if (folder.isEmpty())
        return false;
    QString f = QDir::cleanPath(folder);
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return path.startsWith(f);
}

// The canonical form of a path that may not exist yet: its folder resolved, its name kept.
QString canonicalTarget(const QString& path) {
    // An existing path is resolved whole. A new one keeps its name and resolves only its folder:
    // "/tmp/link/new.zip", with link pointing to /data, gives "/data/new.zip". A missing folder
    // gives an empty string.
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + info.fileName();
}

} // namespace

TOutsideDecision DecideOpenOutside(const QString& pathOrAddress) {
    TOutsideDecision d;
    QString path = pathOrAddress.trimmed();
    if (path.isEmpty())
        return d;
    const QUrl url(path);
    // The scheme is lowered, so "HTTPS:" also counts as a web address; web addresses are never
    // checked on disk.
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        d.Action = TOutsideAction::OpenWebAddress;
        d.Path = path;
        d.TitleKey = QStringLiteral("str.warning");
        d.MessageKey = QStringLiteral("msg.mainunit.help.cannot.open");
        return d;
    }
    if (scheme == QLatin1String("file") && url.isLocalFile())
        path = url.toLocalFile();
    d.Path = path;
    if (!QFileInfo(path).isFile()) {
        d.Action = TOutsideAction::WarnMissing;
        d.TitleKey = QStringLiteral("msg.mainunit.file.cannot.open.window.title");
        d.MessageKey = QStringLiteral("msg.mainunit.file.cannot.open");
        return d;
    }
    // A package archive is never handed to the system; the user is asked where to save a copy
    // instead.
    if (IsPimArchive(path)) {
        d.Action = TOutsideAction::SaveArchiveCopy;
        d.ProposedName = QFileInfo(path).fileName();
        return d;
    }
    d.Action = TOutsideAction::OpenWithSystem;
    d.TitleKey = QStringLiteral("str.warning");
    d.MessageKey = SystemOpenFailureKey(path);
    return d;
}

bool SaveArchiveCopy(const QString& archive, const QString& destination, const QStringList& refusedFolders,
                     QString* error) {
    QString ignored;
    // The error argument may be null; messages then go to a local string.
    if (!error)
        error = &ignored;
    error->clear();
    // The source is resolved through links, so the target == source test below also catches the
    // same file reached by another name.
    const QString source = QFileInfo(archive).canonicalFilePath();
    if (source.isEmpty() || !QFileInfo(source).isFile()) {
        *error = QStringLiteral("The archive \"%1\" does not exist.").arg(QDir::toNativeSeparators(archive));
        return false;
    }
    // A blank name or an existing folder is refused before anything is resolved.
    if (destination.trimmed().isEmpty() || QFileInfo(destination).isDir()) {
        *error = QStringLiteral("\"%1\" is a folder, not a file name.").arg(QDir::toNativeSeparators(destination));
        return false;
    }
    const QString target = canonicalTarget(destination);
    if (target.isEmpty()) {
        *error = QStringLiteral("The folder of \"%1\" does not exist.").arg(QDir::toNativeSeparators(destination));
        return false;
    }
    if (target == source) {
        *error = QStringLiteral("\"%1\" is the archive itself.").arg(QDir::toNativeSeparators(destination));
        return false;
    }
    for (const QString& folder : refusedFolders) {
        // A refused folder that cannot be resolved, because it is missing, is compared as given.
        const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
        if (isInside(target, canonicalFolder.isEmpty() ? folder : canonicalFolder)) {
            *error = QStringLiteral("\"%1\" lies inside the submission, which is never changed. Please choose "
                                    "another folder.")
                         .arg(QDir::toNativeSeparators(destination));
            return false;
        }
    }
    QFile in(source);
    QString reason;
    // The reason text comes from OpenRegularFile when it refuses or fails.
    if (!OpenRegularFile(in, &reason)) {
        *error = QStringLiteral("Cannot open file \"%1\": %2").arg(QDir::toNativeSeparators(source), reason);
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        *error =
            QStringLiteral("Cannot create file \"%1\": %2").arg(QDir::toNativeSeparators(target), out.errorString());
        return false;
    }
    // Copied in blocks of 64 KiB (1 << 16 bytes).
    QByteArray block(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(block.data(), block.size());
        // A read error or a short write discards the temporary file through cancelWriting; the
        // error names whichever side failed.
        if (n < 0 || (n > 0 && out.write(block.constData(), n) != n)) {
            out.cancelWriting();
            *error = QStringLiteral("Cannot copy \"%1\" to \"%2\": %3")
                         .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target),
                              n < 0 ? in.errorString() : out.errorString());
            return false;
        }
        // A read of 0 bytes is the end of the archive; the empty block is not written.
        if (n == 0)
            break;
    }
    if (!out.commit()) {
        *error =
            QStringLiteral("Cannot write file \"%1\": %2").arg(QDir::toNativeSeparators(target), out.errorString());
        return false;
    }
    return true;
}
