// The folder and NeeS tabs and the NeeS menu on folders written by the test; the revisions window
// on the lifecycle fixture application; the view-switch button and the lifecycle-mode text.

#include "../fixtures/pdf/minipdf.h"
#include "model/dmparse.h"
#include "nav/revisions.h"
#include "nav/virtualtree.h"
#include "ui/activity/activityview.h"
#include "ui/docs/documentarea.h"
#include "ui/folder/folderviews.h"
#include "ui/mainwindow.h"
#include "ui/nav/treemodel.h"
#include "ui/nav/treepopup.h"
#include "ui/navtree.h"
#include "ui/revisions/submissionhistory.h"
#include "ui_support.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

namespace {

const QString kUsApp = QStringLiteral(QUELLON_SOURCE_DIR "/tests/fixtures/lifecycle/us-app");
const QString kSamples = QStringLiteral(QUELLON_SOURCE_DIR "/samples");

void writeFile(const QString& root, const QString& rel, const QByteArray& data) {
    const QString path = root + QLatin1Char('/') + rel;
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A PDF made by the fixture's MiniPdf builder from Numbered(1, text), so each file the tests write
// carries its own text.
QByteArray pdf(const QString& text) {
    return MiniPdf::TDocument::Numbered(1, text).Build();
}

// The tree as indented lines of what the view shows.
QStringList shown(QTreeView* view) {
    // Each row becomes one line, indented two spaces per level: a child of the root shows as "
    // name" and a grandchild as "    name". Rows are visited in model order, depth first, so the
    // list follows what the view shows from top to bottom.
    QStringList lines;
    // The walk is held in a std::function so that the lambda can call itself for each child.
    std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
        for (int r = 0; r < view->model()->rowCount(parent); ++r) {
            const QModelIndex i = view->model()->index(r, 0, parent);
            lines << QString(depth * 2, QLatin1Char(' ')) + i.data().toString();
            walk(i, depth + 1);
        }
    };
    walk(QModelIndex(), 0);
    return lines;
}

// Finds the page by its object name anywhere below the left tab widget, then asks whether the tab
// at that page's index is shown.
bool tabVisible(TFrmMain* window, const char* name) {
    QTabWidget* pages = window->LeftPages();
    return pages->isTabVisible(pages->indexOf(pages->findChild<QWidget*>(QLatin1String(name))));
}

QWidget* currentPage(TFrmMain* window) {
    return window->LeftPages()->currentWidget();
}

// Does nothing unless QUELLON_SCREENSHOT_DIR is set. Otherwise it lets the event loop run for 300
// ms before grabbing the widget and saves the image as name.png in that folder.
void saveScreenshot(QWidget* widget, const char* name) {
    const QString dir = qEnvironmentVariable("QUELLON_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QTest::qWait(300);
    widget->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Finds the submission by sequence number, then the first leaf record in it whose ID matches.
// FindVersionNode maps that record to its node in the given tree. Returns nullptr when the
// sequence or the leaf is absent, and the callers QVERIFY the result.
TVirtualNode* leafNode(TVirtualTree& tree, const TDmParse& parse, const char* seq, const char* id) {
    const TSubmissionInfo* s = parse.ApplicationInfo->GetSubmissionBySequenceNum(QLatin1String(seq));
    if (!s)
        return nullptr;
    for (const auto& rec : s->ItemNodeInfoList)
        if (rec->NodeType == ntLeaf && rec->LeafInfo && rec->LeafInfo->ID == QLatin1String(id))
            return FindVersionNode(tree, rec->LeafInfo);
    return nullptr;
}

// Reads one column's text from every top-level row in display order, so after a sort the list
// reflects the new order.
QStringList column(QTreeWidget* list, int col) {
    QStringList texts;
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        texts << list->topLevelItem(r)->text(col);
    return texts;
}

} // namespace

class TestFolderViews : public QObject {
    Q_OBJECT
private:
    // A scratch home directory that lasts for the whole test case; initTestCase hands it to
    // UseScratchHomeAndBuildData.
    QTemporaryDir m_home;

    // Returns nullptr if the window is never exposed, which the callers check with QVERIFY.
    // processEvents lets queued work from opening the folder run before the test reads the window.
    std::unique_ptr<TFrmMain> openWindow(const QString& folder) {
        auto window = std::make_unique<TFrmMain>(QStringList{QStringLiteral("quellon")});
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        window->OpenApplication(folder, true);
        QCoreApplication::processEvents();
        return window;
    }

private Q_SLOTS:
    void initTestCase() { uitest::UseScratchHomeAndBuildData(m_home); }
    // Clears the application folder override once all tests have run.
    void cleanupTestCase() { SetAppFolderOverride(QString()); }

    // Two sequences, 0000 and 0001, each get ctd-toc.pdf and m1/m1-toc.pdf, and only 0000 also
    // gets m1/cover.pdf. The NeeS view must merge them under one root and tag each file with its
    // sequence.
    void neesFolderShowsMergedSequencesAndOpensFirstTable() {
        QTemporaryDir nees;
        for (const char* seq : {"0000", "0001"}) {
            const QString s = QLatin1String(seq);
            writeFile(nees.path(), s + "/ctd-toc.pdf", pdf("CTD " + s));
            writeFile(nees.path(), s + "/m1/m1-toc.pdf", pdf("M1 " + s));
        }
        writeFile(nees.path(), "0000/m1/cover.pdf", pdf("Cover"));
        auto window = openWindow(nees.path());
        QVERIFY(window);
        QCOMPARE(window->DmParse->BackboneInfoManager.BackboneType, btNeeS);
        QVERIFY(tabVisible(window.get(), "tsNeeS"));
        QVERIFY(tabVisible(window.get(), "tsFolderView"));
        QVERIFY(!tabVisible(window.get(), "tsTOC"));
        QCOMPARE(currentPage(window.get())->objectName(), QStringLiteral("tsNeeS"));
        TFolderViews* folders = window->FolderViews();
        QTreeView* neesView = folders->View(TFolderViews::NeeSView);
        // The m1 folder from both sequences appears once. Its three files carry sequence tags, and
        // both m1-toc.pdf copies are listed next to each other.
        QCOMPARE(shown(neesView),
                 QStringList({QStringLiteral("Cumulative View"), QStringLiteral("  ctd-toc.pdf (0000)"),
                              QStringLiteral("  m1"), QStringLiteral("    cover.pdf (0000)"),
                              QStringLiteral("    m1-toc.pdf (0000)"), QStringLiteral("    m1-toc.pdf (0001)"),
                              QStringLiteral("  ctd-toc.pdf (0001)")}));

        // The NeeS menu offers the tables that exist and has opened the first one, CTD of 0000.
        const TMainMenus& m = window->Menus();
        QVERIFY(m.NeeS->isEnabled());
        // One entry per NeeS menu item: the first two tables exist in the folder (CTD and M1), and
        // the other four are hidden.
        const bool expected[] = {true, true, false, false, false, false};
        for (size_t i = 0; i < m.NeeSItems.size(); ++i)
            QCOMPARE(m.NeeSItems[i]->isVisible(), expected[i]);
        TDocumentArea* docs = window->DocumentArea();
        QCOMPARE(docs->TabCount(), 1);
        QCOMPARE(docs->TabRecord(0)->PhysicsFileInfo->LongFileName, nees.path() + "/0000/ctd-toc.pdf");
        QCOMPARE(folders->FocusedNode(TFolderViews::FolderView)->Data().PhysicsFileInfo->FileName,
                 QStringLiteral("ctd-toc.pdf"));
        // A table that does not exist opens nothing; an existing one opens once, then comes forward.
        m.NeeSItems[3]->trigger();
        QCOMPARE(docs->TabCount(), 1);
        m.NeeSItems[1]->trigger();
        QCOMPARE(docs->TabCount(), 2);
        QCOMPARE(docs->TabRecord(docs->ActiveTab())->PhysicsFileInfo->LongFileName,
                 nees.path() + "/0000/m1/m1-toc.pdf");
        // Item 0 is already open as tab 0, so triggering it again makes that tab active and adds
        // no new one.
        m.NeeSItems[0]->trigger();
        QCOMPARE(docs->TabCount(), 2);
        QCOMPARE(docs->ActiveTab(), 0);

        // Popup: folders expand and collapse, files open; a double-click on the second sequence's
        // table opens that copy.
        TVirtualTree& tree = folders->Tree(TFolderViews::NeeSView);
        // The root's children are ctd-toc.pdf (0000) at index 0 and the m1 folder at index 1.
        TVirtualNode* m1 = tree.GetFirst()->Child(1);
        folders->FocusNode(TFolderViews::NeeSView, m1);
        QVERIFY(folders->PreparePopup(TFolderViews::NeeSView));
        using F = TFolderPopupItem;
        // For a folder node the popup hides Open and offers expand/collapse. For a file node this
        // is reversed.
        QVERIFY(!folders->PopupAction(F::Open)->isVisible());
        QVERIFY(folders->PopupAction(F::ExpandAll)->isVisible());
        folders->PopupAction(F::CollapseAll)->trigger();
        QVERIFY(!m1->IsExpanded());
        folders->PopupAction(F::ExpandAll)->trigger();
        QVERIFY(m1->IsExpanded());
        // Inside m1 the children are cover.pdf, m1-toc.pdf (0000) and m1-toc.pdf (0001), so index
        // 2 is the 0001 copy.
        TVirtualNode* second = m1->Child(2);
        folders->FocusNode(TFolderViews::NeeSView, second);
        QVERIFY(folders->PreparePopup(TFolderViews::NeeSView));
        QVERIFY(folders->PopupAction(F::Open)->isVisible() && folders->PopupAction(F::Open)->isEnabled());
        QCOMPARE(folders->PopupAction(F::OpenInNewWindow)->text(), QStringLiteral("Open in &New Window"));
        QVERIFY(!folders->PopupAction(F::ExpandAll)->isVisible());
        // Return on the focused node opens it. It is a different file from the one in tab 1, so a
        // third tab opens.
        QTest::keyClick(neesView, Qt::Key_Return);
        QCOMPARE(docs->TabCount(), 3);
        QCOMPARE(docs->TabRecord(docs->ActiveTab())->PhysicsFileInfo->LongFileName,
                 nees.path() + "/0001/m1/m1-toc.pdf");
        saveScreenshot(window.get(), "nees-view");

        // The folder view lists the folder as it is; its tab focuses the root.
        window->LeftPages()->setCurrentWidget(window->LeftPages()->findChild<QWidget*>(QStringLiteral("tsFolderView")));
        QTreeView* folderView = folders->View(TFolderViews::FolderView);
        QCOMPARE(folders->FocusedNode(TFolderViews::FolderView), folders->Tree(TFolderViews::FolderView).GetFirst());
        // mid(1, 3) skips the root line and keeps the first three lines below it.
        QCOMPARE(shown(folderView).mid(1, 3),
                 QStringList({QStringLiteral("  0000"), QStringLiteral("    ctd-toc.pdf"), QStringLiteral("    m1")}));
        saveScreenshot(window.get(), "folder-view");

        // Opening another folder closes the NeeS folder's tabs; their records went with them.
        window->OpenApplication(kUsApp, true);
        QCOMPARE(docs->TabCount(), 0);
        QVERIFY(!tabVisible(window.get(), "tsNeeS"));
        QVERIFY(tabVisible(window.get(), "tsFolderView"));
        QVERIFY(!m.NeeS->isEnabled());
    }

    // The folder is still parsed as btNeeS, but the NeeS tab stays hidden and the folder view
    // opens instead.
    void folderThatIsNotNeeSShowsTheFolderView() {
        QTemporaryDir plain;
        writeFile(plain.path(), "0000/ctd-toc.pdf", pdf("CTD"));
        writeFile(plain.path(), "0001a/ctd-toc.pdf", pdf("CTD"));
        auto window = openWindow(plain.path());
        QVERIFY(window);
        QCOMPARE(window->DmParse->BackboneInfoManager.BackboneType, btNeeS);
        QVERIFY(!tabVisible(window.get(), "tsNeeS"));
        QVERIFY(tabVisible(window.get(), "tsFolderView"));
        QCOMPARE(currentPage(window.get())->objectName(), QStringLiteral("tsFolderView"));
        // Five lines: the root, the folders 0000 and 0001a, and one ctd-toc.pdf in each.
        QCOMPARE(shown(window->FolderViews()->View(TFolderViews::FolderView)).size(), 5);
    }

    void revisionsWindowFollowsTheTreeAndOpensVersions() {
        auto window = openWindow(kUsApp);
        QVERIFY(window);
        // The cumulative view is set before b1 is looked up in the table of contents tree.
        window->SetTOCViewType(vtCumulativeView);
        TNavTree* toc = window->TocTree();
        TVirtualNode* b1 = leafNode(toc->Tree(), *window->DmParse, "0001", "b1");
        QVERIFY(b1);
        toc->FocusNode(b1);
        QVERIFY(window->PrepareTreePopup(toc));
        QAction* revisions = window->TreePopup()->Action(TTreePopupItem::ViewRevisions);
        QVERIFY(revisions->isVisible() && revisions->isEnabled());
        revisions->trigger();

        TFrmSubmissionHistory* history = window->RevisionsWindow();
        QVERIFY(history->isVisible());
        QVERIFY(history->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!history->isModal());
        QTreeWidget* list = history->List();
        // Column 2 holds sequence/ID, column 5 the file that was modified, and column 6 the
        // status. b1 and b2 both modify 0000/b0, which is why b0 reads Replaced. The current row
        // is 1, which is b1, the node that was focused.
        QCOMPARE(column(list, 2), QStringList({"0000/b0", "0001/b1", "0002/b2"}));
        QCOMPARE(column(list, 5), QStringList({"", "0000/b0", "0000/b0"}));
        QCOMPARE(column(list, 6), QStringList({"Replaced", "Current", "Current"}));
        QCOMPARE(list->headerItem()->text(5), QStringLiteral("Modified File"));
        QCOMPARE(list->indexOfTopLevelItem(list->currentItem()), 1);
        saveScreenshot(history, "revisions-window");

        // Sorting by status, twice: ascending, then descending.
        history->SortByColumn(6);
        QCOMPARE(column(list, 6), QStringList({"Current", "Current", "Replaced"}));
        history->SortByColumn(6);
        QCOMPARE(column(list, 6), QStringList({"Replaced", "Current", "Current"}));

        // A click on a row selects its version in the tree.
        history->ClickRow(0);
        TVirtualNode* focused = toc->FocusedNode();
        QVERIFY(focused && focused->Data().LeafInfo);
        QCOMPARE(focused->Data().LeafInfo->ID, QStringLiteral("b0"));

        // A click in the tree on another document reloads the window.
        TVirtualNode* e0 = leafNode(toc->Tree(), *window->DmParse, "0000", "e0");
        toc->FocusNode(e0);
        QCOMPARE(column(list, 2), QStringList({"0000/e0"}));

        // Double-click opens the version and hides the window.
        QSignalSpy opened(window.get(), &TFrmMain::OpenNodeRequested);
        history->OpenRow(0);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).value<TItemNodeInfo*>(), &e0->Data());
        QVERIFY(!history->isVisible());
    }

    void revisionsFromARemovedActivityWarnInsteadOfOpening() {
        auto window = openWindow(kUsApp);
        QVERIFY(window);
        TDmParse& parse = *window->DmParse;
        // Opens the activity view for sequence 0001, which adds one group with its own tree.
        window->OpenRegulatoryActivity(parse.ApplicationInfo->GetSubmissionBySequenceNum(QStringLiteral("0001")));
        TActivityView* activity = window->ActivityView();
        QCOMPARE(activity->GroupCount(), 1);
        TVirtualTree& tree = activity->Tree(0)->Tree();
        TVirtualNode* b1 = leafNode(tree, parse, "0001", "b1");
        QVERIFY(b1);
        TFrmSubmissionHistory* history = window->RevisionsWindow();
        // The history is bound to the activity tree through a pointer. Removing the group below
        // leaves the window with rows but no tree behind them.
        history->ShowLifecycleListToLV(b1->Data().LeafInfo, &tree, parse.ApplicationInfo->Region);
        history->show();
        QVERIFY(history->List()->topLevelItemCount() > 0);
        activity->RemoveGroup(activity->GroupTag(0));

        QSignalSpy opened(window.get(), &TFrmMain::OpenNodeRequested);
        QSignalSpy warned(history, &TFrmSubmissionHistory::TreeGoneWarned);
        // OpenRow and OpenAllDocuments each emit TreeGoneWarned, so the count is 2. Nothing is
        // opened, and the window stays visible.
        history->OpenRow(0);
        history->OpenAllDocuments();
        history->ClickRow(0);
        QCOMPARE(warned.count(), 2); // the click stays silent
        QCOMPARE(opened.count(), 0);
        QVERIFY(history->isVisible());
    }

    void viewSwitchButtonAndLifecycleMode() {
        auto window = openWindow(kSamples + QStringLiteral("/us-demo"));
        QVERIFY(window);
        auto* mode = window->findChild<QLabel*>(QStringLiteral("lblLifecycleMode"));
        QVERIFY(mode);
        QCOMPARE(mode->text(), QStringLiteral("Explicit Lifecycle Mode"));
        QAction* sw = window->ViewSwitchButton();
        QCOMPARE(sw->objectName(), QStringLiteral("tbnCumulativeView"));
        QVERIFY(sw->isVisible());
        QVERIFY(!sw->isChecked());
        QCOMPARE(sw->toolTip(), QStringLiteral("Switch to Cumulative View"));
        // Triggering the button switches to the cumulative view. The button becomes checked and
        // its tooltip then offers the way back.
        sw->trigger();
        QCOMPARE(window->TOCViewType(), vtCumulativeView);
        QVERIFY(sw->isChecked());
        QCOMPARE(sw->toolTip(), QStringLiteral("Switch to Current View"));
        // The menu switches back and the button follows.
        window->Menus().CurrentView->trigger();
        QVERIFY(!sw->isChecked());
        // Left page 1 is not the contents tab, and the button is hidden there.
        window->LeftPages()->setCurrentIndex(1);
        QVERIFY2(!sw->isVisible(), "the button belongs to the contents tab");
        // Chronology is a Report command for every region but eu.
        QVERIFY(window->Menus().Chronology->isVisible());
        window->OpenApplication(kSamples + QStringLiteral("/eu-demo"), true);
        QVERIFY(!window->Menus().Chronology->isVisible());
        // A single sequence has no cumulative view.
        window->OpenApplication(kSamples + QStringLiteral("/us-demo/0000"), true);
        QCOMPARE(window->DmParse->BackboneInfoManager.BackboneType, btSubmission);
        QVERIFY(!sw->isVisible());
    }
};

QTEST_MAIN(TestFolderViews)
#include "tst_folderviews.moc"
