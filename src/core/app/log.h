#pragma once
// The user-facing daily log in <app data>/logs/log4d_yyyymmdd.log.

#include <QDateTime>
#include <QString>
#include <functional>

struct TConfigItem;

// Appends one line. Does nothing until a configuration is attached or when logging is switched off.
// Safe to call from any thread: appends are serialised.
void WriteLog(const QString& message);

// The configuration whose NeedLog switch governs logging; nullptr detaches it (logging stops).
void SetLogConfig(const TConfigItem* cfg);
// Shown when the log folder or file cannot be written; the default prints to standard error. It is
// called without the log's lock held and from the thread that logged, so it may log itself.
void SetLogFailureHandler(std::function<void(const QString& text, const QString& caption)> handler);
// Clock used for the file name and the line stamp; tests replace it. nullptr restores the system clock.
void SetLogClock(std::function<QDateTime()> clock);

QString GetLogFolder();
QString GetLogFileName(const QDateTime& at);
