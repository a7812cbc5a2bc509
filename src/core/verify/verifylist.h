#pragma once
// The list of files a checksum verification run hashes: document leaves taken from the model, and
// the two backbone files of every sequence involved, which the list makes and owns itself.

#include "model/model.h"

#include <QHash>
#include <QLoggingCategory>
#include <QMultiHash>
#include <QSet>
#include <QString>
#include <memory>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcVerify)

// Titles of the two entries made for a sequence's backbone files.
inline constexpr const char* kIndexBackboneTitle = "Index Backbone file";
inline constexpr const char* kRegionalBackboneTitle = "Regional Backbone file";

// Why an entry failed without a digest to compare: a failure must say what went wrong rather than
// pass for a mismatch (or, worse, go unlisted).
enum TVerifyFailure : quint8 {
    vfNone = 0,
    vfNoChecksumFile,     // "index-md5.txt" is missing
    vfOutsideSubmission,  // the reference leads out of the dossier folder: never hashed
    vfBackboneUnreadable, // the sequence's backbone could not be read, so none of its files is listed
    vfUnreadableFile,     // the file exists but could not be read
    vfSequenceLeftOut,    // the sequence folder repeats a sequence number and was left out unread
};

struct TVerifyNote {
    TVerifyFailure Failure = vfNone;
    QString Detail; // the system's or the reader's message, where there is one
};

class TVerifyList final {
public:
    TVerifyList() = default;
    TVerifyList(const TVerifyList&) = delete;
    TVerifyList& operator=(const TVerifyList&) = delete;

    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    TLeafInfo* At(int index) const { return m_items[size_t(index)]; }
    const std::vector<TLeafInfo*>& Items() const { return m_items; }

    // Empties the list and frees the backbone entries it made.
    void Clear();

    // True when an entry with exactly this url is listed.
    bool ContainsUrl(const QString& url) const;
    // True once the backbone entries of this sequence were looked at: every leaf asks again.
    bool HasBackbonesOf(const TSubmissionInfo* submission) const { return m_backbonesOf.contains(submission); }
    void MarkBackbonesOf(const TSubmissionInfo* submission) { m_backbonesOf.insert(submission); }
    // Makes room for about this many entries: a dossier lists tens of thousands.
    void Reserve(int count);
    // True when the leaf would repeat a listed entry (see AddLeafToVerifyList).
    bool RepeatsEntry(const TLeafInfo* leaf) const;

    // Appends a leaf the model owns.
    void Append(TLeafInfo* leaf);
    // Appends an entry the list owns from now on.
    TLeafInfo* AppendOwned(std::unique_ptr<TLeafInfo> entry);

    // Position of a listed entry, or -1.
    int IndexOf(const TLeafInfo* entry) const { return m_indexOf.value(entry, -1); }
    // What is known about an entry's failure: conditions found when the list was built, and the
    // reason a run could not read its file. Empty for an entry not listed.
    TVerifyNote Note(const TLeafInfo* entry) const;
    // Records a condition found while building the list; the entry then fails without being hashed
    // (for vfNoChecksumFile: unless there is nothing to compare with, see VerifyChecksumEntry).
    void SetFixedFailure(const TLeafInfo* entry, TVerifyFailure failure, const QString& detail = QString());
    // Set by a run for the entry it is verifying. Distinct entries have distinct slots, so threads
    // verifying different entries may call this at the same time.
    void SetRunNote(const TLeafInfo* entry, TVerifyFailure failure, const QString& detail) const;
    bool HasFixedFailure(const TLeafInfo* entry) const;

    // Index backbone entries whose "index-md5.txt" was missing when the list was built: they stay
    // failed without being hashed, since there is nothing to compare with.
    bool LacksChecksumFile(const TLeafInfo* entry) const;

    // A stand-in for a sequence whose backbone could not be read, owned by the list: it carries the
    // sequence number and folder for the entry that reports it.
    TSubmissionInfo* AdoptSequence(std::unique_ptr<TSubmissionInfo> sequence);
    // SubmissionFolderOf, remembered for the sequence asked last: every leaf of a sequence asks.
    const QString& SubmissionFolder(const TSubmissionInfo* sequence) const;

private:
    std::vector<TLeafInfo*> m_items;
    std::vector<std::unique_ptr<TLeafInfo>> m_owned;
    std::vector<std::unique_ptr<TSubmissionInfo>> m_ownedSequences;
    // Keyed by the hash of the url and of the ID: copying the model's strings into the tables costs
    // more than the rest of listing a leaf. Look-ups compare the candidates' strings.
    QMultiHash<size_t, const TLeafInfo*> m_byUrl;
    QHash<const TLeafInfo*, int> m_indexOf;
    QMultiHash<size_t, const TLeafInfo*> m_byId; // listed entries with an ID
    QSet<const TSubmissionInfo*> m_backbonesOf;
    // One slot per entry, in list order; sized with the list, so a run only writes into its slots.
    std::vector<quint8> m_fixed; // TVerifyFailure found when the list was built
    mutable std::vector<TVerifyNote> m_notes;
    mutable const TSubmissionInfo* m_folderOf = nullptr;
    mutable QString m_folder;
};

// Adds the index and the regional backbone entries of one sequence (each only when no entry with
// the same url is listed yet).
void AddBackboneFilesToVerifyList(TSubmissionInfo* submission, TVerifyList& list);

// Adds the backbone entries of the leaf's sequence, then the leaf itself unless it repeats an
// entry: the same leaf object, or an entry with the same non-empty ID, sequence number and url
// (whatever its container file). Marks an added leaf as a document entry. A leaf whose reference
// leads out of the dossier folder is listed as failed and never hashed.
void AddLeafToVerifyList(TLeafInfo* leaf, TVerifyList& list);

// Adds a failed index backbone entry for a sequence whose backbone could not be read (its
// ReadError is set), with that reason; nothing for a sequence that was read.
void AddUnreadableBackboneToVerifyList(TBackboneInfo* location, TVerifyList& list);
// The same for every unreadable sequence of the dossier, in folder order.
void AddUnreadableBackbonesToVerifyList(const TBackboneInfoManager& manager, TVerifyList& list);

// The folder a sequence's references must stay in: the folder holding the sequence folder (an
// application's folder; references to earlier sequences are "../0000/..."). Empty when unknown.
QString SubmissionFolderOf(const TSubmissionInfo* sequence);
// True when a file reference leaves folder: an absolute href or URL, or a path that, once "." and
// ".." are resolved, does not lie below folder. An empty folder confines nothing.
bool LeadsOutsideSubmission(const QString& href, const QString& path, const QString& folder);

// Verifies one entry: hashes its file when the checksum type is MD5 and records the result in its
// ChecksumVerifyStatus and ActualChecksum. Entries that already failed to locate their file, and
// index entries without a checksum file, are left as they are. A file that cannot be read fails its
// entry; the reason goes to the log. A file reached through a symbolic link leading out of the
// dossier fails its entry without being read. Thread-safe for distinct entries.
void VerifyChecksumEntry(const TVerifyList& list, TLeafInfo* entry);

// True for an entry the report lists: every entry except "delete" leaves.
bool IsListedInReport(const TLeafInfo* entry);

// Text of a status in the current language; empty for values outside the enumeration.
QString GetVerifyStatusText(int status);
// The reason of a failure in the current language, with its detail; empty for vfNone.
QString GetVerifyFailureText(const TVerifyNote& note);
// What the report shows as an entry's result: the status text, and the reason when there is one.
QString GetVerifyResultText(TChecksumVerifyStatus status, const TVerifyNote& note);
// The enumerator name of a status ("cvsVerifiedSucc"), for machine-readable output.
QString GetVerifyStatusName(TChecksumVerifyStatus status);
