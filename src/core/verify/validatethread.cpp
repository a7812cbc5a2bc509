/*
 * Runs a checksum verification of a list on a QThread, one entry at a time. Each entry is reported
 * through its own signal and again in time-sliced batches. A stop flag is polled before each
 * entry, and a cancelled run still flushes its batch and posts a status line. Start and end times
 * sit behind a mutex because other threads may read them while the worker writes them. The
 * language texts are read once at construction.
 */
#include "verify/validatethread.h"

#include "app/langmodule.h"
#include "app/log.h"

#include <QMutexLocker>
#include <exception>

TValidateThread::TValidateThread(TVerifyList& list, quint64 generation, QObject* parent)
    : QThread(parent), m_list(list), m_generation(generation), m_texts(loadTexts()) {}

TValidateThread::~TValidateThread() {
    // Stopping before waiting keeps a running verification from using the list after the object is
    // gone.
    StopVerify = true;
    wait();
    m_isVerifing = false;
}

TValidateThread::TTexts TValidateThread::loadTexts() {
    const TDmLang& lang = DmLang();
    TTexts t;
    t.Verifying = lang.GetCommonStr(QStringLiteral("str.verifying"));
    t.Caption = lang.GetCommonStr(QStringLiteral("msg.checksum.verified.caption"));
    t.CaptionInProgress = lang.GetCommonStr(QStringLiteral("msg.checksum.verified.caption.inprogress"));
    t.Cancelled = lang.GetCommonStr(QStringLiteral("msg.checksum.verified.canceled"));
    t.CompletedLong = lang.GetCommonStr(QStringLiteral("msg.checksum.verified.completed.long"));
    t.CompletedShort = lang.GetCommonStr(QStringLiteral("msg.checksum.verified.completed.short"));
    return t;
}

QString TValidateThread::FormatVerifyTime(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QDateTime TValidateThread::StartTime() const {
    QMutexLocker lock(&m_timeMutex);
    return m_startTime;
}

QDateTime TValidateThread::EndTime() const {
    QMutexLocker lock(&m_timeMutex);
    return m_endTime;
}

void TValidateThread::setTime(QDateTime& field) {
    QMutexLocker lock(&m_timeMutex);
    field = QDateTime::currentDateTime();
}

void TValidateThread::run() {
    // Nothing may escape the worker: a failure ends the run as cancelled, with a log line.
    try {
        DoVerifyChecksums();
    } catch (const std::exception& e) {
        WriteLog(QStringLiteral("Checksum verification stopped by an error: ") + QString::fromLocal8Bit(e.what()));
        m_isVerifing = false;
        Q_EMIT VerifyFinished(m_generation, false, m_rowOffset);
    }
}

void TValidateThread::DoVerifyChecksums() {
    m_isVerifing = true;
    setTime(m_startTime);
    const int count = m_list.Count();
    // Starting from the offset makes both the completed status line and VerifyFinished include
    // rows from earlier runs.
    int rows = m_rowOffset;
    bool completed = true;
    constexpr qint64 kBatchMs = 25;
    QList<TVerifyResult> batch;
    QElapsedTimer sinceBatch;
    sinceBatch.start();
    auto sendBatch = [&] {
        if (!batch.isEmpty())
            Q_EMIT EntriesVerified(batch);
        batch.clear();
        sinceBatch.restart();
    };

    for (int i = 0; i < count; ++i) {
        // A cancel flushes the pending batch, hides the progress display at position i, and clears
        // StopVerify so a later call on the same object starts unstopped.
        if (StopVerify.load()) {
            sendBatch();
            Q_EMIT ProgressChanged({false, count, i, m_texts.Caption, QString()});
            setTime(m_endTime);
            Q_EMIT StatusLineChanged(m_generation, FormatMessage(m_texts.Cancelled, {FormatVerifyTime(StartTime()),
                                                                                     FormatVerifyTime(EndTime())}));
            Q_EMIT MainStatusText(QString(), 1000);
            StopVerify = false;
            completed = false;
            break;
        }
        TLeafInfo* entry = m_list.At(i);
        Q_EMIT ProgressChanged(
            {true, count, i, m_texts.CaptionInProgress, m_texts.Verifying + QStringLiteral(": ") + entry->url});
        VerifyChecksumEntry(m_list, entry);
        const bool listed = IsListedInReport(entry);
        if (listed)
            ++rows;
        const TVerifyResult result{
            m_generation, i, entry, listed, entry->ChecksumVerifyStatus, entry->ActualChecksum, m_list.Note(entry)};
        Q_EMIT EntryVerified(result);
        batch.append(result);
        // A batch is sent once 25 ms have passed since the last send. Forty files done within that
        // time travel as one signal.
        if (sinceBatch.elapsed() >= kBatchMs)
            sendBatch();
    }
    // The final flush comes before VerifyFinished, so a listener receives every result before the
    // end of the run.
    sendBatch();

    if (completed) {
        setTime(m_endTime);
        Q_EMIT ProgressChanged({false, count, count, m_texts.Caption, QString()});
        Q_EMIT StatusLineChanged(
            m_generation, FormatMessage(m_texts.CompletedLong, {FormatVerifyTime(StartTime()),
                                                                FormatVerifyTime(EndTime()), QString::number(rows)}));
        Q_EMIT MainStatusText(m_texts.CompletedShort, 500);
    }
    // This is emitted on both a completed and a cancelled run.
    Q_EMIT VerifyFinished(m_generation, completed, rows);
    m_isVerifing = false;
}
