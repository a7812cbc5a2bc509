// Version navigation and lifecycle statuses over the model of an opened application.

#include "model/lifecyclestatus.h"

#include "model/lifecycle.h"
#include "model/model.h"

#include <QSet>
#include <algorithm>
#include <unordered_set>

namespace {

QString slashed(const QString& s) {
    QString r = s;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return r;
}

const QString& seqNumberOf(const TLeafInfo* leaf) {
    static const QString none;
    return leaf->SubmInfo ? leaf->SubmInfo->SequenceNumber : none;
}

bool sameFileName(const QString& a, const QString& b) { return a.isEmpty() || b.isEmpty() || a == b; }

TLeafOperation opOf(const TLeafInfo* leaf) { return ParseLeafOperation(leaf->operation); }

bool isReplaceOrDelete(const TLeafInfo* leaf) {
    const TLeafOperation op = opOf(leaf);
    return op == TLeafOperation::Replace || op == TLeafOperation::Delete;
}

} // namespace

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

TLifecycleIndex::TLifecycleIndex(const TApplicationInfo& app, bool isApplication)
    : m_isApplication(isApplication), m_jp(app.Region == QLatin1String("jp")) {
    std::vector<TSubmissionInfo*> sorted;
    for (int i = 0; i < app.GetSubmissionCount(); ++i)
        sorted.push_back(app.GetSubmissionByIndex(i));
    std::stable_sort(sorted.begin(), sorted.end(), [](const TSubmissionInfo* a, const TSubmissionInfo* b) {
        return a->SequenceNumber.compare(b->SequenceNumber, Qt::CaseInsensitive) > 0;
    });

    m_seqs.resize(sorted.size());
    for (int pos = 0; pos < int(sorted.size()); ++pos) {
        TSeq& seq = m_seqs[size_t(pos)];
        seq.Submission = sorted[size_t(pos)];
        seq.Number = seq.Submission->SequenceNumber;
        m_posOf.emplace(seq.Submission, pos);
        if (!m_posByNumber.contains(seq.Number))
            m_posByNumber.insert(seq.Number, pos);
        m_posByLowerNumber[seq.Number.toLower()].push_back(pos);
        if (std::find(m_numberLengths.begin(), m_numberLengths.end(), int(seq.Number.size())) ==
            m_numberLengths.end())
            m_numberLengths.push_back(int(seq.Number.size()));
        for (const auto& rec : seq.Submission->ItemNodeInfoList) {
            if (rec->NodeType != ntLeaf || !rec->LeafInfo)
                continue;
            seq.Leaves.push_back(rec->LeafInfo);
            seq.LeavesById[rec->LeafInfo->ID].push_back(rec->LeafInfo);
        }
    }

    for (int pos = 0; pos < int(m_seqs.size()); ++pos) {
        const std::vector<TLeafInfo*>& leaves = m_seqs[size_t(pos)].Leaves;
        for (int listPos = 0; listPos < int(leaves.size()); ++listPos) {
            TLeafInfo* leaf = leaves[size_t(listPos)];
            const QString ref = LeafModifiedReference(*leaf);
            if (ref.isEmpty())
                continue;
            const QString refSlashed = slashed(ref);
            TActor a;
            a.Leaf = leaf;
            a.SeqPos = pos;
            a.ListPos = listPos;
            a.FileName = PathFileName(leaf->containerFile);
            a.SeqNumber = seqNumberOf(leaf);
            a.TargetID = ReferenceTargetID(ref);
            a.FileTestPath = refSlashed;
            a.FileTestPath.remove(QLatin1String("../"));
            const int index = int(m_actors.size());
            m_actors.push_back(std::move(a));
            const TActor& actor = m_actors.back();
            for (int named : namedSequences(refSlashed, true)) {
                TSeq& target = m_seqs[size_t(named)];
                target.ActorsByTarget[actor.TargetID].push_back(index);
                if (m_jp)
                    target.ActorsNaming.push_back(index);
            }
            if (!ContainsSequenceNumber(ref)) {
                TSeq& own = m_seqs[size_t(pos)];
                own.LooseByTarget[actor.TargetID].push_back(index);
                if (m_jp)
                    own.LooseAll.push_back(index);
            }
        }
    }
}

std::vector<int> TLifecycleIndex::namedSequences(const QString& text, bool caseInsensitive) const {
    std::vector<int> out;
    for (qsizetype slash = text.indexOf(QLatin1Char('/')); slash >= 0;
         slash = text.indexOf(QLatin1Char('/'), slash + 1)) {
        for (int len : m_numberLengths) {
            if (slash < len)
                continue;
            const QString part = text.mid(slash - len, len);
            if (caseInsensitive) {
                auto it = m_posByLowerNumber.constFind(part.toLower());
                if (it != m_posByLowerNumber.constEnd())
                    out.insert(out.end(), it.value().begin(), it.value().end());
            } else {
                auto it = m_posByNumber.constFind(part);
                if (it != m_posByNumber.constEnd())
                    out.push_back(it.value());
            }
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// ---------------------------------------------------------------------------------------------
// Queries

int TLifecycleIndex::posOf(const TLeafInfo* leaf) const {
    if (!leaf || !leaf->SubmInfo)
        return -1;
    auto it = m_posOf.find(leaf->SubmInfo);
    return it == m_posOf.end() ? -1 : it->second;
}

bool TLifecycleIndex::isJapaneseModule1(const TLeafInfo* leaf) const {
    return m_jp && slashed(leaf->url).contains(QLatin1String("/m1/"));
}

bool TLifecycleIndex::actsOn(const TActor& m, const TLeafInfo* l, bool jpM1) const {
    if (!sameFileName(m.FileName, PathFileName(l->containerFile)))
        return false;
    if (jpM1)
        return !m.FileTestPath.isEmpty() && slashed(l->url).contains(m.FileTestPath);
    return !m.TargetID.isEmpty() && m.TargetID == l->ID && (m.SeqNumber != seqNumberOf(l) || m.Leaf->ID != l->ID);
}

std::vector<int> TLifecycleIndex::actorsOf(const TLeafInfo* l, int pos, bool jpM1) const {
    const TSeq& seq = m_seqs[size_t(pos)];
    std::vector<int> out;
    const auto take = [&](const std::vector<int>& list) {
        for (int i : list)
            if (actsOn(m_actors[size_t(i)], l, jpM1))
                out.push_back(i);
    };
    if (jpM1) {
        take(seq.ActorsNaming);
    } else {
        auto it = seq.ActorsByTarget.constFind(l->ID);
        if (it != seq.ActorsByTarget.constEnd())
            take(it.value());
    }
    return out;
}

std::vector<int> TLifecycleIndex::looseActorsOf(const TLeafInfo* l, int pos, bool jpM1) const {
    const TSeq& seq = m_seqs[size_t(pos)];
    static const std::vector<int> none;
    const std::vector<int>* naming = &none;
    const std::vector<int>* loose = &none;
    if (jpM1) {
        naming = &seq.ActorsNaming;
        loose = &seq.LooseAll;
    } else {
        if (auto it = seq.ActorsByTarget.constFind(l->ID); it != seq.ActorsByTarget.constEnd())
            naming = &it.value();
        if (auto it = seq.LooseByTarget.constFind(l->ID); it != seq.LooseByTarget.constEnd())
            loose = &it.value();
    }
    std::vector<int> merged;
    for (int i : *naming)
        if (m_actors[size_t(i)].SeqPos == pos)
            merged.push_back(i);
    merged.insert(merged.end(), loose->begin(), loose->end());
    // Actor indices follow reading order within a sequence.
    std::sort(merged.begin(), merged.end());
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    std::vector<int> out;
    for (int i : merged)
        if (actsOn(m_actors[size_t(i)], l, jpM1))
            out.push_back(i);
    return out;
}

TLeafInfo* TLifecycleIndex::GetPreviousVersion(const TLeafInfo* leaf) const {
    const int pos = posOf(leaf);
    if (pos < 0)
        return nullptr;
    const QString ref = slashed(LeafModifiedReference(*leaf));
    const std::vector<int> named = namedSequences(ref, false);
    int s = -1;
    // The nearest older sequence the reference names, else the nearest at or above the leaf's own.
    for (int p : named) {
        if (p > pos) {
            s = p;
            break;
        }
    }
    if (s < 0) {
        for (auto it = named.rbegin(); it != named.rend(); ++it) {
            if (*it <= pos) {
                s = *it;
                break;
            }
        }
    }
    if (s < 0)
        s = pos;
    const TSeq& seq = m_seqs[size_t(s)];
    const QString fileName = PathFileName(leaf->containerFile);

    if (isJapaneseModule1(leaf)) {
        QString path = ref.left(ref.indexOf(QLatin1Char('#')) < 0 ? ref.size() : ref.indexOf(QLatin1Char('#')));
        path.remove(QLatin1String("../"));
        if (path.isEmpty())
            return nullptr;
        for (TLeafInfo* m : seq.Leaves)
            if (slashed(m->url).contains(path) && sameFileName(PathFileName(m->containerFile), fileName))
                return m;
        return nullptr;
    }

    const QString target = ReferenceTargetID(ref);
    auto it = seq.LeavesById.constFind(target);
    if (it == seq.LeavesById.constEnd())
        return nullptr;
    for (TLeafInfo* m : it.value()) {
        if (m->ID.trimmed().isEmpty() || !sameFileName(PathFileName(m->containerFile), fileName))
            continue;
        if (seqNumberOf(m) != seqNumberOf(leaf) || m->ID != leaf->ID)
            return m;
    }
    return nullptr;
}

TLeafInfo* TLifecycleIndex::GetNextVersion(const TLeafInfo* leaf) const {
    const int pos = posOf(leaf);
    if (pos < 0)
        return nullptr;
    const bool jpM1 = isJapaneseModule1(leaf);
    const std::vector<int> acts = actorsOf(leaf, pos, jpM1);
    // Newer sequences: the newest one that has such a leaf; actors run newest sequence first.
    for (int i : acts)
        if (m_actors[size_t(i)].SeqPos < pos)
            return m_actors[size_t(i)].Leaf;
    // The leaf's own and older sequences: the oldest one that has such a leaf.
    int oldest = -1;
    for (int i : acts)
        oldest = std::max(oldest, m_actors[size_t(i)].SeqPos);
    if (oldest >= pos) {
        for (int i : acts)
            if (m_actors[size_t(i)].SeqPos == oldest)
                return m_actors[size_t(i)].Leaf;
    }
    if (!m_jp) {
        const std::vector<int> loose = looseActorsOf(leaf, pos, jpM1);
        if (!loose.empty())
            return m_actors[size_t(loose.front())].Leaf;
    }
    return nullptr;
}

std::optional<std::vector<TLeafInfo*>> TLifecycleIndex::GetLaterVersions(const TLeafInfo* leaf) const {
    const int pos = posOf(leaf);
    if (pos < 0)
        return std::nullopt;
    const bool jpM1 = isJapaneseModule1(leaf);
    const std::vector<int> acts = actorsOf(leaf, pos, jpM1);
    std::vector<TLeafInfo*> out;
    // Newer sequences from the nearest to the newest, each in reading order.
    std::vector<int> newer;
    for (int i : acts)
        if (m_actors[size_t(i)].SeqPos < pos)
            newer.push_back(i);
    std::stable_sort(newer.begin(), newer.end(),
                     [this](int a, int b) { return m_actors[size_t(a)].SeqPos > m_actors[size_t(b)].SeqPos; });
    for (int i : newer)
        out.push_back(m_actors[size_t(i)].Leaf);
    if (!out.empty())
        return out;
    for (int i : acts)
        if (m_actors[size_t(i)].SeqPos >= pos)
            out.push_back(m_actors[size_t(i)].Leaf);
    if (!out.empty())
        return out;
    for (int i : looseActorsOf(leaf, pos, jpM1))
        out.push_back(m_actors[size_t(i)].Leaf);
    return out;
}

TLeafInfo* TLifecycleIndex::GetAppendBase(const TLeafInfo* leaf) const {
    TLeafInfo* prev = GetPreviousVersion(leaf);
    if (!prev || opOf(prev) != TLeafOperation::Append)
        return prev;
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
    if (!leaf)
        return LeafStatus::Current;
    const TLeafOperation op = opOf(leaf);
    if (op == TLeafOperation::Append || op == TLeafOperation::Replace) {
        if (const TLeafInfo* base = GetAppendBase(leaf)) {
            if (const auto later = GetLaterVersions(base)) {
                for (auto it = later->rbegin(); it != later->rend(); ++it) {
                    const TLeafOperation v = opOf(*it);
                    if (v == TLeafOperation::Delete)
                        return LeafStatus::Deleted;
                    if (v == TLeafOperation::Replace && op == TLeafOperation::Append)
                        return LeafStatus::Replaced;
                }
            }
        }
    }
    const auto later = GetLaterVersions(leaf);
    if (!later)
        return LeafStatus::Current;
    if (later->size() > 1) {
        for (auto it = later->rbegin(); it != later->rend(); ++it) {
            switch (opOf(*it)) {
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
    const TLeafInfo* p = GetNextVersion(leaf);
    if (!p) {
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
    const TLeafInfo* q = GetNextVersion(p);
    if (q) {
        std::unordered_set<const TLeafInfo*> visited{leaf, p, q};
        while (!isReplaceOrDelete(q)) {
            const TLeafInfo* next = GetNextVersion(q);
            if (!next || !visited.insert(next).second)
                break;
            q = next;
        }
    }
    const TLeafOperation pOp = opOf(p);
    const unsigned char extended = op == TLeafOperation::Append ? LeafStatus::AppendExtended : LeafStatus::NewExtended;
    if (!q) {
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
    const TLeafOperation qOp = opOf(q);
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

std::vector<TLeafInfo*> TLifecycleIndex::GetLifecycleList(const TLeafInfo* leaf) const {
    std::vector<TLeafInfo*> out;
    if (!leaf)
        return out;
    QSet<QString> seen; // ID and sequence number
    const auto add = [&](const TLeafInfo* v) {
        if (!v || !v->SubmInfo)
            return;
        const QString key = v->ID + QLatin1Char('\n') + v->SubmInfo->SequenceNumber;
        if (seen.contains(key))
            return;
        seen.insert(key);
        out.push_back(const_cast<TLeafInfo*>(v));
    };
    add(leaf);
    if (m_isApplication) {
        std::unordered_set<const TLeafInfo*> back{leaf};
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
    std::stable_sort(out.begin(), out.end(), [](const TLeafInfo* a, const TLeafInfo* b) {
        return a->SubmInfo->SequenceNumber.compare(b->SubmInfo->SequenceNumber, Qt::CaseInsensitive) < 0;
    });
    return out;
}
