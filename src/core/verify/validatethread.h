#pragma once
// The worker that hashes the files of a verification list, one at a time in list order, and tells
// the GUI thread through queued signals what it did. It never touches a window.

#include "verify/verifylist.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>
#include <atomic>

// What the progress display shows: info label, progress bar and Cancel button when Visible, and
// the report window's caption.
struct TVerifyProgress {
    bool Visible = false;
    int Maximum = 0;
    int Position = 0;
    QString Caption;
    QString Info;
};

// One verified entry. Status and checksum are copies taken when the entry was done, so the receiver
// need not read a leaf the worker may still be writing; the leaf itself serves as the row's data.
struct TVerifyResult {
    quint64 Generation = 0;
    int Index = -1;
    TLeafInfo* Leaf = nullptr;
    bool Listed = false; // false for "delete" leaves, which the report leaves out
    TChecksumVerifyStatus Status = cvsUnverified;
    QString ActualChecksum;
    TVerifyNote Note; // why it failed without a digest to compare, if so
};

class TValidateThread final : public QThread {
    Q_OBJECT
public:
    // The list and the leaves it references must outlive the thread and stay unchanged while it runs.
    // Generation tags every signal so a listener can drop results of a run it no longer shows.
    // The language texts are taken here, on the creating thread.
    explicit TValidateThread(TVerifyList& list, quint64 generation = 0, QObject* parent = nullptr);
    // Asks a running verification to stop and waits for it.
    ~TValidateThread() override;

    // Set by the GUI thread (Cancel, closing the window); polled before each entry.
    std::atomic<bool> StopVerify{false};

    bool IsVerifing() const { return m_isVerifing.load(); }
    quint64 Generation() const { return m_generation; }
    QDateTime StartTime() const;
    QDateTime EndTime() const;
    // Rows the report already holds before this run (a repeated run appends its rows to them); the
    // completed status line counts them too.
    void SetReportRowOffset(int rows) { m_rowOffset = rows; }

    // The thread body; also callable directly to verify on the calling thread.
    void DoVerifyChecksums();

    // "yyyy-mm-dd hh:mm:ss", the form both status lines show times in.
    static QString FormatVerifyTime(const QDateTime& time);

Q_SIGNALS:
    void ProgressChanged(const TVerifyProgress& progress);
    void EntryVerified(const TVerifyResult& result);
    // The same results in batches (a few dozen milliseconds of work each, and the rest before the
    // run ends), for a listener on another thread: one queued event per file would keep that thread
    // waking up for every small file of a large dossier.
    void EntriesVerified(const QList<TVerifyResult>& results);
    // The report window's status line at the end of a run.
    void StatusLineChanged(quint64 generation, const QString& text);
    // A text for the main window's status bar, cleared again after clearAfterMs.
    void MainStatusText(const QString& text, int clearAfterMs);
    // Completed is false when the run was cancelled; rows is the report's row count at the end.
    void VerifyFinished(quint64 generation, bool completed, int rows);

protected:
    void run() override;

private:
    TVerifyList& m_list;
    const quint64 m_generation;
    std::atomic<bool> m_isVerifing{false};
    int m_rowOffset = 0;
    mutable QMutex m_timeMutex;
    QDateTime m_startTime;
    QDateTime m_endTime;

    struct TTexts {
        QString Verifying;
        QString Caption;
        QString CaptionInProgress;
        QString Cancelled;
        QString CompletedLong;
        QString CompletedShort;
    };
    const TTexts m_texts;
    static TTexts loadTexts();
    void setTime(QDateTime& field);
};
