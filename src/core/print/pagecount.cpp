/*
 * Counts the pages of a print-list file by its lower-cased extension, and every counter returns 1
 * whenever it cannot get a count. PDF files go through poppler first and fall back to a
 * regular-expression scan of the raw bytes. A .docx has its recorded page count read from
 * docProps/app.xml inside the zip archive. A .doc is copied into a temporary directory, converted
 * to PDF by an external office program, and the result is counted as a PDF. PageCountText is the
 * entry point that picks the counter.
 */
#include "print/pagecount.h"

#include "docs/officeconvert.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <memory>
#include <poppler-qt6.h>
#include <zip.h>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace {

// Files larger than this are not read whole for the pattern count.
constexpr qint64 kMaxPatternBytes = qint64(256) << 20;
// The app.xml of a .docx is a few kilobytes; anything huge is not one.
constexpr zip_uint64_t kMaxAppXmlBytes = 4 * 1024 * 1024;
// The conversion gets two minutes; after that the process is killed and the .doc counts as 1.
constexpr int kConvertTimeoutMs = 120000;

} // namespace

int CountPdfPagesByPattern(const QByteArray& bytes) {
    // The [^s] keeps the "/Type /Pages" tree nodes from matching, so only leaf page objects are
    // counted.
    static const char* const kPattern = "/Type\\s*/Page[^s]";
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kPattern), PCRE2_ZERO_TERMINATED, PCRE2_CASELESS | PCRE2_MULTILINE,
                      &errorCode, &errorOffset, nullptr),
        &pcre2_code_free);
    // A pattern that fails to compile yields the same 1 as a file with no matches.
    if (!code)
        return 1;
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
        pcre2_match_data_create_from_pattern(code.get(), nullptr), &pcre2_match_data_free);
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(bytes.constData());
    const auto length = PCRE2_SIZE(bytes.size());
    PCRE2_SIZE offset = 0;
    int count = 0;
    while (offset < length) {
        const int rc = pcre2_match(code.get(), subject, length, offset, 0, match.get(), nullptr);
        if (rc < 0)
            break;
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match.get());
        ++count;
        // The next search starts at the end of the match, so matches never overlap. The one-byte
        // step only matters for an empty match, and it keeps the loop from repeating at the same
        // offset.
        offset = ovector[1] > ovector[0] ? ovector[1] : ovector[0] + 1;
    }
    return count > 0 ? count : 1;
}

int CountPdfPages(const QString& path) {
    if (!QFileInfo(path).isFile())
        return 1;
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
    // A locked (encrypted) or zero-page document is treated as unreadable by poppler and goes to
    // the byte scan.
    if (doc && !doc->isLocked() && doc->numPages() > 0)
        return doc->numPages();
    QFile file(path);
    // QFile::size works on the unopened file by its path, so an oversized file is rejected before
    // any bytes are read.
    if (file.size() > kMaxPatternBytes || !file.open(QIODevice::ReadOnly))
        return 1;
    return CountPdfPagesByPattern(file.readAll());
}

int CountDocxPages(const QString& path) {
    if (!QFileInfo(path).isFile())
        return 1;
    int errorCode = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &errorCode);
    if (!archive)
        return 1;
    QByteArray xml;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive, "docProps/app.xml", 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
        st.size <= kMaxAppXmlBytes) {
        if (zip_file_t* entry = zip_fopen(archive, "docProps/app.xml", 0)) {
            xml.resize(qsizetype(st.size));
            const zip_int64_t read = zip_fread(entry, xml.data(), st.size);
            // zip_fread returns -1 on error, which leaves the buffer empty; the XML loop then
            // finds nothing and the result is 1.
            xml.resize(read > 0 ? qsizetype(read) : 0);
            zip_fclose(entry);
        }
    }
    zip_discard(archive);
    QXmlStreamReader reader(xml);
    // The loop visits only the direct children of Properties: continue steps into the root
    // element, and skipCurrentElement passes over every other element with its contents.
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Properties"))
            continue; // descend into the root
        if (reader.name() == QLatin1String("Pages")) {
            bool ok = false;
            const int pages = reader.readElementText().trimmed().toInt(&ok);
            // A value that is not a number, or is 0 or negative, counts as 1.
            return ok && pages > 0 ? pages : 1;
        }
        reader.skipCurrentElement();
    }
    return 1;
}

int CountDocPages(const QString& path, const QString& officeProgram, const std::function<void()>& keepAlive) {
    if (officeProgram.isEmpty() || !QFileInfo(path).isFile())
        return 1;
    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    // The converter works on a copy: it leaves lock files beside what it opens.
    const QString copy = work.filePath(QStringLiteral("in/") + QFileInfo(path).fileName());
    if (!QDir().mkpath(work.filePath(QStringLiteral("in"))) || !QFile::copy(path, copy))
        return 1;
    const QString outDir = work.filePath(QStringLiteral("out"));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The profile path lies inside the temporary directory, so it is removed with the copy and the
    // output when work goes out of scope.
    process.start(officeProgram, OfficeConvertArguments(copy, outDir, work.filePath(QStringLiteral("profile"))));
    if (!process.waitForStarted())
        return 1;
    QElapsedTimer timer;
    timer.start();
    // Polling every 100 ms lets keepAlive run between polls instead of blocking for the whole
    // conversion.
    while (!process.waitForFinished(100)) {
        if (keepAlive)
            keepAlive();
        if (timer.elapsed() > kConvertTimeoutMs) {
            process.kill();
            // Waiting after kill reaps the process before the temporary directory is removed.
            process.waitForFinished();
            return 1;
        }
    }
    const QString pdf = OfficeConvertedPdfPath(copy, outDir);
    // A crash, a non-zero exit, or a missing output PDF all count as 1.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !QFileInfo(pdf).isFile())
        return 1;
    return CountPdfPages(pdf);
}

QString PageCountText(const QString& path, const QString& officeProgram, const std::function<void()>& keepAlive) {
    // Only regular files are read: a pipe or device would block the count.
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    const QString ext = info.suffix().toLower();
    if (ext == QLatin1String("pdf"))
        return QString::number(CountPdfPages(path));
    if (ext == QLatin1String("docx"))
        return QString::number(CountDocxPages(path));
    if (ext == QLatin1String("doc"))
        return QString::number(CountDocPages(path, officeProgram, keepAlive));
    return {};
}
