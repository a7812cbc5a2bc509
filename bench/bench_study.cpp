// Times the study view and the cross-reference check on an opened application: the outline built
// from the expanded table of contents, every study loaded, the category view, the list of leaves
// sharing a file and the marks written into the table of contents. Not a test: it only prints
// figures: processor milliseconds of the main thread per step.
//
//   bench-study APP_DIR

#include "app/hugepages.h"
#include "app/config.h"
#include "app/langmodule.h"
#include "model/dmparse.h"
#include "nav/population.h"
#include "nav/virtualtree.h"
#include "reports/crossrefs.h"
#include "study/studyview.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

int count(const TVirtualTree& tree, TNodeType type) {
    int n = 0;
    for (const TVirtualNode* node : tree.Nodes())
        n += node->Data().NodeType == type ? 1 : 0;
    return n;
}

// Processor time of this thread since the last call: steadier than wall time on a shared machine.
double ms(QElapsedTimer& t) {
    static double last = 0;
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    const double now = double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
    const double v = now - last;
    last = now;
    t.restart();
    return v;
}

} // namespace

int main(int argc, char* argv[]) {
    RestartWithHeapOnHugePages(argv);
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: bench-study APP_DIR\n");
        return 64;
    }
    TDmParse dm;
    TConfigItem cfg;
    DmLang().SetSettings(&dm.UserSettings);
    DmLang().ChangeApplicationLanguage(QStringLiteral("en"));
    dm.Config = &cfg;
    QElapsedTimer t;
    t.start();
    if (dm.OpenDossier(QDir::cleanPath(QFileInfo(args[1]).absoluteFilePath())) != btApplication) {
        std::fprintf(stderr, "bench-study: not an application folder\n");
        return 1;
    }
    std::printf("open                      %8.1f ms  (%d sequences)\n", ms(t),
                dm.ApplicationInfo->GetSubmissionCount());
    TVirtualTree toc;
    TTreePopulator populator(dm, toc, TPopulatedTree::TableOfContents, &cfg);
    populator.Attach();
    populator.AddApplicationToTreeView();
    toc.SetExpanded(toc.GetFirst()->FirstChild(), true);
    std::printf("table of contents filled  %8.1f ms  (%d leaves)\n", ms(t), count(toc, ntLeaf));

    TStudyView view(dm, &cfg);
    // The window lets its events through where the build calls this: the longest wall-clock gap
    // between two calls is how long the window would not answer.
    QElapsedTimer sinceEvents;
    double longestGap = 0;
    view.ProcessPendingEvents = [&] {
        longestGap = std::max(longestGap, double(sinceEvents.nsecsElapsed()) / 1e6);
        sinceEvents.restart();
    };
    sinceEvents.start();
    view.BuildOutline(toc);
    longestGap = std::max(longestGap, double(sinceEvents.nsecsElapsed()) / 1e6);
    std::printf("study outline             %8.1f ms  (%d studies, %d unreadable files; longest wall-clock gap "
                "between window events %.1f ms)\n",
                ms(t), count(view.Outline(), ntSTFCompositeSection), int(dm.STFFileNameList.size()), longestGap);
    view.Outline().FullExpand();
    std::printf("every study loaded        %8.1f ms  (%d documents)\n", ms(t), count(view.Outline(), ntSTFLeaf));
    view.BuildCategoryView();
    std::printf("category view             %8.1f ms  (%d studies)\n", ms(t),
                count(view.Category(), ntSTFCompositeSection));

    const std::vector<TLeafInfo*> list = BuildReferrencedFileList(dm, nullptr);
    int leaves = 0;
    for (int i = 0; i < dm.ApplicationInfo->GetSubmissionCount(); ++i)
        leaves += dm.ApplicationInfo->GetSubmissionByIndex(i)->LeafCount();
    std::printf("cross-reference list      %8.1f ms  (%d of %d leaves share a file)\n", ms(t), int(list.size()),
                leaves);
    const int marked = MarkCrossReferences(toc, list, dm.ApplicationInfo->Region, DmLang());
    std::printf("marks in the contents     %8.1f ms  (%d rows)\n", ms(t), marked);
    const int studyMarks = MarkCrossReferences(view.Outline(), list, dm.ApplicationInfo->Region, DmLang());
    std::printf("marks in the study view   %8.1f ms  (%d rows)\n", ms(t), studyMarks);
    return 0;
}
