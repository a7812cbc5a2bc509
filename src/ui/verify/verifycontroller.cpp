/*
 * Drives checksum verification runs from the GUI thread. Each command fills m_list and clears the
 * report window, then startPrepared shows the window and startRun creates a TValidateThread tagged
 * with a fresh generation number. entryVerified queues each result's row and records its status; a
 * timer-driven flush pushes the queued rows, the progress text and one LeavesChanged per interval.
 * runFinished ends the run and reports the counts. The generation counter is the guard the whole
 * file shares: every new run and every StopAndForget bumps it, so any signal still queued by an
 * older worker is ignored when it arrives.
 */
#include "ui/verify/verifycontroller.h"

#include "app/langmodule.h"
#include "nav/virtualtree.h"
#include "ui/verify/verifyresult.h"
#include "verify/collectleaves.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace {

// The starting and smallest flush interval in milliseconds; flush raises it as the report grows,
// up to 250.
constexpr int kFlushIntervalMs = 50;

} // namespace

// The timer is parented to the controller, so it lives as long as the controller does. The
// window's Cancel and Re-verify buttons are routed straight into Cancel and ReVerify.
TVerifyController::TVerifyController(TFrmVerifyResult* window, QObject* parent) : QObject(parent), m_window(window) {
    m_flushTimer = new QTimer(this);
    m_flushTimer->setInterval(kFlushIntervalMs);
    connect(m_flushTimer, &QTimer::timeout, this, &TVerifyController::flush);
    connect(m_window, &TFrmVerifyResult::CancelRequested, this, &TVerifyController::Cancel);
    connect(m_window, &TFrmVerifyResult::ReverifyRequested, this, &TVerifyController::ReVerify);
}

TVerifyController::~TVerifyController() {
    // The worker must be gone before the list it walks.
    m_thread.reset();
}

// A null node counts as the whole dossier, like application and current-view nodes.
bool TVerifyController::IsWholeDossierNode(const TVirtualNode* node) {
    if (!node)
        return true;
    const TNodeType type = node->Data().NodeType;
    return type == ntApplication || type == ntCurrent;
}

bool TVerifyController::VerifyNode(TVirtualTree& tree, TVirtualNode* node, TApplicationInfo* app,
                                   const TBackboneInfoManager* locations, const QString& caption) {
    // Also refused while a dossier listing is running, so a call reached from the events pumped
    // below cannot clear the list that is being filled.
    if (m_isVerifing || m_listing)
        return false;
    m_list.Clear();
    m_window->ClearRows();
    if (app && locations && IsWholeDossierNode(node)) {
        // Tens of thousands of leaves: paint and timers go on while they are listed, commands wait.
        m_listing = true;
        m_listingAbandoned = false;
        // The callback pumps every event except user input between steps of the collection. If
        // StopAndForget runs from one of those events, it sets m_listingAbandoned, which is
        // checked once collection returns.
        CollectDossierToVerify(*app, *locations, m_list,
                               [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
        m_listing = false;
        // An abandoned listing may hold leaves of a model that is about to be freed, so the list
        // is dropped and no run starts.
        if (m_listingAbandoned) {
            m_list.Clear();
            return false;
        }
    } else {
        // Reached for ordinary nodes, and also for whole-dossier nodes when app or locations is
        // null.
        CollectLeavesToVerify(tree, node, m_list);
    }
    return startPrepared(caption);
}

bool TVerifyController::VerifyLeaf(TLeafInfo* leaf, const QString& caption) {
    if (m_isVerifing || m_listing || !leaf)
        return false;
    m_list.Clear();
    m_window->ClearRows();
    AddLeafToVerifyList(leaf, m_list);
    return startPrepared(caption);
}

bool TVerifyController::ReVerify() {
    if (m_isVerifing || m_listing || m_list.IsEmpty())
        return false;
    // The rows of the earlier run would only contradict the new ones.
    m_window->ClearRows();
    // An empty caption leaves DisplayCaption as the earlier run set it.
    return startPrepared(QString());
}

bool TVerifyController::startPrepared(const QString& caption) {
    // Returns false before showing the window, for example when a node has no leaves below it.
    if (m_list.IsEmpty())
        return false;
    m_window->ShowVerifyProgress(
        true, m_list.Count(), 0,
        LangStrOr(QStringLiteral("str.cs.veryfication.in.progress"),
                  QStringLiteral("Checksum Verification in Progress")),
        LangStrOr(QStringLiteral("str.prepare.veryfing"), QStringLiteral("Preparing checksum verification...")));
    if (!caption.isEmpty())
        m_window->DisplayCaption = caption;
    m_window->showNormal();
    m_window->raise();
    return startRun();
}

bool TVerifyController::startRun() {
    // The old worker is released before the new one is made, so at most one TValidateThread exists
    // at a time.
    m_thread.reset();
    // The generation is pre-incremented: for example, 3 becomes 4, and from then on anything
    // tagged 3 is dropped.
    m_thread = std::make_unique<TValidateThread>(m_list, ++m_generation);
    TValidateThread* thread = m_thread.get();
    // Batches: a per-file event would wake this thread for every small file.
    connect(thread, &TValidateThread::EntriesVerified, this, &TVerifyController::entriesVerified);
    connect(thread, &TValidateThread::StatusLineChanged, this, [this](quint64 generation, const QString& text) {
        if (generation == m_generation)
            m_window->SetStatusLine(text);
    });
    connect(thread, &TValidateThread::VerifyFinished, this, &TVerifyController::runFinished);
    m_isVerifing = true;
    // -1 means that no entry has been reported yet; flush shows progress only once an index is 0
    // or more.
    m_lastIndex = -1;
    m_progressDirty = m_leavesDirty = false;
    Q_EMIT RunningChanged(true);
    // The timer starts before the worker, so the first batch is picked up by the next tick.
    m_flushTimer->start(kFlushIntervalMs);
    thread->start();
    return true;
}

void TVerifyController::entriesVerified(const QList<TVerifyResult>& results) {
    for (const TVerifyResult& result : results)
        entryVerified(result);
}

void TVerifyController::entryVerified(const TVerifyResult& result) {
    // Results of a run that was stopped and forgotten name leaves that may be gone.
    if (result.Generation != m_generation || !m_isVerifing)
        return;
    // This only queues the row; it reaches the table at the next flush.
    m_window->AddResult(result);
    if (result.Leaf)
        m_results.Record(*result.Leaf, result.Status);
    m_leavesDirty = m_progressDirty = true;
    m_lastIndex = result.Index;
    Q_EMIT EntryReceived(result.Index);
}

void TVerifyController::flush() {
    m_window->FlushRows();
    // Longer lists repaint less often: every batch costs the view a little more.
    m_flushTimer->setInterval(std::clamp(m_window->Model()->rowCount() / 200, kFlushIntervalMs, 250));
    // The range check protects m_list.At. The bar shows index plus one, so index 9 of 100 shows 10
    // of 100.
    if (m_progressDirty && m_isVerifing && m_lastIndex >= 0 && m_lastIndex < m_list.Count())
        m_window->ShowVerifyProgress(true, m_list.Count(), m_lastIndex + 1,
                                     LangStrOr(QStringLiteral("msg.checksum.verified.caption.inprogress"),
                                               QStringLiteral("Checksum Verification in Progress...")),
                                     LangStrOr(QStringLiteral("str.verifying"), QStringLiteral("Verifying")) +
                                         QStringLiteral(": ") + m_list.At(m_lastIndex)->url);
    m_progressDirty = false;
    if (m_leavesDirty)
        Q_EMIT LeavesChanged();
    m_leavesDirty = false;
}

void TVerifyController::runFinished(quint64 generation, bool completed, int rows) {
    // The counts are taken from the model's rows instead.
    Q_UNUSED(rows);
    // A stale finish signal from a forgotten run must not end the current run.
    if (generation != m_generation)
        return;
    // Flushing before counting matters: the counts come from the model's rows, so without this
    // flush the last queued batch would be left out.
    flush();
    m_flushTimer->stop();
    // This is cleared only after the flush, because flush updates the progress only while a run is
    // marked active.
    m_isVerifing = false;
    m_window->ShowVerifyProgress(
        false, 0, 0,
        LangStrOr(QStringLiteral("msg.checksum.verified.caption"), QStringLiteral("Checksum Verification")), QString());
    const TVerifyCounts counts = CountVerifyReportRows(m_window->Model()->Rows());
    const QString countsText = FormatMessage(
        LangStrOr(QStringLiteral("msg.checksum.verified.counts"), QStringLiteral("%s passed, %s failed.")),
        {QString::number(counts.Passed), QString::number(counts.Failed)});
    QString text;
    // Only a completed run selects the first row and brings the window back; after a cancel the
    // window is left as it was.
    if (completed) {
        m_window->SelectFirstRow();
        text = LangStrOr(QStringLiteral("msg.checksum.verified.completed.short"),
                         QStringLiteral("Checksum verification completed."));
        m_window->showNormal();
    } else {
        text = LangStrOr(QStringLiteral("msg.checksum.verified.canceled.short"),
                         QStringLiteral("Checksum verification cancelled."));
    }
    // The status bar text is the outcome sentence followed by the passed and failed counts.
    Q_EMIT StatusText(text + QLatin1Char(' ') + countsText);
    Q_EMIT RunningChanged(false);
    Q_EMIT Finished(completed, counts);
}

void TVerifyController::Cancel() {
    // This only raises the worker's StopVerify flag. m_isVerifing stays true until runFinished
    // arrives, and rows already listed stay.
    if (m_thread && m_isVerifing)
        m_thread->StopVerify = true;
}

void TVerifyController::StopAndForget() {
    const bool wasRunning = m_isVerifing;
    // If this is called during a dossier listing, VerifyNode discards the list once collection
    // returns.
    m_listingAbandoned = m_listing;
    // A new generation first: whatever the stopped worker already queued is dropped on arrival.
    ++m_generation;
    // The worker is released before m_list is cleared, because it walks that list.
    m_thread.reset();
    m_flushTimer->stop();
    m_isVerifing = false;
    m_progressDirty = m_leavesDirty = false;
    m_window->ClearRows();
    m_window->ShowVerifyProgress(false, 0, 0, QString(), QString());
    m_list.Clear();
    m_results.Clear();
    // RunningChanged(false) is sent only if a run was actually active, so listeners never see a
    // spurious stop.
    if (wasRunning)
        Q_EMIT RunningChanged(false);
}
