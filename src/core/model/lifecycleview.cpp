// The parse module's lifecycle operations: building the current-view documents, the version
// queries over the opened application, and the history read afresh from the backbone files.

#include "app/config.h"
#include "app/langmodule.h"
#include "app/log.h"
#include "model/dmparse.h"
#include "model/lifecycle.h"
#include "model/lifecyclestatus.h"

#include <QElapsedTimer>
#include <QFile>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <system_error>
#include <thread>
#include <exception>
#include <mutex>

namespace {

// Guards the creation of each parse module's cache; the cache then has its own mutex.
std::mutex g_cacheCreation;

} // namespace

struct TDmParse::TLifecycleCache {
    // What an index is built from.
    struct TKey {
        const TApplicationInfo* App = nullptr;
        quint64 Generation = ~quint64(0);
        TBackboneType Type = btNone;
        QString Region;
        bool operator==(const TKey&) const = default;
    };
    std::mutex Mutex;
    std::unique_ptr<TLifecycleIndex> Index;
    TKey Key;

    static TLifecycleCache& of(const TDmParse& parse) {
        std::lock_guard<std::mutex> lock(g_cacheCreation);
        if (!parse.m_lifecycleCache)
            parse.m_lifecycleCache = std::make_shared<TLifecycleCache>();
        return *parse.m_lifecycleCache;
    }
    static TKey keyOf(const TDmParse& parse) {
        const TApplicationInfo* app = parse.ApplicationInfo.get();
        return {app, app->Generation(), parse.BackboneInfoManager.BackboneType, app->Region};
    }
};

namespace {

std::vector<TSubmissionInfo*> sequencesNewestFirst(const TApplicationInfo& app) {
    std::vector<TSubmissionInfo*> list;
    for (int i = 0; i < app.GetSubmissionCount(); ++i)
        list.push_back(app.GetSubmissionByIndex(i));
    std::stable_sort(list.begin(), list.end(), [](const TSubmissionInfo* a, const TSubmissionInfo* b) {
        return a->SequenceNumber.compare(b->SequenceNumber, Qt::CaseInsensitive) > 0;
    });
    return list;
}

struct DictDeleter {
    void operator()(xmlDict* d) const noexcept { xmlDictFree(d); }
};
using DictPtr = std::unique_ptr<xmlDict, DictDeleter>;

struct CtxtDeleter {
    void operator()(xmlParserCtxt* c) const noexcept { xmlFreeParserCtxt(c); }
};

// Every document of one build keeps its names in the same dictionary, so the nodes of a newer
// document can move into the accumulated one instead of being copied.
qx::DocPtr loadForMerge(const QString& fileName, xmlDict* dict, QStringList& log) {
    std::unique_ptr<xmlParserCtxt, CtxtDeleter> ctxt(xmlNewParserCtxt());
    if (!ctxt)
        return nullptr;
    if (ctxt->dict)
        xmlDictFree(ctxt->dict);
    ctxt->dict = dict;
    xmlDictReference(dict);
    // The parser tells namespace declarations apart by these interned names.
    ctxt->str_xml = xmlDictLookup(dict, BAD_CAST "xml", 3);
    ctxt->str_xmlns = xmlDictLookup(dict, BAD_CAST "xmlns", 5);
    ctxt->str_xml_ns = xmlDictLookup(dict, XML_XML_NAMESPACE, 36);
    // Blank text between elements carries nothing in a backbone. Short values (IDs, operations,
    // types) are kept inside their text nodes: the documents stay in memory while the view is open.
    const QByteArray native = QFile::encodeName(fileName);
    qx::DocPtr doc(xmlCtxtReadFile(ctxt.get(), native.constData(), nullptr,
                                   qx::kSafeParseOptions | XML_PARSE_NOBLANKS | XML_PARSE_COMPACT));
    qx::setDocumentPath(doc.get(), fileName);
    if (!doc || !ctxt->wellFormed) {
        const xmlError* err = xmlCtxtGetLastError(ctxt.get());
        log.append(QStringLiteral("Error message: ") + fileName + QStringLiteral(": ") +
                   (err && err->message ? QString::fromUtf8(err->message).trimmed() : QStringLiteral("not well-formed")));
        return nullptr;
    }
    return doc;
}

} // namespace

const TLifecycleIndex& TDmParse::LifecycleIndex() const {
    TLifecycleCache& c = TLifecycleCache::of(*this);
    std::lock_guard<std::mutex> lock(c.Mutex);
    const TLifecycleCache::TKey key = TLifecycleCache::keyOf(*this);
    if (!c.Index || !(c.Key == key)) {
        c.Index = std::make_unique<TLifecycleIndex>(*key.App, key.Type == btApplication);
        c.Key = key;
    }
    return *c.Index;
}

void TDmParse::PrepareLifecycleIndex() {
    TLifecycleCache& c = TLifecycleCache::of(*this);
    const TLifecycleCache::TKey key = TLifecycleCache::keyOf(*this);
    {
        std::lock_guard<std::mutex> lock(c.Mutex);
        if (c.Index && c.Key == key)
            return;
    }
    // Built without the lock: a paint during the events may ask for statuses and builds its own.
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    auto index = std::make_unique<TLifecycleIndex>(*key.App, key.Type == btApplication, [&] {
        if (ProcessPendingEvents && sinceEvents.elapsed() >= 20) {
            ProcessPendingEvents();
            sinceEvents.start();
        }
    });
    std::lock_guard<std::mutex> lock(c.Mutex);
    // Kept only when the sequences did not change meanwhile.
    if ((c.Index && c.Key == key) || !(TLifecycleCache::keyOf(*this) == key))
        return;
    c.Index = std::move(index);
    c.Key = key;
}

TLeafInfo* TDmParse::GetPreviousVersion(const TLeafInfo* leaf) const { return LifecycleIndex().GetPreviousVersion(leaf); }

TLeafInfo* TDmParse::GetNextVersion(const TLeafInfo* leaf) const { return LifecycleIndex().GetNextVersion(leaf); }

std::optional<std::vector<TLeafInfo*>> TDmParse::GetLaterVersions(const TLeafInfo* leaf) const {
    return LifecycleIndex().GetLaterVersions(leaf);
}

TLeafInfo* TDmParse::GetAppendBase(const TLeafInfo* leaf) const { return LifecycleIndex().GetAppendBase(leaf); }

unsigned char TDmParse::GetLeafLifecycleStatus(const TLeafInfo* leaf) const {
    return LifecycleIndex().GetLeafLifecycleStatus(leaf);
}

QString TDmParse::GetLifecycleStatusText(unsigned char status) {
    const QString key = LifecycleStatusTextKey(status);
    return key.isEmpty() ? QString() : DmLang().GetCommonStr(key);
}

std::vector<TLeafInfo*> TDmParse::GetLifecycleList(const TLeafInfo* leaf) const {
    return LifecycleIndex().GetLifecycleList(leaf);
}

// ---------------------------------------------------------------------------------------------

namespace {

// What one build of the merged documents reads. The files are taken from the model when the build
// starts, so a build on a worker never touches the model.
struct TViewDocsInput {
    QString Region;
    bool Logical = false;
    const TTitleLists* Titles = nullptr;
    const TSettings* Settings = nullptr;
    struct TFiles {
        QString Index;    // empty when the sequence has no location
        QString Regional; // empty when index.xml names none
    };
    std::vector<TFiles> Sequences; // oldest first
};

TViewDocsInput viewDocsInput(const TApplicationInfo& app, bool logical, const TTitleLists* titles,
                             const TSettings* settings) {
    TViewDocsInput in;
    in.Region = app.Region;
    in.Logical = logical;
    in.Titles = titles;
    in.Settings = settings;
    const std::vector<TSubmissionInfo*> sequences = sequencesNewestFirst(app);
    for (auto it = sequences.rbegin(); it != sequences.rend(); ++it)
        in.Sequences.push_back({(*it)->BackboneInfo ? (*it)->BackboneInfo->BackboneUrl : QString(),
                                (*it)->RegionXmlFileName});
    return in;
}

// Merges the backbones of every sequence, oldest first, and applies the lifecycle. Touches nothing
// but its input and the files, so it may run on a worker; messages for the log go to log.
// cancelled is asked between files: a build nobody waits for any more ends early (its result is
// then incomplete and must be dropped).
TCurrentViewDocuments buildViewDocs(const TViewDocsInput& in, const std::function<void()>& progress,
                                    const std::function<bool()>& cancelled, QStringList& log) {
    TCurrentViewDocuments view;
    const bool jp = in.Region == QLatin1String("jp");
    TLifecycleMerger merger(in.Region, *in.Titles, *in.Settings);
    merger.Progress = progress;
    const DictPtr dict(xmlDictCreate());

    for (const TViewDocsInput::TFiles& s : in.Sequences) {
        if (progress)
            progress();
        if (cancelled && cancelled())
            return view;
        if (!s.Index.isEmpty()) {
            if (qx::DocPtr index = loadForMerge(s.Index, dict.get(), log)) {
                if (!view.Index)
                    view.Index = std::move(index);
                else
                    merger.MergeIndexDocument(view.Index.get(), index.get());
            }
        }
        if (s.Regional.isEmpty() || !QFile::exists(s.Regional))
            continue;
        qx::DocPtr regional = loadForMerge(s.Regional, dict.get(), log);
        if (!regional)
            continue;
        if (!view.Regional) {
            view.Regional = std::move(regional);
            continue;
        }
        xmlDoc* result = jp ? merger.MergeJPRegionalDocument(view.Regional.get(), regional.get())
                            : merger.MergeRegionalDocument(view.Regional.get(), regional.get());
        if (result == regional.get()) {
            // The newer document carries the whole result from here on.
            merger.ForgetDocuments();
            view.Regional = std::move(regional);
        }
    }

    xmlNode* indexRoot = qx::root(view.Index.get());
    xmlNode* regionalRoot = qx::root(view.Regional.get());
    TDmParse::RemoveComments(indexRoot);
    TDmParse::RemoveComments(regionalRoot);
    if (!jp && in.Logical) {
        try {
            for (xmlNode* root : {indexRoot, regionalRoot}) {
                if (!root)
                    continue;
                QStringList reorder;
                RestructureSectionLogical(root, reorder);
                ReorderLogicalSection(root, reorder);
            }
        } catch (const std::exception& e) {
            log.append(QStringLiteral("An error was occured when reset section logical: ") + QString::fromUtf8(e.what()));
        }
    }
    merger.RestructureMergedXML(indexRoot);
    if (jp)
        merger.RestructureMergedJPRegionXML(regionalRoot);
    else
        merger.RestructureMergedXML(regionalRoot);
    return view;
}

} // namespace

// A build of the application's merged documents running on a worker. It owns copies of the
// settings it reads, since the window may change them meanwhile.
struct TDmParse::TViewDocsJob {
    TViewDocsCache Key; // what the result is valid for; Docs stays empty
    TTitleLists Titles;
    TSettings Settings;
    TViewDocsInput Input;
    std::atomic<bool> Cancel{false};
    std::mutex Lock;
    std::condition_variable Finished;
    bool Done = false;
    TCurrentViewDocuments Result;
    QStringList Log;
    std::thread Worker;

    ~TViewDocsJob() {
        Cancel = true;
        if (Worker.joinable())
            Worker.join();
    }
};

TDmParse::TViewDocsCache TDmParse::currentViewDocsKey(const TApplicationInfo* app) const {
    TViewDocsCache key;
    key.App = app;
    key.Generation = app->Generation();
    key.Type = int(BackboneInfoManager.BackboneType);
    key.Region = app->Region;
    key.Logical = Config && Config->ShowSectionInLogical;
    return key;
}

bool TDmParse::TViewDocsCache::SameKey(const TViewDocsCache& other) const {
    return App == other.App && Generation == other.Generation && Type == other.Type && Region == other.Region &&
           Logical == other.Logical;
}

TCurrentViewDocuments TDmParse::BuildCurrentViewDocuments(const TApplicationInfo* app) {
    if (!app)
        app = ApplicationInfo.get();
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    // Window events get through every few dozen milliseconds while the documents are built.
    const auto pendingEvents = [&] {
        if (ProcessPendingEvents && sinceEvents.elapsed() >= 20) {
            ProcessPendingEvents();
            sinceEvents.start();
        }
    };
    QStringList log;
    TCurrentViewDocuments view = buildViewDocs(viewDocsInput(*app, Config && Config->ShowSectionInLogical, &TitleLists,
                                                             &UserSettings),
                                               pendingEvents, {}, log);
    for (const QString& line : log)
        WriteLog(line);
    return view;
}

void TDmParse::StartCurrentViewDocuments() {
    const TApplicationInfo* app = ApplicationInfo.get();
    if (!app || app->GetSubmissionCount() == 0)
        return;
    const TViewDocsCache key = currentViewDocsKey(app);
    if ((m_viewDocs.Docs && m_viewDocs.SameKey(key)) || (m_viewDocsJob && m_viewDocsJob->Key.SameKey(key)))
        return;
    m_viewDocsJob.reset();
    auto job = std::make_shared<TViewDocsJob>();
    job->Key = key;
    job->Titles = TitleLists;
    job->Settings = UserSettings;
    job->Input = viewDocsInput(*app, key.Logical, &job->Titles, &job->Settings);
    TViewDocsJob* j = job.get();
    try {
        j->Worker = std::thread([j] {
            QStringList log;
            TCurrentViewDocuments docs = buildViewDocs(j->Input, {}, [j] { return j->Cancel.load(); }, log);
            std::lock_guard<std::mutex> lock(j->Lock);
            j->Result = std::move(docs);
            j->Log = std::move(log);
            j->Done = true;
            j->Finished.notify_all();
        });
    } catch (const std::system_error&) {
        return; // no thread to be had: the first expansion builds them itself
    }
    m_viewDocsJob = std::move(job);
}

std::shared_ptr<const TCurrentViewDocuments> TDmParse::CurrentViewDocuments() {
    const TApplicationInfo* app = ApplicationInfo.get();
    const TViewDocsCache key = currentViewDocsKey(app);
    if (m_viewDocs.Docs && m_viewDocs.SameKey(key))
        return m_viewDocs.Docs;
    if (m_viewDocsJob && m_viewDocsJob->Key.SameKey(key)) {
        // The worker started at open may still be merging: build the version index meanwhile (the
        // statuses need it next). Its window events may have built the documents already.
        PrepareLifecycleIndex();
        if (m_viewDocs.Docs && m_viewDocs.SameKey(currentViewDocsKey(ApplicationInfo.get())))
            return m_viewDocs.Docs;
    }
    if (m_viewDocsJob && m_viewDocsJob->Key.SameKey(key)) {
        const std::shared_ptr<TViewDocsJob> job = std::move(m_viewDocsJob);
        for (;;) {
            std::unique_lock<std::mutex> lock(job->Lock);
            if (job->Finished.wait_for(lock, std::chrono::milliseconds(20), [&] { return job->Done; }))
                break;
            lock.unlock();
            if (ProcessPendingEvents)
                ProcessPendingEvents();
        }
        job->Worker.join();
        for (const QString& line : job->Log)
            WriteLog(line);
        // Events let through while waiting may have built the documents already, or changed the
        // sequences; the result counts only for what it was started for.
        if (!(m_viewDocs.Docs && m_viewDocs.SameKey(key)) && currentViewDocsKey(ApplicationInfo.get()).SameKey(key)) {
            m_viewDocs = key;
            m_viewDocs.Docs = std::make_shared<TCurrentViewDocuments>(std::move(job->Result));
        }
        if (m_viewDocs.Docs && m_viewDocs.SameKey(currentViewDocsKey(ApplicationInfo.get())))
            return m_viewDocs.Docs;
    }
    m_viewDocsJob.reset();
    m_viewDocs = currentViewDocsKey(ApplicationInfo.get());
    m_viewDocs.Docs = std::make_shared<TCurrentViewDocuments>(BuildCurrentViewDocuments());
    return m_viewDocs.Docs;
}

void TDmParse::ForgetCurrentViewDocuments() {
    m_viewDocsJob.reset();
    m_viewDocs = {};
}

// ---------------------------------------------------------------------------------------------

std::vector<std::unique_ptr<TLeafInfo>> TDmParse::GetLeafStatusByItemNodeInfo(const TItemNodeInfo* node) {
    std::vector<std::unique_ptr<TLeafInfo>> out;
    if (!node || node->NodeType != ntLeaf || !node->LeafInfo || !node->LeafInfo->SubmInfo)
        return out;
    const TLeafInfo* leaf = node->LeafInfo;
    TSubmissionInfo* own = leaf->SubmInfo;
    const QString ownIndex = own->BackboneInfo ? own->BackboneInfo->BackboneUrl : QString();
    const QString ownRegional = own->RegionXmlFileName;

    std::vector<TSubmissionInfo*> sequences = sequencesNewestFirst(*ApplicationInfo);
    const auto ownIt = std::find(sequences.begin(), sequences.end(), own);
    if (ownIt == sequences.end())
        return out;
    sequences.erase(ownIt + 1, sequences.end());

    // The first leaf of a file that is the leaf itself or names it.
    const auto walk = [&](TSubmissionInfo* s, const QString& fileName, const QString& ownFile) {
        if (fileName.isEmpty() || !QFile::exists(fileName))
            return;
        try {
            qx::ParseResult parsed = qx::parseFile(fileName);
            if (!parsed.doc)
                throw std::runtime_error(parsed.error.toStdString());
            std::vector<xmlNode*> stack{qx::root(parsed.doc.get())};
            std::vector<xmlNode*> leaves;
            // Document order: children are pushed in reverse.
            while (!stack.empty()) {
                xmlNode* n = stack.back();
                stack.pop_back();
                if (!n)
                    continue;
                if (n->type == XML_ELEMENT_NODE && n->name && !(n->ns && n->ns->prefix) &&
                    xmlStrEqual(n->name, BAD_CAST "leaf"))
                    leaves.push_back(n);
                std::vector<xmlNode*> kids;
                for (xmlNode* c = n->children; c; c = c->next)
                    if (c->type == XML_ELEMENT_NODE)
                        kids.push_back(c);
                stack.insert(stack.end(), kids.rbegin(), kids.rend());
            }
            for (xmlNode* l : leaves) {
                std::unique_ptr<TLeafInfo> read = ReadLeaf(l, s);
                const bool itself = !ownFile.isEmpty() && read->containerFile.contains(ownFile) && read->ID == leaf->ID;
                bool names = false;
                const QString ref = LeafModifiedReference(*read);
                if (!ref.isEmpty()) {
                    const TModifiedReference split = SplitModifiedReference(ref);
                    names = !split.Path.isEmpty() && ownFile.endsWith(split.Path) && split.TargetID == leaf->ID;
                }
                if (itself || names) {
                    out.push_back(std::move(read));
                    return;
                }
            }
        } catch (const std::exception& e) {
            WriteLog(QStringLiteral("Error message: ") + QString::fromUtf8(e.what()));
        }
    };
    for (TSubmissionInfo* s : sequences) {
        walk(s, s->BackboneInfo ? s->BackboneInfo->BackboneUrl : QString(), ownIndex);
        walk(s, s->RegionXmlFileName, ownRegional);
    }
    return out;
}
