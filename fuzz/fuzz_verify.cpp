// A checksum verification of one sequence: its "index-md5.txt" and a list of leaves taken from
// the input, over files laid out in a scratch dossier (with a file beside the dossier and a
// symbolic link leading to it). Every answer is checked against the files themselves: a digest
// said to match does match, nothing outside the dossier is hashed, no entry is listed twice.

#include "app/langmodule.h"
#include "app/settings.h"
#include "fuzzsupport.h"
#include "model/model.h"
#include "verify/verifylist.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cstdlib>

namespace {


QString md5Of(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&f);
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Init(argc, argv);
    // The report texts of the results.
    static TSettings settings;
    DmLang().SetSettings(&settings);
    DmLang().ChangeApplicationLanguage(QStringLiteral("en"));
    return 0;
}

// The input: the checksum file, a separator line, then one leaf a line: its href, and optionally
// a tab, the checksum it states, a tab and its ID. An input starting with "@" has no checksum
// file but a symbolic link of that name leading out of the dossier.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192)
        return 0;
    const auto [md5Text, leafText] = fuzz::SplitInput(fuzz::Bytes(data, size));
    const QString base = fuzz::FreshFolder(QStringLiteral("verify"));
    const QString app = base + QStringLiteral("app");
    const QString seq = app + QStringLiteral("/0001/");
    fuzz::WriteFile(seq + QStringLiteral("index.xml"), "<ectd/>\n");
    fuzz::WriteFile(seq + QStringLiteral("m1/eu/eu-regional.xml"), "<eu/>\n");
    fuzz::WriteFile(seq + QStringLiteral("m1/a.pdf"), "a");
    fuzz::WriteFile(seq + QStringLiteral("m1/empty.pdf"), "");
    fuzz::WriteFile(app + QStringLiteral("/0000/m1/old.pdf"), "old");
    fuzz::WriteFile(base + QStringLiteral("outside/secret.pdf"), "secret");
    QDir().mkpath(seq + QStringLiteral("m1/folder.pdf"));
    QFile::link(base + QStringLiteral("outside/secret.pdf"), seq + QStringLiteral("m1/link.pdf"));
    QFile::link(base + QStringLiteral("outside"), seq + QStringLiteral("m2"));
    const QString md5File = seq + QStringLiteral("index-md5.txt");
    const bool md5Outside = md5Text.startsWith('@');
    if (md5Outside) {
        fuzz::WriteFile(base + QStringLiteral("outside/index-md5.txt"), md5Of(seq + QStringLiteral("index.xml")).toLatin1());
        QFile::link(base + QStringLiteral("outside/index-md5.txt"), md5File);
    } else {
        fuzz::WriteFile(md5File, md5Text);
    }
    const QString realApp = QFileInfo(app).canonicalFilePath();

    TBackboneInfo location;
    location.BackboneRootUrl = seq;
    location.BackboneUrl = seq + QStringLiteral("index.xml");
    location.seqFolderName = QStringLiteral("0001");
    TSubmissionInfo sequence;
    sequence.BackboneInfo = &location;
    sequence.SequenceNumber = QStringLiteral("0001");
    sequence.RegionXmlFileName = seq + QStringLiteral("m1/eu/eu-regional.xml");
    sequence.RegionXmlCheckSum = md5Of(sequence.RegionXmlFileName).toUpper();

    std::vector<std::unique_ptr<TLeafInfo>> leaves;
    if (!leafText.isNull())
        for (const QByteArray& line : leafText.split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            auto leaf = std::make_unique<TLeafInfo>();
            leaf->xlink_href = QString::fromUtf8(fields.value(0));
            leaf->url = seq + leaf->xlink_href;
            leaf->checksum = QString::fromUtf8(fields.value(1));
            leaf->ID = QString::fromUtf8(fields.value(2));
            leaf->checksum_type = fields.size() > 3 ? QString::fromUtf8(fields.at(3)) : QStringLiteral("md5");
            leaf->SubmInfo = &sequence;
            leaves.push_back(std::move(leaf));
            if (leaves.size() >= 64)
                break;
        }

    TVerifyList list;
    for (const auto& leaf : leaves)
        AddLeafToVerifyList(leaf.get(), list);
    if (leaves.empty())
        AddBackboneFilesToVerifyList(&sequence, list);
    for (TLeafInfo* entry : list.Items())
        VerifyChecksumEntry(list, entry);

    // The two backbone entries come first, each once.
    FUZZ_CHECK(list.Count() >= 2);
    TLeafInfo* index = list.At(0);
    TLeafInfo* regional = list.At(1);
    FUZZ_CHECK(index->ChecksumVerifyItem == cviBackboneFile && index->url == location.BackboneUrl);
    FUZZ_CHECK(regional->ChecksumVerifyItem == cviBackboneFile && regional->url == sequence.RegionXmlFileName);
    FUZZ_CHECK(regional->ChecksumVerifyStatus == cvsVerifiedSucc);

    // The index backbone is vouched for by the first line of its checksum file, and only by a
    // checksum file inside the dossier.
    const QString indexDigest = md5Of(location.BackboneUrl);
    if (md5Outside) {
        FUZZ_CHECK(index->checksum.isEmpty());
        FUZZ_CHECK(index->ChecksumVerifyStatus == cvsVerifiedFailed);
        FUZZ_CHECK(list.Note(index).Failure == vfOutsideSubmission);
    } else {
        const QByteArray head = md5Text.left(4096);
        const qsizetype end = head.indexOf('\n');
        const QString stated = QString::fromUtf8(end < 0 ? head : head.left(end)).trimmed();
        FUZZ_CHECK(index->checksum == stated);
        FUZZ_CHECK((index->ChecksumVerifyStatus == cvsVerifiedSucc) ==
              (stated.compare(indexDigest, Qt::CaseInsensitive) == 0));
    }

    QSet<const TLeafInfo*> seen;
    for (TLeafInfo* entry : list.Items()) {
        FUZZ_CHECK(!seen.contains(entry));
        seen.insert(entry);
        const QString real = QFileInfo(entry->url).canonicalFilePath();
        const bool inside = !real.isEmpty() && real.startsWith(realApp + QLatin1Char('/'));
        // Nothing outside the dossier is hashed, whichever way the reference gets there.
        if (!entry->ActualChecksum.isEmpty()) {
            FUZZ_CHECK(inside);
            FUZZ_CHECK(entry->ActualChecksum == md5Of(entry->url));
        }
        if (entry->ChecksumVerifyStatus == cvsVerifiedSucc) {
            FUZZ_CHECK(inside);
            FUZZ_CHECK(entry->checksum.trimmed().compare(md5Of(entry->url), Qt::CaseInsensitive) == 0);
        }
        if (entry->ChecksumVerifyStatus == cvsFileNotFound)
            FUZZ_CHECK(!QFileInfo(entry->url).isFile());
        if (list.Note(entry).Failure == vfOutsideSubmission)
            FUZZ_CHECK(entry->ChecksumVerifyStatus == cvsVerifiedFailed && entry->ActualChecksum.isEmpty());
        // Every failed entry has a text for the report.
        FUZZ_CHECK(!GetVerifyResultText(entry->ChecksumVerifyStatus, list.Note(entry)).isEmpty());
    }
    // A leaf is left out only when it repeats a listed entry.
    for (const auto& leaf : leaves)
        if (!seen.contains(leaf.get()))
            FUZZ_CHECK(list.ContainsUrl(leaf->url));
    return 0;
}
