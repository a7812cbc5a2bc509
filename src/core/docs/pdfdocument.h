#pragma once
// One open PDF, shared by the view and its background jobs. Poppler documents are not thread
// safe, so every access goes through the document's own mutex; callers hold the object through
// a shared pointer so that a job still running keeps it alive.

#include "docs/pdflinks.h"
#include "docs/pdftext.h"

#include <QImage>
#include <QList>
#include <QLoggingCategory>
#include <QMutex>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace Poppler {
class Document;
}

Q_DECLARE_LOGGING_CATEGORY(lcPdf)

struct TPdfLinkArea {
    QRectF Area; // points, origin at the page's top left
    TPdfLinkTarget Target;
};

struct TPdfOutlineEntry {
    QString Title;
    TPdfLinkTarget Target;
    bool Open = false;
    std::vector<TPdfOutlineEntry> Children;
};

class TPdfDocument {
public:
    enum class TLoadError { None, Missing, Broken, Locked };

    // Opens the file and reads the page sizes; `progress` hears 0..100 while that runs.
    static std::shared_ptr<TPdfDocument> Load(const QString& path, TLoadError* error,
                                              const std::function<void(int)>& progress = {});
    ~TPdfDocument();

    QString FilePath() const { return m_path; }
    int PageCount() const { return int(m_sizes.size()); }
    const std::vector<QSizeF>& PageSizes() const { return m_sizes; }

    // Renders the part `deviceRect` of the page at `dpi` dots per inch (any thread).
    QImage Render(int page, double dpi, const QRect& deviceRect) const;
    std::vector<TPdfWord> Words(int page) const;
    std::vector<TPdfLinkArea> Links(int page) const;
    // Like Links(), but gives up at once while another thread holds the document.
    bool TryLinks(int page, std::vector<TPdfLinkArea>* links) const;
    QList<QRectF> Search(int page, const QString& text, bool caseSensitive) const;
    std::vector<TPdfOutlineEntry> Outline() const;
    // A named destination of this document (Page -1 when unknown).
    TPdfLinkTarget NamedDestination(const QString& name) const;

private:
    TPdfDocument() = default;
    std::vector<TPdfLinkArea> LinksLocked(int page) const;

    QString m_path;
    std::unique_ptr<Poppler::Document> m_doc;
    std::vector<QSizeF> m_sizes;
    mutable QMutex m_mutex;
};
