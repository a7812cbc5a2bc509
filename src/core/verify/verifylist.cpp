/*
 * Builds the list of entries a checksum run verifies, verifies one entry at a time, and turns
 * results into report text. AddLeafToVerifyList first lets AddBackboneFilesToVerifyList list the
 * sequence's index and regional backbone entries, then appends the leaf unless RepeatsEntry finds
 * it. AddUnreadableBackbonesToVerifyList adds failed entries for sequences whose backbone was not
 * read. Conditions found while listing go into per-entry slots through SetFixedFailure, and
 * VerifyChecksumEntry reads them through Note before hashing, writing only its own entry and that
 * entry's note. SubmissionFolderOf and LeadsOutsideSubmission keep every reference inside the
 * folder that holds the sequence folder.
 */
#include "verify/verifylist.h"

#include "app/langmodule.h"
#include "app/log.h"
#include "app/safefile.h"
#include "verify/md5.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>

Q_LOGGING_CATEGORY(lcVerify, "quellon.verify")

namespace {

const QString kMd5Type = QStringLiteral("md5");

// A leaf without a submission yields an empty number, so RepeatsEntry treats two such leaves with
// the same ID and url as being in the same sequence.
QString sequenceOf(const TLeafInfo* leaf) {
    return leaf->SubmInfo ? leaf->SubmInfo->SequenceNumber : QString();
}

// Backbone entries always claim the MD5 type, so VerifyChecksumEntry hashes them unless a status
// or failure set while listing stops it first.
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
    QString reason;
    if (!OpenRegularFile(file, &reason)) {
        WriteLog(QStringLiteral("Checksum verification: cannot read ") + fileName + QStringLiteral(": ") + reason);
        // The caller stores this empty string as the expected digest, which never matches the
        // computed one, so the entry fails when verified.
        return QString();
    }
    // A checksum file is one short line; a bounded read keeps a stray huge file harmless.
    const QByteArray head = file.read(4096);
    // The read is cut at the first line feed, and trimmed() then drops the carriage return of a
    // Windows line end, so "ABCD\r\nmore" yields "ABCD".
    qsizetype end = head.indexOf('\n');
    if (end < 0)
        end = head.size();
    return QString::fromUtf8(head.left(end)).trimmed();
}

} // namespace

void TVerifyList::Clear() {
    m_items.clear();
    m_byUrl.clear();
    m_indexOf.clear();
    m_byId.clear();
    m_backbonesOf.clear();
    m_fixed.clear();
    m_notes.clear();
    m_owned.clear();
    m_ownedSequences.clear();
    m_folderOf = nullptr;
    m_folder.clear();
}

// Only the per-entry tables and indexes are sized; owned entries grow as backbone entries are
// made.
void TVerifyList::Reserve(int count) {
    m_items.reserve(size_t(count));
    m_byUrl.reserve(count);
    m_indexOf.reserve(count);
    m_byId.reserve(count);
    m_fixed.reserve(size_t(count));
    m_notes.reserve(size_t(count));
}

TVerifyNote TVerifyList::Note(const TLeafInfo* entry) const {
    const int i = IndexOf(entry);
    // A copy is returned, so a caller's note does not change when a run later writes the slot.
    return i < 0 ? TVerifyNote() : m_notes[size_t(i)];
}

void TVerifyList::SetFixedFailure(const TLeafInfo* entry, TVerifyFailure failure, const QString& detail) {
    const int i = IndexOf(entry);
    if (i < 0)
        return;
    // Both slots are written. m_fixed marks the failure as found while listing, which SetRunNote
    // then refuses to overwrite, and m_notes carries it to the report.
    m_fixed[size_t(i)] = failure;
    m_notes[size_t(i)] = {failure, detail};
}

void TVerifyList::SetRunNote(const TLeafInfo* entry, TVerifyFailure failure, const QString& detail) const {
    const int i = IndexOf(entry);
    // A fixed failure wins over anything a run finds, so the reason recorded while listing is what
    // the report shows. A listed entry without one takes the run's note, including vfNone, which
    // resets an earlier run's reason.
    if (i >= 0 && m_fixed[size_t(i)] == vfNone)
        m_notes[size_t(i)] = {failure, detail};
}

bool TVerifyList::HasFixedFailure(const TLeafInfo* entry) const {
    const int i = IndexOf(entry);
    return i >= 0 && m_fixed[size_t(i)] != vfNone;
}

bool TVerifyList::LacksChecksumFile(const TLeafInfo* entry) const {
    const int i = IndexOf(entry);
    return i >= 0 && m_fixed[size_t(i)] == vfNoChecksumFile;
}

const QString& TVerifyList::SubmissionFolder(const TSubmissionInfo* sequence) const {
    // A null m_folder means nothing is cached. An unknown folder is stored as an empty but
    // non-null string, so the next call for the same sequence does not compute it again:
    // SubmissionFolderOf(nullptr) returns null, that is cached as "", and a second call with
    // nullptr returns the cached "".
    if (sequence != m_folderOf || m_folder.isNull()) {
        m_folderOf = sequence;
        m_folder = SubmissionFolderOf(sequence);
        if (m_folder.isNull())
            m_folder = QLatin1String("");
    }
    return m_folder;
}

TSubmissionInfo* TVerifyList::AdoptSequence(std::unique_ptr<TSubmissionInfo> sequence) {
    // The pointer stays valid while the vector grows, since only the unique_ptr moves, and it
    // stays valid until Clear frees the sequence.
    m_ownedSequences.push_back(std::move(sequence));
    return m_ownedSequences.back().get();
}

bool TVerifyList::RepeatsEntry(const TLeafInfo* leaf) const {
    // The same leaf object is always a repeat, with or without an ID.
    if (m_indexOf.contains(leaf))
        return true;
    // Without an ID only the object test applies, so two distinct leaves with equal urls and no ID
    // are both listed.
    if (leaf->ID.isEmpty())
        return false;
    // Leaves with an ID are repeats when ID, sequence and file agree.
    const auto [first, last] = m_byId.equal_range(qHash(leaf->ID));
    // Buckets are keyed by hash alone, so each candidate's ID is compared again to rule out
    // collisions.
    for (auto it = first; it != last; ++it)
        if ((*it)->ID == leaf->ID && (*it)->url == leaf->url && sequenceOf(*it) == sequenceOf(leaf))
            return true;
    return false;
}

bool TVerifyList::ContainsUrl(const QString& url) const {
    const auto [first, last] = m_byUrl.equal_range(qHash(url));
    // Hash collisions can put other urls in the same bucket, so only an exact string match counts.
    // An empty url is hashed like any other, so a second empty url is found as listed.
    for (auto it = first; it != last; ++it)
        if ((*it)->url == url)
            return true;
    return false;
}

void TVerifyList::Append(TLeafInfo* leaf) {
    // The index is taken before push_back, so it is the position the leaf gets. m_fixed and
    // m_notes grow in the same step, keeping slot i for entry i.
    m_indexOf.insert(leaf, int(m_items.size()));
    m_items.push_back(leaf);
    m_fixed.push_back(vfNone);
    m_notes.emplace_back();
    // Every url is indexed, empty ones too, but IDs only when non-empty, which matches the early
    // return in RepeatsEntry.
    m_byUrl.insert(qHash(leaf->url), leaf);
    if (!leaf->ID.isEmpty())
        m_byId.insert(qHash(leaf->ID), leaf);
}

TLeafInfo* TVerifyList::AppendOwned(std::unique_ptr<TLeafInfo> entry) {
    // The raw pointer is taken before the move empties entry.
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
    // The sequence is marked before any entry is made, so it is never looked at twice, even when
    // both its backbone urls are already listed.
    list.MarkBackbonesOf(submission);
    // A sequence without BackboneInfo gives an empty url. The first such sequence adds an entry
    // with cvsEmptyUrl, and later ones find that url listed and add none.
    const QString indexUrl = submission->BackboneInfo ? submission->BackboneInfo->BackboneUrl : QString();
    if (!list.ContainsUrl(indexUrl)) {
        TLeafInfo* index = list.AppendOwned(newBackboneEntry(submission, kIndexBackboneTitle, indexUrl));
        if (indexUrl.trimmed().isEmpty()) {
            index->ChecksumVerifyStatus = cvsEmptyUrl;
        } else {
            // Beside the backbone: only the file name changes, never a folder named like it.
            const QString md5File = QFileInfo(indexUrl).dir().filePath(QStringLiteral("index-md5.txt"));
            const QString folder = list.SubmissionFolder(submission);
            // When the folder is unknown the confinement test is skipped, and only existence
            // decides.
            if (!folder.isEmpty() && QFileInfo::exists(md5File) && !LiesInsideFolder(md5File, folder)) {
                // A checksum file that links out of the dossier vouches for nothing in it.
                index->ChecksumVerifyStatus = cvsVerifiedFailed;
                list.SetFixedFailure(index, vfOutsideSubmission);
            } else if (QFile::exists(md5File)) {
                // An unreadable file gives an empty digest, which fails against the backbone's
                // hash when the entry is verified.
                index->checksum = readStatedDigest(md5File);
            } else {
                index->ChecksumVerifyStatus = cvsVerifiedFailed;
                // Status and fixed failure are set together, so VerifyChecksumEntry fails the
                // entry without hashing, since nothing states the expected digest.
                list.SetFixedFailure(index, vfNoChecksumFile);
            }
        }
    }

    // The regional entry takes its expected digest from the sequence itself rather than from a
    // checksum file.
    const QString& regionalUrl = submission->RegionXmlFileName;
    if (!list.ContainsUrl(regionalUrl)) {
        TLeafInfo* regional = list.AppendOwned(newBackboneEntry(submission, kRegionalBackboneTitle, regionalUrl));
        // An empty href leaves only the path to test. An outside entry keeps its status as made,
        // and VerifyChecksumEntry sets it to failed on reading the fixed failure;
        // VerifyChecksumEntry keeps a cvsFileNotFound status without looking again.
        if (regionalUrl.trimmed().isEmpty())
            regional->ChecksumVerifyStatus = cvsEmptyUrl;
        else if (LeadsOutsideSubmission(QString(), regionalUrl, list.SubmissionFolder(submission)))
            list.SetFixedFailure(regional, vfOutsideSubmission);
        else if (QFileInfo::exists(regionalUrl))
            regional->checksum = submission->RegionXmlCheckSum;
        else
            regional->ChecksumVerifyStatus = cvsFileNotFound;
    }
}

void AddLeafToVerifyList(TLeafInfo* leaf, TVerifyList& list) {
    if (!leaf)
        return;
    // This is called before the repeat test, so a sequence's backbone entries precede its first
    // listed leaf, and even a repeated leaf's sequence gets them.
    AddBackboneFilesToVerifyList(leaf->SubmInfo, list);
    if (list.RepeatsEntry(leaf))
        return;
    // This is set only on a leaf that is actually appended; a repeat is left untouched.
    leaf->ChecksumVerifyItem = cviLeafFile;
    list.Append(leaf);
    // This checks only the text of href and url; VerifyChecksumEntry tests the file path again
    // when it runs.
    if (LeadsOutsideSubmission(leaf->xlink_href, leaf->url, list.SubmissionFolder(leaf->SubmInfo)))
        list.SetFixedFailure(leaf, vfOutsideSubmission);
}

void AddUnreadableBackboneToVerifyList(TBackboneInfo* location, TVerifyList& list) {
    // A sequence that was read has an empty ReadError and is listed through its leaves instead; a
    // url already listed gets no second entry.
    if (!location || location->ReadError.isEmpty() || list.ContainsUrl(location->BackboneUrl))
        return;
    auto stand = std::make_unique<TSubmissionInfo>();
    stand->SequenceNumber = location->seqFolderName;
    stand->BackboneInfo = location;
    stand->InProcessType = location->InProcessType;
    TSubmissionInfo* sequence = list.AdoptSequence(std::move(stand));
    list.MarkBackbonesOf(sequence);
    TLeafInfo* entry = list.AppendOwned(newBackboneEntry(sequence, kIndexBackboneTitle, location->BackboneUrl));
    entry->ChecksumVerifyStatus = cvsVerifiedFailed;
    // The read error is kept as the detail; for vfSequenceLeftOut, GetVerifyFailureText shows the
    // detail alone.
    list.SetFixedFailure(entry, location->LeftOutAsDuplicate ? vfSequenceLeftOut : vfBackboneUnreadable,
                         location->ReadError);
}

void AddUnreadableBackbonesToVerifyList(const TBackboneInfoManager& manager, TVerifyList& list) {
    for (int i = 0; i < manager.GetBackboneInfoCount(); ++i)
        AddUnreadableBackboneToVerifyList(manager.GetBackboneInfoByIndex(i), list);
}

QString SubmissionFolderOf(const TSubmissionInfo* sequence) {
    if (!sequence || !sequence->BackboneInfo || sequence->BackboneInfo->BackboneRootUrl.isEmpty())
        return QString();
    // For example, root "/data/app/0001/" cleans to "/data/app/0001", the last slash is at 9, and
    // the folder is "/data/app". A root with no slash (-1) or whose only slash comes first
    // ("/0001") gives "/".
    const QString root = QDir::cleanPath(sequence->BackboneInfo->BackboneRootUrl);
    const qsizetype slash = root.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : root.left(slash);
}

bool LeadsOutsideSubmission(const QString& href, const QString& path, const QString& folder) {
    // There is nothing to confine to, so every reference counts as inside.
    if (folder.isEmpty())
        return false;
    // An absolute reference names a file wherever it is: a path from the root, a drive, a share or
    // a URL with a scheme.
    static const QRegularExpression absolute(QStringLiteral("^\\s*([/\\\\]|[A-Za-z]:|[A-Za-z][A-Za-z0-9+.-]+:)"));
    if (!href.isEmpty() && absolute.match(href).hasMatch())
        return true;
    if (path.trimmed().isEmpty())
        return false;
    // Most paths are clean already; cleaning each of tens of thousands costs more than the check.
    const bool tidy =
        !path.contains(QLatin1String("/.")) && !path.contains(QLatin1String("//")) && !path.contains(QLatin1Char('\\'));
    const QString clean = tidy ? path : QDir::cleanPath(path);
    // With the root as folder, every absolute path is inside.
    if (folder == QLatin1String("/"))
        return !clean.startsWith(QLatin1Char('/'));
    // The character after the prefix must be a slash. With folder "/data/app",
    // "/data/app/0001/a.pdf" is inside but "/data/application/a.pdf" is outside, and
    // "/data/app/0001/../../x.pdf" cleans to "/data/x.pdf", which is outside. A relative path
    // never starts with folder, so it counts as outside.
    return !(clean.size() > folder.size() && clean.startsWith(folder) && clean.at(folder.size()) == QLatin1Char('/'));
}

void VerifyChecksumEntry(const TVerifyList& list, TLeafInfo* entry) {
    const TVerifyNote note = list.Note(entry);
    // These three failures are decided entirely while listing.
    if (note.Failure == vfOutsideSubmission || note.Failure == vfBackboneUnreadable ||
        note.Failure == vfSequenceLeftOut) {
        // Not hashed: a file outside the submission cannot be what its checksum vouches for, and an
        // unreadable backbone states no checksum at all.
        entry->ChecksumVerifyStatus = cvsVerifiedFailed;
        entry->ActualChecksum.clear();
        return;
    }
    // A status set while listing is final for a backbone entry; a leaf with such a status is
    // verified anew.
    if (entry->ChecksumVerifyItem == cviBackboneFile &&
        (entry->ChecksumVerifyStatus == cvsEmptyUrl || entry->ChecksumVerifyStatus == cvsFileNotFound))
        return;
    if (note.Failure == vfNoChecksumFile) {
        entry->ChecksumVerifyStatus = cvsVerifiedFailed;
        entry->ActualChecksum.clear();
        return;
    }
    // This resets a note left by an earlier run; SetRunNote ignores it when a fixed failure
    // exists.
    list.SetRunNote(entry, vfNone, QString());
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
    // The reference was checked when it was listed, by its text; a symbolic link on the way may
    // still lead out of the dossier, and a file there is not read.
    const QString folder = SubmissionFolderOf(entry->SubmInfo);
    if (!folder.isEmpty() && !LiesInsideFolder(entry->url, folder)) {
        entry->ChecksumVerifyStatus = cvsVerifiedFailed;
        entry->ActualChecksum.clear();
        list.SetRunNote(entry, vfOutsideSubmission, QString());
        return;
    }
    // Opening the file is the existence test: one look-up less per document of a large dossier.
    QString error;
    int errorNumber = 0;
    // An empty digest signals failure, and errorNumber then tells a missing file from an
    // unreadable one.
    entry->ActualChecksum = ComputeFileMD5(entry->url, &error, &errorNumber);
    if (entry->ActualChecksum.isEmpty()) {
        // ENOTDIR covers a path whose folder part is a file. Either way the file is absent, and no
        // note or log entry is made.
        if (errorNumber == ENOENT || errorNumber == ENOTDIR) {
            entry->ChecksumVerifyStatus = cvsFileNotFound;
            return;
        }
        // One unreadable file must not end the run: the other files still deserve an answer.
        WriteLog(QStringLiteral("Checksum verification: cannot read ") + entry->url + QStringLiteral(": ") + error);
        qCWarning(lcVerify) << "cannot read" << entry->url << error;
        entry->ChecksumVerifyStatus = cvsVerifiedFailed;
        list.SetRunNote(entry, vfUnreadableFile, error);
        return;
    }
    // Hexadecimal digests are written in either letter case.
    entry->ChecksumVerifyStatus =
        QStringView(entry->ActualChecksum).trimmed().compare(QStringView(entry->checksum).trimmed(),
                                                             Qt::CaseInsensitive) == 0
            ? cvsVerifiedSucc
            : cvsVerifiedFailed;
}

bool IsListedInReport(const TLeafInfo* entry) {
    // The match is exact and case-sensitive, so only "delete" is left out.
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
    // Taking an int lets a raw stored value reach this branch and yield an empty text.
    default:
        return QString();
    }
}

QString GetVerifyFailureText(const TVerifyNote& note) {
    // Every case except vfNone and vfSequenceLeftOut builds its text and falls through to the
    // detail step below.
    QString text;
    switch (note.Failure) {
    case vfNone:
        return QString();
    case vfNoChecksumFile:
        text = LangStrOr(QStringLiteral("msg.checksum.reason.no.md5.file"), QStringLiteral("index-md5.txt is missing"));
        break;
    case vfOutsideSubmission:
        text = LangStrOr(QStringLiteral("msg.checksum.reason.outside.submission"),
                         QStringLiteral("outside the submission"));
        break;
    case vfBackboneUnreadable:
        text = LangStrOr(QStringLiteral("msg.checksum.reason.backbone.unreadable"),
                         QStringLiteral("the backbone could not be read"));
        break;
    case vfUnreadableFile:
        text = LangStrOr(QStringLiteral("msg.checksum.reason.file.unreadable"),
                         QStringLiteral("the file could not be read"));
        break;
    case vfSequenceLeftOut:
        // The detail is the whole story (which folder holds the number already).
        return note.Detail.isEmpty() ? LangStrOr(QStringLiteral("msg.checksum.reason.sequence.left.out"),
                                                 QStringLiteral("the folder was left out"))
                                     : note.Detail;
    }
    // For example, vfUnreadableFile with detail "Permission denied" gives "the file could not be
    // read: Permission denied" when no translation exists.
    if (!note.Detail.isEmpty())
        text += QStringLiteral(": ") + note.Detail;
    return text;
}

QString GetVerifyResultText(TChecksumVerifyStatus status, const TVerifyNote& note) {
    // A failure with a reason had no digest to compare: "does not match" would mislead.
    const QString reason = GetVerifyFailureText(note);
    // With no reason (vfNone), the plain status text is shown.
    if (reason.isEmpty())
        return GetVerifyStatusText(status);
    // The reason is passed for the template's placeholder, giving for example "Not verified:
    // outside the submission".
    return FormatMessage(LangStrOr(QStringLiteral("msg.checksum.reason.failed"), QStringLiteral("Not verified: %s")),
                         {reason});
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
    // A value matching no enumerator falls through to an empty name.
    return QString();
}
