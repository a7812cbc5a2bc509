// Version navigation and lifecycle statuses over the model of an opened application.

#include "model/lifecyclestatus.h"

#include "model/lifecycle.h"
#include "model/model.h"

#include <QSet>
#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace {

// Returns the argument itself when it holds no backslash, so the common case builds no new string;
// otherwise each backslash becomes a slash, e.g. "m1\eu\a.pdf" gives "m1/eu/a.pdf".
QString slashed(const QString& s) {
    if (!s.contains(QLatin1Char('\\')))
        return s;
    QString r = s;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return r;
}

// A leaf without a submission reads as an empty sequence number. The static empty string lets both
// cases return a reference, so comparisons copy nothing.
const QString& seqNumberOf(const TLeafInfo* leaf) {
    static const QString none;
    return leaf->SubmInfo ? leaf->SubmInfo->SequenceNumber : none;
}

// -1 stands for an unknown file and matches every file. Any other value, including the -2 that
// fileIdOf gives for an unknown name, matches only itself or -1.
bool sameFile(int a, int b) { return a == -1 || b == -1 || a == b; }

TLeafOperation opOf(const TLeafInfo* leaf) { return ParseLeafOperation(leaf->operation); }

bool isReplaceOrDelete(const TLeafInfo* leaf) {
    const TLeafOperation op = opOf(leaf);
    return op == TLeafOperation::Replace || op == TLeafOperation::Delete;
}

// Last component of a path written with "/" or "\", without copying it.
QStringView fileNameView(const QString& path) {
    // lastIndexOf gives -1 for a missing separator, so the larger result is the last separator of
    // either kind. A result of -1 keeps the whole text: "a/b\c.xml" gives "c.xml", and "c.xml"
    // stays "c.xml".
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return QStringView(path).mid(cut + 1);
}

// A QString over text held elsewhere, for look-ups only.
QString borrowed(QStringView s) { return QString::fromRawData(s.data(), s.size()); }

// Lets namedSequences skip the lower-casing copy when the text has no upper-case letter.
bool hasUpper(QStringView s) {
    for (const QChar c : s)
        if (c.isUpper())
            return true;
    return false;
}

} // namespace

// The five current-like statuses share one key. Any status not listed, such as the DeleteLeaf that
// GetLeafLifecycleStatus can return, gives an empty key.
QString LifecycleStatusTextKey(unsigned char status) {
    switch (status) {
    case LeafStatus::Current:
    case LeafStatus::NewExtended:
    case LeafStatus::AppendExtended:
    case LeafStatus::CurrentAppend:
    case LeafStatus::CurrentReplace:
        return QStringLiteral("ectd.lifecycle.status.current");
    case LeafStatus::Replaced:
        return QStringLiteral("ectd.lifecycle.status.replaced");
    case LeafStatus::Deleted:
        return QStringLiteral("ectd.lifecycle.status.deleted");
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------------------------
// Building

namespace {

// Any order that keeps equal texts together serves the look-ups; length first, then the code units,
// is the cheapest one.
int quickCompare(QStringView a, QStringView b) {
    // Different lengths decide at once, so "0002" sorts before "00010" because it is shorter.
    // Equal lengths compare their raw bytes, which groups equal texts but is not alphabetical
    // order.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // An empty view may carry a null data pointer, which memcmp must not receive even for zero
    // bytes, so two empty views compare equal without calling it.
    return a.isEmpty() ? 0 : std::memcmp(a.data(), b.data(), size_t(a.size()) * sizeof(QChar));
}

} // namespace

// Sorts by key, then by entry index, so all items of one key lie together in ascending entry
// order, which is the order the constructor scanned them. lowerBound relies on this, so this runs
// once, after the last item is added.
void TLifecycleIndex::TKeyedList::finish() {
    std::sort(m_items.begin(), m_items.end(), [](const TItem& a, const TItem& b) {
        const int c = quickCompare(a.Key, b.Key);
        return c != 0 ? c < 0 : a.Entry < b.Entry;
    });
}

std::vector<TLifecycleIndex::TKeyedList::TItem>::const_iterator
TLifecycleIndex::TKeyedList::lowerBound(QStringView key) const {
    // Binary search in the same quickCompare order as finish, so it is meaningful only after
    // finish. It points at the first item whose key is not less than the one asked for, or at the
    // end.
    return std::lower_bound(m_items.begin(), m_items.end(), key,
                            [](const TItem& item, QStringView k) { return quickCompare(item.Key, k) < 0; });
}

// Builds every table up front. Sequences and file ids come first, then each referring leaf is
// filed under the sequences it names, then the address table is filled. Last, each leaf's previous
// version, actors, later versions and next version are stored as ranges into flat arrays.
TLifecycleIndex::TLifecycleIndex(const TApplicationInfo& app, bool isApplication,
                                 const std::function<void()>& progress)
    : m_isApplication(isApplication), m_jp(app.Region == QLatin1String("jp")) {
    // progress is called for every 256th leaf index, e.g. at 0, 256 and 512. The step(0) in the
    // sequence loop therefore calls it once per sequence.
    const auto step = [&progress](int e) {
        if (progress && e % 256 == 0)
            progress();
    };
    std::vector<TSubmissionInfo*> sorted;
    for (int i = 0; i < app.GetSubmissionCount(); ++i)
        sorted.push_back(app.GetSubmissionByIndex(i));
    // Sorts descending and case-insensitively, so position 0 holds the highest sequence number and
    // a smaller position means a newer sequence: "0000", "0002", "0001" become positions 2, 0, 1.
    // The stable sort keeps submissions with equal numbers in their given order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const TSubmissionInfo* a, const TSubmissionInfo* b) {
        return a->SequenceNumber.compare(b->SequenceNumber, Qt::CaseInsensitive) > 0;
    });

    // Sequences and their leaves, in scan order.
    m_seqs.resize(sorted.size());
    QString lastContainer;
    int lastFileId = -1;
    for (int pos = 0; pos < int(sorted.size()); ++pos) {
        step(0);
        TSeq& seq = m_seqs[size_t(pos)];
        seq.Submission = sorted[size_t(pos)];
        const QString& number = seq.Submission->SequenceNumber;
        m_posOf.emplace(seq.Submission, pos);
        // Exact matches keep only the first position of a duplicated number, while the lower-cased
        // table keeps every position. The distinct lengths tell namedSequences which text widths
        // to try.
        if (!m_posByNumber.contains(number))
            m_posByNumber.insert(number, pos);
        m_posByLowerNumber[number.toLower()].push_back(pos);
        if (std::find(m_numberLengths.begin(), m_numberLengths.end(), int(number.size())) == m_numberLengths.end())
            m_numberLengths.push_back(int(number.size()));
        for (const auto& rec : seq.Submission->ItemNodeInfoList) {
            if (rec->NodeType != ntLeaf || !rec->LeafInfo)
                continue;
            const int e = int(m_entries.size());
            TEntry entry;
            entry.Leaf = rec->LeafInfo;
            entry.Pos = pos;
            // Leaves read from one file share its name's text: the last answer is usually the one.
            const QString& container = entry.Leaf->containerFile;
            // The same data pointer and length mean the same shared text, so the last file id is
            // reused without a search. An empty file name leaves FileId as TEntry sets it, and
            // that value is remembered too.
            if (container.constData() == lastContainer.constData() && container.size() == lastContainer.size()) {
                entry.FileId = lastFileId;
            } else {
                const QStringView file = fileNameView(container);
                if (!file.isEmpty()) {
                    // The look-up borrows the name without copying. A new name gets the next id
                    // (0, 1, 2 in the order names first appear) and is stored as its own copy,
                    // because the borrowed text belongs to the leaf.
                    auto it = m_fileIds.constFind(borrowed(file));
                    entry.FileId = it != m_fileIds.constEnd() ? it.value() : int(m_fileIds.size());
                    if (it == m_fileIds.constEnd())
                        m_fileIds.insert(file.toString(), entry.FileId);
                }
                // Holding a copy keeps the shared text alive, so its address cannot be reused by a
                // different string and the pointer test above stays meaningful.
                lastContainer = container;
                lastFileId = entry.FileId;
            }
            entry.Op = opOf(entry.Leaf);
            entry.JapaneseModule1 = isJapaneseModule1(entry.Leaf);
            m_entries.push_back(std::move(entry));
            seq.Entries.push_back(e);
            // e is the leaf's global index, so the entries of one sequence are consecutive and
            // ascend in reading order. They are filed by ID here and sorted by finish after the
            // scan.
            seq.EntriesById.add(rec->LeafInfo->ID, e);
        }
    }

    // Every leaf that refers to another, filed under the sequences its reference names.
    std::vector<int> exact, folded;
    for (int e = 0; e < int(m_entries.size()); ++e) {
        step(e);
        TEntry& entry = m_entries[size_t(e)];
        // A leaf without a reference is filed under no sequence and names none.
        const QString ref = LeafModifiedReference(*entry.Leaf);
        if (ref.isEmpty())
            continue;
        // The reference is the leaf's own text, so the view stays valid as long as the leaf.
        const qsizetype hash = entry.Leaf->modified_file.lastIndexOf(QLatin1Char('#'));
        // TargetID is the text after the last "#" of modified_file. Without a "#" it is left
        // unset, and actsOn then treats the leaf as having no target.
        if (hash >= 0)
            entry.TargetID = QStringView(entry.Leaf->modified_file).mid(hash + 1);
        if (m_jp) {
            // Only Japanese data needs the path test. The path is the reference with slashes and
            // every "../" removed, e.g. "../../m1/a.pdf" gives "m1/a.pdf", which actsOn later
            // looks for in a Module 1 leaf's url.
            entry.FileTestPath = slashed(ref);
            entry.FileTestPath.remove(QLatin1String("../"));
        }
        // exact holds the positions whose number appears with its case intact and feeds
        // previousFrom through m_named. folded holds every case-insensitive match, and the leaf is
        // filed as an actor in each of those sequences under its target ID.
        namedSequences(slashed(ref), exact, folded);
        entry.NamedBegin = int(m_named.size());
        m_named.insert(m_named.end(), exact.begin(), exact.end());
        entry.NamedEnd = int(m_named.size());
        for (int named : folded) {
            TSeq& target = m_seqs[size_t(named)];
            target.ActorsByTarget.add(entry.TargetID, e);
            if (m_jp)
                target.ActorsNaming.push_back(e);
        }
        // A reference for which ContainsSequenceNumber is false is filed as loose in the leaf's
        // own sequence. looseActorsOf finds it there when no actor of the sequence acts on a leaf.
        if (!ContainsSequenceNumber(ref)) {
            TSeq& own = m_seqs[size_t(entry.Pos)];
            own.LooseByTarget.add(entry.TargetID, e);
            if (m_jp)
                own.LooseAll.push_back(e);
        }
    }

    // The keyed lists are sorted only here, after every add, because their look-ups assume sorted
    // order.
    for (TSeq& seq : m_seqs) {
        seq.EntriesById.finish();
        seq.ActorsByTarget.finish();
        seq.LooseByTarget.finish();
    }

    // Open addressing over the leaves' addresses: at least twice as many slots as leaves.
    size_t slots = 16;
    // The slot count stays a power of two so a mask can replace the modulo. At least half the
    // slots stay empty, which ends every probe in entryOf; 100 leaves give 256 slots.
    while (slots < m_entries.size() * 2)
        slots *= 2;
    m_entryOf.assign(slots, {nullptr, -1});
    for (int e = 0; e < int(m_entries.size()); ++e) {
        size_t i = slotOf(m_entries[size_t(e)].Leaf);
        // Linear probing; a leaf address met twice keeps its first entry.
        while (m_entryOf[i].first && m_entryOf[i].first != m_entries[size_t(e)].Leaf)
            i = (i + 1) & (m_entryOf.size() - 1);
        if (!m_entryOf[i].first)
            m_entryOf[i] = {m_entries[size_t(e)].Leaf, e};
    }

    // The answers for every leaf of the application. Leaves of one sequence and file that share an
    // ID have the same actors and later versions (outside Japanese Module 1, where the file path
    // counts): their ranges are shared, so a thousand leaves with one ID cost a thousand entries,
    // not a million.
    struct TSharedKey {
        int Pos;
        int FileId;
        // Views the leaf's own ID text, which outlives this map, a local of the constructor.
        QStringView ID;
        bool operator==(const TSharedKey& o) const { return Pos == o.Pos && FileId == o.FileId && ID == o.ID; }
    };
    struct TSharedHash {
        // Pos and FileId seed the hash of the ID, so one ID in different sequences or files gives
        // different keys.
        size_t operator()(const TSharedKey& k) const { return qHash(k.ID, size_t(k.Pos) * 31 + size_t(k.FileId)); }
    };
    struct TShared {
        int ActingBegin, ActingEnd, LaterBegin, LaterEnd, Next;
    };
    std::unordered_map<TSharedKey, TShared, TSharedHash> shared;
    std::vector<int> list;
    for (int e = 0; e < int(m_entries.size()); ++e) {
        step(e);
        TQuery q;
        q.Leaf = m_entries[size_t(e)].Leaf;
        q.Entry = e;
        q.FileId = m_entries[size_t(e)].FileId;
        q.JapaneseModule1 = m_entries[size_t(e)].JapaneseModule1;
        const TSubmissionInfo* own = q.Leaf->SubmInfo;
        // The entry's sequence is used when the leaf's SubmInfo is that sequence's submission;
        // otherwise the position comes from the map. A leaf whose submission is in no sequence
        // keeps TQuery's default position and gets empty ranges.
        if (own == m_seqs[size_t(m_entries[size_t(e)].Pos)].Submission)
            q.Pos = m_entries[size_t(e)].Pos;
        else if (auto it = m_posOf.find(own); own && it != m_posOf.end())
            q.Pos = it->second;
        TEntry& entry = m_entries[size_t(e)];
        // Starts the ranges empty at the current ends, so a leaf skipped below still has a valid
        // range of length zero.
        entry.ActingBegin = entry.ActingEnd = int(m_acting.size());
        entry.LaterBegin = entry.LaterEnd = int(m_later.size());
        if (q.Pos < 0)
            continue;
        // Previous depends on the leaf's own reference, so it is computed for every leaf and never
        // shared.
        entry.Previous = previousFrom(q, m_named.data() + entry.NamedBegin, m_named.data() + entry.NamedEnd);
        const TSharedKey key{q.Pos, q.FileId, QStringView(q.Leaf->ID)};
        // Module 1 leaves are matched by their url path, which differs from leaf to leaf, so their
        // ranges are never shared.
        if (!q.JapaneseModule1) {
            if (auto it = shared.find(key); it != shared.end()) {
                entry.ActingBegin = it->second.ActingBegin;
                entry.ActingEnd = it->second.ActingEnd;
                entry.LaterBegin = it->second.LaterBegin;
                entry.LaterEnd = it->second.LaterEnd;
                entry.Next = it->second.Next;
                continue;
            }
        }
        const std::vector<int> acting = actorsOf(q);
        m_acting.insert(m_acting.end(), acting.begin(), acting.end());
        entry.ActingEnd = int(m_acting.size());
        // laterFrom fills the reused list, and the kind it returns decides how nextFromLater picks
        // the next version.
        const TLaterKind kind = laterFrom(q, acting, list);
        m_later.insert(m_later.end(), list.begin(), list.end());
        entry.LaterEnd = int(m_later.size());
        entry.Next = nextFromLater(list, kind);
        if (!q.JapaneseModule1)
            shared.emplace(key, TShared{entry.ActingBegin, entry.ActingEnd, entry.LaterBegin, entry.LaterEnd, entry.Next});
    }
    // From here on, nextOf answers indexed leaves from the stored Next.
    m_built = true;
}

// Tries every known sequence-number width on the text that ends just before each slash. With
// widths {4}, "x/0003/a.pdf" tests "0003" at its second slash and skips the first, where too
// little text precedes it; a candidate need not start a path segment.
void TLifecycleIndex::namedSequences(const QString& text, std::vector<int>& exact, std::vector<int>& folded) const {
    exact.clear();
    folded.clear();
    for (qsizetype slash = text.indexOf(QLatin1Char('/')); slash >= 0;
         slash = text.indexOf(QLatin1Char('/'), slash + 1)) {
        for (int len : m_numberLengths) {
            if (slash < len)
                continue;
            const QStringView part = QStringView(text).mid(slash - len, len);
            // Raw-data strings let the look-ups avoid a copy. The lower-cased copy is made only
            // when an upper-case letter is present.
            const QString raw = QString::fromRawData(part.data(), part.size());
            auto hit = m_posByNumber.constFind(raw);
            if (hit != m_posByNumber.constEnd())
                exact.push_back(hit.value());
            const QString lower = hasUpper(part) ? part.toString().toLower() : raw;
            auto it = m_posByLowerNumber.constFind(lower);
            if (it != m_posByLowerNumber.constEnd())
                folded.insert(folded.end(), it.value().begin(), it.value().end());
        }
    }
    // Leaves the positions ascending and free of duplicates, so they run from the newest sequence
    // to the oldest, which previousFrom relies on.
    for (std::vector<int>* v : {&exact, &folded}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
}

// ---------------------------------------------------------------------------------------------
// Answers from the tables

size_t TLifecycleIndex::slotOf(const TLeafInfo* leaf) const {
    // Multiplying mixes all address bits into the upper part of the product. Dropping the low 20
    // bits and masking picks a slot in the power-of-two table, so addresses that share aligned low
    // bits still spread.
    const quint64 h = quint64(reinterpret_cast<quintptr>(leaf)) * 0x9E3779B97F4A7C15ULL;
    return size_t(h >> 20) & (m_entryOf.size() - 1);
}

int TLifecycleIndex::entryOf(const TLeafInfo* leaf) const {
    // An empty table has no slot to probe, so every leaf counts as unknown.
    if (m_entryOf.empty())
        return -1;
    // Probes the same way the constructor inserted. An empty slot proves the leaf absent, and the
    // table always keeps empty slots, so the loop ends.
    for (size_t i = slotOf(leaf);; i = (i + 1) & (m_entryOf.size() - 1)) {
        if (m_entryOf[i].first == leaf)
            return m_entryOf[i].second;
        if (!m_entryOf[i].first)
            return -1;
    }
}

// An empty name, such as a path ending in a separator, gives -1, which sameFile lets match any
// file.
int TLifecycleIndex::fileIdOf(const QString& containerFile) const {
    const QStringView file = fileNameView(containerFile);
    if (file.isEmpty())
        return -1;
    // A name no leaf of the application has matches none of theirs.
    return m_fileIds.value(borrowed(file), -2);
}

bool TLifecycleIndex::isJapaneseModule1(const TLeafInfo* leaf) const {
    // Backslashes become slashes first, so "docs\m1\x.xml" counts as Module 1. Outside Japanese
    // applications no leaf counts.
    return m_jp && slashed(leaf->url).contains(QLatin1String("/m1/"));
}

// Indexed leaves reuse what the constructor stored; other leaves get their file id and Module 1
// flag computed on the spot. Pos is set only when the leaf's submission is one of the index's
// sequences.
TLifecycleIndex::TQuery TLifecycleIndex::query(const TLeafInfo* leaf) const {
    TQuery q;
    q.Leaf = leaf;
    if (!leaf)
        return q;
    if (const int e = entryOf(leaf); e >= 0) {
        q.Entry = e;
        q.FileId = m_entries[size_t(q.Entry)].FileId;
        q.JapaneseModule1 = m_entries[size_t(q.Entry)].JapaneseModule1;
    } else {
        q.FileId = fileIdOf(leaf->containerFile);
        q.JapaneseModule1 = isJapaneseModule1(leaf);
    }
    if (leaf->SubmInfo)
        if (auto pos = m_posOf.find(leaf->SubmInfo); pos != m_posOf.end())
            q.Pos = pos->second;
    return q;
}

// m acts on the queried leaf when both lie in one file and, for Module 1, the query's url contains
// m's path; otherwise m's target ID must equal the query's ID. An entry with the query's own
// sequence number and ID does not count, such as a leaf naming its own ID in its own sequence.
bool TLifecycleIndex::actsOn(const TEntry& m, const TQuery& q) const {
    if (!sameFile(m.FileId, q.FileId))
        return false;
    if (q.JapaneseModule1)
        return !m.FileTestPath.isEmpty() && slashed(q.Leaf->url).contains(m.FileTestPath);
    return !m.TargetID.isEmpty() && m.TargetID == q.Leaf->ID &&
           (seqNumberOf(m.Leaf) != seqNumberOf(q.Leaf) || m.Leaf->ID != q.Leaf->ID);
}

// Only actors filed under the leaf's own sequence are considered, i.e. those whose reference names
// that sequence. Module 1 leaves scan the whole naming list because they match by path; others
// read only the items keyed by their ID.
std::vector<int> TLifecycleIndex::actorsOf(const TQuery& q) const {
    const TSeq& seq = m_seqs[size_t(q.Pos)];
    std::vector<int> out;
    const auto take = [&](const std::vector<int>& list) {
        for (int e : list)
            if (actsOn(m_entries[size_t(e)], q))
                out.push_back(e);
    };
    if (q.JapaneseModule1) {
        take(seq.ActorsNaming);
    } else {
        seq.ActorsByTarget.forEach(q.Leaf->ID, [&](int e) {
            if (actsOn(m_entries[size_t(e)], q))
                out.push_back(e);
        });
    }
    return out;
}

// Used by laterFrom when no actor of the leaf's sequence acts on it. Collects the actors that also
// sit in that sequence, plus the loose leaves filed there.
std::vector<int> TLifecycleIndex::looseActorsOf(const TQuery& q) const {
    const TSeq& seq = m_seqs[size_t(q.Pos)];
    std::vector<int> merged;
    if (q.JapaneseModule1) {
        for (int e : seq.ActorsNaming)
            if (m_entries[size_t(e)].Pos == q.Pos)
                merged.push_back(e);
        merged.insert(merged.end(), seq.LooseAll.begin(), seq.LooseAll.end());
    } else {
        seq.ActorsByTarget.forEach(q.Leaf->ID, [&](int e) {
            if (m_entries[size_t(e)].Pos == q.Pos)
                merged.push_back(e);
        });
        seq.LooseByTarget.forEach(q.Leaf->ID, [&](int e) { merged.push_back(e); });
    }
    if (merged.empty())
        return merged;
    // Entries follow reading order within a sequence.
    std::sort(merged.begin(), merged.end());
    // An entry can be both an actor of its own sequence and loose, so duplicates are dropped
    // before the actsOn test.
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    std::vector<int> out;
    for (int e : merged)
        if (actsOn(m_entries[size_t(e)], q))
            out.push_back(e);
    return out;
}

// For a leaf the constructor did not index, the named sequences are worked out again from its
// reference.
int TLifecycleIndex::previousOf(const TQuery& q) const {
    if (q.Pos < 0)
        return -1;
    const QString ref = slashed(LeafModifiedReference(*q.Leaf));
    if (ref.isEmpty())
        return -1;
    std::vector<int> named, folded;
    namedSequences(ref, named, folded);
    return previousFrom(q, named.data(), named.data() + named.size());
}

int TLifecycleIndex::previousFrom(const TQuery& q, const int* namedBegin, const int* namedEnd) const {
    const QString ref = slashed(LeafModifiedReference(*q.Leaf));
    if (ref.isEmpty())
        return -1;
    int s = -1;
    // The nearest older sequence the reference names, else the nearest at or above the leaf's own.
    for (const int* p = namedBegin; p != namedEnd; ++p) {
        // named ascends, so the first position above the leaf's own is the nearest older sequence.
        // With q.Pos 3 and named {1, 2, 5, 7}, s is 5; with {1, 2} the loop below picks 2; with
        // none, s stays 3.
        if (*p > q.Pos) {
            s = *p;
            break;
        }
    }
    // Walking back from the end finds the largest named position not above the leaf's own, the
    // nearest newer or same sequence.
    for (const int* p = namedEnd; s < 0 && p != namedBegin;) {
        if (*--p <= q.Pos)
            s = *p;
    }
    if (s < 0)
        s = q.Pos;
    const TSeq& seq = m_seqs[size_t(s)];

    if (q.JapaneseModule1) {
        const qsizetype hash = ref.indexOf(QLatin1Char('#'));
        // Module 1 matches by path: the reference before its first "#", with "../" removed, must
        // appear in the url of an entry in the same file. The first such entry in reading order
        // wins.
        QString path = hash < 0 ? ref : ref.left(hash);
        path.remove(QLatin1String("../"));
        if (path.isEmpty())
            return -1;
        for (int e : seq.Entries)
            if (slashed(m_entries[size_t(e)].Leaf->url).contains(path) && sameFile(m_entries[size_t(e)].FileId, q.FileId))
                return e;
        return -1;
    }

    const qsizetype hash = ref.lastIndexOf(QLatin1Char('#'));
    // Outside Module 1 the target is the ID after the last "#", or empty without one. The callback
    // reports success at the first entry with that ID, a non-blank ID, the same file, and not both
    // the query's sequence number and ID.
    const QStringView target = hash < 0 ? QStringView() : QStringView(ref).mid(hash + 1);
    int found = -1;
    seq.EntriesById.forEachUntil(target, [&](int e) {
        const TLeafInfo* m = m_entries[size_t(e)].Leaf;
        if (m->ID.trimmed().isEmpty() || !sameFile(m_entries[size_t(e)].FileId, q.FileId))
            return false;
        if (seqNumberOf(m) != seqNumberOf(q.Leaf) || m->ID != q.Leaf->ID)
            found = e;
        return found >= 0;
    });
    return found;
}

int TLifecycleIndex::nextOf(const TQuery& q) const {
    if (q.Pos < 0)
        return -1;
    // Indexed leaves read the stored answer once building is done; other leaves compute it from
    // their actors.
    if (m_built && q.Entry >= 0)
        return m_entries[size_t(q.Entry)].Next;
    std::vector<int> list;
    const TLaterKind kind = laterFrom(q, actorsOf(q), list);
    return nextFromLater(list, kind);
}

// The next version follows from the later versions: among newer sequences the first leaf of the
// newest one that has any; otherwise the first leaf of the oldest one at or below the leaf's own;
// otherwise (outside Japan) the first loose match. Later versions list the sequences of each kind
// in the order that puts that one last.
int TLifecycleIndex::nextFromLater(const std::vector<int>& later, TLaterKind kind) const {
    if (later.empty())
        return -1;
    // Loose matches give a next version only outside Japanese applications.
    if (kind == TLaterKind::Loose)
        return m_jp ? -1 : later.front();
    // Newer lists run by descending position and OwnOrOlder lists by ascending position, so the
    // last entry always sits in the sequence to take. The first entry with that position is that
    // sequence's first leaf: positions [2, 2, 0, 0] give the third entry.
    const int lastPos = m_entries[size_t(later.back())].Pos;
    for (int e : later)
        if (m_entries[size_t(e)].Pos == lastPos)
            return e;
    return -1;
}

bool TLifecycleIndex::laterOf(const TQuery& q, std::vector<int>& out) const {
    out.clear();
    // Returns false only when the leaf lies in no known sequence, which GetLaterVersions reports
    // as no answer.
    if (q.Pos < 0)
        return false;
    laterFrom(q, actorsOf(q), out);
    return true;
}

TLifecycleIndex::TLaterKind TLifecycleIndex::laterFrom(const TQuery& q, const std::vector<int>& acts,
                                                       std::vector<int>& out) const {
    out.clear();
    // Newer sequences from the nearest to the newest, each in reading order.
    for (int e : acts)
        if (m_entries[size_t(e)].Pos < q.Pos)
            out.push_back(e);
    // The stable sort by descending position keeps reading order within each sequence. With q.Pos
    // 3 and actors at positions 0, 2, 2, 5, the list becomes the two at 2, then the one at 0.
    std::stable_sort(out.begin(), out.end(),
                     [this](int a, int b) { return m_entries[size_t(a)].Pos > m_entries[size_t(b)].Pos; });
    if (!out.empty())
        return TLaterKind::Newer;
    // The leaf's own sequence and the older ones, from its own to the oldest.
    for (int e : acts)
        if (m_entries[size_t(e)].Pos >= q.Pos)
            out.push_back(e);
    // The own and older actors count only when no newer one exists. They stay in actor order,
    // which ascends by position.
    if (!out.empty())
        return TLaterKind::OwnOrOlder;
    // With no actor at all, loose matches stand in.
    out = looseActorsOf(q);
    return TLaterKind::Loose;
}

int TLifecycleIndex::nextOfEntry(int e) const { return e < 0 ? -1 : m_entries[size_t(e)].Next; }

// ---------------------------------------------------------------------------------------------
// The public questions

TLeafInfo* TLifecycleIndex::GetPreviousVersion(const TLeafInfo* leaf) const {
    const TQuery q = query(leaf);
    return leafOf(q.Entry >= 0 ? m_entries[size_t(q.Entry)].Previous : previousOf(q));
}

TLeafInfo* TLifecycleIndex::GetNextVersion(const TLeafInfo* leaf) const { return leafOf(nextOf(query(leaf))); }

std::optional<std::vector<TLeafInfo*>> TLifecycleIndex::GetLaterVersions(const TLeafInfo* leaf) const {
    const TQuery q = query(leaf);
    std::vector<TLeafInfo*> out;
    if (q.Entry >= 0 && q.Pos >= 0) {
        const TEntry& entry = m_entries[size_t(q.Entry)];
        for (int i = entry.LaterBegin; i < entry.LaterEnd; ++i)
            out.push_back(leafOf(m_later[size_t(i)]));
        return out;
    }
    std::vector<int> list;
    if (!laterOf(q, list))
        return std::nullopt;
    for (int e : list)
        out.push_back(leafOf(e));
    return out;
}

TLeafInfo* TLifecycleIndex::GetAppendBase(const TLeafInfo* leaf) const {
    // Follows previous versions back while they are appends and returns the oldest append of that
    // run. A previous version that is not an append, or a missing one, is returned as it is.
    TLeafInfo* prev = GetPreviousVersion(leaf);
    if (!prev || opOf(prev) != TLeafOperation::Append)
        return prev;
    // A leaf met again ends the walk at the last new one, so a cycle of previous versions cannot
    // loop forever.
    std::unordered_set<const TLeafInfo*> visited{leaf, prev};
    TLeafInfo* current = prev;
    for (;;) {
        TLeafInfo* p = GetPreviousVersion(current);
        if (!p || opOf(p) != TLeafOperation::Append || !visited.insert(p).second)
            return current;
        current = p;
    }
}

unsigned char TLifecycleIndex::GetLeafLifecycleStatus(const TLeafInfo* leaf) const {
    // Without a leaf the status is Current.
    if (!leaf)
        return LeafStatus::Current;
    const TQuery q = query(leaf);
    const TLeafOperation op = q.Entry >= 0 ? m_entries[size_t(q.Entry)].Op : opOf(leaf);
    // Later versions of a leaf, without copying them when the index holds them.
    std::vector<int> scratch;
    // For indexed leaves, points begin and end at the stored range; otherwise fills scratch, so
    // pointers from one call hold only until the next call. Returns false when the leaf lies in no
    // sequence.
    const auto later = [&](const TQuery& of, const int*& begin, const int*& end) {
        if (of.Entry >= 0 && of.Pos >= 0) {
            begin = m_later.data() + m_entries[size_t(of.Entry)].LaterBegin;
            end = m_later.data() + m_entries[size_t(of.Entry)].LaterEnd;
            return true;
        }
        const bool known = laterOf(of, scratch);
        begin = scratch.data();
        end = begin + scratch.size();
        return known;
    };
    const auto opAt = [this](int e) { return m_entries[size_t(e)].Op; };
    const int* begin;
    const int* end;

    // Appends and replaces first check their append base. Scanning its later versions from the
    // last back, a delete makes the leaf Deleted and a replace makes an append Replaced.
    if (op == TLeafOperation::Append || op == TLeafOperation::Replace) {
        if (const TLeafInfo* base = GetAppendBase(leaf)) {
            if (later(query(base), begin, end)) {
                for (const int* it = end; it != begin;) {
                    const TLeafOperation v = opAt(*--it);
                    if (v == TLeafOperation::Delete)
                        return LeafStatus::Deleted;
                    if (v == TLeafOperation::Replace && op == TLeafOperation::Append)
                        return LeafStatus::Replaced;
                }
            }
        }
    }
    // A leaf in no known sequence is Current.
    if (!later(q, begin, end))
        return LeafStatus::Current;
    // With several later versions, the scan runs from the end and the first decisive one wins. A
    // delete or replace decides directly and appends are passed over; any other operation marks a
    // new or appended leaf as extended. If nothing decides, the leaf is Current.
    if (end - begin > 1) {
        for (const int* it = end; it != begin;) {
            switch (opAt(*--it)) {
            case TLeafOperation::Delete:
                return LeafStatus::Deleted;
            case TLeafOperation::Replace:
                return LeafStatus::Replaced;
            case TLeafOperation::Append:
                break;
            default:
                if (op == TLeafOperation::New)
                    return LeafStatus::NewExtended;
                if (op == TLeafOperation::Append)
                    return LeafStatus::AppendExtended;
                break;
            }
        }
        return LeafStatus::Current;
    }

    // One step forward, and where the chain after that step ends.
    const int p = nextOf(q);
    // With no next version, the status follows the leaf's own operation.
    if (p < 0) {
        switch (op) {
        case TLeafOperation::Append:
            return LeafStatus::CurrentAppend;
        case TLeafOperation::Replace:
            return LeafStatus::CurrentReplace;
        case TLeafOperation::Delete:
            return LeafStatus::DeleteLeaf;
        default:
            return LeafStatus::Current;
        }
    }
    // qe starts at the next version's own next and follows Next until a replace or delete leaf,
    // the end of the chain, or a leaf met before; -1 means p has no next.
    int qe = nextOfEntry(p);
    if (qe >= 0) {
        std::unordered_set<const TLeafInfo*> visited{leaf, leafOf(p), leafOf(qe)};
        while (!isReplaceOrDelete(leafOf(qe))) {
            const int next = nextOfEntry(qe);
            if (next < 0 || !visited.insert(leafOf(next)).second)
                break;
            qe = next;
        }
    }
    // The status now depends on p's operation and, when the chain went on, on where it ended. p an
    // append and qe a delete give CurrentAppend for an append leaf and Current otherwise; p a
    // replace gives Replaced when qe is an append, replace or delete.
    const TLeafOperation pOp = opAt(p);
    // An append leaf extended by a later append is AppendExtended; any other leaf is NewExtended.
    const unsigned char extended = op == TLeafOperation::Append ? LeafStatus::AppendExtended : LeafStatus::NewExtended;
    if (qe < 0) {
        switch (pOp) {
        case TLeafOperation::Append:
            return extended;
        case TLeafOperation::Replace:
            return LeafStatus::Replaced;
        case TLeafOperation::Delete:
            return LeafStatus::Deleted;
        default:
            return LeafStatus::Current;
        }
    }
    const TLeafOperation qOp = opAt(qe);
    if (qOp == TLeafOperation::Append || qOp == TLeafOperation::Replace) {
        if (pOp == TLeafOperation::Append)
            return extended;
        if (pOp == TLeafOperation::Replace)
            return LeafStatus::Replaced;
    } else if (qOp == TLeafOperation::Delete) {
        if (pOp == TLeafOperation::Append)
            return op == TLeafOperation::Append ? LeafStatus::CurrentAppend : LeafStatus::Current;
        if (pOp == TLeafOperation::Replace)
            return LeafStatus::Replaced;
    }
    return LeafStatus::Current;
}

// Gathers the leaf itself. For an application it also gathers the chain of previous versions with
// their later versions, and the later versions with their chains of next versions. It then sorts
// everything by sequence number.
std::vector<TLeafInfo*> TLifecycleIndex::GetLifecycleList(const TLeafInfo* leaf) const {
    std::vector<TLeafInfo*> out;
    if (!leaf)
        return out;
    QSet<QString> seen; // ID and sequence number
    const auto add = [&](const TLeafInfo* v) {
        if (!v || !v->SubmInfo)
            return;
        // Leaves with one ID in one sequence count once, and the newline keeps ID and number
        // apart. A leaf without a submission is left out, including the asked leaf, which also
        // keeps the sort below from reaching a null SubmInfo.
        const QString key = v->ID + QLatin1Char('\n') + v->SubmInfo->SequenceNumber;
        if (seen.contains(key))
            return;
        seen.insert(key);
        out.push_back(const_cast<TLeafInfo*>(v));
    };
    add(leaf);
    if (m_isApplication) {
        std::unordered_set<const TLeafInfo*> back{leaf};
        // back guards against a cycle of previous versions.
        for (const TLeafInfo* x = leaf;;) {
            TLeafInfo* p = GetPreviousVersion(x);
            if (!p || !back.insert(p).second)
                break;
            add(p);
            if (const auto later = GetLaterVersions(p))
                for (TLeafInfo* v : *later)
                    add(v);
            x = p;
        }
        if (const auto later = GetLaterVersions(leaf)) {
            for (TLeafInfo* v : *later) {
                add(v);
                // Each later version starts its own forward walk, guarded by its own visited set.
                std::unordered_set<const TLeafInfo*> forward{leaf, v};
                for (const TLeafInfo* y = v;;) {
                    TLeafInfo* n = GetNextVersion(y);
                    if (!n || !forward.insert(n).second)
                        break;
                    add(n);
                    y = n;
                }
            }
        }
    }
    // Sorts ascending and case-insensitively, the reverse of the index's sequence order. The sort
    // is stable, so equal numbers keep the order they were found in.
    std::stable_sort(out.begin(), out.end(), [](const TLeafInfo* a, const TLeafInfo* b) {
        return a->SubmInfo->SequenceNumber.compare(b->SubmInfo->SequenceNumber, Qt::CaseInsensitive) < 0;
    });
    return out;
}
