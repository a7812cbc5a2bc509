/*
 * Turns a study-tree node into display text made of runs, each tagged with a role so the tree can
 * draw them in different colours. The node type decides which model field is shown. Leaf rows and
 * study-document rows share leafRuns, which adds the sequence tag, section attributes and
 * cross-reference mark. GetStudyNodeText joins the same runs into one string.
 */
#include "study/studytext.h"

#include "model/dmparse.h"
#include "model/regions.h"
#include "nav/display.h"
#include "nav/virtualtree.h"
#include "stf/stftypes.h"
#include "study/studydocs.h"

namespace {

void appendRun(TTextRuns& runs, const QString& text, int role) {
    // Empty text adds no run, so a missing attribute or title leaves no empty segment.
    if (!text.isEmpty())
        runs.append({text, role});
}

QString applicationText(const TNodeDisplayState& state, const TApplicationInfo& app) {
    const QString& region = app.Region;
    const QString drugs = app.DrugNames.trimmed();
    QString text;
    // The caption depends on region. US and ZA use Caption plus drug names, EU, GC and CH use the
    // folder name with drug names in angle brackets, and CA uses the folder name plus drug names.
    // Any other region starts empty and shows only the view suffix.
    if (region == Regions::US || region == Regions::ZA)
        text = app.Caption + (drugs.isEmpty() ? QString() : QLatin1Char(' ') + app.DrugNames);
    else if (region == Regions::EU || region == Regions::GC || region == Regions::CH)
        text =
            app.AppFolderName + (drugs.isEmpty() ? QString() : QStringLiteral(" <") + app.DrugNames + QLatin1Char('>'));
    else if (region == Regions::CA)
        text = app.AppFolderName + (drugs.isEmpty() ? QString() : QLatin1Char(' ') + app.DrugNames);
    // The suffix is the language text for the cumulative view or, for every other view type, the
    // current view.
    return text + QStringLiteral(" - ") +
           state.Text(state.TOCViewType == vtCumulativeView ? "ectd.cumulative.view" : "ectd.current.view");
}

QString sequenceTag(const TNodeDisplayState& state, const TLeafInfo& leaf) {
    // A leaf with no resolvable sequence shows "<>".
    return QLatin1Char('<') + SequenceNumberOfLeaf(*state.Parse, leaf) + QLatin1Char('>');
}

// Head, section attributes and cross-reference mark of a leaf row or a study-document row.
TTextRuns leafRuns(const TNodeDisplayState& state, const TItemNodeInfo& r, const TLeafInfo& leaf, QString head) {
    TTextRuns runs;
    // The sequence tag joins the head in the same plain run; only the attributes and
    // cross-reference mark get runs of their own.
    appendRun(runs, head + sequenceTag(state, leaf), trrText);
    appendRun(runs, leaf.parentSecProperties, trrSectionAttributes);
    // The record's displayText is shown as a cross-reference run only when the leaf refers to the
    // same file.
    if (leaf.referSameFile)
        appendRun(runs, r.displayText, trrCrossReference);
    return runs;
}

QString tagText(const QString& name, const QString& infoType) {
    // The default info type is shown bare. Any other gets a bracketed prefix: info type T with
    // name N reads "[T] N".
    return infoType == kStudyDocuments ? name : QLatin1Char('[') + infoType + QStringLiteral("] ") + name;
}

} // namespace

TTextRuns GetStudyTextRuns(const TNodeDisplayState& state, const TVirtualNode* node) {
    TTextRuns runs;
    if (!node)
        return runs;
    // A loading placeholder shows its temporary object's display name, or nothing when it has
    // none.
    if (node->IsLoadingPlaceholder()) {
        if (const TTempLoadingObject* o = node->Data().TempLoadingObject.get())
            appendRun(runs, o->DisplayName, trrText);
        return runs;
    }
    const TItemNodeInfo& r = node->Data();
    switch (r.NodeType) {
    case ntApplication:
        if (r.AppInfo)
            appendRun(runs, applicationText(state, *r.AppInfo), trrText);
        break;
    case ntSubmission:
        if (r.SubmInfo)
            appendRun(runs, r.SubmInfo->SequenceNumber, trrText);
        break;
    case ntSection:
        if (r.SectionInfo)
            appendRun(runs, r.SectionInfo->CompositeName, trrText);
        break;
    case ntLeaf:
        if (r.LeafInfo)
            return leafRuns(state, r, *r.LeafInfo, r.LeafInfo->title.trimmed());
        break;
    case ntSTFCompositeSection:
        if (r.STFLeafInfo)
            appendRun(runs,
                      QLatin1Char('<') + r.STFLeafInfo->STFStudyID + QStringLiteral("> ") + r.STFLeafInfo->STFTitle,
                      trrText);
        break;
    case ntSTFSection:
        // No resolved tag means the node stands for the default tag, so kStudyDocuments is shown.
        if (const TSTFFileTag* tag = StudyTagOf(r))
            appendRun(runs, tagText(tag->Name, tag->InfoType), trrText);
        else
            appendRun(runs, kStudyDocuments, trrText);
        break;
    case ntSTFLeaf: {
        const TSTFDocContent* doc = StudyDocumentOf(r);
        if (!doc)
            break;
        QString head = doc->title;
        // A blank document title falls back to the linked leaf's title.
        if (head.trimmed().isEmpty() && doc->LinkLeafInfo)
            head = doc->LinkLeafInfo->title;
        // Only the first property is checked. If it is named site-identifier, its info type, name
        // and value are appended in parentheses.
        if (!doc->STFPropertyList.empty() && doc->STFPropertyList.front()->Name == QLatin1String("site-identifier")) {
            const TSTFProperty& p = *doc->STFPropertyList.front();
            head += QStringLiteral(" ([") + p.InfoType + QStringLiteral("] ") + p.Name + QStringLiteral(": ") +
                    p.Value + QLatin1Char(')');
        }
        // A document with no linked leaf has no sequence or section attributes, so its head is the
        // only run.
        if (!doc->LinkLeafInfo) {
            appendRun(runs, head, trrText);
            break;
        }
        return leafRuns(state, r, *doc->LinkLeafInfo, head);
    }
    case ntStudySection:
        if (r.StudySection)
            appendRun(runs,
                      QLatin1Char('<') + r.StudySection->StudyID + QStringLiteral("> ") + r.StudySection->StudyTitle,
                      trrText);
        break;
    case ntCategory:
        appendRun(runs, r.CategoryNodeInfo.cgName, trrText);
        break;
    case ntCategoryDetail:
        appendRun(runs, tagText(r.CategoryNodeInfo.cgValue, r.CategoryNodeInfo.cgInfoType), trrText);
        break;
    default:
        break;
    }
    return runs;
}

QString GetStudyNodeText(const TNodeDisplayState& state, const TVirtualNode* node) {
    return JoinTextRuns(GetStudyTextRuns(state, node));
}
