/*
 * Wraps one Poppler document for the viewer. Load checks the file, sets the render options and
 * records every page size once. After that, rendering, words, links, search, the outline and named
 * destinations all go to that one Poppler document, and each of them holds m_mutex, so calls from
 * different threads run one at a time. TryLinks is the variant that gives up instead of waiting
 * for the lock. Link and outline targets are resolved against the document's absolute path.
 */
#include "docs/pdfdocument.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <poppler-qt6.h>

Q_LOGGING_CATEGORY(lcPdf, "quellon.docs.pdf")

namespace {

// Poppler reports damaged files on standard error by default; keep that for the debug log.
void PopplerMessage(const QString& message, const QVariant&) {
    qCDebug(lcPdf) << "poppler:" << message;
}

void RouteMessagesOnce() {
    // The static's initializer runs exactly once, even across threads, so the message handler is
    // installed on the first Load only.
    static const bool routed = [] {
        Poppler::setDebugErrorFunction(PopplerMessage, QVariant());
        return true;
    }();
    Q_UNUSED(routed);
}

// An item's target is chosen in this order: an external file, then a URI, then an internal
// destination; an item with none of these keeps a default target. Poppler pages are 1-based, so
// page 1 of another file is stored as Page 0.
void AddOutline(const QVector<Poppler::OutlineItem>& items, const QString& pdfPath, std::vector<TPdfOutlineEntry>& out,
                int depth) {
    for (const Poppler::OutlineItem& item : items) {
        if (item.isNull())
            continue;
        TPdfOutlineEntry entry;
        entry.Title = item.name().simplified();
        entry.Open = item.isOpen();
        if (!item.externalFileName().isEmpty()) {
            entry.Target.Kind = TPdfLinkTarget::TKind::File;
            entry.Target.Target = ResolvePdfFileSpec(item.externalFileName(), pdfPath);
            if (const auto dest = item.destination()) {
                entry.Target.NamedDestination = dest->destinationName();
                if (entry.Target.NamedDestination.isEmpty() && dest->pageNumber() >= 1)
                    entry.Target.Page = dest->pageNumber() - 1;
            }
        } else if (!item.uri().isEmpty()) {
            entry.Target = ResolvePdfUri(item.uri(), pdfPath);
        } else if (const auto dest = item.destination()) {
            entry.Target = PdfInternalTarget(*dest);
        }
        // Outlines are trees written by tools; a cycle would otherwise never end.
        if (item.hasChildren() && depth < 64)
            AddOutline(item.children(), pdfPath, entry.Children, depth + 1);
        out.push_back(std::move(entry));
    }
}

} // namespace

std::shared_ptr<TPdfDocument> TPdfDocument::Load(const QString& path, TLoadError* error,
                                                 const std::function<void(int)>& progress) {
    RouteMessagesOnce();
    // error is reset to None first, and every failure overwrites it and returns an empty pointer;
    // a null error pointer means the reason is simply not reported.
    auto fail = [error](TLoadError e) {
        if (error)
            *error = e;
        return std::shared_ptr<TPdfDocument>();
    };
    if (error)
        *error = TLoadError::None;
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(TLoadError::Missing);
    // Progress starts at 0 before Poppler parses the file.
    if (progress)
        progress(0);
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
    if (!doc)
        return fail(TLoadError::Broken);
    // An encrypted file that needs a password is reported as Locked rather than opened.
    if (doc->isLocked())
        return fail(TLoadError::Locked);
    const int count = doc->numPages();
    // A document with zero pages is treated like an unreadable one.
    if (count <= 0)
        return fail(TLoadError::Broken);

    doc->setRenderBackend(Poppler::Document::SplashBackend);
    doc->setRenderHint(Poppler::Document::Antialiasing);
    doc->setRenderHint(Poppler::Document::TextAntialiasing);
    doc->setRenderHint(Poppler::Document::TextHinting);
    doc->setRenderHint(Poppler::Document::TextSlightHinting);
    doc->setRenderHint(Poppler::Document::ThinLineShape);

    std::shared_ptr<TPdfDocument> self(new TPdfDocument);
    self->m_path = info.absoluteFilePath();
    self->m_sizes.reserve(size_t(count));
    int reported = 0;
    for (int i = 0; i < count; ++i) {
        const std::unique_ptr<Poppler::Page> page = doc->page(i);
        // A page Poppler cannot provide still gets an entry, an empty size, so indices in m_sizes
        // keep matching page numbers.
        self->m_sizes.push_back(page ? page->pageSizeF() : QSizeF());
        // Progress is reported in steps of at least 10 percent: with 3 pages the steps are 33, 66
        // and 100.
        const int percent = (i + 1) * 100 / count;
        if (progress && percent >= reported + 10) {
            reported = percent;
            progress(percent);
        }
    }
    // A final 100 is sent when the last report was below it, e.g. after 95 the value 100 is less
    // than 105 and would be skipped in the loop.
    if (progress && reported < 100)
        progress(100);
    self->m_doc = std::move(doc);
    return self;
}

TPdfDocument::~TPdfDocument() {
    // The lock makes destruction wait until a call running on another thread has released the
    // document.
    QMutexLocker lock(&m_mutex);
    m_doc.reset();
}

QImage TPdfDocument::Render(int page, double dpi, const QRect& deviceRect) const {
    QMutexLocker lock(&m_mutex);
    // A page index outside the document gets a null page from Poppler and so a null image.
    const std::unique_ptr<Poppler::Page> p = m_doc->page(page);
    if (!p)
        return QImage();
    return p->renderToImage(dpi, dpi, deviceRect.x(), deviceRect.y(), deviceRect.width(), deviceRect.height());
}

std::vector<TPdfWord> TPdfDocument::Words(int page) const {
    std::vector<TPdfWord> words;
    QMutexLocker lock(&m_mutex);
    const std::unique_ptr<Poppler::Page> p = m_doc->page(page);
    if (!p)
        return words;
    // Null boxes are skipped. Each word keeps whether a space follows it, so the page text can be
    // rebuilt from the words.
    for (const auto& box : p->textList()) {
        if (box)
            words.push_back({box->boundingBox(), box->text(), box->hasSpaceAfter()});
    }
    return words;
}

// The caller must already hold m_mutex; both Links and TryLinks take it before calling this. Links
// whose target does not resolve are dropped.
std::vector<TPdfLinkArea> TPdfDocument::LinksLocked(int page) const {
    std::vector<TPdfLinkArea> links;
    const std::unique_ptr<Poppler::Page> p = m_doc->page(page);
    if (!p)
        return links;
    const QSizeF size = p->pageSizeF();
    for (const auto& link : p->links()) {
        if (!link)
            continue;
        TPdfLinkTarget target = ResolvePdfLink(*link, m_path);
        if (!target.IsValid())
            continue;
        // Poppler gives the area as fractions of the page, its height possibly negative.
        const QRectF n = link->linkArea().normalized();
        // Fractions are scaled by the page size: the area (0.1, 0.2, 0.5, 0.05) on a 600×800 page
        // becomes (60, 160, 300, 40).
        links.push_back(
            {QRectF(n.x() * size.width(), n.y() * size.height(), n.width() * size.width(), n.height() * size.height()),
             std::move(target)});
    }
    return links;
}

std::vector<TPdfLinkArea> TPdfDocument::Links(int page) const {
    QMutexLocker lock(&m_mutex);
    return LinksLocked(page);
}

bool TPdfDocument::TryLinks(int page, std::vector<TPdfLinkArea>* links) const {
    // While another call holds the lock, this returns false at once and leaves *links as it was.
    if (!m_mutex.tryLock())
        return false;
    *links = LinksLocked(page);
    m_mutex.unlock();
    return true;
}

QList<QRectF> TPdfDocument::Search(int page, const QString& text, bool caseSensitive) const {
    QMutexLocker lock(&m_mutex);
    const std::unique_ptr<Poppler::Page> p = m_doc->page(page);
    // An empty search text or a missing page gives no matches.
    if (!p || text.isEmpty())
        return {};
    Poppler::Page::SearchFlags flags;
    if (!caseSensitive)
        flags |= Poppler::Page::IgnoreCase;
    return p->search(text, flags);
}

std::vector<TPdfOutlineEntry> TPdfDocument::Outline() const {
    std::vector<TPdfOutlineEntry> entries;
    QMutexLocker lock(&m_mutex);
    AddOutline(m_doc->outline(), m_path, entries, 0);
    return entries;
}

TPdfLinkTarget TPdfDocument::NamedDestination(const QString& name) const {
    TPdfLinkTarget target;
    if (name.isEmpty())
        return target;
    QMutexLocker lock(&m_mutex);
    const std::unique_ptr<Poppler::LinkDestination> dest = m_doc->linkDestination(name);
    // A destination is accepted only when its 1-based page lies within the document's page count;
    // otherwise the default, invalid target is returned.
    if (dest && dest->pageNumber() >= 1 && dest->pageNumber() <= int(m_sizes.size()))
        target = PdfInternalTarget(*dest);
    return target;
}
