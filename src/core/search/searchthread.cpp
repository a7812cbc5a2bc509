/*
 * Runs one search on a worker thread over the snapshot the thread owns, and reports each batch of
 * hits and the final outcome as signals tagged with the search's generation.
 */
#include "search/searchthread.h"

TSearchThread::TSearchThread(TSearchSnapshot snapshot, TTocSearchCriteria criteria, quint64 generation, QObject* parent)
    : QThread(parent), m_snapshot(std::move(snapshot)), m_toc(std::move(criteria)), m_generation(generation) {}

TSearchThread::TSearchThread(TSearchSnapshot snapshot, TStudySearchCriteria criteria, quint64 generation,
                             QObject* parent)
    : QThread(parent), m_snapshot(std::move(snapshot)), m_study(std::move(criteria)), m_isStudy(true),
      m_generation(generation) {}

// Sets the stop flag before waiting, so a running walk ends at its next item instead of going
// through the rest of the snapshot.
TSearchThread::~TSearchThread() {
    StopSearch();
    wait();
}

void TSearchThread::run() {
    const auto deliver = [this](const std::vector<int>& hits) {
        Q_EMIT HitsFound(m_generation, QList<int>(hits.begin(), hits.end()));
    };
    // SearchFinished is emitted after every run, whether it was stopped or not.
    const bool completed = m_isStudy ? RunStudySearch(m_snapshot, m_study, m_stop, deliver)
                                     : RunTocSearch(m_snapshot, m_toc, m_stop, deliver);
    Q_EMIT SearchFinished(m_generation, completed);
}
