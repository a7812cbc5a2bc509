// The report windows: rows, column sorting and its direction, the tracking table's cells and
// envelope details, the studies list's boxes, search and way into the study view, the activities
// list's choice, the section attributes tree, and the language strings and layout files the
// windows take when shown and on a language switch.

#include "app/folders.h"
#include "app/langmodule.h"
#include "model/dmparse.h"
#include "nav/display.h"
#include "nav/virtualtree.h"
#include "regional/admintypes.h"
#include "regional/properties.h"
#include "reports/reportlists.h"
#include "ui/activity/activityview.h"
#include "ui/app/treeicons.h"
#include "ui/docs/documentarea.h"
#include "ui/mainwindow.h"
#include "ui/nav/mainmenus.h"
#include "ui/nav/treepopup.h"
#include "ui/navtree.h"
#include "ui/properties/detaildialog.h"
#include "ui/reports/activitylistwindow.h"
#include "ui/reports/chronologywindow.h"
#include "ui/reports/sectionattrwindow.h"
#include "ui/reports/studylistwindow.h"
#include "ui/reports/trackingtablewindow.h"
#include "ui/study/studyframe.h"
#include "ui/study/studypage.h"
#include "ui/xref/referrencedsf.h"

#include "../core/model_builder.h"
#include "ui_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <functional>
#include <memory>

namespace {

// Returns the texts of column c for the top-level rows in their current display order, so a sort
// shows up as a reordered list; child rows are skipped and an empty tree gives an empty list.
QStringList column(const QTreeWidget* list, int c) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(c);
    return out;
}

// What a modal report window showed when it came up; the window is then closed.
struct TSeenWindow {
    // The window's objectName, which the tests compare against names such as FrmSubmissionMatrix.
    QString Name;
    // Filled only when the window holds a QTreeWidget named lbReport; otherwise it and FirstColumn
    // stay empty.
    QStringList Headers;
    QStringList FirstColumn;
};

// Hands the next modal window to act once it shows, so a command that shows a window modally
// returns to the test; act must close it.
void onNextModal(std::function<void(QDialog*)> act) {
    // The timer has no parent and is created on the heap, so it outlives this call and is freed by
    // deleteLater inside its own slot. Register the handler before running the command, because
    // the command's modal loop blocks the test and only that loop delivers the timer's ticks.
    auto* poll = new QTimer;
    poll->setInterval(10);
    int tries = 0;
    // The lambda is mutable so its own copy of tries counts the ticks; 500 ticks of 10 ms give a
    // modal window about five seconds to appear.
    QObject::connect(poll, &QTimer::timeout, [poll, act, tries]() mutable {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Keeps waiting while no modal dialog is active; once the limit is reached the timer stops
        // without calling act.
        if (!modal && ++tries < 500)
            return;
        // Stopping the timer before act runs makes act run at most once. That matters when act
        // itself opens a nested modal, as the section attributes case does, and registers a fresh
        // onNextModal for it.
        poll->deleteLater();
        poll->stop();
        if (modal)
            act(modal);
    });
    poll->start();
}

// Records the next modal window and accepts it.
void closeNextModal(TSeenWindow& seen) {
    // seen is captured by reference; the caller's record outlives the handler because the
    // triggering command returns only after the modal closes.
    onNextModal([&seen](QDialog* modal) {
        seen.Name = modal->objectName();
        if (auto* list = modal->findChild<QTreeWidget*>(QStringLiteral("lbReport"))) {
            // Reads headers and first-column texts while the window is still open, because
            // accept() below ends its modal loop.
            for (int c = 0; c < list->columnCount(); ++c)
                seen.Headers << list->headerItem()->text(c);
            seen.FirstColumn = column(list, 0);
        }
        // accept() ends the modal window's loop, which returns control to the command and then to
        // the test.
        modal->accept();
    });
}

// Looks a control up by object name and returns its text; a missing control yields a "<no name>"
// text, so a QCOMPARE failure names the control instead of dereferencing null.
template <typename T> QString textOf(const QWidget* window, const char* name) {
    const T* w = window->findChild<T*>(QLatin1String(name));
    return w ? w->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// Texts of the visible entries of a menu.
QStringList visibleEntries(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            out << a->text();
    return out;
}

// Whether icon shows the tree image of index.
bool sameIcon(const QIcon& icon, int index) {
    // Compares 16-pixel renderings of both icons; a null icon never matches, so a row without a
    // picture fails the check.
    return !icon.isNull() && icon.pixmap(16).toImage() == TreeIcons::Icon(index).pixmap(16).toImage();
}

// Builds an EU envelope whose texts derive from the country code; for "DE" the tracking number is
// "TR-DE" and the agency "Agency of DE", and product is the only invented name.
std::unique_ptr<TEuEnvelope> envelope(const char* country, const char* product) {
    auto e = std::make_unique<TEuEnvelope>();
    e->Country = QString::fromLatin1(country);
    e->InventedNames = {QString::fromLatin1(product)};
    e->Applicant = QStringLiteral("Quellon Pharma");
    e->TrackingNumbers = {QStringLiteral("TR-") + QString::fromLatin1(country)};
    e->ApplicationNumbers = {QStringLiteral("EMEA/H/C/000123")};
    e->AgencyNames = {QStringLiteral("Agency of ") + QString::fromLatin1(country)};
    e->SeqNumber = QStringLiteral("0001");
    return e;
}

} // namespace

class TestReports : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
    // Folder for screenshots taken from an environment variable; when it is empty every screenshot
    // step is skipped.
    QString m_screenshots;

private Q_SLOTS:
    void initTestCase() {
        // Points the application's home at the temporary folder so the tests read and write no
        // user settings.
        uitest::UseScratchHomeAndBuildData(m_home);
        m_screenshots = qEnvironmentVariable("QUELLON_SCREENSHOT_DIR");
    }
    // Clears the application folder override that the layout test sets.
    void cleanupTestCase() { SetAppFolderOverride(QString()); }

    // Header clicks sort with the shared comparison (numbers by value) and flip the direction;
    // a new window starts ascending again.
    void chronologySortsByColumnAndFlips() {
        // Three sequences whose numbers compare differently as text and as numbers; each date ends
        // with the sequence's last digit.
        TDmParse parse;
        for (const char* n : {"0009", "0100", "0010"})
            AddModelSequence(parse, QString::fromLatin1(n), QStringLiteral("us"), QStringLiteral("annual-report"),
                             QStringLiteral("2024-01-0") + QString::fromLatin1(n).right(1))
                ->CompanyName = QStringLiteral("Quellon Pharma");
        // Cleared first so the check below proves that creating the window resets the shared
        // direction to ascending.
        SortAscending = false;
        std::unique_ptr<TFrmReportList> w(
            CreateChronologyWindow(*parse.ApplicationInfo, parse.UserSettings, QStringLiteral("NDA 1"), nullptr));
        QVERIFY(SortAscending);
        // Column 1 holds the sequence numbers; "0100" comes first, so the rows start ordered by
        // numeric value from high to low.
        QCOMPARE(column(w->List(), 1), (QStringList{"0100", "0010", "0009"}));
        QCOMPARE(w->CaptionLabel()->text(), QStringLiteral("NDA 1"));
        // Emitting the header signal runs the window's sort handler without a mouse; the first
        // click gives ascending value order.
        Q_EMIT w->List()->header()->sectionClicked(1);
        QCOMPARE(column(w->List(), 1), (QStringList{"0009", "0010", "0100"}));
        Q_EMIT w->List()->header()->sectionClicked(1);
        QCOMPARE(column(w->List(), 1), (QStringList{"0100", "0010", "0009"}));
        // Sorting a column whose three cells are equal must keep all three rows.
        Q_EMIT w->List()->header()->sectionClicked(3);
        QCOMPARE(column(w->List(), 3), QStringList(3, QStringLiteral("Quellon Pharma")));
        QVERIFY(w->ExportButton()->isEnabled());

        QTemporaryDir out;
        // The export file name ends in .xlsx; a non-empty file is the only content check.
        QVERIFY(w->ExportTo(out.filePath(QStringLiteral("c.xlsx"))));
        QVERIFY(QFileInfo(out.filePath(QStringLiteral("c.xlsx"))).size() > 0);
    }

    void trackingTableShowsCountriesAndEnvelopes() {
        TDmParse parse;
        // Two EU sequences; 0000 carries an "ema" envelope and 0001 carries "DE" and "FR"
        // envelopes.
        TSubmissionInfo* s0 = AddModelSequence(parse, QStringLiteral("0000"), QStringLiteral("eu"));
        TSubmissionInfo* s1 = AddModelSequence(parse, QStringLiteral("0001"), QStringLiteral("eu"));
        parse.ApplicationInfo->DrugNames = QStringLiteral("Quelix");
        s0->EuEnvelopeList.push_back(envelope("ema", "Quelix"));
        s1->EuEnvelopeList.push_back(envelope("DE", "Quelix"));
        s1->EuEnvelopeList.push_back(envelope("FR", "Quelix Forte"));
        TFrmSubmissionMatrix w(*parse.ApplicationInfo, parse.UserSettings);
        // Column 0 holds the sequence and the countries follow it; here they read DE, FR, ema, so
        // header 2 is "FR".
        QCOMPARE(w.List()->headerItem()->text(2), QStringLiteral("FR"));
        // Rows start newest sequence first.
        QCOMPARE(column(w.List(), 0), (QStringList{"0001", "0000"}));
        // A cell is "X" when the row's sequence has an envelope for that column's country and a
        // single space otherwise; 0001 has DE, 0000 does not.
        QCOMPARE(column(w.List(), 1), (QStringList{"X", " "}));
        QCOMPARE(column(w.List(), 3), (QStringList{" ", "X"}));
        // The test fixes distinct widths for the ema column and the DE column.
        QCOMPARE(w.List()->columnWidth(3), 45);
        QCOMPARE(w.List()->columnWidth(1), 30);

        // The first row is selected: its envelopes fill the country box and the details.
        QCOMPARE(w.CountryBox()->count(), 2);
        QVERIFY(w.CountryBox()->itemText(0).startsWith(QStringLiteral("DE - ")));
        QCOMPARE(w.FieldText(TFrmSubmissionMatrix::fTrackingNumber), QStringLiteral("TR-DE"));
        // The title is built from the application's drug names.
        QCOMPARE(w.windowTitle(), QStringLiteral("Tracking Table - Quelix"));
        // Picking the second entry shows the FR envelope, whose product is the only one different
        // from the others.
        w.CountryBox()->setCurrentIndex(1);
        QCOMPARE(w.FieldText(TFrmSubmissionMatrix::fProduct), QStringLiteral("Quelix Forte"));
        // Sorting keeps the details tied to the sequence of the row.
        Q_EMIT w.List()->header()->sectionClicked(0);
        // After an ascending sort 0000 sits in row 0; selecting it must show that sequence's ema
        // envelope and not the envelope of whatever row 0 held before.
        QCOMPARE(column(w.List(), 0), (QStringList{"0000", "0001"}));
        w.List()->setCurrentItem(w.List()->topLevelItem(0));
        QCOMPARE(w.FieldText(TFrmSubmissionMatrix::fTrackingNumber), QStringLiteral("TR-ema"));

        QTemporaryDir out;
        // A .html name is refused and leaves no file behind, while .htm is accepted.
        QVERIFY(!w.ExportTable(out.filePath(QStringLiteral("t.html"))).Successful);
        QVERIFY(!QFile::exists(out.filePath(QStringLiteral("t.html"))));
        QVERIFY(w.ExportTable(out.filePath(QStringLiteral("t.htm"))).Successful);

        // The window is shown and its events processed only when a screenshot is wanted, so the
        // grab captures a painted window.
        if (!m_screenshots.isEmpty()) {
            w.resize(520, 520);
            w.show();
            QCoreApplication::processEvents();
            QVERIFY(w.grab().save(m_screenshots + QStringLiteral("/tracking-table.png")));
        }
    }

    void studyListFiltersAndSearches() {
        // Each item lists ID, title and type, then category triples and two further fields; only
        // TX-1 has a category entry, whose value is "rat".
        std::vector<TStudyListItem> studies = {
            {QStringLiteral("TX-1"),
             QStringLiteral("Rat toxicity"),
             QStringLiteral("Nonclinical"),
             {{QStringLiteral("species"), QStringLiteral("ich"), QStringLiteral("rat")}},
             {},
             nullptr},
            {QStringLiteral("S-1"), QStringLiteral("Placebo trial"), QStringLiteral("Clinical"), {}, {}, nullptr}};
        TFrmStudyList w(studies, QStringLiteral("NDA 1"), QString());
        // Column 2 holds the IDs; TX-1 starts first, which is descending by the type in column 1.
        QCOMPARE(column(w.List(), 2), (QStringList{"TX-1", "S-1"}));
        // Each row shows the picture of its study's type, also after sorting by the type.
        for (int sort = 0; sort < 2; ++sort) {
            for (int i = 0; i < w.List()->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* item = w.List()->topLevelItem(i);
                const bool clinical = item->text(1) == QLatin1String("Clinical");
                // A Clinical row must show the Study picture and any other type StudyModule4; the
                // failure message names the row's ID.
                QVERIFY2(sameIcon(item->icon(0), clinical ? TreeIcon::Study : TreeIcon::StudyModule4),
                         qPrintable(item->text(2)));
            }
            Q_EMIT w.List()->header()->sectionClicked(1);
        }
        QCOMPARE(column(w.List(), 2), (QStringList{"TX-1", "S-1"})); // sorted back, descending
        // Unticking Nonclinical hides TX-1 straight away, without a search.
        w.NonclinicalBox()->setChecked(false);
        QCOMPARE(column(w.List(), 2), QStringList{QStringLiteral("S-1")});
        w.SearchBox()->setText(QStringLiteral("rat"));
        // Search returns whether it found rows; the box filter still applies to the search result,
        // so "rat" finds nothing while only Clinical is ticked.
        QVERIFY2(!w.Search(), "a nonclinical match is not listed while only clinical is ticked");
        QCOMPARE(w.List()->topLevelItemCount(), 0);
        // With no rows left, Export is disabled.
        QVERIFY(!w.ExportButton()->isEnabled());
        w.NonclinicalBox()->setChecked(true);
        // Re-ticking Nonclinical and searching again lists TX-1.
        QVERIFY(w.Search());
        QCOMPARE(column(w.List(), 2), QStringList{QStringLiteral("TX-1")}); // found by its category value

        w.List()->setCurrentItem(w.List()->topLevelItem(0));
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("one.html"));
        // Exports with the second argument true after selecting the single row; the HTML must hold
        // TX-1 as a table cell.
        QVERIFY(w.ExportStudies(file, true));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("<td>TX-1</td>"));
    }

    // The menu and popup commands of the main window open their windows on the opened dossier.
    void mainWindowCommandsOpenTheReports() {
        // A full main window fed a command line; the sample dossier is loaded from the source
        // tree.
        TFrmMain window(QStringList{QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(QStringLiteral(QUELLON_SOURCE_DIR "/samples/eu-demo"), true);
        // Waits until the window is on screen, so later popups and modal windows have a visible
        // parent.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();

        TSeenWindow chronology;
        // The handler is registered before the menu command because the command blocks in the
        // modal window's loop until the handler accepts it.
        closeNextModal(chronology);
        window.Menus().Chronology->trigger();
        QCOMPARE(chronology.Name, QStringLiteral("FrmSubmissionInfoList"));
        // Header 1 of the chronology list is the sequence column, as in the unit test above.
        QCOMPARE(chronology.Headers.value(1), QStringLiteral("Sequence"));

        TNavTree* toc = window.TocTree();
        // Focusing the first TOC node and preparing the popup computes which popup commands are
        // visible and enabled for that node.
        toc->FocusNode(toc->Tree().GetFirst());
        QVERIFY(window.PrepareTreePopup(toc));
        QAction* tracking = window.TreePopup()->Action(TTreePopupItem::TrackingTable);
        QVERIFY(tracking->isVisible() && tracking->isEnabled());
        TSeenWindow table;
        closeNextModal(table);
        tracking->trigger();
        QCOMPARE(table.Name, QStringLiteral("FrmSubmissionMatrix"));
        // The sample dossier gives one country column, "ema", and four sequences listed newest
        // first.
        QCOMPARE(table.Headers, (QStringList{"Sequence", "ema"}));
        QCOMPARE(table.FirstColumn, (QStringList{"0003", "0002", "0001", "0000"}));
        QVERIFY(window.TreePopup()->Action(TTreePopupItem::ExportTOC)->isEnabled());

        // The activity chosen in the list's menu opens in the regulatory activity view.
        QString chosenId = QStringLiteral("<no activities list>");
        // Rejects anything but a non-empty activities list; otherwise chooses the last row,
        // records its column 1 text and opens it through the menu action, which must close the
        // list.
        onNextModal([&chosenId, this](QDialog* modal) {
            auto* list = qobject_cast<TFrmReguActivityList*>(modal);
            if (!list || list->List()->topLevelItemCount() == 0) {
                modal->reject();
                return;
            }
            QTreeWidgetItem* last = list->List()->topLevelItem(list->List()->topLevelItemCount() - 1);
            list->List()->setCurrentItem(last);
            chosenId = last->text(1);
            if (!m_screenshots.isEmpty())
                QVERIFY(list->grab().save(m_screenshots + QStringLiteral("/activities-list.png")));
            list->OpenAction()->trigger();
        });
        window.Menus().RegulatoryActivities->trigger();
        // No modal window may remain once the open action has run.
        QVERIFY(!QApplication::activeModalWidget());
        TActivityView* activities = window.ActivityView();
        // The activity view itself or a parent of it must be the front page of the left pane.
        QVERIFY(window.LeftPages()->currentWidget()->isAncestorOf(activities) ||
                window.LeftPages()->currentWidget() == activities);
        QCOMPARE(activities->GroupCount(), 1);
        // The opened group's caption button must carry the chosen activity's text.
        QVERIFY2(activities->CaptionButton(activities->OpenGroup())->text().contains(chosenId), qPrintable(chosenId));

        // "Properties..." in the section attributes list shows the section's attributes.
        QStringList expectedValues, gridCells;
        bool attributesShown = false;
        bool sequencesShown = false;
        const TSectionInfo* clickedSection = nullptr;
        QString focusedSection = QStringLiteral("<nothing focused>");
        const TSubmissionInfo* focusedSequence = nullptr;
        onNextModal([&](QDialog* modal) {
            auto* attr = qobject_cast<TFrmSectionAttr*>(modal);
            // Rejects anything but a non-empty section attributes window, so attributesShown stays
            // false and the checks below fail.
            if (!attr || attr->Tree()->topLevelItemCount() == 0) {
                modal->reject();
                return;
            }
            attributesShown = true;
            // A click shows the section in the sequences tree, its sequence filled on the way.
            QTreeWidgetItem* last = attr->Tree()->topLevelItem(attr->Tree()->topLevelItemCount() - 1);
            clickedSection =
                static_cast<const TSectionInfo*>(last->child(0)->data(0, Qt::UserRole).value<const void*>());
            // Emits the click signal directly, which runs the window's click handler without a
            // mouse.
            Q_EMIT attr->Tree()->itemClicked(last->child(0), 0);
            const TVirtualNode* focused = window.SequenceTree()->FocusedNode();
            sequencesShown = window.LeftPages()->currentWidget()->isAncestorOf(window.SequenceTree()->View());
            // The tree holds its own copy of the section, under the section's sequence.
            if (focused && focused->Data().SectionInfo) {
                focusedSection = focused->Data().SectionInfo->CompositeName;
                for (const TVirtualNode* p = focused; p; p = p->Parent())
                    if (p->Data().NodeType == ntSubmission)
                        focusedSequence = p->Data().SubmInfo;
            }

            // Selects the first section of the first sequence, whose attribute values are what the
            // details grid must show.
            QTreeWidgetItem* section = attr->Tree()->topLevelItem(0)->child(0);
            attr->Tree()->setCurrentItem(section);
            if (!m_screenshots.isEmpty())
                QVERIFY(attr->grab().save(m_screenshots + QStringLiteral("/section-attributes.png")));
            const auto* info = static_cast<const TSectionInfo*>(section->data(0, Qt::UserRole).value<const void*>());
            for (const TPropertyValueObject& p : info->PropertyValueObjectList)
                expectedValues << p.Value;
            // Registered before Properties is triggered, because the details window runs its own
            // modal loop; it collects every non-empty grid cell and rejects the window.
            onNextModal([&gridCells](QDialog* detail) {
                if (auto* node = qobject_cast<TFrmNodeDetail*>(detail))
                    for (int r = 0; r < node->Grid()->rowCount(); ++r)
                        for (int c = 0; c < node->Grid()->columnCount(); ++c)
                            if (const QTableWidgetItem* cell = node->Grid()->item(r, c))
                                gridCells << cell->text();
                detail->reject();
            });
            // Properties is found by its object name, not by its translated text.
            for (QAction* a : attr->TreeMenu()->actions())
                if (a->objectName() == QLatin1String("miProperties"))
                    a->trigger();
            // Accepting the attributes window returns control to the SectionAttributes command.
            attr->accept();
        });
        window.Menus().SectionAttributes->trigger();
        QVERIFY(attributesShown);
        QVERIFY(sequencesShown);
        QVERIFY(clickedSection);
        // The section is compared by name because the sequences tree holds its own copy, while the
        // sequence pointer must be the one the section points at.
        QCOMPARE(focusedSection, clickedSection->CompositeName);
        QCOMPARE(focusedSequence, clickedSection->SubmInfo);
        QVERIFY(!expectedValues.isEmpty());
        // Every attribute value of the selected section has to appear in some cell of the grid.
        for (const QString& value : expectedValues)
            QVERIFY2(gridCells.contains(value), qPrintable(value + QStringLiteral(" not in ") + gridCells.join(u'|')));
    }

    // "Open Regulatory Activity View" (button and menu item) follows mouse presses: a press on a
    // row allows it, a press beside the rows takes it back. Each way of opening hands on the
    // activity of the row the user chose, whatever its place after sorting, and closes with OK.
    void activitiesListOpensTheChosenActivity() {
        TDmParse parse;
        // s2 names 0001 as related, so the list joins 0001 and 0002 into one row, "0001,0002", and
        // keeps 0003 alone.
        TSubmissionInfo* s1 = AddModelSequence(parse, QStringLiteral("0001"), QStringLiteral("us"));
        TSubmissionInfo* s2 = AddModelSequence(parse, QStringLiteral("0002"), QStringLiteral("us"));
        TSubmissionInfo* s3 = AddModelSequence(parse, QStringLiteral("0003"), QStringLiteral("us"));
        s2->RelatedSeqNumberList = {QStringLiteral("0001")};
        enum class How { Button, MenuItem, DoubleClick };
        struct Case {
            const char* name;
            How how;
            bool sortDescending; // sort by the units column twice first
            int row;
            TSubmissionInfo* expected;
        };
        // Row 0 of the starting order is the joined row and hands on s1, while row 1 hands on s3;
        // after the descending sort row 0 is 0003, so it also hands on s3.
        const Case cases[] = {{"button", How::Button, false, 0, s1},
                              {"menu item", How::MenuItem, false, 1, s3},
                              {"double click", How::DoubleClick, false, 1, s3},
                              {"menu item after sorting", How::MenuItem, true, 0, s3}};
        for (const Case& c : cases) {
            // A fresh window for each case, because every successful way of opening accepts and
            // hides the window.
            TFrmReguActivityList w(BuildReguActList(*parse.ApplicationInfo), QStringLiteral("NDA 1"));
            w.resize(640, 420);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QCOMPARE(column(w.List(), 4), (QStringList{"0001,0002", "0003"}));
            if (c.sortDescending) {
                // Two clicks on the units column: the first sorts ascending and the second flips
                // to descending.
                Q_EMIT w.List()->header()->sectionClicked(4);
                Q_EMIT w.List()->header()->sectionClicked(4);
                QCOMPARE(column(w.List(), 4), (QStringList{"0003", "0001,0002"}));
            }
            // Nothing is chosen before the first press, so both the button and the menu action
            // start disabled.
            QVERIFY2(!w.OpenButton()->isEnabled() && !w.OpenAction()->isEnabled(), c.name);
            QVERIFY(w.ListMenu()->actions().contains(w.OpenAction()));
            QWidget* viewport = w.List()->viewport();
            const QRect rowRect = w.List()->visualItemRect(w.List()->topLevelItem(c.row));
            // Presses at the row's centre; press and release go to the viewport, which is where
            // the list receives mouse events.
            QTest::mousePress(viewport, Qt::LeftButton, {}, rowRect.center());
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowRect.center());
            QVERIFY2(w.OpenButton()->isEnabled() && w.OpenAction()->isEnabled(), c.name);
            // A press below the last row.
            const QPoint beside(rowRect.center().x(), viewport->height() - 5);
            QVERIFY(!w.List()->itemAt(beside));
            QTest::mousePress(viewport, Qt::LeftButton, {}, beside);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, beside);
            QVERIFY2(!w.OpenButton()->isEnabled() && !w.OpenAction()->isEnabled(), c.name);
            // Opening with nothing chosen must do nothing: the window stays up and no activity is
            // set.
            w.OpenActivityView();
            QVERIFY2(w.isVisible() && !w.ChosenActivity(), c.name);

            // The row is pressed again so that the chosen way of opening has a row to act on.
            QTest::mousePress(viewport, Qt::LeftButton, {}, rowRect.center());
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowRect.center());
            switch (c.how) {
            case How::Button:
                w.OpenButton()->click();
                break;
            case How::MenuItem:
                w.OpenAction()->trigger();
                break;
            case How::DoubleClick:
                // The double click alone, without button or menu, must open the row's activity.
                QTest::mouseDClick(viewport, Qt::LeftButton, {}, rowRect.center());
                break;
            }
            // The activity handed on must belong to the row that was pressed, whatever its
            // position after sorting.
            QVERIFY2(w.ChosenActivity() == c.expected, c.name);
            QCOMPARE(w.result(), int(QDialog::Accepted));
            QVERIFY2(!w.isVisible(), c.name);
        }
    }

    void sectionAttributesGroupAndExport() {
        TDmParse parse;
        TSubmissionInfo* s1 = AddModelSequence(parse, QStringLiteral("0001"), QStringLiteral("us"));
        TSubmissionInfo* s2 = AddModelSequence(parse, QStringLiteral("0002"), QStringLiteral("us"));
        // Two sections on different sequences; only a carries an attribute value.
        TSectionInfo a, b;
        a.SubmInfo = s1;
        a.CompositeName = QStringLiteral("3.2.P <tablet>");
        a.PropertyValueObjectList = {{"dosageform", "Dosage Form", "tablet"}};
        b.SubmInfo = s2;
        b.CompositeName = QStringLiteral("3.2.S <quelamab>");
        // a appears twice in the list; the tree groups by sequence, so s1 gets two section rows
        // and there are two sequence rows.
        TFrmSectionAttr attr({&a, &b, &a}, QStringLiteral("us"), QStringLiteral("NDA 1"));
        QCOMPARE(attr.Tree()->topLevelItemCount(), 2);
        QCOMPARE(attr.Tree()->topLevelItem(0)->childCount(), 2);
        QVERIFY(attr.Tree()->topLevelItem(0)->isExpanded());
        const TSectionInfo* clicked = nullptr;
        // The callback receives the section pointer stored on the clicked row.
        attr.OnSectionClicked = [&](const TSectionInfo* s) { clicked = s; };
        Q_EMIT attr.Tree()->itemClicked(attr.Tree()->topLevelItem(1)->child(0), 0);
        QCOMPARE(clicked, &b);

        // Sequences show the view-root pictures and sections the folders, open while expanded.
        QTreeWidgetItem* seq1 = attr.Tree()->topLevelItem(0);
        // The first sequence starts expanded, so it shows the open view-root picture, and its
        // section shows the closed folder.
        QVERIFY(sameIcon(seq1->icon(0), TreeIcon::ViewRootOpen));
        QVERIFY(sameIcon(seq1->child(0)->icon(0), TreeIcon::FolderClosed));
        seq1->setExpanded(false);
        QVERIFY(sameIcon(seq1->icon(0), TreeIcon::ViewRootClosed));
        seq1->setExpanded(true);
        QVERIFY(sameIcon(seq1->icon(0), TreeIcon::ViewRootOpen));

        // The tree's menu: properties of the selected sequence or section; no document to open.
        TPropertiesTarget shown;
        // Resolves the record the menu hands over into kind, sequence and section, so each case
        // below can compare all three.
        attr.OnProperties = [&shown](const TItemNodeInfo& record) { shown = ResolvePropertiesTarget(record); };
        // Finds a tree-menu action by object name; returns null when none matches.
        auto menuAction = [&attr](const char* name) {
            for (QAction* action : attr.TreeMenu()->actions())
                if (action->objectName() == QLatin1String(name))
                    return action;
            return static_cast<QAction*>(nullptr);
        };
        QVERIFY(menuAction("miOpenDocument") && menuAction("miProperties"));
        // With nothing selected, Properties starts disabled.
        QVERIFY(!menuAction("miProperties")->isEnabled());
        struct PropertiesCase {
            QTreeWidgetItem* item;
            TPropertiesKind kind;
            const TSubmissionInfo* sequence;
            const TSectionInfo* section;
        };
        // A section resolves to Section kind with its own pointer and no sequence; a sequence row
        // resolves to Sequence kind with its sequence and no section.
        const PropertiesCase propertiesCases[] = {
            {attr.Tree()->topLevelItem(1)->child(0), TPropertiesKind::Section, nullptr, &b},
            {seq1, TPropertiesKind::Sequence, s1, nullptr},
            {attr.Tree()->topLevelItem(1), TPropertiesKind::Sequence, s2, nullptr},
        };
        for (const PropertiesCase& c : propertiesCases) {
            attr.Tree()->setCurrentItem(c.item);
            QVERIFY(menuAction("miProperties")->isEnabled());
            QVERIFY(!menuAction("miOpenDocument")->isEnabled());
            // Resetting before each trigger means a stale result from the previous case cannot
            // pass the checks.
            shown = TPropertiesTarget();
            menuAction("miProperties")->trigger();
            QCOMPARE(int(shown.Kind), int(c.kind));
            QCOMPARE(shown.Sequence, c.sequence);
            QCOMPARE(shown.Section, c.section);
        }

        QTemporaryDir out;
        QVERIFY(attr.ExportTo(out.filePath(QStringLiteral("a.xlsx"))));
        // A .txt name is refused and no file is created, while .xlsx succeeds.
        QVERIFY(!attr.ExportTo(out.filePath(QStringLiteral("a.txt"))));
        QVERIFY(!QFile::exists(out.filePath(QStringLiteral("a.txt"))));
    }

    // "Display Study Info" follows the selection, never for a section extension; the list's menu
    // offers its entries only for a selected row; a chosen study is handed on and the window closes.
    void studyListDisplaysTheChosenStudy() {
        std::vector<TStudyListItem> studies = {
            {QStringLiteral("TX-1"), QStringLiteral("Rat toxicity"), QStringLiteral("Nonclinical"), {}, {}, nullptr},
            {QStringLiteral("node-extension"), QStringLiteral("Extra"), QStringLiteral("Clinical"), {}, {}, nullptr}};
        TFrmStudyList w(studies, QStringLiteral("NDA 1"), QString());
        QStringList selected, opened;
        w.OnStudySelected = [&](const TStudyListItem& s) { selected << s.StudyID; };
        w.OnDisplayStudyInfo = [&](const TStudyListItem& s) { opened << s.StudyID; };
        QPushButton* display = w.DisplayStudyInfoButton();
        // Before any selection the button is disabled, the list menu shows no entries and calling
        // DisplayStudyInfo hands nothing on.
        QVERIFY(!display->isEnabled());
        QVERIFY(visibleEntries(w.ListMenu()).isEmpty());
        w.DisplayStudyInfo();
        QVERIFY(opened.isEmpty());

        // Sorted by ID, the extension comes first: the row, not its position, decides.
        Q_EMIT w.List()->header()->sectionClicked(2);
        QCOMPARE(column(w.List(), 2), (QStringList{"node-extension", "TX-1"}));
        w.List()->setCurrentItem(w.List()->topLevelItem(0));
        QVERIFY(!display->isEnabled());
        // With a row selected the menu shows both entries, but the first, Display Study Info,
        // stays disabled for the extension.
        QCOMPARE(visibleEntries(w.ListMenu()), (QStringList{"Display Study Info", "Export"}));
        QVERIFY(!w.ListMenu()->actions().constFirst()->isEnabled());
        w.List()->setCurrentItem(w.List()->topLevelItem(1));
        QVERIFY(display->isEnabled());
        // OnStudySelected fires on each selection change, in order.
        QCOMPARE(selected, (QStringList{"node-extension", "TX-1"}));
        // Shown so that the closing check below proves the click hid a visible window.
        w.show();
        display->click();
        // The click hands the selected study to OnDisplayStudyInfo and accepts the window.
        QCOMPARE(opened, QStringList{QStringLiteral("TX-1")});
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(!w.isVisible());
    }

    // From the main window: the list comes up over the study view, selecting a row focuses the
    // study in the outline, and "Display Study Info" opens the study's tab.
    void studyListOpensTheStudyInTheStudyView() {
        TFrmMain window(QStringList{QStringLiteral("quellon")});
        // A fixed size and place make the expected position of the list computable.
        window.resize(1100, 700);
        window.move(70, 40);
        window.show();
        window.OpenApplication(QStringLiteral(QUELLON_SOURCE_DIR "/samples/us-demo"), true);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TStudyPage* page = window.StudyPage();
        QString focusedText, displayEnabledBefore, caption;
        bool pageShown = false;
        QPoint placed, expectedPlace;
        // Records everything while the list is up, because the Studies command returns only after
        // the list closes.
        onNextModal([&](QDialog* modal) {
            auto* list = qobject_cast<TFrmStudyList*>(modal);
            if (!list) {
                modal->reject();
                return;
            }
            // The study page must be built (NeedsBuild false) and inside the left pane's front
            // page before the list shows.
            pageShown = window.LeftPages()->currentWidget()->isAncestorOf(page) && !page->NeedsBuild();
            placed = modal->pos();
            // Expected place: the main window's position moved right by the left pane's width plus
            // 20 and down by 100.
            expectedPlace = window.pos() + QPoint(window.LeftPages()->width() + 20, 100);
            // Recorded before any row is selected, so the test can prove the button starts
            // disabled.
            displayEnabledBefore = list->DisplayStudyInfoButton()->isEnabled() ? "enabled" : "disabled";
            caption = list->CaptionLabel()->text();
            list->List()->setCurrentItem(list->List()->topLevelItem(0));
            // Selecting a row moves the outline's current index to that study; its text is read
            // straight after.
            focusedText = page->OutlineView()->currentIndex().data().toString();
            if (!m_screenshots.isEmpty())
                QVERIFY(list->grab().save(m_screenshots + QStringLiteral("/studies-list.png")));
            // The click opens the study's tab and closes the list.
            list->DisplayStudyInfoButton()->click();
        });
        window.Menus().Studies->trigger();
        QVERIFY2(pageShown, "the study view is built and in front when the list shows");
        // Beside the navigation pane, 100 pixels below the main window's top.
        QCOMPARE(placed, expectedPlace);
        QCOMPARE(displayEnabledBefore, QStringLiteral("disabled"));
        // The application's caption, not the one it wears while the study view is built.
        QVERIFY2(caption.startsWith(window.DmParse->ApplicationInfo->Caption), qPrintable(caption));
        QVERIFY2(!caption.startsWith(QStringLiteral("Loading")), qPrintable(caption));
        QVERIFY2(focusedText.startsWith(QStringLiteral("<HTX-302>")), qPrintable(focusedText));
        QVERIFY(!QApplication::activeModalWidget());
        auto* frame = window.DocumentArea()->findChild<TFrameStudy*>();
        QVERIFY(frame);
        // The first document tab's record names the study of the row selected above.
        QCOMPARE(window.DocumentArea()->TabRecord(0)->STFLeafInfo->STFStudyID, QStringLiteral("HTX-302"));
        window.close();
    }

    // Shown in German, the report windows take the language's captions, column headers and
    // placeholder; an open cross-references window re-labels when the language switches.
    void reportWindowsTakeTheLanguage() {
        // The language is switched before the windows are created; the strings are checked after
        // the windows are shown.
        DmLang().ChangeApplicationLanguage(QStringLiteral("de"));
        TDmParse parse;
        AddModelSequence(parse, QStringLiteral("0000"), QStringLiteral("us"));
        std::unique_ptr<TFrmReportList> chronology(
            CreateChronologyWindow(*parse.ApplicationInfo, parse.UserSettings, QStringLiteral("NDA 1"), nullptr));
        TFrmStudyList studies({}, QStringLiteral("NDA 1"), QString());
        TFrmSubmissionMatrix matrix(*parse.ApplicationInfo, parse.UserSettings);
        TFrmSectionAttr attributes({}, QStringLiteral("us"), QStringLiteral("NDA 1"));
        // Showing each window is the step that applies the language's texts.
        for (QWidget* w : std::initializer_list<QWidget*>{chronology.get(), &studies, &matrix, &attributes})
            w->show();
        QCOMPARE(chronology->windowTitle(), QStringLiteral("Chronologie"));
        QCOMPARE(chronology->List()->headerItem()->text(2), QStringLiteral("Einreichungsart"));
        QCOMPARE(textOf<QPushButton>(chronology.get(), "btnExport"), QStringLiteral("&Exportieren"));
        QCOMPARE(studies.windowTitle(), QStringLiteral("Studien"));
        QCOMPARE(studies.List()->headerItem()->text(1), QStringLiteral("Studienart"));
        QCOMPARE(studies.ClinicalBox()->text(), QStringLiteral("Klinisch"));
        QCOMPARE(studies.DisplayStudyInfoButton()->text(), QStringLiteral("Studienangaben anzeigen"));
        QVERIFY(studies.SearchBox()->placeholderText().startsWith(QStringLiteral("Studien-ID")));
        QCOMPARE(textOf<QLabel>(&matrix, "lblAgency"), QStringLiteral("Behörde:"));
        QCOMPARE(attributes.windowTitle(), QStringLiteral("Liste der Abschnittsattribute"));
        QCOMPARE(textOf<QPushButton>(&attributes, "btnOK"), QStringLiteral("OK"));
        // Switched back so later windows start in English.
        DmLang().ChangeApplicationLanguage(QStringLiteral("en"));

        TFrmMain window(QStringList{QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(QStringLiteral(QUELLON_SOURCE_DIR "/tests/fixtures/xref/app"), true);
        // Expands the whole tree before scanning its nodes; the last leaf with ID "ov-again" is
        // kept.
        window.TocTree()->Tree().FullExpand();
        TVirtualNode* again = nullptr;
        for (TVirtualNode* n : window.TocTree()->Tree().Nodes())
            if (n->Data().NodeType == ntLeaf && n->Data().LeafInfo && n->Data().LeafInfo->ID == "ov-again")
                again = n;
        QVERIFY(again);
        // Opens the cross-references window for that leaf's node data.
        QVERIFY(window.ShowCrossReferences(&again->Data()));
        TFrmReferrencedSF* xrefs = window.FrmReferrencedSF();
        QCOMPARE(visibleEntries(xrefs->TreeMenu()),
                 (QStringList{"Open", "Properties...", "Expand All", "Collapse All"}));
        // Switching through the main window must re-label the already open cross-references
        // window, title and menu alike.
        window.ChangeLanguage(QStringLiteral("de"));
        QCOMPARE(xrefs->windowTitle(), QStringLiteral("Querverweise"));
        QCOMPARE(visibleEntries(xrefs->TreeMenu()),
                 (QStringList{"Öffnen", "Eigenschaften …", "Alle aufklappen", "Alle zuklappen"}));
        window.ChangeLanguage(QStringLiteral("en"));
        QCOMPARE(xrefs->windowTitle(), QStringLiteral("Cross-references"));
        // Hidden before the main window closes, leaving no window of the test on screen.
        xrefs->hide();
        window.close();
    }

    // "Properties..." of the cross-references window shows the properties of the very leaf chosen,
    // though every leaf under a file node points at the same file; other nodes offer no properties.
    void crossReferencesShowTheChosenLeafsProperties() {
        TFrmMain window(QStringList{QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(QStringLiteral(QUELLON_SOURCE_DIR "/tests/fixtures/xref/app"), true);
        // Opened with no node given; the loop below walks every node of the window's own tree.
        QVERIFY(window.ShowCrossReferences(nullptr));
        TFrmReferrencedSF* xrefs = window.FrmReferrencedSF();
        // Finds a tree-menu action by object name; returns null when none matches.
        auto action = [xrefs](const char* name) {
            for (QAction* a : xrefs->TreeMenu()->actions())
                if (a->objectName() == QLatin1String(name))
                    return a;
            return static_cast<QAction*>(nullptr);
        };
        QAction* properties = action("miProperties");
        QVERIFY(properties);
        QStringList leafIds, shownIds;
        for (TVirtualNode* n : xrefs->Tree().Nodes()) {
            xrefs->FocusNode(n);
            const bool leaf = n->Data().NodeType == ntLeaf;
            // Calling TreeMenu() refreshes its actions' states for the focused node, as a
            // right-click would, before they are read.
            xrefs->TreeMenu(); // as a right-click shows it
            QCOMPARE(properties->isEnabled(), leaf);
            QCOMPARE(action("miOpen")->isEnabled(), leaf);
            if (!leaf) {
                // For a non-leaf node, triggering Properties must not emit PropertiesRequested.
                QSignalSpy asked(xrefs, &TFrmReferrencedSF::PropertiesRequested);
                properties->trigger();
                QCOMPARE(asked.count(), 0);
                continue;
            }
            leafIds << n->Data().LeafInfo->ID;
            // The placeholder is kept if no details window comes up.
            QString shown = QStringLiteral("<no properties window>");
            // Registered before the trigger because the details window is modal; it reads the
            // LeafID field and rejects.
            onNextModal([&shown](QDialog* modal) {
                if (auto* detail = qobject_cast<TFrmDetail*>(modal))
                    shown = detail->FieldText(QStringLiteral("LeafID"));
                modal->reject();
            });
            properties->trigger();
            shownIds << shown;
        }
        // The fixture has two leaves pointing at the same file; each must show its own ID, in tree
        // order.
        QCOMPARE(leafIds, (QStringList{"ov", "ov-again"}));
        QCOMPARE(shownIds, leafIds);
        xrefs->hide();
        window.close();
    }

    // Each report window applies its layout file when shown: the named control gets the file's
    // width (as its least width, the windows being laid out by Qt).
    void reportWindowsApplyTheirLayoutFiles() {
        struct Case {
            const char* window;
            const char* control;
        };
        // The order must match the windows built below, because the loop pairs them by index; the
        // object-name check catches a mismatch.
        const Case cases[] = {{"FrmStudyList", "btnDisplayStudyInfo"}, {"FrmSubmissionInfoList", "btnExport"},
                              {"FrmSubmissionMatrix", "lblAgency"},    {"FrmSectionAttr", "btnOK"},
                              {"FrmExportedResultDialog", "btnOpen"},  {"FrmReferrencedSF", "btnOK"}};
        QTemporaryDir app;
        // Layout files are read from positions/en under the application folder, one file per
        // window object name.
        QVERIFY(QDir().mkpath(app.path() + QStringLiteral("/positions/en")));
        for (const Case& c : cases) {
            QFile file(app.path() + QStringLiteral("/positions/en/%1.xml").arg(QLatin1String(c.window)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Each file sets a single control's width to 333, a value none of the controls has
            // before showing.
            file.write(QStringLiteral("<layout><controls><%1 height=\"30\" left=\"5\" top=\"5\" width=\"333\"/>"
                                      "</controls></layout>")
                           .arg(QLatin1String(c.control))
                           .toUtf8());
        }
        // The trailing slash is part of the override; the windows then look for positions/en in
        // the temporary folder.
        SetAppFolderOverride(app.path() + QLatin1Char('/'));

        TDmParse parse;
        AddModelSequence(parse, QStringLiteral("0000"), QStringLiteral("us"));
        // The cross-references window needs a display state pointing at the parse.
        TNodeDisplayState state;
        state.Parse = &parse;
        std::vector<std::unique_ptr<QWidget>> windows;
        windows.emplace_back(new TFrmStudyList({}, QStringLiteral("NDA 1"), QString()));
        windows.emplace_back(
            CreateChronologyWindow(*parse.ApplicationInfo, parse.UserSettings, QStringLiteral("NDA 1"), nullptr));
        windows.emplace_back(new TFrmSubmissionMatrix(*parse.ApplicationInfo, parse.UserSettings));
        windows.emplace_back(new TFrmSectionAttr({}, QStringLiteral("us"), QStringLiteral("NDA 1")));
        windows.emplace_back(new TFrmExportedResultDialog(QStringLiteral("done"), QStringLiteral("/tmp/x.txt")));
        windows.emplace_back(new TFrmReferrencedSF(parse, state));
        for (size_t i = 0; i < windows.size(); ++i) {
            QWidget* w = windows[i].get();
            QCOMPARE(w->objectName(), QLatin1String(cases[i].window));
            auto* control = w->findChild<QWidget*>(QLatin1String(cases[i].control));
            QVERIFY2(control, cases[i].control);
            // Checked before show, so reaching 333 afterwards proves showing applied the file.
            QVERIFY(control->minimumWidth() != 333);
            w->show();
            // The file's width becomes the control's least width, since Qt layouts place the
            // controls.
            QVERIFY2(control->minimumWidth() == 333, cases[i].window);
            w->hide();
        }
        // Restores the application folder to the build folder for anything that runs after this
        // test.
        SetAppFolderOverride(QStringLiteral(QUELLON_BIN_DIR));
    }
};

// Creates the application object and runs the private slots in order, with initTestCase first and
// cleanupTestCase last.
QTEST_MAIN(TestReports)
#include "tst_reports.moc"
