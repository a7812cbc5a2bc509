// Main window commands on the bundled dossiers: the tree popup, Expand All / Collapse All, the menus
// after opening, hiding and restoring the navigation pane, and its width per language.

#include "app/folders.h"
#include "model/dmparse.h"
#include "nav/virtualtree.h"
#include "ui/app/aboutbox.h"
#include "ui/mainwindow.h"
#include "ui/nav/thinbar.h"
#include "ui/nav/treemodel.h"
#include "ui/nav/treepopup.h"
#include "ui/navtree.h"
#include "ui_support.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QtTest>

namespace {

const QString kSamples = QStringLiteral(QUELLON_SOURCE_DIR "/samples");
using P = TTreePopupItem;

// Right-clicks the row of node the way the platform does: a context-menu event on the viewport.
void rightClick(TNavTree* tree, TVirtualNode* node) {
    // The row rectangle is looked up from the node's model index; an invalid rectangle means the
    // row is not laid out (a closed parent or scrolled away), so a click there would reach no row.
    QTreeView* view = tree->View();
    const QRect row = view->visualRect(tree->Model()->IndexOf(node));
    // A failing QVERIFY2 here returns only from this helper; the calling test goes on and fails at
    // its next check.
    QVERIFY2(row.isValid(), "the row is on screen");
    const QPoint pos = row.center();
    // The local position is in viewport coordinates and the global one is mapped from the
    // viewport, matching what a real right click delivers to a tree view.
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view->viewport()->mapToGlobal(pos));
    // sendEvent is synchronous, so the focus change and the popup request have been handled when
    // rightClick returns.
    QApplication::sendEvent(view->viewport(), &event);
}

// Scans the whole tree in Nodes() order and returns the first node of the type; with below given,
// only nodes for which IsAncestorOf(below, n) holds can match. Returns nullptr when nothing
// matches.
TVirtualNode* firstOfType(TVirtualTree& tree, TNodeType type, TVirtualNode* below = nullptr) {
    for (TVirtualNode* n : tree.Nodes())
        if (n->Data().NodeType == type && (!below || tree.IsAncestorOf(below, n)))
            return n;
    return nullptr;
}

// Nodes below top that Expand All must have opened: everything with children, studies excepted.
QStringList closedAfterExpandAll(TVirtualTree& tree, TVirtualNode* top) {
    QStringList closed;
    // GetNext walks depth first, so the first node that is neither top nor below it ends the loop;
    // reaching the end of the tree (nullptr) ends it too.
    for (TVirtualNode* n = top; n && (n == top || tree.IsAncestorOf(top, n));) {
        // A composite section below top is skipped together with its whole subtree, because Expand
        // All leaves studies closed; top itself is checked whatever its type.
        if (n != top && n->Data().NodeType == ntSTFCompositeSection) {
            n = tree.GetNextSkipChildren(n);
            continue;
        }
        // The node type number of each closed node with children is recorded, so a failing compare
        // with an empty list shows which kinds stayed closed.
        if (n->HasChildren() && !n->IsExpanded())
            closed << QString::number(n->Data().NodeType);
        n = tree.GetNext(n);
    }
    return closed;
}

// Receives what would go to the web browser or the system.
class TUrlSink : public QObject {
    Q_OBJECT
public:
    // URLs in the order they were handed over to the handler.
    QList<QUrl> Opened;
public Q_SLOTS:
    // The slot name must stay "open": setUrlHandler is given it as a string and calls it by name.
    void open(const QUrl& url) { Opened.append(url); }
};

} // namespace

class TestMainMenus : public QObject {
    Q_OBJECT
private:
    // Scratch home for the whole test object; it is removed when the object is destroyed at the
    // end of the run.
    QTemporaryDir m_home;

    // A shown window with the application open; the trees can be expanded from code once exposed.
    std::unique_ptr<TFrmMain> openWindow(const QString& folder) {
        auto window = std::make_unique<TFrmMain>(QStringList{QStringLiteral("quellon")});
        window->show();
        window->OpenApplication(folder, true);
        // A null window tells the caller the window never got exposed; every caller checks it with
        // QVERIFY before using it.
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        // Lets the events queued by opening run, so the trees and menus reflect the opened dossier
        // before the test reads them.
        QCoreApplication::processEvents();
        return window;
    }

private Q_SLOTS:
    void initTestCase() {
        // Runs once before all tests, so every window made in this class reads and writes below
        // m_home.
        uitest::UseScratchHomeAndBuildData(m_home);
    }
    // Clears the folder override so nothing later in the process points at the temporary home,
    // which goes away with the test object.
    void cleanupTestCase() { SetAppFolderOverride(QString()); }

    void popupOnEuApplicationRootOffersTrackingTable() {
        auto window = openWindow(kSamples + QStringLiteral("/eu-demo"));
        QVERIFY(window);
        TNavTree* toc = window->TocTree();
        TVirtualNode* app = toc->Tree().GetFirst();
        QCOMPARE(app->Data().NodeType, ntApplication);
        rightClick(toc, app);
        TTreePopup* popup = window->TreePopup();
        // The popup is shown through event handling, so QTRY polls for it. On the application
        // root, Properties and Open are hidden, and Expand All is disabled while Collapse All is
        // enabled.
        QTRY_VERIFY(popup->isVisible());
        QVERIFY(popup->Action(P::TrackingTable)->isVisible());
        QVERIFY(popup->Action(P::TrackingTable)->isEnabled());
        QVERIFY(!popup->Action(P::Properties)->isVisible());
        QVERIFY(!popup->Action(P::Open)->isVisible());
        QVERIFY(!popup->Action(P::ExpandAll)->isEnabled());
        QVERIFY(popup->Action(P::CollapseAll)->isEnabled());
        // Closed before the next right click so the following checks see the popup prepared for
        // the new row.
        popup->close();

        // The row under the mouse becomes the focused node; the view root offers the view switch.
        TVirtualNode* viewRoot = app->FirstChild();
        rightClick(toc, viewRoot);
        QCOMPARE(toc->FocusedNode(), viewRoot);
        QAction* sw = popup->Action(P::SwitchViewType);
        QVERIFY(sw->isVisible() && sw->isEnabled());
        // The ampersand marks the mnemonic letter; the text names the view the command would
        // switch to, so it must flip once the switch is done.
        QCOMPARE(sw->text(), QStringLiteral("Switch to Cu&mulative View"));
        popup->close();
        // The action is triggered after the popup closed; the switch still happens because the
        // action itself carries the command.
        sw->trigger();
        QCOMPARE(window->TOCViewType(), vtCumulativeView);
        // PrepareTreePopup updates the actions for the focused node without a right click, which
        // is what refreshes the caption checked next.
        QVERIFY(window->PrepareTreePopup(toc));
        QCOMPARE(sw->text(), QStringLiteral("Switch to Current &View"));
    }

    void leafCommandsOpenAndCopyTheLink() {
        auto window = openWindow(kSamples + QStringLiteral("/eu-demo"));
        QVERIFY(window);
        TNavTree* toc = window->TocTree();
        TVirtualNode* viewRoot = toc->Tree().GetFirst()->FirstChild();
        toc->FocusNode(viewRoot);
        // Expand All from the view root fills the lazily loaded current view, so leaves exist to
        // search.
        toc->ExpandAll();
        TVirtualNode* leaf = nullptr;
        for (TVirtualNode* n : toc->Tree().VisibleNodes())
            if (n->Data().NodeType == ntLeaf && n->Data().LeafInfo->operation != QLatin1String("delete")) {
                leaf = n;
                break;
            }
        QVERIFY(leaf);
        toc->FocusNode(leaf);
        QVERIFY(window->PrepareTreePopup(toc));
        TTreePopup* popup = window->TreePopup();
        QVERIFY(popup->Action(P::Open)->isEnabled());
        // On a leaf Expand All is hidden altogether, not just disabled.
        QVERIFY(!popup->Action(P::ExpandAll)->isVisible());

        // Open and Open in New Window report through two different signals; each spy must see
        // exactly one emission.
        QSignalSpy open(window.get(), &TFrmMain::OpenNodeRequested);
        QSignalSpy external(window.get(), &TFrmMain::OpenNodeExternallyRequested);
        popup->Action(P::Open)->trigger();
        popup->Action(P::OpenInNewWindow)->trigger();
        QCOMPARE(open.count(), 1);
        // The first argument is the address of the leaf's own data and the second is true, so the
        // count of one also shows that Open in New Window did not emit OpenNodeRequested.
        QCOMPARE(open.at(0).at(0).value<TItemNodeInfo*>(), &leaf->Data());
        QCOMPARE(open.at(0).at(1).toBool(), true);
        QCOMPARE(external.count(), 1);
        popup->Action(P::CopyLink)->trigger();
        // Copy Link puts the leaf's url on the clipboard exactly as stored.
        QCOMPARE(QGuiApplication::clipboard()->text(), leaf->Data().LeafInfo->url);
    }

    void expandAllOpensTheFocusedSequence() {
        auto window = openWindow(kSamples + QStringLiteral("/eu-demo"));
        QVERIFY(window);
        window->LeftPages()->setCurrentIndex(1);
        TNavTree* seq = window->SequenceTree();
        TVirtualTree& tree = seq->Tree();
        TVirtualNode* app = tree.GetFirst();
        seq->FocusNode(app);
        // With the application root focused Expand All is disabled, as on the popup of the
        // contents tree.
        QVERIFY2(!window->Menus().TbExpandAll->isEnabled(), "not on the application root");

        // The second sequence is focused, so the checks below can show that Expand All opens only
        // the focused sequence and leaves Child(0) closed.
        TVirtualNode* second = app->Child(1);
        QCOMPARE(second->Data().NodeType, ntSubmission);
        seq->FocusNode(second);
        QVERIFY(window->Menus().TbExpandAll->isEnabled());
        window->Menus().TbExpandAll->trigger();
        QVERIFY(second->IsExpanded());
        // An empty list means every node with children below the sequence, composite sections
        // excepted, is open.
        QCOMPARE(closedAfterExpandAll(tree, second), QStringList());
        TVirtualNode* section = firstOfType(tree, ntSection, second);
        QVERIFY(section && section->IsExpanded());
        // The node's flag and the view's state are separate; QTRY waits until the view also shows
        // the section expanded.
        QTRY_VERIFY(seq->View()->isExpanded(seq->Model()->IndexOf(section)));
        QVERIFY2(!app->Child(0)->IsExpanded(), "other sequences stay closed");

        // Collapse All with the same focus closes the sequence and the nodes inside it.
        window->Menus().TbCollapseAll->trigger();
        QVERIFY(!second->IsExpanded());
        QVERIFY(!section->IsExpanded());
    }

    void navigationPaneHidesAndRestores() {
        auto window = openWindow(kSamples + QStringLiteral("/eu-demo"));
        QVERIFY(window);
        QWidget* pane = window->NavigationPane();
        TThinBar* bar = window->NavigationBar();
        // The same width the language test expects after switching back to en.
        QCOMPARE(pane->width(), 386);
        window->LeftPages()->setCurrentIndex(1);
        // The user widened the pane; restoring brings the standard width back.
        auto* splitter = window->findChild<QSplitter*>(QStringLiteral("splMain"));
        QVERIFY(splitter);
        const auto widen = [&] {
            // The pane gets 520 pixels and the other side the rest; the layout settles through
            // events, hence the QTRY.
            splitter->setSizes({520, splitter->width() - 520});
            QTRY_COMPARE(pane->width(), 520);
        };
        widen();

        auto* close = window->findChild<QToolButton*>(QStringLiteral("btnCloseNavigationPane"));
        QVERIFY(close);
        // Closing hides the pane and shows the thin bar in its place with its caption.
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!pane->isVisible());
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->Caption(), QStringLiteral("Navigation Pane"));
        QVERIFY2(bar->width() < 40, "a thin bar");
        // The caption is painted along the bar, below the restore button.
        const QImage image = bar->grab().toImage();
        // The background is sampled one pixel in from the bottom left. Each pixel from 8 pixels
        // below the restore button down, last column excluded, that differs from it counts as ink;
        // more than 50 means the caption was painted there, and the count is printed on failure.
        const QColor background = image.pixelColor(1, image.height() - 2);
        int inked = 0;
        for (int y = bar->RestoreButton()->geometry().bottom() + 8; y < image.height(); ++y)
            for (int x = 0; x < image.width() - 1; ++x)
                inked += image.pixelColor(x, y) != background;
        QVERIFY2(inked > 50, qPrintable(QString::number(inked)));

        // The restore button keeps the tab; the bar also goes to the table of contents.
        QTest::mouseClick(bar->RestoreButton(), Qt::LeftButton);
        QVERIFY(pane->isVisible());
        QVERIFY(!bar->isVisible());
        QTRY_COMPARE(pane->width(), 386);
        QCOMPARE(window->LeftPages()->currentIndex(), 1);

        widen();
        // HideNavigationPane does what the close button did above.
        window->HideNavigationPane();
        // A click on the bar itself, 20 pixels above its bottom, restores the pane and, unlike the
        // restore button, switches to the tab named tsTOC.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 20));
        QVERIFY(pane->isVisible());
        QTRY_COMPARE(pane->width(), 386);
        QCOMPARE(window->LeftPages()->currentWidget()->objectName(), QStringLiteral("tsTOC"));
    }

    void paneWidthFollowsTheLanguage() {
        auto window = openWindow(kSamples + QStringLiteral("/us-demo"));
        QVERIFY(window);
        QWidget* pane = window->NavigationPane();
        const struct {
            const char* lang;
            int width;
        } steps[] = {{"de", 466}, {"zh-CN", 336}, {"it", 336}, {"fr", 406}, {"ja", 466}, {"en", 386}};
        for (const auto& step : steps) {
            window->ChangeLanguage(QLatin1String(step.lang));
            QTRY_COMPARE(pane->width(), step.width);
            // The language code is stored in the configuration exactly as passed.
            QCOMPARE(window->ConfigItem.ApplicationLang, QLatin1String(step.lang));
        }
    }

    // The shipped settings hold placeholder web addresses: Help Contents shows the bundled help,
    // and the commands and the about box link that would lead to a placeholder are not offered.
    void helpLeadsOnlyToRealPages() {
        TUrlSink sink;
        // file, http and https are sent to the sink, so no command opens a real browser or viewer
        // during the test.
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &sink, "open");
        // No dossier is opened; the help commands do not need one.
        auto window = std::make_unique<TFrmMain>(QStringList{QStringLiteral("quellon")});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const TMainMenus& m = window->Menus();
        QVERIFY(!m.OnlineHelp->isVisible());
        QVERIFY(!m.CheckUpdates->isVisible());
        QVERIFY(m.HelpContents->isVisible() && m.HelpContents->isEnabled());
        // Help Contents is triggered with online help on and then off; both calls must open the
        // same bundled page.
        for (bool online : {true, false}) {
            window->ConfigItem.UseOnlineHelp = online;
            m.HelpContents->trigger();
        }
        // The handlers are removed before any compare, since a failing compare returns early and
        // the sink would be destroyed while still registered.
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        QCOMPARE(sink.Opened.size(), 2);
        for (const QUrl& url : sink.Opened)
            QCOMPARE(url, QUrl::fromLocalFile(GetHelpFolder(QStringLiteral("en")) + QStringLiteral("index.html")));
        // The page opened must exist on disk, not just be a well formed URL.
        QVERIFY(QFileInfo::exists(sink.Opened.first().toLocalFile()));

        // With an empty address the comments label is hidden; with a real address it is shown.
        TAboutBox placeholder{QString()};
        QVERIFY(placeholder.findChild<QLabel*>(QStringLiteral("lblComments"))->isHidden());
        TAboutBox real{QStringLiteral("https://www.tarnwick.eu/")};
        QVERIFY(!real.findChild<QLabel*>(QStringLiteral("lblComments"))->isHidden());
    }

    void menusAfterOpening() {
        auto window = openWindow(kSamples + QStringLiteral("/us-demo"));
        QVERIFY(window);
        const TMainMenus& m = window->Menus();
        QVERIFY(m.Report->menuAction()->isVisible());
        QVERIFY(m.Search->isEnabled());
        QVERIFY(m.CurrentView->isVisible());
        QVERIFY(!m.FileBookmarks->isVisible());
        // The NeeS command is disabled for a dossier that is not NeeS.
        QVERIFY(!m.NeeS->isEnabled());
        window->LeftPages()->setCurrentIndex(1);
        // Switching to tab 1 hides the view items and shows GroupByRelated.
        QVERIFY2(!m.CurrentView->isVisible(), "the view items belong to the contents tab");
        QVERIFY(m.GroupByRelated->isVisible());

        QTemporaryDir nees;
        // An empty folder holding one subfolder named m1 is read as a NeeS dossier, as the next
        // compare confirms.
        QDir(nees.path()).mkpath(QStringLiteral("m1"));
        window->OpenApplication(nees.path(), true);
        QCOMPARE(window->DmParse->BackboneInfoManager.BackboneType, btNeeS);
        // After the switch to NeeS, the report menu, search, Add Sequence, the search button and
        // the view item are all gone or disabled.
        QVERIFY(!m.Report->menuAction()->isVisible());
        QVERIFY(!m.Search->isEnabled());
        QVERIFY(!m.AddSequence->isVisible());
        QVERIFY(!m.TbSearch->isVisible());
        QVERIFY(!m.CurrentView->isVisible());
    }
};

// QTEST_MAIN creates the application object and runs every private slot in declaration order; the
// moc include is needed because Q_OBJECT classes are declared in this .cpp.
QTEST_MAIN(TestMainMenus)
#include "tst_mainmenus.moc"
