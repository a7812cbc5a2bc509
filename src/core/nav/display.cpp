// Texts, tooltips and coloured runs of the table-of-contents and sequences trees.

#include "nav/display.h"

#include "app/config.h"
#include "docs/doctabs.h"
#include "app/langmodule.h"
#include "app/settings.h"
#include "model/displaylookup.h"
#include "model/dmparse.h"
#include "model/regions.h"
#include "nav/globalfilter.h"
#include "nav/metadatanodes.h"
#include "nav/virtualtree.h"
#include "regional/admintypes.h"
#include "regional/captions.h"
#include "stf/stftypes.h"
#include "study/studydocs.h"

namespace {

// Sections with this tag are never marked as repeats, and their table-of-contents text is their
// composite name.
const QString kNodeExtension = QStringLiteral("node-extension");

// The compare is exact and case-sensitive, while GetLeafRelativePathSuffix lowercases the
// operation first.
bool isDeleteLeaf(const TLeafInfo& leaf) {
    return leaf.operation == QLatin1String("delete");
}

// The Taiwan sequence number is used only when requested, the region is TW and Taiwan info exists.
// A leaf without a submission gives an empty number.
QString sequenceNumberOf(const TLeafInfo& target, bool taiwanNumber) {
    const TSubmissionInfo* s = target.SubmInfo;
    if (!s)
        return {};
    if (taiwanNumber && s->Region == Regions::TW && s->TWSubmInfo)
        return s->TWSubmInfo->SequenceNum;
    return s->SequenceNumber;
}

const TApplicationInfo* appOf(const TNodeDisplayState& st) {
    return st.Parse ? st.Parse->ApplicationInfo.get() : nullptr;
}

QString appRegion(const TNodeDisplayState& st) {
    const TApplicationInfo* app = appOf(st);
    return app ? app->Region : QString();
}

QString countryFilter(const TNodeDisplayState& st) {
    return st.Filter ? st.Filter->CountryFilterStr : QString();
}

// The "<Delete ...>" mark of a delete leaf and the title of the leaf it deletes. Without a target
// the mark names the modified reference (or nothing when noReference) and there is no title.
struct TDeleteMark {
    QString Mark;
    QString Title; // " " + target title, empty without a target
};

// Example with localized word W: a target in sequence 0002 titled "X" gives Mark "<W 0002>" and
// Title " X". Without a target it gives "<W>" when noReference, else "<W file>" from
// modified_file.
TDeleteMark deleteMark(const TNodeDisplayState& st, const TLeafInfo& leaf, bool taiwanNumber, bool noReference) {
    const QString word = st.Text("str.delete.standard");
    const TLeafInfo* target = st.Parse ? st.Parse->GetPreviousVersion(&leaf) : nullptr;
    if (target)
        return {QLatin1Char('<') + word + QLatin1Char(' ') + sequenceNumberOf(*target, taiwanNumber) + QLatin1Char('>'),
                QLatin1Char(' ') + target->title};
    if (noReference)
        return {QLatin1Char('<') + word + QLatin1Char('>'), QString()};
    return {QLatin1Char('<') + word + QLatin1Char(' ') + leaf.modified_file + QLatin1Char('>'), QString()};
}

// The sequence the leaf was read from, by its container file.
const TSubmissionInfo* leafSequence(const TDmParse& parse, const TLeafInfo& leaf) {
    // A leaf without a container file has no sequence, so formatLeafTitle reports Found as false.
    if (leaf.containerFile.isEmpty())
        return nullptr;
    return parse.GetSubmissionByContainerFile(leaf.containerFile);
}

// The parts of a leaf's " <sequence/date/type>" suffix, each empty when not shown.
struct TSuffixParts {
    QString Sequence;
    QString Date;
    QString Type;
    bool Any() const { return !Sequence.isEmpty() || !Date.isEmpty() || !Type.isEmpty(); }
};

struct TFormattedTitle {
    bool Found = false; // the leaf's sequence is known
    QString Head;
    TSuffixParts Parts;
    QString Text; // Head + suffix
};

QString typeTextOf(const TSettings& settings, const TSubmissionInfo& q) {
    const QString& region = q.Region;
    if (region == Regions::US || region == Regions::CA)
        return getFormatedSubmissionType(q.SubmissionType);
    if (region == Regions::TW)
        return GetTWSubmissionTypeText(settings, q);
    if (region == Regions::EU)
        return GetEUSubmissionTypeDisplay(settings, q.SubmissionType);
    if (region == Regions::JP)
        return q.SubmissionType;
    return GetFormatedSubmissionType(settings, q.SubmissionType, region);
}

// Besides the title, this writes the date and type colour texts onto info every time, but the
// sequence colour text only when the sequence is shown. A delete leaf's head is the bracketed
// upper-case delete word instead of its title.
TFormattedTitle formatLeafTitle(const TDmParse& parse, TItemNodeInfo& info, const TConfigItem& cfg,
                                const TDmLang& lang) {
    TFormattedTitle r;
    const TLeafInfo* leaf = info.LeafInfo;
    if (!leaf)
        return r;
    const TSubmissionInfo* q = leafSequence(parse, *leaf);
    if (!q)
        return r;
    r.Found = true;
    const QString type = typeTextOf(parse.UserSettings, *q);
    // Taiwan sequences take their date from the Taiwan info when it is present.
    const QString date = getFormattedSubmissionDate(q->Region == Regions::TW && q->TWSubmInfo ? q->TWSubmInfo->SubmDate
                                                                                              : q->SubmissionDate);
    r.Head = isDeleteLeaf(*leaf)
                 ? QLatin1Char('[') + lang.GetCommonStr(QStringLiteral("str.delete.Upper")) + QLatin1Char(']')
                 : leaf->title;
    info.colorSDateText = date;
    info.colorSTypeText = type;

    // Example: only sequence 0001 and type T shown gives " <0001/T>". Only date D and type T gives
    // " </D/T>", repaired to " <D/T>" below.
    QString suffix = QStringLiteral(" <");
    if (cfg.ShowSequence && !q->SequenceNumber.trimmed().isEmpty()) {
        suffix += q->SequenceNumber;
        info.colorSequenceText = q->SequenceNumber;
        r.Parts.Sequence = q->SequenceNumber;
    }
    if (cfg.ShowSubmissionDate && !date.trimmed().isEmpty()) {
        suffix += QLatin1Char('/') + date;
        r.Parts.Date = date;
    }
    if (cfg.ShowSubmissionType && !type.trimmed().isEmpty()) {
        suffix += QLatin1Char('/') + type;
        r.Parts.Type = type;
    }
    suffix += QLatin1Char('>');
    // Nothing shown leaves " <>"; without the sequence the first part would open with a slash.
    suffix.replace(QLatin1String(" <>"), QString());
    suffix.replace(QLatin1String("</"), QLatin1String("<"));
    r.Text = r.Head + suffix;
    return r;
}

// The runs match the suffix text: a slash appears only between shown parts, and each part has its
// own role.
void appendSuffixRuns(TTextRuns& runs, const TSuffixParts& p) {
    if (!p.Any())
        return;
    runs.append({QStringLiteral(" <"), trrText});
    bool first = true;
    auto part = [&](const QString& text, int role) {
        if (text.isEmpty())
            return;
        if (!first)
            runs.append({QStringLiteral("/"), trrText});
        runs.append({text, role});
        first = false;
    };
    part(p.Sequence, trrSequence);
    part(p.Date, trrDate);
    part(p.Type, trrType);
    runs.append({QStringLiteral(">"), trrText});
}

void appendRun(TTextRuns& runs, const QString& text, int role) {
    if (!text.isEmpty())
        runs.append({text, role});
}

TSTFDocContent* docContentOf(const TItemNodeInfo& r) {
    return StudyDocContentOf(r);
}

// TOCHint and SVHint build tooltips; the other two build row texts.
enum class TTreeKind { TOC, TOCHint, SV, SVHint };

// ---- leaves ----

// Runs of a leaf row; their join is the row's text.
TTextRuns leafRuns(const TNodeDisplayState& st, TVirtualNode* node, TTreeKind kind) {
    // LeafInfo must be non-null; both callers check it before calling.
    TTextRuns runs;
    TItemNodeInfo& r = node->Data();
    const TLeafInfo& leaf = *r.LeafInfo;
    const bool del = isDeleteLeaf(leaf);
    const QString crossRef = leaf.referSameFile ? r.displayText : QString();

    // Leaves under the current or cumulative view node get the sequence suffix; leaves elsewhere
    // take the plainer branch below.
    if ((kind == TTreeKind::TOC || kind == TTreeKind::TOCHint) && IsUnderViewRoot(node)) {
        const TFormattedTitle f = formatLeafTitle(*st.Parse, r, st.Cfg(), st.Language());
        // In the cumulative view a delete leaf shows the deleted target. Its tooltip uses the
        // plain number and a bare mark when there is no target, and adds no suffix.
        if (del && st.TOCViewType == vtCumulativeView) {
            if (kind == TTreeKind::TOCHint) {
                const TDeleteMark m = deleteMark(st, leaf, false, true);
                appendRun(runs, m.Mark, trrDeleteMark);
                appendRun(runs, m.Title, trrText);
            } else {
                const TDeleteMark m = deleteMark(st, leaf, true, false);
                appendRun(runs, m.Mark, trrDeleteMark);
                appendRun(runs, m.Title, trrText);
                appendSuffixRuns(runs, f.Parts);
            }
        } else if (f.Found) {
            appendRun(runs, f.Head, del ? trrDeleteMark : trrText);
            appendSuffixRuns(runs, f.Parts);
        }
        appendRun(runs, leaf.parentSecProperties, trrSectionAttributes);
        appendRun(runs, crossRef, trrCrossReference);
        return runs;
    }

    const bool sequencesTree = kind == TTreeKind::SV || kind == TTreeKind::SVHint;
    if (del) {
        // The tooltip of the sequences tree names the plain sequence number, also for Taiwan.
        const TDeleteMark m = deleteMark(st, leaf, kind != TTreeKind::SVHint, false);
        appendRun(runs, m.Mark, trrDeleteMark);
        appendRun(runs, m.Title, trrText);
        if (!sequencesTree)
            appendRun(runs, crossRef, trrCrossReference);
        return runs;
    }
    // Only here is the title trimmed; the view-root branch shows the head untrimmed.
    appendRun(runs, leaf.title.trimmed(), trrText);
    if (sequencesTree)
        appendRun(runs, leaf.parentSecProperties, trrSectionAttributes);
    appendRun(runs, crossRef, trrCrossReference);
    if (sequencesTree)
        appendRun(runs, GetLeafRelativePathSuffix(leaf), trrRelativePath);
    return runs;
}

// ---- other kinds ----

QString applicationText(const TNodeDisplayState& st, TVirtualNode* node, bool hint) {
    // The node's own application wins over the parse's application.
    const TApplicationInfo* app = node->Data().AppInfo ? node->Data().AppInfo : appOf(st);
    if (!app)
        return {};
    const QString& region = app->Region;
    const QString drugs = app->DrugNames.trimmed().isEmpty() ? QString() : QLatin1Char(' ') + app->DrugNames;
    const QString countries = countryFilter(st);
    const QString withCountries = countries.isEmpty()
                                      ? app->AppFolderName
                                      : app->AppFolderName + QStringLiteral(" <") + countries + QLatin1Char('>');
    // Tooltips: ZA and GC get none, and CA omits the drug names that its row text shows.
    if (hint) {
        if (region == Regions::US || region == Regions::TW)
            return app->Caption + drugs;
        if (region == Regions::EU || region == Regions::CH)
            return withCountries;
        if (region == Regions::CA)
            return app->AppFolderName;
        if (region == Regions::JP)
            return app->Caption;
        return {};
    }
    QString text;
    if (region == Regions::US || region == Regions::TW || region == Regions::ZA)
        text = app->Caption + drugs;
    else if (region == Regions::EU || region == Regions::CH || region == Regions::GC)
        text = withCountries;
    else if (region == Regions::CA)
        text = app->AppFolderName + drugs;
    else if (region == Regions::JP)
        text = app->Caption;
    // Only row text is stored, on the state and the node; tooltips return before this.
    st.AppDisplayInfo = text;
    node->Data().nodeDisplayStr = text;
    return text;
}

QString sectionText(const TNodeDisplayState& st, TVirtualNode* node, TTreeKind kind) {
    TSectionInfo* s = node->Data().SectionInfo;
    if (!s)
        return {};
    const QString region = appRegion(st);
    // Japan: "m1" is prefixed "1. ". Only table-of-contents rows prefix other m1 tags with "[tag]
    // ", because nodeText sends Japanese tooltips through the sequences-tree branch.
    if (region == Regions::JP) {
        if (s->TagName == QLatin1String("m1"))
            return QStringLiteral("1. ") + s->CompositeName;
        if (kind == TTreeKind::TOC && s->TagName.startsWith(QLatin1String("m1")))
            return QLatin1Char('[') + s->TagName + QStringLiteral("] ") + s->CompositeName;
        return s->CompositeName;
    }
    const bool toc = kind == TTreeKind::TOC || kind == TTreeKind::TOCHint;
    // Switzerland and nodes outside the view root keep their composite name. Otherwise the title
    // is looked up with the section's own sequence region and current names, which may rewrite the
    // section's tag.
    if (toc && region != Regions::CH && IsUnderViewRoot(node)) {
        if (s->TagName == kNodeExtension)
            return s->CompositeName;
        const QString sectionRegion = s->SubmInfo && !s->SubmInfo->Region.isEmpty() ? s->SubmInfo->Region : region;
        return st.Parse->TitleLists.GetTitleFromTitleList(*s, sectionRegion, true);
    }
    return s->CompositeName;
}

QString metadataText(const TNodeDisplayState& st, const TItemNodeInfo& r) {
    const TMetaDataInfo* m = r.MetaDataInfo;
    if (!m)
        return {};
    // The rules below know the labels as the label files write them; the tree shows them worded.
    const QString label = MetadataLabel(*m);
    // The metadata root shows its label alone.
    if (r.NodeType == ntMetadataRoot)
        return label;
    const TSettings& settings = st.Parse->UserSettings;
    const QString& e = m->Element;
    const QString colon = QStringLiteral(": ");
    if (m->ElementKey == QLatin1String("str.envelope") || e == QLatin1String("Envelope"))
        return m->Value.isEmpty() ? label : label + colon + GetDestinationDisplay(settings, m->Value);
    if (e == QLatin1String("Submission Type")) {
        const TApplicationInfo* app = appOf(st);
        QString region = app ? app->Region : QString();
        // With no application open, the region of the parse's submission is used, when there is
        // one.
        if (!st.IsApplicationOpen() && st.Parse->SubmissionInfo)
            region = st.Parse->SubmissionInfo->Region;
        return label + colon + GetFormatedSubmissionType(settings, m->Value, region);
    }
    if (e == QLatin1String("Language"))
        return m->Value.isEmpty() ? label : label + colon + GetLanguageDisplay(settings, m->Value);
    if (e == QLatin1String("Procedure Type"))
        return m->Value.isEmpty() ? label : label + colon + GetProcedureTypeDisplay(settings, m->Value);
    // Example: label L and DisplayText "Application Type: X" give "L: X", because the element-name
    // prefix is swapped for the label.
    if (e == QLatin1String("Application Type"))
        return label == e ? m->DisplayText : label + m->DisplayText.mid(e.size());
    // Every element not matched above is shown through the application-type lookup.
    return m->Value.isEmpty() ? label : label + colon + GetApplicationTypeDisplay(settings, m->Value);
}

QString stfSectionText(const TItemNodeInfo& r, bool sequencesTree) {
    const TSTFDocContent* doc = docContentOf(r);
    if (!doc)
        return {};
    const std::vector<std::unique_ptr<TSTFFileTag>>* tags = &doc->STFFileTagList;
    // In the sequences tree a block without tags borrows its parent block's tags. With neither,
    // the text is kStudyDocuments.
    if (sequencesTree && tags->empty()) {
        if (!doc->ParentContentBlock || doc->ParentContentBlock->STFFileTagList.empty())
            return kStudyDocuments;
        tags = &doc->ParentContentBlock->STFFileTagList;
    }
    // An index outside the chosen tag list gives empty text.
    if (r.STFFileTagIndex < 0 || r.STFFileTagIndex >= int(tags->size()))
        return {};
    const TSTFFileTag& tag = *(*tags)[size_t(r.STFFileTagIndex)];
    if (tag.InfoType == kStudyDocuments)
        return tag.Name;
    return QLatin1Char('[') + tag.InfoType + QStringLiteral("] ") + tag.Name;
}

QString stfLeafText(const TItemNodeInfo& r) {
    const TSTFDocContent* doc = docContentOf(r);
    if (!doc)
        return {};
    QString text = doc->title;
    // A blank title falls back to the linked leaf's title.
    if (text.trimmed().isEmpty() && doc->LinkLeafInfo)
        text = doc->LinkLeafInfo->title;
    // Only the first property is shown, and only when it is a site-identifier.
    if (!doc->STFPropertyList.empty() && doc->STFPropertyList.front()->Name == QLatin1String("site-identifier")) {
        const TSTFProperty& p = *doc->STFPropertyList.front();
        text += QStringLiteral(" ([") + p.InfoType + QStringLiteral("] ") + p.Name + QStringLiteral(": ") + p.Value +
                QLatin1Char(')');
    }
    if (doc->LinkLeafInfo)
        text += GetLeafRelativePathSuffix(*doc->LinkLeafInfo);
    return text;
}

QString nodeText(const TNodeDisplayState& st, TVirtualNode* node, TTreeKind kind) {
    if (!node || !st.Parse)
        return {};
    TItemNodeInfo& r = node->Data();
    const bool hint = kind == TTreeKind::TOCHint || kind == TTreeKind::SVHint;
    switch (r.NodeType) {
    case ntApplication:
        return applicationText(st, node, kind == TTreeKind::TOCHint);
    case ntCurrent:
        // The current node reads "current view" in the current view. It reads "cumulative view" in
        // the cumulative view or in any table-of-contents tooltip, and is empty otherwise.
        if (st.TOCViewType == vtCurrentView)
            return st.Text("ectd.current.view");
        if (st.TOCViewType == vtCumulativeView || kind == TTreeKind::TOCHint)
            return st.Text("ectd.cumulative.view");
        return {};
    case ntSubmission: {
        if (!r.SubmInfo)
            return {};
        // Row text is stored on the node; tooltips leave it untouched.
        const QString caption = GetFormatSubmissionCaption(st.Parse->UserSettings, *r.SubmInfo);
        if (!hint)
            r.nodeDisplayStr = caption;
        return caption;
    }
    case ntSection:
        // The tooltip of a Japanese section follows the sequences tree.
        return sectionText(st, node, kind == TTreeKind::TOCHint && appRegion(st) == Regions::JP ? TTreeKind::SV : kind);
    case ntLeaf:
        // The text is the join of the same runs nodeRuns draws, so the text and its coloured runs
        // always agree.
        return r.LeafInfo ? JoinTextRuns(leafRuns(st, node, kind)) : QString();
    case ntTempLoading:
        return r.TempLoadingObject ? r.TempLoadingObject->DisplayName : QString();
    case ntSTFCompositeSection:
        return r.STFLeafInfo
                   ? QLatin1Char('<') + r.STFLeafInfo->STFStudyID + QStringLiteral("> ") + r.STFLeafInfo->STFTitle
                   : QString();
    case ntSTFSection:
        return stfSectionText(r, kind == TTreeKind::SV || kind == TTreeKind::SVHint);
    case ntSTFLeaf:
        return stfLeafText(r);
    case ntStudySection:
        return r.StudySection ? r.StudySection->StudyID + QStringLiteral(": ") + r.StudySection->StudyTitle : QString();
    case ntMetaData:
    case ntMetadataRoot:
        return metadataText(st, r);
    default:
        return {};
    }
}

// Marks a section and its next sibling when both repeat one tag.
bool markRepeatSection(TVirtualNode* node) {
    // Flags are only ever set, never cleared. A section's own flag may already have been set while
    // its previous sibling was drawn, so the last section of a run is still reported.
    TItemNodeInfo& r = node->Data();
    if (r.NodeType != ntSection || !r.SectionInfo)
        return false;
    TVirtualNode* next = node->NextSibling();
    if (next && next->Data().NodeType == ntSection && next->Data().SectionInfo &&
        r.SectionInfo->TagName != kNodeExtension && r.SectionInfo->TagName == next->Data().SectionInfo->TagName) {
        r.isRepeatSection = true;
        next->Data().isRepeatSection = true;
    }
    return r.isRepeatSection;
}

TTextRuns nodeRuns(const TNodeDisplayState& st, TVirtualNode* node, TTreeKind kind) {
    TTextRuns runs;
    if (!node || !st.Parse)
        return runs;
    TItemNodeInfo& r = node->Data();
    if (r.NodeType == ntLeaf && r.LeafInfo)
        return leafRuns(st, node, kind);
    const QString text = nodeText(st, node, kind);
    const QString label = r.NodeType == ntMetaData && r.MetaDataInfo ? MetadataLabel(*r.MetaDataInfo) : QString();
    // The metadata label gets its own colour and the rest is plain, but only when the text starts
    // with the label.
    if (!label.isEmpty() && text.startsWith(label)) {
        runs.append({label, trrMetadataElement});
        appendRun(runs, text.mid(label.size()), trrText);
        return runs;
    }
    if (r.NodeType == ntSection && markRepeatSection(node)) {
        appendRun(runs, text, trrRepeatSection);
        return runs;
    }
    appendRun(runs, text, trrText);
    return runs;
}

} // namespace

// ---- state ----

const TConfigItem& TNodeDisplayState::Cfg() const {
    // A state without a configuration uses one shared default-constructed configuration.
    static const TConfigItem defaults;
    return Config ? *Config : defaults;
}

const TDmLang& TNodeDisplayState::Language() const {
    return Lang ? *Lang : DmLang();
}

QString TNodeDisplayState::Text(const char* key) const {
    return Language().GetCommonStr(QLatin1String(key));
}

bool TNodeDisplayState::IsApplicationOpen() const {
    return Parse && Parse->BackboneInfoManager.BackboneType == btApplication;
}

// ---- public ----

bool IsUnderViewRoot(const TVirtualNode* node) {
    // The walk starts at the parent, so the view node itself is not under the view root.
    for (const TVirtualNode* p = node ? node->Parent() : nullptr; p; p = p->Parent())
        if (p->Data().NodeType == ntCurrent)
            return true;
    return false;
}

QString GetFormattedLeafTitle(const TDmParse& parse, TItemNodeInfo& info, const TConfigItem& config,
                              const TDmLang& lang) {
    return formatLeafTitle(parse, info, config, lang).Text;
}

QString GetLeafRelativePathSuffix(const TLeafInfo& leaf) {
    // A delete leaf gets no path suffix in any letter case, and neither does a leaf with a blank
    // relative URL. Otherwise the suffix reads " <relative>".
    if (leaf.operation.toLower() == QLatin1String("delete"))
        return {};
    const QString relative = UrlRelativeToSequence(leaf);
    if (relative.trimmed().isEmpty())
        return {};
    return QStringLiteral(" <") + relative + QLatin1Char('>');
}

QString GetTOCNodeText(const TNodeDisplayState& state, TVirtualNode* node) {
    return nodeText(state, node, TTreeKind::TOC);
}

QString GetSVNodeText(const TNodeDisplayState& state, TVirtualNode* node) {
    return nodeText(state, node, TTreeKind::SV);
}

QString GetTOCNodeHint(const TNodeDisplayState& state, TVirtualNode* node) {
    // While the hierarchy is being built, table-of-contents tooltips are empty; sequences-tree
    // tooltips are not affected.
    if (state.IsBuildingHierarchical)
        return {};
    return nodeText(state, node, TTreeKind::TOCHint);
}

QString GetSVNodeHint(const TNodeDisplayState& state, TVirtualNode* node) {
    return nodeText(state, node, TTreeKind::SVHint);
}

TTextRuns GetTOCTextRuns(const TNodeDisplayState& state, TVirtualNode* node) {
    return nodeRuns(state, node, TTreeKind::TOC);
}

TTextRuns GetSVTextRuns(const TNodeDisplayState& state, TVirtualNode* node) {
    return nodeRuns(state, node, TTreeKind::SV);
}
