#include "app/log.h"

#include "app/config.h"
#include "app/folders.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <mutex>

namespace {

std::mutex g_logMutex;
const TConfigItem* g_config = nullptr;
std::function<void(const QString&, const QString&)> g_failureHandler;
std::function<QDateTime()> g_clock;

void reportFailure(const QString& text) {
    if (g_failureHandler)
        g_failureHandler(text, QStringLiteral("Warning"));
    else
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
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
    std::lock_guard lock(g_logMutex);
    if (!g_config || !g_config->NeedLog)
        return;
    const QDateTime now = g_clock ? g_clock() : QDateTime::currentDateTime();
    const QString folder = GetLogFolder();
    if (!QDir(folder).exists() && !QDir().mkdir(folder))
        reportFailure(QStringLiteral("Error occured when trying to create logs directorty, error msg: ") +
                      QStringLiteral("cannot create ") + folder);
    QFile file(GetLogFileName(now));
    const QString line =
        now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral(" - ") + message + QStringLiteral("\r\n");
    const QByteArray bytes = line.toLocal8Bit();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size())
        reportFailure(QStringLiteral("Error occured when trying to log something, error msg: ") + file.errorString());
}
