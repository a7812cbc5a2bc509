#pragma once
// Set-up shared by the window tests.

#include "app/folders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace uitest {

// The window under test keeps its configuration and logs in home, never shows a blocking box, and
// reads the data folder of the build.
inline void UseScratchHomeAndBuildData(const QTemporaryDir& home) {
    qputenv("XDG_DATA_HOME", home.path().toUtf8() + "/xdg");
    qputenv("QUELLON_NO_DIALOGS", "1");
    SetAppFolderOverride(QStringLiteral(QUELLON_BIN_DIR));
}

// Copies every file below from to the same place below to.
inline void CopyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + QLatin1Char('/') + QDir(from).relativeFilePath(src);
        QVERIFY2(QDir().mkpath(QFileInfo(dst).absolutePath()), qPrintable(dst));
        QVERIFY2(QFile::copy(src, dst), qPrintable(src));
    }
}

} // namespace uitest
