// The options dialog: what OK stores and checks, the locked date decoration, the preview, the
// start-page check that waits for the network without blocking, and the language Apply.

#include "app/folders.h"
#include "app/langmodule.h"
#include "app/options.h"
#include "model/dmparse.h"
#include "nav/virtualtree.h"
#include "ui/mainwindow.h"
#include "ui/navtree.h"
#include "ui/options/configdialog.h"
#include "ui_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kSamples = QStringLiteral(QUELLON_SOURCE_DIR "/samples/");

template <typename W> W* child(QWidget* parent, const char* name) {
    W* w = parent->findChild<W*>(QLatin1String(name));
    if (!w)
        qWarning("no child %s", name);
    return w;
}

// Runs the options command and lets act work on the modal dialog before it returns.
void runOptions(TFrmMain& window, const std::function<void(TFrmConfig&)>& act) {
    bool reached = false;
    QTimer::singleShot(0, &window, [&] {
        if (auto* dialog = qobject_cast<TFrmConfig*>(QApplication::activeModalWidget())) {
            reached = true;
            act(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        }
    });
    window.ShowOptions();
    QVERIFY(reached);
}

void saveScreenshot(QWidget* window, const char* name) {
    const QString dir = qEnvironmentVariable("QUELLON_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QCoreApplication::processEvents(); // pending layout requests
    window->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

} // namespace

class TestOptions : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase() { uitest::UseScratchHomeAndBuildData(m_home); }
    void cleanupTestCase() { SetAppFolderOverride(QString()); }
    void cleanup() {
        // Each case starts in English with no stored configuration.
        QFile::remove(GetConfigFileName());
    }

    // OK without any change still writes config.xml and makes the lifecycle "do not cascade".
    void okWithoutChangesWritesConfig() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QFile::remove(GetConfigFileName());
        window.LifecycleModel = lmCascade;
        window.HideNavigationPane();
        runOptions(window, [](TFrmConfig& d) { d.PressOK(); });
        QVERIFY(QFile::exists(GetConfigFileName()));
        QCOMPARE(window.LifecycleModel, lmDoNotCascade);
        QVERIFY(window.NavigationPane()->isVisible());
        auto* mode = child<QLabel>(window.statusBar(), "lblLifecycleMode");
        QVERIFY(mode);
        QCOMPARE(mode->text(), QStringLiteral("Explicit Lifecycle Mode"));

        // Cancel stores nothing and leaves the model as it was.
        window.LifecycleModel = lmCascade;
        runOptions(window, [](TFrmConfig& d) { d.reject(); });
        QCOMPARE(window.LifecycleModel, lmCascade);
        QCOMPARE(mode->text(), QStringLiteral("Implicit Lifecycle Mode"));
        window.close();
    }

    // EU (and CH, GC, ZA) applications show the date decoration unticked and disabled; OK stores it off.
    void dateDecorationLockedByRegion_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("locked");
        QTest::newRow("eu") << kSamples + "eu-demo" << true;
        QTest::newRow("ch") << QStringLiteral(QUELLON_SOURCE_DIR "/tests/fixtures/regional/ch-app") << true;
        QTest::newRow("us") << kSamples + "us-demo" << false;
    }
    void dateDecorationLockedByRegion() {
        QFETCH(QString, folder);
        QFETCH(bool, locked);
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(folder, true);
        window.ConfigItem.ShowSubmissionDate = true;
        runOptions(window, [&](TFrmConfig& d) {
            if (locked && folder.endsWith(QLatin1String("eu-demo")))
                saveScreenshot(&d, "options");
            auto* date = child<QCheckBox>(&d, "cbSubmissionDate");
            QVERIFY(date);
            QCOMPARE(date->isChecked(), !locked);
            QCOMPARE(date->isEnabled(), !locked);
            QCOMPARE(d.PreviewText().contains(QStringLiteral("2006-06-18")), !locked);
            d.PressOK();
        });
        QCOMPARE(window.ConfigItem.ShowSubmissionDate, !locked);
        window.close();
    }

    // The preview shows the ticked decorations in order, "/" between them, and nothing when none is.
    void previewFollowsTheBoxes() {
        TConfigItem config;
        TDmParse parse;
        TFrmConfig dialog(config, parse.UserSettings, QStringLiteral("us"), btApplication);
        dialog.show();
        const struct {
            bool seq, date, type;
            const char* text;
        } cases[] = {{true, true, true, "<0001/2006-06-18/Amendment>"},
                     {true, false, true, "<0001/Amendment>"},
                     {false, true, false, "<2006-06-18>"},
                     {false, false, true, "<Amendment>"},
                     {false, false, false, ""}};
        for (const auto& c : cases) {
            child<QCheckBox>(&dialog, "cbSequence")->setChecked(c.seq);
            child<QCheckBox>(&dialog, "cbSubmissionDate")->setChecked(c.date);
            child<QCheckBox>(&dialog, "cbSubmissionType")->setChecked(c.type);
            QCOMPARE(dialog.PreviewText(), QLatin1String(c.text));
            QCOMPARE(dialog.PreviewText(), DecorationPreview(c.seq, c.date, c.type));
        }
    }

    // "www." gets "http://"; a web page is asked for without blocking and stored only when reachable;
    // a missing local file keeps the dialog open.
    void startPageChecks() {
        TConfigItem config;
        config.Homepage = GetHelpFolder(QStringLiteral("en")) + QStringLiteral("index.html");
        TDmParse parse;
        const struct {
            const char* typed;
            bool reachable;
            const char* asked; // the address the check was asked about; empty: no web check
            bool accepted;
            const char* stored;
        } cases[] = {{"www.example.org", true, "http://www.example.org", true, "http://www.example.org"},
                     {"https://example.org/start", false, "https://example.org/start", false, nullptr},
                     {"/no/such/start/page.html", true, "", false, nullptr},
                     {"  www.example.net  ", true, "http://www.example.net", true, "http://www.example.net"}};
        for (const auto& c : cases) {
            const QString before = config.Homepage;
            TFrmConfig dialog(config, parse.UserSettings, QStringLiteral("us"), btApplication);
            QUrl asked;
            dialog.CheckWebAddress = [&, reachable = c.reachable](const QUrl& url, std::function<void(bool)> done) {
                asked = url;
                // The answer comes later, as a network reply would.
                QTimer::singleShot(20, &dialog, [done, reachable] { done(reachable); });
            };
            dialog.show();
            child<QLineEdit>(&dialog, "edtAddress")->setText(QLatin1String(c.typed));
            dialog.PressOK();
            if (*c.asked) {
                // While the server is asked the dialog stays open and OK waits.
                QVERIFY(dialog.isVisible());
                QVERIFY(!child<QPushButton>(&dialog, "btnOK")->isEnabled());
                QTRY_VERIFY(child<QPushButton>(&dialog, "btnOK")->isEnabled());
                QCOMPARE(asked, QUrl(QLatin1String(c.asked)));
            } else {
                QVERIFY(asked.isEmpty());
            }
            QCOMPARE(dialog.result() == QDialog::Accepted, c.accepted);
            QCOMPARE(config.Homepage, c.accepted ? QLatin1String(c.stored) : before);
        }
    }

    // Unticking a decoration and pressing OK changes what the trees show at once.
    void decorationChangeRefreshesTrees() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        window.OpenApplication(kSamples + "us-demo", true);
        TNavTree* toc = window.TocTree();
        toc->Tree().FullExpand();
        TVirtualNode* leaf = nullptr;
        for (TVirtualNode* n : toc->Tree().Nodes())
            if (n->Data().NodeType == ntLeaf && n->Data().LeafInfo) {
                leaf = n;
                break;
            }
        QVERIFY(leaf);
        const QString number = leaf->Data().LeafInfo->SubmInfo->SequenceNumber;
        QVERIFY(toc->NodeText(leaf).contains(QStringLiteral("<") + number));
        runOptions(window, [](TFrmConfig& d) {
            child<QCheckBox>(&d, "cbSequence")->setChecked(false);
            d.PressOK();
        });
        QVERIFY(!window.ConfigItem.ShowSequence);
        QVERIFY(!toc->NodeText(leaf).contains(number));
        window.close();
    }

    // Apply switches the program's language at once, re-labels the dialog and stores the choice.
    void applyLanguage() {
        TFrmMain window({QStringLiteral("quellon")});
        window.show();
        runOptions(window, [&](TFrmConfig& d) {
            auto* languages = child<QComboBox>(&d, "cbLanguage");
            auto* apply = child<QPushButton>(&d, "btnApply");
            QVERIFY(!apply->isEnabled());
            languages->setCurrentIndex(languages->findText(QStringLiteral("Deutsch")));
            QVERIFY(apply->isEnabled());
            d.PressApply();
            QVERIFY(!apply->isEnabled());
            QCOMPARE(d.windowTitle(), QStringLiteral("Optionen"));
            QCOMPARE(apply->text(), QStringLiteral("&Übernehmen"));
            QCOMPARE(window.Menus().File->title(), QStringLiteral("&Datei"));
            QCOMPARE(languages->currentText(), QStringLiteral("Deutsch"));
            d.reject();
        });
        QCOMPARE(window.ConfigItem.ApplicationLang, QStringLiteral("de"));
        QFile file(GetConfigFileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("<app-language>de</app-language>"));
        window.ChangeLanguage(QStringLiteral("en"));
        window.close();
    }
};

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
