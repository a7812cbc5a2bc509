#include "verify/verifylist.h"

#include "app/langmodule.h"
#include "app/log.h"
#include "verify/md5.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

Q_LOGGING_CATEGORY(lcVerify, "quellon.verify")

namespace {

const QString kMd5Type = QStringLiteral("md5");

QString sequenceOf(const TLeafInfo* leaf) {
    return leaf->SubmInfo ? leaf->SubmInfo->SequenceNumber : QString();
}

std::unique_ptr<TLeafInfo> newBackboneEntry(TSubmissionInfo* submission, const char* title, const QString& url) {
    auto entry = std::make_unique<TLeafInfo>();
    entry->ChecksumVerifyItem = cviBackboneFile;
    entry->checksum_type = kMd5Type;
    entry->SubmInfo = submission;
    entry->title = QString::fromLatin1(title);
    entry->url = url;
    return entry;
}

// First line of a checksum file, trimmed; empty when the file is empty or unreadable.
QString readStatedDigest(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        WriteLog(QStringLiteral("Checksum verification: cannot read ") + fileName + QStringLiteral(": ") +
                 file.errorString());
        return QString();
    }
    // A checksum file is one short line; a bounded read keeps a stray huge file harmless.
    const QByteArray head = file.read(4096);
    qsizetype end = head.indexOf('\n');
    if (end < 0)
        end = head.size();
    return QString::fromUtf8(head.left(end)).trimmed();
}

} // namespace

void TVerifyList::Clear() {
    m_items.clear();
    m_byUrl.clear();
    m_leaves.clear();
    m_byId.clear();
    m_noChecksumFile.clear();
    m_backbonesOf.clear();
    m_owned.clear();
}

void TVerifyList::Reserve(int count) {
    m_items.reserve(size_t(count));
    m_byUrl.reserve(count);
    m_leaves.reserve(count);
    m_byId.reserve(count);
}

bool TVerifyList::RepeatsEntry(const TLeafInfo* leaf) const {
    if (m_leaves.contains(leaf))
        return true;
    if (leaf->ID.isEmpty())
        return false;
    // Leaves with an ID are repeats when ID, sequence and file agree.
    const auto [first, last] = m_byId.equal_range(qHash(leaf->ID));
    for (auto it = first; it != last; ++it)
        if ((*it)->ID == leaf->ID && (*it)->url == leaf->url && sequenceOf(*it) == sequenceOf(leaf))
            return true;
    return false;
}

bool TVerifyList::ContainsUrl(const QString& url) const {
    const auto [first, last] = m_byUrl.equal_range(qHash(url));
    for (auto it = first; it != last; ++it)
        if ((*it)->url == url)
            return true;
    return false;
}

void TVerifyList::Append(TLeafInfo* leaf) {
    m_items.push_back(leaf);
    m_byUrl.insert(qHash(leaf->url), leaf);
    m_leaves.insert(leaf);
    if (!leaf->ID.isEmpty())
        m_byId.insert(qHash(leaf->ID), leaf);
}

TLeafInfo* TVerifyList::AppendOwned(std::unique_ptr<TLeafInfo> entry) {
    TLeafInfo* raw = entry.get();
    m_owned.push_back(std::move(entry));
    Append(raw);
    return raw;
}

void AddBackboneFilesToVerifyList(TSubmissionInfo* submission, TVerifyList& list) {
    // Every leaf of a sequence asks for the same two entries: once they are listed, the files need
    // not be looked at again.
    if (!submission || list.HasBackbonesOf(submission))
        return;
    list.MarkBackbonesOf(submission);
    const QString indexUrl = submission->BackboneInfo ? submission->BackboneInfo->BackboneUrl : QString();
    if (!list.ContainsUrl(indexUrl)) {
        TLeafInfo* index = list.AppendOwned(newBackboneEntry(submission, kIndexBackboneTitle, indexUrl));
        if (indexUrl.trimmed().isEmpty()) {
            index->ChecksumVerifyStatus = cvsEmptyUrl;
        } else {
            QString md5File = indexUrl;
            md5File.replace(QStringLiteral("index.xml"), QStringLiteral("index-md5.txt"));
            if (QFile::exists(md5File)) {
                index->checksum = readStatedDigest(md5File);
            } else {
                index->ChecksumVerifyStatus = cvsVerifiedFailed;
                list.MarkLacksChecksumFile(index);
            }
        }
    }

    const QString& regionalUrl = submission->RegionXmlFileName;
    if (!list.ContainsUrl(regionalUrl)) {
        TLeafInfo* regional = list.AppendOwned(newBackboneEntry(submission, kRegionalBackboneTitle, regionalUrl));
        if (regionalUrl.trimmed().isEmpty())
            regional->ChecksumVerifyStatus = cvsEmptyUrl;
        else if (QFileInfo::exists(regionalUrl))
            regional->checksum = submission->RegionXmlCheckSum;
        else
            regional->ChecksumVerifyStatus = cvsFileNotFound;
    }
}

void AddLeafToVerifyList(TLeafInfo* leaf, TVerifyList& list) {
    if (!leaf)
        return;
    AddBackboneFilesToVerifyList(leaf->SubmInfo, list);
    if (list.RepeatsEntry(leaf))
        return;
    leaf->ChecksumVerifyItem = cviLeafFile;
    list.Append(leaf);
}

void VerifyChecksumEntry(const TVerifyList& list, TLeafInfo* entry) {
    if (entry->ChecksumVerifyItem == cviBackboneFile &&
        (entry->ChecksumVerifyStatus == cvsEmptyUrl || entry->ChecksumVerifyStatus == cvsFileNotFound))
        return;
    if (list.LacksChecksumFile(entry)) {
        entry->ChecksumVerifyStatus = cvsVerifiedFailed;
        entry->ActualChecksum.clear();
        return;
    }
    if (QStringView(entry->url).trimmed().isEmpty()) {
        entry->ChecksumVerifyStatus = cvsEmptyUrl;
        entry->ActualChecksum.clear();
        return;
    }
    // Other checksum types are not computed: the entry keeps what it had, unless its file is gone.
    if (QStringView(entry->checksum_type).trimmed().compare(kMd5Type, Qt::CaseInsensitive) != 0) {
        if (!QFileInfo::exists(entry->url)) {
            entry->ChecksumVerifyStatus = cvsFileNotFound;
            entry->ActualChecksum.clear();
        }
        return;
    }
    // Opening the file is the existence test: one look-up less per document of a large dossier.
    QString error;
    int errorNumber = 0;
    entry->ActualChecksum = ComputeFileMD5(entry->url, &error, &errorNumber);
    if (entry->ActualChecksum.isEmpty()) {
        if (errorNumber == ENOENT || errorNumber == ENOTDIR) {
            entry->ChecksumVerifyStatus = cvsFileNotFound;
            return;
        }
        // One unreadable file must not end the run: the other files still deserve an answer.
        WriteLog(QStringLiteral("Checksum verification: cannot read ") + entry->url + QStringLiteral(": ") + error);
        qCWarning(lcVerify) << "cannot read" << entry->url << error;
        entry->ChecksumVerifyStatus = cvsVerifiedFailed;
        return;
    }
    entry->ChecksumVerifyStatus =
        QStringView(entry->ActualChecksum).trimmed() == QStringView(entry->checksum).trimmed() ? cvsVerifiedSucc
                                                                                              : cvsVerifiedFailed;
}

bool IsListedInReport(const TLeafInfo* entry) {
    return entry->operation != QLatin1String("delete");
}

QString GetVerifyStatusText(int status) {
    switch (status) {
    case cvsUnverified:
        return DmLang().GetCommonStr(QStringLiteral("msg.mainunit.verify.status.notverified"));
    case cvsEmptyUrl:
        return DmLang().GetCommonStr(QStringLiteral("msg.mainunit.verify.status.emptyurl"));
    case cvsFileNotFound:
        return DmLang().GetCommonStr(QStringLiteral("msg.mainunit.verify.status.filenotfound"));
    case cvsVerifiedSucc:
        return DmLang().GetCommonStr(QStringLiteral("msg.mainunit.verify.status.successful"));
    case cvsVerifiedFailed:
        return DmLang().GetCommonStr(QStringLiteral("msg.mainunit.verify.status.failed"));
    default:
        return QString();
    }
}

QString GetVerifyStatusName(TChecksumVerifyStatus status) {
    switch (status) {
    case cvsUnverified:
        return QStringLiteral("cvsUnverified");
    case cvsEmptyUrl:
        return QStringLiteral("cvsEmptyUrl");
    case cvsFileNotFound:
        return QStringLiteral("cvsFileNotFound");
    case cvsVerifiedSucc:
        return QStringLiteral("cvsVerifiedSucc");
    case cvsVerifiedFailed:
        return QStringLiteral("cvsVerifiedFailed");
    }
    return QString();
}
