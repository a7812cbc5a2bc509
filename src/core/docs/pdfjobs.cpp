/*
 * Runs tile rendering and text search on its own two-thread pool and reports back through queued
 * calls to this object's thread. Tiles render one at a time from m_waiting, each result starting
 * the next; a search walks all pages in one worker job. SetDocument and StopFind bump generation
 * counters so that queued callbacks of a replaced document or an abandoned search do nothing.
 */
#include "docs/pdfjobs.h"

#include <QThread>
#include <algorithm>

TPdfJobs::TPdfJobs(QObject* parent) : QObject(parent) {
    // A tile and a search may run side by side; they take turns on the document's mutex.
    m_pool.setMaxThreadCount(2);
}

TPdfJobs::~TPdfJobs() {
    StopFind();
    m_waiting.clear();
    // clear drops jobs not yet started; waitForDone then waits for the running ones, whose lambdas
    // capture `this`.
    m_pool.clear();
    m_pool.waitForDone();
}

void TPdfJobs::SetDocument(std::shared_ptr<TPdfDocument> doc) {
    StopFind();
    m_waiting.clear();
    m_doc = std::move(doc);
    ++m_docGeneration;
    // A tile still rendering belongs to the old document; its result is dropped on arrival.
    m_rendering = false;
}

void TPdfJobs::RequestTiles(std::vector<TPdfTileKey> tiles) {
    // The tile already rendering is removed from the new list so it is not rendered twice.
    if (m_rendering)
        tiles.erase(std::remove(tiles.begin(), tiles.end(), m_running), tiles.end());
    m_waiting = std::move(tiles);
    StartNextTile();
}

void TPdfJobs::StartNextTile() {
    if (m_rendering || m_waiting.empty() || !m_doc)
        return;
    m_running = m_waiting.front();
    m_waiting.erase(m_waiting.begin());
    m_rendering = true;
    const quint64 generation = m_docGeneration;
    std::shared_ptr<TPdfDocument> doc = m_doc;
    const TPdfTileKey key = m_running;
    // The job keeps its own shared_ptr copy, so the document outlives a SetDocument call made
    // during rendering.
    m_pool.start([this, doc, key, generation] {
        QImage image = doc->Render(key.Page, key.Dpi(), key.Rect);
        QMetaObject::invokeMethod(
            this,
            [this, key, generation, image = std::move(image)] {
                // A changed generation means SetDocument ran meanwhile and already reset
                // m_rendering, so this result must not touch the new queue.
                if (generation != m_docGeneration)
                    return;
                m_rendering = false;
                if (!image.isNull())
                    Q_EMIT TileReady(key, image);
                else
                    qCWarning(lcPdf) << "page" << key.Page + 1 << "could not be rendered";
                // Failed tiles also start the next one, so the queue keeps draining.
                StartNextTile();
            },
            Qt::QueuedConnection);
    });
}

void TPdfJobs::StartFind(const QString& text, bool caseSensitive, int startPage) {
    StopFind();
    if (!m_doc || text.isEmpty())
        return;
    m_finding = true;
    const quint64 generation = ++m_findGeneration;
    // Each search owns a stop flag; StopFind sets it and the worker checks it around every page.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_findStop = stop;
    std::shared_ptr<TPdfDocument> doc = m_doc;
    const int count = doc->PageCount();
    // With count 0 the loop runs no page and the search ends at once through FindFinished.
    const int start = std::clamp(startPage, 0, std::max(0, count - 1));
    m_pool.start([this, doc, text, caseSensitive, start, count, stop, generation] {
        for (int i = 0; i < count && !stop->load(); ++i) {
            const int page = (start + i) % count;
            QList<QRectF> rects = doc->Search(page, text, caseSensitive);
            if (stop->load())
                return;
            QMetaObject::invokeMethod(
                this,
                [this, page, generation, rects = std::move(rects)] {
                    if (generation == m_findGeneration && m_finding)
                        Q_EMIT FoundOnPage(page, rects);
                },
                Qt::QueuedConnection);
            // Let a waiting tile take the document between two pages.
            QThread::yieldCurrentThread();
        }
        if (stop->load())
            return;
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation != m_findGeneration || !m_finding)
                    return;
                m_finding = false;
                Q_EMIT FindFinished();
            },
            Qt::QueuedConnection);
    });
}

void TPdfJobs::StopFind() {
    if (m_findStop)
        m_findStop->store(true);
    m_findStop.reset();
    ++m_findGeneration;
    m_finding = false;
}

void TPdfJobs::WaitForIdle() {
    m_pool.waitForDone();
}
