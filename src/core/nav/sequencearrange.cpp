/*
 * Rearranges the sequence nodes under an application's root node in a virtual tree, either as one
 * flat ascending list or nested under the sequences they name as related, and maps a "Go to" list
 * onto the top-level sequences. Flatten pulls nested sequence nodes up to the root, orders them by
 * the application's submission list and deletes duplicate copies. Nest reads related numbers
 * through collectPairs and RelatedSequenceNumbers, then adds copies of sequences under the
 * sequences they name until a pass adds nothing. It then deletes top-level originals that now live
 * elsewhere and leaves a loading placeholder in every sequence so its content is filled again on
 * expansion. Both arrangements run inside one BeginUpdate/EndUpdate pair, and SequenceGoToEntries
 * and SequenceGoToNode both count only top-level sequence nodes, so an entry index matches while
 * those children stay unchanged.
 */
#include "nav/sequencearrange.h"

#include "model/regions.h"
#include "nav/virtualtree.h"
#include "regional/admintypes.h"

#include <algorithm>
#include <unordered_set>

namespace {

// A submission node without SubmInfo does not count, so the helpers below may read SubmInfo once
// this check passes.
bool isSequence(const TVirtualNode* n) {
    return n && n->Data().NodeType == ntSubmission && n->Data().SubmInfo;
}

QString numberOf(const TVirtualNode* n) {
    return isSequence(n) ? n->Data().SubmInfo->SequenceNumber : QString();
}

// Trims each number and drops those left blank, so " 0002 " and "0002" compare equal later and
// empty envelope entries add nothing.
void appendTrimmed(QStringList& out, const QStringList& numbers) {
    for (const QString& n : numbers) {
        const QString t = n.trimmed();
        if (!t.isEmpty())
            out.append(t);
    }
}

// Whether a sequence with that number is already a child of parent.
bool hasSequenceChild(const TVirtualNode* parent, const QString& number) {
    for (const TVirtualNode* c : parent->Children())
        if (numberOf(c) == number)
            return true;
    return false;
}

// Whether parent or one of its ancestors shows that sequence: nesting it there again would never end
// for sequences that name each other.
bool onPath(const TVirtualNode* parent, const QString& number) {
    for (const TVirtualNode* p = parent; p; p = p->Parent())
        if (numberOf(p) == number)
            return true;
    return false;
}

} // namespace

// The region decides which lists are read: US and CA use the submission's own list, GC reads its
// own envelopes before the EU ones, and any region not listed gives an empty list. Numbers
// repeated across envelopes are kept here; collectPairs drops them.
QStringList RelatedSequenceNumbers(const TSubmissionInfo& s, const QString& region) {
    QStringList out;
    if (region == Regions::US || region == Regions::CA) {
        appendTrimmed(out, s.RelatedSeqNumberList);
    } else if (region == Regions::EU) {
        for (const auto& e : s.EuEnvelopeList)
            appendTrimmed(out, e->RelatedSeqNumbers);
    } else if (region == Regions::GC) {
        // Canadian-style envelopes live in their own list, not the EU one.
        for (const auto& e : s.GCEnvelopeList)
            appendTrimmed(out, e->RelatedSequences);
        for (const auto& e : s.EuEnvelopeList)
            appendTrimmed(out, e->RelatedSeqNumbers);
    } else if (region == Regions::CH) {
        for (const auto& e : s.CHEnvelopeList)
            appendTrimmed(out, e->RelatedECTDSequences);
    }
    return out;
}

// Holds references only, so the tree and the application must outlive the arranger.
TSequenceArranger::TSequenceArranger(TVirtualTree& tree, const TApplicationInfo& app) : m_tree(tree), m_app(app) {}

// Only a first top-level node of application type counts as the root; without one both
// arrangements do nothing.
TVirtualNode* TSequenceArranger::appRoot() const {
    TVirtualNode* first = m_tree.GetFirst();
    return first && first->Data().NodeType == ntApplication ? first : nullptr;
}

void TSequenceArranger::Flatten() {
    TVirtualNode* root = appRoot();
    if (!root)
        return;
    m_tree.BeginUpdate();
    // 1. Nested sequence nodes up to the root, deepest first; view roots are not descended into.
    std::vector<TVirtualNode*> nested;
    // Children are walked from last to first and each child's subtree is collected before the
    // child itself, so deeper sequences enter nested ahead of their ancestors. Children of view
    // nodes (ntCurrent) are neither collected nor searched.
    const std::function<void(TVirtualNode*)> collect = [&](TVirtualNode* n) {
        for (int i = n->ChildCount() - 1; i >= 0; --i) {
            TVirtualNode* c = n->Child(i);
            if (c->Data().NodeType == ntCurrent)
                continue;
            collect(c);
            if (isSequence(c) && n != root)
                nested.push_back(c);
        }
    };
    collect(root);
    // Each move to position 0 puts the node in front; their order here does not matter, since step
    // 2 reorders them.
    for (TVirtualNode* n : nested)
        m_tree.MoveTo(n, root, 0);
    // 2. Ascending order: oldest of the (newest-first) list to the end first; copies go.
    for (int i = m_app.GetSubmissionCount() - 1; i >= 0; --i) {
        const QString number = m_app.GetSubmissionByIndex(i)->SequenceNumber;
        std::vector<TVirtualNode*> same;
        for (TVirtualNode* c : root->Children())
            if (numberOf(c) == number)
                same.push_back(c);
        if (same.empty())
            continue;
        // The node that was filled keeps its content; the copies made by nesting carry none.
        auto keep = std::find_if(same.begin(), same.end(), [](TVirtualNode* c) { return !c->HasUnloadedChildren(); });
        // When every node with that number still has unloaded children, the first one found is
        // kept.
        TVirtualNode* kept = keep != same.end() ? *keep : same.front();
        m_tree.MoveTo(kept, root, -1);
        for (TVirtualNode* c : same)
            if (c != kept)
                m_tree.DeleteNode(c);
    }
    // View nodes are gathered after the reordering, which pushed the sequences behind them, and
    // are put back at the front.
    std::vector<TVirtualNode*> views;
    for (TVirtualNode* c : root->Children())
        if (c->Data().NodeType == ntCurrent)
            views.push_back(c);
    // Moving them to position 0 from last to first keeps their order: views A, B become B first,
    // then A in front of it.
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        m_tree.MoveTo(*it, root, 0);
    m_tree.EndUpdate();
}

// One pair per top-level sequence and related number it names; a number a node lists twice, such
// as one in both its GC and EU envelopes, gives one pair.
std::vector<TRelatedSeq> TSequenceArranger::collectPairs() const {
    std::vector<TRelatedSeq> pairs;
    TVirtualNode* root = appRoot();
    if (!root)
        return pairs;
    for (TVirtualNode* c : root->Children()) {
        if (!isSequence(c))
            continue;
        // The application's region wins; a node's own region is used only when the application has
        // none.
        const QString region = m_app.Region.isEmpty() ? c->Data().SubmInfo->Region : m_app.Region;
        for (const QString& related : RelatedSequenceNumbers(*c->Data().SubmInfo, region)) {
            const bool duplicate = std::any_of(pairs.begin(), pairs.end(), [&](const TRelatedSeq& p) {
                return p.selfNode == c && p.relatedSeqName == related;
            });
            if (!duplicate)
                pairs.push_back({c, related});
        }
    }
    return pairs;
}

// Returns false before touching the tree when there is no application root or no sequence names a
// related one.
bool TSequenceArranger::Nest() {
    TVirtualNode* root = appRoot();
    if (!root)
        return false;
    const std::vector<TRelatedSeq> pairs = collectPairs();
    if (pairs.empty())
        return false;
    if (SetBuildingHierarchical)
        SetBuildingHierarchical(true);
    m_tree.BeginUpdate();
    // Emptying each top-level sequence removes its content and any nested copies from an earlier
    // Nest, so nesting starts from bare nodes.
    for (TVirtualNode* c : root->Children())
        if (isSequence(c))
            m_tree.DeleteChildren(c);

    std::unordered_set<TVirtualNode*> placedSelf;
    std::vector<std::pair<TVirtualNode*, TVirtualNode*>> copies; // (copy, the top-level node it copies)
    // Repeats until a pass adds nothing, because a copy added in one pass can itself match pairs.
    // Example: 0002 names 0001 and 0003 names 0002; a copy of 0002 placed under 0001 can only get
    // its own copy of 0003 in a later pass. hasSequenceChild and onPath bound the growth: a number
    // appears once among a node's children and once on any path.
    for (bool changed = true; changed;) {
        changed = false;
        std::vector<TVirtualNode*> order;
        // A snapshot, because AddChild grows the tree during the pass; copies added now are seen
        // as parents only in the next pass.
        for (TVirtualNode* n : m_tree.Nodes())
            order.push_back(n);
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            TVirtualNode* parent = *it;
            if (!isSequence(parent))
                continue;
            const QString number = numberOf(parent);
            for (auto p = pairs.rbegin(); p != pairs.rend(); ++p) {
                const QString self = numberOf(p->selfNode);
                // A pair is placed under every sequence node, original or copy, whose number
                // equals the pair's related number.
                if (p->relatedSeqName != number || hasSequenceChild(parent, self) || onPath(parent, self))
                    continue;
                const TItemNodeInfo& from = p->selfNode->Data();
                // The copy takes the listed fields of the original, its SubmInfo included, but no
                // children; its content comes later through the loading placeholder.
                TVirtualNode* copy = m_tree.AddChild(parent, [&](TVirtualNode* n) {
                    TItemNodeInfo& r = n->Data();
                    r.NodeType = from.NodeType;
                    r.SubmInfo = from.SubmInfo;
                    r.AppInfo = from.AppInfo;
                    r.BelongTovstTree = from.BelongTovstTree;
                    r.nodeDisplayStr = from.nodeDisplayStr;
                    r.displayText = from.displayText;
                });
                // placedSelf holds the originals that gained at least one copy; only those can be
                // dropped below.
                placedSelf.insert(p->selfNode);
                copies.emplace_back(copy, p->selfNode);
                changed = true;
            }
        }
    }
    // A top-level node goes when a copy of it sits below a top-level node that stays. Sequences naming each other in a
    // circle would otherwise all go with the copies inside them.
    const auto topLevelOf = [root](TVirtualNode* n) {
        while (n->Parent() && n->Parent() != root)
            n = n->Parent();
        return n;
    };
    // Example: 0002 names 0001 only. Its copy sits under 0001, which was never copied, so 0001 is
    // not in placedSelf and the original 0002 is deleted, leaving 0001 with 0002 below it.
    std::vector<TVirtualNode*> dropped;
    for (TVirtualNode* self : placedSelf)
        if (std::any_of(copies.begin(), copies.end(),
                        [&](const auto& c) { return c.second == self && !placedSelf.count(topLevelOf(c.first)); }))
            dropped.push_back(self);
    for (TVirtualNode* self : dropped)
        m_tree.DeleteNode(self);

    // Content is built again on demand; nested sequences stay in front of it.
    std::vector<TVirtualNode*> sequences;
    // Collected after the drops, so every remaining sequence, top-level or nested copy, gets a
    // placeholder.
    for (TVirtualNode* n : m_tree.Nodes())
        if (isSequence(n))
            sequences.push_back(n);
    for (TVirtualNode* n : sequences) {
        // AddLoadingPlaceholder marks the node as having unloaded children, so expanding it later
        // runs the tree's fill, which deletes the placeholder.
        m_tree.SetExpanded(n, false);
        auto loading = std::make_unique<TTempLoadingObject>();
        loading->DisplayName = LoadingText;
        TVirtualNode* placeholder = m_tree.AddLoadingPlaceholder(n, std::move(loading));
        // Moving the placeholder to index 0 puts it ahead of the nested copies.
        m_tree.MoveTo(placeholder, n, 0);
    }
    // The flag is cleared before the expansions below, so the fills they trigger run with it off.
    if (SetBuildingHierarchical)
        SetBuildingHierarchical(false);
    m_tree.SetExpanded(root, true);
    // Only sequences that hold nested sequences are expanded, which fills their content at once;
    // the others stay collapsed behind their placeholder.
    for (TVirtualNode* n : sequences) {
        bool parentOfSequence = false;
        for (const TVirtualNode* c : n->Children())
            parentOfSequence = parentOfSequence || isSequence(c);
        if (parentOfSequence)
            m_tree.SetExpanded(n, true);
    }
    m_tree.EndUpdate();
    return true;
}

// The first top-level node is taken as the root without checking its type, and each top-level
// sequence's nodeDisplayStr is overwritten with its caption.
QStringList SequenceGoToEntries(TVirtualTree& tree, const QString& rootText,
                                const std::function<QString(const TSubmissionInfo&)>& caption) {
    QStringList entries{rootText};
    TVirtualNode* root = tree.GetFirst();
    if (!root)
        return entries;
    for (TVirtualNode* c : root->Children()) {
        if (!isSequence(c))
            continue;
        const QString text = caption(*c->Data().SubmInfo);
        c->Data().nodeDisplayStr = text;
        entries.append(text);
    }
    return entries;
}

// Counts only top-level sequence nodes, as SequenceGoToEntries does, so entry 1 is the first of
// them; a negative entry or one past the last sequence gives nullptr.
TVirtualNode* SequenceGoToNode(TVirtualTree& tree, int entry) {
    TVirtualNode* root = tree.GetFirst();
    if (!root || entry < 0)
        return nullptr;
    if (entry == 0)
        return root;
    int k = 0;
    for (TVirtualNode* c : root->Children())
        if (isSequence(c) && ++k == entry)
            return c;
    return nullptr;
}
