// Unpacking product-information packages with libzip. The archive comes from a dossier, so every
// entry is treated as hostile: names are checked before anything is written, sizes are checked
// against what the archive declares and again against what it actually inflates to.

#include "docs/piarchive.h"

#include "app/folders.h"
#include "app/log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <memory>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

namespace {

// zip_discard closes the archive without writing anything back, which matches an archive opened
// with ZIP_RDONLY. The unique_ptr in UnpackPimArchive calls it on every return path.
struct TZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
// Closes the entry stream when extractFile returns, on each of its early failure returns as well.
struct TZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// One entry that passed listEntries. extractAll acts on these alone, so anything left out of the
// list is never written.
struct TEntry {
    // Position in the archive, handed back to zip_fopen_index when the entry is extracted.
    zip_uint64_t Index = 0;
    QString Relative; // cleaned, '/'-separated, inside the target
    bool Directory = false;
    // extractFile stops as soon as the inflated bytes exceed this value, so the figure checked in
    // listEntries is also the most that reaches disk for the entry.
    zip_uint64_t Size = 0; // declared uncompressed size
};

// The entry's name as a relative path that stays inside the target, or empty when it would not.
QString safeRelativeName(const QString& entryName) {
    // Backslashes count as separators too, so "a\..\b" is caught by the ".." test below just like
    // "a/../b".
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/')))
        return {};
    // A leading drive letter such as "C:x" refuses the name even without a slash after it.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(name).hasMatch())
        return {};
    QStringList parts;
    // Empty parts and "." are dropped, so "./a//b/./c.txt" becomes "a/b/c.txt". Any ".." part
    // refuses the whole name instead of being resolved, so "a/../b" gives an empty result.
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return {};
        if (part != QLatin1String("."))
            parts << part;
    }
    return parts.join(QLatin1Char('/'));
}

// An entry made on Unix keeps its file mode in the upper 16 bits of the external attributes; the
// entry counts as a link only when the type bits there say so. Unreadable attributes, or
// attributes from another system, count as not a link.
bool isSymlinkEntry(zip_t* za, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0)
        return false;
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// Stores the text only when the caller passed an error pointer, and always yields false so callers
// can write "return fail(...)".
bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// Reads the entry list and checks names and declared sizes before anything is written.
bool listEntries(zip_t* za, const QString& archive, const TPimUnpackLimits& limits, std::vector<TEntry>& out,
                 QString* error) {
    const zip_int64_t count = zip_get_num_entries(za, 0);
    if (count < 0)
        return fail(error, QStringLiteral("Cannot read the entries of \"%1\"").arg(archive));
    // The count is checked before the loop, so an archive with too many entries is refused before
    // any name is looked at.
    if (quint64(count) > limits.MaxEntries)
        return fail(error, QStringLiteral("\"%1\" has %2 entries, more than the %3 allowed")
                               .arg(archive)
                               .arg(count)
                               .arg(limits.MaxEntries));
    quint64 total = 0;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        // ZIP_FL_ENC_GUESS has libzip work out the name's encoding and return it as UTF-8, which
        // fromUtf8 below relies on.
        const char* rawName = zip_get_name(za, i, ZIP_FL_ENC_GUESS);
        if (!rawName)
            return fail(error, QStringLiteral("Cannot read entry %1 of \"%2\"").arg(i).arg(archive));
        const QString name = QString::fromUtf8(rawName);
        // Links are dropped before their name is checked, so a link entry never refuses the
        // archive and never reaches extractAll.
        if (isSymlinkEntry(za, i)) {
            WriteLog(QStringLiteral("Skipped the symbolic link \"%1\" in \"%2\"").arg(name, archive));
            continue;
        }
        TEntry entry;
        entry.Index = i;
        entry.Relative = safeRelativeName(name);
        // This comes from the raw trailing separator, because safeRelativeName strips it.
        entry.Directory = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
        if (entry.Relative.isEmpty()) {
            // An empty cleaned name is tolerated only for a directory that names the target
            // itself, such as "./". A file that cleans to nothing, or any name with a leading
            // slash or "..", refuses the whole archive.
            if (entry.Directory && !name.startsWith(QLatin1Char('/')) && !name.contains(QLatin1String("..")))
                continue; // "./" and the like: the target itself
            return fail(
                error,
                QStringLiteral("\"%1\" holds the entry \"%2\" that points outside its folder").arg(archive, name));
        }
        zip_stat_t st;
        zip_stat_init(&st);
        // The uncompressed size must be known; without it neither the checks here nor the
        // per-entry cap in extractFile would have a value to hold to.
        if (zip_stat_index(za, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return fail(error, QStringLiteral("Cannot read the size of \"%1\" in \"%2\"").arg(name, archive));
        entry.Size = st.size;
        if (!entry.Directory) {
            if (entry.Size > limits.MaxEntryBytes)
                return fail(error, QStringLiteral("\"%1\" in \"%2\" is too large").arg(name, archive));
            const bool hasCompSize = st.valid & ZIP_STAT_COMP_SIZE;
            // Integer ratio of declared size to compressed size. For example, 10,000,000 bytes
            // from 1,000 compressed bytes gives 10,000, which is above the default 2,000, so the
            // archive is refused. A non-empty entry claiming zero compressed bytes is refused
            // outright, which also keeps the division off zero. The test is skipped when libzip
            // gives no compressed size.
            if (hasCompSize && entry.Size > 0 && (st.comp_size == 0 || entry.Size / st.comp_size > limits.MaxRatio))
                return fail(
                    error,
                    QStringLiteral("\"%1\" in \"%2\" is compressed beyond any real document").arg(name, archive));
            // Only files add to the running total; directory entries do not count.
            total += entry.Size;
            if (total > limits.MaxTotalBytes)
                return fail(
                    error,
                    QStringLiteral("\"%1\" unpacks to more than %2 bytes").arg(archive).arg(limits.MaxTotalBytes));
        }
        out.push_back(entry);
    }
    return true;
}

// Writes one file entry, never more bytes than it declares.
bool extractFile(zip_t* za, const TEntry& entry, const QString& dest, const QString& archive,
                 const TPimUnpackLimits& limits, quint64& written, QString* error) {
    std::unique_ptr<zip_file_t, TZipFileCloser> in(zip_fopen_index(za, entry.Index, 0));
    if (!in)
        return fail(error, QStringLiteral("Cannot read \"%1\" in \"%2\": %3")
                               .arg(entry.Relative, archive, QString::fromUtf8(zip_strerror(za))));
    QFile out(dest);
    // NewOnly creates the file exclusively: nothing that exists (or a link) is ever written through.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(error, QStringLiteral("Cannot create \"%1\": %2").arg(dest, out.errorString()));
    // 64 KiB buffer reused for every read of this entry; only its first n bytes are written each
    // time.
    QByteArray block(1 << 16, Qt::Uninitialized);
    quint64 entryBytes = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), block.data(), zip_uint64_t(block.size()));
        if (n < 0)
            return fail(error, QStringLiteral("Cannot unpack \"%1\" from \"%2\": %3")
                                   .arg(entry.Relative, archive, QString::fromUtf8(zip_file_strerror(in.get()))));
        if (n == 0)
            break;
        // Both counters rise before the checks, so a read that goes past either limit fails before
        // its bytes are written. written is shared by all files of the archive through extractAll.
        entryBytes += quint64(n);
        written += quint64(n);
        // An entry declaring 100 bytes that inflates to 120 fails on its first read. The file
        // already created is removed later, when UnpackPimArchive deletes the whole folder.
        if (entryBytes > entry.Size)
            return fail(error,
                        QStringLiteral("\"%1\" in \"%2\" holds more than it declares").arg(entry.Relative, archive));
        if (written > limits.MaxTotalBytes)
            return fail(error,
                        QStringLiteral("\"%1\" unpacks to more than %2 bytes").arg(archive).arg(limits.MaxTotalBytes));
        if (out.write(block.constData(), n) != n)
            return fail(error, QStringLiteral("Cannot write \"%1\": %2").arg(dest, out.errorString()));
    }
    return true;
}

bool extractAll(zip_t* za, const std::vector<TEntry>& entries, const QString& target, const QString& archive,
                const TPimUnpackLimits& limits, QString* error) {
    // The trailing "/" keeps the startsWith test below from accepting a sibling such as
    // "target-other".
    const QString prefix = target + QLatin1Char('/');
    QDir root(target);
    quint64 written = 0;
    for (const TEntry& entry : entries) {
        // Relative is already free of ".." and leading slashes; cleaning the joined path and
        // checking the prefix tests the result a second time.
        const QString dest = QDir::cleanPath(prefix + entry.Relative);
        if (!dest.startsWith(prefix))
            return fail(error, QStringLiteral("\"%1\" holds the entry \"%2\" that points outside its folder")
                                   .arg(archive, entry.Relative));
        if (entry.Directory) {
            // mkpath on root takes the relative name, so the folder is created under target.
            if (!root.mkpath(entry.Relative))
                return fail(error, QStringLiteral("Cannot create the folder \"%1\"").arg(dest));
            continue;
        }
        // Parent folders are made even when the archive lists no directory entry for them. slash >
        // 0 skips top-level files such as "Pim.xml", for which lastIndexOf gives -1.
        const qsizetype slash = entry.Relative.lastIndexOf(QLatin1Char('/'));
        if (slash > 0 && !root.mkpath(entry.Relative.left(slash)))
            return fail(error, QStringLiteral("Cannot create the folder for \"%1\"").arg(dest));
        if (!extractFile(za, entry, dest, archive, limits, written, error))
            return false;
    }
    return true;
}

// A missing source is skipped silently, and any failure is only logged, so the style sheet never
// makes UnpackPimArchive fail.
void copyStyleSheet(const QString& programFolder, const QString& target) {
    const QString source = QDir(programFolder).filePath(QStringLiteral("system/pim/eu-pim-2-6.xsl"));
    if (!QFileInfo(source).isFile())
        return;
    QDir root(target);
    const QString dest = root.filePath(QStringLiteral("util/style/eu-pim-2-6.xsl"));
    QString error;
    // An existing file at dest is removed first, so a file the archive put under that name gives
    // way to the program's own. The three steps stop at the first failure.
    if (!root.mkpath(QStringLiteral("util/style")) || (QFileInfo::exists(dest) && !QFile::remove(dest)) ||
        !CopyFileTo(source, dest, &error))
        WriteLog(QStringLiteral("Cannot copy the product-information style sheet to \"%1\" %2").arg(dest, error));
}

} // namespace

// For "/in/My Pim (1).zip" the base becomes "My_Pim__1_", followed by "-" and the first 12 hex
// digits of the SHA-1 of the absolute archive path, all under the cleaned absolute pimsFolder. An
// empty base or one starting with a dot, as from ".zip" or ".x.zip", gets a leading "p".
QString PimUnpackFolder(const QString& archive, const QString& pimsFolder) {
    const QFileInfo info(archive);
    QString base = info.completeBaseName();
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    base.replace(unsafe, QStringLiteral("_"));
    base = base.left(40);
    if (base.isEmpty() || base.startsWith(QLatin1Char('.')))
        base.prepend(QLatin1Char('p'));
    const QByteArray digest =
        QCryptographicHash::hash(info.absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QDir::cleanPath(QDir(pimsFolder).absolutePath()) + QLatin1Char('/') + base + QLatin1Char('-') +
           QString::fromLatin1(digest);
}

bool UnpackPimArchive(const QString& archive, const QString& pimsFolder, const QString& programFolder, QString* pimXml,
                      QString* error, const TPimUnpackLimits& limits) {
    // Both outputs are cleared first, so a false return without a message leaves *error empty, as
    // for an archive without "Pim.xml".
    if (pimXml)
        pimXml->clear();
    if (error)
        error->clear();

    int code = 0;
    std::unique_ptr<zip_t, TZipCloser> za(zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code));
    // zip_open reports failure only as an integer code. It is turned into text through a temporary
    // zip_error_t, which must be released with zip_error_fini.
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        const QString reason = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return fail(error, QStringLiteral("Cannot open the archive \"%1\": %2").arg(archive, reason));
    }

    // An earlier unpacking of the archive goes whatever happens next, so a refused archive leaves nothing.
    const QString target = PimUnpackFolder(archive, pimsFolder);
    const QFileInfo earlier(target);
    // isSymLink is tested too because exists() follows links and is false for a link whose target
    // is gone. This runs only once the archive has opened, so an unopenable archive leaves the
    // earlier unpacking in place.
    if ((earlier.exists() || earlier.isSymLink()) && !DeleteFolderTree(target))
        return fail(error, QStringLiteral("Cannot remove the earlier unpacking \"%1\"").arg(target));

    std::vector<TEntry> entries;
    // All names and sizes are checked before the folder is made, so a refusal here leaves no
    // folder at all.
    if (!listEntries(za.get(), archive, limits, entries, error))
        return false;
    if (!QDir().mkpath(target))
        return fail(error, QStringLiteral("Cannot create the folder \"%1\"").arg(target));

    if (!extractAll(za.get(), entries, target, archive, limits, error)) {
        DeleteFolderTree(target);
        return false;
    }

    const QString pim = target + QStringLiteral("/Pim.xml");
    if (!QFileInfo(pim).isFile()) {
        DeleteFolderTree(target);
        return false;
    }
    // Reached only after a complete unpacking that produced "Pim.xml".
    copyStyleSheet(programFolder, target);
    if (pimXml)
        *pimXml = pim;
    return true;
}
