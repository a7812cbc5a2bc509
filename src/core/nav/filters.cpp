/*
 * Decides which rows of the navigation trees stay visible under the global filter and carries out
 * the commands that change that filter. TTreeFilters judges each node by its type (sequence,
 * section, leaf or envelope metadata) through KeepNode. A pass, either DoAllFilters over a whole
 * tree or DoAllFilters_2 over one newly expanded subtree, hides rejected nodes, lifts visible
 * leaves nested in hidden leaves out of them, hides containers left empty and applies any
 * view-this-section-only list. TFilterNodeList and TLiftedLeaves listen to their tree, so that
 * freed, cleared or destroyed nodes drop out of them. m_inPass stops a pass from starting again
 * while one runs.
 */
#include "nav/filters.h"

#include "app/config.h"
#include "app/langmodule.h"
#include "model/displaylookup.h"
#include "model/dmparse.h"
#include "model/regions.h"
#include "nav/display.h"
#include "nav/metadatanodes.h"
#include "regional/admintypes.h"
#include "stf/stftypes.h"

#include <algorithm>
#include <vector>

// ---- node lists ----

TFilterNodeList::~TFilterNodeList() {
    // The list unregisters only while it is still attached; after TreeAboutToBeDestroyed m_tree is
    // null and the tree is not touched.
    if (m_tree)
        m_tree->RemoveListener(this);
}

void TFilterNodeList::Reset(TVirtualTree* tree) {
    // Entries are dropped even when the tree is the same one; registration changes only for a new
    // tree, so resetting to the same tree never registers twice.
    m_nodes.clear();
    if (m_tree == tree)
        return;
    if (m_tree)
        m_tree->RemoveListener(this);
    m_tree = tree;
    if (m_tree)
        m_tree->AddListener(this);
}

void TFilterNodeList::Assign(const TFilterNodeList& other) {
    // Self-assignment is skipped because Reset would clear m_nodes before they could be copied.
    if (&other == this)
        return;
    Reset(other.m_tree);
    m_nodes = other.m_nodes;
}

void TFilterNodeList::Add(TVirtualNode* node) {
    // Nodes are kept only while a tree is attached, because only then does the listener erase a
    // node that is freed.
    if (m_tree && node)
        m_nodes.insert(node);
}

void TFilterNodeList::NodeAboutToBeFreed(TVirtualNode* node) {
    if (!m_nodes.empty())
        m_nodes.erase(node);
}

void TFilterNodeList::AboutToBeCleared() {
    m_nodes.clear();
}

void TFilterNodeList::TreeAboutToBeDestroyed() {
    // The tree forgets its listeners itself.
    m_nodes.clear();
    m_tree = nullptr;
}

// ---- lifted leaves ----

TLiftedLeaves::~TLiftedLeaves() {
    if (m_tree)
        m_tree->RemoveListener(this);
}

void TLiftedLeaves::Reset(TVirtualTree* tree) {
    m_entries.clear();
    if (m_tree == tree)
        return;
    if (m_tree)
        m_tree->RemoveListener(this);
    m_tree = tree;
    if (m_tree)
        m_tree->AddListener(this);
}

void TLiftedLeaves::Lift(TVirtualNode* hidden) {
    // A node without a parent has nowhere to lift its children to.
    if (!m_tree || !hidden || !hidden->Parent())
        return;
    // The children are collected first because MoveTo changes hidden's child list; loading
    // placeholders stay where they are.
    std::vector<TVirtualNode*> children;
    for (TVirtualNode* c : hidden->Children())
        if (!c->IsLoadingPlaceholder())
            children.push_back(c);
    // Lifted children go straight after hidden and keep their order. With hidden at index 2 and
    // children A and B, A lands at 3 and B at 4.
    int position = hidden->Index() + 1;
    for (TVirtualNode* c : children) {
        const int from = c->Index();
        // Only successful moves are recorded, each with its former parent and index, so that
        // PutBack can undo them.
        if (m_tree->MoveTo(c, hidden->Parent(), position)) {
            m_entries.push_back({c, hidden, from});
            ++position;
        }
    }
}

void TLiftedLeaves::PutBack() {
    std::vector<TEntry> entries;
    // The entries are taken out first, so the list is empty afterwards even when no tree is
    // attached.
    entries.swap(m_entries);
    if (!m_tree)
        return;
    // Moves are undone newest first. Hidden with children A and B: A leaves from index 0, then B
    // also leaves from 0. In reverse, B returns to 0 and then A to 0 in front of it, which
    // restores A, B.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        m_tree->MoveTo(it->Node, it->From, it->Index);
}

void TLiftedLeaves::NodeAboutToBeFreed(TVirtualNode* node) {
    if (m_entries.empty())
        return;
    // An entry goes when either the moved node or its former parent is freed, because it could no
    // longer be put back.
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [node](const TEntry& e) { return e.Node == node || e.From == node; }),
                    m_entries.end());
}

void TLiftedLeaves::AboutToBeCleared() {
    m_entries.clear();
}

void TLiftedLeaves::TreeAboutToBeDestroyed() {
    // The tree forgets its listeners itself.
    m_entries.clear();
    m_tree = nullptr;
}

bool FilterDatesInOrder(bool fromChecked, const QDate& from, bool toChecked, const QDate& to) {
    // Only a reversed range with both dates ticked and valid fails. An unticked or invalid date
    // passes, and equal dates pass.
    return !(fromChecked && toChecked && from.isValid() && to.isValid() && from > to);
}

// ---- helpers ----

namespace {

// The sequence a section belongs to: the nearest sequence node above it, else the section's own.
const TSubmissionInfo* sequenceOfSection(const TVirtualNode* node) {
    for (const TVirtualNode* p = node->Parent(); p; p = p->Parent())
        if (p->Data().NodeType == ntSubmission && p->Data().SubmInfo)
            return p->Data().SubmInfo;
    const TSectionInfo* section = node->Data().SectionInfo;
    return section ? section->SubmInfo : nullptr;
}

// The number a sequence is filtered by: the Taiwanese header's in tw dossiers.
QString filterNumber(const TSubmissionInfo* s, bool taiwan) {
    if (!s)
        return {};
    if (taiwan && s->TWSubmInfo)
        return s->TWSubmInfo->SequenceNum;
    return s->SequenceNumber;
}

bool isLeafRow(const TVirtualNode* n) {
    const TNodeType t = n->Data().NodeType;
    return t == ntLeaf || t == ntSTFLeaf;
}

// Whether a leaf nested somewhere below node passed the filters.
bool holdsShownLeaf(const TVirtualNode* node) {
    // The recursion also goes through hidden children, so a shown leaf below a hidden section
    // still counts.
    for (const TVirtualNode* c : node->Children())
        if ((c->IsVisible() && isLeafRow(c)) || holdsShownLeaf(c))
            return true;
    return false;
}

bool isContainer(TNodeType t) {
    return t == ntSection || t == ntSubmission || t == ntSTFCompositeSection || t == ntSTFSection;
}

} // namespace

// ---- filters ----

TTreeFilters::TTreeFilters(TDmParse& parse, TGlobalFilter& filter, const TConfigItem* config)
    : m_parse(parse), m_filter(filter), m_config(config) {}

void TTreeFilters::SetFilteredSections(const QStringList& keys) {
    m_sectionNames = keys;
    // The list keeps order for ToggleModule and UpdateFiltered; the set serves the lookups in
    // keepSection and hideEmptyContainers.
    m_sectionSet = QSet<QString>(keys.begin(), keys.end());
}

TFilterNodeList& TTreeFilters::HiddenNodes(TFilterTreeKind kind) {
    switch (kind) {
    case fkSequences:
        return GlobleFilterdListSV;
    case fkActivity:
        return GlobleFilterdListAV;
    case fkTableOfContents:
        break;
    }
    // The table of contents, and any kind not named above, uses GlobleFilterdList.
    return GlobleFilterdList;
}

void TTreeFilters::SetTrees(TVirtualTree* toc, TVirtualTree* sequences) {
    m_toc = toc;
    m_sequences = sequences;
}

QString TTreeFilters::region() const {
    return m_parse.ApplicationInfo ? m_parse.ApplicationInfo->Region : QString();
}

bool TTreeFilters::showEmptySections() const {
    // While a subject-matter preset is being built, empty sections are always hidden.
    return !isBuildingSM && m_config && m_config->ShowEmptySections;
}

bool TTreeFilters::countryExcluded(const QString& displayName) const {
    const QString name = displayName.trimmed();
    // With no country filter text, or an empty name, nothing is excluded. Entries are trimmed and
    // compared without case, so "niger" in the filter hides "Niger".
    if (name.isEmpty() || m_filter.CountryFilterStr.trimmed().isEmpty())
        return false;
    // Whole names: "Niger" must not hide what "Nigeria" names.
    for (const QString& entry : m_filter.CountryFilterStr.split(QLatin1Char(',')))
        if (entry.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TTreeFilters::SubmissionDatePasses(const QString& date) const {
    if (!m_filter.SubmissionDateFilter)
        return true;
    // The filter passes a date when it is off or when the date cannot be parsed. Each bound is
    // inclusive and applies only when it is valid.
    const QDateTime d = TDmParse::GetSubmissionDate(getFormattedSubmissionDate(date));
    if (!d.isValid())
        return true;
    const QDateTime& from = m_filter.SubmDateFrom;
    const QDateTime& to = m_filter.SubmDateTo;
    return (!from.isValid() || d >= from) && (!to.isValid() || d <= to);
}

bool TTreeFilters::keepSequenceFields(const QString& date, const QString& type, const QString& number,
                                      const TSubmissionInfo& s) const {
    if (!SubmissionDatePasses(date))
        return false;
    if (m_filter.SubmissionTypeFilterOn) {
        // CH sequences are typed by their envelopes: the sequence is kept when any non-empty
        // envelope type is among the ticked types.
        if (region() == Regions::CH) {
            bool typed = false;
            bool listed = false;
            for (const auto& envelope : s.CHEnvelopeList)
                for (const QString& t : envelope->SubmissionType) {
                    if (t.isEmpty())
                        continue;
                    typed = true;
                    listed = listed || m_filter.SubmissionTypeFilters.contains(t);
                }
            // Like an empty type elsewhere, a sequence without any type is never hidden by type.
            if (typed && !listed)
                return false;
        } else if (!type.isEmpty() && !m_filter.SubmissionTypeFilters.contains(type)) {
            return false;
        }
    }
    // An unticked sequence number hides the sequence even when its date and type pass.
    return !m_filter.SequenceFilters.contains(number);
}

bool TTreeFilters::KeepSequence(const TSubmissionInfo& s) const {
    // TW sequences with a Taiwanese header are judged by that header's date, type and number.
    if (region() == Regions::TW && s.TWSubmInfo)
        return keepSequenceFields(s.TWSubmInfo->SubmDate, s.TWSubmInfo->SubmType, s.TWSubmInfo->SequenceNum, s);
    return keepSequenceFields(s.SubmissionDate, s.SubmissionType, s.SequenceNumber, s);
}

bool TTreeFilters::keepSection(const TVirtualNode* node, TFilterTreeKind kind) const {
    const TSectionInfo* section = node->Data().SectionInfo;
    if (!section)
        return true;
    const QString& tag = section->TagName;
    // In section-only mode the key is the tag followed by each property value joined with "_"; tag
    // m2 with values a and b gives "m2_a_b", and a listed key hides the section.
    if (TocSectionOnly || SeqSectionOnly) {
        QString key = tag;
        for (const TPropertyValueObject& p : section->PropertyValueObjectList)
            key += QLatin1Char('_') + p.Value;
        if (m_sectionSet.contains(key))
            return false;
    }
    // In the sequences tree, a section under an unticked sequence is hidden; TW uses the Taiwanese
    // sequence number.
    if (kind == fkSequences &&
        m_filter.SequenceFilters.contains(filterNumber(sequenceOfSection(node), region() == Regions::TW)))
        return false;
    if (m_sectionSet.contains(tag))
        return false;
    const TVirtualNode* parent = node->Parent();
    const TNodeType parentType = parent ? parent->Data().NodeType : ntApplication;
    // Only direct children of a sequence or current node are judged as module sections.
    if (parentType != ntSubmission && parentType != ntCurrent)
        return true;
    // A module section: its number is the second character of its tag ("m3-quality").
    const int module = tag.size() > 1 ? tag.at(1).digitValue() : -1;
    // For "m3-quality" the module is 3, hidden while module 3's flag is set. A tag without a digit
    // 1 to 5 in second place is hidden in JP by Module1Filter and kept elsewhere.
    if (module >= 1 && module <= 5)
        return !m_filter.ModuleHidden(module);
    if (region() == Regions::JP)
        return !m_filter.Module1Filter;
    return true;
}

bool TTreeFilters::keepLeaf(const TVirtualNode* node, TFilterTreeKind kind) const {
    const TLeafInfo* leaf = RowLeaf(node->Data());
    if (!leaf)
        return true;
    const TSubmissionInfo* s = leaf->SubmInfo;
    const bool taiwan = region() == Regions::TW;
    // In the JP table of contents, a "new" leaf from a sequence below the application's MaxSeqNum
    // is hidden unless its parent is a leaf.
    if (kind == fkTableOfContents && region() == Regions::JP && s && m_parse.ApplicationInfo &&
        s->SequenceNumber < m_parse.ApplicationInfo->MaxSeqNum && leaf->operation == QLatin1String("new") &&
        !(node->Parent() && node->Parent()->Data().NodeType == ntLeaf))
        return false;
    if (s && m_filter.SequenceFilters.contains(filterNumber(s, taiwan)))
        return false;
    if (countryExcluded(leaf->SectionSpecificCountry))
        return false;
    // Leaves for which IsUnderViewRoot is false are judged by the operation filters only; the
    // others follow their sequence's date, type and number.
    if (!IsUnderViewRoot(node)) {
        const QString& op = leaf->operation;
        if ((op == QLatin1String("new") && m_filter.OperationNewFilter) ||
            (op == QLatin1String("append") && m_filter.OperationAppendFilter) ||
            (op == QLatin1String("replace") && m_filter.OperationReplaceFilter) ||
            (op == QLatin1String("delete") && m_filter.OperationDeleteFilter))
            return false;
        return true;
    }
    return !s || KeepSequence(*s);
}

bool TTreeFilters::KeepNode(const TVirtualNode* node, TFilterTreeKind kind) const {
    if (!node)
        return true;
    const TItemNodeInfo& r = node->Data();
    switch (r.NodeType) {
    case ntSubmission:
        return !r.SubmInfo || KeepSequence(*r.SubmInfo);
    case ntSection:
        return keepSection(node, kind);
    case ntLeaf:
    case ntSTFLeaf:
        return keepLeaf(node, kind);
    case ntMetaData: {
        const TMetaDataInfo* m = r.MetaDataInfo;
        if (!m || m->Value.isEmpty())
            return true;
        // An envelope row is recognised by its element key, its element name or the localised
        // envelope name. Only such rows are tested, using the display name of their destination
        // value.
        const bool envelope = m->ElementKey == QLatin1String("str.envelope") || m->Element == QLatin1String("Envelope") ||
                              m->Element == DmLang().GetCommonStr(QStringLiteral("str.envelope"));
        return !envelope || !countryExcluded(GetDestinationDisplay(m_parse.UserSettings, m->Value));
    }
    default:
        return true;
    }
}

// ---- passes ----

void TTreeFilters::expandForFilter(TVirtualTree& tree) {
    TVirtualNode* first = tree.GetFirst();
    if (!first)
        return;
    std::vector<TVirtualNode*> targets;
    // The nodes to expand are the first node if it is a current node, plus its current, sequence
    // and composite STF children.
    if (first->Data().NodeType == ntCurrent)
        targets.push_back(first);
    for (TVirtualNode* child : first->Children()) {
        const TNodeType t = child->Data().NodeType;
        if (t == ntCurrent || t == ntSubmission || t == ntSTFCompositeSection)
            targets.push_back(child);
    }
    if (ShowStatus)
        ShowStatus(QStringLiteral("msg.mainunit.preparing.for.filter"));
    const int total = int(targets.size());
    for (int i = 0; i < total; ++i) {
        if (Progress)
            Progress(i, total);
        // A set ExpandForFilter callback replaces the tree's own full expansion.
        if (ExpandForFilter)
            ExpandForFilter(tree, targets[size_t(i)]);
        else
            tree.FullExpand(targets[size_t(i)]);
    }
    // Progress ends at total out of total, which also covers an empty target list.
    if (Progress)
        Progress(total, total);
    if (ShowStatus)
        ShowStatus(QString());
}

void TTreeFilters::judge(TVirtualTree& tree, TVirtualNode* first, TVirtualNode* stop, TFilterTreeKind kind,
                         TFilterNodeList& hidden) {
    for (TVirtualNode* n = first; n && n != stop; n = tree.GetNext(n)) {
        // Each node is made visible first, so nodes hidden by an earlier pass come back unless
        // they are rejected again.
        tree.SetVisible(n, true);
        if (!KeepNode(n, kind)) {
            tree.SetVisible(n, false);
            hidden.Add(n);
        }
    }
}

TLiftedLeaves& TTreeFilters::liftedLeaves(TVirtualTree& tree, TFilterTreeKind kind) {
    // There is one lifted-leaves record per tree kind. When the tree changes, the old tree's
    // leaves are put back before the record moves to the new tree.
    TLiftedLeaves& lifted = m_lifted[kind];
    if (lifted.Tree() != &tree) {
        // Another tree of the kind (an activity group) gets its leaves back first.
        lifted.PutBack();
        lifted.Reset(&tree);
    }
    return lifted;
}

void TTreeFilters::liftKeptVersions(TVirtualTree& tree, TVirtualNode* first, TVirtualNode* stop,
                                    TFilterTreeKind kind) {
    // Tree order: a hidden leaf comes before the hidden ones nested in it, which then follow it
    // out and lift their own in turn.
    std::vector<TVirtualNode*> hiddenLeaves;
    // Hidden leaves are collected before any lifting, because Lift reorders the nodes that GetNext
    // walks.
    for (TVirtualNode* n = first; n && n != stop; n = tree.GetNext(n))
        if (!n->IsVisible() && isLeafRow(n) && n->ChildCount() > 0 && holdsShownLeaf(n))
            hiddenLeaves.push_back(n);
    if (hiddenLeaves.empty())
        return;
    TLiftedLeaves& lifted = liftedLeaves(tree, kind);
    for (TVirtualNode* h : hiddenLeaves)
        lifted.Lift(h);
}

void TTreeFilters::hideEmptyContainers(TVirtualTree& tree, TVirtualNode* top) {
    // Children before their parents: the subtree in tree order walked backwards, then the
    // ancestors of its top, whose content may just have changed.
    std::vector<TVirtualNode*> order;
    // Without top, the whole tree is walked.
    const TVirtualNode* stop = top ? tree.GetNextSkipChildren(top) : nullptr;
    for (TVirtualNode* n = top ? top : tree.GetFirst(); n && n != stop; n = tree.GetNext(n))
        order.push_back(n);
    std::reverse(order.begin(), order.end());
    if (top)
        for (TVirtualNode* p = top->Parent(); p && p != tree.RootNode(); p = p->Parent())
            order.push_back(p);
    // When empty sections are shown, containers are hidden only for a hidden tag and are never
    // checked for content.
    const bool showEmpty = showEmptySections();
    for (TVirtualNode* n : order) {
        const TItemNodeInfo& r = n->Data();
        if (!isContainer(r.NodeType) || !n->IsVisible())
            continue;
        const bool hiddenTag =
            r.NodeType == ntSection && r.SectionInfo && m_sectionSet.contains(r.SectionInfo->TagName);
        if (showEmpty) {
            // Shown empty sections still go when their tag is hidden.
            if (hiddenTag)
                tree.SetVisible(n, false);
            continue;
        }
        bool anyShown = false;
        for (const TVirtualNode* c : n->Children())
            if (c->IsVisible()) {
                anyShown = true;
                break;
            }
        if (r.NodeType == ntSection) {
            // A section never filled keeps its place until it is.
            const bool waiting = n->HasUnloadedChildren();
            // A section flagged as empty is hidden even when children are visible under it.
            const bool empty = r.SectionInfo && r.SectionInfo->EmptySection;
            if (empty || (!anyShown && !waiting) || hiddenTag)
                tree.SetVisible(n, false);
        } else if (n->ChildCount() > 0 && !anyShown) {
            tree.SetVisible(n, false);
        }
    }
}

void TTreeFilters::keepOneRow(TVirtualTree& tree, TFilterTreeKind kind) {
    // Nothing happens while any row is visible. Otherwise the first node is shown, and in an
    // application backbone's table of contents its first child too, so the tree never appears
    // blank.
    if (tree.GetFirstVisible())
        return;
    TVirtualNode* first = tree.GetFirst();
    if (!first)
        return;
    tree.SetVisible(first, true);
    if (kind == fkTableOfContents && m_parse.BackboneInfoManager.BackboneType == btApplication)
        if (TVirtualNode* child = first->FirstChild())
            tree.SetVisible(child, true);
}

void TTreeFilters::finishPass(TVirtualTree& tree, TFilterTreeKind kind) {
    if (SetFilterSettingsBtnStatus)
        SetFilterSettingsBtnStatus(m_filter.Filtered);
    keepOneRow(tree, kind);
    // The update ends before Repaint, so the callback sees the filtered tree.
    tree.EndUpdate();
    if (Repaint)
        Repaint(tree, kind);
    // Painting may prune the last rows; the tree still keeps one.
    if (!tree.GetFirstVisible()) {
        tree.BeginUpdate();
        keepOneRow(tree, kind);
        tree.EndUpdate();
    }
}

void TTreeFilters::DoAllFilters(TVirtualTree& tree, TFilterTreeKind kind, bool /*fullExpand*/) {
    // Empty trees return at once, as do calls made while a pass is running, such as from a
    // callback during expansion.
    if (!tree.GetFirst() || m_inPass)
        return;
    m_inPass = true;
    // What the last pass lifted out of hidden leaves goes back before anything is judged again.
    liftedLeaves(tree, kind).PutBack();
    // Nodes are built only under an active filter, so that every node exists before it is judged.
    if (m_filter.Filtered)
        expandForFilter(tree);
    tree.BeginUpdate();
    TFilterNodeList& hidden = HiddenNodes(kind);
    // The kind's hidden list is restarted, which drops the nodes listed by the previous pass.
    hidden.Reset(&tree);
    judge(tree, tree.GetFirst(), nullptr, kind, hidden);
    liftKeptVersions(tree, tree.GetFirst(), nullptr, kind);
    // Empty containers are hidden before the section-only list is applied, so containers emptied
    // only by that list stay visible.
    hideEmptyContainers(tree);
    hideOnlySection(tree, &hidden);
    finishPass(tree, kind);
    m_inPass = false;
}

void TTreeFilters::DoAllFilters_2(TVirtualTree& tree, TVirtualNode* node, TFilterTreeKind kind) {
    if (!node || m_inPass)
        return;
    m_inPass = true;
    // Under an active filter a collapsed sequence node is expanded first, so that its children
    // exist and can be judged.
    if (m_filter.Filtered && node->Data().NodeType == ntSubmission && !node->IsExpanded()) {
        if (ShowStatus)
            ShowStatus(QStringLiteral("msg.mainunit.preparing.for.filter"));
        tree.SetExpanded(node, true);
        if (ShowStatus)
            ShowStatus(QString());
    }
    tree.BeginUpdate();
    TFilterNodeList& hidden = HiddenNodes(kind);
    // A list already on this tree is kept, so nodes hidden by the last full pass stay listed and
    // are hidden again below.
    if (hidden.Tree() != &tree)
        hidden.Reset(&tree);
    if (node->ChildCount() > 0) {
        TVirtualNode* stop = tree.GetNextSkipChildren(node);
        judge(tree, node->FirstChild(), stop, kind, hidden);
        liftKeptVersions(tree, node->FirstChild(), stop, kind);
    }
    for (TVirtualNode* n : hidden.Nodes())
        tree.SetVisible(n, false);
    // Section-only nodes are hidden here without being added to the kind's hidden list.
    hideOnlySection(tree, nullptr);
    // Only the new subtree and what holds it can have changed since the last full pass.
    hideEmptyContainers(tree, node);
    keepOneRow(tree, kind);
    tree.EndUpdate();
    m_inPass = false;
}

void TTreeFilters::ApplyAll() {
    if (m_toc)
        DoAllFilters(*m_toc, fkTableOfContents, true);
    if (m_sequences)
        DoAllFilters(*m_sequences, fkSequences, true);
    // Activity trees are filtered only through the DoAllAVFilters callback.
    if (DoAllAVFilters)
        DoAllAVFilters();
}

bool TTreeFilters::AnythingToFilter() const {
    const TGlobalFilter& f = m_filter;
    // Section-only mode counts only for a list that is attached to a tree and holds nodes.
    const bool sectionOnly = std::any_of(m_onlyLists.begin(), m_onlyLists.end(),
                                         [](const auto& l) { return l->Tree() && !l->IsEmpty(); });
    return f.Filtered || !m_sectionSet.isEmpty() || sectionOnly || f.AnyModuleFilter() ||
           f.AnyOperationFilter() || !f.SequenceFilters.isEmpty() || f.SubmissionDateFilter ||
           f.SubmissionTypeFilterOn || !f.CountryFilterStr.trimmed().isEmpty() || !GlobleFilterdList.IsEmpty() ||
           !GlobleFilterdListSV.IsEmpty() || !GlobleFilterdListAV.IsEmpty();
}

void TTreeFilters::ClearGlobalFilteredNodes() {
    GlobleFilterdList.Clear();
    GlobleFilterdListSV.Clear();
    GlobleFilterdListAV.Clear();
}

// ---- commands ----

void TTreeFilters::UpdateFiltered() {
    // Filtered follows the module, operation, section, date and sequence filters here; the country
    // and submission-type settings do not enter it.
    m_filter.Filtered = m_filter.AnyModuleFilter() || m_filter.AnyOperationFilter() || !m_sectionNames.isEmpty() ||
                        m_filter.SubmissionDateFilter || !m_filter.SequenceFilters.isEmpty();
}

void TTreeFilters::ToggleModule(int n) {
    // A number without a flag, for which ModuleFlag gives null, is ignored.
    bool* flag = m_filter.ModuleFlag(n);
    if (!flag)
        return;
    // Section keys of that module, such as those starting with "m3-" for module 3, are dropped
    // along with the toggle.
    const QString prefix = QStringLiteral("m%1-").arg(n);
    QStringList kept;
    for (const QString& key : m_sectionNames)
        if (!key.startsWith(prefix))
            kept.append(key);
    SetFilteredSections(kept);
    *flag = !*flag;
    UpdateFiltered();
}

void TTreeFilters::ReverseModuleSelections() {
    for (int n = 1; n <= 5; ++n)
        *m_filter.ModuleFlag(n) = !*m_filter.ModuleFlag(n);
    UpdateFiltered();
}

void TTreeFilters::ResetFilters() {
    SetFilteredSections({});
    ClearSectionOnly();
    TGlobalFilter& f = m_filter;
    for (int n = 1; n <= 5; ++n)
        *f.ModuleFlag(n) = false;
    f.OperationNewFilter = f.OperationAppendFilter = f.OperationReplaceFilter = f.OperationDeleteFilter = false;
    f.Filtered = false;
    f.CountryFilterStr.clear();
    f.CountryFilter = false;
    f.SubmissionDateFilter = false;
    f.SequenceFilters.clear();
    // With the filter button off, no type filter may stay behind either.
    f.SubmissionTypeFilterOn = false;
}

void TTreeFilters::ApplySubjectMatter(TSubjectMatter preset, const QStringList& tags) {
    if (isBuildingSM)
        return;
    // All clears the preset tags and filters again at once.
    if (preset == TSubjectMatter::All) {
        SetFilteredSections({});
        ApplyAll();
        return;
    }
    isBuildingSM = true; // also keeps empty sections hidden meanwhile
    SetFilteredSections(tags);
    // Every node must exist before the tags can hide it.
    m_filter.Filtered = true;
    ApplyAll();
    // keep is the module left visible: 1 for Administrative, 3 for Quality, 4 for NonClinical, 5
    // for Clinical. For Clinical, modules 1 to 4 become hidden.
    int keep = 1;
    switch (preset) {
    case TSubjectMatter::Quality:
        keep = 3;
        break;
    case TSubjectMatter::NonClinical:
        keep = 4;
        break;
    case TSubjectMatter::Clinical:
        keep = 5;
        break;
    default:
        break;
    }
    // The module flags are set after ApplyAll, so they take effect on the next pass.
    for (int n = 1; n <= 5; ++n)
        *m_filter.ModuleFlag(n) = n != keep;
    m_filter.Filtered = true;
    isBuildingSM = false;
}

void TTreeFilters::ApplySettings(const TFilterDialogResult& r, const QDateTime& appStart, const QDateTime& appEnd,
                                 const QStringList& hiddenSections, bool countriesApply) {
    TGlobalFilter& f = m_filter;
    if (r.FromChecked || r.ToChecked) {
        f.SubmissionDateFilter = true;
        // A ticked bound is midnight of the chosen day; an unticked one takes the application's
        // start or end.
        f.SubmDateFrom = r.FromChecked ? QDateTime(r.From, QTime(0, 0)) : appStart;
        f.SubmDateTo = r.ToChecked ? QDateTime(r.To, QTime(0, 0)) : appEnd;
    } else {
        f.SubmissionDateFilter = false;
    }
    f.SubmissionTypeFilters = r.TickedTypeCodes;
    // The type filter is on only when fewer codes are ticked than listed, for example 3 of 5;
    // ticking all of them turns it off.
    const bool fewerTypes = r.TickedTypeCodes.size() < r.ListedTypeCount;
    f.SubmissionTypeFilterOn = fewerTypes;
    f.SequenceFilters = r.UntickedSequences;
    // When countries do not apply, the previous country settings stay as they were.
    if (countriesApply) {
        f.CountryFilterStr = r.CountryString;
        f.CountryFilter = r.AnyCountryUnticked;
    }
    // ModuleShown is indexed from zero, so ModuleShown[0] is module 1.
    for (int n = 1; n <= 5; ++n)
        *f.ModuleFlag(n) = !r.ModuleShown[n - 1];
    f.OperationNewFilter = !r.NewShown;
    f.OperationAppendFilter = !r.AppendShown;
    f.OperationReplaceFilter = !r.ReplaceShown;
    f.OperationDeleteFilter = !r.DeleteShown;
    SetFilteredSections(hiddenSections);
    f.Filtered = f.AnyModuleFilter() || f.AnyOperationFilter() || fewerTypes || f.SubmissionDateFilter ||
                 !m_sectionNames.isEmpty() || !f.SequenceFilters.isEmpty();
    // Unlike UpdateFiltered, an unticked country also sets Filtered.
    f.Filtered = f.Filtered || f.CountryFilter;
}

void TTreeFilters::ViewThisSectionOnly(TVirtualTree& tree, TVirtualNode* node, TFilterTreeKind kind) {
    if (!node)
        return;
    // Nodes the pass would build later must be marked too.
    if (m_filter.Filtered && !m_inPass) {
        m_inPass = true;
        expandForFilter(tree);
        m_inPass = false;
    }
    // The flag is set only for the table of contents and the sequences tree; other kinds rely on
    // their list alone.
    if (kind == fkTableOfContents)
        TocSectionOnly = true;
    else if (kind == fkSequences)
        SeqSectionOnly = true;
    // Marks are cleared on every node, then set on the chosen node, its ancestors and its
    // descendants; every unmarked node goes into the only list.
    for (TVirtualNode* n : tree.Nodes())
        n->Data().tempNotFiltered = false;
    node->Data().tempNotFiltered = true;
    for (TVirtualNode* p = node->Parent(); p && p != tree.RootNode(); p = p->Parent())
        p->Data().tempNotFiltered = true;
    const TVirtualNode* stop = tree.GetNextSkipChildren(node);
    // GetNext from node up to the node after its subtree reaches exactly its descendants.
    for (TVirtualNode* n = tree.GetNext(node); n && n != stop; n = tree.GetNext(n))
        n->Data().tempNotFiltered = true;
    // Hidden section tags are cleared, so only the only list and the other filters decide.
    SetFilteredSections({});
    TFilterNodeList& only = OnlySectionList(tree);
    only.Reset(&tree);
    for (TVirtualNode* n : tree.Nodes())
        if (!n->Data().tempNotFiltered)
            only.Add(n);
    // The full pass hides the only list's nodes through hideOnlySection.
    DoAllFilters(tree, kind, true);
}

void TTreeFilters::ViewAllSections(TVirtualTree& tree, TFilterTreeKind kind) {
    if (kind == fkTableOfContents)
        TocSectionOnly = false;
    else if (kind == fkSequences)
        SeqSectionOnly = false;
    SetFilteredSections({});
    // The list is emptied but kept with its tree.
    if (TFilterNodeList* only = findOnlyList(tree))
        only->Clear();
    for (TVirtualNode* n : tree.Nodes())
        n->Data().tempNotFiltered = false;
    DoAllFilters(tree, kind, true);
}

TFilterNodeList* TTreeFilters::findOnlyList(const TVirtualTree& tree) const {
    for (const auto& l : m_onlyLists)
        if (l->Tree() == &tree)
            return l.get();
    return nullptr;
}

TFilterNodeList& TTreeFilters::OnlySectionList(TVirtualTree& tree) {
    if (TFilterNodeList* l = findOnlyList(tree))
        return *l;
    // Lists of trees that are gone (an activity group removed) are reused.
    for (auto& l : m_onlyLists)
        if (!l->Tree()) {
            // A list whose tree is gone is reattached before a new one is made.
            l->Reset(&tree);
            return *l;
        }
    m_onlyLists.push_back(std::make_unique<TFilterNodeList>());
    m_onlyLists.back()->Reset(&tree);
    return *m_onlyLists.back();
}

bool TTreeFilters::SectionOnly(const TVirtualTree& tree) const {
    return findOnlyList(tree) != nullptr;
}

void TTreeFilters::ClearSectionOnly() {
    for (auto& l : m_onlyLists)
        l->Clear();
    TocSectionOnly = false;
    SeqSectionOnly = false;
}

void TTreeFilters::hideOnlySection(TVirtualTree& tree, TFilterNodeList* hidden) {
    const TFilterNodeList* only = findOnlyList(tree);
    if (!only)
        return;
    for (TVirtualNode* n : only->Nodes()) {
        tree.SetVisible(n, false);
        // Nodes go into hidden only when a list is given; DoAllFilters_2 passes none.
        if (hidden)
            hidden->Add(n);
    }
}

// ---- dialog lists ----

QStringList SubmissionTypeCodes(const TApplicationInfo& app, const QString& region) {
    QStringList codes;
    // Codes are kept in the order they first appear, each once, and empty codes are skipped.
    const auto add = [&codes](const QString& code) {
        if (!code.isEmpty() && !codes.contains(code))
            codes.append(code);
    };
    for (int i = 0; i < app.GetSubmissionCount(); ++i) {
        const TSubmissionInfo* s = app.GetSubmissionByIndex(i);
        // CH reads every envelope's types, and TW reads the Taiwanese header when there is one;
        // the rest read the sequence's own type.
        if (region == Regions::CH) {
            for (const auto& e : s->CHEnvelopeList)
                for (const QString& t : e->SubmissionType)
                    add(t);
        } else if (region == Regions::TW && s->TWSubmInfo) {
            add(s->TWSubmInfo->SubmType);
        } else {
            add(s->SubmissionType);
        }
    }
    return codes;
}

QStringList EnvelopeCountryNames(const TApplicationInfo& app, const TSettings& settings) {
    QStringList names;
    for (int i = 0; i < app.GetSubmissionCount(); ++i)
        for (const TEnvelope* e : app.GetSubmissionByIndex(i)->EnvelopeList) {
            // Null envelopes and blank country codes are skipped, and each display name is kept
            // once.
            const QString code = e ? e->EnvelopeCountry().trimmed() : QString();
            const QString name = code.isEmpty() ? QString() : GetDestinationDisplay(settings, code);
            if (!name.isEmpty() && !names.contains(name))
                names.append(name);
        }
    // Names are sorted without regard to case.
    names.sort(Qt::CaseInsensitive);
    return names;
}
