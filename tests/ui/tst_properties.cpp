// The properties windows: the sequence page of every region, leaf pages with their lifecycle
// button, the country list, and the "Properties" command of the tree popup.

#include "app/langmodule.h"
#include "model/dmparse.h"
#include "model/lifecyclestatus.h"
#include "nav/virtualtree.h"
#include "regional/admintypes.h"
#include "ui/mainwindow.h"
#include "ui/nav/treepopup.h"
#include "ui/navtree.h"
#include "ui/properties/detaildialog.h"
#include "ui/properties/showproperties.h"
#include "ui_support.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Drives the properties windows against sample and fixture dossiers, built either directly by
// CreatePropertiesWindow from a hand-made node or through a full TFrmMain and its tree popup. Each
// check reads which tab pages of TFrmDetail are visible, the text of named fields and captions,
// and the window title. The helpers read the names of visible tabs, find a leaf in a fully
// expanded tree and, only when QUELLON_SCREENSHOT_DIR is set, save a picture of a window. The test
// case first moves the application folders to a scratch home and switches the language to English,
// so the captions and titles compared are the English ones.
const QString kSamples = QStringLiteral(QUELLON_SOURCE_DIR "/samples/");
// Both folders end in a slash, so a dossier name is appended directly, as in kFixtures + "ch-app".
const QString kFixtures = QStringLiteral(QUELLON_SOURCE_DIR "/tests/fixtures/regional/");

// Does nothing unless the environment variable names a folder; otherwise the window's picture is
// written there as name plus .png.
void saveScreenshot(QWidget* window, const char* name) {
    const QString dir = qEnvironmentVariable("QUELLON_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QCoreApplication::processEvents(); // pending layout requests
    window->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Collects the object names of the pages whose tabs are visible, in tab order, so comparing with a
// list fails both on an extra visible page and on a wrong order.
QStringList visibleTabs(const QTabWidget* tabs) {
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i))
            names << tabs->widget(i)->objectName();
    return names;
}

// The tree is fully expanded before its nodes are walked, so that leaves below collapsed parents
// are part of the walk. Returns the data of the first leaf with leaf info that match accepts, or
// nullptr when none does; the pointer refers to node data held by the tree.
TItemNodeInfo* findLeaf(TVirtualTree& tree, const std::function<bool(const TLeafInfo&)>& match) {
    tree.FullExpand();
    for (TVirtualNode* node : tree.Nodes())
        if (node->Data().NodeType == ntLeaf && node->Data().LeafInfo && match(*node->Data().LeafInfo))
            return &node->Data();
    return nullptr;
}

} // namespace

class TestProperties : public QObject {
    Q_OBJECT
private:
    // Scratch home for the whole run; QTemporaryDir removes it when the test object is destroyed.
    QTemporaryDir m_home;

private Q_SLOTS:
    // Changing the language needs settings to store into, so a local TDmParse lends its
    // UserSettings for the call, and the pointer is cleared again before that object goes out of
    // scope.
    void initTestCase() {
        uitest::UseScratchHomeAndBuildData(m_home);
        TDmParse settingsOwner;
        DmLang().SetSettings(&settingsOwner.UserSettings);
        DmLang().ChangeApplicationLanguage(QStringLiteral("en"));
        DmLang().SetSettings(nullptr);
    }
    // Resets the application folder override before the scratch home is removed.
    void cleanupTestCase() { SetAppFolderOverride(QString()); }

    // The sequence window of each region shows its page, labelled, with the sequence's values.
    void sequencePageOfEveryRegion_data() {
        // Each row names a dossier folder, the one tab page expected, a field on that page with
        // its expected text, and the caption of that field.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("label");
        QTest::newRow("us") << kSamples + "us-demo"
                            << "tsSubmissionInfo"
                            << "CompanyName"
                            << "Halvern Therapeutics, Inc."
                            << "Company Name:";
        QTest::newRow("eu") << kSamples + "eu-demo"
                            << "tsEnvelopes"
                            << "EUApplicant"
                            << "Norbridge Pharma B.V."
                            << "Applicant:";
        QTest::newRow("ch") << kFixtures + "ch-app"
                            << "tsEnvelopes"
                            << "CHApplicant"
                            << "Norbridge AG"
                            << "Applicant:";
        QTest::newRow("ca") << kFixtures + "ca-app"
                            << "tsCASubmission"
                            << "CAApplicant"
                            << "Maple Pharma Inc."
                            << "Applicant:";
        QTest::newRow("gc") << kFixtures + "gc-app"
                            << "tsGCSubmission"
                            << "GCApplicant"
                            << "Gulf Pharma"
                            << "Applicant:";
        QTest::newRow("za") << kFixtures + "za-app"
                            << "tsZASubmission"
                            << "ZAApplicant"
                            << "Cape Pharma"
                            << "Applicant:";
        QTest::newRow("tw") << kFixtures + "tw-app"
                            << "tsSubmissionInfo"
                            << "CompanyName"
                            << "Formosa Pharma"
                            << "Company Name:";
        // The jp row leaves the value empty, so only the page, the caption and the title are
        // checked for it.
        QTest::newRow("jp") << kFixtures + "jp-app"
                            << "tsJPHeader"
                            << "JPSubmissionNumber" << QString() << "申請番号:";
    }
    void sequencePageOfEveryRegion() {
        QFETCH(QString, folder);
        QFETCH(QString, page);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, label);
        TDmParse parse;
        QCOMPARE(parse.OpenDossier(folder), btApplication);
        // The last submission is taken: with three sequences, GetSubmissionCount() - 1 gives index
        // 2.
        TSubmissionInfo* q =
            parse.ApplicationInfo->GetSubmissionByIndex(parse.ApplicationInfo->GetSubmissionCount() - 1);
        // A bare node of type ntSubmission carrying the sequence is enough for the factory; no
        // tree is built.
        TItemNodeInfo node;
        node.NodeType = ntSubmission;
        node.SubmInfo = q;
        // There is no parent and the hooks are empty; the unique_ptr owns the window and destroys
        // it at the end of the test.
        std::unique_ptr<QDialog> window = CreatePropertiesWindow(nullptr, parse, node, {});
        QVERIFY(window);
        auto* detail = qobject_cast<TFrmDetail*>(window.get());
        QVERIFY(detail);
        detail->show();
        // Exactly one page may be visible, and it must also be the current one.
        QCOMPARE(visibleTabs(detail->Pages()), QStringList{page});
        QCOMPARE(detail->Pages()->currentWidget()->objectName(), page);
        if (!value.isEmpty())
            QCOMPARE(detail->FieldText(field), value);
        // Captions are found by the name lbl followed by the field, e.g. lblCompanyName, and must
        // be visible.
        QLabel* caption = detail->findChild<QLabel*>(QStringLiteral("lbl") + field);
        QVERIFY(caption && caption->isVisible());
        QCOMPARE(caption->text(), label);
        // The title depends on the region: a jp sequence is titled Header Information, every other
        // one Submission Information.
        QCOMPARE(detail->windowTitle(), q->Region == QLatin1String("jp") ? QStringLiteral("Header Information")
                                                                         : QStringLiteral("Submission Information"));
    }

    // Choosing another country refills the EU fields from that envelope; the ATC row stays hidden.
    void countryListSwitchesEnvelope() {
        TDmParse parse;
        QCOMPARE(parse.OpenDossier(kSamples + "eu-demo"), btApplication);
        TSubmissionInfo* q = parse.ApplicationInfo->GetSubmissionByIndex(0);
        // The sample's envelopes are replaced by two made-up ones, de then fr, with different
        // applicant names, so the field shows which envelope is loaded.
        q->EuEnvelopeList.clear();
        for (const char* country : {"de", "fr"}) {
            auto e = std::make_unique<TEuEnvelope>();
            e->Country = QLatin1String(country);
            e->Applicant = QStringLiteral("Applicant ") + QLatin1String(country);
            q->EuEnvelopeList.push_back(std::move(e));
        }
        TItemNodeInfo node;
        node.NodeType = ntSubmission;
        node.SubmInfo = q;
        std::unique_ptr<QDialog> window = CreatePropertiesWindow(nullptr, parse, node, {});
        auto* detail = qobject_cast<TFrmDetail*>(window.get());
        QVERIFY(detail);
        detail->show();
        auto* countries = detail->findChild<QComboBox*>(QStringLiteral("cbCountry"));
        QVERIFY(countries && countries->isVisible());
        // The combo lists the envelopes in list order, each item starting with its country code
        // and a dash.
        QCOMPARE(countries->count(), 2);
        QVERIFY(countries->itemText(0).startsWith(QStringLiteral("de - ")));
        QCOMPARE(detail->FieldText("EUApplicant"), QStringLiteral("Applicant de"));
        // Changing the index alone refills the field; no events are processed in between.
        countries->setCurrentIndex(1);
        QCOMPARE(detail->FieldText("EUApplicant"), QStringLiteral("Applicant fr"));
        // Both widgets exist in the window but stay hidden for an EU sequence.
        QVERIFY(!detail->findChild<QLineEdit*>(QStringLiteral("edtEUAtc"))->isVisible());
        QVERIFY(!detail->findChild<QGroupBox*>(QStringLiteral("gbCH"))->isVisible());
        saveScreenshot(detail, "properties-eu-envelope");
    }

    // A leaf of the EU, US and Taiwanese dossiers shows its document and technical pages; the
    // lifecycle button works only with a revisions window to show and a history to show.
    void leafPagesAndLifecycleButton_data() {
        // Each row is a dossier whose sequence tree must hold at least one replaced leaf.
        QTest::addColumn<QString>("folder");
        QTest::newRow("eu") << kSamples + "eu-demo";
        QTest::newRow("us") << kSamples + "us-demo";
        QTest::newRow("tw") << kFixtures + "tw2-app";
    }
    void leafPagesAndLifecycleButton() {
        QFETCH(QString, folder);
        // A full main window is used because the leaf node has to come from the sequence tree it
        // builds.
        TFrmMain window({QStringLiteral("quellon")});
        window.OpenApplication(folder, true);
        TVirtualTree& tree = window.SequenceTree()->Tree();
        // A leaf that a later sequence replaced has a history to show.
        window.DmParse->PrepareLifecycleIndex();
        TItemNodeInfo* replaced = findLeaf(tree, [&](const TLeafInfo& leaf) {
            return window.DmParse->GetLeafLifecycleStatus(&leaf) == LeafStatus::Replaced;
        });
        QVERIFY(replaced);
        const TLeafInfo* shown = nullptr;
        // The ShowLifecycle hook only records the leaf it receives; a second window without the
        // hook is built further down to check the disabled button.
        TPropertiesHooks hooks;
        hooks.ShowLifecycle = [&](const TLeafInfo* leaf) { shown = leaf; };
        std::unique_ptr<QDialog> dialog = CreatePropertiesWindow(&window, *window.DmParse, *replaced, hooks);
        auto* detail = qobject_cast<TFrmDetail*>(dialog.get());
        QVERIFY(detail);
        detail->show();
        QCOMPARE(visibleTabs(detail->Pages()), QStringList({"tsLeafDocument", "tsTechnical"}));
        const TLeafInfo* leaf = replaced->LeafInfo;
        QCOMPARE(detail->FieldText("LeafID"), leaf->ID);
        QCOMPARE(detail->FieldText("LeafTitle"), leaf->title);
        QCOMPARE(detail->FieldText("Operation"), leaf->operation);
        QCOMPARE(detail->FieldText("XlinkHref"), leaf->xlink_href);
        QCOMPARE(detail->FieldText("LifecycleStatus"), QStringLiteral("Replaced"));
        // The root path ends in a slash and root plus relative path give the leaf's url, so the
        // separator stays on the root side of the split.
        QVERIFY(detail->FieldText("RootPath").endsWith(QLatin1Char('/')));
        QCOMPARE(detail->FieldText("RootPath") + detail->FieldText("RelativePath"), leaf->url);
        QVERIFY(detail->windowTitle().endsWith(QStringLiteral(": ") + leaf->ID));
        QPushButton* lifecycle = detail->LifecycleButton();
        QVERIFY(lifecycle->isVisible() && lifecycle->isEnabled());
        if (folder.endsWith(QLatin1String("eu-demo")))
            saveScreenshot(detail, "properties-leaf");
        // The click must hand the hook the very same leaf pointer and close the window;
        // QTRY_VERIFY waits for the close.
        lifecycle->click();
        QCOMPARE(shown, leaf);
        QTRY_VERIFY(!detail->isVisible());

        // Without a revisions window the button has nothing to open.
        std::unique_ptr<QDialog> bare = CreatePropertiesWindow(&window, *window.DmParse, *replaced, {});
        bare->show();
        // Built with {} hooks, the button stays disabled.
        QVERIFY(!qobject_cast<TFrmDetail*>(bare.get())->LifecycleButton()->isEnabled());
        window.close();
    }

    // The tree popup's properties item opens the window for the focused node; on the application
    // node it is the chronology.
    void popupPropertiesItem() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(kSamples + "us-demo", true);
        TNavTree* seq = window.SequenceTree();
        // The first node of the sequence tree is the application node, whose Properties item reads
        // as the chronology.
        TVirtualNode* app = seq->Tree().GetFirst();
        QVERIFY(app);
        seq->FocusNode(app);
        QVERIFY(window.PrepareTreePopup(seq));
        QAction* properties = window.TreePopup()->Action(TTreePopupItem::Properties);
        QVERIFY(properties->isEnabled());
        QVERIFY2(properties->text().contains(QStringLiteral("Chronology")), qPrintable(properties->text()));
        // The application node's first child must be a sequence node.
        TVirtualNode* sequence = app->FirstChild();
        QVERIFY(sequence && sequence->Data().NodeType == ntSubmission);
        seq->FocusNode(sequence);
        QVERIFY(window.PrepareTreePopup(seq));
        QVERIFY(properties->isVisible() && properties->isEnabled());
        QString title;
        // The properties window runs modally, so trigger() returns only after it closes; a zero
        // timer fires inside that modal loop, reads the title and accepts the dialog, which lets
        // trigger() return.
        QTimer::singleShot(0, this, [&] {
            if (auto* d = qobject_cast<TFrmDetail*>(QApplication::activeModalWidget())) {
                title = d->windowTitle();
                d->accept();
            }
        });
        properties->trigger();
        // The title stays empty when no TFrmDetail became the active modal widget, and then the
        // comparison fails.
        QCOMPARE(title, QStringLiteral("Submission Information"));
        window.close();
    }
};

QTEST_MAIN(TestProperties)
#include "tst_properties.moc"
