/*
 * Runs each cross-reference check on its own QThread against a private copy of the record it asks
 * about, and hands the leaf list back on the main thread. Start builds a TJob that owns the copy,
 * the stop flag and the result, launches its thread and queues finished() on the thread's finished
 * signal. finished() takes the job out of m_jobs, joins and deletes its thread, and calls OnReady
 * only for a job of the current generation that was not stopped. Stop raises the generation, flags
 * every job, then disconnects, joins and drops them all; the destructor relies on it so no thread
 * outlives the marker.
 */
#include "reports/crossrefthread.h"

#include "app/log.h"
#include "model/dmparse.h"
#include "reports/crossrefs.h"

#include <QThread>
#include <algorithm>
#include <exception>

struct TCrossReferenceMarker::TJob {
    TKind Kind = ckTree;
    TVirtualTree* Tree = nullptr;
    quint64 Generation = 0;
    // What the check asks about, copied from the tree record.
    bool HasRecord = false;
    // Record.LeafInfo is pointed at Leaf of this same job, so the copy lives exactly as long as
    // the job.
    TItemNodeInfo Record;
    TLeafInfo Leaf;
    std::atomic<bool> Stop{false};
    std::vector<TLeafInfo*> Result;
    QThread* Thread = nullptr;
};

TCrossReferenceMarker::TCrossReferenceMarker(const TDmParse& parse, QObject* parent)
    : QObject(parent), m_parse(parse) {}

TCrossReferenceMarker::~TCrossReferenceMarker() {
    Stop();
}

void TCrossReferenceMarker::Start(TKind kind, const TItemNodeInfo* record, TVirtualTree* tree) {
    auto job = std::make_unique<TJob>();
    job->Kind = kind;
    job->Tree = tree;
    // Snapshot of the generation; finished() drops the result once Stop() has raised m_generation
    // past it.
    job->Generation = m_generation;
    if (record) {
        job->HasRecord = true;
        job->Record.NodeType = record->NodeType;
        job->Record.SubmInfo = record->SubmInfo;
        if (record->LeafInfo) {
            job->Leaf.url = record->LeafInfo->url;
            job->Leaf.ID = record->LeafInfo->ID;
            job->Leaf.SubmInfo = record->LeafInfo->SubmInfo;
            // The copy points at the job's own leaf, never the caller's, which may be freed while
            // the thread runs.
            job->Record.LeafInfo = &job->Leaf;
        }
    }
    TJob* raw = job.get();
    const TDmParse& parse = m_parse;
    // The raw job pointer stays valid in the thread because a job is destroyed only after its
    // thread is joined, in finished() or Stop(); parse is held by reference and must outlive the
    // marker.
    raw->Thread = QThread::create([raw, &parse] {
        try {
            raw->Result = BuildReferrencedFileList(parse, raw->HasRecord ? &raw->Record : nullptr, &raw->Stop);
        } catch (const std::exception& e) {
            // Nothing crosses the thread boundary; the check just finds nothing.
            raw->Result.clear();
            WriteLog(QStringLiteral("Error occured in the cross-reference check. Error msg: ") +
                     QString::fromLocal8Bit(e.what()));
        }
    });
    // Queued with this as context, so finished() runs on the marker's thread after the worker has
    // left its function.
    connect(
        raw->Thread, &QThread::finished, this, [this, raw] { finished(raw); }, Qt::QueuedConnection);
    m_jobs.push_back(std::move(job));
    raw->Thread->start(QThread::LowPriority);
}

void TCrossReferenceMarker::finished(TJob* job) {
    const auto it = std::find_if(m_jobs.begin(), m_jobs.end(), [job](const auto& j) { return j.get() == job; });
    if (it == m_jobs.end())
        return;
    std::unique_ptr<TJob> owned = std::move(*it);
    m_jobs.erase(it);
    // The finished signal comes from the ending thread itself, so it is joined before being
    // deleted.
    owned->Thread->wait();
    delete owned->Thread;
    if (owned->Generation == m_generation && !owned->Stop.load() && OnReady)
        OnReady(owned->Kind, owned->Tree, owned->Result);
}

void TCrossReferenceMarker::Stop() {
    ++m_generation;
    for (const auto& job : m_jobs)
        job->Stop.store(true);
    for (const auto& job : m_jobs) {
        // Disconnected first so no finished() call for this job is delivered after it is deleted
        // below.
        job->Thread->disconnect(this);
        job->Thread->wait();
        delete job->Thread;
    }
    m_jobs.clear();
}
