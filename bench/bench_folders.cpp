// Times the two trees that show a folder as it lies on disk: the folder view and the NeeS view
// (the sequences' folders merged into one tree). Not a test: it only prints figures: wall-clock
// and processor milliseconds per tree (processor time is steadier on a shared machine), and the
// longest wall-clock gap between two of the builder's progress calls, where the window lets its
// events through.
//
//   bench-folders DIR

#include "nav/folderview.h"
#include "nav/virtualtree.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct TRun {
    double Ms = 0;
    double CpuMs = 0;
    double LongestGap = 0;
    long Calls = 0;
};

template <typename F>
TRun timed(TFolderViewBuilder& builder, F&& build) {
    TRun run;
    QElapsedTimer total, sinceEvents;
    builder.Progress = [&] {
        run.LongestGap = std::max(run.LongestGap, double(sinceEvents.nsecsElapsed()) / 1e6);
        sinceEvents.restart();
        ++run.Calls;
    };
    const double cpu = cpuMs();
    total.start();
    sinceEvents.start();
    build();
    run.CpuMs = cpuMs() - cpu;
    run.LongestGap = std::max(run.LongestGap, double(sinceEvents.nsecsElapsed()) / 1e6);
    run.Ms = double(total.nsecsElapsed()) / 1e6;
    builder.Progress = nullptr;
    return run;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: bench-folders DIR\n");
        return 64;
    }
    const QString dir = QDir::cleanPath(QFileInfo(args[1]).absoluteFilePath());
    TVirtualTree folderTree, neesTree;
    TFolderViewBuilder folder, nees;
    const TRun f = timed(folder, [&] { folder.BuildFolderView(folderTree, dir); });
    std::printf("folder view  %9.1f ms wall %9.1f ms CPU  (%d nodes; longest gap between window events %.1f ms, "
                "%ld calls)\n",
                f.Ms, f.CpuMs, folderTree.TotalCount(), f.LongestGap, f.Calls);
    std::fflush(stdout);
    bool isNees = false;
    const TRun n = timed(nees, [&] { isNees = nees.BuildNeeSView(neesTree, dir, QStringLiteral("Cumulative View")); });
    std::printf("NeeS view    %9.1f ms wall %9.1f ms CPU  (%s, %d nodes; longest gap between window events %.1f ms, "
                "%ld calls)\n",
                n.Ms, n.CpuMs, isNees ? "NeeS folder" : "not a NeeS folder", neesTree.TotalCount(), n.LongestGap,
                n.Calls);
    folder.Clear(folderTree);
    nees.Clear(neesTree);
    return 0;
}
