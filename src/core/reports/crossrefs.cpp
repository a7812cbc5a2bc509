/*
 * Finds leaves that share a document file with a leaf of another sequence or another ID, and turns
 * that list into row marks, a tree of its own and report rows. BuildReferrencedFileList reads only
 * the model and can be stopped through a flag. MarkCrossReferences and MarkReferencedFiles write
 * into the rows of an existing tree. BuildReferencedFilesTree rebuilds a tree grouped by file,
 * sequence and sections, and GetReferencedNodeText and ReferencedFilesListRows read that tree
 * back. GetLeafRelativePath supplies the shared path text used both by the notes and by the file
 * nodes.
 */
#include "reports/crossrefs.h"

#include "app/langmodule.h"
#include "model/dmparse.h"
#include "model/regions.h"
#include "nav/display.h"
#include "nav/virtualtree.h"
#include "regional/admintypes.h"
#include "regional/captions.h"
#include "stf/stftypes.h"
#include "study/studydocs.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

// Empty for a leaf without a sequence, so all such leaves compare as one sequence.
QString sequenceOf(const TLeafInfo& leaf) {
    return leaf.SubmInfo ? leaf.SubmInfo->SequenceNumber : QString();
}

// Leaves of the sequences to look at, oldest sequence first, each in reading order.
std::vector<TLeafInfo*> applicationLeaves(const TDmParse& parse) {
    std::vector<TLeafInfo*> leaves;
    const TApplicationInfo& app = *parse.ApplicationInfo;
    std::vector<const TSubmissionInfo*> sequences;
    // A single opened sequence is searched alone; otherwise the submissions are walked from the
    // highest index down. Leaves without a url are dropped because they share no file.
    if (parse.BackboneInfoManager.BackboneType == btSubmission && parse.SubmissionInfo)
        sequences.push_back(parse.SubmissionInfo);
    else
        for (int i = app.GetSubmissionCount() - 1; i >= 0; --i)
            sequences.push_back(app.GetSubmissionByIndex(i));
    for (const TSubmissionInfo* s : sequences)
        for (const auto& rec : s->ItemNodeInfoList)
            if (rec->NodeType == ntLeaf && rec->LeafInfo && !rec->LeafInfo->url.isEmpty())
                leaves.push_back(rec->LeafInfo);
    return leaves;
}

// A leaf never differs from itself, so an asked leaf is listed only when another asked leaf of its
// file differs from it.
bool differ(const TLeafInfo& a, const TLeafInfo& b) {
    return sequenceOf(a) != sequenceOf(b) || a.ID != b.ID;
}

QString text(const TDmLang& lang, const char* key) {
    return lang.GetCommonStr(QLatin1String(key));
}

} // namespace

QString GetLeafRelativePath(const TLeafInfo& leaf) {
    if (leaf.url.isEmpty())
        return {};
    const TSubmissionInfo* s = leaf.SubmInfo;
    QString root = s && s->BackboneInfo ? s->BackboneInfo->BackboneRootUrl : QString();
    if (root.isEmpty())
        return leaf.url;
    // The backslashes become slashes and a trailing slash is added, so the prefix test matches
    // whole folder names. Example: "C:\app\0001" becomes "C:/app/0001/", and
    // "C:/app/0001/m1/us/cover.pdf" gives "m1/us/cover.pdf".
    root.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    if (leaf.url.startsWith(root))
        return leaf.url.mid(root.size());
    // A file of a sibling sequence folder: cut the application folder and that folder's name.
    const QString appFolder = root.left(root.lastIndexOf(QLatin1Char('/'), -2) + 1);
    // With the root "C:/app/0001/", the search from the second-to-last character finds the slash
    // before "0001", so appFolder is "C:/app/". The url "C:/app/0000/m2/x.pdf" then loses
    // "C:/app/0000/" and gives "m2/x.pdf".
    if (!appFolder.isEmpty() && leaf.url.startsWith(appFolder)) {
        const qsizetype slash = leaf.url.indexOf(QLatin1Char('/'), appFolder.size());
        if (slash > 0)
            return leaf.url.mid(slash + 1);
    }
    // Any other url is returned whole.
    return leaf.url;
}

std::vector<TLeafInfo*> BuildReferrencedFileList(const TDmParse& parse, const TItemNodeInfo* record,
                                                 const std::atomic<bool>* stop) {
    std::vector<TLeafInfo*> result;
    if (parse.BackboneInfoManager.BackboneType == btNeeS)
        return result;
    const std::vector<TLeafInfo*> all = applicationLeaves(parse);

    std::vector<const TLeafInfo*> asked;
    // Any other record type, or a leaf or sequence record without its info, leaves asked empty and
    // so gives an empty result.
    if (record && record->NodeType == ntLeaf && record->LeafInfo) {
        asked.push_back(record->LeafInfo);
    } else if (record && record->NodeType == ntSubmission && record->SubmInfo) {
        for (const auto& rec : record->SubmInfo->ItemNodeInfoList)
            if (rec->NodeType == ntLeaf && rec->LeafInfo && !rec->LeafInfo->url.isEmpty())
                asked.push_back(rec->LeafInfo);
    } else if (!record) {
        asked.assign(all.begin(), all.end());
    }
    // A leaf is listed when some asked leaf shares its file and differs from it in sequence or ID.
    // Per file it is enough to know one asked leaf and whether another asked leaf differs from
    // that one: then every leaf of the file differs from one of them. So one pass over the asked
    // leaves and one over the application's, however many leaves share a file.
    struct TAskedFile {
        const TLeafInfo* First = nullptr;
        bool Mixed = false;
    };
    QHash<QString, TAskedFile> files;
    files.reserve(qsizetype(asked.size()));
    // Example: if leaves A (sequence 0001, ID x) and B (0002, x) are both asked for one file,
    // Mixed is set and every leaf of that file is listed, A and B included. If only A is asked, A
    // itself is not listed, but the file's other leaves are.
    for (const TLeafInfo* a : asked) {
        TAskedFile& f = files[a->url];
        if (!f.First)
            f.First = a;
        else if (!f.Mixed && differ(*f.First, *a))
            f.Mixed = true;
    }
    // Each file's leaves in reading order.
    size_t seen = 0;
    for (TLeafInfo* l : all) {
        // The flag is read only when the counter's low 12 bits wrap to zero, which is once every
        // 4096 leaves. A stop returns an empty list, never a partial one.
        if (stop && (++seen & 0xfff) == 0 && stop->load(std::memory_order_relaxed))
            return {};
        const auto it = files.constFind(l->url);
        if (it != files.cend() && (it->Mixed || differ(*it->First, *l)))
            result.push_back(l);
    }
    return result;
}

int MarkCrossReferences(TVirtualTree& tree, const std::vector<TLeafInfo*>& list, const QString& region,
                        const TDmLang& lang) {
    if (list.empty())
        return 0;
    const bool jp = region == Regions::JP;
    // Both kinds of key live in one hash, and a newline separates the sequence from the ID or
    // reference.
    const auto idKey = [](const QString& seq, const QString& id) -> QString { return seq + QLatin1Char('\n') + id; };
    const auto hrefKey = [](const QString& seq, const QString& href) -> QString {
        return seq + QStringLiteral("\nhref:") + href;
    };
    // The first row of each leaf in tree order.
    QHash<QString, TVirtualNode*> rows;
    for (TVirtualNode* n : tree.Nodes()) {
        const TItemNodeInfo& r = n->Data();
        const TLeafInfo* leaf = r.NodeType == ntLeaf ? r.LeafInfo : nullptr;
        // A row that is not a leaf stands for the leaf its study document links, if it has one.
        if (!leaf)
            if (const TSTFDocContent* doc = StudyDocumentOf(r))
                leaf = doc->LinkLeafInfo;
        if (!leaf)
            continue;
        const QString key = idKey(sequenceOf(*leaf), leaf->ID);
        // Only the first row found for a key is kept, which is the first in tree order.
        if (!rows.contains(key))
            rows.insert(key, n);
        // Japanese leaf rows are also indexed by reference, for the Module 1 lookup below;
        // study-document rows are not.
        if (jp && r.NodeType == ntLeaf) {
            const QString byHref = hrefKey(sequenceOf(*leaf), leaf->xlink_href);
            if (!rows.contains(byHref))
                rows.insert(byHref, n);
        }
    }
    const QString label = text(lang, "str.cross.reference");
    int marked = 0;
    for (const TLeafInfo* listedLeaf : list) {
        // A Japanese leaf whose url contains "/m1/" is looked up by reference, every other leaf by
        // ID. A leaf without a matching row is skipped and not counted.
        const bool m1 = jp && listedLeaf->url.contains(QLatin1String("/m1/"));
        TVirtualNode* row = rows.value(m1 ? hrefKey(sequenceOf(*listedLeaf), listedLeaf->xlink_href)
                                          : idKey(sequenceOf(*listedLeaf), listedLeaf->ID),
                                       nullptr);
        if (!row)
            continue;
        TItemNodeInfo& r = row->Data();
        TLeafInfo* leaf = r.NodeType == ntLeaf ? r.LeafInfo : StudyDocumentOf(r)->LinkLeafInfo;
        // A row keeps one note however often the marking runs.
        if (leaf->referSameFile && !r.displayText.isEmpty())
            continue;
        // The note names the listed leaf's path, which is the same text for every leaf of one
        // file.
        leaf->referSameFile = true;
        r.displayText =
            QStringLiteral(" <") + label + QStringLiteral(": ") + GetLeafRelativePath(*listedLeaf) + QLatin1Char('>');
        tree.InvalidateNode(row);
        ++marked;
    }
    return marked;
}

// Files are matched by exact string equality between a physical file's long name and a leaf url. A
// row is invalidated only when its flag flips, but the count includes every referenced row,
// whether changed or not.
int MarkReferencedFiles(TVirtualTree& tree, const std::vector<TLeafInfo*>& list) {
    QSet<QString> files;
    for (const TLeafInfo* l : list)
        files.insert(l->url);
    int marked = 0;
    for (TVirtualNode* n : tree.Nodes()) {
        TPhysicsFileInfo* f = n->Data().NodeType == ntPhysicsFile ? n->Data().PhysicsFileInfo : nullptr;
        if (!f)
            continue;
        const bool referenced = files.contains(f->LongFileName);
        if (referenced != f->referSameFile) {
            f->referSameFile = referenced;
            tree.InvalidateNode(n);
        }
        marked += referenced ? 1 : 0;
    }
    return marked;
}

TVirtualNode* BuildReferencedFilesTree(TVirtualTree& tree, TDmParse& parse, std::vector<TLeafInfo*> list,
                                       const QString& displayInfo, const QString& fromTag) {
    tree.Clear();
    tree.BeginUpdate();
    TVirtualNode* root = tree.AddChild(nullptr, [&](TVirtualNode* n) {
        n->Data().NodeType = ntApplication;
        n->Data().AppInfo = parse.ApplicationInfo.get();
        n->Data().nodeDisplayStr = displayInfo;
        n->Data().BelongTovstTree = &tree;
    });
    // A stable sort by sequence number, then by section value, both case-insensitive, so leaves
    // equal on both keep their input order. File nodes are created on first use, so they appear in
    // the order of their first leaf in this sorted list.
    std::stable_sort(list.begin(), list.end(), [](const TLeafInfo* a, const TLeafInfo* b) {
        const int bySeq = sequenceOf(*a).compare(sequenceOf(*b), Qt::CaseInsensitive);
        if (bySeq != 0)
            return bySeq < 0;
        return a->SectionValue.compare(b->SectionValue, Qt::CaseInsensitive) < 0;
    });
    // The record of each listed leaf in its sequence, for its enclosing sections.
    QHash<const TLeafInfo*, const TItemNodeInfo*> records;
    QSet<const TSubmissionInfo*> indexed;
    // Each sequence's record list is scanned once, however many listed leaves it holds.
    for (const TLeafInfo* l : list) {
        if (!l->SubmInfo || indexed.contains(l->SubmInfo))
            continue;
        indexed.insert(l->SubmInfo);
        for (const auto& rec : l->SubmInfo->ItemNodeInfoList)
            if (rec->NodeType == ntLeaf && rec->LeafInfo)
                records.insert(rec->LeafInfo, rec.get());
    }
    const QString region = parse.ApplicationInfo->Region;
    // A Japanese m1 section gets a "1. " prefix. Outside Japan and Switzerland, a node-extension
    // shows its title from the title list, unless that title is empty or only the tag name.
    const auto sectionName = [&](const TSectionInfo& s) -> QString {
        if (region == Regions::JP && s.TagName == QLatin1String("m1"))
            return QStringLiteral("1. ") + s.CompositeName;
        if (region != Regions::JP && region != Regions::CH && s.TagName == QLatin1String("node-extension")) {
            const QString title = parse.GetTitleFromTitleList(s.TagName, region, true);
            return title.isEmpty() || title == s.TagName ? s.CompositeName : title;
        }
        return s.CompositeName;
    };
    QHash<QString, TVirtualNode*> fileNodes;
    for (TLeafInfo* leaf : list) {
        const QString path = GetLeafRelativePath(*leaf);
        // Leaves without a path are left out of the tree.
        if (path.isEmpty())
            continue;
        // A reference into the map, so each path gets one file node, created by its first leaf.
        TVirtualNode*& fileNode = fileNodes[path];
        if (!fileNode)
            fileNode = tree.AddChild(root, [&](TVirtualNode* n) {
                n->Data().NodeType = ntReferedFile;
                n->Data().nodeDisplayStr = path;
                n->Data().BelongTovstTree = &tree;
            });
        // Every leaf gets a sequence node of its own under the file node, even when several leaves
        // share a sequence.
        TVirtualNode* parent = tree.AddChild(fileNode, [&](TVirtualNode* n) {
            n->Data().NodeType = ntReferedSection;
            n->Data().SubmInfo = leaf->SubmInfo;
            n->Data().nodeDisplayStr =
                leaf->SubmInfo ? GetFormatSubmissionCaption(parse.UserSettings, *leaf->SubmInfo) : QString();
            n->Data().BelongTovstTree = &tree;
        });
        std::vector<const TSectionInfo*> sections;
        // The walk up the parents collects sections innermost first, and they are then added in
        // reverse so that the outermost sits under the sequence node. A leaf without a record
        // hangs directly under its sequence node.
        if (const TItemNodeInfo* rec = records.value(leaf, nullptr))
            for (const TItemNodeInfo* p = rec->ParentItemNodeInfo; p; p = p->ParentItemNodeInfo)
                if (p->NodeType == ntSection && p->SectionInfo)
                    sections.push_back(p->SectionInfo);
        for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
            const QString name = sectionName(**it);
            parent = tree.AddChild(parent, [&](TVirtualNode* n) {
                n->Data().NodeType = ntReferedSection;
                n->Data().SectionInfo = const_cast<TSectionInfo*>(*it);
                n->Data().nodeDisplayStr = name;
                n->Data().BelongTovstTree = &tree;
            });
        }
        tree.AddChild(parent, [&](TVirtualNode* n) {
            n->Data().NodeType = ntLeaf;
            n->Data().LeafInfo = leaf;
            n->Data().BelongTovstTree = &tree;
        });
    }
    tree.EndUpdate();
    // fromTag is compared with the file nodes' paths; an empty or unmatched tag gives the root.
    TVirtualNode* focus = fromTag.isEmpty() ? nullptr : fileNodes.value(fromTag, nullptr);
    return focus ? focus : root;
}

QString GetReferencedNodeText(const TNodeDisplayState& state, const TVirtualNode* node) {
    if (!node)
        return {};
    const TItemNodeInfo& r = node->Data();
    if (r.NodeType != ntLeaf)
        return r.nodeDisplayStr;
    const TLeafInfo* leaf = r.LeafInfo;
    if (!leaf)
        return {};
    // A non-delete leaf shows its title. Outside the cumulative view, a delete leaf reads "[word]
    // title" with the translated word. In that view, it names the sequence and title of the
    // version it replaces, or its modified_file when no previous version is found.
    if (leaf->operation != QLatin1String("delete"))
        return leaf->title;
    if (state.TOCViewType != vtCumulativeView)
        return QLatin1Char('[') + state.Text("str.delete.Upper") + QStringLiteral("] ") + leaf->title;
    const TLeafInfo* target = state.Parse ? state.Parse->GetPreviousVersion(leaf) : nullptr;
    if (!target)
        return QLatin1Char('<') + state.Text("str.delete.standard") + QLatin1Char(' ') + leaf->modified_file +
               QLatin1Char('>');
    QString seq = sequenceOf(*target);
    // Taiwanese targets show the Taiwanese sequence number instead of the generic one.
    if (state.Parse->ApplicationInfo->Region == Regions::TW && target->SubmInfo && target->SubmInfo->TWSubmInfo)
        seq = target->SubmInfo->TWSubmInfo->SequenceNum;
    return QLatin1Char('<') + state.Text("str.delete.standard") + QLatin1Char(' ') + seq + QStringLiteral("> ") +
           target->title;
}

TListViewData ReferencedFilesListRows(const TNodeDisplayState& state, const TVirtualTree& tree) {
    TListViewData list;
    list.Columns = {LangStrOr(QStringLiteral("ectd.file"), QStringLiteral("File")),
                    LangStrOr(QStringLiteral("ectd.sequence"), QStringLiteral("Sequence")),
                    LangStrOr(QStringLiteral("ectd.section"), QStringLiteral("Section")),
                    LangStrOr(QStringLiteral("ectd.title"), QStringLiteral("Title"))};
    for (TVirtualNode* n : tree.Nodes()) {
        if (n->Data().NodeType != ntLeaf)
            continue;
        // Up from the leaf: its sections, then the sequence, then the file below the root.
        QStringList above;
        // Ancestors are collected up to the application root, not including it, and prepended, so
        // the list reads file, sequence, sections. Example: "m1/a.pdf", "0002…", "m1", "m1.2"
        // gives the caption "m1/a.pdf" and the cells "0002…", "m1 / m1.2" and the leaf's text.
        for (const TVirtualNode* p = n->Parent(); p && p->Data().NodeType != ntApplication; p = p->Parent())
            above.prepend(GetReferencedNodeText(state, p));
        // A leaf with fewer than two ancestors below the root has no file and sequence to show, so
        // it is skipped.
        if (above.size() < 2)
            continue;
        const QString file = above.takeFirst();
        const QString sequence = above.takeFirst();
        list.Rows.push_back({file, {sequence, above.join(QStringLiteral(" / ")), GetReferencedNodeText(state, n)}});
    }
    return list;
}
