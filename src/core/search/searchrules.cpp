/*
 * Implements the matching rules as tests that read a node's record, its ancestors or the settings'
 * submission-type tables and change nothing. The node helpers (NodeSubmission, the two module
 * finders) feed the filter tests, and each filter test passes every node while its filter has
 * nothing checked. The criteria checks and SearchRefusalKey run before a search and turn an empty
 * text or an unticked clinical choice into a message key; SearchRegion picks the region whose
 * tables the type filter uses.
 */
#include "search/searchrules.h"

#include "app/settings.h"
#include "nav/display.h"
#include "nav/virtualtree.h"
#include "regional/admintypes.h"
#include "stf/stftypes.h"

// Lower-casing both sides makes this a case-insensitive substring test; neither text is trimmed,
// so a trailing space the user typed must also occur in the candidate.
bool SearchTextMatches(const QString& searchText, const QString& candidate) {
    return candidate.toLower().contains(searchText.toLower());
}

// Whitespace-only text counts as empty here, although the search later uses the untrimmed text.
TSearchRefusal CheckTocCriteria(const TTocSearchCriteria& criteria) {
    return criteria.Text.trimmed().isEmpty() ? TSearchRefusal::EmptyText : TSearchRefusal::None;
}

// The text is checked first, so criteria that fail both rules report EmptyText.
TSearchRefusal CheckStudyCriteria(const TStudySearchCriteria& criteria) {
    if (criteria.Text.trimmed().isEmpty())
        return TSearchRefusal::EmptyText;
    if (!criteria.NonClinical && !criteria.Clinical)
        return TSearchRefusal::NoClinicalOption;
    return TSearchRefusal::None;
}

// None falls through the switch to an empty QString.
QString SearchRefusalKey(TSearchRefusal refusal) {
    switch (refusal) {
    case TSearchRefusal::EmptyText:
        return QStringLiteral("msg.searchunit.input.searchstring");
    case TSearchRefusal::NoClinicalOption:
        return QStringLiteral("msg.searchunit.must.choose.clinical.option");
    case TSearchRefusal::None:
        break;
    }
    return {};
}

// The region is compared lower-cased, so "EU" and "eu" are alike. The pointers refer into s and
// stay valid only while those settings live. An unknown region gets one shared static empty list
// for both tables, under which no display ever matches.
std::pair<const QStringList*, const QStringList*> SubmissionTypeTables(const TSettings& s, const QString& region) {
    const QString r = region.toLower();
    if (r == QLatin1String("eu"))
        return {&s.EUSubmTypes, &s.EUSubmTpesDisp};
    if (r == QLatin1String("ch"))
        return {&s.CHSubmTypes, &s.CHSumbTypesDisp};
    if (r == QLatin1String("za"))
        return {&s.ZASubmTypes, &s.ZASubmTypesDisp};
    if (r == QLatin1String("gc"))
        return {&s.GCSubmTypes, &s.GCSubmTypesDisp};
    if (r == QLatin1String("tw"))
        return {&s.TWSubmTypes, &s.TWSubmTpesDisp};
    if (r == QLatin1String("us"))
        return {&s.USSubmTypes, &s.USSubmTpesDisp};
    if (r == QLatin1String("ca"))
        return {&s.CASubmTypes, &s.CASubmTpesDisp};
    if (r == QLatin1String("jp"))
        return {&s.JPSubmTypes, &s.JPSubmTypesDisp};
    static const QStringList none;
    return {&none, &none};
}

// A node's own SubmInfo wins; only when it is null does the lookup go through its section or leaf
// record.
TSubmissionInfo* NodeSubmission(const TVirtualNode* node) {
    if (!node)
        return nullptr;
    const TItemNodeInfo& r = node->Data();
    if (r.NodeType == ntSection) {
        if (r.SubmInfo)
            return r.SubmInfo;
        return r.SectionInfo ? r.SectionInfo->SubmInfo : nullptr;
    }
    if (r.NodeType == ntLeaf) {
        if (r.SubmInfo)
            return r.SubmInfo;
        return r.LeafInfo ? r.LeafInfo->SubmInfo : nullptr;
    }
    return nullptr;
}

// A study document node has no sequence of its own, so it borrows the sequence of the leaf that
// RowLeaf returns for its record.
TSubmissionInfo* NodeSubmissionForType(const TVirtualNode* node) {
    if (TSubmissionInfo* s = NodeSubmission(node))
        return s;
    if (node && node->Data().NodeType == ntSTFLeaf)
        if (const TLeafInfo* linked = RowLeaf(node->Data()))
            return linked->SubmInfo;
    return nullptr;
}

// Sequence numbers are compared exactly, letter case included.
bool SearchNodeInSubmissions(const TVirtualNode* node, const QStringList& checkedSequences) {
    if (checkedSequences.isEmpty())
        return true;
    const TSubmissionInfo* s = NodeSubmission(node);
    return s && checkedSequences.contains(s->SequenceNumber);
}

// Walks upward and never examines the root. The first qualifying section met decides, even when it
// yields empty for lack of SectionInfo. Example: a leaf under section "m3-2", which sits under a
// sequence node, gives "m3".
QString GetNodeBelongingModule(const TVirtualNode* node) {
    for (const TVirtualNode* n = node; n && n->Parent(); n = n->Parent()) {
        if (n->Data().NodeType != ntSection)
            continue;
        const TNodeType above = n->Parent()->Data().NodeType;
        // The root's record is never a section, sequence or view root, so a top-level section
        // finds no module here.
        if (n->Parent()->Parent() && (above == ntSubmission || above == ntCurrent))
            return n->Data().SectionInfo ? n->Data().SectionInfo->TagName.left(2) : QString();
    }
    return {};
}

// Once a filter is set, a null node and the root fail. The module only has to occur in the checked
// entries joined end to end: checked {"m2","m3"} gives "m2m3", which contains "m3".
bool SearchNodeInModules(const TVirtualNode* node, const QStringList& checkedModules) {
    if (checkedModules.isEmpty())
        return true;
    if (!node || !node->Parent())
        return false;
    const QString module = GetNodeBelongingModule(node);
    return !module.isEmpty() && checkedModules.join(QString()).contains(module);
}

// The first display equal to display, ignoring case, picks the codes entry at the same index; a
// display with no code at that index fails. Example: displays[2] matches and codes[2] is "a | B";
// the code " b " passes once both sides are trimmed and compared ignoring case.
bool SubmissionTypeMatches(const QString& code, const QString& display, const QStringList& codes,
                           const QStringList& displays) {
    qsizetype at = -1;
    for (qsizetype i = 0; i < displays.size() && at < 0; ++i)
        if (displays.at(i).compare(display, Qt::CaseInsensitive) == 0)
            at = i;
    if (at < 0 || at >= codes.size())
        return false;
    // Whole codes only: "type1" is no code of "var-type1|var-type1a".
    const QStringView c = QStringView(code).trimmed();
    for (const QStringView one : QStringView(codes.at(at)).split(QLatin1Char('|')))
        if (one.trimmed().compare(c, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Collects the sequence's type codes by region and passes when any checked display matches any of
// them; a sequence with no envelopes, or no Taiwanese header, has no codes and fails.
bool SubmissionMatchesTypes(const TSubmissionInfo& s, const QString& region, const QStringList& checked,
                            const TSettings& settings) {
    const auto [codes, displays] = SubmissionTypeTables(settings, region);
    QStringList typeCodes;
    const QString r = region.toLower();
    if (r == QLatin1String("ch")) {
        for (const auto& envelope : s.CHEnvelopeList)
            typeCodes += envelope->SubmissionType;
    } else if (r == QLatin1String("tw")) {
        if (s.TWSubmInfo)
            typeCodes << s.TWSubmInfo->SubmType;
    } else {
        typeCodes << s.SubmissionType;
    }
    for (const QString& display : checked)
        for (const QString& code : typeCodes)
            if (SubmissionTypeMatches(code, display, *codes, *displays))
                return true;
    return false;
}

// Once a type is checked, a node with no sequence, neither its own nor one through its linked
// leaf, fails.
bool SearchNodeInSubmissionTypes(const TVirtualNode* node, const QString& region, const QStringList& checked,
                                 const TSettings& settings) {
    if (checked.isEmpty())
        return true;
    const TSubmissionInfo* s = NodeSubmissionForType(node);
    return s && SubmissionMatchesTypes(*s, region, checked, settings);
}

// Keeps overwriting top while climbing, so the last section seen below the root, the outermost
// one, wins.
QString GetNodeBelongingModuleInSTF(const TVirtualNode* node) {
    const TVirtualNode* top = nullptr;
    for (const TVirtualNode* n = node; n && n->Parent(); n = n->Parent())
        if (n->Data().NodeType == ntSection)
            top = n;
    if (!top || !top->Data().SectionInfo)
        return {};
    return top->Data().SectionInfo->TagName.left(2);
}

// Exact comparison with "m4" and "m5"; with neither option set, every node fails.
bool SearchNodeInM4AndM5(const TVirtualNode* node, bool nonClinical, bool clinical) {
    const QString module = GetNodeBelongingModuleInSTF(node);
    return (nonClinical && module == QLatin1String("m4")) || (clinical && module == QLatin1String("m5"));
}

// "Everything checked" is detected by count alone: the number of checked pairs is compared with
// AllCategoryValues. With the filter active, a study passes on its first category whose name and
// value both equal a checked pair.
bool CategoriesMatch(const std::vector<TSTFCategory>& categories, const TStudySearchCriteria& c) {
    const int checked = int(c.CheckedCategoryValues.size());
    if (checked == 0 || checked == c.AllCategoryValues)
        return true;
    for (const TSTFCategory& category : categories)
        for (const auto& [name, value] : c.CheckedCategoryValues)
            if (category.Name == name && category.Value == value)
                return true;
    return false;
}

// Nodes other than study files get an empty category list, so they pass only while the filter is
// inactive.
bool SearchNodeInSTFCategories(const TVirtualNode* node, const TStudySearchCriteria& criteria) {
    const TSTFLeafInfo* study =
        node && node->Data().NodeType == ntSTFCompositeSection ? node->Data().STFLeafInfo : nullptr;
    return CategoriesMatch(study ? study->STFCategoryList : std::vector<TSTFCategory>{}, criteria);
}

// Names come in document order, then tag order; duplicates across documents are kept.
QStringList STFFileTagNames(const TSTFLeafInfo& study) {
    QStringList names;
    for (const auto& doc : study.STFDocContentList)
        for (const auto& tag : doc->STFFileTagList)
            names << tag->Name;
    return names;
}

// Uses the same count rule as CategoriesMatch, against AllFileTags; a study passes as soon as any
// one of its names is checked.
bool FileTagsMatch(const QStringList& tagNames, const TStudySearchCriteria& c) {
    const int checked = int(c.CheckedFileTags.size());
    if (checked == 0 || checked == c.AllFileTags)
        return true;
    for (const QString& name : tagNames)
        if (c.CheckedFileTags.contains(name))
            return true;
    return false;
}

bool SearchNodeInSTFFileTags(const TVirtualNode* node, const TStudySearchCriteria& criteria) {
    const TSTFLeafInfo* study =
        node && node->Data().NodeType == ntSTFCompositeSection ? node->Data().STFLeafInfo : nullptr;
    return FileTagsMatch(study ? STFFileTagNames(*study) : QStringList(), criteria);
}

bool IsStudyNodeExtension(const TVirtualNode* node) {
    if (!node || node->Data().NodeType != ntSection || !node->Data().SectionInfo ||
        node->Data().SectionInfo->TagName != QLatin1String("node-extension"))
        return false;
    // Depth-first over the subtree only.
    std::vector<const TVirtualNode*> pending(node->Children().begin(), node->Children().end());
    // An explicit stack replaces recursion; the walk returns at the first study file or study
    // document found anywhere below.
    while (!pending.empty()) {
        const TVirtualNode* n = pending.back();
        pending.pop_back();
        const TNodeType t = n->Data().NodeType;
        if (t == ntSTFLeaf || t == ntSTFCompositeSection)
            return true;
        pending.insert(pending.end(), n->Children().begin(), n->Children().end());
    }
    return false;
}

// Returns the region of the application's first sequence, lower-cased; "us" when there is no
// application, no sequence or an empty region.
QString SearchRegion(const TApplicationInfo* application) {
    if (application && application->GetSubmissionCount() > 0) {
        const QString region = application->GetSubmissionByIndex(0)->Region.toLower();
        if (!region.isEmpty())
            return region;
    }
    return QStringLiteral("us");
}
