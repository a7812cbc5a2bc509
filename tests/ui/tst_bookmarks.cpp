// Bookmarks and the print list in the main window: adding from the trees and tabs, the separate
// file of a single sequence, sorting and removal, page counts, and printing through a stand-in
// "lp" that records its arguments.

#include "app/langmodule.h"
#include "bookmarks/bookmarks.h"
#include "model/dmparse.h"
#include "nav/virtualtree.h"
#include "ui/bookmarks/bookmarkcommands.h"
#include "ui/bookmarks/bookmarkpane.h"
#include "ui/docs/documentarea.h"
#include "ui/mainwindow.h"
#include "ui/nav/treepopup.h"
#include "ui/navtree.h"
#include "ui/print/printlist.h"

#include "ui_support.h"

#include <QDockWidget>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

const QString kDemo = QStringLiteral(QUELLON_SOURCE_DIR "/samples/us-demo");
// Its last sequence holds a dataset besides PDF files.
const QString kEuDemo = QStringLiteral(QUELLON_SOURCE_DIR "/samples/eu-demo");

TVirtualNode* sequenceNode(TVirtualTree& tree, const QString& number) {
    for (TVirtualNode* n : tree.Nodes())
        if (n->Data().NodeType == ntSubmission && n->Data().SubmInfo && n->Data().SubmInfo->SequenceNumber == number)
            return n;
    return nullptr;
}

// Files of the documents below node (leaves and study documents) in tree order, each once,
// filling lazy children on the way.
QStringList leafFilesBelow(TVirtualTree& tree, TVirtualNode* node) {
    QStringList files;
    tree.InitChildren(node);
    for (TVirtualNode* child : std::vector<TVirtualNode*>(node->Children())) {
        const TItemNodeInfo& r = child->Data();
        const TLeafInfo* leaf = r.NodeType == ntLeaf ? r.LeafInfo : StudyDocumentLeaf(r);
        if (leaf)
            files << leaf->url;
        files << leafFilesBelow(tree, child);
    }
    files.removeDuplicates();
    return files;
}

void showSequencesPage(TFrmMain& window) {
    window.LeftPages()->setCurrentWidget(window.LeftPages()->findChild<QWidget*>(QStringLiteral("tsSequences")));
}

} // namespace

class TestBookmarks : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
    QString m_screenshots;

    void save(QWidget* w, const char* name) {
        if (m_screenshots.isEmpty())
            return;
        QVERIFY(w->grab().save(m_screenshots + QLatin1Char('/') + QLatin1String(name)));
    }

private Q_SLOTS:
    void initTestCase() {
        uitest::UseScratchHomeAndBuildData(m_home);
        m_screenshots = qEnvironmentVariable("QUELLON_SCREENSHOT_DIR");
    }
    void cleanupTestCase() { SetAppFolderOverride(QString()); }

    // A sequence bookmarked from the sequence tree: every leaf once, a second time nothing; the
    // same sequence opened alone has its own (empty) list; removal after sorting.
    void bookmarksFromTreesAndTabs() {
        TFrmMain window({QStringLiteral("quellon")});
        window.resize(1200, 800);
        window.show();
        window.OpenApplication(kDemo, false);
        TBookmarkCommands* commands = window.BookmarkCommands();
        TBookmarkPane* pane = commands->Pane();
        QCOMPARE(pane->ListView()->topLevelItemCount(), 0);

        showSequencesPage(window);
        TNavTree* tree = window.SequenceTree();
        TVirtualNode* sequence = sequenceNode(tree->Tree(), QStringLiteral("0000"));
        QVERIFY(sequence);
        const QStringList files = leafFilesBelow(tree->Tree(), sequence);
        QVERIFY(files.size() >= 5);
        tree->FocusNode(sequence);
        QCOMPARE(window.ActiveTree(), tree);
        QVERIFY(window.PrepareTreePopup(tree));
        QVERIFY(window.TreePopup()->Action(TTreePopupItem::AddToBookmarks)->isEnabled());
        window.TreePopup()->Action(TTreePopupItem::AddToBookmarks)->trigger();
        QVERIFY(commands->Dock()->isVisible());
        QCOMPARE(pane->ListView()->topLevelItemCount(), int(files.size()));
        for (int i = 0; i < files.size(); ++i)
            QCOMPARE(pane->ListView()->topLevelItem(i)->text(4), files.at(i));
        QCOMPARE(pane->ListView()->topLevelItem(0)->text(1), QStringLiteral("0000"));
        // Again: all repeats, nothing added, the file unchanged.
        window.TreePopup()->Action(TTreePopupItem::AddToBookmarks)->trigger();
        QCOMPARE(pane->ListView()->topLevelItemCount(), int(files.size()));
        const QString fileName = pane->List().FileName();
        QCOMPARE(int(TBookmarkFile(fileName).Load().size()), int(files.size()));
        QVERIFY(fileName.startsWith(GetAppDataFolder() + QStringLiteral("bookmarks/")));

        // Sort by title, remove the first row: exactly that entry leaves the file.
        pane->SortByColumn(2);
        const QString firstTitle = pane->ListView()->topLevelItem(0)->text(2);
        const QString firstFile = pane->ListView()->topLevelItem(0)->text(4);
        for (int i = 1; i < pane->ListView()->topLevelItemCount(); ++i)
            QVERIFY(QString::compare(pane->ListView()->topLevelItem(i - 1)->text(2),
                                     pane->ListView()->topLevelItem(i)->text(2), Qt::CaseInsensitive) <= 0);
        save(&window, "bookmarks.png");
        pane->ListView()->setCurrentItem(pane->ListView()->topLevelItem(0));
        pane->RemoveSelected();
        const std::vector<TOfflineNodeInfo> stored = TBookmarkFile(fileName).Load();
        QCOMPARE(int(stored.size()), int(files.size()) - 1);
        for (const TOfflineNodeInfo& item : stored)
            QVERIFY(!(item.DocumentTitle == firstTitle && item.LocalFileName == firstFile));

        // A tab's document: the tab popup's command adds it back.
        const int tab = window.DocumentArea()->OpenPath(firstFile);
        QVERIFY(tab >= 0);
        commands->AddNodeToBookmarks(window.DocumentArea()->TabRecord(tab));
        QCOMPARE(int(TBookmarkFile(fileName).Load().size()), int(files.size()));

        // The sequence opened on its own keeps a list of its own.
        window.OpenApplication(kDemo + QStringLiteral("/0000"), false);
        QCOMPARE(pane->ListView()->topLevelItemCount(), 0);
        QVERIFY(pane->List().FileName() != fileName);
        window.OpenApplication(kDemo, false);
        QCOMPARE(pane->ListView()->topLevelItemCount(), int(files.size()));

        pane->RemoveAll();
        QVERIFY(TBookmarkFile(fileName).Load().empty());
    }

    // A bookmark file that cannot be read (text before its root) is not overwritten by the next
    // add from the tree: it is kept as *.bad and a new file holds what was added.
    void unreadableBookmarkFileIsKeptAside() {
        TFrmMain window({QStringLiteral("quellon")});
        window.resize(1200, 800);
        window.show();
        window.OpenApplication(kDemo, false);
        const QString fileName = window.BookmarkCommands()->Pane()->List().FileName();
        QVERIFY(!fileName.isEmpty());
        // Another dossier while the file is spoiled, then this one again, which reads it.
        window.OpenApplication(kDemo + QStringLiteral("/0000"), false);
        const QByteArray unreadable = "saved by hand\n<workspace><workspace-item><document-title>kept</document-title>"
                                      "</workspace-item></workspace>\n";
        {
            QFile file(fileName);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(unreadable);
        }
        QFile::remove(fileName + QStringLiteral(".bad"));
        window.OpenApplication(kDemo, false);
        TBookmarkPane* pane = window.BookmarkCommands()->Pane();
        QCOMPARE(pane->List().FileName(), fileName);

        showSequencesPage(window);
        TNavTree* tree = window.SequenceTree();
        TVirtualNode* sequence = sequenceNode(tree->Tree(), QStringLiteral("0000"));
        QVERIFY(sequence);
        const QStringList files = leafFilesBelow(tree->Tree(), sequence);
        tree->FocusNode(sequence);
        QVERIFY(window.PrepareTreePopup(tree));
        window.TreePopup()->Action(TTreePopupItem::AddToBookmarks)->trigger();

        QFile bad(fileName + QStringLiteral(".bad"));
        QVERIFY(bad.open(QIODevice::ReadOnly));
        QCOMPARE(bad.readAll(), unreadable);
        QString error;
        QCOMPARE(int(TBookmarkFile(fileName).Load(&error).size()), int(files.size()));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(pane->ListView()->topLevelItemCount(), int(files.size()));
        pane->RemoveAll();
        QFile::remove(fileName + QStringLiteral(".bad"));
    }

    // The print list from the tree popup: page counts and totals, then printing through a fake lp.
    void printListCountsAndPrints() {
        QTemporaryDir bin;
        const QString log = bin.filePath(QStringLiteral("lp.log"));
        {
            QFile lp(bin.filePath(QStringLiteral("lp")));
            QVERIFY(lp.open(QIODevice::WriteOnly));
            lp.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log.toUtf8() + "'; done\nexit 0\n");
            lp.close();
            QVERIFY(lp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8() + ':' + oldPath);

        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(kEuDemo, false);
        TFrmPrintList* print = window.BookmarkCommands()->PrintList();
        int asked = 0;
        std::optional<QString> answer; // the user cancels
        print->SetPrinterChooser([&](QWidget*) {
            ++asked;
            return answer;
        });
        print->SetOfficeProgram(QString());

        // Nothing listed: "Print All" asks nothing and prints nothing.
        print->PrintAll();
        QCOMPARE(asked, 0);

        showSequencesPage(window);
        TNavTree* tree = window.SequenceTree();
        TVirtualNode* sequence = sequenceNode(tree->Tree(), QStringLiteral("0003"));
        QVERIFY(sequence);
        QStringList files = leafFilesBelow(tree->Tree(), sequence);
        files.removeDuplicates();
        tree->FocusNode(sequence);
        QVERIFY(window.PrepareTreePopup(tree));
        QVERIFY(window.TreePopup()->Action(TTreePopupItem::AddToPrintJob)->isEnabled());
        window.TreePopup()->Action(TTreePopupItem::AddToPrintJob)->trigger();
        window.TreePopup()->Action(TTreePopupItem::AddToPrintJob)->trigger(); // same documents: no new rows
        QCOMPARE(print->List().RowCount(), int(files.size()));
        QVERIFY(print->List().ListChanged());
        print->Prepare();
        QVERIFY(!print->List().ListChanged());
        // PDF files are counted; other types (the study tagging files) leave the cell empty.
        int pages = 0, counted = 0;
        for (int i = 0; i < print->ListView()->topLevelItemCount(); ++i) {
            const QString cell = print->ListView()->topLevelItem(i)->text(5);
            const QString file = print->ListView()->topLevelItem(i)->text(3);
            if (file.endsWith(QLatin1String(".pdf"))) {
                QVERIFY2(cell.toInt() >= 1, qPrintable(file));
                ++counted;
            } else {
                QVERIFY2(cell.isEmpty(), qPrintable(file));
            }
            pages += cell.toInt();
        }
        QVERIFY(counted > 0 && counted < files.size());
        QCOMPARE(print->TotalsLabel()->text(), QStringLiteral("%1 %2            %3 %4")
                                                   .arg(DmLang().GetCommonStr(QStringLiteral("str.files")))
                                                   .arg(counted)
                                                   .arg(DmLang().GetCommonStr(QStringLiteral("str.pages")))
                                                   .arg(pages));
        print->show();
        print->resize(900, 420);
        save(print, "print-list.png");

        // Cancelled printer dialog: nothing goes to lp and the window stays.
        print->PrintAll();
        QCOMPARE(asked, 1);
        QVERIFY(!QFile::exists(log));
        QVERIFY(print->isVisible());

        // Two rows chosen, a printer chosen: each file once, in list order, to that printer.
        answer = QStringLiteral("Office Laser");
        print->ListView()->clearSelection();
        print->ListView()->topLevelItem(2)->setSelected(true);
        print->ListView()->topLevelItem(0)->setSelected(true);
        print->PrintSelected();
        QFile recorded(log);
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        const QStringList args = QString::fromUtf8(recorded.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(args, (QStringList{QStringLiteral("-d"), QStringLiteral("Office Laser"),
                                    print->ListView()->topLevelItem(0)->text(3), QStringLiteral("-d"),
                                    QStringLiteral("Office Laser"), print->ListView()->topLevelItem(2)->text(3)}));
        QVERIFY(!print->isVisible());
        QCOMPARE(print->Sender().CurrentPrinter(), QString());

        // Removing the selection updates the totals.
        print->ListView()->clearSelection();
        print->ListView()->topLevelItem(0)->setSelected(true);
        print->RemoveSelected();
        QCOMPARE(print->List().RowCount(), int(files.size()) - 1);
        QVERIFY(print->TotalsLabel()->text().startsWith(DmLang().GetCommonStr(QStringLiteral("str.files")) +
                                                        QLatin1Char(' ') + QString::number(counted - 1)));
        qputenv("PATH", oldPath);
    }
};

QTEST_MAIN(TestBookmarks)
#include "tst_bookmarks.moc"
