/*
 * Implements the dossier model's owning lists. Each Add, Adopt or Borrow call stores the object in
 * a vector of unique_ptr and returns a raw pointer, which stays valid when the vector grows.
 * TApplicationInfo holds either owned sequences or borrowed ones, never both, and uses m_borrows
 * to decide whether removal frees them. Every change that alters the list or its order bumps
 * m_generation and marks the path index dirty. FindByContainerPath rebuilds that index on its next
 * call.
 */
#include "model/model.h"

#include "regional/admintypes.h"
#include "stf/stftypes.h"

#include <algorithm>

TLeafInfo::TLeafInfo() = default;
TLeafInfo::~TLeafInfo() = default;

TItemNodeInfo::TItemNodeInfo() = default;
TItemNodeInfo::~TItemNodeInfo() = default;

// ---- TBackboneInfoManager ----

TBackboneInfo* TBackboneInfoManager::AddToBackboneInfoList(std::unique_ptr<TBackboneInfo> info) {
    m_list.push_back(std::move(info));
    return m_list.back().get();
}

void TBackboneInfoManager::ClearBackboneInfoList() {
    // SingleBackboneInfo points into m_list, so it is cleared together with the list to avoid
    // leaving it dangling.
    SingleBackboneInfo = nullptr;
    m_list.clear();
}

void TBackboneInfoManager::DeleteBackboneInfoIndex(int index) {
    if (index < 0 || index >= int(m_list.size()))
        return;
    // Deleting the entry SingleBackboneInfo refers to also nulls that pointer.
    if (m_list[size_t(index)].get() == SingleBackboneInfo)
        SingleBackboneInfo = nullptr;
    m_list.erase(m_list.begin() + index);
}

TBackboneInfo* TBackboneInfoManager::GetBackboneInfoByIndex(int index) const {
    if (index < 0 || index >= int(m_list.size()))
        return nullptr;
    return m_list[size_t(index)].get();
}

// ---- TSubmissionInfo ----

TSubmissionInfo::TSubmissionInfo()
    : JPHeader(std::make_unique<TJPHeader>()), TWSubmInfo(std::make_unique<TTWSubmission>()),
      USAdmin(std::make_unique<TUSAdmin>()), CAAdmin(std::make_unique<TCAAdmin>()) {}

TSubmissionInfo::~TSubmissionInfo() = default;

TSectionInfo* TSubmissionInfo::AdoptSection(std::unique_ptr<TSectionInfo> section) {
    m_sections.push_back(std::move(section));
    return m_sections.back().get();
}

TLeafInfo* TSubmissionInfo::AdoptLeaf(std::unique_ptr<TLeafInfo> leaf) {
    m_leaves.push_back(std::move(leaf));
    return m_leaves.back().get();
}

TStudySection* TSubmissionInfo::AdoptStudySection(std::unique_ptr<TStudySection> section) {
    m_studies.push_back(std::move(section));
    return m_studies.back().get();
}

// The new record is linked to this sequence and to the given parent, which may be null. Its other
// pointers keep their defaults, so the caller fills them in.
TItemNodeInfo* TSubmissionInfo::AddItemNodeInfo(TNodeType type, TItemNodeInfo* parent) {
    ItemNodeInfoList.push_back(std::make_unique<TItemNodeInfo>());
    TItemNodeInfo* rec = ItemNodeInfoList.back().get();
    rec->NodeType = type;
    rec->SubmInfo = this;
    rec->ParentItemNodeInfo = parent;
    return rec;
}

void TSubmissionInfo::Compact() {
    // shrink_to_fit is only a request, so capacity may stay unchanged.
    ItemNodeInfoList.shrink_to_fit();
    SectionsList.shrink_to_fit();
    m_sections.shrink_to_fit();
    m_leaves.shrink_to_fit();
}

int TSubmissionInfo::LeafCount() const {
    // Counts ntLeaf records in ItemNodeInfoList, not the leaves adopted into m_leaves.
    return int(std::count_if(ItemNodeInfoList.begin(), ItemNodeInfoList.end(),
                             [](const std::unique_ptr<TItemNodeInfo>& r) { return r->NodeType == ntLeaf; }));
}

// ---- TApplicationInfo ----

TApplicationInfo::TApplicationInfo() = default;
TApplicationInfo::~TApplicationInfo() {
    // Borrowed sequences are released before m_list is destroyed, so they are not deleted here.
    releaseBorrowed(0, m_list.size());
}

void TApplicationInfo::releaseBorrowed(size_t first, size_t last) {
    // Because owned and borrowed entries never mix, m_borrows applies to every entry. release()
    // gives up ownership without deleting.
    if (!m_borrows)
        return;
    // The bound on size() clamps a range that runs past the end of the list.
    for (size_t i = first; i < last && i < m_list.size(); ++i)
        (void)m_list[i].release();
}

TSubmissionInfo* TApplicationInfo::BorrowSubmission(TSubmissionInfo* submission) {
    if (!submission || GetSubmissionBySequenceNum(submission->SequenceNumber))
        return nullptr;
    // Owned and borrowed sequences never mix: the list would not know which to free.
    if (!m_borrows && !m_list.empty())
        return nullptr;
    // m_borrows is never reset, not even by ClearSubmissionList, so AddToSubmissionList refuses
    // every sequence from now on.
    m_borrows = true;
    m_list.emplace_back(submission);
    ++m_generation;
    // A borrowed entry is not indexed incrementally, so the next lookup rebuilds the whole index.
    m_indexDirty = true;
    return submission;
}

TSubmissionInfo* TApplicationInfo::AddToSubmissionList(std::unique_ptr<TSubmissionInfo>& submission) {
    // On refusal nothing is moved, so the caller's unique_ptr still owns the sequence. On success
    // that unique_ptr is left empty.
    if (!submission || m_borrows || GetSubmissionBySequenceNum(submission->SequenceNumber))
        return nullptr;
    m_list.push_back(std::move(submission));
    ++m_generation;
    TSubmissionInfo* added = m_list.back().get();
    // A dirty index will be rebuilt from scratch anyway, so patching it here would be wasted work.
    if (!m_indexDirty) {
        // Appending keeps "first in list order" for paths already indexed.
        const int pos = int(m_list.size()) - 1;
        if (added->BackboneInfo) {
            const QString key = NormalizeContainerPath(added->BackboneInfo->BackboneUrl);
            if (!m_byBackboneUrl.contains(key))
                m_byBackboneUrl.insert(key, pos);
        }
        const QString key = NormalizeContainerPath(added->RegionXmlFileName);
        if (!m_byRegionFile.contains(key))
            m_byRegionFile.insert(key, pos);
    }
    return added;
}

void TApplicationInfo::ClearSubmissionList() {
    releaseBorrowed(0, m_list.size());
    m_list.clear();
    ++m_generation;
    m_indexDirty = true;
}

void TApplicationInfo::DeleteSubmissionByIndex(int index) {
    if (index < 0 || index >= int(m_list.size()))
        return;
    // Only the entry being erased is released.
    releaseBorrowed(size_t(index), size_t(index) + 1);
    m_list.erase(m_list.begin() + index);
    ++m_generation;
    m_indexDirty = true;
}

TSubmissionInfo* TApplicationInfo::GetSubmissionByIndex(int index) const {
    if (index < 0 || index >= int(m_list.size()))
        return nullptr;
    return m_list[size_t(index)].get();
}

TSubmissionInfo* TApplicationInfo::GetSubmissionBySequenceNum(const QString& sequenceNumber) const {
    for (const auto& s : m_list)
        if (s->SequenceNumber == sequenceNumber)
            return s.get();
    return nullptr;
}

int TApplicationInfo::GetIndexBySubmission(const TSubmissionInfo* submission) const {
    for (size_t i = 0; i < m_list.size(); ++i)
        if (m_list[i].get() == submission)
            return int(i);
    return -1;
}

void TApplicationInfo::SortSubmissions(TSortType sortType) {
    const auto bySequence = [](const std::unique_ptr<TSubmissionInfo>& a, const std::unique_ptr<TSubmissionInfo>& b) {
        // Sorting is descending: because the comparison is "> 0", sequence "0003" comes before
        // "0001".
        return a->SequenceNumber.compare(b->SequenceNumber, Qt::CaseInsensitive) > 0;
    };
    // Caches keyed on the generation stay valid when the order does not change, as it mostly
    // does not: views sort before every build.
    std::vector<const TSubmissionInfo*> before;
    // This snapshot of the order lets the code skip the generation bump when sorting moves
    // nothing.
    before.reserve(m_list.size());
    for (const auto& s : m_list)
        before.push_back(s.get());
    if (sortType == stSequence) {
        std::stable_sort(m_list.begin(), m_list.end(), bySequence);
    } else {
        std::stable_sort(m_list.begin(), m_list.end(),
                         [&](const std::unique_ptr<TSubmissionInfo>& a, const std::unique_ptr<TSubmissionInfo>& b) {
                             // Dates are compared as trimmed text, newest first by string order.
                             // Equal dates fall back to sequence order, descending.
                             const QString da = a->SubmissionDate.trimmed();
                             const QString db = b->SubmissionDate.trimmed();
                             const int c = da.compare(db, Qt::CaseInsensitive);
                             if (c != 0)
                                 return c > 0;
                             return bySequence(a, b);
                         });
    }
    bool same = true;
    for (size_t i = 0; i < m_list.size() && same; ++i)
        same = m_list[i].get() == before[i];
    // The order is unchanged, so the generation and the index stay valid.
    if (same)
        return;
    ++m_generation;
    m_indexDirty = true;
}

void TApplicationInfo::rebuildIndex() const {
    m_byBackboneUrl.clear();
    m_byRegionFile.clear();
    // insert overwrites, so when entries 0 and 3 share a path, 3 goes in first and 0 then replaces
    // it.
    for (int i = int(m_list.size()) - 1; i >= 0; --i) {
        // Walking backwards lets the earliest entry win.
        const TSubmissionInfo* s = m_list[size_t(i)].get();
        if (s->BackboneInfo)
            m_byBackboneUrl.insert(NormalizeContainerPath(s->BackboneInfo->BackboneUrl), i);
        m_byRegionFile.insert(NormalizeContainerPath(s->RegionXmlFileName), i);
    }
    m_indexDirty = false;
}

// The path is not normalised here; callers pass the form NormalizeContainerPath produces. Backbone
// URLs are checked before region file names.
TSubmissionInfo* TApplicationInfo::FindByContainerPath(const QString& path) const {
    if (m_indexDirty)
        rebuildIndex();
    auto it = m_byBackboneUrl.constFind(path);
    if (it != m_byBackboneUrl.constEnd())
        return m_list[size_t(it.value())].get();
    it = m_byRegionFile.constFind(path);
    if (it != m_byRegionFile.constEnd())
        return m_list[size_t(it.value())].get();
    return nullptr;
}

// For example, " seq\\m1.xml " becomes "seq/m1.xml": the backslash is turned into '/', and the
// surrounding blanks are trimmed.
QString NormalizeContainerPath(const QString& path) {
    QString p = path.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}
