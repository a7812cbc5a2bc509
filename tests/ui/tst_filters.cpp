// The filter settings dialog and the filter buttons of the main window on the bundled dossiers.

#include "app/config.h"
#include "app/folders.h"
#include "app/xmlutil.h"
#include "nav/virtualtree.h"
#include "ui/filters/filtercontroller.h"
#include "ui/filters/filtersettingdialog.h"
#include "ui/mainwindow.h"
#include "ui/nav/treemodel.h"
#include "ui/navtree.h"
#include "ui_support.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Folder that holds the bundled us-demo and eu-demo dossiers.
const QString kSamples = QStringLiteral(QUELLON_SOURCE_DIR "/samples");

bool shown(const TVirtualNode* n) {
    // A node counts as shown only if it and each of its ancestors are visible; a null node counts
    // as shown.
    for (; n; n = n->Parent())
        if (!n->IsVisible())
            return false;
    return true;
}

// Module sections (children of the view root or of a sequence) whose tag begins with prefix.
int shownModuleSections(TVirtualTree& tree, const QString& prefix) {
    // Counts only the top-level sections, those whose parent is the view root (ntCurrent) or a
    // submission node, so nested subsections are not counted twice.
    int count = 0;
    for (TVirtualNode* n : tree.Nodes()) {
        const TVirtualNode* p = n->Parent();
        if (n->Data().NodeType == ntSection && n->Data().SectionInfo && p &&
            (p->Data().NodeType == ntCurrent || p->Data().NodeType == ntSubmission) &&
            n->Data().SectionInfo->TagName.startsWith(prefix) && shown(n))
            ++count;
    }
    return count;
}

QString settingsFile(const QTemporaryDir& dir) {
    // A section file with Module 2, its 2.3 section holding S and P, and Module 3, each with
    // filtered='1'; the open result is not checked here.
    const QString path = dir.filePath(QStringLiteral("US_FiltersSettings.xml"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("<section-filters>"
            "<m2-common title='Module 2' filtered='1'>"
            "<m2-3-quality title='2.3' filtered='1'><m2-3-s title='S' filtered='1'/><m2-3-p title='P' filtered='1'/>"
            "</m2-3-quality></m2-common>"
            "<m3-quality title='Module 3' filtered='1'/></section-filters>");
    return path;
}

TFilterDialogInput input(const QString& sectionFile) {
    // Three sequences with 0001 unticked, a date range, two submission types that are both ticked,
    // two countries with Germany chosen, and the given section file.
    TFilterDialogInput in;
    in.Region = QStringLiteral("eu");
    in.Sequences = {QStringLiteral("0000"), QStringLiteral("0001"), QStringLiteral("0002")};
    in.HiddenSequences = {QStringLiteral("0001")};
    in.From = QDate(2020, 1, 1);
    in.To = QDate(2021, 1, 1);
    in.TypeCodes = {QStringLiteral("maa"), QStringLiteral("var-type1")};
    in.TypeDisplays = {QStringLiteral("Marketing Authorisation Application"), QStringLiteral("Variation Type I")};
    in.TickedTypes = in.TypeCodes;
    in.Countries = {QStringLiteral("France"), QStringLiteral("Germany")};
    in.CountryFilterStr = QStringLiteral("Germany");
    in.SectionFile = sectionFile;
    return in;
}

} // namespace

// With QUELLON_SCREENSHOT_DIR set, the picture is saved there (the README's pictures); tests never
// write into the source tree.
static void saveScreenshot(const QPixmap& picture, const char* name) {
    // A null picture fails the test whether or not a folder is set.
    QVERIFY(!picture.isNull());
    const QString dir = qEnvironmentVariable("QUELLON_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        QVERIFY(picture.save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")));
}

class TestFilters : public QObject {
    Q_OBJECT
private:
    // Temporary home for the run, alive until the test object is destroyed.
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase() {
        uitest::UseScratchHomeAndBuildData(m_home);
    }
    void cleanupTestCase() { SetAppFolderOverride(QString()); }

    void okRefusesFromAfterTo() {
        QTemporaryDir dir;
        TFrmFiltersSetting dialog(input(settingsFile(dir)));
        dialog.show();
        // Both bounds are ticked with From after To, which OK must refuse.
        dialog.FromBox()->setChecked(true);
        dialog.ToBox()->setChecked(true);
        dialog.FromDate()->setDate(QDate(2021, 6, 1));
        dialog.ToDate()->setDate(QDate(2021, 1, 1));
        // A refused OK leaves the dialog open with its result still Rejected.
        QVERIFY(!dialog.btnOKClick());
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));

        // Only one bound ticked is never out of order.
        dialog.FromBox()->setChecked(false);
        // With From unticked, OK succeeds and Result carries the remaining inputs, including the
        // unticked 0001 and the chosen Germany.
        QVERIFY(dialog.btnOKClick());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.Result().FromChecked);
        QCOMPARE(dialog.Result().To, QDate(2021, 1, 1));
        QCOMPARE(dialog.Result().UntickedSequences, QStringList{QStringLiteral("0001")});
        QCOMPARE(dialog.Result().CountryString, QStringLiteral("Germany"));
    }

    void allBoxesFollowTheirLists() {
        QTemporaryDir dir;
        TFrmFiltersSetting dialog(input(settingsFile(dir)));
        QListWidget* list = dialog.SequencesList();
        QCheckBox* all = dialog.AllBox(list);
        QVERIFY(all);
        // Partial because one of the three sequences, 0001, starts unticked.
        QCOMPARE(all->checkState(), Qt::PartiallyChecked);
        // Clicking the all box ticks every item and then, on the second click, unticks them all.
        all->click();
        for (int i = 0; i < list->count(); ++i)
            QCOMPARE(list->item(i)->checkState(), Qt::Checked);
        QCOMPARE(all->checkState(), Qt::Checked);
        all->click();
        for (int i = 0; i < list->count(); ++i)
            QCOMPARE(list->item(i)->checkState(), Qt::Unchecked);
        list->item(2)->setCheckState(Qt::Checked);
        // One ticked item among unticked ones makes the all box partial again.
        QCOMPARE(all->checkState(), Qt::PartiallyChecked);
    }

    void sectionTreePropagates() {
        QTemporaryDir dir;
        const QString file = settingsFile(dir);
        TFrmFiltersSetting dialog(input(file));
        QTreeWidget* tree = dialog.SectionTree();
        QTreeWidgetItem* m2 = tree->topLevelItem(0);
        QTreeWidgetItem* quality = m2->child(0);
        QTreeWidgetItem* s = quality->child(0);
        QTreeWidgetItem* p = quality->child(1);
        // Unticking Module 2 unticks all of its descendants.
        m2->setCheckState(0, Qt::Unchecked);
        QCOMPARE(s->checkState(0), Qt::Unchecked); // descendants follow
        s->setCheckState(0, Qt::Checked);
        // Ticking S ticks 2.3 and Module 2, but leaves its sibling P unticked.
        QCOMPARE(quality->checkState(0), Qt::Checked); // a ticked node ticks its ancestors
        QCOMPARE(m2->checkState(0), Qt::Checked);
        QCOMPARE(p->checkState(0), Qt::Unchecked);
        s->setCheckState(0, Qt::Unchecked);
        // Unticking S, the last ticked child, unticks 2.3 and in turn Module 2.
        QCOMPARE(quality->checkState(0), Qt::Unchecked); // the last ticked child unticks its parent
        QCOMPARE(m2->checkState(0), Qt::Unchecked);

        p->setCheckState(0, Qt::Checked);
        QVERIFY(dialog.btnOKClick());
        // With P ticked, its ancestors are ticked again and only S is reported hidden.
        QCOMPARE(dialog.HiddenSections(), QStringList{QStringLiteral("m2-3-s")});
        // OK wrote the tree back to the file; Children[0].Children[0] is S and
        // Children[0].Children[1] is P.
        const std::vector<TSectionFilterNode> saved = ReadSectionFilterTree(file);
        QVERIFY(!saved[0].Children[0].Children[0].Shown);
        QVERIFY(saved[0].Children[0].Children[1].Shown);

        dialog.show();
        // Expanded so the screenshot shows the whole tree.
        tree->expandAll();
        saveScreenshot(dialog.grab(), "filter-settings");
    }

    void moduleButtonsFilterBothTreesAndPersist() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        // Checks the TOC model's consistency through every change the filters make below.
        QAbstractItemModelTester tocTester(window.TocTree()->Model(),
                                           QAbstractItemModelTester::FailureReportingMode::QtTest);
        window.OpenApplication(kSamples + QStringLiteral("/us-demo"), true);
        TFilterController* filters = window.FilterController();
        QVERIFY(filters);
        QVERIFY(window.TocTree()->View()->parentWidget()->findChild<QToolBar*>());
        TVirtualTree& toc = window.TocTree()->Tree();
        TVirtualTree& seq = window.SequenceTree()->Tree();
        // Full expansion builds the nodes that shownModuleSections walks.
        toc.FullExpand();
        QVERIFY(shownModuleSections(toc, QStringLiteral("m3")) > 0);

        // Button 3 hides Module 3 and marks the global filter as active.
        filters->ModuleButtonClick(3);
        QVERIFY(window.GlobalFilter.Module3Filter);
        QVERIFY(window.GlobalFilter.Filtered);
        QCOMPARE(shownModuleSections(toc, QStringLiteral("m3")), 0);
        // The sequence tree is filtered in the same pass, so it shows no Module 3 section either.
        QCOMPARE(shownModuleSections(seq, QStringLiteral("m3")), 0); // the pass built and filtered every sequence
        QVERIFY(shownModuleSections(toc, QStringLiteral("m2")) > 0);
        // The setting is written at once to the configuration file, under general/module-3-filter.
        qx::ParseResult config = qx::parseFile(GetConfigFileName());
        QVERIFY(config.doc);
        xmlNode* general = qx::childElement(qx::root(config.doc.get()), "general");
        QCOMPARE(qx::text(qx::childElement(general, "module-3-filter")), QStringLiteral("1"));

        // Reverse twice, then show Module 3 again.
        filters->ModuleButtonClick(6);
        QVERIFY(!window.GlobalFilter.Module3Filter);
        QCOMPARE(shownModuleSections(toc, QStringLiteral("m2")), 0);
        filters->ModuleButtonClick(6);
        // A second reversal restores the earlier state, and clicking 3 again shows Module 3,
        // leaving no module filter.
        filters->ModuleButtonClick(3);
        QVERIFY(!window.GlobalFilter.Filtered);
        QVERIFY(shownModuleSections(toc, QStringLiteral("m3")) > 0);

        filters->ModuleButtonClick(4);
        saveScreenshot(window.grab(), "filter-toolbar");
        // The second click undoes the first, so the window is unfiltered after the screenshot.
        filters->ModuleButtonClick(4);
    }

    void presetKeepsItsModule() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(kSamples + QStringLiteral("/us-demo"), true);
        TFilterController* filters = window.FilterController();
        TVirtualTree& toc = window.TocTree()->Tree();
        // Starting in the cumulative view shows that a preset switches back to the current view.
        window.SetTOCViewType(vtCumulativeView);
        // The quality preset hides Module 1 and keeps Module 3.
        filters->SubjectMatterClick(TSubjectMatter::Quality);
        QCOMPARE(window.TOCViewType(), vtCurrentView); // a preset starts from the current view
        QVERIFY(window.GlobalFilter.Module1Filter);
        QVERIFY(!window.GlobalFilter.Module3Filter);
        QVERIFY(window.GlobalFilter.Filtered);
        QVERIFY(shownModuleSections(toc, QStringLiteral("m3")) > 0);
        QCOMPARE(shownModuleSections(toc, QStringLiteral("m1")), 0);
        // The "All" preset clears every module filter.
        filters->SubjectMatterClick(TSubjectMatter::All);
        QVERIFY(!window.GlobalFilter.Filtered);
        QVERIFY(!window.GlobalFilter.AnyModuleFilter());
        QVERIFY(shownModuleSections(toc, QStringLiteral("m1")) > 0);
    }

    void sequencesNestAndFlatten() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        // 0001 and 0002 of the EU sample name 0000 as related.
        window.OpenApplication(kSamples + QStringLiteral("/eu-demo"), true);
        TFilterController* filters = window.FilterController();
        QComboBox* goTo = filters->GoToList();
        QVERIFY(goTo);
        // Flat, the list has five entries.
        const int flatEntries = goTo->count();
        QCOMPARE(flatEntries, 5);
        // SetHierarchical returns true only when the mode changes; nested, 0001 and 0002 move
        // under 0000, leaving three entries.
        QVERIFY(filters->SetHierarchical(true));
        QVERIFY(!filters->SetHierarchical(true)); // already nested
        QCOMPARE(goTo->count(), 3);
        QVERIFY(filters->SetHierarchical(false));
        QCOMPARE(goTo->count(), flatEntries);
    }
};

QTEST_MAIN(TestFilters)
#include "tst_filters.moc"
