// The PDF tab viewer on small PDFs written by the test: links of every kind, in-place navigation
// with history, find, selection and copy, zoom, outline, and files that cannot be shown.

#include "../fixtures/pdf/minipdf.h"
#include "ui/docs/pdfpagesview.h"
#include "ui/docs/pdfviewer.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Middle of text line `line` of a page, in points from the page's top left.
QPointF OnLine(int line, double x = MiniPdf::TextLeft + 20) {
    return QPointF(x, MiniPdf::PageHeight - (MiniPdf::FirstBaseline - line * MiniPdf::LineStep) - 4);
}

// Builds the event by hand so that each press, move and release states both the button that
// changed and the buttons still held, which a drag needs. sendEvent delivers it at once, so the
// viewer's state can be checked on the very next line.
void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

// Drives TPdfViewer through its public calls and real mouse, key and wheel events on the pages
// viewport, against PDFs written once in initTestCase. Pages, lines and history positions are all
// zero-based.
class TestPdfViewer : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_first;  // five pages with links; "needle" on pages 2 and 4
    QString m_second; // four pages, named destination "results" on page 3
    // 500 numbered pages, used to check that opening, jumping and finding still work on a long
    // file.
    QString m_big;

    // cleanPath removes "." and ".." parts, so expected paths compare equal to the resolved paths
    // the viewer reports for relative links such as "../m5/second.pdf".
    QString Path(const QString& name) const { return QDir::cleanPath(m_dir.filePath(name)); }

    // Returns nullptr if the window never becomes exposed or the file fails to open, and callers
    // check this with QVERIFY. An empty name gives a shown viewer with nothing loaded, which lets
    // a test attach signal spies before the first OpenFile.
    std::unique_ptr<TPdfViewer> Show(const QString& file) {
        auto viewer = std::make_unique<TPdfViewer>();
        viewer->resize(900, 640);
        viewer->show();
        if (!QTest::qWaitForWindowExposed(viewer.get()))
            return nullptr;
        if (!file.isEmpty() && !viewer->OpenFile(file))
            return nullptr;
        return viewer;
    }

    // GoToPage comes first so the target page is scrolled into view before its point is mapped. A
    // QVERIFY failing here only leaves Click, but the failure is still recorded for the running
    // test.
    void Click(TPdfViewer& viewer, int page, QPointF points) {
        viewer.GoToPage(page);
        const QPoint at = viewer.ViewportPoint(page, points);
        QVERIFY(viewer.PagesView()->viewport()->rect().contains(at));
        QTest::mouseClick(viewer.PagesView()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

private Q_SLOTS:
    // The folder layout matters: first.pdf's links name "../m5/second.pdf" and "docs/...", and
    // these must resolve against first.pdf's own folder to the expected absolute paths.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_first = Path("dossier/m2/first.pdf");
        m_second = Path("dossier/m5/second.pdf");
        QVERIFY(QDir().mkpath(Path("dossier/m2/docs")));
        QVERIFY(QDir().mkpath(Path("dossier/m5")));

        MiniPdf::TDocument first = MiniPdf::TDocument::Numbered(5, "First");
        // Index 1 is the second page. The added line follows the numbered lines, which is why the
        // find test looks for the match at OnLine(3).
        first.pages[1].lines << "the needle is here";
        first.pages[3].lines << "another needle";
        first.pages[0].links = {{MiniPdf::LineRect(0), MiniPdf::GoToR("../m5/second.pdf", 1)},
                                {MiniPdf::LineRect(1), MiniPdf::GoToRNamed("../m5/second.pdf", "results")},
                                {MiniPdf::LineRect(2), MiniPdf::GoTo(3)}};
        // Page 1 carries a relative URI with an escaped space and a page fragment, a Launch
        // action, and an absolute web address. These cover the remaining link kinds.
        first.pages[1].links = {{MiniPdf::LineRect(0), MiniPdf::Uri("docs/third%20file.pdf#page=2")},
                                {MiniPdf::LineRect(1), MiniPdf::Launch("notes.txt")},
                                {MiniPdf::LineRect(2), MiniPdf::Uri("https://example.org/a?b=1")}};
        // The outline points at page indexes 0 and 2. outlineJumpsToEntries relies on "Details"
        // landing on page 2.
        first.outline = {{"Introduction", 0}, {"Details", 2}};
        QVERIFY(first.Write(m_first));

        MiniPdf::TDocument second = MiniPdf::TDocument::Numbered(4, "Second");
        // "results" points at page index 2. Both NavigateTo with a name and the GoToRNamed link
        // resolve through this entry.
        second.namedDests["results"] = 2;
        QVERIFY(second.Write(m_second));

        m_big = Path("big.pdf");
        QVERIFY(MiniPdf::TDocument::Numbered(500, "Big", 2).Write(m_big));
    }

    void opensAndReportsPages() {
        auto viewer = Show(QString());
        QVERIFY(viewer);
        QSignalSpy navigation(viewer.get(), &TDocViewer::NavigationChanged);
        QSignalSpy progress(viewer.get(), &TDocViewer::LoadProgress);
        // The spies are attached before opening, so they count exactly what one OpenFile emits:
        // one navigation change, plus progress that starts at 0 and ends with -1.
        QVERIFY(viewer->OpenFile(m_first));
        QCOMPARE(viewer->PageCount(), 5);
        QCOMPARE(viewer->CurrentPage(), 0);
        QCOMPARE(viewer->CurrentFile(), m_first);
        QVERIFY(!viewer->CanGoBack());
        QVERIFY(!viewer->CanGoForward());
        QCOMPARE(navigation.count(), 1);
        QVERIFY(progress.count() >= 2);
        QCOMPARE(progress.first().at(0).toInt(), 0);
        QCOMPARE(progress.last().at(0).toInt(), -1);

        // CurrentPage follows the scroll position. Moving the scrollbar back to 0 makes page 0
        // current again without any navigation call.
        viewer->GoToPage(2);
        QCOMPARE(viewer->CurrentPage(), 2);
        // The last page cannot reach the top of the view, yet it is the page jumped to.
        viewer->GoToPage(4);
        QCOMPARE(viewer->CurrentPage(), 4);
        viewer->PagesView()->verticalScrollBar()->setValue(0);
        QCOMPARE(viewer->CurrentPage(), 0);
    }

    // The file and the in-place jump both happen while the viewer has no real size. The page must
    // still be right once the widget is shown and resized.
    void keepsThePlaceWhenShownLater() {
        // Tabs open their file before the tab has its size.
        TPdfViewer viewer;
        QVERIFY(viewer.OpenFile(m_first));
        QVERIFY(viewer.NavigateTo(m_second, 2));
        viewer.resize(700, 500);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        QCOMPARE(viewer.CurrentFile(), m_second);
        QCOMPARE(viewer.CurrentPage(), 2);
        viewer.resize(1100, 800);
        QTRY_VERIFY(viewer.PagesView()->width() > 900); // the layout has passed the new size on
        QCOMPARE(viewer.CurrentPage(), 2);
        // NavigateTo recorded the first file at page 0 as a history entry, so one GoBack returns
        // there.
        viewer.GoBack();
        QCOMPARE(viewer.CurrentFile(), m_first);
        QCOMPARE(viewer.CurrentPage(), 0);
    }

    // The extension is compared without regard to case and must be exactly "pdf". A name merely
    // ending in "pdf", or with a longer extension, is refused.
    void showsInPlaceOnlyPdfFiles_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("lower") << "/a/b.pdf" << true;
        QTest::newRow("upper") << "/a/B.PDF" << true;
        QTest::newRow("mixed") << "x.Pdf" << true;
        QTest::newRow("text") << "/a/b.txt" << false;
        QTest::newRow("longer extension") << "/a/b.pdfx" << false;
        QTest::newRow("no dot") << "/a/pdf" << false;
    }
    void showsInPlaceOnlyPdfFiles() {
        QFETCH(QString, path);
        QFETCH(bool, inPlace);
        TPdfViewer viewer;
        QCOMPARE(viewer.CanShowInPlace(path), inPlace);
    }

    // "missing" writes no file at all. "locked" is not content: its bytes only select the qpdf
    // branch below.
    void filesThatCannotBeShownFail_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("missing") << "missing.pdf" << QByteArray();
        QTest::newRow("empty") << "empty.pdf" << QByteArray("");
        QTest::newRow("garbage") << "garbage.pdf" << QByteArray("%PDF-1.4\nthis is not a document\n%%EOF\n");
        // Only the first 200 bytes of a valid two-page document are kept, so the file starts like
        // a PDF but breaks off.
        QTest::newRow("truncated") << "truncated.pdf" << MiniPdf::TDocument::Numbered(2, "Cut").Build().left(200);
        QTest::newRow("locked") << "locked.pdf" << QByteArray("qpdf");
    }
    void filesThatCannotBeShownFail() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = Path("bad/" + name);
        QVERIFY(QDir().mkpath(Path("bad")));
        if (bytes == "qpdf") {
            // An encrypted file needs a real encryptor; use qpdf when the machine has it.
            const QString qpdf = QStandardPaths::findExecutable("qpdf");
            if (qpdf.isEmpty())
                QSKIP("qpdf is not installed");
            QVERIFY(MiniPdf::TDocument::Numbered(1, "Secret").Write(path + ".plain"));
            // Encrypts the plain file with AES-256, user password "user" and owner password
            // "owner". QProcess::execute returns the exit code, so any value other than 0,
            // including a start failure, fails the row.
            QCOMPARE(QProcess::execute(qpdf, {"--encrypt", "user", "owner", "256", "--", path + ".plain", path}), 0);
        } else if (name != "missing.pdf") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }

        auto viewer = Show(QString());
        QVERIFY(viewer);
        QSignalSpy failed(viewer.get(), &TDocViewer::Failed);
        QVERIFY(!viewer->OpenFile(path));
        QCOMPARE(failed.count(), 1);
        // The Failed message must name the file, and QVERIFY2 prints the whole message when it
        // does not.
        QVERIFY2(failed.first().at(0).toString().contains(name), qPrintable(failed.first().at(0).toString()));
        QCOMPARE(viewer->PageCount(), 0);
        QCOMPARE(viewer->CurrentPage(), -1);

        // A tab already showing a document keeps it when in-place navigation fails.
        QVERIFY(viewer->OpenFile(m_first));
        viewer->GoToPage(2);
        QSignalSpy navigation(viewer.get(), &TDocViewer::NavigationChanged);
        QVERIFY(!viewer->NavigateTo(path, 1));
        QCOMPARE(failed.count(), 2);
        QCOMPARE(viewer->CurrentFile(), m_first);
        QCOMPARE(viewer->CurrentPage(), 2);
        QVERIFY(!viewer->CanGoBack());
        QCOMPARE(navigation.count(), 0);
    }

    // targetPage -1 means the link gives no page, and destination is empty when no named
    // destination is given. Paths are relative to the scratch folder until the test makes them
    // absolute.
    void linksToOtherFilesAreReported_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("targetPage");
        QTest::addColumn<QString>("destination");
        QTest::newRow("GoToR page") << 0 << 0 << "dossier/m5/second.pdf" << 1 << "";
        QTest::newRow("GoToR named") << 0 << 1 << "dossier/m5/second.pdf" << -1 << "results";
        // The URI's "%20" arrives decoded as a space, and "#page=2" arrives as the zero-based page
        // 1.
        QTest::newRow("relative URI") << 1 << 0 << "dossier/m2/docs/third file.pdf" << 1 << "";
        QTest::newRow("Launch") << 1 << 1 << "dossier/m2/notes.txt" << -1 << "";
        QTest::newRow("web URL") << 1 << 2 << "https://example.org/a?b=1" << -1 << "";
    }
    void linksToOtherFilesAreReported() {
        QFETCH(int, page);
        QFETCH(int, line);
        QFETCH(QString, target);
        QFETCH(int, targetPage);
        QFETCH(QString, destination);
        // Only the web address contains ':', so every row except that one is turned into an
        // absolute path under the scratch folder.
        if (!target.contains(':'))
            target = Path(target);

        auto viewer = Show(m_first);
        QVERIFY(viewer);
        QSignalSpy requested(viewer.get(), &TDocViewer::LinkRequested);
        Click(*viewer, page, OnLine(line));
        // Links to other files are only reported through LinkRequested, and opening them is left
        // to whoever listens.
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.first().at(0).toString(), target);
        QCOMPARE(requested.first().at(1).toInt(), targetPage);
        QCOMPARE(requested.first().at(2).toString(), destination);
        // The viewer itself stays where it was.
        QCOMPARE(viewer->CurrentFile(), m_first);
        QCOMPARE(viewer->CurrentPage(), page);
        QVERIFY(!viewer->CanGoBack());
    }

    void cursorShowsLinks() {
        auto viewer = Show(m_first);
        QVERIFY(viewer);
        QWidget* area = viewer->PagesView()->viewport();
        // Waits for rendering to finish first, so the cursor checks run against a settled view.
        QTRY_VERIFY(!viewer->IsRendering());
        QTest::mouseMove(area, viewer->ViewportPoint(0, OnLine(0)));
        QTRY_COMPARE(area->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseMove(area, viewer->ViewportPoint(0, OnLine(6)));
        QTRY_COMPARE(area->cursor().shape(), Qt::ArrowCursor);
    }

    // A GoTo link within the same file is followed by the viewer itself and emits no
    // LinkRequested. It counts as one navigation and can be undone.
    void internalLinkJumpsAndGoesIntoHistory() {
        auto viewer = Show(m_first);
        QVERIFY(viewer);
        QSignalSpy requested(viewer.get(), &TDocViewer::LinkRequested);
        QSignalSpy navigation(viewer.get(), &TDocViewer::NavigationChanged);
        Click(*viewer, 0, OnLine(2));
        QCOMPARE(requested.count(), 0);
        QCOMPARE(viewer->CurrentPage(), 3);
        QCOMPARE(navigation.count(), 1);
        QVERIFY(viewer->CanGoBack());
        viewer->GoBack();
        QCOMPARE(viewer->CurrentPage(), 0);
        QVERIFY(viewer->CanGoForward());
        viewer->GoForward();
        QCOMPARE(viewer->CurrentPage(), 3);
        QCOMPARE(viewer->CurrentFile(), m_first);
    }

    void navigatesInPlaceWithHistory() {
        auto viewer = Show(m_first);
        QVERIFY(viewer);
        viewer->GoToPage(2);
        QSignalSpy navigation(viewer.get(), &TDocViewer::NavigationChanged);

        QVERIFY(viewer->NavigateTo(m_second, 1));
        QCOMPARE(viewer->CurrentFile(), m_second);
        QCOMPARE(viewer->PageCount(), 4);
        QCOMPARE(viewer->CurrentPage(), 1);
        QCOMPARE(navigation.count(), 1);
        QVERIFY(viewer->CanGoBack());
        QVERIFY(!viewer->CanGoForward());

        // Page -1 together with a name makes the named destination choose the page, here "results"
        // on page 2.
        QVERIFY(viewer->NavigateTo(m_second, -1, "results"));
        QCOMPARE(viewer->CurrentPage(), 2);

        viewer->GoBack();
        QCOMPARE(viewer->CurrentFile(), m_second);
        QCOMPARE(viewer->CurrentPage(), 1);
        viewer->GoBack();
        QCOMPARE(viewer->CurrentFile(), m_first);
        QCOMPARE(viewer->PageCount(), 5);
        QCOMPARE(viewer->CurrentPage(), 2);
        QVERIFY(!viewer->CanGoBack());
        QVERIFY(viewer->CanGoForward());

        viewer->GoForward();
        QCOMPARE(viewer->CurrentFile(), m_second);
        QCOMPARE(viewer->CurrentPage(), 1);
        // Five changes in all: two NavigateTo calls, two GoBack calls and one GoForward.
        QCOMPARE(navigation.count(), 5);

        // A new place drops what lay ahead.
        viewer->GoBack();
        QVERIFY(viewer->NavigateTo(m_second, 3));
        QVERIFY(!viewer->CanGoForward());
        viewer->GoBack();
        QCOMPARE(viewer->CurrentFile(), m_first);
        QCOMPARE(viewer->CurrentPage(), 2);
    }

    void historyKeepsTheScrollPosition() {
        auto viewer = Show(m_first);
        QVERIFY(viewer);
        // At 200% the page is wider than the view, so a horizontal scrollbar exists. x > 0 then
        // proves that the horizontal position is restored as well as the vertical one.
        viewer->SetZoom(TPdfZoomMode::Percent, 200);
        QScrollBar* v = viewer->PagesView()->verticalScrollBar();
        QScrollBar* h = viewer->PagesView()->horizontalScrollBar();
        v->setValue(v->maximum() / 3);
        h->setValue(h->maximum() / 2);
        const int y = v->value();
        const int x = h->value();
        QVERIFY(x > 0);
        QVERIFY(viewer->NavigateTo(m_second, 2));
        viewer->GoBack();
        QCOMPARE(v->value(), y);
        QCOMPARE(h->value(), x);
    }

    void findsTextOnLaterPages() {
        auto viewer = Show(m_first);
        QVERIFY(viewer);
        // Find runs without blocking. "NEEDLE" matches the lowercase text, and QTRY waits first
        // for the first match and then for the whole search to finish.
        viewer->Find("NEEDLE");
        QTRY_COMPARE(viewer->CurrentMatch().Page, 1);
        QTRY_VERIFY(viewer->IsFindComplete());
        QCOMPARE(viewer->MatchCount(), 2);
        // The match is scrolled into view.
        const QPoint seen = viewer->ViewportPoint(1, OnLine(3));
        QVERIFY(viewer->PagesView()->viewport()->rect().contains(seen));

        // The two matches are on pages 1 and 3, so FindNext from the last match wraps to the
        // first, and FindPrevious from the first wraps back to the last.
        viewer->FindNext();
        QCOMPARE(viewer->CurrentMatch().Page, 3);
        viewer->FindNext();
        QCOMPARE(viewer->CurrentMatch().Page, 1); // wraps round
        viewer->FindPrevious();
        QCOMPARE(viewer->CurrentMatch().Page, 3);

        // The test names these flags as case-sensitive, so the uppercase text matches nothing and
        // the current match page becomes -1.
        viewer->Find("NEEDLE", true, true); // case-sensitive: nothing
        QTRY_VERIFY(viewer->IsFindComplete());
        QCOMPARE(viewer->MatchCount(), 0);
        QCOMPARE(viewer->CurrentMatch().Page, -1);

        // A search started further down finds the next match below first.
        viewer->GoToPage(2);
        viewer->Find("needle");
        QTRY_COMPARE(viewer->CurrentMatch().Page, 3);
    }

    void selectsAndCopiesText() {
        auto viewer = Show(m_first);
        QVERIFY(viewer);
        viewer->GoToPage(2);
        QWidget* area = viewer->PagesView()->viewport();
        // Sends a press, a move to the midpoint, a move to the end and a release, all in page-2
        // point coordinates mapped to the viewport.
        auto drag = [&](QPointF fromPoints, QPointF toPoints) {
            const QPoint from = viewer->ViewportPoint(2, fromPoints);
            const QPoint to = viewer->ViewportPoint(2, toPoints);
            SendMouse(area, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
            SendMouse(area, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
            SendMouse(area, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
            SendMouse(area, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        };
        // The band takes the words it touches, line by line.
        drag(QPointF(40, OnLine(0).y() - 6), QPointF(400, OnLine(1).y()));
        const QString expected("First page 3 line 1\nFirst page 3 line 2");
        QCOMPARE(viewer->SelectedText(), expected);

        QGuiApplication::clipboard()->clear();
        viewer->PagesView()->setFocus();
        QTest::keyClick(viewer->PagesView(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);

        // A narrow band takes only the words under it; dragging upwards works the same.
        drag(QPointF(MiniPdf::TextLeft + 50, OnLine(2).y()), QPointF(40, OnLine(1).y() - 6));
        QCOMPARE(viewer->SelectedText(), QString("First page\nFirst page"));

        // A plain click clears the selection; the clipboard keeps what was copied.
        QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, viewer->ViewportPoint(2, QPointF(40, 400)));
        QCOMPARE(viewer->SelectedText(), QString());
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    }

    void selectionSpansPages() {
        auto viewer = Show(m_second);
        QVERIFY(viewer);
        // At 50% both the start on page 0 and the end on page 1 fit in the viewport, which the
        // next QVERIFY checks, so no scrolling takes part.
        viewer->SetZoom(TPdfZoomMode::Percent, 50);
        QWidget* area = viewer->PagesView()->viewport();
        const QPoint from = viewer->ViewportPoint(0, QPointF(40, OnLine(2).y() - 6));
        const QPoint to = viewer->ViewportPoint(1, QPointF(500, OnLine(0).y()));
        QVERIFY(area->rect().contains(to));
        SendMouse(area, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        SendMouse(area, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        SendMouse(area, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(viewer->SelectedText(), QString("Second page 1 line 3\nSecond page 2 line 1"));
    }

    void draggingPastTheEdgeScrolls() {
        auto viewer = Show(m_second);
        QVERIFY(viewer);
        viewer->SetZoom(TPdfZoomMode::Percent, 100);
        QWidget* area = viewer->PagesView()->viewport();
        QScrollBar* v = viewer->PagesView()->verticalScrollBar();
        const int start = v->value();
        const QPoint from = viewer->ViewportPoint(0, QPointF(40, OnLine(0).y() - 6));
        // The move ends 150 pixels below the viewport, which makes the viewer scroll on its own
        // while the button is held. QTRY waits until the selection has grown into page 2.
        const QPoint below(from.x() + 400, area->height() + 150);
        SendMouse(area, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        SendMouse(area, QEvent::MouseMove, below, Qt::NoButton, Qt::LeftButton);
        QTRY_VERIFY(viewer->SelectedText().contains("Second page 2 line 1"));
        SendMouse(area, QEvent::MouseButtonRelease, below, Qt::LeftButton, Qt::NoButton);
        QVERIFY(v->value() > start);
        QVERIFY(viewer->SelectedText().startsWith("Second page 1 line 1\nSecond page 1 line 2"));
        // Scrolling stops with the button released.
        const int stopped = v->value();
        // The position is sampled again after a 100 ms wait to show that no scrolling goes on
        // after the release.
        QTest::qWait(100);
        QCOMPARE(v->value(), stopped);
    }

    void zooms() {
        auto viewer = Show(m_first);
        QVERIFY(viewer);
        TPdfPagesView* view = viewer->PagesView();
        QCOMPARE(viewer->ZoomMode(), TPdfZoomMode::FitWidth);
        // Fit width: the page spans the view but for the margins.
        const int pageWidth =
            viewer->ViewportPoint(0, QPointF(MiniPdf::PageWidth, 0)).x() - viewer->ViewportPoint(0, QPointF(0, 0)).x();
        // One pixel of slack allows for rounding when the page width is converted to pixels.
        QVERIFY(qAbs(pageWidth - (view->viewport()->width() - 2 * TPdfLayout::Margin)) <= 1);

        viewer->SetZoom(TPdfZoomMode::Percent, 150);
        QCOMPARE(viewer->ZoomPercent(), 150);
        // Each Ctrl+= or Ctrl+- step moves the zoom by 25 points: 150 to 175, then down twice to
        // 125.
        QTest::keyClick(view, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(viewer->ZoomPercent(), 175);
        QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(viewer->ZoomPercent(), 125);

        // Ctrl+wheel zooms around the mouse: the page point under it stays there.
        viewer->GoToPage(1);
        const QPoint mouse(view->viewport()->width() / 2, view->viewport()->height() / 2);
        // One notch is an angle delta of 120 with Ctrl held, which zooms in one step, from 125 to
        // 150.
        QWheelEvent wheel(QPointF(mouse), QPointF(view->viewport()->mapToGlobal(mouse)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        // The page point under the mouse, from the page's affine mapping.
        const QPointF origin = viewer->ViewportPoint(1, QPointF(0, 0));
        // ViewportPoint is linear along x, so two points 1000 page points apart give pixels per
        // point. Dividing the mouse's offset from the page origin by this scale gives the page
        // point under the mouse before the zoom.
        const double scale = (viewer->ViewportPoint(1, QPointF(1000, 0)).x() - origin.x()) / 1000.0;
        const QPointF under = (QPointF(mouse) - origin) / scale;
        QApplication::sendEvent(view->viewport(), &wheel);
        QCOMPARE(viewer->ZoomPercent(), 150);
        const QPoint after = viewer->ViewportPoint(1, under);
        // After the zoom the same page point must map back to within 3 pixels of the mouse.
        QVERIFY2((after - mouse).manhattanLength() <= 3, qPrintable(QString("%1,%2").arg(after.x()).arg(after.y())));

        // Values outside the allowed range are clamped to MaxPercent or MinPercent, and a zoom-in
        // step at the maximum stays there.
        viewer->SetZoom(TPdfZoomMode::Percent, 1000);
        QCOMPARE(viewer->ZoomPercent(), TPdfLayout::MaxPercent);
        QTest::keyClick(view, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(viewer->ZoomPercent(), TPdfLayout::MaxPercent);
        viewer->SetZoom(TPdfZoomMode::Percent, 10);
        QCOMPARE(viewer->ZoomPercent(), TPdfLayout::MinPercent);

        viewer->SetZoom(TPdfZoomMode::FitPage);
        const int pageHeight =
            viewer->ViewportPoint(0, QPointF(0, MiniPdf::PageHeight)).y() - viewer->ViewportPoint(0, QPointF(0, 0)).y();
        // FitPage sizes the page by height, so the whole page, margins included, fits in the view,
        // with one pixel allowed for rounding.
        QVERIFY(pageHeight <= view->viewport()->height() - 2 * TPdfLayout::Margin + 1);
    }

    void rendersPagesOnGray() {
        auto viewer = Show(m_first);
        QVERIFY(viewer);
        viewer->SetZoom(TPdfZoomMode::Percent, 100);
        QWidget* area = viewer->PagesView()->viewport();
        auto check = [&] {
            QTRY_VERIFY(!viewer->IsRendering());
            const QImage shot = area->grab().toImage();
            const qreal dpr = shot.devicePixelRatio();
            // The grab is in device pixels, so logical coordinates are scaled by the device pixel
            // ratio before a pixel is read.
            auto pixel = [&](QPoint p) { return QColor(shot.pixel(int(p.x() * dpr), int(p.y() * dpr))); };
            // Gray around the page, white paper, dark text on the first line.
            QVERIFY(pixel(QPoint(3, 3)).lightness() < 160);
            QCOMPARE(pixel(viewer->ViewportPoint(0, QPointF(300, 300))), QColor(Qt::white));
            const QPoint textTop = viewer->ViewportPoint(0, QPointF(MiniPdf::TextLeft, OnLine(0).y() - 6));
            const QPoint textEnd = viewer->ViewportPoint(0, QPointF(MiniPdf::TextLeft + 80, OnLine(0).y() + 6));
            int dark = 0;
            for (int y = textTop.y(); y < textEnd.y(); ++y)
                for (int x = textTop.x(); x < textEnd.x(); ++x)
                    dark += pixel(QPoint(x, y)).lightness() < 100;
            QVERIFY2(dark > 20, qPrintable(QString::number(dark)));
        };
        check();
        const QString saveTo = qEnvironmentVariable("QUELLON_PDF_SHOT");
        if (!saveTo.isEmpty())
            viewer->grab().save(saveTo);
        // A tab put in the background drops its tiles and draws them again when it comes back.
        viewer->PagesView()->hide();
        viewer->PagesView()->show();
        check();
    }

    void outlineJumpsToEntries() {
        auto viewer = Show(m_first);
        QVERIFY(viewer);
        QVERIFY(!viewer->IsOutlineVisible());
        viewer->SetOutlineVisible(true);
        QCOMPARE(viewer->OutlineTitles(), QStringList({"Introduction", "Details"}));
        // Entry 1 is "Details", which points at page index 2. The jump counts as a navigation, so
        // it can be undone.
        viewer->ActivateOutlineEntry(1);
        QCOMPARE(viewer->CurrentPage(), 2);
        QVERIFY(viewer->CanGoBack());
        viewer->GoBack();
        QCOMPARE(viewer->CurrentPage(), 0);

        // Another file brings its own (empty) outline.
        QVERIFY(viewer->NavigateTo(m_second));
        QVERIFY(viewer->OutlineTitles().isEmpty());
    }

    void largeDocumentOpensAndJumps() {
        auto viewer = Show(m_big);
        QVERIFY(viewer);
        QCOMPARE(viewer->PageCount(), 500);
        viewer->GoToPage(321);
        QCOMPARE(viewer->CurrentPage(), 321);
        QTRY_VERIFY(!viewer->IsRendering());
        // The text uses one-based page numbers while match pages are zero-based, so "page 480" is
        // expected on page 479.
        viewer->Find("page 480 line 2");
        QTRY_COMPARE(viewer->CurrentMatch().Page, 479);
    }
};

QTEST_MAIN(TestPdfViewer)
#include "tst_pdfviewer.moc"
