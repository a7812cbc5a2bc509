// The search dialog's choices, a search of the demo dossier through the main window with its
// results page, stop, locate, and the release of a hidden module.

#include "model/dmparse.h"
#include "nav/virtualtree.h"
#include "search/searchresults.h"
#include "ui/filters/filtercontroller.h"
#include "ui/mainwindow.h"
#include "ui/navtree.h"
#include "ui/search/searchcontroller.h"
#include "ui/search/searchdialog.h"
#include "ui/search/searchpane.h"
#include "ui/study/studypage.h"
#include "ui_support.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

// Qt Test case that drives the search dialog, search controller and results pane of a full main
// window against sample dossiers. Each test builds its own TFrmMain, opens a dossier and prepares
// the dialog for a region before searching. runSearch is the shared path: it puts the dialog on
// its first page, lets GeneralSearch check the text, and only when the dialog was accepted starts
// the controller and waits for it to finish. initTestCase must run first, since it sets up the
// scratch home and the demo copy that the tests open, and cleanupTestCase clears the folder
// override afterwards.
class TestSearch : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
    // Holds the writable copy of the EU demo; QTemporaryDir deletes it when the test object is
    // destroyed.
    QTemporaryDir m_tmp;
    QString m_demo;
    // Stays empty unless the environment variable is set, and then save() writes nothing.
    QString m_screenshots;

    // Returns false when GeneralSearch refused the input, and also when the search is still
    // running after 20000 ms, so callers wrap it in QVERIFY.
    static bool runSearch(TFrmMain& window, const QString& text) {
        TSearchController* search = window.SearchController();
        TfrmSearch* dialog = search->Dialog();
        // GeneralSearch reads TocSearchBox, which sits on the first page, so the page is switched
        // before the text is filled in.
        dialog->Pages()->setCurrentIndex(0);
        dialog->TocSearchBox()->setText(text);
        dialog->GeneralSearch();
        // A rejected result means a warning was shown, as warnings() checks, so there is nothing
        // to start.
        if (dialog->result() != QDialog::Accepted)
            return false;
        search->StartSearch();
        // qWaitFor keeps processing events while it polls, and returns false on timeout.
        return QTest::qWaitFor([search] { return !search->IsSearching(); }, 20000);
    }
    // QVERIFY inside a void helper only leaves this helper on failure; the test is still marked
    // failed.
    void save(QWidget* w, const char* name) {
        if (!m_screenshots.isEmpty())
            QVERIFY(w->grab().save(m_screenshots + QLatin1Char('/') + QLatin1String(name)));
    }

private Q_SLOTS:
    void initTestCase() {
        uitest::UseScratchHomeAndBuildData(m_home);
        m_screenshots = qEnvironmentVariable("QUELLON_SCREENSHOT_DIR");
        // Each run searches a fresh copy, so reopening or changing the dossier never touches the
        // samples in the source tree.
        m_demo = m_tmp.path() + QStringLiteral("/eu-demo");
        uitest::CopyTree(QStringLiteral(QUELLON_SOURCE_DIR "/samples/eu-demo"), m_demo);
    }
    void cleanupTestCase() { SetAppFolderOverride(QString()); }

    // Defaults, the "All" boxes both ways, the category tree, and the region rules.
    void dialogChoices() {
        TFrmMain window({QStringLiteral("quellon")});
        window.OpenApplication(m_demo, true);
        TSearchController* search = window.SearchController();
        TfrmSearch* dialog = search->Dialog();
        dialog->Prepare(false, QStringLiteral("us"), window.DmParse->ApplicationInfo.get(), true);
        // All five module boxes start checked.
        for (int i = 1; i <= 5; ++i)
            QVERIFY(dialog->ModuleBox(i)->isChecked());
        QListWidget* sequences = dialog->SequenceList();
        // The EU demo has four sequences, listed from 0000.
        QCOMPARE(sequences->count(), 4);
        QCOMPARE(sequences->item(0)->text(), QStringLiteral("0000"));
        QCOMPARE(dialog->AllSequences()->checkState(), Qt::Checked);
        QVERIFY(dialog->SubmissionTypeList()->count() > 0);
        QCOMPARE(dialog->AllSubmissionTypes()->checkState(), Qt::Checked);

        // Unchecking one of the four makes "All" partial, and TocCriteria keeps the other three in
        // list order.
        sequences->item(1)->setCheckState(Qt::Unchecked);
        QCOMPARE(dialog->AllSequences()->checkState(), Qt::PartiallyChecked);
        QCOMPARE(dialog->TocCriteria().Sequences,
                 (QStringList{QStringLiteral("0000"), QStringLiteral("0002"), QStringLiteral("0003")}));
        for (int i = 0; i < sequences->count(); ++i)
            sequences->item(i)->setCheckState(Qt::Unchecked);
        QCOMPARE(dialog->AllSequences()->checkState(), Qt::Unchecked);
        // Clicking "All" from Unchecked goes straight to Checked, not to PartiallyChecked, and
        // checks every sequence.
        dialog->AllSequences()->click();
        QCOMPARE(dialog->AllSequences()->checkState(), Qt::Checked);
        for (int i = 0; i < sequences->count(); ++i)
            QCOMPARE(sequences->item(i)->checkState(), Qt::Checked);

        // A category sets its values; a value checks its category; the last value unchecked
        // unchecks it.
        QTreeWidget* categories = dialog->CategoryTree();
        QVERIFY(categories->topLevelItemCount() > 0);
        QTreeWidgetItem* category = nullptr;
        // The first category with at least two values is taken, because child(1) is used below.
        for (int i = 0; i < categories->topLevelItemCount() && !category; ++i)
            if (categories->topLevelItem(i)->childCount() >= 2)
                category = categories->topLevelItem(i);
        QVERIFY(category);
        // Every value starts checked. Unchecking a category removes all its values from the count,
        // e.g. 10 values with a 3-value category unchecked leaves 7.
        const int all = dialog->StudyCriteria().AllCategoryValues;
        QCOMPARE(int(dialog->StudyCriteria().CheckedCategoryValues.size()), all);
        category->setCheckState(0, Qt::Unchecked);
        for (int i = 0; i < category->childCount(); ++i)
            QCOMPARE(category->child(i)->checkState(0), Qt::Unchecked);
        QCOMPARE(int(dialog->StudyCriteria().CheckedCategoryValues.size()), all - category->childCount());
        // Checking one value shows its category as Checked while the sibling stays unchecked, so
        // the parent state does not spread down here.
        category->child(1)->setCheckState(0, Qt::Checked);
        QCOMPARE(category->checkState(0), Qt::Checked);
        QCOMPARE(category->child(0)->checkState(0), Qt::Unchecked);
        category->child(1)->setCheckState(0, Qt::Unchecked);
        QCOMPARE(category->checkState(0), Qt::Unchecked);
        QVERIFY(dialog->FileTagList()->count() > 0);
        save(dialog, "search-dialog.png");

        // Japanese dossiers have no study page; in the EU the study page looks at node extensions.
        dialog->Prepare(true, QStringLiteral("jp"), window.DmParse->ApplicationInfo.get(), true);
        QVERIFY(!dialog->Pages()->isTabVisible(1));
        QCOMPARE(dialog->Pages()->currentIndex(), 0);
        // With "eu" the study tab is shown and chosen, while the category tree is not visible on
        // it.
        dialog->Prepare(true, QStringLiteral("eu"), window.DmParse->ApplicationInfo.get(), true);
        QVERIFY(dialog->Pages()->isTabVisible(1));
        QCOMPARE(dialog->Pages()->currentIndex(), 1);
        QVERIFY(dialog->CategoryTree()->isHidden() || !dialog->CategoryTree()->parentWidget()->isVisibleTo(dialog));
        // Unticked choices are kept between shows.
        QCOMPARE(category->checkState(0), Qt::Unchecked);
    }

    // The text is checked before the clinical options, on both pages.
    void warnings() {
        TFrmMain window({QStringLiteral("quellon")});
        window.OpenApplication(m_demo, true);
        TfrmSearch* dialog = window.SearchController()->Dialog();
        dialog->Prepare(true, QStringLiteral("us"), window.DmParse->ApplicationInfo.get(), true);
        // Both clinical options are off, so the only thing that can decide which warning comes
        // first is the order of the checks.
        dialog->ClinicalBox(false)->setChecked(false);
        dialog->ClinicalBox(true)->setChecked(false);
        // Whitespace alone counts as no text: the text warning wins over the clinical warning.
        dialog->StudySearchBox()->setText(QStringLiteral("  "));
        dialog->StudySearch();
        QCOMPARE(dialog->LastWarningKey(), QStringLiteral("msg.searchunit.input.searchstring"));
        QVERIFY(dialog->result() != QDialog::Accepted);
        dialog->StudySearchBox()->setText(QStringLiteral("study"));
        dialog->StudySearch();
        QCOMPARE(dialog->LastWarningKey(), QStringLiteral("msg.searchunit.must.choose.clinical.option"));
        QVERIFY(dialog->result() != QDialog::Accepted);
        // The general page gives the same text warning for an empty box.
        dialog->TocSearchBox()->setText(QString());
        dialog->GeneralSearch();
        QCOMPARE(dialog->LastWarningKey(), QStringLiteral("msg.searchunit.input.searchstring"));
        QVERIFY(dialog->result() != QDialog::Accepted);
    }

    // Hits appear in the results page; a hit in a hidden module shows the module again; a click
    // locates the hit; a stop leaves the caption without a count.
    void searchLocateStop() {
        TFrmMain window({QStringLiteral("quellon")});
        // The window is shown because the checks below ask isVisible on the bottom pages and the
        // stop button.
        window.resize(1200, 800);
        window.show();
        window.OpenApplication(m_demo, true);
        TSearchController* search = window.SearchController();
        // Module 1 is hidden first; the hit lies in it, and the check below proves that the search
        // shows it again.
        window.FilterController()->ModuleButtonClick(1);
        QVERIFY(window.GlobalFilter.ModuleHidden(1));
        search->Dialog()->Prepare(false, QStringLiteral("eu"), window.DmParse->ApplicationInfo.get(), false);

        QVERIFY(runSearch(window, QStringLiteral("product information - english")));
        TSearchPane* pane = search->Pane();
        QVERIFY(window.BottomPages()->isVisible());
        // The single hit is the current leaf of sequence 0003, read from column 2 (sequence) and
        // column 5 (status).
        QCOMPARE(pane->TocList()->topLevelItemCount(), 1);
        QCOMPARE(pane->TocList()->topLevelItem(0)->text(2), QStringLiteral("0003"));
        QCOMPARE(pane->TocList()->topLevelItem(0)->text(5), QStringLiteral("Current"));
        // The caption gives the row count in brackets.
        QCOMPARE(window.BottomPages()->tabText(0), QStringLiteral("Search Results [1]"));
        QVERIFY(!window.GlobalFilter.ModuleHidden(1));
        QVERIFY(!pane->StopButton()->isVisible());

        // Replaced leaves too, and a click on one locates it in the table of contents.
        search->Dialog()->Prepare(false, QStringLiteral("eu"), window.DmParse->ApplicationInfo.get(), false);
        // With replaced leaves included the same text gives three rows.
        search->Dialog()->findChild<QCheckBox*>(QStringLiteral("cbIncludeReplaced"))->setChecked(true);
        QVERIFY(runSearch(window, QStringLiteral("product information - english")));
        QCOMPARE(pane->TocList()->topLevelItemCount(), 3);
        const TSearchResultRow row = search->Results().TocRows[0];
        QVERIFY(row.Node);
        // The left pages are moved off the table of contents so the click has to switch back to
        // page 0.
        window.LeftPages()->setCurrentIndex(1);
        QTreeWidgetItem* first = pane->TocList()->topLevelItem(0);
        pane->TocList()->setCurrentItem(first);
        // itemClicked is emitted directly with column 3 in place of a mouse click.
        Q_EMIT pane->TocList()->itemClicked(first, 3);
        QCOMPARE(window.LeftPages()->currentIndex(), 0);
        QCOMPARE(window.TocTree()->FocusedNode(), row.Node);
        save(&window, "search-results.png");

        // Removing rows counts what is left.
        pane->RemoveSelected();
        QCOMPARE(window.BottomPages()->tabText(0), QStringLiteral("Search Results [2]"));

        // Stopped at once: no count in the caption.
        search->Dialog()->TocSearchBox()->setText(QStringLiteral("a"));
        search->Dialog()->GeneralSearch();
        search->StartSearch();
        search->StopSearch();
        QVERIFY(QTest::qWaitFor([search] { return !search->IsSearching(); }, 20000));
        QCOMPARE(window.BottomPages()->tabText(0), QStringLiteral("Search Results"));

        // Reopening the dossier frees the nodes: rows forget them and cannot be located.
        QVERIFY(runSearch(window, QStringLiteral("specifications")));
        QVERIFY(!search->Results().TocRows.empty());
        // Reopening keeps the result rows but clears their node pointers, so each row afterwards
        // holds nullptr.
        window.OpenApplication(m_demo, true);
        for (const TSearchResultRow& r : search->Results().TocRows)
            QCOMPARE(r.Node, nullptr);
    }

    // A study search walks the study view (built first when needed); a click on a study row shows it
    // in the outline.
    void studySearchLocatesInTheOutline() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        // The US demo is opened straight from the source tree, not copied.
        window.OpenApplication(QStringLiteral(QUELLON_SOURCE_DIR "/samples/us-demo"), true);
        TSearchController* search = window.SearchController();
        QVERIFY(search->HasStudyTree());
        TfrmSearch* dialog = search->Dialog();
        // The command shows the dialog modally: it is filled in and confirmed once it shows.
        int page = -1;
        QTimer answer;
        answer.setInterval(20);
        // trigger() does not return while the dialog is open, so a 20 ms timer does the filling in
        // from inside the modal loop; it waits while the dialog is not yet visible.
        connect(&answer, &QTimer::timeout, dialog, [dialog, &page, &answer] {
            if (!dialog->isVisible())
                return; // the study view is still being built
            answer.stop();
            page = dialog->Pages()->currentIndex();
            dialog->StudySearchBox()->setText(QStringLiteral("htx-302"));
            dialog->ClinicalBox(true)->setChecked(true);
            dialog->StudySearch();
            // reject() ends the modal loop when a warning kept the dialog open, so the test fails
            // instead of blocking.
            if (dialog->isVisible())
                dialog->reject(); // a warning kept it open: the checks below fail instead of hanging
        });
        answer.start();
        window.Menus().SearchStudies->trigger();
        // The study command opens the dialog on the study page, index 1.
        QCOMPARE(page, 1);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(QTest::qWaitFor([search] { return !search->IsSearching(); }, 20000));
        TSearchPane* pane = search->Pane();
        QVERIFY(pane->StudyList()->isVisible());
        QVERIFY(pane->StudyList()->topLevelItemCount() >= 1);
        QTreeWidgetItem* first = pane->StudyList()->topLevelItem(0);
        QCOMPARE(first->text(0), QStringLiteral("HTX-302"));
        const TSearchResultRow row = search->Results().StudyRows[0];
        QVERIFY(row.Node);
        // Left pages are set to 0 so the click must switch to the study view to pass.
        window.LeftPages()->setCurrentIndex(0);
        pane->StudyList()->setCurrentItem(first);
        Q_EMIT pane->StudyList()->itemClicked(first, 1);
        QCOMPARE(window.LeftPages()->currentWidget()->objectName(), QStringLiteral("tsStudyView"));
        QTreeView* outline = window.StudyPage()->OutlineView();
        QVERIFY(outline->currentIndex().isValid());
        QCOMPARE(window.StudyPage()->FocusedNode(), row.Node);
    }

    // In a Japanese application a hit clicked while the sequences tab shows is located there.
    void japaneseHitLocatedInTheSequencesTree() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(QStringLiteral(QUELLON_SOURCE_DIR "/tests/fixtures/lifecycle/jp-app"), true);
        // The fixture's own region must be "jp" for this test to mean anything.
        QCOMPARE(window.DmParse->ApplicationInfo->Region, QStringLiteral("jp"));
        TSearchController* search = window.SearchController();
        search->Dialog()->Prepare(false, QStringLiteral("jp"), window.DmParse->ApplicationInfo.get(), false);
        QVERIFY(runSearch(window, QStringLiteral("document j1")));
        TSearchPane* pane = search->Pane();
        QCOMPARE(pane->TocList()->topLevelItemCount(), 1);
        const TLeafInfo* found = search->Results().TocRows[0].Node->Data().LeafInfo;
        QVERIFY(found);
        QWidget* sequences = window.LeftPages()->findChild<QWidget*>(QStringLiteral("tsSequences"));
        // The sequences tab is made current before the click; locating keeps it there instead of
        // switching to the table of contents.
        window.LeftPages()->setCurrentWidget(sequences);
        QTreeWidgetItem* first = pane->TocList()->topLevelItem(0);
        pane->TocList()->setCurrentItem(first);
        Q_EMIT pane->TocList()->itemClicked(first, 3);
        QCOMPARE(window.LeftPages()->currentWidget(), sequences);
        TVirtualNode* focused = window.SequenceTree()->FocusedNode();
        QVERIFY(focused && focused->Data().LeafInfo);
        // The match is judged by the leaf's ID and SubmInfo, not by node pointers.
        QCOMPARE(focused->Data().LeafInfo->ID, found->ID);
        QCOMPARE(focused->Data().LeafInfo->SubmInfo, found->SubmInfo);
    }
};

// QTEST_MAIN creates the application object that the widgets need and runs every private slot in
// order.
QTEST_MAIN(TestSearch)
#include "tst_search.moc"
