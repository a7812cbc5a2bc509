// Switching the interface language while the program runs: the main window and every other open
// window re-label, the navigation pane takes the language's width, and layout files move only
// what no Qt layout places.

#include "../fixtures/pdf/minipdf.h"
#include "app/folders.h"
#include "app/langmodule.h"
#include "model/model.h"
#include "ui/activity/activityview.h"
#include "ui/app/windowlayout.h"
#include "ui/bookmarks/bookmarkcommands.h"
#include "ui/bookmarks/bookmarkpane.h"
#include "ui/docs/documentarea.h"
#include "ui/folder/folderviews.h"
#include "ui/mainwindow.h"
#include "ui/nav/mainmenus.h"
#include "ui/nav/thinbar.h"
#include "ui/nav/treepopup.h"
#include "ui/navtree.h"
#include "ui/options/configdialog.h"
#include "ui/revisions/submissionhistory.h"
#include "ui/search/searchcontroller.h"
#include "ui/search/searchdialog.h"
#include "ui/search/searchpane.h"
#include "ui/study/studyframe.h"
#include "ui/study/studypage.h"
#include "nav/metadatanodes.h"
#include "ui/verify/verifycontroller.h"
#include "ui/verify/verifyresult.h"
#include "ui_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Only menu-bar actions that carry a submenu are collected, in menu-bar order. The language test
// compares these titles by index.
QStringList menuTitles(TFrmMain& window) {
    QStringList titles;
    for (QAction* action : window.menuBar()->actions())
        if (action->menu())
            titles << action->menu()->title();
    return titles;
}

QStringList tabTexts(const QTabWidget* tabs) {
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

// A snapshot of the texts the window shows at one moment. It lets the English texts read before
// the switch be compared with those read after switching back.
struct Labels {
    QStringList menus;
    QStringList tabs;
    QString open, options, toolOpen, viewType, lifecycleMode, thinBar, verifyTitle;
};

Labels labelsOf(TFrmMain& window) {
    Labels l;
    l.menus = menuTitles(window);
    l.tabs = tabTexts(window.LeftPages());
    l.open = window.Menus().Open->text();
    l.options = window.Menus().Options->text();
    l.toolOpen = window.Menus().TbOpen->text();
    l.viewType = window.statusBar()->findChild<QLabel*>(QStringLiteral("lblViewType"))->text();
    l.lifecycleMode = window.statusBar()->findChild<QLabel*>(QStringLiteral("lblLifecycleMode"))->text();
    l.thinBar = window.NavigationBar()->Caption();
    l.verifyTitle = window.FrmVerifyResult()->windowTitle();
    return l;
}

void saveScreenshot(QWidget* window, const char* name) {
    const QString dir = qEnvironmentVariable("QUELLON_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QTest::qWait(300);
    window->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

const QString kSamples = QStringLiteral(QUELLON_SOURCE_DIR "/samples");

// A text the window shows, and what it reads in English and in German.
struct TProbe {
    const char* What;
    std::function<QString()> Text;
    QString English;
    QString German;
};

// Switches to German and back, checking every probe in each language. switchTo changes the
// language (by default directly through the main window).
void checkSwitching(TFrmMain& window, const std::vector<TProbe>& probes,
                    const std::function<void(const QString&)>& switchTo = {}) {
    // The order en, de, en checks English first, then German, then that switching back restores
    // English. A failed QVERIFY2 returns from this function, so probes later in the list are not
    // checked.
    for (const QString& lang : {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("en")}) {
        if (switchTo)
            switchTo(lang);
        else
            window.ChangeLanguage(lang);
        for (const TProbe& p : probes) {
            const QString expected = lang == QLatin1String("de") ? p.German : p.English;
            const QString text = p.Text();
            // The failure message names the probe, the language, the text that was read and the
            // text that was expected.
            QVERIFY2(text == expected, qPrintable(QStringLiteral("%1 (%2): \"%3\", expected \"%4\"")
                                                      .arg(QLatin1String(p.What), lang, text, expected)));
        }
    }
}

// The caption of the action named name in a popup made on the spot; empty when there is none.
QString popupCaption(std::unique_ptr<QMenu> menu, const char* name) {
    const QAction* action = menu ? menu->findChild<QAction*>(QLatin1String(name)) : nullptr;
    return action ? action->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// findChild searches recursively, so the action may sit anywhere under owner.
QString actionText(QObject* owner, const char* name) {
    const QAction* action = owner->findChild<QAction*>(QLatin1String(name));
    return action ? action->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// Returns the first node of that type in the order Nodes() gives them, or nullptr when there is
// none.
TVirtualNode* firstNodeOf(TVirtualTree& tree, TNodeType type) {
    for (TVirtualNode* n : tree.Nodes())
        if (n->Data().NodeType == type)
            return n;
    return nullptr;
}

// A failed QVERIFY here returns from this helper only; the failure is still recorded for the
// running test.
void writeFile(const QString& root, const QString& rel, const QByteArray& data) {
    const QString path = root + QLatin1Char('/') + rel;
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT
private:
    // The scratch home directory used by every test in this class.
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase() { uitest::UseScratchHomeAndBuildData(m_home); }
    void cleanupTestCase() { SetAppFolderOverride(QString()); }

    void germanAndBackAgain() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.OpenApplication(QStringLiteral(QUELLON_SOURCE_DIR "/samples/eu-demo"), true);
        // A second window that is open while the language changes.
        window.FrmVerifyResult()->show();
        const Labels english = labelsOf(window);
        QCOMPARE(english.menus.first(), QStringLiteral("&File"));
        QCOMPARE(english.viewType, QStringLiteral("Current View"));

        window.ChangeLanguage(QStringLiteral("de"));
        const Labels german = labelsOf(window);
        QCOMPARE(german.menus.first(), QStringLiteral("&Datei"));
        QVERIFY(german.menus.contains(QStringLiteral("&Ansicht")));
        QVERIFY(german.menus.contains(QStringLiteral("&Hilfe")));
        // Every menu title reads differently except the proper name "NeeS".
        for (int i = 0; i < english.menus.size(); ++i)
            if (english.menus.at(i) != QLatin1String("&NeeS"))
                QVERIFY2(german.menus.at(i) != english.menus.at(i), qPrintable(english.menus.at(i)));
        QCOMPARE(german.open, QStringLiteral("Antrag/Sequenz ö&ffnen …"));
        QCOMPARE(german.options, QStringLiteral("&Optionen …"));
        QCOMPARE(german.toolOpen, QStringLiteral("Antrag/Sequenz öffnen"));
        QCOMPARE(german.tabs.mid(0, 2), QStringList({"Inhaltsverzeichnis", "Sequenzen"}));
        QCOMPARE(german.viewType, QStringLiteral("Aktuelle Ansicht"));
        QCOMPARE(german.lifecycleMode, QStringLiteral("Expliziter Lebenszyklusmodus"));
        QCOMPARE(german.thinBar, QStringLiteral("Navigationsbereich"));
        QCOMPARE(german.verifyTitle, QStringLiteral("Prüfbericht der Prüfsummen"));
        // QTRY_COMPARE keeps polling until the navigation pane reaches the width for German (466);
        // after switching back, it waits for 386.
        QTRY_COMPARE(window.NavigationPane()->width(), 466);
        saveScreenshot(&window, "main-window-de");

        window.ChangeLanguage(QStringLiteral("en"));
        const Labels back = labelsOf(window);
        QCOMPARE(back.menus, english.menus);
        QCOMPARE(back.tabs, english.tabs);
        QCOMPARE(back.open, english.open);
        QCOMPARE(back.toolOpen, english.toolOpen);
        QCOMPARE(back.viewType, english.viewType);
        QCOMPARE(back.lifecycleMode, english.lifecycleMode);
        QCOMPARE(back.thinBar, english.thinBar);
        QCOMPARE(back.verifyTitle, english.verifyTitle);
        QTRY_COMPARE(window.NavigationPane()->width(), 386);
        window.FrmVerifyResult()->hide();
        window.close();
    }

    // Panes, view roots, the view-switch commands and the popups made when they open follow the
    // language too, not only what the window's own strings name.
    void panesRootsAndPopupsFollowLanguage() {
        TFrmMain window({QStringLiteral("quellon")});
        // A fixed size keeps the document area and the panes the same on every run.
        window.resize(1200, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.OpenApplication(kSamples + QStringLiteral("/us-demo"), true);
        TStudyPage* page = window.StudyPage();
        // The study page sits inside a tab page, so its parent is made the current left page.
        window.LeftPages()->setCurrentWidget(page->parentWidget());
        TVirtualTree& outline = page->View().Outline();
        TVirtualNode* study = firstNodeOf(outline, ntSTFCompositeSection);
        QVERIFY(study);
        // The category node is looked up while the category page is current, and then the outline
        // page is made current again.
        page->Pages()->setCurrentIndex(1);
        TVirtualNode* category = firstNodeOf(page->View().Category(), ntCategory);
        QVERIFY(category);
        page->Pages()->setCurrentIndex(0);
        // A study tab and a document tab.
        Q_EMIT page->NodeActivated(study);
        auto* frame = window.DocumentArea()->findChild<TFrameStudy*>();
        QVERIFY(frame);
        QVERIFY(frame->STFList()->topLevelItemCount() > 0);
        frame->STFList()->setCurrentItem(frame->STFList()->topLevelItem(0));
        // OpenPath returns a tab index, and a negative value means the document did not open.
        QVERIFY(window.DocumentArea()->OpenPath(kSamples +
                                                QStringLiteral("/us-demo/0000/m2/23-qos/qos-drug-product.pdf")) >= 0);
        QVERIFY(window.DocumentArea()->TabCount() >= 1);

        TSearchPane* search = window.SearchController()->Pane();
        auto* bottom = window.findChild<QTabWidget*>(QStringLiteral("pcBottom"));
        QVERIFY(bottom);
        TBookmarkCommands* bookmarks = window.BookmarkCommands();
        const QTreeView* outlineView = page->OutlineView();
        // Popups are built inside the probe lambdas, so every check reads a menu made in the
        // current language.
        const std::vector<TProbe> probes = {
            {"view-switch button", [&] { return actionText(&window, "tbnCumulativeView"); },
             "Switch to Cu&mulative View", "Zur ku&mulierten Ansicht wechseln"},
            {"view menu item", [&] { return window.Menus().CumulativeView->text(); }, "Cu&mulative View",
             "Ku&mulierte Ansicht"},
            {"search results page", [&] { return bottom->tabText(bottom->indexOf(search)); }, "Search Results",
             "Suchergebnisse"},
            {"search results column", [&] { return search->TocList()->headerItem()->text(2); }, "Sequence", "Sequenz"},
            {"search stop button", [&] { return search->StopButton()->text(); }, "&Stop", "&Anhalten"},
            {"search results popup",
             [&] { return popupCaption(search->MakePopup(search->TocList()), "miSearchResultRemoveAll"); },
             "Remove All", "Alle entfernen"},
            {"bookmarks pane", [&] { return bookmarks->Dock()->windowTitle(); }, "Bookmarks", "Lesezeichen"},
            {"bookmarks column", [&] { return bookmarks->Pane()->ListView()->headerItem()->text(3); },
             "Lifecycle Status", "Lebenszyklusstatus"},
            {"bookmarks popup", [&] { return actionText(bookmarks->Pane()->PopupMenu(), "miOfflineRemoveAll"); },
             "Remove &All", "&Alle entfernen"},
            {"study outline page", [&] { return page->Pages()->tabText(0); }, "Outline View", "Gliederungsansicht"},
            {"study category page", [&] { return page->Pages()->tabText(1); }, "Category View", "Kategorieansicht"},
            {"study root",
             [&] { return outlineView->model()->index(0, 0).data().toString().section(QStringLiteral(" - "), -1); },
             "Current View", "Aktuelle Ansicht"},
            {"study outline popup", [&] { return popupCaption(page->MakePopup(true, study), "miSTFCrossReferences"); },
             "View Cross-references", "Querverweise anzeigen"},
            {"study category popup",
             [&] { return popupCaption(page->MakePopup(false, category), "miSTFCategoryOpen"); }, "&Open", "Ö&ffnen"},
            {"study frame label", [&] { return frame->findChild<QLabel*>(QStringLiteral("lblCategories"))->text(); },
             "Categories:", "Kategorien:"},
            {"study frame column", [&] { return frame->STFList()->headerItem()->text(3); }, "Title", "Titel"},
            {"study frame popup", [&] { return popupCaption(frame->MakePopup(), "miOpen"); }, "Open", "Öffnen"},
            {"document tab popup", [&] { return popupCaption(window.MakeTabPopup(0), "miPCCloseTab"); }, "&Close Tab",
             "Registerkarte &schließen"},
        };
        checkSwitching(window, probes);
        window.close();
    }

    // The first window sits in its own block, so it is destroyed before the NeeS window is
    // created.
    void activityAndNeeSViewsFollowLanguage() {
        {
            TFrmMain window({QStringLiteral("quellon")});
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.OpenApplication(kSamples + QStringLiteral("/eu-demo"), true);
            TNavTree* seq = window.SequenceTree();
            TVirtualNode* sequence = nullptr;
            // There is no break, so if several sequences match, the last one is kept.
            for (TVirtualNode* n : seq->Tree().Nodes())
                if (n->Data().NodeType == ntSubmission && n->Data().SubmInfo &&
                    n->Data().SubmInfo->SequenceNumber == QLatin1String("0001"))
                    sequence = n;
            QVERIFY(sequence);
            seq->FocusNode(sequence);
            window.PrepareTreePopup(seq);
            window.TreePopup()->Action(TTreePopupItem::RegulatoryActivityView)->trigger();
            TActivityView* view = window.ActivityView();
            QCOMPARE(view->GroupCount(), 1);
            // A language switch builds the activity's tree anew: its tree and nodes are looked up
            // again for every probe.
            const auto firstLeaf = [view]() -> TVirtualNode* {
                TNavTree* tree = view->GroupCount() > 0 ? view->Tree(0) : nullptr;
                if (!tree)
                    return nullptr;
                TVirtualNode* leaf = firstNodeOf(tree->Tree(), ntLeaf);
                if (!leaf) {
                    tree->Tree().FullExpand();
                    leaf = firstNodeOf(tree->Tree(), ntLeaf);
                }
                return leaf;
            };
            QVERIFY(firstLeaf());
            const std::vector<TProbe> probes = {
                {"activity popup",
                 [&]() -> QString {
                     TVirtualNode* leaf = firstLeaf();
                     if (!leaf)
                         return QStringLiteral("<no leaf>");
                     return popupCaption(view->MakeTreePopup(view->Tree(0), leaf), "miAVAddToBookmarks");
                 },
                 "Add to Bookmarks", "Zu den Lesezeichen hinzufügen"},
                {"activity view-switch", [&] { return actionText(view, "tbnAVCV"); }, "Switch to Cu&mulative View",
                 "Zur ku&mulierten Ansicht wechseln"},
            };
            checkSwitching(window, probes);
        }
        // One sequence folder with a single CTD table, enough for the NeeS view to show its root.
        QTemporaryDir nees;
        writeFile(nees.path(), QStringLiteral("0000/ctd-toc.pdf"),
                  MiniPdf::TDocument::Numbered(1, QStringLiteral("CTD")).Build());
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.OpenApplication(nees.path(), true);
        QTreeView* neesView = window.FolderViews()->View(TFolderViews::NeeSView);
        const std::vector<TProbe> probes = {
            {"NeeS root", [&] { return neesView->model()->index(0, 0).data().toString(); }, "Cumulative View",
             "Kumulierte Ansicht"},
        };
        checkSwitching(window, probes);
    }

    // What the user reads in the search dialog, the document tabs, the PDF tool bar, the revisions
    // and checksum windows, the metadata branch and the options dialog follows a switch made in the
    // options dialog, which offers only the languages whose file is installed.
    void everythingTheUserReadsFollowsTheOptionsSwitch() {
        TFrmMain window({QStringLiteral("quellon")});
        window.resize(1200, 760);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.OpenApplication(kSamples + QStringLiteral("/us-demo"), true);
        QVERIFY(window.DocumentArea()->OpenPath(kSamples +
                                                QStringLiteral("/us-demo/0000/m2/23-qos/qos-drug-product.pdf")) >= 0);

        // Revisions of a document, opened from the table of contents' popup and left showing.
        TNavTree* toc = window.TocTree();
        // The tree is fully expanded first so that the scan can reach every leaf.
        toc->Tree().FullExpand();
        // The first document whose popup offers its revisions.
        TVirtualNode* leaf = nullptr;
        // Each leaf is focused before the popup is prepared, because the popup's state depends on
        // the focused node. The loop stops at the first leaf whose revisions command is enabled.
        for (TVirtualNode* n : toc->Tree().Nodes()) {
            if (n->Data().NodeType != ntLeaf)
                continue;
            toc->FocusNode(n);
            if (window.PrepareTreePopup(toc) && window.TreePopup()->Action(TTreePopupItem::ViewRevisions)->isEnabled()) {
                leaf = n;
                break;
            }
        }
        QVERIFY(leaf);
        window.TreePopup()->Action(TTreePopupItem::ViewRevisions)->trigger();
        TFrmSubmissionHistory* revisions = window.RevisionsWindow();
        QVERIFY(revisions->isVisible());
        auto* revisionList = revisions->findChild<QTreeWidget*>(QStringLiteral("lvSubmissionHistory"));
        QVERIFY(revisionList && revisionList->topLevelItemCount() > 0);

        // A checksum verification of the first sequence, its report left showing.
        TNavTree* seq = window.SequenceTree();
        TVirtualNode* sequence = firstNodeOf(seq->Tree(), ntSubmission);
        QVERIFY(sequence);
        seq->FocusNode(sequence);
        QVERIFY(window.PrepareTreePopup(seq));
        // The spy is attached before the trigger so that a Finished signal sent during the trigger
        // is still counted. Otherwise the test waits up to 30 s for it.
        QSignalSpy verified(window.VerifyController(), &TVerifyController::Finished);
        window.TreePopup()->Action(TTreePopupItem::VerifyChecksum)->trigger();
        QVERIFY(verified.count() > 0 || verified.wait(30000));
        TFrmVerifyResult* report = window.FrmVerifyResult();
        report->show();
        QVERIFY(report->Model()->rowCount() > 0);

        // The metadata branch of that sequence.
        seq->Tree().FullExpand();
        auto metadataNode = [&](const char* label) -> TVirtualNode* {
            for (TVirtualNode* n : seq->Tree().Nodes())
                if (n->Data().NodeType == ntMetaData && n->Data().MetaDataInfo &&
                    n->Data().MetaDataInfo->Element == QLatin1String(label))
                    return n;
            return nullptr;
        };
        TVirtualNode* company = metadataNode("Company name");
        QVERIFY(company);
        TVirtualNode* metadataRoot = firstNodeOf(seq->Tree(), ntMetadataRoot);
        QVERIFY(metadataRoot);
        // The metadata value is captured once, because only the label in front of it is expected
        // to change with the language.
        const QString companyValue = company->Data().MetaDataInfo->Value;

        // The language switch, made the way the user does: Options, the language list, Apply.
        QStringList offered;
        QStringList colourNames;
        // Triggering Options opens a modal dialog. The zero-delay timer therefore runs inside that
        // dialog's event loop. It records the languages offered, selects the target, clicks Apply
        // only when it is enabled, then reads the colour names from the dialog, now in the new
        // language, and rejects it. reached proves the timer actually found the dialog.
        const auto switchInOptions = [&](const QString& code) {
            const QString display = code == QLatin1String("de") ? QStringLiteral("Deutsch") : QStringLiteral("English");
            bool reached = false;
            QTimer::singleShot(0, &window, [&] {
                auto* dialog = qobject_cast<TFrmConfig*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                reached = true;
                auto* list = dialog->findChild<QComboBox*>(QStringLiteral("cbLanguage"));
                offered.clear();
                for (int i = 0; i < list->count(); ++i)
                    offered << list->itemText(i);
                list->setCurrentIndex(list->findText(display));
                auto* apply = dialog->findChild<QPushButton*>(QStringLiteral("btnApply"));
                if (apply->isEnabled())
                    QTest::mouseClick(apply, Qt::LeftButton);
                auto* colours = dialog->findChild<QComboBox*>(QStringLiteral("clbSequence"));
                colourNames.clear();
                for (int i = 0; i < colours->count(); ++i)
                    colourNames << colours->itemText(i);
                dialog->reject();
            });
            window.Menus().Options->trigger();
            QVERIFY(reached);
            QCOMPARE(DmLang().ApplicationLanguage, code);
        };

        // The search dialog, opened from its menu command and read while it is up.
        const auto searchDialogTexts = [&]() -> QString {
            QString texts;
            QTimer::singleShot(0, &window, [&] {
                auto* dialog = qobject_cast<TfrmSearch*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                const QString studySearch = dialog->Pages()->tabText(1);
                texts = QStringList({dialog->windowTitle(), dialog->Pages()->tabText(0), studySearch,
                                     dialog->findChild<QGroupBox*>(QStringLiteral("gbSearchString"))->title(),
                                     dialog->findChild<QCheckBox*>(QStringLiteral("cbIncludeReplaced"))->text(),
                                     dialog->findChild<QGroupBox*>(QStringLiteral("gbSequences"))->title(),
                                     dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"))->text()})
                            .join(QLatin1Char('|'));
                if (DmLang().ApplicationLanguage == QLatin1String("de"))
                    saveScreenshot(dialog, "search-dialog-de");
                dialog->reject();
            });
            window.Menus().SearchTOC->trigger();
            return texts;
        };
        // A missing button returns "<no name>" instead of being dereferenced.
        const auto pdfTip = [&](const char* name) {
            auto* button = window.DocumentArea()->findChild<QToolButton*>(QLatin1String(name));
            return button ? button->toolTip() : QStringLiteral("<no %1>").arg(QLatin1String(name));
        };
        const auto closeAllTabs = [&] {
            return actionText(window.Menus().Document, "miCloseAllTabs");
        };
        // Columns 0 and 1 are skipped; the titles of columns 2 through 6 make the five expected
        // parts.
        const auto revisionHeader = [&] {
            QStringList titles;
            for (int i = 2; i < revisionList->columnCount(); ++i)
                titles << revisionList->headerItem()->text(i);
            return titles.join(QLatin1Char('|'));
        };

        const std::vector<TProbe> probes = {
            {"search dialog", searchDialogTexts,
             "Search|Table of Contents Search|Study Search|Search String|Include replaced or deleted "
             "documents|Sequences|Cancel",
             "Suche|Suche im Inhaltsverzeichnis|Studiensuche|Suchbegriff|Ersetzte oder gelöschte Dokumente "
             "einbeziehen|Sequenzen|Abbrechen"},
            {"Close All Tabs", closeAllTabs, "Cl&ose All Tabs", "&Alle Registerkarten schließen"},
            {"PDF zoom in", [&] { return pdfTip("tbnPdfZoomIn"); }, "Zoom in", "Vergrößern"},
            {"PDF next page", [&] { return pdfTip("tbnPdfNextPage"); }, "Next page", "Nächste Seite"},
            {"PDF find box",
             [&] { return window.DocumentArea()->findChild<QLineEdit*>(QStringLiteral("edtPdfFind"))->placeholderText(); },
             "Find in document", "Im Dokument suchen"},
            {"PDF zoom choice",
             [&] { return window.DocumentArea()->findChild<QComboBox*>(QStringLiteral("cbPdfZoom"))->itemText(0); },
             "Fit width", "Seitenbreite"},
            {"revisions headers", revisionHeader, "Sequence/ID|Title|Operation|Modified File|Status",
             "Sequenz/ID|Titel|Operation|Geänderte Datei|Status"},
            {"revisions status", [&] { return revisionList->topLevelItem(0)->text(6); }, "Replaced", "Ersetzt"},
            {"verification column", [&] { return report->Model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(); },
             "Sequence", "Sequenz"},
            {"verification result", [&] { return report->DetailText(TFrmVerifyResult::dfResult); },
             "Checksum verified", "Prüfsumme stimmt"},
            {"metadata root", [&] { return seq->NodeText(metadataRoot); }, "Metadata", "Metadaten"},
            {"metadata label", [&] { return seq->NodeText(company); }, QString(QStringLiteral("Company name: ") + companyValue),
             QString(QStringLiteral("Firmenname: ") + companyValue)},
            {"colour names", [&] { return colourNames.mid(0, 3).join(QLatin1Char('|')); }, "Black|Maroon|Green",
             "Schwarz|Kastanienbraun|Grün"},
            {"languages offered", [&] { return offered.join(QLatin1Char('|')); }, "English|Deutsch",
             "English|Deutsch"},
        };
        // Every probe is checked after each switch made through the options dialog.
        checkSwitching(window, probes, switchInOptions);
        revisions->hide();
        report->hide();
        window.close();
    }

    // A layout file places a free control exactly; a control a Qt layout manages only gets the
    // width as its least width, and the layout keeps placing it.
    void layoutFileRespectsQtLayouts() {
        QTemporaryDir app;
        QVERIFY(QDir().mkpath(app.path() + QStringLiteral("/positions/xx")));
        QFile file(app.path() + QStringLiteral("/positions/xx/FrmProbe.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<layout><controls>"
                   "<lblFree height=\"20\" left=\"30\" top=\"40\" width=\"150\"/>"
                   "<lblManaged height=\"25\" left=\"300\" top=\"300\" width=\"222\"/>"
                   "</controls></layout>");
        file.close();
        // The trailing slash is kept in the override.
        SetAppFolderOverride(app.path() + QLatin1Char('/'));

        QWidget probe;
        probe.setObjectName(QStringLiteral("FrmProbe"));
        probe.resize(600, 400);
        auto* free = new QLabel(QStringLiteral("free"), &probe);
        free->setObjectName(QStringLiteral("lblFree"));
        auto* holder = new QWidget(&probe);
        holder->setGeometry(0, 100, 600, 100);
        auto* layout = new QVBoxLayout(holder);
        auto* managed = new QLabel(QStringLiteral("managed"), holder);
        managed->setObjectName(QStringLiteral("lblManaged"));
        layout->addWidget(managed);
        probe.show();
        // The position is taken after show, once the layout has placed the label. The comparison
        // after processEvents then shows that the layout still decides where it goes.
        const QPoint managedPos = managed->pos();

        ApplyWindowLayout(&probe, QStringLiteral("xx"));
        // The free label gets exactly left 30, top 40, width 150 and height 20 from the file.
        QCOMPARE(free->geometry(), QRect(30, 40, 150, 20));
        QCOMPARE(managed->minimumWidth(), 222);
        QCoreApplication::processEvents();
        QCOMPARE(managed->pos(), managedPos);
        // The override is set back to the build folder for later tests.
        SetAppFolderOverride(QStringLiteral(QUELLON_BIN_DIR));
    }
};

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
