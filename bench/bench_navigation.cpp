// Times what a reviewer does first in the main window on a large dossier: open it, expand the
// table of contents, Expand All, switch between the current and cumulative views. Prints, per
// step, the milliseconds it took and the longest time the event loop went without running (a
// timer ticks every few milliseconds; a gap is the time between two ticks, or between the start
// or end of the step and the nearest tick) and the processor time of the window's own thread (on a
// shared machine it says more than the wall time), then the peak resident memory of the process.
//
//   QT_QPA_PLATFORM=offscreen bench-navigation DOSSIER-FOLDER

#include "app/hugepages.h"
#include "app/folders.h"
#include "nav/virtualtree.h"
#include "resident.h"
#include "ui/mainwindow.h"
#include "ui/nav/treemodel.h"
#include "ui/navtree.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

// Peak resident set of this process so far, in KiB.
long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Processor time of the calling thread so far, in milliseconds.
qint64 threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int leafCount(const TVirtualTree& tree) {
    int n = 0;
    for (const TVirtualNode* node : tree.Nodes())
        n += node->Data().NodeType == ntLeaf ? 1 : 0;
    return n;
}

} // namespace

int main(int argc, char** argv) {
    RestartWithHeapOnHugePages(argv);
    QApplication app(argc, argv);
    if (argc != 2 || !QFileInfo(QString::fromLocal8Bit(argv[1])).isDir()) {
        std::fprintf(stderr, "Usage: bench-navigation DOSSIER-FOLDER\n");
        return 64;
    }
    // The run must not touch the user's configuration or recent list.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("QUELLON_NO_DIALOGS", "1");
    SetAppFolderOverride(QCoreApplication::applicationDirPath());

    TFrmMain window({QStringLiteral("quellon")});
    window.show();
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    qint64 longestGapOverall = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });
    ticker.start();

    std::printf("%-40s %8s %11s %11s %9s\n", "step", "ms", "longest gap", "GUI CPU ms", "RSS MiB");
    auto step = [&](const char* name, const auto& action) {
        clock.start();
        const qint64 cpuBefore = threadCpuMs();
        lastTick = 0;
        longestGap = 0;
        action();
        QCoreApplication::processEvents();
        const qint64 total = clock.elapsed();
        longestGap = std::max(longestGap, total - lastTick);
        longestGapOverall = std::max(longestGapOverall, longestGap);
        const qint64 cpu = threadCpuMs() - cpuBefore;
        std::printf("%-40s %8lld %8lld ms %11lld %9.1f\n", name, static_cast<long long>(total),
                    static_cast<long long>(longestGap), static_cast<long long>(cpu), double(residentKiB()) / 1024.0);
        std::fflush(stdout);
    };
    step("open", [&] { window.OpenApplication(QString::fromLocal8Bit(argv[1]), true); });
    TVirtualTree& toc = window.TocTree()->Tree();
    TVirtualNode* viewRoot = toc.GetFirst() ? toc.GetFirst()->FirstChild() : nullptr;
    if (!viewRoot) {
        std::fprintf(stderr, "bench-navigation: nothing to show in %s\n", argv[1]);
        return 1;
    }
    QTreeView* view = window.TocTree()->View();
    const auto rootIndex = [&] { return window.TocTree()->Model()->IndexOf(viewRoot); };
    step("expand the current view", [&] { view->expand(rootIndex()); });
    step("collapse the current view", [&] { view->collapse(rootIndex()); });
    step("expand the current view again", [&] { view->expand(rootIndex()); });
    step("Expand All (current view)", [&] {
        window.TocTree()->FocusNode(viewRoot);
        window.TocTree()->ExpandAll();
    });
    step("switch to the cumulative view", [&] { window.SetTOCViewType(vtCumulativeView); });
    step("Expand All (cumulative view)", [&] {
        window.TocTree()->FocusNode(viewRoot);
        window.TocTree()->ExpandAll();
    });
    // Counted while both views' nodes exist: collapsing the view root drops them.
    const int leaves = leafCount(toc);
    step("switch back to the current view", [&] { window.SetTOCViewType(vtCurrentView); });
    step("Collapse All", [&] {
        window.TocTree()->FocusNode(viewRoot);
        window.TocTree()->CollapseAll();
    });
    const long peak = peakResidentKiB();
    std::printf("%-40s %8lld ms\n", "longest event-loop gap", static_cast<long long>(longestGapOverall));
    std::printf("%-40s %8d\n", "leaf nodes in the table of contents", leaves);
    std::printf("%-40s %8.1f MiB\n", "peak resident memory", double(peak) / 1024.0);
    if (leaves > 0)
        std::printf("%-40s %8.2f KiB\n", "peak resident memory per leaf", double(peak) / leaves);
    return 0;
}
