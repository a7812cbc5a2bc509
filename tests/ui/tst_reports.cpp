// The report windows: rows, column sorting and its direction, the tracking table's cells and
// envelope details, the studies list's boxes and search, the activities list's choice, and the
// section attributes tree.

#include "model/dmparse.h"
#include "nav/virtualtree.h"
#include "regional/admintypes.h"
#include "reports/reportlists.h"
#include "ui/mainwindow.h"
#include "ui/nav/mainmenus.h"
#include "ui/nav/treepopup.h"
#include "ui/navtree.h"
#include "ui/reports/chronologywindow.h"
#include "ui/reports/sectionattrwindow.h"
#include "ui/reports/studylistwindow.h"
#include "ui/reports/trackingtablewindow.h"

#include "../core/model_builder.h"
#include "ui_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

namespace {

QStringList column(const QTreeWidget* list, int c) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(c);
    return out;
}

// What a modal report window showed when it came up; the window is then closed.
struct TSeenWindow {
    QString Name;
    QStringList Headers;
    QStringList FirstColumn;
};

// Watches for the next modal window, records it and accepts it, so a command that shows a window
// modally returns to the test.
void closeNextModal(TSeenWindow& seen) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    int tries = 0;
    QObject::connect(poll, &QTimer::timeout, [poll, &seen, tries]() mutable {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal && ++tries < 500)
            return;
        poll->deleteLater();
        poll->stop();
        if (!modal)
            return;
        seen.Name = modal->objectName();
        if (auto* list = modal->findChild<QTreeWidget*>(QStringLiteral("lbReport"))) {
            for (int c = 0; c < list->columnCount(); ++c)
                seen.Headers << list->headerItem()->text(c);
            seen.FirstColumn = column(list, 0);
        }
        modal->accept();
    });
    poll->start();
}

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
    QString m_screenshots;

private Q_SLOTS:
    void initTestCase() {
        uitest::UseScratchHomeAndBuildData(m_home);
        m_screenshots = qEnvironmentVariable("QUELLON_SCREENSHOT_DIR");
    }
    void cleanupTestCase() { SetAppFolderOverride(QString()); }

    // Header clicks sort with the shared comparison (numbers by value) and flip the direction;
    // a new window starts ascending again.
    void chronologySortsByColumnAndFlips() {
        TDmParse parse;
        for (const char* n : {"0009", "0100", "0010"})
            AddModelSequence(parse, QString::fromLatin1(n), QStringLiteral("us"), QStringLiteral("annual-report"),
                             QStringLiteral("2024-01-0") + QString::fromLatin1(n).right(1))
                ->CompanyName = QStringLiteral("Quellon Pharma");
        SortAscending = false;
        std::unique_ptr<TFrmReportList> w(
            CreateChronologyWindow(*parse.ApplicationInfo, parse.UserSettings, QStringLiteral("NDA 1"), nullptr));
        QVERIFY(SortAscending);
        QCOMPARE(column(w->List(), 1), (QStringList{"0100", "0010", "0009"}));
        QCOMPARE(w->CaptionLabel()->text(), QStringLiteral("NDA 1"));
        Q_EMIT w->List()->header()->sectionClicked(1);
        QCOMPARE(column(w->List(), 1), (QStringList{"0009", "0010", "0100"}));
        Q_EMIT w->List()->header()->sectionClicked(1);
        QCOMPARE(column(w->List(), 1), (QStringList{"0100", "0010", "0009"}));
        Q_EMIT w->List()->header()->sectionClicked(3);
        QCOMPARE(column(w->List(), 3), QStringList(3, QStringLiteral("Quellon Pharma")));
        QVERIFY(w->ExportButton()->isEnabled());

        QTemporaryDir out;
        QVERIFY(w->ExportTo(out.filePath(QStringLiteral("c.xlsx"))));
        QVERIFY(QFileInfo(out.filePath(QStringLiteral("c.xlsx"))).size() > 0);
    }

    void trackingTableShowsCountriesAndEnvelopes() {
        TDmParse parse;
        TSubmissionInfo* s0 = AddModelSequence(parse, QStringLiteral("0000"), QStringLiteral("eu"));
        TSubmissionInfo* s1 = AddModelSequence(parse, QStringLiteral("0001"), QStringLiteral("eu"));
        parse.ApplicationInfo->DrugNames = QStringLiteral("Quelix");
        s0->EuEnvelopeList.push_back(envelope("ema", "Quelix"));
        s1->EuEnvelopeList.push_back(envelope("DE", "Quelix"));
        s1->EuEnvelopeList.push_back(envelope("FR", "Quelix Forte"));
        TFrmSubmissionMatrix w(*parse.ApplicationInfo, parse.UserSettings);
        QCOMPARE(w.List()->headerItem()->text(2), QStringLiteral("FR"));
        QCOMPARE(column(w.List(), 0), (QStringList{"0001", "0000"}));
        QCOMPARE(column(w.List(), 1), (QStringList{"X", " "}));
        QCOMPARE(column(w.List(), 3), (QStringList{" ", "X"}));
        QCOMPARE(w.List()->columnWidth(3), 45);
        QCOMPARE(w.List()->columnWidth(1), 30);

        // The first row is selected: its envelopes fill the country box and the details.
        QCOMPARE(w.CountryBox()->count(), 2);
        QVERIFY(w.CountryBox()->itemText(0).startsWith(QStringLiteral("DE - ")));
        QCOMPARE(w.FieldText(TFrmSubmissionMatrix::fTrackingNumber), QStringLiteral("TR-DE"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Tracking Table - Quelix"));
        w.CountryBox()->setCurrentIndex(1);
        QCOMPARE(w.FieldText(TFrmSubmissionMatrix::fProduct), QStringLiteral("Quelix Forte"));
        // Sorting keeps the details tied to the sequence of the row.
        Q_EMIT w.List()->header()->sectionClicked(0);
        QCOMPARE(column(w.List(), 0), (QStringList{"0000", "0001"}));
        w.List()->setCurrentItem(w.List()->topLevelItem(0));
        QCOMPARE(w.FieldText(TFrmSubmissionMatrix::fTrackingNumber), QStringLiteral("TR-ema"));

        QTemporaryDir out;
        QVERIFY(!w.ExportTable(out.filePath(QStringLiteral("t.html"))).Successful);
        QVERIFY(!QFile::exists(out.filePath(QStringLiteral("t.html"))));
        QVERIFY(w.ExportTable(out.filePath(QStringLiteral("t.htm"))).Successful);

        if (!m_screenshots.isEmpty()) {
            w.resize(520, 520);
            w.show();
            QCoreApplication::processEvents();
            QVERIFY(w.grab().save(m_screenshots + QStringLiteral("/tracking-table.png")));
        }
    }

    void studyListFiltersAndSearches() {
        std::vector<TStudyListItem> studies = {
            {QStringLiteral("TX-1"),
             QStringLiteral("Rat toxicity"),
             QStringLiteral("Nonclinical"),
             {{QStringLiteral("species"), QStringLiteral("ich"), QStringLiteral("rat")}},
             {},
             nullptr},
            {QStringLiteral("S-1"), QStringLiteral("Placebo trial"), QStringLiteral("Clinical"), {}, {}, nullptr}};
        TFrmStudyList w(studies, QStringLiteral("NDA 1"), QString());
        QCOMPARE(column(w.List(), 2), (QStringList{"TX-1", "S-1"}));
        w.NonclinicalBox()->setChecked(false);
        QCOMPARE(column(w.List(), 2), QStringList{QStringLiteral("S-1")});
        w.SearchBox()->setText(QStringLiteral("rat"));
        QVERIFY2(!w.Search(), "a nonclinical match is not listed while only clinical is ticked");
        QCOMPARE(w.List()->topLevelItemCount(), 0);
        QVERIFY(!w.ExportButton()->isEnabled());
        w.NonclinicalBox()->setChecked(true);
        QVERIFY(w.Search());
        QCOMPARE(column(w.List(), 2), QStringList{QStringLiteral("TX-1")}); // found by its category value

        w.List()->setCurrentItem(w.List()->topLevelItem(0));
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("one.html"));
        QVERIFY(w.ExportStudies(file, true));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("<td>TX-1</td>"));
    }

    // The menu and popup commands of the main window open their windows on the opened dossier.
    void mainWindowCommandsOpenTheReports() {
        TFrmMain window(QStringList{QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(QStringLiteral(QUELLON_SOURCE_DIR "/samples/eu-demo"), true);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();

        TSeenWindow chronology;
        closeNextModal(chronology);
        window.Menus().Chronology->trigger();
        QCOMPARE(chronology.Name, QStringLiteral("FrmSubmissionInfoList"));
        QCOMPARE(chronology.Headers.value(1), QStringLiteral("Sequence"));

        TNavTree* toc = window.TocTree();
        toc->FocusNode(toc->Tree().GetFirst());
        QVERIFY(window.PrepareTreePopup(toc));
        QAction* tracking = window.TreePopup()->Action(TTreePopupItem::TrackingTable);
        QVERIFY(tracking->isVisible() && tracking->isEnabled());
        TSeenWindow table;
        closeNextModal(table);
        tracking->trigger();
        QCOMPARE(table.Name, QStringLiteral("FrmSubmissionMatrix"));
        QCOMPARE(table.Headers, (QStringList{"Sequence", "ema"}));
        QCOMPARE(table.FirstColumn, (QStringList{"0003", "0002", "0001", "0000"}));
        QVERIFY(window.TreePopup()->Action(TTreePopupItem::ExportTOC)->isEnabled());
    }

    void activitiesAndSectionAttributes() {
        TDmParse parse;
        TSubmissionInfo* s1 = AddModelSequence(parse, QStringLiteral("0001"), QStringLiteral("us"));
        TSubmissionInfo* s2 = AddModelSequence(parse, QStringLiteral("0002"), QStringLiteral("us"));
        s2->RelatedSeqNumberList = {QStringLiteral("0001")};
        TSubmissionInfo* chosen = nullptr;
        std::unique_ptr<TFrmReportList> list(CreateActivityListWindow(BuildReguActList(*parse.ApplicationInfo),
                                                                      QStringLiteral("NDA 1"), nullptr, &chosen));
        QCOMPARE(column(list->List(), 4), QStringList{QStringLiteral("0001,0002")});
        auto* open = list->findChild<QPushButton*>(QStringLiteral("btnOpenAV"));
        QVERIFY(open && !open->isEnabled());
        list->List()->setCurrentItem(list->List()->topLevelItem(0));
        QVERIFY(open->isEnabled());
        open->click();
        QCOMPARE(chosen, s1);
        QCOMPARE(list->result(), int(QDialog::Accepted));

        TSectionInfo a, b;
        a.SubmInfo = s1;
        a.CompositeName = QStringLiteral("3.2.P <tablet>");
        a.PropertyValueObjectList = {{"dosageform", "Dosage Form", "tablet"}};
        b.SubmInfo = s2;
        b.CompositeName = QStringLiteral("3.2.S <quelamab>");
        TFrmSectionAttr attr({&a, &b, &a}, QStringLiteral("us"), QStringLiteral("NDA 1"));
        QCOMPARE(attr.Tree()->topLevelItemCount(), 2);
        QCOMPARE(attr.Tree()->topLevelItem(0)->childCount(), 2);
        QVERIFY(attr.Tree()->topLevelItem(0)->isExpanded());
        const TSectionInfo* clicked = nullptr;
        attr.OnSectionClicked = [&](const TSectionInfo* s) { clicked = s; };
        Q_EMIT attr.Tree()->itemClicked(attr.Tree()->topLevelItem(1)->child(0), 0);
        QCOMPARE(clicked, &b);
        QTemporaryDir out;
        QVERIFY(attr.ExportTo(out.filePath(QStringLiteral("a.xlsx"))));
        QVERIFY(!attr.ExportTo(out.filePath(QStringLiteral("a.txt"))));
        QVERIFY(!QFile::exists(out.filePath(QStringLiteral("a.txt"))));
    }
};

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
