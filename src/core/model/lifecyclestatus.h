#pragma once
// The lifecycle engine, model side: which leaf a leaf modifies, which later leaves modify it, and the
// status each leaf shows.
//
// Every answer is defined by a scan of the sequences (newest first) and their leaves in reading
// order. The index below is built once per opened application and answers each question from the
// few leaves that can take part, in the order the scan would meet them.

#include <QHash>
#include <QString>
#include <optional>
#include <unordered_map>
#include <vector>

class TApplicationInfo;
class TSubmissionInfo;
class TLeafInfo;

// Lifecycle status codes; they double as status icon indices.
namespace LeafStatus {
constexpr unsigned char Current = 21;          // no later version changes it
constexpr unsigned char NewExtended = 8;       // current "new" leaf that later appends extend
constexpr unsigned char AppendExtended = 9;    // current "append" leaf that later appends extend
constexpr unsigned char CurrentAppend = 10;    // current "append" leaf
constexpr unsigned char CurrentReplace = 17;   // current "replace" leaf
constexpr unsigned char Replaced = 16;         // replaced by a later version
constexpr unsigned char Deleted = 6;           // deleted by a later version
constexpr unsigned char DeleteLeaf = 18;       // the leaf is itself a "delete"
} // namespace LeafStatus

// The language key of a status's text; empty for a delete leaf and unknown codes.
QString LifecycleStatusTextKey(unsigned char status);

class TLifecycleIndex final {
public:
    // isApplication: an application folder was opened (not a single sequence).
    TLifecycleIndex(const TApplicationInfo& app, bool isApplication);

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
    // A leaf that modifies another, as the scan meets it.
    struct TActor {
        TLeafInfo* Leaf;
        int SeqPos;  // position of its sequence, newest first
        int ListPos; // position among the leaves of its sequence
        QString FileName;     // file name of its container file
        QString SeqNumber;    // sequence number of the leaf's own sequence
        QString TargetID;     // text after the last "#" of its reference
        QString FileTestPath; // reference with "../" removed, for the Japanese Module 1 file test
    };
    struct TSeq {
        TSubmissionInfo* Submission = nullptr;
        QString Number;
        std::vector<TLeafInfo*> Leaves;
        QHash<QString, std::vector<TLeafInfo*>> LeavesById;
        // Leaves (of any sequence) whose reference names this sequence, by target ID.
        QHash<QString, std::vector<int>> ActorsByTarget;
        // All leaves whose reference names this sequence (Japanese Module 1 file test).
        std::vector<int> ActorsNaming;
        // Leaves of this sequence whose reference names no sequence number: by target ID, and all.
        QHash<QString, std::vector<int>> LooseByTarget;
        std::vector<int> LooseAll;
    };

    bool m_isApplication;
    bool m_jp;
    std::vector<TSeq> m_seqs; // newest first
    std::vector<TActor> m_actors;
    std::unordered_map<const TSubmissionInfo*, int> m_posOf;
    QHash<QString, int> m_posByNumber;                  // exact sequence number
    QHash<QString, std::vector<int>> m_posByLowerNumber; // sequence number without regard to case
    std::vector<int> m_numberLengths;

    int posOf(const TLeafInfo* leaf) const;
    bool isJapaneseModule1(const TLeafInfo* leaf) const;
    // Positions of the sequences whose number followed by "/" occurs in text.
    std::vector<int> namedSequences(const QString& slashed, bool caseInsensitive) const;
    bool actsOn(const TActor& m, const TLeafInfo* l, bool jpM1) const;
    // Leaves that act on l, in scan order: each entry with its sequence position.
    std::vector<int> actorsOf(const TLeafInfo* l, int pos, bool jpM1) const;
    std::vector<int> looseActorsOf(const TLeafInfo* l, int pos, bool jpM1) const;
};
