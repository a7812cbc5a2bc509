#pragma once
// Where a link inside a PDF leads. Links between the documents of a dossier are written relative
// to the folder of the PDF that holds them; they become absolute, clean local paths here so that
// the document area can compare them with the files it knows.

#include <QString>

namespace Poppler {
class Link;
class LinkDestination;
} // namespace Poppler

struct TPdfLinkTarget {
    enum class TKind {
        None,     // nothing to follow (unsupported action, empty target)
        Internal, // a place inside the same document
        File,     // another local file: `Target` is its absolute clean path
        Url,      // a URL that is not a local file (http, https, mailto...), as written
    };
    TKind Kind = TKind::None;
    QString Target;
    int Page = -1;   // 0-based; -1 when the link names no page
    double Top = -1; // place on the page, 0 (top) .. 1 (bottom); -1 when not given
    QString NamedDestination;

    bool IsValid() const { return Kind != TKind::None; }
};

// Folder-relative file name of a link (GoToR, Launch) made absolute and clean.
// Backslashes written by Windows tools count as separators.
QString ResolvePdfFileSpec(const QString& spec, const QString& pdfPath);

// A URI link: a relative reference or a file: URL becomes a local file (an optional "#page=N",
// 1-based, or "#nameddest=NAME" / "#NAME" fragment gives the place); any other scheme is a Url
// reported as written.
TPdfLinkTarget ResolvePdfUri(const QString& uri, const QString& pdfPath);

// A poppler destination inside the same document.
TPdfLinkTarget PdfInternalTarget(const Poppler::LinkDestination& dest);

// Any poppler link found on a page of the PDF at `pdfPath`.
TPdfLinkTarget ResolvePdfLink(const Poppler::Link& link, const QString& pdfPath);
