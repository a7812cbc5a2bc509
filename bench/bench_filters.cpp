// Times the filter passes over a large dossier's table of contents and sequences tree once their
// nodes exist, and the building of every node a filtered pass needs first. Prints milliseconds.
//
//   bench-filters DOSSIER-FOLDER

#include "app/hugepages.h"
#include "app/config.h"
#include "app/folders.h"
#include "app/langmodule.h"
#include "model/dmparse.h"
#include "nav/display.h"
#include "nav/filters.h"
#include "nav/population.h"
#include "nav/virtualtree.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

// CPU time of the process: on a machine shared with other jobs it says more than the wall clock.
double cpuMs() {
    // Process-wide CPU time, not only this thread's, so any work the filters or tree hand to other
    // threads is counted as well.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // Folds seconds and nanoseconds into one millisecond figure; for example, 2 s and 500000 ns
    // give 2000.5 ms. Callers only subtract two readings, so where the clock starts does not
    // matter.
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Counts leaf nodes. With shownOnly set, a leaf counts only if it and every ancestor report
// visible, so a visible leaf under a hidden folder is not counted as shown.
int countLeaves(TVirtualTree& tree, bool shownOnly) {
    int n = 0;
    for (TVirtualNode* node : tree.Nodes()) {
        if (node->Data().NodeType != ntLeaf)
            continue;
        bool shown = true;
        // Climbs until the first hidden node or until Parent() returns null, whichever comes
        // first.
        for (const TVirtualNode* p = node; p && shown; p = p->Parent())
            shown = p->IsVisible();
        // The bool adds 1 or 0. Without shownOnly every leaf adds 1.
        n += !shownOnly || shown;
    }
    return n;
}

} // namespace

int main(int argc, char** argv) {
    RestartWithHeapOnHugePages(argv);
    QCoreApplication app(argc, argv);
    // Needs exactly one argument, and it must name an existing folder.
    if (argc != 2 || !QFileInfo(QString::fromLocal8Bit(argv[1])).isDir()) {
        std::fprintf(stderr, "Usage: bench-filters DOSSIER-FOLDER\n");
        return 64;
    }
    QTemporaryDir home;
    // Points the data home at a temporary folder that exists until main returns, so settings the
    // run writes land there.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    SetAppFolderOverride(QCoreApplication::applicationDirPath());

    TDmParse dm;
    TConfigItem cfg;
    DmLang().SetSettings(&dm.UserSettings);
    DmLang().ChangeApplicationLanguage(QStringLiteral("en"));
    dm.Config = &cfg;
    QElapsedTimer clock;
    std::printf("%-52s %9s %9s\n", "step", "wall ms", "cpu ms");
    // The CPU reading is taken before the wall timer starts, so the two figures cover the same
    // action. The CPU figure is process time, so it can exceed the wall time when several threads
    // work.
    auto step = [&](const char* name, const std::function<void()>& action) {
        const double cpu = cpuMs();
        clock.start();
        action();
        std::printf("%-52s %9lld %9.0f\n", name, static_cast<long long>(clock.elapsed()), cpuMs() - cpu);
    };
    TBackboneType type = btNone;
    step("open", [&] { type = dm.OpenDossier(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath()); });
    // Only an application goes on. A single submission or anything else ends the run with status
    // 1.
    if (type != btApplication) {
        std::fprintf(stderr, "bench-filters: %s is not an application\n", argv[1]);
        return 1;
    }

    TVirtualTree toc;
    TVirtualTree sequences;
    TTreePopulator tocPopulator(dm, toc, TPopulatedTree::TableOfContents, &cfg);
    TTreePopulator seqPopulator(dm, sequences, TPopulatedTree::Sequences, &cfg);
    // Each populator is attached before it fills its tree; both trees read the same parsed
    // dossier.
    tocPopulator.Attach();
    seqPopulator.Attach();
    tocPopulator.AddApplicationToTreeView();
    seqPopulator.AddSubmissionsToSequenceView();

    TGlobalFilter filter;
    TNodeDisplayState state;
    state.Parse = &dm;
    state.Config = &cfg;
    state.Filter = &filter;
    TTreeFilters filters(dm, filter, &cfg);
    // The same predicate serves the benchmark's own full expand and the one the filters call when
    // they need nodes. A filtered pass therefore finds the tree built to the same extent as the
    // first step left it.
    const auto noStudies = [](const TVirtualNode* n) { return n->Data().NodeType != ntSTFCompositeSection; };
    filters.ExpandForFilter = [&](TVirtualTree& t, TVirtualNode* node) { t.FullExpand(node, noStudies); };

    step("build every table-of-contents node (full expand)", [&] { toc.FullExpand(nullptr, noStudies); });
    step("current-view hiding (repaint rules)", [&] { RefreshTOCVisibility(state, toc); });
    std::printf("table of contents: %d nodes, %d leaves\n", toc.TotalCount(), countLeaves(toc, false));

    std::printf("  leaves shown: %d\n", countLeaves(toc, true));
    step("pass, nothing filtered", [&] { filters.DoAllFilters(toc, fkTableOfContents); });
    // UpdateFiltered runs after each change to the filter fields and before the pass that should
    // see it.
    filter.Module3Filter = true;
    filters.UpdateFiltered();
    step("pass, Module 3 hidden (nodes exist)", [&] { filters.DoAllFilters(toc, fkTableOfContents); });
    std::printf("  leaves shown: %d\n", countLeaves(toc, true));
    filter.Module3Filter = false;
    filter.SequenceFilters = {QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003")};
    filter.SubmissionDateFilter = true;
    // With SubmissionDateFilter on, only the lower bound of the date range is set here.
    filter.SubmDateFrom = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    filters.UpdateFiltered();
    step("pass, 3 sequences and a date range (nodes exist)", [&] { filters.DoAllFilters(toc, fkTableOfContents); });
    step("repaint rules after that pass", [&] { RefreshTOCVisibility(state, toc); });
    std::printf("  leaves shown: %d\n", countLeaves(toc, true));
    // As the viewer runs it: the pass, then the painting rules on what it shows.
    filters.Repaint = [&](TVirtualTree& t, TFilterTreeKind) { RefreshTOCVisibility(state, t); };
    filter.SequenceFilters.clear();
    filter.SubmissionDateFilter = false;
    filter.Module4Filter = true;
    filters.UpdateFiltered();
    step("pass with repaint, Module 4 hidden (nodes exist)", [&] { filters.DoAllFilters(toc, fkTableOfContents); });
    std::printf("  leaves shown: %d\n", countLeaves(toc, true));
    // Cleared so that the sequences passes below do not run the table-of-contents rules.
    filters.Repaint = nullptr;

    // Resets every filter field to its default, so only the replace-operation filter is active on
    // the sequences tree.
    filter = TGlobalFilter();
    filter.OperationReplaceFilter = true;
    filters.UpdateFiltered();
    // The sequences tree was populated but never fully expanded. Any node this pass needs is built
    // through ExpandForFilter inside the timed step.
    step("sequences tree: build every node, then the pass", [&] { filters.DoAllFilters(sequences, fkSequences); });
    std::printf("sequences tree: %d nodes, %d leaves, %d shown\n", sequences.TotalCount(),
                countLeaves(sequences, false), countLeaves(sequences, true));
    // The same filter again on nodes the previous pass built, giving the pass alone.
    step("sequences tree: pass again (nodes exist)", [&] { filters.DoAllFilters(sequences, fkSequences); });
    return 0;
}
