#pragma once
// The worker of a search: tests a snapshot (search/searchwalk.h) against the criteria and hands the
// hits to the GUI thread in batches through queued signals. It reads only the snapshot it owns.

#include "search/searchcriteria.h"
#include "search/searchwalk.h"

#include <QList>
#include <QThread>
#include <atomic>

class TSearchThread final : public QThread {
    Q_OBJECT
public:
    // A table-of-contents search or a study search of the given snapshot.
    TSearchThread(TSearchSnapshot snapshot, TTocSearchCriteria criteria, quint64 generation, QObject* parent = nullptr);
    TSearchThread(TSearchSnapshot snapshot, TStudySearchCriteria criteria, quint64 generation,
                  QObject* parent = nullptr);
    // Stops a running search and waits for it.
    ~TSearchThread() override;

    // The user's Stop; polled before every item.
    void StopSearch() { m_stop.store(true); }
    bool IsStudy() const { return m_isStudy; }
    quint64 Generation() const { return m_generation; }
    // The items hits refer to; unchanged while the thread lives.
    const TSearchSnapshot& Snapshot() const { return m_snapshot; }

Q_SIGNALS:
    void HitsFound(quint64 generation, const QList<int>& indices);
    // completed is false when the search was stopped.
    void SearchFinished(quint64 generation, bool completed);

protected:
    void run() override;

private:
    TSearchSnapshot m_snapshot;
    TTocSearchCriteria m_toc;
    TStudySearchCriteria m_study;
    bool m_isStudy = false;
    quint64 m_generation = 0;
    std::atomic<bool> m_stop{false};
};
