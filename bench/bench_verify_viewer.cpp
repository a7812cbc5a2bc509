// Times a checksum verification of a whole dossier in the main window and how responsive the window
// stays meanwhile: the time to list the files (on the GUI thread, which builds the current view),
// the run itself (the worker hashing while the report window fills), and the largest gap between
// two turns of the event loop in each phase. Run on the offscreen platform or under a display.
//
//   QT_QPA_PLATFORM=offscreen bench-verify-viewer DOSSIER-FOLDER [--sequences]
//
// --sequences verifies from the sequences tree's root instead of the table of contents (no current
// view to build).

#include "app/hugepages.h"
#include "app/folders.h"
#include "nav/virtualtree.h"
#include "ui/mainwindow.h"
#include "ui/navtree.h"
#include "ui/verify/verifycontroller.h"
#include "ui/verify/verifyresult.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

// Watches the event loop: a zero-interval timer fires on every turn, so the longest time between
// two firings is the longest the window could not react.
struct TGapWatch {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 largest = 0;
    long long ticks = 0;
    QTimer timer;
    TGapWatch() {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            largest = std::max(largest, now - last);
            last = now;
            ++ticks;
        });
    }
    void Start() {
        largest = 0;
        ticks = 0;
        clock.start();
        last = 0;
        timer.start();
    }
    // The gap still open counts too.
    double LargestMs() const { return double(std::max(largest, clock.nsecsElapsed() - last)) / 1e6; }
};

} // namespace

int main(int argc, char** argv) {
    RestartWithHeapOnHugePages(argv);
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool fromSequences = args.contains(QStringLiteral("--sequences"));
    QString folder;
    for (const QString& a : args)
        if (!a.startsWith(QLatin1String("--")))
            folder = a;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        std::fprintf(stderr, "Usage: bench-verify-viewer DOSSIER-FOLDER [--sequences]\n");
        return 64;
    }
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("QUELLON_NO_DIALOGS", "1");
    SetAppFolderOverride(QCoreApplication::applicationDirPath());

    TFrmMain window({QStringLiteral("quellon")});
    window.show();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    window.OpenApplication(folder, true);
    QCoreApplication::processEvents();
    std::printf("open                                 %8lld ms\n", static_cast<long long>(clock.elapsed()));

    TNavTree* tree = fromSequences ? window.SequenceTree() : window.TocTree();
    TVirtualNode* root = tree->Tree().GetFirst();
    if (!root) {
        std::fprintf(stderr, "bench-verify-viewer: nothing to verify in %s\n", qPrintable(folder));
        return 1;
    }
    tree->FocusNode(root);
    TVerifyController* controller = window.VerifyController();

    // The run starts inside the command; the listing before it runs on the GUI thread.
    QElapsedTimer run;
    qint64 listMs = 0;
    QObject::connect(controller, &TVerifyController::RunningChanged, [&](bool running) {
        if (running) {
            listMs = clock.elapsed();
            run.start();
        }
    });
    TGapWatch gaps;
    bool completed = false;
    TVerifyCounts counts;
    QEventLoop loop;
    QObject::connect(controller, &TVerifyController::Finished, [&](bool done, const TVerifyCounts& c) {
        completed = done;
        counts = c;
        loop.quit();
    });
    clock.start();
    // Queued, so that the command runs inside the event loop as a menu click would.
    QTimer::singleShot(0, &window, [&] {
        gaps.Start();
        if (!window.VerifyTreeNode(tree))
            loop.quit();
    });
    double listGapMs = 0;
    QObject::connect(controller, &TVerifyController::RunningChanged, [&](bool running) {
        if (running) {
            listGapMs = gaps.LargestMs();
            gaps.Start();
        }
    });
    loop.exec();
    const qint64 runMs = run.isValid() ? run.elapsed() : 0;
    const double runGapMs = gaps.LargestMs();
    std::printf("list the files (GUI thread)          %8lld ms  (%d entries)\n", static_cast<long long>(listMs),
                controller->List().Count());
    std::printf("verify run                           %8lld ms  (%d rows: %d passed, %d failed%s)\n",
                static_cast<long long>(runMs), counts.Passed + counts.Failed, counts.Passed, counts.Failed,
                completed ? "" : ", not completed");
    std::printf("largest event-loop gap while listing %8.1f ms\n", listGapMs);
    std::printf("largest event-loop gap during run    %8.1f ms  (%lld turns)\n", runGapMs, gaps.ticks);
    return completed ? 0 : 1;
}
