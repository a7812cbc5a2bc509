#include "verify/md5.h"

#include <QCryptographicHash>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Large reads keep the per-call overhead negligible next to the hashing itself. The buffer is kept
// per thread: a dossier holds thousands of small files, and a fresh megabyte for each costs more
// than hashing them.
constexpr size_t kReadBufferSize = size_t(1) << 20;

char* readBuffer() {
    thread_local const std::unique_ptr<char[]> buffer(new char[kReadBufferSize]);
    return buffer.get();
}

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes the descriptor on every way out.
struct TFd {
    int fd = -1;
    ~TFd() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

QString ComputeFileMD5(const QString& fileName, QString* error, int* errorNumber) {
    int code = 0;
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        if (errorNumber)
            *errorNumber = code;
        return QString();
    };
    auto failErrno = [&] {
        code = errno;
        return fail(errnoText(code));
    };
    // Opened without blocking and checked on the open descriptor: a named pipe must not stall the
    // run, and a folder opens fine but would hash as an empty file. One open, one status call per
    // file: dossiers hold thousands of small documents, where such calls cost more than hashing.
    TFd file;
    do
        file.fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (file.fd < 0 && errno == EINTR);
    if (file.fd < 0)
        return failErrno();
    struct stat st {};
    if (::fstat(file.fd, &st) != 0)
        return failErrno();
    if (!S_ISREG(st.st_mode))
        return fail(S_ISDIR(st.st_mode) ? QStringLiteral("is a folder") : QStringLiteral("not a regular file"));
    if (st.st_size > off_t(kReadBufferSize))
        ::posix_fadvise(file.fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    QCryptographicHash hash(QCryptographicHash::Md5);
    char* const buffer = readBuffer();
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, kReadBufferSize);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failErrno();
        }
        if (n == 0)
            break;
        hash.addData(QByteArrayView(buffer, qsizetype(n)));
    }
    return QString::fromLatin1(hash.result().toHex());
}
