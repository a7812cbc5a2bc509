#pragma once
// The list of files a checksum verification run hashes: document leaves taken from the model, and
// the two backbone files of every sequence involved, which the list makes and owns itself.

#include "model/model.h"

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

    // Index backbone entries whose "index-md5.txt" was missing when the list was built: they stay
    // failed without being hashed, since there is nothing to compare with.
    bool LacksChecksumFile(const TLeafInfo* entry) const { return m_noChecksumFile.contains(entry); }
    void MarkLacksChecksumFile(const TLeafInfo* entry) { m_noChecksumFile.insert(entry); }

private:
    std::vector<TLeafInfo*> m_items;
    std::vector<std::unique_ptr<TLeafInfo>> m_owned;
    // Keyed by the hash of the url and of the ID: copying the model's strings into the tables costs
    // more than the rest of listing a leaf. Look-ups compare the candidates' strings.
    QMultiHash<size_t, const TLeafInfo*> m_byUrl;
    QSet<const TLeafInfo*> m_leaves;
    QMultiHash<size_t, const TLeafInfo*> m_byId; // listed entries with an ID
    QSet<const TLeafInfo*> m_noChecksumFile;
    QSet<const TSubmissionInfo*> m_backbonesOf;
};

// Adds the index and the regional backbone entries of one sequence (each only when no entry with
// the same url is listed yet).
void AddBackboneFilesToVerifyList(TSubmissionInfo* submission, TVerifyList& list);

// Adds the backbone entries of the leaf's sequence, then the leaf itself unless it repeats an
// entry: the same leaf object, or an entry with the same non-empty ID, sequence number and url
// (whatever its container file). Marks an added leaf as a document entry.
void AddLeafToVerifyList(TLeafInfo* leaf, TVerifyList& list);

// Verifies one entry: hashes its file when the checksum type is MD5 and records the result in its
// ChecksumVerifyStatus and ActualChecksum. Entries that already failed to locate their file, and
// index entries without a checksum file, are left as they are. A file that cannot be read fails its
// entry; the reason goes to the log. Thread-safe for distinct entries.
void VerifyChecksumEntry(const TVerifyList& list, TLeafInfo* entry);

// True for an entry the report lists: every entry except "delete" leaves.
bool IsListedInReport(const TLeafInfo* entry);

// Text of a status in the current language; empty for values outside the enumeration.
QString GetVerifyStatusText(int status);
// The enumerator name of a status ("cvsVerifiedSucc"), for machine-readable output.
QString GetVerifyStatusName(TChecksumVerifyStatus status);
