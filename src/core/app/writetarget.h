#pragma once
// Where the program may write, and how. An opened dossier is somebody else's folder and is never
// changed: every writer (exports, reports, bookmarks, settings) asks WriteTargetRefusal before it
// writes, and writes through a temporary file created exclusively in the target folder (never a
// fixed name, so a link or a named pipe planted there is neither written through nor blocks).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// The folders of the dossiers now open, per owner (one per opened model): set on opening, replaced
// on the next opening of that owner, forgotten when it goes.
void SetOpenedDossierFolders(const void* owner, const QStringList& folders);
void ForgetOpenedDossierFolders(const void* owner);
// Every folder of every owner, as given.
QStringList OpenedDossierFolders();

// Why target may not be written, empty when it may. Refused: a target inside (or equal to) an
// opened dossier or sequence folder, by its path as given, with its folder's symlinks resolved, or
// through a symbolic link (a chain of them, dangling or not) that leads into one.
QString WriteTargetRefusal(const QString& target);

// Replaces target with bytes through an exclusively created temporary file in its folder, after
// WriteTargetRefusal allowed it. False with error set otherwise.
bool WriteFileAtomically(const QString& target, const QByteArray& bytes, QString* error = nullptr);

// For a library that writes to a path it opens itself: write is given a path inside a folder
// created exclusively (mode 0700) beside target, and what it wrote is renamed onto target. Whatever
// target names (a file, a link, a named pipe) is replaced, never opened. The private folder goes
// in every case. False with error set when target is refused or a step fails.
using TPathWriter = std::function<bool(const QString& path, QString* error)>;
bool WriteThroughPrivateFolder(const QString& target, const TPathWriter& write, QString* error = nullptr);
