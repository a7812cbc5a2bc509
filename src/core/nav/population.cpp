/*
 * Builds the nodes of the table-of-contents and sequences trees in two stages. The first builds
 * clear the tree and create only the application node, view roots or sequence nodes, each with a
 * loading placeholder. FillNode, installed by Attach as the tree's init-children handler, fills
 * such a node on its first expansion: from backbone XML through the recursive AddNodesFromElement
 * and AddJPModule1Nodes, or for JP sequences from the model's parsed section list through
 * addModelSection. Section, leaf and study objects read afresh are marked NeedFreeManually so
 * their node owns them, while records built from the model only point into it. pendingEvents,
 * called throughout, lets window events through at most once per kEventInterval, timed by the
 * shared m_sinceEvents.
 */
#include "nav/population.h"

#include "app/config.h"
#include "app/langmodule.h"
#include "app/log.h"
#include "app/xmlutil.h"
#include "model/backbonerefs.h"
#include "model/dmparse.h"
#include "model/lifecycle.h"
#include "model/regions.h"
#include "model/titles.h"
#include "nav/display.h"
#include "nav/metadatanodes.h"
#include "nav/nodeobjects.h"
#include "nav/virtualtree.h"
#include "regional/admintypes.h"
#include "stf/stfreader.h"
#include "stf/stftypes.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <exception>

Q_LOGGING_CATEGORY(lcPopulation, "quellon.nav.population")

namespace {

constexpr qint64 kEventInterval = 20; // milliseconds between two rounds of window events during a build

bool isElementNamed(const xmlNode* n, const char* name) {
    return qx::isElement(n, name);
}

// True when parent is the view root or already carries the mark, so the mark passes down to every
// descendant built below a view root; a null parent gives false.
bool underView(const TVirtualNode* parent) {
    return parent && (parent->Data().NodeType == ntCurrent || parent->Data().isUnderCurrentView);
}

QString langText(const char* key) {
    return DmLang().GetCommonStr(QLatin1String(key));
}

// Collections are joined by ", "; a name already contained in the text is not added again.
void collect(QString& collection, const QString& name) {
    if (name.isEmpty() || collection.contains(name))
        return;
    if (!collection.isEmpty())
        collection += QStringLiteral(", ");
    collection += name;
}

QString composeNames(const QString& proprietary, const QString& generic) {
    // With both names present, the comparison is after trimming and case-sensitive: "P" and "G"
    // give "P (G)", "P " and "P" give just "P ", and when either name is empty the other is
    // returned as it is.
    if (!proprietary.isEmpty() && !generic.isEmpty()) {
        if (proprietary.trimmed() == generic.trimmed())
            return proprietary;
        return proprietary + QStringLiteral(" (") + generic + QLatin1Char(')');
    }
    return proprietary.isEmpty() ? generic : proprietary;
}

// A parsed backbone for one fill; problems are logged and give nothing.
qx::DocPtr loadBackbone(const QString& fileName) {
    qx::ParseResult r = qx::parseFile(fileName);
    if (!r.doc)
        WriteLog(QStringLiteral("An error occured when opening the backbone file ") + fileName + QStringLiteral(": ") +
                 r.error);
    return std::move(r.doc);
}

// RestructureSectionLogical gets reorder before ReorderLogicalSection uses it, so the two calls
// keep this order. A thrown exception is logged, not passed on, and the build goes on with the
// document as it then stands.
void regroupLogically(xmlNode* root) {
    if (!root)
        return;
    try {
        QStringList reorder;
        RestructureSectionLogical(root, reorder);
        ReorderLogicalSection(root, reorder);
    } catch (const std::exception& e) {
        WriteLog(QStringLiteral("An error was occured when reset section logical: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

// ---- drug names ----

void TDrugNameCollector::Add(const std::vector<TProductName>& names) {
    for (const TProductName& p : names) {
        // The type is matched after trimming and lower-casing, so " Proprietary " counts as
        // proprietary; names of any other type are dropped.
        const QString type = p.ProdType.trimmed().toLower();
        if (type == QLatin1String("established"))
            collect(Established, p.ProdName);
        else if (type == QLatin1String("code"))
            collect(Code, p.ProdName);
        else if (type == QLatin1String("chemical"))
            collect(Chemical, p.ProdName);
        else if (type == QLatin1String("proprietary"))
            collect(Proprietary, p.ProdName);
    }
}

QString TDrugNameCollector::Compose() const {
    // The generic name is the first non-empty of the established, code and chemical collections.
    // For example, with Established empty and Code "C1", the generic is "C1", and with Proprietary
    // "P" the result is "P (C1)".
    const QString generic = !Established.isEmpty() ? Established : (!Code.isEmpty() ? Code : Chemical);
    return composeNames(Proprietary, generic);
}

// ---- populator ----

TTreePopulator::TTreePopulator(TDmParse& parse, TVirtualTree& tree, TPopulatedTree kind, const TConfigItem* config)
    : m_parse(parse), m_tree(tree), m_kind(kind), m_config(config) {}

void TTreePopulator::Attach() {
    OwnNodeObjects(m_tree);
    m_tree.SetOnInitChildren([this](TVirtualNode* node) { FillNode(node); });
    // The current view is built afresh each time its root is expanded again.
    m_tree.SetOnCollapsed([this](TVirtualNode* node) {
        // Only a filled view root is reset; one still holding its placeholder has nothing to
        // rebuild. Replacing the children with a new placeholder makes the next expansion go
        // through FillNode again.
        if (node->Data().NodeType != ntCurrent || node->HasUnloadedChildren())
            return;
        m_tree.BeginUpdate();
        m_tree.DeleteChildren(node);
        addPlaceholder(node, langText("str.loading"));
        m_tree.EndUpdate();
    });
}

bool TTreePopulator::showSectionInLogical() const {
    return m_config && m_config->ShowSectionInLogical;
}

void TTreePopulator::pendingEvents() const {
    // Letting events through costs far more than adding a node; a few dozen times a second keeps
    // the window responsive without slowing a build of many thousand nodes.
    if (!m_parse.ProcessPendingEvents || (m_sinceEvents.isValid() && m_sinceEvents.elapsed() < kEventInterval))
        return;
    // The timer restarts after the events are handled, so the interval counts from the end of the
    // last round. An invalid timer, before any round, lets the first call through.
    m_parse.ProcessPendingEvents();
    m_sinceEvents.start();
}

void TTreePopulator::addPlaceholder(TVirtualNode* node, const QString& text) {
    // The tree takes ownership of the loading object; its DisplayName carries the placeholder
    // text.
    auto loading = std::make_unique<TTempLoadingObject>();
    loading->DisplayName = text;
    m_tree.AddLoadingPlaceholder(node, std::move(loading));
}

// The caption is the TW application number when the TW record exists, else the sequence's
// application number. US and TW sequences add their product names to the caller's collector, and
// the composed result is stored in both the sequence and the application. CA uses the folder name
// and the sequence's own product string, and other regions leave the drug names as they were.
void TTreePopulator::ComposeCaptionAndDrugNames(TSubmissionInfo& s, TDrugNameCollector& names) {
    TApplicationInfo& app = *m_parse.ApplicationInfo;
    const bool tw = s.Region == Regions::TW;
    app.Caption = tw && s.TWSubmInfo ? s.TWSubmInfo->ApplicationNum : s.ApplicationNumber;
    app.Region = s.Region;
    if (s.Region == Regions::US || tw) {
        // A TW sequence without its TW record adds an empty list, so the collector keeps what
        // earlier sequences gave.
        names.Add(tw ? (s.TWSubmInfo ? s.TWSubmInfo->ProductNameList : std::vector<TProductName>{})
                     : s.ProductNameList);
        s.ProductNameString = names.Compose();
        app.DrugNames = names.Compose();
    } else if (s.Region == Regions::CA) {
        app.Caption = app.AppFolderName;
        app.DrugNames = s.ProductNameString;
    }
}

void TTreePopulator::AddApplicationToTreeView(TVirtualNode* parentNode) {
    m_tree.Clear();
    TApplicationInfo* app = m_parse.ApplicationInfo.get();
    // The application node reads this until the sequence tree has composed the caption.
    app->Caption = langText("str.loading.please");
    // The application node gets one view-root child, whose placeholder is replaced by FillNode
    // when the root is expanded.
    TVirtualNode* appNode = m_tree.AddChild(parentNode, [&](TVirtualNode* n) {
        n->Data().NodeType = ntApplication;
        n->Data().AppInfo = app;
        n->Data().BelongTovstTree = &m_tree;
    });
    TVirtualNode* current = m_tree.AddChild(appNode, [&](TVirtualNode* n) {
        n->Data().NodeType = ntCurrent;
        n->Data().AppInfo = app;
        n->Data().BelongTovstTree = &m_tree;
    });
    addPlaceholder(current, langText("str.loading"));
    // Gives window events a chance after the rebuild, subject to the interval.
    pendingEvents();
}

TVirtualNode* TTreePopulator::AddActivityRoot(TApplicationInfo* app) {
    m_tree.Clear();
    // The root's AppInfo is app, which AddSubNodesToCurrentNode then uses in place of the parse's
    // application.
    TVirtualNode* root = m_tree.AddChild(nullptr, [&](TVirtualNode* n) {
        n->Data().NodeType = ntCurrent;
        n->Data().AppInfo = app;
        n->Data().BelongTovstTree = &m_tree;
    });
    addPlaceholder(root, langText("str.loading") + QStringLiteral("..."));
    return root;
}

void TTreePopulator::AddSingleSubmissionToTreeView(TVirtualNode* parentNode) {
    m_tree.Clear();
    TApplicationInfo* app = m_parse.ApplicationInfo.get();
    TVirtualNode* appNode = m_tree.AddChild(parentNode, [&](TVirtualNode* n) {
        n->Data().NodeType = ntApplication;
        n->Data().AppInfo = app;
        n->Data().BelongTovstTree = &m_tree;
    });
    TSubmissionInfo* s = m_parse.SubmissionInfo;
    // Without a sequence, or with one the application does not list, the tree keeps only the
    // application node.
    if (!s || app->GetIndexBySubmission(s) < 0)
        return;
    // A fresh collector here, so the drug names come from this one sequence.
    TDrugNameCollector names;
    ComposeCaptionAndDrugNames(*s, names);
    TVirtualNode* seqNode = m_tree.AddChild(appNode, [&](TVirtualNode* n) {
        n->Data().NodeType = ntSubmission;
        n->Data().SubmInfo = s;
        n->Data().BelongTovstTree = &m_tree;
    });
    addPlaceholder(seqNode, langText("str.loading"));
}

void TTreePopulator::AddSubmissionsToSequenceView(TVirtualNode* parentNode) {
    m_tree.Clear();
    TApplicationInfo* app = m_parse.ApplicationInfo.get();
    TVirtualNode* appNode = m_tree.AddChild(parentNode, [&](TVirtualNode* n) {
        n->Data().NodeType = ntApplication;
        n->Data().AppInfo = app;
        n->Data().BelongTovstTree = &m_tree;
    });
    // One collector serves every sequence, so each composition includes the names of all earlier
    // sequences. The last one composed, for the newest sequence, leaves the application's final
    // caption and drug names.
    TDrugNameCollector names;
    // Oldest first: the list is sorted newest first.
    for (int i = app->GetSubmissionCount() - 1; i >= 0; --i) {
        TSubmissionInfo* s = app->GetSubmissionByIndex(i);
        ComposeCaptionAndDrugNames(*s, names);
        TVirtualNode* seqNode = m_tree.AddChild(appNode, [&](TVirtualNode* n) {
            n->Data().NodeType = ntSubmission;
            n->Data().SubmInfo = s;
            n->Data().BelongTovstTree = &m_tree;
        });
        addPlaceholder(seqNode, langText("str.loading"));
    }
}

void TTreePopulator::FillNode(TVirtualNode* node) {
    if (!node)
        return;
    TItemNodeInfo& r = node->Data();
    r.BelongTovstTree = &m_tree;
    // Study nodes go to OnFillStudy and skip the status text, sorting, status refresh and OnFilled
    // below. Node types other than sequence and view root are ignored.
    if (r.NodeType == ntSTFCompositeSection) {
        if (OnFillStudy)
            OnFillStudy(node);
        return;
    }
    if (r.NodeType != ntSubmission && r.NodeType != ntCurrent)
        return;
    if (ShowStatusText)
        ShowStatusText(langText("msg.mainunit.processing.data"));
    try {
        if (r.NodeType == ntCurrent) {
            AddSubNodesToCurrentNode(node);
        } else {
            // The sequence's own region decides, falling back to the application's when it is
            // empty. JP sequences are built from the model's section list, all others from their
            // backbone files.
            const QString region =
                r.SubmInfo && !r.SubmInfo->Region.isEmpty() ? r.SubmInfo->Region : m_parse.ApplicationInfo->Region;
            if (region == Regions::JP)
                AddSubNodesToSubmissionNode(node);
            else
                AddSubNodesToNode(node);
        }
    } catch (const std::exception& e) {
        // Errors are logged so that sorting, leaf statuses and OnFilled still run on whatever was
        // built.
        WriteLog(QStringLiteral("Error message: ") + QString::fromUtf8(e.what()));
    }
    TNodeDisplayState state;
    state.Parse = &m_parse;
    state.Config = m_config;
    if (m_kind == TPopulatedTree::TableOfContents) {
        // The table of contents keeps its siblings in the configured order.
        SortChildren(state, m_tree, node, true);
    }
    // The statuses the first paint needs, computed here where window events can get through: a
    // large view holds tens of thousands of leaves.
    m_parse.PrepareLifecycleIndex();
    // The walk runs in GetNext order from node up to the node GetNextSkipChildren returns for it,
    // covering node and its descendants; a null from GetNext also ends it.
    for (TVirtualNode *n = node, *end = m_tree.GetNextSkipChildren(node); n && n != end; n = m_tree.GetNext(n)) {
        RefreshLeafStatus(state, n);
        pendingEvents();
    }
    if (OnFilled)
        OnFilled(node);
    if (ShowStatusText)
        ShowStatusText(QString());
}

// Every section node made here owns its section and takes the view-root mark from parent.
TVirtualNode* TTreePopulator::addSectionNode(TVirtualNode* parent, TSectionInfo* section, TItemNodeInfo* parentRecord) {
    return m_tree.AddChild(parent, [&](TVirtualNode* n) {
        TItemNodeInfo& r = n->Data();
        r.NodeType = ntSection;
        r.SectionInfo = section;
        r.NeedFreeManually = true;
        r.ParentItemNodeInfo = parentRecord;
        r.BelongTovstTree = &m_tree;
        r.isUnderCurrentView = underView(parent);
    });
}

void TTreePopulator::addModule1(xmlNode* regionalRoot, TSubmissionInfo* owner, bool ownFile, TVirtualNode* parent) {
    // Non-JP regions read the Module 1 element itself as one section and recurse into it. JP reads
    // one content block, chosen by ownFile, and recurses with the JP builder. A regional root
    // without a Module 1 element adds nothing.
    const QString region = RegionOfRegionalRoot(regionalRoot);
    xmlNode* m1 = TDmParse::FindModule1Element(regionalRoot, region);
    if (!m1)
        return;
    if (region != Regions::JP) {
        TSectionInfo* section = m_parse.ReadSectionElement(m1, owner).release();
        section->IsM1SectionNode = true;
        TVirtualNode* node = addSectionNode(parent, section, nullptr);
        AddNodesFromElement(m1, &node->Data(), section, owner, node);
        return;
    }
    // A sequence's own file holds the administrative block first and Module 1 second; the merged
    // document has lost the administrative block.
    xmlNode* block = qx::firstElementChild(m1);
    if (ownFile)
        block = qx::nextElementSibling(block);
    if (!block)
        return;
    std::unique_ptr<TSectionInfo> section = m_parse.ReadJPContentBlockSection(block, owner);
    if (!section)
        return;
    TSectionInfo* s = section.release();
    s->IsM1SectionNode = true;
    TVirtualNode* node = addSectionNode(parent, s, nullptr);
    AddJPModule1Nodes(block, &node->Data(), s, owner, node);
}

void TTreePopulator::AddSubNodesToCurrentNode(TVirtualNode* node) {
    if (!node || node->Data().NodeType != ntCurrent)
        return;
    // An activity's view root brings its own application holding only the activity's sequences.
    TApplicationInfo& app = node->Data().AppInfo ? *node->Data().AppInfo : *m_parse.ApplicationInfo;
    // After sorting, the last entry is taken as the oldest sequence and becomes the owner of every
    // section and leaf read from the merged documents.
    app.SortSubmissions(stSequence);
    if (app.GetSubmissionCount() == 0)
        return;
    TSubmissionInfo* oldest = app.GetSubmissionByIndex(app.GetSubmissionCount() - 1);
    // The application's own view keeps its merged documents between expansions; an activity's are
    // built for its sequences each time.
    std::shared_ptr<const TCurrentViewDocuments> kept =
        &app == m_parse.ApplicationInfo.get()
            ? m_parse.CurrentViewDocuments()
            : std::make_shared<const TCurrentViewDocuments>(m_parse.BuildCurrentViewDocuments(&app));
    // The shared pointer keeps the documents alive for the whole build, whether they are the
    // parse's kept set or a set built just for this activity.
    const TCurrentViewDocuments& docs = *kept;
    m_tree.BeginUpdate();
    try {
        if (xmlNode* regionalRoot = qx::root(docs.Regional.get()))
            addModule1(regionalRoot, oldest, false, node);
        if (xmlNode* indexRoot = qx::root(docs.Index.get())) {
            // The Module 1 element of the index root only points at the regional file.
            const xmlNode* pointer = Module1PointerElement(indexRoot);
            for (xmlNode* c = qx::firstElementChild(indexRoot); c; c = qx::nextElementSibling(c)) {
                if (c == pointer)
                    continue;
                // Each top-level index element other than the pointer becomes a section node with
                // no parent record.
                TSectionInfo* section = m_parse.ReadSectionElement(c, oldest).release();
                TVirtualNode* sectionNode = addSectionNode(node, section, nullptr);
                AddNodesFromElement(c, &sectionNode->Data(), section, oldest, sectionNode);
            }
        }
    } catch (const std::exception& e) {
        WriteLog(QStringLiteral("Error message: ") + QString::fromUtf8(e.what()));
    }
    // The catch sits inside the BeginUpdate and EndUpdate pair, so an error still ends the update.
    m_tree.EndUpdate();
}

void TTreePopulator::AddSubNodesToNode(TVirtualNode* node) {
    if (!node || node->Data().NodeType != ntSubmission || !node->Data().SubmInfo)
        return;
    TSubmissionInfo* q = node->Data().SubmInfo;
    m_tree.BeginUpdate();
    // Metadata rows are added first, so they come before Module 1 and the other sections.
    AddMetadataNodes(m_tree, *q, node);
    try {
        // A sequence without backbone info yields no index document and gets only its metadata
        // rows.
        qx::DocPtr index = q->BackboneInfo ? loadBackbone(q->BackboneInfo->BackboneUrl) : nullptr;
        xmlNode* indexRoot = qx::root(index.get());
        if (indexRoot) {
            TDmParse::RemoveComments(indexRoot);
            const QString regionalPath = m_parse.getModule1FileName(indexRoot, q);
            qx::DocPtr regional;
            // The regional file is loaded only when the index names one that exists as a regular
            // file; otherwise Module 1 is left out and the other sections still follow.
            if (!regionalPath.isEmpty() && QFileInfo(regionalPath).isFile())
                regional = loadBackbone(regionalPath);
            if (xmlNode* regionalRoot = qx::root(regional.get())) {
                TDmParse::RemoveComments(regionalRoot);
                // JP regional documents are never regrouped; the logical regrouping applies only
                // to other regions' regional files and to the index.
                if (showSectionInLogical() && RegionOfRegionalRoot(regionalRoot) != Regions::JP)
                    regroupLogically(regionalRoot);
                addModule1(regionalRoot, q, true, node);
            }
            if (showSectionInLogical())
                regroupLogically(indexRoot);
            // The index's Module 1 element is skipped here because Module 1 was built from the
            // regional file above.
            const xmlNode* pointer = Module1PointerElement(indexRoot);
            for (xmlNode* c = qx::firstElementChild(indexRoot); c; c = qx::nextElementSibling(c)) {
                if (c == pointer)
                    continue;
                TSectionInfo* section = m_parse.ReadSectionElement(c, q).release();
                TVirtualNode* sectionNode = addSectionNode(node, section, nullptr);
                AddNodesFromElement(c, &sectionNode->Data(), section, q, sectionNode);
            }
        }
    } catch (const std::exception& e) {
        WriteLog(QStringLiteral("Error message: ") + QString::fromUtf8(e.what()));
    }
    m_tree.EndUpdate();
}

void TTreePopulator::addModelSection(const TChildeCTDObj& entry, TItemNodeInfo* parentRecord, TVirtualNode* parentNode,
                                     int& leafNumber) {
    // Builds from model objects the sequence already holds, so these records are not marked
    // NeedFreeManually and only point into the model. Each section or study starts its own leaf
    // numbering, while a leaf takes the next number of the counter it was given. For example, a
    // section holding a leaf, a subsection and a leaf numbers its two leaves 1 and 2. An entry
    // that is none of the three adds nothing.
    if (TSectionInfo* s = entry.Section()) {
        TVirtualNode* node = m_tree.AddChild(parentNode, [&](TVirtualNode* n) {
            n->Data().NodeType = ntSection;
            n->Data().SectionInfo = s;
            n->Data().ParentItemNodeInfo = parentRecord;
            n->Data().BelongTovstTree = &m_tree;
        });
        int childLeaves = 0;
        for (const TChildeCTDObj& child : s->ChildECTDsList)
            addModelSection(child, &node->Data(), node, childLeaves);
    } else if (TStudySection* study = entry.Study()) {
        TVirtualNode* node = m_tree.AddChild(parentNode, [&](TVirtualNode* n) {
            n->Data().NodeType = ntStudySection;
            n->Data().StudySection = study;
            n->Data().ParentItemNodeInfo = parentRecord;
            n->Data().BelongTovstTree = &m_tree;
        });
        int childLeaves = 0;
        for (const TChildeCTDObj& child : study->ChildECTDsList)
            addModelSection(child, &node->Data(), node, childLeaves);
    } else if (TLeafInfo* leaf = entry.Leaf()) {
        m_tree.AddChild(parentNode, [&](TVirtualNode* n) {
            n->Data().NodeType = ntLeaf;
            n->Data().LeafInfo = leaf;
            n->Data().StudySection = leaf->StudySection;
            n->Data().ParentItemNodeInfo = parentRecord;
            n->Data().orderIndex = ++leafNumber;
            n->Data().BelongTovstTree = &m_tree;
        });
    }
}

void TTreePopulator::AddSubNodesToSubmissionNode(TVirtualNode* node) {
    if (!node || node->Data().NodeType != ntSubmission || !node->Data().SubmInfo)
        return;
    TSubmissionInfo* q = node->Data().SubmInfo;
    m_tree.BeginUpdate();
    AddMetadataNodes(m_tree, *q, node);
    // Leaves directly under the sequence share this one counter.
    int leaves = 0;
    for (const TChildeCTDObj& entry : q->SectionsList)
        addModelSection(entry, nullptr, node, leaves);
    m_tree.EndUpdate();
}

TVirtualNode* TTreePopulator::addStudyFileNode(TLeafInfo* leaf, TItemNodeInfo* parentRecord, TVirtualNode* parentNode) {
    // A null result means the study file could not be read; the caller then adds the plain leaf.
    std::unique_ptr<TSTFLeafInfo> stf = m_parse.ParseSTFLeafInfo(leaf->url, true);
    if (!stf)
        return nullptr;
    stf->LeafID = leaf->ID;
    stf->LeafOperation = leaf->operation;
    stf->STFLeafInfoList = m_parse.GetLifecycleList(leaf);
    // LeafIndex becomes the position of leaf in its lifecycle list. If leaf appears more than once
    // the last match wins, and if it does not appear LeafIndex is not set here.
    for (size_t i = 0; i < stf->STFLeafInfoList.size(); ++i)
        if (stf->STFLeafInfoList[i] == leaf)
            stf->LeafIndex = int(i);
    TVirtualNode* node = m_tree.AddChild(parentNode, [&](TVirtualNode* n) {
        TItemNodeInfo& r = n->Data();
        r.NodeType = ntSTFCompositeSection;
        r.STFLeafInfo = stf.release();
        // The pointing leaf is part of the study's version list, so the node keeps it alive.
        r.LeafInfo = leaf;
        r.NeedFreeManually = true;
        r.STFDocContentIndex = -1;
        r.ParentItemNodeInfo = parentRecord;
        r.BelongTovstTree = &m_tree;
    });
    // Collapsed with a placeholder, so the study's content is loaded through FillNode and
    // OnFillStudy when it is expanded.
    addPlaceholder(node, langText("str.loading") + QStringLiteral("..."));
    m_tree.SetExpanded(node, false);
    return node;
}

TVirtualNode* TTreePopulator::addLeafNode(xmlNode* c, TItemNodeInfo* parentRecord, TSectionInfo* parentSection,
                                          TSubmissionInfo* q, TVirtualNode* parentNode, int& leafNumber) {
    std::unique_ptr<TLeafInfo> owned = m_parse.ReadLeaf(c, q);
    TLeafInfo* leaf = owned.get();
    // A linked leaf's url is resolved against the folder of its container file, or of the XML
    // document holding the element when no container is set, and is then passed to
    // ShareLeafPathWithModel.
    if (!leaf->xlink_href.trimmed().isEmpty()) {
        const QString container = leaf->containerFile.trimmed();
        const QString base = TDmParse::FolderOfFile(container.isEmpty() ? qx::documentPath(c->doc) : container);
        leaf->url = TDmParse::LeafPath(base, leaf->xlink_href);
        m_parse.ShareLeafPathWithModel(leaf);
    }
    TVirtualNode* node = nullptr;
    // A study tagging file shows as its study in every region's sequences tree: one region's rule
    // would hide another region's studies from it.
    if (m_kind == TPopulatedTree::Sequences && IsSTFLeaf(leaf)) {
        // Study file nodes take no leaf number, so the numbering counts only plain leaves.
        node = addStudyFileNode(leaf, parentRecord, parentNode);
        // The study node's record now owns the leaf through LeafInfo, so the unique pointer lets
        // go of it.
        if (node)
            owned.release();
    }
    if (!node) {
        // A study file that cannot be read is shown as the plain leaf it is.
        node = m_tree.AddChild(parentNode, [&](TVirtualNode* n) {
            TItemNodeInfo& r = n->Data();
            r.NodeType = ntLeaf;
            r.LeafInfo = owned.release();
            r.NeedFreeManually = true;
            r.orderIndex = ++leafNumber;
            r.ParentItemNodeInfo = parentRecord;
            r.BelongTovstTree = &m_tree;
            r.isUnderCurrentView = underView(parentNode);
        });
    }
    // The parent section lists the leaf whichever kind of node it ended up in; the node's record
    // is its owner.
    if (parentSection)
        parentSection->ChildECTDsList.push_back({ntLeaf, leaf});
    // Versions that the lifecycle nests inside a leaf become the leaf node's children.
    AddNodesFromElement(c, &node->Data(), nullptr, q, node);
    return node;
}

void TTreePopulator::AddNodesFromElement(xmlNode* e, TItemNodeInfo* r, TSectionInfo* x, TSubmissionInfo* q,
                                         TVirtualNode* p) {
    if (!e || !p)
        return;
    // Inside a leaf only the nested versions count; its title and link text are its own.
    const bool insideLeaf = isElementNamed(e, "leaf");
    // Numbering restarts for each element's children: the leaves of one section are numbered 1, 2
    // and so on in document order, skipping studies and subsections.
    int leafNumber = 0;
    for (xmlNode* c = qx::firstElementChild(e); c; c = qx::nextElementSibling(c)) {
        pendingEvents();
        if (isElementNamed(c, "title"))
            continue;
        if (isElementNamed(c, "leaf")) {
            addLeafNode(c, r, x, q, p, leafNumber);
            continue;
        }
        if (insideLeaf)
            continue;
        if (isElementNamed(c, "study")) {
            std::unique_ptr<TStudySection> parsed = m_parse.ParseStudySection(c, q);
            // A study that cannot be parsed is skipped without a node or a log entry.
            if (!parsed)
                continue;
            TStudySection* study = parsed.release();
            if (x)
                x->ChildECTDsList.push_back({ntStudySection, study});
            TVirtualNode* studyNode = m_tree.AddChild(p, [&](TVirtualNode* n) {
                TItemNodeInfo& rec = n->Data();
                rec.NodeType = ntStudySection;
                rec.StudySection = study;
                rec.NeedFreeManually = true;
                rec.ParentItemNodeInfo = r;
                rec.BelongTovstTree = &m_tree;
                rec.isUnderCurrentView = underView(p);
            });
            // Study leaves are numbered from 1 within their study, apart from the section's own
            // leaves.
            int studyLeaves = 0;
            for (const auto& studyLeaf : study->StudyLeafList) {
                // The study section owns its leaves; the nodes only point at them.
                study->ChildECTDsList.push_back({ntLeaf, studyLeaf.get()});
                m_tree.AddChild(studyNode, [&](TVirtualNode* n) {
                    TItemNodeInfo& rec = n->Data();
                    rec.NodeType = ntLeaf;
                    rec.LeafInfo = studyLeaf.get();
                    rec.StudySection = study;
                    rec.orderIndex = ++studyLeaves;
                    rec.ParentItemNodeInfo = &studyNode->Data();
                    rec.BelongTovstTree = &m_tree;
                    rec.isUnderCurrentView = underView(studyNode);
                });
            }
            continue;
        }
        // Any other element is taken as a section. It is read, linked to its parent section x,
        // added to x's children, and built recursively below its own node.
        TSectionInfo* section = m_parse.ReadSectionElement(c, q).release();
        section->parentSectionInfo = x;
        if (x) {
            // HasEmptySection tells only of x's direct children; an empty grandchild marks its own
            // parent instead.
            if (section->EmptySection)
                x->HasEmptySection = true;
            x->ChildECTDsList.push_back({ntSection, section});
        }
        TVirtualNode* sectionNode = addSectionNode(p, section, r);
        AddNodesFromElement(c, &sectionNode->Data(), section, q, sectionNode);
    }
}

void TTreePopulator::AddJPModule1Nodes(xmlNode* e, TItemNodeInfo* r, TSectionInfo* x, TSubmissionInfo* q,
                                       TVirtualNode* p) {
    // This follows AddNodesFromElement for JP Module 1: content blocks become owned section nodes
    // and doc-content elements owned leaf nodes, while other element names are ignored.
    if (!e || !p)
        return;
    int leafNumber = 0;
    for (xmlNode* c = qx::firstElementChild(e); c; c = qx::nextElementSibling(c)) {
        pendingEvents();
        if (isElementNamed(c, "content-block")) {
            std::unique_ptr<TSectionInfo> parsed = m_parse.ReadJPContentBlockSection(c, q);
            // A content block that gives no section is skipped together with everything inside it.
            if (!parsed)
                continue;
            TSectionInfo* section = parsed.release();
            section->parentSectionInfo = x;
            if (x) {
                if (section->EmptySection)
                    x->HasEmptySection = true;
                x->ChildECTDsList.push_back({ntSection, section});
            }
            TVirtualNode* node = addSectionNode(p, section, r);
            AddJPModule1Nodes(c, &node->Data(), section, q, node);
        } else if (isElementNamed(c, "doc-content")) {
            TLeafInfo* leaf = m_parse.ReadJPDocContent(c, q).release();
            // The url is resolved as in addLeafNode, but without the ShareLeafPathWithModel call
            // or the study-file check.
            if (!leaf->xlink_href.trimmed().isEmpty()) {
                const QString container = leaf->containerFile.trimmed();
                const QString base = TDmParse::FolderOfFile(container.isEmpty() ? qx::documentPath(c->doc) : container);
                leaf->url = TDmParse::LeafPath(base, leaf->xlink_href);
            }
            if (x)
                x->ChildECTDsList.push_back({ntLeaf, leaf});
            TVirtualNode* node = m_tree.AddChild(p, [&](TVirtualNode* n) {
                TItemNodeInfo& rec = n->Data();
                rec.NodeType = ntLeaf;
                rec.LeafInfo = leaf;
                rec.NeedFreeManually = true;
                rec.orderIndex = ++leafNumber;
                rec.ParentItemNodeInfo = r;
                rec.BelongTovstTree = &m_tree;
                rec.isUnderCurrentView = underView(p);
            });
            // Older versions nested inside a document become its children.
            AddJPModule1Nodes(c, &node->Data(), nullptr, q, node);
        }
    }
}
