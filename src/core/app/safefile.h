#pragma once
// Opening files that somebody else made. Only regular files (or symlinks to them) are opened: a
// named pipe would block the reader forever and a device such as /dev/zero never ends. The type is
// checked before anything is opened, and the open itself does not block, so a file swapped for a
// pipe in between cannot stall the program either. Whole-file reads have a size limit.

#include <QByteArray>
#include <QString>

class QFile;

// Size limits of whole-file reads.
inline constexpr qint64 kMaxDtdFileBytes = 8LL * 1024 * 1024;       // a DTD or one of its modules
inline constexpr qint64 kMaxSettingsFileBytes = 16LL * 1024 * 1024; // configuration, language, layout, ini

struct TFileCheck {
    bool Ok = false;
    QString Reason; // why the file is refused: missing, a folder, a named pipe, a device, ...
    qint64 Size = 0;
};

// Whether path names a regular file (following symlinks), without opening it.
TFileCheck CheckRegularFile(const QString& path);

// Opens file (given its name) read-only when it is a regular file; reason tells why not otherwise.
bool OpenRegularFile(QFile& file, QString* reason = nullptr);

// The whole file when it is a regular file of at most limit bytes; a null array and the reason
// otherwise (an empty file gives an empty, non-null array).
QByteArray ReadRegularFile(const QString& path, qint64 limit, QString* reason = nullptr);

// The real location of a path: symlinks and ".." resolved when it exists, cleaned otherwise.
QString RealPath(const QString& path);
// Whether path lies below folder once both are resolved (a symlink inside folder pointing
// elsewhere is elsewhere). An empty folder holds nothing.
bool LiesInsideFolder(const QString& path, const QString& folder);

// Moves an unreadable file of the user's aside to fileName + ".bad" (one copy, the newest), so a
// fresh file can take its place without losing it. A rename moves whatever the name points at
// without opening it, a named pipe as well. False with reason set when it cannot be moved.
QString BadFileName(const QString& fileName);
bool KeepFileAside(const QString& fileName, QString* reason = nullptr);
