#pragma once
// The lifecycle engine, model side: which leaf a leaf modifies, which later leaves modify it, and the
// status each leaf shows.
//
// Every answer is defined by a scan of the sequences (newest first) and their leaves in reading
// order. The index below is built once per opened application: it files every leaf that refers to
// another under the sequence and target its reference names, so a question costs only the leaves
// that can take part, answered in the order the scan would meet them. For the leaves of the
// application the answers are worked out while the index is built; other leaf objects (those the
// trees read from the merged documents) are answered from the same tables when asked.

#include <QHash>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

class TApplicationInfo;
class TSubmissionInfo;
class TLeafInfo;
enum class TLeafOperation;

// Lifecycle status codes; they double as status icon indices.
namespace LeafStatus {
constexpr unsigned char Current = 21;        // no later version changes it
constexpr unsigned char NewExtended = 8;     // current "new" leaf that later appends extend
constexpr unsigned char AppendExtended = 9;  // current "append" leaf that later appends extend
constexpr unsigned char CurrentAppend = 10;  // current "append" leaf
constexpr unsigned char CurrentReplace = 17; // current "replace" leaf
constexpr unsigned char Replaced = 16;       // replaced by a later version
constexpr unsigned char Deleted = 6;         // deleted by a later version
constexpr unsigned char DeleteLeaf = 18;     // the leaf is itself a "delete"
} // namespace LeafStatus

// The language key of a status's text; empty for a delete leaf and unknown codes.
QString LifecycleStatusTextKey(unsigned char status);

// Read-only once built, so any thread may ask.
class TLifecycleIndex final {
public:
    // isApplication: an application folder was opened (not a single sequence).
    // progress, when given, is called now and then while the index is built.
    TLifecycleIndex(const TApplicationInfo& app, bool isApplication, const std::function<void()>& progress = {});

    TLeafInfo* GetPreviousVersion(const TLeafInfo* leaf) const;
    TLeafInfo* GetNextVersion(const TLeafInfo* leaf) const;
    // Nothing when the leaf's sequence is not one of the application's.
    std::optional<std::vector<TLeafInfo*>> GetLaterVersions(const TLeafInfo* leaf) const;
    TLeafInfo* GetAppendBase(const TLeafInfo* leaf) const;
    unsigned char GetLeafLifecycleStatus(const TLeafInfo* leaf) const;
    // The leaf and every version of it, ordered by sequence number.
    std::vector<TLeafInfo*> GetLifecycleList(const TLeafInfo* leaf) const;

    bool ContainsSequence(const TSubmissionInfo* s) const { return m_posOf.count(s) != 0; }

private:
    // Entries filed under a text (an ID, a target ID), each text's entries in the order they were
    // filed. One sorted array rather than a table of lists: the index holds tens of thousands of
    // texts.
    class TKeyedList {
    public:
        void add(QStringView key, int entry) { m_items.push_back({key, entry}); }
        // Call once everything is filed.
        void finish();
        template <typename F>
        void forEach(QStringView key, F&& f) const {
            for (auto it = lowerBound(key); it != m_items.end() && it->Key == key; ++it)
                f(it->Entry);
        }
        // As forEach, stopping at the first entry for which f returns true.
        template <typename F>
        void forEachUntil(QStringView key, F&& f) const {
            for (auto it = lowerBound(key); it != m_items.end() && it->Key == key; ++it)
                if (f(it->Entry))
                    return;
        }

    private:
        struct TItem {
            QStringView Key;
            int Entry;
        };
        std::vector<TItem> m_items;
        std::vector<TItem>::const_iterator lowerBound(QStringView key) const;
    };

    // One leaf of the application, in scan order: sequences newest first, leaves in reading order.
    struct TEntry {
        TLeafInfo* Leaf = nullptr;
        int Pos = 0;      // its sequence, newest first
        int FileId = -1;  // file name of its container file; -1 when it has none
        TLeafOperation Op{};
        bool JapaneseModule1 = false;
        // As a leaf that refers to another:
        QStringView TargetID; // text after the last "#" of its reference (the leaf holds the text)
        QString FileTestPath; // reference with "../" removed (Japanese Module 1 file test)
        // Worked out while building:
        int NamedBegin = 0, NamedEnd = 0; // in m_named: sequences its reference names, exactly
        int Previous = -1;
        int Next = -1;
        int LaterBegin = 0, LaterEnd = 0;   // in m_later: the scan's later versions
        int ActingBegin = 0, ActingEnd = 0; // in m_acting: every leaf acting on it, scan order
    };
    struct TSeq {
        TSubmissionInfo* Submission = nullptr;
        std::vector<int> Entries;
        TKeyedList EntriesById;
        // Leaves (of any sequence) whose reference names this sequence, by target ID.
        TKeyedList ActorsByTarget;
        // All leaves whose reference names this sequence (Japanese Module 1 file test).
        std::vector<int> ActorsNaming;
        // Leaves of this sequence whose reference names no sequence number: by target ID, and all.
        TKeyedList LooseByTarget;
        std::vector<int> LooseAll;
    };
    // What a question needs to know about the leaf it is asked about.
    struct TQuery {
        const TLeafInfo* Leaf = nullptr;
        int Pos = -1;
        int FileId = -1;
        bool JapaneseModule1 = false;
        int Entry = -1; // the leaf's own entry when it is one of the application's
    };

    bool m_isApplication;
    bool m_jp;
    bool m_built = false; // the answers of every entry are worked out
    std::vector<TSeq> m_seqs; // newest first
    std::vector<TEntry> m_entries;
    std::vector<int> m_later;
    std::vector<int> m_named;
    std::vector<int> m_acting;
    std::vector<std::pair<const TLeafInfo*, int>> m_entryOf; // hash table over the leaves' addresses
    std::unordered_map<const TSubmissionInfo*, int> m_posOf;
    QHash<QString, int> m_posByNumber;                   // exact sequence number
    QHash<QString, std::vector<int>> m_posByLowerNumber; // sequence number without regard to case
    std::vector<int> m_numberLengths;
    QHash<QString, int> m_fileIds;

    size_t slotOf(const TLeafInfo* leaf) const;
    int entryOf(const TLeafInfo* leaf) const; // -1 for a leaf of no sequence's list
    int fileIdOf(const QString& containerFile) const;
    TQuery query(const TLeafInfo* leaf) const;
    bool isJapaneseModule1(const TLeafInfo* leaf) const;
    // Positions of the sequences whose number followed by "/" occurs in text (already with "/").
    void namedSequences(const QString& text, std::vector<int>& exact, std::vector<int>& folded) const;
    bool actsOn(const TEntry& m, const TQuery& q) const;
    std::vector<int> actorsOf(const TQuery& q) const;
    std::vector<int> looseActorsOf(const TQuery& q) const;
    int previousOf(const TQuery& q) const;
    int previousFrom(const TQuery& q, const int* namedBegin, const int* namedEnd) const;
    int nextOf(const TQuery& q) const;
    // Later versions as entries; false when the leaf's sequence is not the application's.
    bool laterOf(const TQuery& q, std::vector<int>& out) const;
    // Which rule gave the later versions: newer sequences, the leaf's own and older ones, loose matches.
    enum class TLaterKind { Newer, OwnOrOlder, Loose };
    TLaterKind laterFrom(const TQuery& q, const std::vector<int>& acting, std::vector<int>& out) const;
    int nextFromLater(const std::vector<int>& later, TLaterKind kind) const;
    int nextOfEntry(int e) const;
    TLeafInfo* leafOf(int e) const { return e < 0 ? nullptr : m_entries[size_t(e)].Leaf; }
};
