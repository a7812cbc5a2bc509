#pragma once
// Background work on one PDF: rendering page tiles and searching text. Jobs run on a small
// thread pool of their own and report back on the thread that owns this object (queued), where
// results of a document that has been replaced meanwhile are dropped.

#include "docs/pdfdocument.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QRectF>
#include <QThreadPool>
#include <atomic>
#include <memory>
#include <vector>

// One rendered piece of a page: the page, the resolution and the part of the page image.
struct TPdfTileKey {
    int Page = -1;
    int Dpi100 = 0; // device dots per inch times 100
    QRect Rect;     // device pixels within the page image at that resolution

    double Dpi() const { return Dpi100 / 100.0; }
    bool operator==(const TPdfTileKey&) const = default;
};

inline size_t qHash(const TPdfTileKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.Page, key.Dpi100, key.Rect.x(), key.Rect.y(), key.Rect.width(), key.Rect.height());
}

class TPdfJobs final : public QObject {
    Q_OBJECT
public:
    explicit TPdfJobs(QObject* parent = nullptr);
    ~TPdfJobs() override;

    // Drops all waiting work of the previous document; running jobs finish unseen.
    void SetDocument(std::shared_ptr<TPdfDocument> doc);

    // Replaces the waiting tiles (most wanted first). One tile renders at a time: the document's
    // mutex would serialise them anyway, and a short queue keeps scrolling responsive.
    void RequestTiles(std::vector<TPdfTileKey> tiles);
    bool IsRendering() const { return m_rendering || !m_waiting.empty(); }

    // Searches every page, starting at `startPage` and wrapping round; each page reports once.
    void StartFind(const QString& text, bool caseSensitive, int startPage);
    void StopFind();
    bool IsFinding() const { return m_finding; }

    // Blocks until nothing runs any more (tests, shutdown).
    void WaitForIdle();

Q_SIGNALS:
    void TileReady(const TPdfTileKey& key, const QImage& image);
    void FoundOnPage(int page, const QList<QRectF>& rects);
    void FindFinished();

private:
    void StartNextTile();

    QThreadPool m_pool;
    std::shared_ptr<TPdfDocument> m_doc;
    quint64 m_docGeneration = 0;
    std::vector<TPdfTileKey> m_waiting;
    bool m_rendering = false;
    TPdfTileKey m_running;
    std::shared_ptr<std::atomic<bool>> m_findStop;
    quint64 m_findGeneration = 0;
    bool m_finding = false;
};
