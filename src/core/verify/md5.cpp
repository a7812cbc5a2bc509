#include "verify/md5.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace {
// Large reads keep the per-call overhead negligible next to the hashing itself.
constexpr qint64 kReadBufferSize = qint64(1) << 20;
} // namespace

QString ComputeFileMD5(const QString& fileName, QString* error) {
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return QString();
    };
    // QFile opens a folder without complaint and reads nothing (it would hash as an empty file), and
    // opening a named pipe could wait forever: only regular files are hashed.
    const QFileInfo info(fileName);
    if (!info.exists())
        return fail(QStringLiteral("the file does not exist"));
    if (!info.isFile())
        return fail(QStringLiteral("not a regular file"));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    QCryptographicHash hash(QCryptographicHash::Md5);
    const std::unique_ptr<char[]> buffer(new char[kReadBufferSize]);
    for (;;) {
        const qint64 n = file.read(buffer.get(), kReadBufferSize);
        if (n < 0)
            return fail(file.errorString());
        if (n == 0)
            break;
        hash.addData(QByteArrayView(buffer.get(), n));
    }
    return QString::fromLatin1(hash.result().toHex());
}
