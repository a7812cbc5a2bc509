// Times a whole-tree search of a large dossier's table of contents: filling the nodes, taking the
// snapshot on the calling (GUI) thread, and the walk on a worker thread, for a few search texts.
// Prints milliseconds.
//
//   bench-search DOSSIER-FOLDER

#include "app/hugepages.h"
#include "app/config.h"
#include "app/folders.h"
#include "app/langmodule.h"
#include "model/dmparse.h"
#include "nav/display.h"
#include "nav/globalfilter.h"
#include "nav/population.h"
#include "nav/virtualtree.h"
#include "search/searchthread.h"
#include "search/searchwalk.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

// Process-wide CPU time, so the walk step's figure includes the worker thread's processing.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    RestartWithHeapOnHugePages(argv);
    QCoreApplication app(argc, argv);
    // Needs exactly one argument, and it must name an existing folder.
    if (argc != 2 || !QFileInfo(QString::fromLocal8Bit(argv[1])).isDir()) {
        std::fprintf(stderr, "Usage: bench-search DOSSIER-FOLDER\n");
        return 64;
    }
    QTemporaryDir home;
    // Settings written during the run go to a temporary folder that is removed when home is
    // destroyed at the end of main.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    SetAppFolderOverride(QCoreApplication::applicationDirPath());

    TDmParse dm;
    TConfigItem cfg;
    DmLang().SetSettings(&dm.UserSettings);
    DmLang().ChangeApplicationLanguage(QStringLiteral("en"));
    dm.Config = &cfg;
    QElapsedTimer clock;
    std::printf("%-56s %9s %9s\n", "step", "wall ms", "cpu ms");
    auto step = [&](const QString& name, const std::function<void()>& action) {
        const double cpu = cpuMs();
        clock.start();
        action();
        std::printf("%-56s %9lld %9.0f\n", qPrintable(name), static_cast<long long>(clock.elapsed()), cpuMs() - cpu);
    };
    TBackboneType type = btNone;
    step(QStringLiteral("open"),
         [&] { type = dm.OpenDossier(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath()); });
    // Both an application and a single submission can be searched. Anything else ends with status
    // 1.
    if (type != btApplication && type != btSubmission) {
        std::fprintf(stderr, "bench-search: %s is not an eCTD dossier\n", argv[1]);
        return 1;
    }
    TVirtualTree toc;
    TTreePopulator populator(dm, toc, TPopulatedTree::TableOfContents, &cfg);
    populator.Attach();
    // The table of contents is filled by the call matching the dossier kind opened.
    if (type == btApplication)
        populator.AddApplicationToTreeView();
    else
        populator.AddSingleSubmissionToTreeView();
    TGlobalFilter filter;
    // This display state is read only by the snapshot callback below, which refreshes each leaf's
    // status through it.
    TNodeDisplayState state;
    state.Parse = &dm;
    state.Config = &cfg;
    state.Filter = &filter;

    step(QStringLiteral("fill the nodes a search needs"), [&] { FillAllSearchNodes(toc); });
    int leaves = 0;
    // The comparison adds 1 for each leaf.
    for (TVirtualNode* n : toc.Nodes())
        leaves += n->Data().NodeType == ntLeaf;
    std::printf("table of contents: %d nodes, %d leaves\n", toc.TotalCount(), leaves);

    const struct {
        const char* text;
        bool replaced;
        bool sections;
    } searches[] = {{"report", false, false}, {"zzz-no-such-title", false, true}, {"a", true, true}};
    for (const auto& s : searches) {
        TTocSearchCriteria criteria;
        criteria.Text = QString::fromUtf8(s.text);
        criteria.IncludeReplaced = s.replaced;
        criteria.IncludeSections = s.sections;
        // Each search covers modules m1 to m5 and every sequence of the dossier, so the walk is
        // over the whole tree.
        criteria.Region = SearchRegion(dm.ApplicationInfo.get());
        for (int i = 1; i <= 5; ++i)
            criteria.Modules << QStringLiteral("m%1").arg(i);
        for (int i = 0; i < dm.ApplicationInfo->GetSubmissionCount(); ++i)
            criteria.Sequences << dm.ApplicationInfo->GetSubmissionByIndex(i)->SequenceNumber;
        // For example, the third search is labelled 'a' +replaced +sections.
        const QString label = QStringLiteral("'%1'%2%3")
                                  .arg(criteria.Text, s.replaced ? QStringLiteral(" +replaced") : QString(),
                                       s.sections ? QStringLiteral(" +sections") : QString());
        TSearchSnapshot items;
        // Spans both steps, including their printing, so the combined figure is slightly above the
        // sum of the two.
        QElapsedTimer total;
        total.start();
        step(QStringLiteral("snapshot (GUI thread) ") + label, [&] {
            // The snapshot is taken on this thread, and the callback refreshes a node's leaf
            // status as the snapshot reaches it.
            items = TakeTocSnapshot(toc, criteria, dm.UserSettings,
                                    [&state](TVirtualNode* n) { RefreshLeafStatus(state, n); });
        });
        int hits = 0;
        step(QStringLiteral("walk (worker thread, hits delivered) ") + label, [&] {
            // The snapshot is moved into the thread, so each search takes a fresh snapshot first.
            TSearchThread thread(std::move(items), criteria, 1);
            QEventLoop loop;
            QObject::connect(&thread, &TSearchThread::HitsFound, &loop,
                             [&](quint64, const QList<int>& batch) { hits += int(batch.size()); });
            QObject::connect(&thread, &TSearchThread::SearchFinished, &loop, &QEventLoop::quit);
            thread.start();
            // exec returns only when SearchFinished reaches the loop, so the step covers the walk
            // and the handling of the hit batches received before it.
            loop.exec();
        });
        std::printf("  %d hits; snapshot and walk together %lld ms\n", hits, static_cast<long long>(total.elapsed()));
    }
    return 0;
}
