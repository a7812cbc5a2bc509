#include "app/writetarget.h"

#include "app/langmodule.h"
#include "app/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex g_openedLock;
std::map<const void*, QStringList> g_opened;

// Most links followed from a target, as the kernel allows.
constexpr int kMaxLinkHops = 40;

QString absoluteClean(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The path with its folder's symlinks resolved and the last part kept as it is.
QString withRealFolder(const QString& path) {
    const QFileInfo info(path);
    return QDir::cleanPath(RealPath(info.absolutePath()) + QLatin1Char('/') + info.fileName());
}

// Where writing to path ends up: symbolic links at the last part followed (also a dangling one,
// which a writer would create), the folder resolved. Empty when the links go round in a loop.
QString finalDestination(const QString& path) {
    QString current = absoluteClean(path);
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return withRealFolder(current);
        current = absoluteClean(info.symLinkTarget());
    }
    return QString();
}

bool isAtOrBelow(const QString& path, const QString& folder) {
    if (path.isEmpty() || folder.isEmpty())
        return false;
    if (folder == QLatin1String("/"))
        return true;
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/'));
}

QString insideMessage(const QString& target, const QString& folder) {
    return FormatMessage(LangStrOr(QStringLiteral("msg.write.target.in.dossier"),
                                   QStringLiteral("'%s' lies inside the opened dossier '%s'. A dossier is never "
                                                  "written to; please choose a file in another folder.")),
                         {QDir::toNativeSeparators(target), QDir::toNativeSeparators(folder)});
}

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

} // namespace

void SetOpenedDossierFolders(const void* owner, const QStringList& folders) {
    QStringList cleaned;
    for (const QString& f : folders)
        if (!f.isEmpty())
            cleaned << absoluteClean(f);
    std::lock_guard<std::mutex> lock(g_openedLock);
    g_opened[owner] = cleaned;
}

void ForgetOpenedDossierFolders(const void* owner) {
    std::lock_guard<std::mutex> lock(g_openedLock);
    g_opened.erase(owner);
}

QStringList OpenedDossierFolders() {
    std::lock_guard<std::mutex> lock(g_openedLock);
    QStringList all;
    for (const auto& entry : g_opened)
        all << entry.second;
    return all;
}

QString WriteTargetRefusal(const QString& target) {
    if (target.trimmed().isEmpty())
        return LangStrOr(QStringLiteral("msg.write.target.none"), QStringLiteral("No file name was given."));
    const QString given = absoluteClean(target);
    const QString destination = finalDestination(target);
    if (destination.isEmpty())
        return FormatMessage(LangStrOr(QStringLiteral("msg.write.target.link.loop"),
                                       QStringLiteral("'%s' is a symbolic link that leads round in a loop.")),
                             {QDir::toNativeSeparators(target)});
    const QStringList where = {given, withRealFolder(given), destination};
    for (const QString& folder : OpenedDossierFolders()) {
        const QString real = RealPath(folder);
        for (const QString& path : where)
            if (isAtOrBelow(path, folder) || isAtOrBelow(path, real))
                return insideMessage(target, folder);
    }
    return QString();
}

bool WriteFileAtomically(const QString& target, const QByteArray& bytes, QString* error) {
    const QString refusal = WriteTargetRefusal(target);
    if (!refusal.isEmpty()) {
        setError(error, refusal);
        return false;
    }
    // QSaveFile creates its temporary file exclusively under a random name beside the destination
    // and renames it into place on commit.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

bool WriteThroughPrivateFolder(const QString& target, const TPathWriter& write, QString* error) {
    const QString refusal = WriteTargetRefusal(target);
    if (!refusal.isEmpty()) {
        setError(error, refusal);
        return false;
    }
    // A link outside every dossier is followed, as the other writers do; the rename must stay on
    // the destination's file system, so the private folder is made beside the destination.
    const QString destination = finalDestination(target);
    const QFileInfo info(destination);
    QByteArray pattern = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                           QStringLiteral(".XXXXXX"));
    if (!::mkdtemp(pattern.data())) {
        setError(error, QStringLiteral("Cannot create a temporary folder beside \"%1\": %2")
                            .arg(QDir::toNativeSeparators(destination), QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    const QString folder = QFile::decodeName(pattern);
    const QString inner = folder + QLatin1Char('/') + info.fileName();
    bool ok = write(inner, error);
    if (ok && std::rename(QFile::encodeName(inner).constData(), QFile::encodeName(destination).constData()) != 0) {
        setError(error, QStringLiteral("Cannot replace \"%1\": %2")
                            .arg(QDir::toNativeSeparators(destination), QString::fromLocal8Bit(std::strerror(errno))));
        ok = false;
    }
    // Only what this program put there: the folder is ours alone (mode 0700).
    ::unlink(QFile::encodeName(inner).constData());
    ::rmdir(pattern.constData());
    return ok;
}
