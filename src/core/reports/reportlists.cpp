/*
 * Builds the data behind several report windows from the parsed application: regulatory
 * activities, studies, and sections carrying attributes. Each collection is a list of plain
 * records, turned into TListViewData rows or written as HTML or spreadsheet exports through the
 * listexport writers. The collectors walk submissions from the last index down to 0. Activities
 * are kept unique by the sequences already placed, and studies by a type-and-ID key, a later
 * sequence's entry replacing the earlier one at its position. The Find functions map a list entry
 * back to a visible node of a navigation tree, loading tree children where a search needs them.
 */
#include "reports/reportlists.h"

#include "app/langmodule.h"
#include "model/displaylookup.h"
#include "model/dmparse.h"
#include "nav/activities.h"
#include "nav/virtualtree.h"
#include "regional/admintypes.h"
#include "stf/stfreader.h"
#include "study/studyview.h"

#include <QDate>
#include <QHash>
#include <algorithm>

// ---- Regulatory activities ----

std::vector<TReguActListItem> BuildReguActList(const TApplicationInfo& app) {
    // One item per activity: placed collects every member sequence, so each later member of an
    // activity already listed is skipped. Example: 0000 and 0001 forming one activity and 0002 on
    // its own give two items.
    std::vector<TReguActListItem> items;
    QStringList placed;
    // Oldest first, so each activity is met through its lowest sequence.
    for (int i = app.GetSubmissionCount() - 1; i >= 0; --i) {
        TSubmissionInfo* s = app.GetSubmissionByIndex(i);
        if (placed.contains(s->SequenceNumber))
            continue;
        const TActivity activity = BuildActivity(app, *s);
        TReguActListItem item;
        // Everything from the last " <" on is dropped from the title; a title without it is kept
        // whole.
        const qsizetype mark = activity.Title.lastIndexOf(QStringLiteral(" <"));
        item.actTitle = mark >= 0 ? activity.Title.left(mark) : activity.Title;
        for (TSubmissionInfo* m : activity.Members) {
            item.actSequenceList << m->SequenceNumber;
            placed << m->SequenceNumber;
        }
        // The representative submission is the first member, or the sequence itself when the
        // activity has no members.
        item.actSubmInfo = activity.Members.empty() ? s : activity.Members.front();
        items.push_back(item);
    }
    return items;
}

// Returns empty for an empty date, converts a valid yyyy-MM-dd into yyyy/MM/dd and passes any
// other formatted text through unchanged.
QString ActivityDateText(const QString& submissionDate) {
    const QString formatted = getFormattedSubmissionDate(submissionDate).trimmed();
    if (formatted.isEmpty())
        return {};
    const QDate date = QDate::fromString(formatted, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : formatted;
}

TListViewData ReguActListRows(const std::vector<TReguActListItem>& items) {
    TListViewData list;
    // Column 0 has a blank header, so it is an icon column and the HTML and spreadsheet exports
    // leave it out.
    list.Columns = {QStringLiteral(" "), LangStrOr(QStringLiteral("ectd.subm.id"), QStringLiteral("Submission ID")),
                    LangStrOr(QStringLiteral("ectd.subm.type"), QStringLiteral("Submission Type")),
                    LangStrOr(QStringLiteral("ectd.subm.date"), QStringLiteral("Submission Date")),
                    LangStrOr(QStringLiteral("ectd.subm.units"), QStringLiteral("Submission Unit(s)"))};
    for (const TReguActListItem& item : items) {
        const TSubmissionInfo* s = item.actSubmInfo;
        list.Rows.push_back(
            {QString(),
             {item.actTitle, s ? s->SubmissionType : QString(), s ? ActivityDateText(s->SubmissionDate) : QString(),
              item.actSequenceList.join(QLatin1Char(','))}});
    }
    return list;
}

// ---- Studies ----

namespace {

// Decided by the leaf's section name: "m4…" is nonclinical, "m5…" clinical, anything else empty,
// which the caller skips.
QString studyTypeOf(const TLeafInfo& leaf) {
    if (leaf.SectionNodeName.startsWith(QLatin1String("m4")))
        return QStringLiteral("Nonclinical");
    if (leaf.SectionNodeName.startsWith(QLatin1String("m5")))
        return QStringLiteral("Clinical");
    return {};
}

const QString kNodeExtension = QStringLiteral("node-extension");

bool isNodeExtension(const TSectionInfo* s) { return s && s->TagName == kNodeExtension; }

// "Nonclinical" or "Clinical" for a section below Module 4 or 5, by the tag of its module section.
QString studyTypeOfSection(const TSectionInfo* s) {
    // Climbs to the top-level section, whose tag names the module.
    while (s && s->parentSectionInfo)
        s = s->parentSectionInfo;
    if (!s)
        return {};
    if (s->TagName.startsWith(QLatin1String("m4")))
        return QStringLiteral("Nonclinical");
    if (s->TagName.startsWith(QLatin1String("m5")))
        return QStringLiteral("Clinical");
    return {};
}

// Only haystack is upper-cased; needle must already be upper case, as StudyMatches prepares it.
bool containsUpper(const QString& haystack, const QString& needle) {
    return haystack.toUpper().contains(needle);
}

} // namespace

std::vector<TStudyListItem> CollectStudies(TDmParse& parse) {
    std::vector<TStudyListItem> studies;
    QHash<QString, size_t> byKey;
    const TApplicationInfo& app = *parse.ApplicationInfo;
    // An existing key overwrites its item in place, so a study met again in a later sequence keeps
    // its first position but shows the later data.
    const auto add = [&](const QString& key, TStudyListItem item) {
        if (const auto it = byKey.constFind(key); it != byKey.constEnd()) {
            studies[*it] = std::move(item);
        } else {
            byKey.insert(key, studies.size());
            studies.push_back(std::move(item));
        }
    };
    // The study view shows the sponsor's section extensions of Modules 4 and 5 as studies too.
    const bool withExtensions = RegionShowsNodeExtensionStudies(app.Region);
    for (int i = app.GetSubmissionCount() - 1; i >= 0; --i) {
        const TSubmissionInfo* s = app.GetSubmissionByIndex(i);
        for (const auto& record : s->ItemNodeInfoList) {
            TLeafInfo* leaf = record->NodeType == ntLeaf ? record->LeafInfo : nullptr;
            // Only leaf records count, and a leaf whose operation is "delete" in any case or
            // spacing is skipped.
            if (!leaf || leaf->operation.trimmed().toLower() == QLatin1String("delete"))
                continue;
            if (withExtensions) {
                // Listed through the documents they hold: an extension without any is not shown.
                for (const TItemNodeInfo* up = record->ParentItemNodeInfo; up; up = up->ParentItemNodeInfo) {
                    const TSectionInfo* section = up->NodeType == ntSection ? up->SectionInfo : nullptr;
                    if (!isNodeExtension(section))
                        continue;
                    const QString type = studyTypeOfSection(section);
                    if (type.isEmpty())
                        continue;
                    const QString title = section->CompositeName.trimmed();
                    // StudyID set to kNodeExtension marks the entry so FindStudyListNode looks for
                    // a section instead of a study node.
                    TStudyListItem item{kNodeExtension, title, type, {}, {}, nullptr};
                    add(type + QLatin1Char('\n') + kNodeExtension + QLatin1Char('\n') + title, std::move(item));
                }
            }
            if (!IsSTFLeaf(leaf))
                continue;
            const QString type = studyTypeOf(*leaf);
            if (type.isEmpty())
                continue;
            // A leaf whose study tagging file does not parse is left out of the list.
            std::unique_ptr<TSTFLeafInfo> stf = parse.ParseSTFLeafInfo(leaf->url, true);
            if (!stf)
                continue;
            TStudyListItem item{stf->STFStudyID, stf->STFTitle, type, stf->STFCategoryList, leaf->url, leaf};
            // Keyed by type plus study ID, or the file URL when the ID is empty, so ID-less
            // studies in different files stay apart.
            const QString key = type + QLatin1Char('\n') + (item.StudyID.isEmpty() ? item.FileName : item.StudyID);
            add(key, std::move(item));
        }
    }
    return studies;
}

bool StudyMatches(const TStudyListItem& study, bool nonclinical, bool clinical, const QString& text) {
    // Any type other than "Clinical" is filtered by the nonclinical flag.
    const bool isClinical = study.StudyType == QLatin1String("Clinical");
    if (isClinical ? !clinical : !nonclinical)
        return false;
    const QString needle = text.trimmed().toUpper();
    // An empty or blank search text lets every study through that passed the type filter.
    if (needle.isEmpty())
        return true;
    if (containsUpper(study.StudyID, needle) || containsUpper(study.StudyTitle, needle))
        return true;
    // Besides ID and title, a study matches when any category name, info type or value contains
    // the text.
    return std::any_of(study.Categories.begin(), study.Categories.end(), [&](const TSTFCategory& c) {
        return containsUpper(c.Name, needle) || containsUpper(c.InfoType, needle) || containsUpper(c.Value, needle);
    });
}

TListViewData StudyListRows(const std::vector<const TStudyListItem*>& studies, const QString& idHeader) {
    TListViewData list;
    list.Columns = {QStringLiteral(" "), LangStrOr(QStringLiteral("ectd.study.type"), QStringLiteral("Study Type")),
                    idHeader.isEmpty() ? LangStrOr(QStringLiteral("ectd.study.id"), QStringLiteral("Study ID"))
                                       : idHeader,
                    LangStrOr(QStringLiteral("ectd.title"), QStringLiteral("Title"))};
    for (const TStudyListItem* study : studies)
        list.Rows.push_back({study->StudyType == QLatin1String("Clinical") ? QStringLiteral("1") : QStringLiteral("0"),
                             {study->StudyType, study->StudyID, study->StudyTitle}});
    return list;
}

TVirtualNode* FindStudyListNode(const TVirtualTree& outline, const TStudyListItem& study) {
    // Extension entries are found by their trimmed section title; the first visible matching
    // section node wins.
    if (study.StudyID == kNodeExtension) {
        for (TVirtualNode* n : outline.Nodes()) {
            const TSectionInfo* section = n->Data().NodeType == ntSection ? n->Data().SectionInfo : nullptr;
            if (isNodeExtension(section) && n->IsVisible() && section->CompositeName.trimmed() == study.StudyTitle)
                return n;
        }
        return nullptr;
    }
    // Prefers a visible study node that holds the same leaf or file; otherwise the first visible
    // node with the same ID, or null when none exists.
    TVirtualNode* sameId = nullptr;
    for (TVirtualNode* n : outline.Nodes()) {
        const TSTFLeafInfo* stf = n->Data().NodeType == ntSTFCompositeSection ? n->Data().STFLeafInfo : nullptr;
        // A hidden study node cannot be shown to the user.
        if (!stf || stf->STFStudyID != study.StudyID || !n->IsVisible())
            continue;
        const bool sameFile = (study.Leaf && std::find(stf->STFLeafInfoList.begin(), stf->STFLeafInfoList.end(),
                                                       study.Leaf) != stf->STFLeafInfoList.end()) ||
                              (!study.FileName.isEmpty() && stf->STFFileName == study.FileName);
        if (sameFile)
            return n;
        if (!sameId)
            sameId = n;
    }
    return sameId;
}

// Rows print only their sub-items and no cell becomes a link, so the caption column is left out;
// this matches the header when column 0 is an icon column, as StudyListRows builds it.
bool ExportStudyListToHtml(const QString& fileName, const TListViewData& list, const QString& caption, QString* error) {
    QStringList lines = {
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<title>"),
        HtmlText(caption),
        QStringLiteral("</title>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"1\">"),
        QStringLiteral("<tr>"),
        QStringLiteral("<td align=\"right\"><b>") +
            HtmlText(LangStrOr(QStringLiteral("ectd.application.number"), QStringLiteral("Application Number"))) +
            QStringLiteral(": </b></td>"),
        QStringLiteral("<td colspan=\"%1\">").arg(list.Columns.size() - 1) + HtmlText(caption) +
            QStringLiteral("</td>"),
        QStringLiteral("</tr>"),
        QStringLiteral("<tr>")};
    for (int c = 0; c < list.Columns.size(); ++c)
        if (!list.IsIconColumn(c))
            lines << QStringLiteral("<td><b>") + HtmlText(list.Columns.at(c)) + QStringLiteral("</b></td>");
    lines << QStringLiteral("</tr>");
    for (const TListViewData::TRow& row : list.Rows) {
        lines << QStringLiteral("<tr>");
        for (const QString& cell : row.SubItems)
            lines << QStringLiteral("<td>") + (cell.trimmed().isEmpty() ? QStringLiteral("&nbsp;") : HtmlText(cell)) +
                         QStringLiteral("</td>");
        lines << QStringLiteral("</tr>");
    }
    lines << QStringLiteral("</table>") << QStringLiteral("</body>") << QStringLiteral("</html>");
    return WriteExportLines(fileName, lines, error);
}

// ---- Section attributes ----

namespace {

// Depth-first in document order: only sections with attributes are collected, but every section's
// children are searched; a child that is not a section is skipped with its subtree.
void collectSections(const std::vector<TChildeCTDObj>& children, std::vector<const TSectionInfo*>& out) {
    for (const TChildeCTDObj& child : children) {
        const TSectionInfo* section = child.Section();
        if (!section)
            continue;
        if (!section->PropertyValueObjectList.empty())
            out.push_back(section);
        collectSections(section->ChildECTDsList, out);
    }
}

} // namespace

std::vector<const TSectionInfo*> CollectAttributeSections(const TApplicationInfo& app) {
    std::vector<const TSectionInfo*> sections;
    // Submissions are visited from the last index down, so groups later appear in that order.
    for (int i = app.GetSubmissionCount() - 1; i >= 0; --i)
        collectSections(app.GetSubmissionByIndex(i)->SectionsList, sections);
    return sections;
}

// Groups by sequence number in order of first appearance, keeping each group's sections in input
// order; sections without a submission are dropped.
std::vector<TSectionAttrGroup> GroupSectionAttributes(const std::vector<const TSectionInfo*>& sections) {
    std::vector<TSectionAttrGroup> groups;
    for (const TSectionInfo* section : sections) {
        if (!section->SubmInfo)
            continue;
        const QString number = section->SubmInfo->SequenceNumber;
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const TSectionAttrGroup& g) { return g.SequenceNumber == number; });
        if (it == groups.end()) {
            groups.push_back({number, {}});
            // After push_back the earlier iterator may be invalid, so it is taken again as the new
            // last element.
            it = groups.end() - 1;
        }
        it->Sections.push_back(section);
    }
    return groups;
}

namespace {

// A section told apart from its siblings: its element name and attribute values.
QString sectionKey(const TSectionInfo& s) {
    QString key = s.TagName;
    for (const TPropertyValueObject& p : s.PropertyValueObjectList)
        key += QChar(0x1f) + p.PropertyName + QLatin1Char('=') + p.Value;
    return key;
}

TVirtualNode* findSectionBelow(TVirtualTree& tree, TVirtualNode* parent, const TSubmissionInfo* sequence,
                               const QStringList& path, qsizetype depth) {
    // Section nodes must match the key at depth and advance it; submission nodes of other
    // sequences and study nodes are skipped; other nodes are searched at the same depth.
    for (TVirtualNode* n = parent->FirstChild(); n; n = n->NextSibling()) {
        const TItemNodeInfo& r = n->Data();
        qsizetype next = depth;
        if (r.NodeType == ntSection) {
            if (!r.SectionInfo || depth >= path.size() || sectionKey(*r.SectionInfo) != path.at(depth))
                continue;
            if (depth + 1 == path.size())
                return n;
            next = depth + 1;
        } else if ((r.NodeType == ntSubmission && r.SubmInfo != sequence) || r.NodeType == ntSTFCompositeSection) {
            continue;
        }
        // Children not yet loaded are built here, so a search can fill parts of the tree the user
        // never opened.
        if (n->HasUnloadedChildren())
            tree.InitChildren(n);
        if (TVirtualNode* found = findSectionBelow(tree, n, sequence, path, next))
            return found;
    }
    return nullptr;
}

} // namespace

TVirtualNode* FindSequenceSectionNode(TVirtualTree& tree, const TSectionInfo* section) {
    if (!section || !section->SubmInfo)
        return nullptr;
    // The tree reads its sections from the backbone anew, so they are matched by their place: the
    // chain of element names and attributes from the sequence down.
    QStringList path;
    // The path runs from the top-level section down to section itself, one key per level.
    for (const TSectionInfo* s = section; s; s = s->parentSectionInfo)
        path.prepend(sectionKey(*s));
    return findSectionBelow(tree, tree.RootNode(), section->SubmInfo, path, 0);
}

QString SectionAttrText(const TSectionInfo& section, const QString& region, bool useFriendly) {
    const QString name = useFriendly ? section.FriendlyName : section.CompositeName;
    // For region "jp" the m1 section gets a "1. " prefix before its name.
    if (region == QLatin1String("jp") && section.TagName == QLatin1String("m1"))
        return QStringLiteral("1. ") + name;
    return name;
}

QString SectionAttrExportName(const std::vector<TSectionAttrGroup>& groups, const QString& windowCaption) {
    // The first section of the first group supplies the application; without one the name is the
    // window caption alone.
    const TSubmissionInfo* s =
        groups.empty() || groups.front().Sections.empty() ? nullptr : groups.front().Sections.front()->SubmInfo;
    if (!s)
        return SafeFileNamePart(windowCaption);
    QString type = s->ApplicationType;
    // For region "tw" the application type comes from TWSubmInfo when it exists.
    if (s->Region == QLatin1String("tw") && s->TWSubmInfo)
        type = s->TWSubmInfo->ApplicationType;
    return SafeFileNamePart(type.toUpper() + QLatin1Char(' ') + s->ApplicationNumber + QLatin1Char(' ') +
                            windowCaption);
}

bool ExportSectionAttributesToHtml(const QString& fileName, const std::vector<TSectionAttrGroup>& groups,
                                   const QString& region, const QString& title, QString* error) {
    // With no groups nothing is written and false comes back with an empty error text.
    if (groups.empty()) {
        if (error)
            error->clear();
        return false;
    }
    QStringList lines = {QStringLiteral("<html>"),
                         QStringLiteral("<head>"),
                         QStringLiteral("<title>"),
                         HtmlText(title),
                         QStringLiteral("</title>"),
                         QStringLiteral("<style type=\"text/css\">"),
                         QStringLiteral("h1 {font-size: 100%;font-style:normal;}")};
    // Headings h2 to h9 indent 5 mm per level: h2 by 5 mm, h3 by 10 mm.
    for (int n = 2; n <= 9; ++n)
        lines << QStringLiteral("h%1 {text-indent: %2mm;font-size: 100%;font-style:normal;}").arg(n).arg(5 * (n - 1));
    lines << QStringLiteral("body {font-family: sans-serif;font-size: 100%;font-style:normal;}")
          << QStringLiteral("</style>") << QStringLiteral("</head>") << QStringLiteral("<body>");
    for (const TSectionAttrGroup& group : groups) {
        // Each sequence is an h2 heading and each of its sections an h3; attribute values are not
        // printed in this export.
        lines << QStringLiteral("<div><h2>") << HtmlText(group.SequenceNumber) << QStringLiteral("</h2></div>");
        for (const TSectionInfo* section : group.Sections)
            lines << QStringLiteral("<div><h3>") << HtmlText(SectionAttrText(*section, region))
                  << QStringLiteral("</h3></div>");
    }
    lines << QStringLiteral("</body>") << QStringLiteral("</html>");
    return WriteExportLines(fileName, lines, error);
}

bool ExportSectionAttributesToExcel(const QString& fileName, const std::vector<TSectionAttrGroup>& groups,
                                    const QString& region, const QString& title, QString* error) {
    // Everything goes in column A: the title, then per group its sequence number, each section's
    // friendly name and each non-empty attribute value on its own row; with no groups only the
    // title is written.
    std::vector<QStringList> cells = {{title}};
    for (const TSectionAttrGroup& group : groups) {
        cells.push_back({group.SequenceNumber});
        for (const TSectionInfo* section : group.Sections) {
            cells.push_back({SectionAttrText(*section, region, true)});
            for (const TPropertyValueObject& p : section->PropertyValueObjectList)
                if (!p.Value.isEmpty())
                    cells.push_back({p.Value});
        }
    }
    return WriteSpreadsheet(fileName, cells, error);
}
