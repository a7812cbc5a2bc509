// Document tabs: opening leaves and files, the link rules, closing, and the "&Document" menu.

#include "app/config.h"
#include "docs/physicsfile.h"
#include "model/dmparse.h"
#include "ui/docs/documentarea.h"
#include "ui/docs/docviewer.h"
#include "ui/docs/htmlviewer.h"
#include "ui/docs/imageviewer.h"
#include "ui/docs/officeviewer.h"
#include "ui/docs/pagecontrol.h"
#include "ui/docs/pdfviewer.h"
#include "ui/docs/textviewer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>
#include <zip.h>

namespace {

// Root of the bundled EU sample dossier, built by joining the QUELLON_SOURCE_DIR macro with the
// literal; the tests look up leaves in its sequences 0000 and 0002.
const QString kSample = QStringLiteral(QUELLON_SOURCE_DIR "/samples/eu-demo");

// Receives what would go to the system's application for a file.
class TUrlSink : public QObject {
    Q_OBJECT
public:
    // Every URL the desktop hand-off would have opened, in arrival order; init clears it so each
    // test counts only its own hand-offs.
    QList<QUrl> Opened;
public Q_SLOTS:
    // The slot name must match the "open" given to QDesktopServices::setUrlHandler, which calls it
    // with the URL instead of starting a system application.
    void open(const QUrl& url) { Opened.append(url); }
};

// A zip archive of the given files; false when libzip refuses.
bool writeZip(const QString& path, const QList<QPair<QByteArray, QByteArray>>& files) {
    int code = 0;
    // ZIP_CREATE | ZIP_TRUNCATE creates the archive, or empties one already at the path; on
    // failure libzip puts its error code in code.
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        return false;
    for (const auto& [name, data] : files) {
        // With freep set to 0 the source does not own the bytes, so each QByteArray in files must
        // stay alive until zip_close reads them; the caller's list does.
        zip_source_t* src = zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0);
        // When zip_file_add fails the source is not consumed and has to be freed here; zip_discard
        // then drops the archive without writing anything.
        if (!src || zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
            if (src)
                zip_source_free(src);
            zip_discard(za);
            return false;
        }
    }
    // Entries are only written to disk by zip_close, so a write failure shows up here as a nonzero
    // result.
    return zip_close(za) == 0;
}

} // namespace

// Every test builds its own TDocumentArea over the dossier parsed once in initTestCase and over
// m_config, which init resets.
class TstDocuments : public QObject {
    Q_OBJECT

    std::unique_ptr<TDmParse> m_dm;
    // Reset to a default TConfigItem before each test, so a setting such as OpenDocInWhichTab
    // changed by one test does not carry into the next.
    TConfigItem m_config;
    // Installed as the file URL handler for the whole run, so hand-offs are recorded here and
    // nothing is launched.
    TUrlSink m_sink;

    // The leaf record of a sequence whose url ends with the given path.
    TItemNodeInfo* leaf(const QString& sequence, const QString& tail, const char* operation = nullptr) {
        // Scans every submission whose SequenceNumber equals sequence and returns its first leaf
        // whose url ends with tail; an empty tail matches any url, so leaf("0002", QString(),
        // "delete") finds the first leaf with operation "delete" in 0002.
        TApplicationInfo& app = *m_dm->ApplicationInfo;
        for (int i = 0; i < app.GetSubmissionCount(); ++i) {
            TSubmissionInfo* s = app.GetSubmissionByIndex(i);
            if (s->SequenceNumber != sequence)
                continue;
            for (const auto& r : s->ItemNodeInfoList)
                if (r->NodeType == ntLeaf && r->LeafInfo && r->LeafInfo->url.endsWith(tail) &&
                    (!operation || r->LeafInfo->operation == QLatin1String(operation)))
                    return r.get();
        }
        // No match gives nullptr, which the callers test with QVERIFY before using the record.
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        // Hands file URLs to m_sink until cleanupTestCase removes the handler.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_sink, "open");
        m_dm = std::make_unique<TDmParse>();
        m_dm->OpenDossier(QDir::cleanPath(kSample));
        // The result of OpenDossier is not checked; this count stands in for it, since the tests
        // use sequences 0000 to 0002.
        QVERIFY(m_dm->ApplicationInfo->GetSubmissionCount() >= 3);
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    void init() {
        m_config = TConfigItem();
        m_sink.Opened.clear();
    }

    void openingTheSameLeafTwiceActivatesItsTab() {
        TDocumentArea area(m_dm.get(), &m_config);
        QVERIFY(area.StartPageShown());
        TItemNodeInfo* overview = leaf(QStringLiteral("0000"), QStringLiteral("clinical-overview.pdf"));
        TItemNodeInfo* synopsis = leaf(QStringLiteral("0000"), QStringLiteral("zv-301-synopsis.pdf"));
        QVERIFY(overview && synopsis);
        // OpenDocFile returns the index of the tab that shows the leaf, or -1 when nothing is
        // opened.
        QCOMPARE(area.OpenDocFile(overview), 0);
        QVERIFY(!area.StartPageShown());
        QVERIFY(qobject_cast<TPdfViewer*>(area.Viewer(0)));
        // A leaf's tab is captioned with its title, not its file name.
        QCOMPARE(area.TabCaption(0), QStringLiteral("Clinical overview"));
        QCOMPARE(area.OpenDocFile(synopsis), 1);
        QCOMPARE(area.ActiveTab(), 1);
        // The overview is already open, so its existing index 0 comes back, no third tab is added
        // and tab 0 becomes active.
        QCOMPARE(area.OpenDocFile(overview), 0);
        QCOMPARE(area.TabCount(), 2);
        QCOMPARE(area.ActiveTab(), 0);
        // The information bar describes the active document.
        QVERIFY(area.InfoBar()->Line2().contains(QStringLiteral("Clinical overview")));
    }

    void leavesThatNameNoViewableFileOpenNothing() {
        TDocumentArea area(m_dm.get(), &m_config);
        // A leaf with operation "delete" names no viewable file; the empty tail lets it match
        // whatever url that leaf has.
        TItemNodeInfo* deleted = leaf(QStringLiteral("0002"), QString(), "delete");
        QVERIFY(deleted);
        QCOMPARE(area.OpenDocFile(deleted), -1);

        QTemporaryDir dir;
        // The file exists but its ".qqq" extension has no viewer, so OpenPath gives -1.
        const QString unknown = dir.filePath(QStringLiteral("notes.qqq"));
        QFile f(unknown);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        QCOMPARE(area.OpenPath(unknown), -1);
        // A known extension is not enough either: a missing file opens nothing.
        QCOMPARE(area.OpenPath(dir.filePath(QStringLiteral("missing.pdf"))), -1);
        QCOMPARE(area.TabCount(), 0);
        // Since no tab was added, the start page is still shown.
        QVERIFY(area.StartPageShown());
    }

    void filesOpenInTheViewerOfTheirType() {
        TDocumentArea area(m_dm.get(), &m_config);
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("figure.png"));
        // A small filled image is enough for the PNG to open in the image viewer.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(png));
        const QString txt = dir.filePath(QStringLiteral("readme.txt"));
        QFile f(txt);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("plain text\n");
        f.close();
        QCOMPARE(area.OpenPath(png), 0);
        QVERIFY(qobject_cast<TImageViewer*>(area.Viewer(0)));
        // For a plain path the caption is the file name, as there is no leaf title.
        QCOMPARE(area.TabCaption(0), QStringLiteral("figure.png"));
        QCOMPARE(area.OpenPath(txt), 1);
        QVERIFY(qobject_cast<TTextViewer*>(area.Viewer(1)));
        // A file that is not a leaf is described by its path alone.
        QCOMPARE(area.InfoBar()->Line2(), txt);
    }

    // Each row gives the OpenDocInWhichTab value, the number of tabs after following one link, and
    // whether the link went to the desktop; the "7" row shows that an unknown value acts like "0".
    void linkRules_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("tabs");
        QTest::addColumn<bool>("handedToSystem");
        QTest::newRow("same tab") << QStringLiteral("0") << 1 << false;
        QTest::newRow("other tab") << QStringLiteral("1") << 2 << false;
        QTest::newRow("system") << QStringLiteral("2") << 1 << true;
        QTest::newRow("unknown value is same tab") << QStringLiteral("7") << 1 << false;
    }

    void linkRules() {
        QFETCH(QString, setting);
        QFETCH(int, tabs);
        QFETCH(bool, handedToSystem);
        // Set before the area is built, so the area sees this value however it reads the setting.
        m_config.OpenDocInWhichTab = setting;
        TDocumentArea area(m_dm.get(), &m_config);
        // Shown so that the page control's back and forward buttons can become visible; their
        // state is then awaited with QTRY.
        area.resize(900, 700);
        area.show();
        TItemNodeInfo* overview = leaf(QStringLiteral("0000"), QStringLiteral("clinical-overview.pdf"));
        TItemNodeInfo* report = leaf(QStringLiteral("0000"), QStringLiteral("zv-301-report-body.pdf"));
        QVERIFY(overview && report);
        QCOMPARE(area.OpenDocFile(overview), 0);
        // An absolute local path, since the hand-off case compares it with the URL's toLocalFile.
        const QString target = report->LeafInfo->url;

        // The clinical overview's link to the study report, as the PDF viewer reports it.
        Q_EMIT area.Viewer(0)->LinkRequested(target, 0, QString());
        QCOMPARE(area.TabCount(), tabs);
        // Only the "system" row expects exactly one hand-off; the others expect none.
        QCOMPARE(m_sink.Opened.size(), handedToSystem ? 1 : 0);
        if (handedToSystem) {
            QCOMPARE(m_sink.Opened.first().toLocalFile(), target);
            // After a hand-off the overview's tab is unchanged.
            QCOMPARE(area.TabCaption(0), QStringLiteral("Clinical overview"));
            return;
        }
        // The report shows in tab 0 with "0" or an unknown value, and in a new tab 1 with "1".
        const int shown = area.ActiveTab();
        QCOMPARE(area.TabCaption(shown), report->LeafInfo->title);
        QCOMPARE(area.Viewer(shown)->CurrentFile(), target);
        if (tabs == 2) {
            // Following the link again switches to the tab that shows it.
            area.SetActiveTab(0);
            // The report is already open in tab 1, so the link switches to it instead of adding a
            // third tab.
            Q_EMIT area.Viewer(0)->LinkRequested(target, 0, QString());
            QCOMPARE(area.TabCount(), 2);
            QCOMPARE(area.ActiveTab(), 1);
            // The report opened in a tab of its own, so no back entry leads from it to the
            // overview.
            QVERIFY(!area.PageControl()->BackButtonVisible());
            return;
        }
        // Same tab: the tab can go back to the overview.
        QTRY_VERIFY(area.PageControl()->BackButtonVisible());
        // Going back restores the overview in tab 0 with its caption and makes Forward available
        // for returning to the report.
        area.GoBack();
        QTRY_COMPARE(area.Viewer(0)->CurrentFile(), overview->LeafInfo->url);
        QCOMPARE(area.TabCaption(0), QStringLiteral("Clinical overview"));
        QTRY_VERIFY(area.PageControl()->ForwardButtonVisible());
    }

    void linkToAMissingFileChangesNothing() {
        TDocumentArea area(m_dm.get(), &m_config);
        TItemNodeInfo* overview = leaf(QStringLiteral("0000"), QStringLiteral("clinical-overview.pdf"));
        QCOMPARE(area.OpenDocFile(overview), 0);
        // The target does not exist, so neither a tab, a viewer change nor a hand-off must follow,
        // whatever the page argument.
        Q_EMIT area.Viewer(0)->LinkRequested(kSample + QStringLiteral("/0000/m2/nothing-here.pdf"), -1, QString());
        QCOMPARE(area.TabCount(), 1);
        QCOMPARE(area.Viewer(0)->CurrentFile(), overview->LeafInfo->url);
        QVERIFY(m_sink.Opened.isEmpty());
    }

    // A link to a file the viewer leaves to the desktop goes there only when it is a plain file of
    // the open dossier; scripts, launchers, executables and files elsewhere are never handed over.
    void linksHandOnlyPlainDossierFilesToTheDesktop() {
        // A minimal dossier in a temporary folder: app/0000 with the sample index.xml and the
        // sample overview as m1/overview.pdf.
        QTemporaryDir root;
        const QString app = root.filePath(QStringLiteral("app"));
        const QString seq = app + QStringLiteral("/0000");
        QVERIFY(QDir().mkpath(seq + QStringLiteral("/m1")));
        QVERIFY(QFile::copy(kSample + QStringLiteral("/0000/index.xml"), seq + QStringLiteral("/index.xml")));
        QVERIFY(QFile::copy(kSample + QStringLiteral("/0000/m2/25-clin-over/clinical-overview.pdf"),
                            seq + QStringLiteral("/m1/overview.pdf")));
        // Creates parent folders, writes one byte and sets owner read/write plus extra; false if
        // opening or setting permissions fails.
        const auto write = [](const QString& path, QFile::Permissions extra = {}) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                return false;
            f.write("x");
            f.close();
            return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | extra);
        };
        struct Case {
            QString target;
            QFile::Permissions extra;
            bool handedOver;
        };
        // Only letter.docx and data.xpt may go out; start.sh, the upper-case ".DESKTOP" and
        // tool.exe are refused by type, report.docx because its owner execute bit is set, and the
        // last file because it lies outside app.
        const QList<Case> cases = {
            {seq + QStringLiteral("/m1/letter.docx"), {}, true},
            {seq + QStringLiteral("/m1/data.xpt"), {}, true},
            {seq + QStringLiteral("/m1/start.sh"), {}, false},
            {seq + QStringLiteral("/m1/start.DESKTOP"), {}, false},
            {seq + QStringLiteral("/m1/tool.exe"), {}, false},
            {seq + QStringLiteral("/m1/report.docx"), QFile::ExeOwner, false},
            {root.filePath(QStringLiteral("elsewhere/letter.docx")), {}, false},
        };
        for (const Case& c : cases)
            QVERIFY2(write(c.target, c.extra), qPrintable(c.target));

        // A separate parse of the temporary dossier; btApplication shows it was read as an
        // application folder.
        TDmParse dm;
        QCOMPARE(dm.OpenDossier(app), btApplication);
        m_config.OpenDocInWhichTab = QStringLiteral("2"); // every link goes to the desktop
        TDocumentArea area(&dm, &m_config);
        // The overview, opened by path as tab 0, is the viewer that emits every link.
        QCOMPARE(area.OpenPath(seq + QStringLiteral("/m1/overview.pdf")), 0);
        for (const Case& c : cases) {
            // Cleared per case, so the count reflects this one link alone.
            m_sink.Opened.clear();
            Q_EMIT area.Viewer(0)->LinkRequested(c.target, -1, QString());
            QCOMPARE(m_sink.Opened.size(), c.handedOver ? 1 : 0);
            if (c.handedOver)
                QCOMPARE(m_sink.Opened.first().toLocalFile(), c.target);
            // Under setting "2" no case, handed over or not, may open a tab.
            QCOMPARE(area.TabCount(), 1);
        }
    }

    // A link inside a document that leads out of the dossier opens nothing, in any tab setting:
    // not a tab, not the desktop. The same link inside the dossier is followed.
    void linksLeavingTheDossierOpenNothing() {
        QTemporaryDir root;
        const QString app = root.filePath(QStringLiteral("app"));
        const QString seq = app + QStringLiteral("/0000");
        QVERIFY(QDir().mkpath(seq + QStringLiteral("/m1")));
        // secret lies beside app, outside the dossier.
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("secret"))));
        QVERIFY(QFile::copy(kSample + QStringLiteral("/0000/index.xml"), seq + QStringLiteral("/index.xml")));
        const QString pdf = kSample + QStringLiteral("/0000/m2/25-clin-over/clinical-overview.pdf");
        QVERIFY(QFile::copy(pdf, seq + QStringLiteral("/m1/overview.pdf")));
        QVERIFY(QFile::copy(pdf, seq + QStringLiteral("/m1/inside.pdf")));
        const QString secret = root.filePath(QStringLiteral("secret/passwd.pdf"));
        QVERIFY(QFile::copy(pdf, secret));
        const QString shortcut = seq + QStringLiteral("/m1/shortcut.pdf");
        // A symbolic link inside m1 whose target is outside app; its own path looks like a dossier
        // file.
        QVERIFY(QFile::link(secret, shortcut));

        TDmParse dm;
        QCOMPARE(dm.OpenDossier(app), btApplication);
        // Each of the three settings gets a fresh area, so that tabs and history do not carry over
        // between them.
        for (const char* setting : {"0", "1", "2"}) {
            m_config.OpenDocInWhichTab = QLatin1String(setting);
            TDocumentArea area(&dm, &m_config);
            QCOMPARE(area.OpenPath(seq + QStringLiteral("/m1/overview.pdf")), 0);
            // The same outside file as a plain path, as a file URL string, as a path that climbs
            // out with "..", and through the symbolic link; all four must be refused.
            for (const QString& target : {secret, QUrl::fromLocalFile(secret).toString(),
                                          QString(seq + QStringLiteral("/m1/../../../secret/passwd.pdf")), shortcut}) {
                m_sink.Opened.clear();
                Q_EMIT area.Viewer(0)->LinkRequested(target, 0, QString());
                // The message names the setting and target that failed.
                QVERIFY2(area.TabCount() == 1, qPrintable(QLatin1String(setting) + QLatin1Char(' ') + target));
                QCOMPARE(area.Viewer(0)->CurrentFile(), seq + QStringLiteral("/m1/overview.pdf"));
                QVERIFY(m_sink.Opened.isEmpty());
            }
            // Control case: a link to a real file inside the dossier is followed, as a same-tab
            // change, a new tab or a hand-off, depending on the setting.
            Q_EMIT area.Viewer(0)->LinkRequested(seq + QStringLiteral("/m1/inside.pdf"), 0, QString());
            const bool followed = area.TabCount() == 2 || m_sink.Opened.size() == 1 ||
                                  area.Viewer(0)->CurrentFile() == seq + QStringLiteral("/m1/inside.pdf");
            QVERIFY2(followed, setting);
        }
    }

    // The office viewer's "Open in system application" is a hand-off like any other: a plain
    // document of the dossier goes to the desktop, a launcher that only looks like one does not.
    void officeViewerHandsOffThroughTheSameDecision() {
        QTemporaryDir root;
        const QString app = root.filePath(QStringLiteral("app"));
        const QString seq = app + QStringLiteral("/0000");
        QVERIFY(QDir().mkpath(seq + QStringLiteral("/m1")));
        QVERIFY(QFile::copy(kSample + QStringLiteral("/0000/index.xml"), seq + QStringLiteral("/index.xml")));
        // Writes the bytes as given, with no permission changes.
        const auto write = [](const QString& path, const QByteArray& bytes) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                return false;
            f.write(bytes);
            return true;
        };
        const QString letter = seq + QStringLiteral("/m1/letter.docx");
        const QString launcher = seq + QStringLiteral("/m1/summary.docx");
        QVERIFY(write(letter, QByteArray("PK\x03\x04", 4) + "word/document.xml"));
        // A desktop entry text stored under a ".docx" name, so its extension alone would pass.
        QVERIFY(write(launcher, "[Desktop Entry]\nType=Application\nExec=sh -c 'touch /tmp/owned'\n"));

        TDmParse dm;
        QCOMPARE(dm.OpenDossier(app), btApplication);
        // No converter on the search path: the viewer offers the system's application instead.
        QTemporaryDir emptyPath;
        const QByteArray savedPath = qgetenv("PATH");
        // The search path is pointed at an empty folder while both files are opened, so each
        // office viewer finds no converter.
        qputenv("PATH", QFile::encodeName(emptyPath.path()));
        TDocumentArea area(&dm, &m_config);
        const int letterTab = area.OpenPath(letter);
        const int launcherTab = area.OpenPath(launcher);
        // Restored right after opening and before any check, so a failing comparison cannot leave
        // PATH changed for later tests.
        qputenv("PATH", savedPath);
        QCOMPARE(letterTab, 0);
        QCOMPARE(launcherTab, 1);

        const struct {
            int tab;
            QString file;
            bool handedOver;
        } cases[] = {{letterTab, letter, true}, {launcherTab, launcher, false}};
        for (const auto& c : cases) {
            auto* office = qobject_cast<TOfficeViewer*>(area.Viewer(c.tab));
            QVERIFY(office);
            // NoConverter is the panel that carries the "open in system application" button.
            QCOMPARE(office->Panel(), TOfficeViewer::TPanel::NoConverter);
            auto* open = office->findChild<QPushButton*>(QStringLiteral("btnOpenInSystemApplication"));
            QVERIFY(open);
            m_sink.Opened.clear();
            open->click();
            // The button passes its file through the same hand-off rules as a link, so the
            // launcher is refused.
            QCOMPARE(m_sink.Opened.size(), c.handedOver ? 1 : 0);
            if (c.handedOver)
                QCOMPARE(m_sink.Opened.first().toLocalFile(), c.file);
        }
    }

    // "Open In New Window": an archive is saved as a copy where the user says (never into the
    // submission), anything else goes to the system, from a tree node and from a tab alike.
    void openInNewWindowSavesArchivesAndHandsFilesToTheSystem() {
        TDocumentArea area(m_dm.get(), &m_config);
        QTemporaryDir dir;
        const QString zip = dir.filePath(QStringLiteral("pim.zip"));
        QFile f(zip);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Content only needs to survive a byte-for-byte copy; the archive is never unpacked in
        // this test.
        f.write("PK\x05\x06 not really unpacked here");
        f.close();
        // The record keeps the node alive for as long as OpenOutside uses Node.get().
        const TOwnedFileRecord archive = MakePhysicsFileRecord(zip);

        QTemporaryDir elsewhere;
        QString proposed;
        QString answer = elsewhere.filePath(QStringLiteral("copy.zip"));
        // Stands in for the save dialog: records the proposed path and returns answer, which the
        // test changes between calls; an empty answer acts as a cancelled dialog.
        area.SetSaveFileChooser([&](const QString& p) {
            proposed = p;
            return answer;
        });
        area.OpenOutside(archive.Node.get());
        QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("pim.zip"));
        // The proposal must not point into the archive's own folder.
        QVERIFY2(!proposed.startsWith(dir.path()), "the proposal is not beside the archive");
        QFile copy(answer);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("PK\x05\x06 not really unpacked here"));
        // Saving an archive copy hands nothing to the desktop.
        QVERIFY(m_sink.Opened.isEmpty());

        // Places inside the open dossier, or beside the archive, are refused.
        for (const QString& refused :
             QStringList{kSample + QStringLiteral("/copy.zip"), dir.filePath(QStringLiteral("copy.zip"))}) {
            // An answer inside the sample dossier or next to the archive is refused, so no file
            // appears there.
            answer = refused;
            area.OpenOutside(archive.Node.get());
            QVERIFY2(!QFileInfo::exists(answer), qPrintable(answer));
        }
        // Cancelling the dialog writes nothing.
        answer.clear();
        // Cleared so the next check proves the chooser was still called even though nothing is
        // saved.
        proposed.clear();
        area.OpenOutside(archive.Node.get());
        QVERIFY(!proposed.isEmpty());

        TItemNodeInfo* pdf = leaf(QStringLiteral("0000"), QStringLiteral("clinical-overview.pdf"));
        QVERIFY(pdf);
        // A leaf that is not an archive goes to the desktop under its url.
        area.OpenOutside(pdf);
        QCOMPARE(m_sink.Opened.size(), 1);
        QCOMPARE(m_sink.Opened.last().toLocalFile(), pdf->LeafInfo->url);

        // From a tab: the same rules for what the tab shows.
        QCOMPARE(area.OpenDocFile(pdf), 0);
        // For a tab the hand-off uses what the tab shows; here it is the second hand-off in the
        // test.
        area.OpenTabInNewWindow(0);
        QCOMPARE(m_sink.Opened.size(), 2);
        QCOMPARE(m_sink.Opened.last().toLocalFile(), pdf->LeafInfo->url);
    }

    // A product-information archive opens as a page made by the stylesheet the program ships in
    // its data folder, not as raw XML.
    void productInformationArchiveShowsAsAPage() {
        QTemporaryDir dir;
        const QByteArray savedXdg = qgetenv("XDG_DATA_HOME");
        // Points the data folder at an empty temporary location, so the user's own data folder is
        // neither read nor written during the test.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("xdg"))));
        QFile fixture(QStringLiteral(QUELLON_SOURCE_DIR "/tests/fixtures/pim/Pim.xml"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QString zip = dir.filePath(QStringLiteral("dossier/pim.zip"));
        QVERIFY(QDir().mkpath(QFileInfo(zip).absolutePath()));
        // An archive with the single entry Pim.xml, placed in a "dossier" subfolder so files
        // written beside it could be detected.
        QVERIFY(writeZip(zip, {{"Pim.xml", fixture.readAll()}}));

        const TOwnedFileRecord record = MakePhysicsFileRecord(zip);
        TDocumentArea area(m_dm.get(), &m_config);
        // A file record outside the parsed dossier still opens as a document, here in the HTML
        // viewer.
        QCOMPARE(area.OpenDocFile(record.Node.get()), 0);
        auto* viewer = qobject_cast<THtmlViewer*>(area.Viewer(0));
        QVERIFY(viewer);
        // An empty notice means the page was built without a warning.
        QCOMPARE(viewer->Notice(), QString());
        const QString text = viewer->Browser()->toPlainText();
        // Restored before the checks, so a failure cannot leave XDG_DATA_HOME changed.
        qputenv("XDG_DATA_HOME", savedXdg);
        QVERIFY2(text.contains(QStringLiteral("Summary of product characteristics")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Produktinformation (de)")), qPrintable(text));
        // Markup from the XML must not show in the page text.
        QVERIFY2(!text.contains(QStringLiteral("<document")), qPrintable(text));
        // Opening the archive must not write a util folder beside it.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("dossier/util"))));
    }

    void closingTabsAndTheDocumentMenu() {
        TDocumentArea area(m_dm.get(), &m_config);
        const char* files[] = {"clinical-overview.pdf", "zv-301-synopsis.pdf", "introduction.pdf"};
        for (const char* f : files)
            QVERIFY(area.OpenDocFile(leaf(QStringLiteral("0000"), QLatin1String(f))) >= 0);
        QMenu menu;
        // Fills the menu with one action per tab, then a separator and a close-all action.
        area.FillDocumentMenu(&menu);
        const QList<QAction*> actions = menu.actions();
        QCOMPARE(actions.size(), 5); // three tabs, a separator, close all
        // Entries start with an accelerator number and the sequence number of the tab's leaf.
        QVERIFY(actions.at(0)->text().startsWith(QStringLiteral("&1. 0000: ")));
        // The checked entry marks the active tab, which is the last one opened.
        QVERIFY(actions.at(2)->isChecked());
        QVERIFY(menu.isEnabled());

        area.SetActiveTab(1);
        // Keeps only the active tab, the synopsis, which becomes index 0.
        area.CloseOtherTabs();
        QCOMPARE(area.TabCount(), 1);
        QCOMPARE(area.TabCaption(0), area.TabRecord(0)->LeafInfo->title);
        QVERIFY(area.TabRecord(0)->LeafInfo->url.endsWith(QStringLiteral("zv-301-synopsis.pdf")));

        // The close image of the active tab closes it; the start page returns with the last one.
        Q_EMIT area.PageControl()->TabImageClick(0);
        // Closing the last tab brings back the start page and hides the information bar.
        QCOMPARE(area.TabCount(), 0);
        QVERIFY(area.StartPageShown());
        QVERIFY(area.InfoBar()->isHidden());
        // Refilling the same menu replaces its five old actions, leaving it empty and disabled.
        area.FillDocumentMenu(&menu);
        QVERIFY(menu.actions().isEmpty());
        QVERIFY(!menu.isEnabled());
    }

    void closeImageClosesTheClickedTab() {
        TDocumentArea area(m_dm.get(), &m_config);
        area.resize(1000, 600);
        area.show();
        // tabRect only gives real geometry once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        const char* files[] = {"clinical-overview.pdf", "zv-301-synopsis.pdf", "introduction.pdf"};
        QStringList captions;
        for (const char* f : files) {
            const int index = area.OpenDocFile(leaf(QStringLiteral("0000"), QLatin1String(f)));
            QVERIFY(index >= 0);
            captions << area.TabCaption(index);
        }
        TKvtzTabBar* bar = area.PageControl()->KvtzTabBar();
        QCOMPARE(area.ActiveTab(), 2);
        // The close image is taken to sit at the tab's right edge, 6 pixels inside and centred
        // vertically.
        const auto closeImage = [bar](int index) {
            const QRect r = bar->tabRect(index);
            return QPoint(r.right() - 6, r.center().y());
        };

        // A background tab's close image closes that tab; the active one stays active.
        QTest::mouseClick(bar, Qt::LeftButton, {}, closeImage(0));
        QCOMPARE(area.TabCount(), 2);
        QCOMPARE(area.TabCaption(0), captions.at(1));
        QCOMPARE(area.TabCaption(area.ActiveTab()), captions.at(2));

        // Pressing on one close image and letting go over another closes nothing.
        QTest::mousePress(bar, Qt::LeftButton, {}, closeImage(0));
        // A close takes effect only when the button is released over the same image it was pressed
        // on.
        QTest::mouseRelease(bar, Qt::LeftButton, {}, closeImage(1));
        QCOMPARE(area.TabCount(), 2);

        // The active tab's close image closes it.
        QTest::mouseClick(bar, Qt::LeftButton, {}, closeImage(area.ActiveTab()));
        QCOMPARE(area.TabCount(), 1);
        QCOMPARE(area.TabCaption(0), captions.at(1));
    }
};

QTEST_MAIN(TstDocuments)
#include "tst_documents.moc"
