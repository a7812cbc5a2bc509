#include "app/safefile.h"

#include "app/writetarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString typeReason(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder, not a file");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a named pipe, not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device, not a regular file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a regular file");
    return QStringLiteral("it is not a regular file");
}

} // namespace

TFileCheck CheckRegularFile(const QString& path) {
    TFileCheck c;
    if (path.isEmpty()) {
        c.Reason = QStringLiteral("no file name");
        return c;
    }
    // The system would stop reading the name at the NUL and look at another file.
    if (path.contains(QChar(0))) {
        c.Reason = QStringLiteral("the file name holds a NUL character");
        return c;
    }
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        c.Reason = errno == ENOENT || errno == ENOTDIR ? QStringLiteral("the file does not exist")
                                                       : QString::fromLocal8Bit(std::strerror(errno));
        return c;
    }
    if (!S_ISREG(st.st_mode)) {
        c.Reason = typeReason(st.st_mode);
        return c;
    }
    c.Ok = true;
    c.Size = qint64(st.st_size);
    return c;
}

bool OpenRegularFile(QFile& file, QString* reason) {
    const TFileCheck check = CheckRegularFile(file.fileName());
    if (!check.Ok) {
        if (reason)
            *reason = check.Reason;
        return false;
    }
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (reason)
            *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Checked again on the open descriptor: the name may now point at something else.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (reason)
            *reason = typeReason(st.st_mode);
        ::close(fd);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (reason)
            *reason = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

QByteArray ReadRegularFile(const QString& path, qint64 limit, QString* reason) {
    QFile file(path);
    if (!OpenRegularFile(file, reason))
        return QByteArray();
    if (file.size() > limit) {
        if (reason)
            *reason = QStringLiteral("the file is larger than %1 MB").arg(limit / (1024 * 1024));
        return QByteArray();
    }
    // Read in pieces up to one byte past the limit, in case the file grew since it was measured: one
    // read of the whole limit would reserve that much for every small file (DTD modules are read
    // once per sequence folder).
    QByteArray bytes("");
    bytes.reserve(qsizetype(std::min(limit, file.size())) + 1);
    char chunk[64 * 1024];
    for (;;) {
        const qint64 want = std::min<qint64>(qint64(sizeof chunk), limit + 1 - bytes.size());
        const qint64 got = want > 0 ? file.read(chunk, want) : 0;
        if (got <= 0)
            break;
        bytes.append(chunk, qsizetype(got));
        if (bytes.size() > limit) {
            if (reason)
                *reason = QStringLiteral("the file is larger than %1 MB").arg(limit / (1024 * 1024));
            return QByteArray();
        }
    }
    return bytes;
}

QString RealPath(const QString& path) {
    if (path.isEmpty())
        return QString();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

bool LiesInsideFolder(const QString& path, const QString& folder) {
    if (folder.isEmpty() || path.isEmpty())
        return false;
    const QString p = RealPath(path);
    const QString f = RealPath(folder);
    if (f == QLatin1String("/"))
        return p.size() > 1 && p.startsWith(QLatin1Char('/'));
    return p.size() > f.size() && p.startsWith(f) && p.at(f.size()) == QLatin1Char('/');
}

QString BadFileName(const QString& fileName) {
    return fileName + QStringLiteral(".bad");
}

bool KeepFileAside(const QString& fileName, QString* reason) {
    // Renaming inside a dossier changes it as much as writing does.
    const QString refusal = WriteTargetRefusal(fileName);
    if (!refusal.isEmpty()) {
        if (reason)
            *reason = refusal;
        return false;
    }
    const QByteArray from = QFile::encodeName(fileName);
    const QByteArray to = QFile::encodeName(BadFileName(fileName));
    bool moved = std::rename(from.constData(), to.constData()) == 0;
    // A folder cannot replace a file of that name; the older copy goes first then.
    if (!moved && !QFileInfo(BadFileName(fileName)).isDir() && std::remove(to.constData()) == 0)
        moved = std::rename(from.constData(), to.constData()) == 0;
    if (!moved && reason)
        *reason = QString::fromLocal8Bit(std::strerror(errno));
    return moved;
}
