/*
 * Tests the log writer, which appends one timestamped line per WriteLog call to a file per day, in
 * a logs folder under XDG_DATA_HOME. SetLogConfig, SetLogClock and SetLogFailureHandler set the
 * shared state it reads. SetUp points XDG_DATA_HOME at a temporary folder, fixes the clock at a
 * settable time two seconds before midnight and attaches the fixture's own configuration. TearDown
 * detaches all three so later tests find the global logger unhooked. The cases cover the line
 * format and the change of day, logging switched off, concurrent writers, and failures reported
 * while the log is not held.
 */
#include "app/config.h"
#include "app/folders.h"
#include "app/log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

struct LogFixture : ::testing::Test {
    QTemporaryDir dir;
    // Read before SetUp overrides the variable, so TearDown can restore whatever value the test
    // process started with.
    QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
    TConfigItem cfg;
    QDateTime now = QDateTime(QDate(2026, 3, 4), QTime(23, 59, 58));

    void SetUp() override {
        qputenv("XDG_DATA_HOME", dir.path().toUtf8());
        // The lambda captures this, so assigning to now inside a test moves the log clock;
        // TearDown clears it before the fixture and its now go away.
        SetLogClock([this] { return now; });
        SetLogConfig(&cfg);
    }
    void TearDown() override {
        SetLogConfig(nullptr);
        SetLogClock(nullptr);
        qputenv("XDG_DATA_HOME", oldXdg);
    }
    QByteArray read(const QString& name) {
        // A missing file reads as an empty array, so a test cannot tell a missing file from an
        // empty one.
        QFile f(dir.filePath(QStringLiteral("Tarnwick/LumivexQuellonR42/logs/") + name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(LogFixture, DailyFileLineFormatAndMidnight) {
    WriteLog(QStringLiteral("first"));
    // The fixed time is two seconds before midnight, so three seconds later falls on the next day
    // and must open the next day's file.
    now = now.addSecs(3); // 00:00:01 the next day
    WriteLog(QStringLiteral("second\nline"));
    // Each line is the timestamp, " - ", the message and CR LF.
    EXPECT_EQ(read(QStringLiteral("log4d_20260304.log")), QByteArray("2026-03-04 23:59:58 - first\r\n"));
    EXPECT_EQ(read(QStringLiteral("log4d_20260305.log")), QByteArray("2026-03-05 00:00:01 - second\nline\r\n"))
        << "line breaks inside a message are kept";
}

TEST_F(LogFixture, NeedLogOffWritesNothingAndCreatesNoFolder) {
    cfg.NeedLog = false;
    WriteLog(QStringLiteral("hidden"));
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("Tarnwick/LumivexQuellonR42/logs"))).exists());
    // With no configuration attached, nothing may be written even though NeedLog is now true.
    SetLogConfig(nullptr);
    cfg.NeedLog = true;
    WriteLog(QStringLiteral("no configuration attached"));
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("Tarnwick/LumivexQuellonR42/logs"))).exists());
}

TEST_F(LogFixture, ConcurrentWritersNeverInterleave) {
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                WriteLog(QStringLiteral("thread %1 line %2 ").arg(t).arg(i) + QString(40, QLatin1Char('x')));
        });
    for (auto& th : threads)
        th.join();
    // Splitting on LF leaves each CR at the end of its piece, hence the suffix check with '\r',
    // and the empty piece after the last LF is skipped.
    const QList<QByteArray> lines = read(QStringLiteral("log4d_20260304.log")).split('\n');
    int complete = 0;
    for (const QByteArray& l : lines) {
        if (l.isEmpty())
            continue;
        EXPECT_TRUE(l.startsWith("2026-03-04 23:59:58 - thread ")) << l.constData();
        EXPECT_TRUE(l.endsWith(QByteArray(QByteArray(40, 'x') + '\r'))) << l.constData();
        ++complete;
    }
    // 4 threads x 200 lines = 800 whole lines; a torn or merged line would fail a prefix or suffix
    // check or change the count.
    EXPECT_EQ(complete, kThreads * kLines);
}

TEST_F(LogFixture, UnwritableFolderIsReportedNotThrown) {
    QString reported;
    SetLogFailureHandler([&](const QString& text, const QString&) { reported = text; });
    // A file where the log folder should be makes both steps fail.
    QDir().mkpath(dir.filePath(QStringLiteral("Tarnwick/LumivexQuellonR42")));
    // A plain file at the logs path makes both creating the folder and opening the log file fail.
    QFile blocker(dir.filePath(QStringLiteral("Tarnwick/LumivexQuellonR42/logs")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    WriteLog(QStringLiteral("lost"));
    SetLogFailureHandler(nullptr);
    EXPECT_TRUE(reported.startsWith(QStringLiteral("Error occured when trying to log something, error msg: ")))
        << reported.toStdString();
}

TEST_F(LogFixture, FailureIsReportedWithoutHoldingTheLog) {
    // The failure box runs an event loop in which the window thread, or a worker, logs again: the
    // log must be free by then, or that call waits for the box forever.
    QDir().mkpath(dir.filePath(QStringLiteral("Tarnwick/LumivexQuellonR42")));
    QFile blocker(dir.filePath(QStringLiteral("Tarnwick/LumivexQuellonR42/logs")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    std::atomic<int> calls{0};
    bool otherThreadFinished = false;
    // Kept outside the handler: waiting for a blocked worker inside it would hang the test.
    std::future<void> other;
    SetLogFailureHandler([&](const QString&, const QString&) {
        // Only the first call does the work; the nested WriteLog calls fail too and re-enter the
        // handler, which then only counts.
        if (calls.fetch_add(1) > 0)
            return;
        other = std::async(std::launch::async, [] { WriteLog(QStringLiteral("from a worker")); });
        // The worker can finish only if the logger released its lock before calling the handler;
        // without the 10 s bound a held lock would hang the test here.
        otherThreadFinished = other.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (otherThreadFinished)
            WriteLog(QStringLiteral("from the same thread"));
    });
    WriteLog(QStringLiteral("lost"));
    if (other.valid())
        other.wait();
    SetLogFailureHandler(nullptr);
    EXPECT_TRUE(otherThreadFinished) << "a worker's log call waited while the failure was being shown";
    // Three calls, each failing to create the folder and to write the file.
    EXPECT_EQ(calls.load(), 6);
}
