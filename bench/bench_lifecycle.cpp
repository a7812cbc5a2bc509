// Times the lifecycle engine on an opened application: building the current-view documents and
// computing the lifecycle status of every leaf. Not a test: it only prints figures.
//
//   bench-lifecycle APP_DIR [--repeat R]

#include "app/hugepages.h"
#include "app/folders.h"
#include "app/langmodule.h"
#include "model/dmparse.h"
#include "model/lifecycle.h"
#include "model/lifecyclestatus.h"
#include "resident.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

namespace {

// Takes a copy and sorts it. With an even count it picks the upper middle value: {4,1,3,2} sorts
// to 1,2,3,4 and index 2 gives 3. An empty list gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Wall and processor figures are kept as parallel lists, one entry per run, so each median is
// taken separately.
struct TFigures {
    std::vector<double> Wall, Cpu;
    void add(std::pair<double, double> f) {
        Wall.push_back(f.first);
        Cpu.push_back(f.second);
    }
};

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Processor time of this thread: steadier than wall time on a shared machine.
double cpuMs() {
    // Counts only the calling thread, so work done on other threads is not in the processor
    // figures.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// start reads both clocks. stop leaves them running, so one start can be followed by several
// stops.
struct TStopwatch {
    QElapsedTimer Wall;
    double Cpu = 0;
    void start() {
        Wall.restart();
        Cpu = cpuMs();
    }
    // Returns the pair as wall milliseconds, then processor milliseconds.
    std::pair<double, double> stop() const { return {ms(Wall), cpuMs() - Cpu}; }
};

} // namespace

int main(int argc, char* argv[]) {
    RestartWithHeapOnHugePages(argv);
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    // toInt yields 0 for a value that is not a number, and max turns that into 1 run. A trailing
    // --repeat with no value is taken as the folder, and the last plain argument wins.
    int repeat = 3;
    QString dir;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--repeat") && i + 1 < args.size())
            repeat = std::max(1, args[++i].toInt());
        else
            dir = args[i];
    }
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) {
        std::fprintf(stderr, "Usage: bench-lifecycle APP_DIR [--repeat R]\n");
        return 64;
    }

    TDmParse dm;
    DmLang().SetSettings(&dm.UserSettings);
    DmLang().ChangeApplicationLanguage(QStringLiteral("en"));
    QElapsedTimer timer;
    timer.start();
    // The result of the open is not checked. Its time is only printed and is left out of the
    // medians.
    dm.OpenDossier(QDir::cleanPath(QFileInfo(dir).absoluteFilePath()));
    const double openMs = ms(timer);

    // Leaves are collected once, across every sequence, and reused in each run. Records that are
    // not leaves or have no LeafInfo are skipped.
    std::vector<TLeafInfo*> leaves;
    for (int i = 0; i < dm.ApplicationInfo->GetSubmissionCount(); ++i)
        for (const auto& rec : dm.ApplicationInfo->GetSubmissionByIndex(i)->ItemNodeInfoList)
            if (rec->NodeType == ntLeaf && rec->LeafInfo)
                leaves.push_back(rec->LeafInfo);
    std::printf("application: %d sequences, %zu leaves, region %s (opened in %.0f ms, not part of the figures)\n",
                dm.ApplicationInfo->GetSubmissionCount(), leaves.size(), qPrintable(dm.ApplicationInfo->Region),
                openMs);

    TFigures build, index, status, total;
    int counts[256] = {};
    TStopwatch watch, all;
    // Memory is sampled in the first run only: before and after building the current-view
    // documents, while view still holds them.
    long residentBefore = 0, residentWithDocuments = 0;
    for (int r = 0; r < repeat; ++r) {
        if (r == 0)
            residentBefore = residentKiB();
        watch.start();
        TCurrentViewDocuments view = dm.BuildCurrentViewDocuments();
        build.add(watch.stop());
        if (r == 0)
            residentWithDocuments = residentKiB();

        // The all stopwatch starts after the build, so the total covers the index and the statuses
        // only.
        all.start();
        watch.start();
        TLifecycleIndex lifecycle(*dm.ApplicationInfo, dm.BackboneInfoManager.BackboneType == btApplication);
        index.add(watch.stop());

        watch.start();
        // Cleared each run, so the printed tally is that of the last run.
        std::fill(std::begin(counts), std::end(counts), 0);
        for (TLeafInfo* leaf : leaves)
            ++counts[leaf->Status = lifecycle.GetLeafLifecycleStatus(leaf)];
        status.add(watch.stop());
        total.add(all.stop());
    }
    std::printf("resident memory: %.1f MiB after open, %.1f MiB with the current-view documents (%.2f KiB per "
                "leaf more)\n",
                double(residentBefore) / 1024.0, double(residentWithDocuments) / 1024.0,
                leaves.empty() ? 0.0 : double(residentWithDocuments - residentBefore) / double(leaves.size()));
    std::printf("median of %d runs, wall / processor time in ms\n", repeat);
    std::printf("current-view documents: %8.1f / %8.1f\n", median(build.Wall), median(build.Cpu));
    std::printf("lifecycle index:        %8.1f / %8.1f\n", median(index.Wall), median(index.Cpu));
    std::printf("status of every leaf:   %8.1f / %8.1f\n", median(status.Wall), median(status.Cpu));
    std::printf("index + statuses:       %8.1f / %8.1f\n", median(total.Wall), median(total.Cpu));
    std::printf("statuses:");
    // Only status values that occurred are printed, as value=count.
    for (int s = 0; s < 256; ++s)
        if (counts[s])
            std::printf(" %d=%d", s, counts[s]);
    std::printf("\n");
    return 0;
}
