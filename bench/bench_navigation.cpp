// Times what a reviewer does first in the main window on a large dossier: open it, expand the
// table of contents, Expand All, switch between the current and cumulative views. Prints
// milliseconds per step; run on the offscreen platform or under a display.
//
//   QT_QPA_PLATFORM=offscreen bench-navigation DOSSIER-FOLDER

#include "app/folders.h"
#include "nav/virtualtree.h"
#include "ui/mainwindow.h"
#include "ui/nav/treemodel.h"
#include "ui/navtree.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdio>

int main(int argc, char** argv) {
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
    auto step = [&](const char* name, const auto& action) {
        clock.start();
        action();
        QCoreApplication::processEvents();
        std::printf("%-40s %8lld ms\n", name, static_cast<long long>(clock.elapsed()));
    };
    step("open", [&] { window.OpenApplication(QString::fromLocal8Bit(argv[1]), true); });
    TVirtualTree& toc = window.TocTree()->Tree();
    TVirtualNode* viewRoot = toc.GetFirst() ? toc.GetFirst()->FirstChild() : nullptr;
    if (!viewRoot) {
        std::fprintf(stderr, "bench-navigation: nothing to show in %s\n", argv[1]);
        return 1;
    }
    QTreeView* view = window.TocTree()->View();
    step("expand the current view", [&] { view->expand(window.TocTree()->Model()->IndexOf(viewRoot)); });
    step("Expand All (current view)", [&] {
        window.TocTree()->FocusNode(viewRoot);
        window.TocTree()->ExpandAll();
    });
    step("switch to the cumulative view", [&] { window.SetTOCViewType(vtCumulativeView); });
    step("Expand All (cumulative view)", [&] {
        window.TocTree()->FocusNode(viewRoot);
        window.TocTree()->ExpandAll();
    });
    step("switch back to the current view", [&] { window.SetTOCViewType(vtCurrentView); });
    step("Collapse All", [&] {
        window.TocTree()->FocusNode(viewRoot);
        window.TocTree()->CollapseAll();
    });
    return 0;
}
