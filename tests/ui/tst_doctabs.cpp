// Document tabs and the lists fed from the trees while the table of contents is rebuilt: a tab
// keeps its document across view switches and a language switch, the tab and tree commands act on
// that document alone, the properties window shows the checksum result the tree shows, and the
// selected document stays selected when the view changes.

#include "app/langmodule.h"
#include "bookmarks/bookmarks.h"
#include "model/dmparse.h"
#include "nav/virtualtree.h"
#include "ui/bookmarks/bookmarkcommands.h"
#include "ui/bookmarks/bookmarkpane.h"
#include "ui/docs/documentarea.h"
#include "ui/docs/pagecontrol.h"
#include "ui/mainwindow.h"
#include "ui/nav/treepopup.h"
#include "ui/navtree.h"
#include "ui/print/printlist.h"
#include "ui/properties/detaildialog.h"
#include "ui/verify/verifycontroller.h"
#include "verify/verifyreport.h"

#include "ui_support.h"

#include <QApplication>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

namespace {

const QString kEuDemo = QStringLiteral(QUELLON_SOURCE_DIR "/samples/eu-demo");

void showContentsPage(TFrmMain& window) {
    window.LeftPages()->setCurrentWidget(window.LeftPages()->findChild<QWidget*>(QStringLiteral("tsTOC")));
}

// "Expand All" from the toolbar with the view root focused, as a reviewer starts.
void expandAll(TFrmMain& window) {
    TNavTree* toc = window.TocTree();
    TVirtualNode* app = toc->Tree().GetFirst();
    QVERIFY(app && app->FirstChild() && app->FirstChild()->Data().NodeType == ntCurrent);
    toc->FocusNode(app->FirstChild());
    window.Menus().TbExpandAll->trigger();
}

bool shown(TVirtualTree& tree, const TVirtualNode* node) {
    for (; node && node != tree.RootNode(); node = node->Parent())
        if (!node->IsVisible())
            return false;
    return node != nullptr;
}

// The leaf row of the contents tree whose title starts with title and whose sequence is sequence,
// among the rows the view shows.
TVirtualNode* tocLeaf(TFrmMain& window, const QString& title, const QString& sequence) {
    TVirtualTree& tree = window.TocTree()->Tree();
    for (TVirtualNode* n : tree.Nodes()) {
        const TItemNodeInfo& r = n->Data();
        if (r.NodeType == ntLeaf && r.LeafInfo && r.LeafInfo->title.startsWith(title) && r.LeafInfo->SubmInfo &&
            r.LeafInfo->SubmInfo->SequenceNumber == sequence && shown(tree, n))
            return n;
    }
    return nullptr;
}

// Focuses the row and runs a tree popup item on it.
void runTreeItem(TFrmMain& window, TVirtualNode* node, TTreePopupItem item) {
    TNavTree* toc = window.TocTree();
    toc->FocusNode(node);
    QVERIFY(window.PrepareTreePopup(toc));
    QAction* action = window.TreePopup()->Action(item);
    QVERIFY(action->isVisible() && action->isEnabled());
    action->trigger();
}

QAction* tabItem(QMenu& menu, const char* name) {
    QAction* a = menu.findChild<QAction*>(QLatin1String(name));
    return a && a->isVisible() && a->isEnabled() ? a : nullptr;
}

// A user's click on a document tab.
void clickTab(TFrmMain& window, int index) {
    TKvtzTabBar* bar = window.DocumentArea()->PageControl()->KvtzTabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QCOMPARE(window.DocumentArea()->ActiveTab(), index);
}

// Runs action, which shows a modal properties window, and returns the given fields of it.
QStringList propertiesFields(QObject* context, QAction* action, const QStringList& fields) {
    QStringList values;
    QTimer::singleShot(0, context, [&] {
        if (auto* d = qobject_cast<TFrmDetail*>(QApplication::activeModalWidget())) {
            for (const QString& f : fields)
                values << d->FieldText(f);
            d->accept();
        }
    });
    action->trigger();
    return values;
}

QStringList bookmarkTitles(TBookmarkPane* pane) {
    QStringList titles;
    for (const TOfflineNodeInfo& row : pane->List().Rows())
        titles << row.DocumentTitle;
    return titles;
}

} // namespace

class TestDocTabs : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase() { uitest::UseScratchHomeAndBuildData(m_home); }
    void cleanupTestCase() { SetAppFolderOverride(QString()); }

    // A document opened in the current view, then another in the cumulative view: back on the
    // first tab, the information bar and the tab's commands are about the first document, also
    // after the views and the language were switched again.
    void tabKeepsItsDocumentAcrossRebuilds() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(kEuDemo, false);
        showContentsPage(window);
        TBookmarkPane* pane = window.BookmarkCommands()->Pane();
        pane->RemoveAll();
        const QString safety = QStringLiteral("Summary of clinical safety (including ZV-305)");

        window.Menus().CurrentView->trigger();
        expandAll(window);
        TVirtualNode* first = tocLeaf(window, safety, QStringLiteral("0003"));
        QVERIFY(first);
        runTreeItem(window, first, TTreePopupItem::Open);
        TDocumentArea* docs = window.DocumentArea();
        QCOMPARE(docs->TabCount(), 1);

        window.Menus().CumulativeView->trigger();
        expandAll(window);
        TVirtualNode* cover = tocLeaf(window, QStringLiteral("Cover letter"), QStringLiteral("0003"));
        QVERIFY(cover);
        runTreeItem(window, cover, TTreePopupItem::Open);
        QCOMPARE(docs->TabCount(), 2);

        for (const char* step : {"after the switch", "back in the current view", "after a language switch"}) {
            const QString what = QLatin1String(step);
            if (what == QLatin1String("back in the current view")) {
                window.ViewSwitchButton()->trigger();
                expandAll(window);
            } else if (what == QLatin1String("after a language switch")) {
                window.ChangeLanguage(QStringLiteral("de"));
                window.ChangeLanguage(QStringLiteral("en"));
            }
            clickTab(window, 1);
            QVERIFY2(docs->InfoBar()->Line2().contains(QStringLiteral("Cover letter")), step);
            clickTab(window, 0);
            QVERIFY2(docs->InfoBar()->Line2().contains(safety), qPrintable(what + ": " + docs->InfoBar()->Line2()));
            QVERIFY2(docs->InfoBar()->Line1Left().contains(QStringLiteral("0003")), step);
            QCOMPARE(docs->TabCaption(0), safety);

            std::unique_ptr<QMenu> popup = window.MakeTabPopup(0);
            QAction* properties = tabItem(*popup, "miPCProperties");
            QVERIFY(properties);
            QCOMPARE(propertiesFields(this, properties, {QStringLiteral("LeafTitle")}), QStringList{safety});
        }

        std::unique_ptr<QMenu> popup = window.MakeTabPopup(0);
        QAction* bookmark = tabItem(*popup, "miPCAddToBookmarks");
        QVERIFY(bookmark);
        bookmark->trigger();
        QCOMPARE(bookmarkTitles(pane), QStringList{safety});
        QAction* print = tabItem(*popup, "miPCAddToPrintJob");
        QVERIFY(print);
        print->trigger();
        TPrintList& list = window.BookmarkCommands()->PrintList()->List();
        QCOMPARE(list.RowCount(), 1);
        QCOMPARE(list.Rows()[0].Title, safety);
        QCOMPARE(list.Rows()[0].SequenceNumber, QStringLiteral("0003"));
        pane->RemoveAll();
        window.close();
    }

    // "Add To Print Job" and "Add To Bookmarks" on a current document take that document, not the
    // versions it replaced; the print list names each row's lifecycle status and is emptied when
    // another dossier opens.
    void currentLeafAddsItselfOnly() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(kEuDemo, false);
        showContentsPage(window);
        TBookmarkPane* pane = window.BookmarkCommands()->Pane();
        pane->RemoveAll();
        window.Menus().CurrentView->trigger();
        expandAll(window);
        const QString title = QStringLiteral("Product information - English");
        TVirtualNode* leaf = tocLeaf(window, title, QStringLiteral("0003"));
        QVERIFY(leaf);
        QVERIFY(leaf->ChildCount() > 0); // the replaced versions, hidden below it

        runTreeItem(window, leaf, TTreePopupItem::AddToPrintJob);
        TFrmPrintList* print = window.BookmarkCommands()->PrintList();
        QCOMPARE(print->List().RowCount(), 1);
        QCOMPARE(print->List().Rows()[0].FileLocation, leaf->Data().LeafInfo->url);
        QCOMPARE(print->List().Rows()[0].SequenceNumber, QStringLiteral("0003"));
        QCOMPARE(print->ListView()->topLevelItem(0)->text(6), QStringLiteral("Current"));

        runTreeItem(window, leaf, TTreePopupItem::AddToBookmarks);
        QCOMPARE(bookmarkTitles(pane), QStringList{leaf->Data().LeafInfo->title});

        // In the cumulative view the versions are shown, and a branch takes what is shown.
        window.Menus().CumulativeView->trigger();
        expandAll(window);
        TVirtualNode* old =
            tocLeaf(window, QStringLiteral("Product information - English (day 180)"), QStringLiteral("0002"));
        QVERIFY(old);
        runTreeItem(window, old, TTreePopupItem::AddToPrintJob);
        QCOMPARE(print->List().RowCount(), 2);
        QCOMPARE(print->ListView()->topLevelItem(1)->text(6), QStringLiteral("Replaced"));

        window.OpenApplication(kEuDemo + QStringLiteral("/0000"), false);
        QCOMPARE(print->List().RowCount(), 0);
        QCOMPARE(print->ListView()->topLevelItemCount(), 0);
        pane->RemoveAll();
        window.close();
    }

    // A document whose file no longer matches its checksum, verified in the cumulative view, is
    // painted red in the current view too (whose leaves are read afresh); its properties, from the
    // tree and from its tab, read the same result.
    void propertiesShowTheFailedCheck() {
        QTemporaryDir copy;
        uitest::CopyTree(kEuDemo, copy.path());
        const QString safety = QStringLiteral("Summary of clinical safety (including ZV-305)");

        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(copy.path(), false);
        showContentsPage(window);
        window.Menus().CumulativeView->trigger();
        expandAll(window);
        TVirtualNode* leaf = tocLeaf(window, safety, QStringLiteral("0003"));
        QVERIFY(leaf);
        {
            QFile f(leaf->Data().LeafInfo->url);
            QVERIFY(f.open(QIODevice::Append));
            f.write("changed after signing");
        }
        runTreeItem(window, leaf, TTreePopupItem::VerifyChecksum);
        QTRY_VERIFY(!window.isVerifing);

        window.Menus().CurrentView->trigger();
        expandAll(window);
        leaf = tocLeaf(window, safety, QStringLiteral("0003"));
        QVERIFY(leaf);
        QCOMPARE(EffectiveChecksumStatus(*leaf->Data().LeafInfo, &window.VerifyController()->Results()),
                 cvsVerifiedFailed);
        const QString failed = LangStrOr(QStringLiteral("msg.mainunit.verify.status.failed"), QString());
        QVERIFY(!failed.isEmpty());

        window.TocTree()->FocusNode(leaf);
        QVERIFY(window.PrepareTreePopup(window.TocTree()));
        QCOMPARE(propertiesFields(this, window.TreePopup()->Action(TTreePopupItem::Properties),
                                  {QStringLiteral("VerifyResult")}),
                 QStringList{failed});
        runTreeItem(window, leaf, TTreePopupItem::Open);
        std::unique_ptr<QMenu> popup = window.MakeTabPopup(0);
        QAction* properties = tabItem(*popup, "miPCProperties");
        QVERIFY(properties);
        QCOMPARE(propertiesFields(this, properties, {QStringLiteral("LeafTitle"), QStringLiteral("VerifyResult")}),
                 (QStringList{safety, failed}));
        window.close();
    }

    // The view-switch commands keep the selected document selected, its branch open.
    void viewSwitchKeepsTheSelection() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(kEuDemo, false);
        showContentsPage(window);
        window.Menus().CurrentView->trigger();
        expandAll(window);
        const QString title = QStringLiteral("Summary of clinical safety (including ZV-305)");
        TVirtualNode* leaf = tocLeaf(window, title, QStringLiteral("0003"));
        QVERIFY(leaf);
        TNavTree* toc = window.TocTree();
        toc->FocusNode(leaf);
        struct Step {
            const char* name;
            QAction* command;
        };
        const Step steps[] = {{"menu: cumulative view", window.Menus().CumulativeView},
                              {"button: current view", window.ViewSwitchButton()},
                              {"button: cumulative view", window.ViewSwitchButton()},
                              {"menu: current view", window.Menus().CurrentView}};
        for (const Step& step : steps) {
            step.command->trigger();
            TVirtualNode* focused = toc->FocusedNode();
            QVERIFY2(focused && focused->Data().NodeType == ntLeaf && focused->Data().LeafInfo, step.name);
            QCOMPARE(focused->Data().LeafInfo->title, title);
            QCOMPARE(focused->Data().LeafInfo->SubmInfo->SequenceNumber, QStringLiteral("0003"));
            for (TVirtualNode* p = focused->Parent(); p && p != toc->Tree().RootNode(); p = p->Parent())
                QVERIFY2(p->IsExpanded() && p->IsVisible(), step.name);
            QVERIFY2(toc->View()->selectionModel()->isSelected(toc->View()->currentIndex()), step.name);
        }
        window.close();
    }
};

QTEST_MAIN(TestDocTabs)
#include "tst_doctabs.moc"
