/*
 * Turns poppler links and link URIs into TPdfLinkTarget values. ResolvePdfLink dispatches on the
 * link type: internal Goto links go to PdfInternalTarget, external Goto and Execute links to
 * ResolvePdfFileSpec, and Browse links to ResolvePdfUri, which reads a '#' fragment through
 * ApplyFragment. Relative file names resolve against the folder of the PDF holding the link.
 */
#include "docs/pdflinks.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <poppler-link.h>

namespace {

QString FolderOf(const QString& pdfPath) {
    return QFileInfo(pdfPath).absolutePath();
}

// Fills the place of a file target from a URL fragment as PDF readers write it:
// "page=3" (1-based), "nameddest=intro", "page=3&zoom=100", or a bare destination name.
void ApplyFragment(const QString& fragment, TPdfLinkTarget& target) {
    if (fragment.isEmpty())
        return;
    // Parts without '=' are skipped; only when no part has one does the whole fragment count as a
    // destination name.
    bool keyed = false;
    for (const QString& part : fragment.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        keyed = true;
        const QString key = part.left(eq).trimmed().toLower();
        const QString value = part.mid(eq + 1).trimmed();
        if (key == QLatin1String("page")) {
            bool ok = false;
            const int page = value.toInt(&ok);
            // "page=3" becomes Page 2; zero, negative or non-numeric values leave Page as it was.
            if (ok && page >= 1)
                target.Page = page - 1;
        } else if (key == QLatin1String("nameddest")) {
            target.NamedDestination = value;
        }
    }
    // Example: "intro" becomes the named destination, while "page=3&intro" only sets Page 2.
    if (!keyed)
        target.NamedDestination = fragment;
}

} // namespace

QString ResolvePdfFileSpec(const QString& spec, const QString& pdfPath) {
    QString path = spec.trimmed();
    if (path.isEmpty())
        return QString();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The spec is taken relative to the folder of pdfPath; an absolute spec stays absolute, and
    // cleanPath folds "." and ".." segments.
    return QDir::cleanPath(QDir(FolderOf(pdfPath)).absoluteFilePath(path));
}

TPdfLinkTarget ResolvePdfUri(const QString& uri, const QString& pdfPath) {
    TPdfLinkTarget target;
    const QString text = uri.trimmed();
    if (text.isEmpty())
        return target;
    // A Windows drive path ("C:/x.pdf") parses as a URL with scheme "c"; treat it as a file name.
    const bool drivePath = text.size() > 2 && text[0].isLetter() && text[1] == QLatin1Char(':') &&
                           (text[2] == QLatin1Char('/') || text[2] == QLatin1Char('\\'));
    QString forUrl = text;
    // Backslashes become slashes before parsing, except in a drive path, which is used as written
    // rather than through QUrl.
    if (!drivePath)
        forUrl.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QUrl url(forUrl, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // Any scheme but file is reported as a Url with the trimmed text as written, not the parsed
    // form.
    if (!drivePath && !scheme.isEmpty() && scheme != QLatin1String("file")) {
        target.Kind = TPdfLinkTarget::TKind::Url;
        target.Target = text;
        return target;
    }
    QString path;
    if (drivePath)
        path = text;
    else if (scheme == QLatin1String("file"))
        path = url.toLocalFile();
    else
        path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty()) {
        // "#page=2" alone points into the document that holds the link.
        if (url.hasFragment()) {
            target.Kind = TPdfLinkTarget::TKind::Internal;
            ApplyFragment(url.fragment(QUrl::FullyDecoded), target);
            // A fragment naming neither a page nor a destination yields a None target, as does an
            // empty path without a fragment.
            return target.Page >= 0 || !target.NamedDestination.isEmpty() ? target : TPdfLinkTarget();
        }
        return target;
    }
    target.Kind = TPdfLinkTarget::TKind::File;
    target.Target = ResolvePdfFileSpec(path, pdfPath);
    // A drive path is not split at '#', so such a fragment stays part of the file name.
    if (url.hasFragment() && !drivePath)
        ApplyFragment(url.fragment(QUrl::FullyDecoded), target);
    return target;
}

TPdfLinkTarget PdfInternalTarget(const Poppler::LinkDestination& dest) {
    TPdfLinkTarget target;
    target.Kind = TPdfLinkTarget::TKind::Internal;
    if (dest.pageNumber() >= 1)
        target.Page = dest.pageNumber() - 1;
    if (dest.isChangeTop() && dest.top() >= 0 && dest.top() <= 1)
        target.Top = dest.top();
    // An unresolved named destination is looked up again when followed.
    target.NamedDestination = dest.destinationName();
    // A destination with neither a page nor a name gives an invalid target.
    if (target.Page < 0 && target.NamedDestination.isEmpty())
        return TPdfLinkTarget();
    return target;
}

TPdfLinkTarget ResolvePdfLink(const Poppler::Link& link, const QString& pdfPath) {
    switch (link.linkType()) {
    case Poppler::Link::Goto: {
        const auto& go = static_cast<const Poppler::LinkGoto&>(link);
        const Poppler::LinkDestination dest = go.destination();
        if (!go.isExternal())
            return PdfInternalTarget(dest);
        TPdfLinkTarget target;
        target.Target = ResolvePdfFileSpec(go.fileName(), pdfPath);
        if (target.Target.isEmpty())
            return target;
        target.Kind = TPdfLinkTarget::TKind::File;
        target.NamedDestination = dest.destinationName();
        // For another file a named destination wins; the page number is kept only when no name is
        // given.
        if (target.NamedDestination.isEmpty() && dest.pageNumber() >= 1)
            target.Page = dest.pageNumber() - 1;
        return target;
    }
    case Poppler::Link::Execute: {
        const auto& launch = static_cast<const Poppler::LinkExecute&>(link);
        TPdfLinkTarget target;
        target.Target = ResolvePdfFileSpec(launch.fileName(), pdfPath);
        if (!target.Target.isEmpty())
            target.Kind = TPdfLinkTarget::TKind::File;
        return target;
    }
    case Poppler::Link::Browse:
        return ResolvePdfUri(static_cast<const Poppler::LinkBrowse&>(link).url(), pdfPath);
    default:
        return TPdfLinkTarget();
    }
}
