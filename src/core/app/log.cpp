/*
 * Appends timestamped lines to a per-day file under the app data folder. One mutex guards the
 * attached configuration, the failure handler and the clock, and the setters may be called at any
 * time. Until SetLogConfig supplies a configuration with NeedLog set, WriteLog returns at once.
 * WriteLog collects write failures while it holds the lock and passes them to the handler only
 * after releasing it.
 */
#include "app/log.h"

#include "app/config.h"
#include "app/folders.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <mutex>

namespace {

std::mutex g_logMutex;
const TConfigItem* g_config = nullptr;
std::function<void(const QString&, const QString&)> g_failureHandler;
// When empty, the system clock is used; tests install a fixed one so file names and line stamps
// are predictable.
std::function<QDateTime()> g_clock;

// Shows the failures of one call. Runs without the log's lock: the handler may open a message box
// whose event loop lets other code log meanwhile.
void reportFailures(const std::function<void(const QString&, const QString&)>& handler, const QStringList& texts) {
    for (const QString& text : texts) {
        if (handler)
            handler(text, QStringLiteral("Warning"));
        else
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
}

} // namespace

void SetLogConfig(const TConfigItem* cfg) {
    std::lock_guard lock(g_logMutex);
    g_config = cfg;
}

void SetLogFailureHandler(std::function<void(const QString&, const QString&)> handler) {
    std::lock_guard lock(g_logMutex);
    g_failureHandler = std::move(handler);
}

void SetLogClock(std::function<QDateTime()> clock) {
    std::lock_guard lock(g_logMutex);
    g_clock = std::move(clock);
}

QString GetLogFolder() { return GetAppDataFolder() + QStringLiteral("logs/"); }

QString GetLogFileName(const QDateTime& at) {
    return GetLogFolder() + QStringLiteral("log4d_") + at.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");
}

void WriteLog(const QString& message) {
    // The failures and a copy of the handler are gathered inside the locked block, so that
    // reportFailures can run after the lock is released.
    QStringList failures;
    std::function<void(const QString&, const QString&)> handler;
    {
        std::lock_guard lock(g_logMutex);
        if (!g_config || !g_config->NeedLog)
            return;
        // The same instant names the file and stamps the line, so a write just before midnight
        // cannot land in the next day's file.
        const QDateTime now = g_clock ? g_clock() : QDateTime::currentDateTime();
        const QString folder = GetLogFolder();
        // QDir::mkdir creates only the last level, so the app data folder must already exist. A
        // failure here is noted but the append is still tried, so both failures can be reported.
        if (!QDir(folder).exists() && !QDir().mkdir(folder))
            failures << QStringLiteral("Error occured when trying to create logs directorty, error msg: ") +
                            QStringLiteral("cannot create ") + folder;
        QFile file(GetLogFileName(now));
        const QString line = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral(" - ") + message +
                             QStringLiteral("\r\n");
        const QByteArray bytes = line.toLocal8Bit();
        // A short write counts as a failure; Append keeps the day's earlier lines.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size())
            failures << QStringLiteral("Error occured when trying to log something, error msg: ") + file.errorString();
        if (failures.isEmpty())
            return;
        handler = g_failureHandler;
    }
    reportFailures(handler, failures);
}
