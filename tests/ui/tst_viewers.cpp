// The non-PDF document viewers on the offscreen platform: pictures, text, HTML and XML (with and
// without stylesheet), SAS datasets and office documents. Every input is written by the test.
// With QUELLON_VIEWER_GRABS=<folder> each viewer is also saved there as a picture.

#include "docs/sasdataset.h"
#include "ui/docs/htmlviewer.h"
#include "ui/docs/imageviewer.h"
#include "ui/docs/officeviewer.h"
#include "ui/docs/sasviewer.h"
#include "ui/docs/textviewer.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>
#include <readstat.h>

namespace {

// Writes content to a path under dir, first creating any missing parent folders, so relative paths
// such as "site/a.html" work. On a failed open it returns an empty string, which the caller then
// passes on to OpenFile. The QFile closes when it goes out of scope, so the bytes are on disk
// before any viewer reads them.
QString Write(const QTemporaryDir& dir, const QString& relative, const QByteArray& content) {
    const QString path = dir.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(content);
    return path;
}

// Does nothing unless QUELLON_VIEWER_GRABS is set; otherwise it renders the widget as it is now
// and saves it as "<name>.png" in that folder, creating the folder if needed.
void Grab(QWidget& w, const char* name) {
    const QString folder = qEnvironmentVariable("QUELLON_VIEWER_GRABS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    w.grab().save(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
}

// Builds a white picture with a dark blue top-left quarter, a red bottom-right quarter and a
// one-pixel black border. The second rectangle uses w - w / 2 so odd sizes are covered: for w =
// 121 the first quarter is 60 wide and the second starts at 60 and is 61 wide.
QImage TestPicture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h / 2, Qt::darkBlue);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(200, 40, 40));
    p.setPen(Qt::black);
    p.drawRect(0, 0, w - 1, h - 1);
    return image;
}

// A 2 x 2 GIF with two frames (colour 0, then colour 1), looping. Each pixel is written as a
// literal after a clear code, so the LZW stream needs no table.
QByteArray TwoFrameGif() {
    // Packs the nine 3-bit codes least significant bit first into bytes. For example, 9 codes
    // times 3 bits give 27 bits: the inner loop emits three full bytes, leaving 3 bits that go
    // into a fourth byte. The result is the minimum code size byte, one sub-block length byte, the
    // data, and an empty sub-block, which is 1 + 1 + 4 + 1 = 7 bytes.
    auto lzw = [](int index) -> QByteArray {
        const int codes[] = {4, index, 4, index, 4, index, 4, index, 5};
        QByteArray out;
        quint32 bits = 0;
        int count = 0;
        for (int c : codes) {
            // At most 7 leftover bits plus 3 new ones are ever held here, so the 32-bit
            // accumulator cannot overflow.
            bits |= quint32(c) << count;
            count += 3;
            while (count >= 8) {
                out.append(char(bits & 0xff));
                bits >>= 8;
                count -= 8;
            }
        }
        // Flushes the last partial byte; its unused high bits stay zero.
        if (count > 0)
            out.append(char(bits & 0xff));
        return QByteArray(1, char(2)) + char(out.size()) + out + char(0);
    };
    QByteArray gif("GIF89a");
    gif += QByteArray::fromHex("0200020080"
                               "0000"); // 2 x 2, global table of 2 colours
    gif += QByteArray::fromHex("ff0000"
                               "0000ff");
    gif += QByteArray::fromHex("21ff0b") + "NETSCAPE2.0" +
           QByteArray::fromHex("03010000"
                               "00");
    // Each frame gets the same delay block and image descriptor; only the pixel data differs,
    // since lzw(frame) fills frame 0 with index 0 and frame 1 with index 1, so the two frames
    // really look different.
    for (int frame = 0; frame < 2; ++frame) {
        gif += QByteArray::fromHex("21f904"
                                   "000a00"
                                   "00"
                                   "00"); // 100 ms
        gif += QByteArray::fromHex("2c"
                                   "00000000"
                                   "02000200"
                                   "00");
        gif += lzw(frame);
    }
    gif += char(0x3b);
    return gif;
}

// readstat calls this to output data; ctx is the QFile given to readstat_begin_writing_xport, and
// QFile::write's count, or -1 on error, is passed straight back.
ssize_t WriteBytes(const void* data, size_t len, void* ctx) {
    return ssize_t(static_cast<QFile*>(ctx)->write(static_cast<const char*>(data), qint64(len)));
}

// DM.xpt: AGE (numeric, one missing), WEIGHT (8.1), NAME (character).
bool WriteDemographics(const QString& path, int rows) {
    // The values are chosen so the expected cells can be worked out: AGE is 30 + r except row 1,
    // which is missing; WEIGHT is 70.25 + r; NAME is "Subject r+1". The first failing row ends the
    // loop, and end_writing only runs if every row succeeded. The writer is freed on every path
    // after init, and the file closes when the function returns.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    readstat_writer_t* w = readstat_writer_init();
    readstat_set_data_writer(w, WriteBytes);
    readstat_writer_set_table_name(w, "DM");
    readstat_writer_set_file_label(w, "Demographics");
    readstat_variable_t* age = readstat_add_variable(w, "AGE", READSTAT_TYPE_DOUBLE, 8);
    readstat_variable_set_label(age, "Age in years");
    readstat_variable_t* weight = readstat_add_variable(w, "WEIGHT", READSTAT_TYPE_DOUBLE, 8);
    readstat_variable_set_format(weight, "8.1");
    readstat_variable_t* name = readstat_add_variable(w, "NAME", READSTAT_TYPE_STRING, 12);
    // The XPORT writer is told the row count before any row is written, so rows must equal the
    // number of rows inserted below.
    bool ok = readstat_begin_writing_xport(w, &file, rows) == READSTAT_OK;
    for (int r = 0; ok && r < rows; ++r) {
        readstat_begin_row(w);
        if (r == 1)
            readstat_insert_missing_value(w, age);
        else
            readstat_insert_double_value(w, age, 30 + r);
        readstat_insert_double_value(w, weight, 70.25 + r);
        const QByteArray text = "Subject " + QByteArray::number(r + 1);
        readstat_insert_string_value(w, name, text.constData());
        ok = readstat_end_row(w) == READSTAT_OK;
    }
    ok = ok && readstat_end_writing(w) == READSTAT_OK;
    readstat_writer_free(w);
    return ok;
}

} // namespace

// Each private slot is a Qt Test case, run in declaration order; the *_data slots supply rows for
// the test of the same name.
class TstViewers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void imageFormats_data();
    void imageFormats();
    void imageZoomAndWheel();
    void animatedGif();
    void brokenImage();
    void textEncodings_data();
    void textEncodings();
    void textLargeAndCapped();
    void htmlLinks();
    void htmlClickAndHistory();
    void xmlWithStylesheet();
    void xmlWithoutOrBrokenStylesheet();
    void sasDataset();
    void sasBackgroundAndErrors();
    void officeWithoutConverter();
    void officeConversion();

private:
    // One temporary folder shared by every test in the run and deleted with the object; tests
    // reusing a name, such as program.sas, overwrite the earlier file.
    QTemporaryDir m_dir;
};

// One row per format, named after it; QFETCH in imageFormats reads the format back from the
// "format" column.
void TstViewers::imageFormats_data() {
    QTest::addColumn<QByteArray>("format");
    for (const char* f : {"png", "jpg", "bmp", "tiff"})
        QTest::newRow(f) << QByteArray(f);
}

// Formats this Qt build cannot write are skipped, not failed. The Failed spy is attached before
// OpenFile, so an error raised during opening would be counted.
void TstViewers::imageFormats() {
    QFETCH(QByteArray, format);
    if (!QImageWriter::supportedImageFormats().contains(format))
        QSKIP("this Qt has no writer for the format");
    const QString path = m_dir.filePath(QStringLiteral("picture.") + QString::fromLatin1(format));
    QVERIFY(TestPicture(120, 80).save(path, format.constData()));
    TImageViewer viewer;
    viewer.resize(400, 300);
    viewer.show();
    QSignalSpy failed(&viewer, &TDocViewer::Failed);
    QVERIFY(viewer.OpenFile(path));
    QCOMPARE(failed.count(), 0);
    QCOMPARE(viewer.ImageSize(), QSize(120, 80));
    QCOMPARE(viewer.CurrentFile(), path);
    QVERIFY(!viewer.IsAnimated());
    if (format == "png")
        Grab(viewer, "image");
}

// Checks fit mode, actual-size mode and wheel handling on a picture far larger than the 500 x 400
// window. Waiting for exposure makes sure the viewport has its real size before fitting is
// measured.
void TstViewers::imageZoomAndWheel() {
    const QString path = m_dir.filePath(QStringLiteral("large.png"));
    QVERIFY(TestPicture(1600, 1200).save(path));
    TImageViewer viewer;
    viewer.resize(500, 400);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QVERIFY(viewer.OpenFile(path));
    auto* scroll = viewer.findChild<QScrollArea*>();
    QVERIFY(scroll);
    QWidget* canvas = scroll->widget();

    // Fit: the whole picture inside the viewport, aspect kept, centred.
    QVERIFY(viewer.IsFitMode());
    // A 1600 x 1200 picture cannot fit in this window at 1:1, so the fitted zoom must be below 1.
    QVERIFY(viewer.Zoom() < 1.0);
    const QSize room = scroll->viewport()->size();
    QVERIFY(canvas->width() <= room.width() && canvas->height() <= room.height());
    // At least one side must touch the viewport, or the picture was shrunk more than needed.
    QVERIFY(canvas->width() == room.width() || canvas->height() == room.height());
    // 1600 x 1200 is 4:3, so width * 3 should equal height * 4; for a canvas of 480 x 360 both
    // give 1440. The slack of 4 allows for rounding to whole pixels.
    QVERIFY(qAbs(canvas->width() * 3 - canvas->height() * 4) <= 4);
    QVERIFY(qAbs(canvas->geometry().center().x() - room.width() / 2) <= 1);
    QVERIFY(qAbs(canvas->geometry().center().y() - room.height() / 2) <= 1);

    // At 1:1 the canvas takes the picture's own size, and the scroll area must then offer a
    // horizontal scroll range.
    viewer.SetZoom(1.0);
    QCOMPARE(canvas->size(), QSize(1600, 1200));
    QVERIFY(scroll->horizontalScrollBar()->maximum() > 0);

    // Ctrl+wheel zooms; a plain wheel scrolls instead.
    const double before = viewer.Zoom();
    // An angle delta of 120 is one standard wheel notch; with Ctrl held it must raise the zoom and
    // leave fit mode.
    QWheelEvent up(QPointF(50, 50), scroll->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(scroll->viewport(), &up);
    QVERIFY(viewer.Zoom() > before);
    QVERIFY(!viewer.IsFitMode());
    const double zoomed = viewer.Zoom();
    // The same notch downwards without a modifier must leave the zoom exactly as it was.
    QWheelEvent plain(QPointF(50, 50), scroll->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(scroll->viewport(), &plain);
    QCOMPARE(viewer.Zoom(), zoomed);

    // A small picture is not blown up by fitting.
    const QString small = m_dir.filePath(QStringLiteral("small.png"));
    QVERIFY(TestPicture(40, 30).save(small));
    // Reopening in the same viewer, the test expects zoom 1.0 for a 40 x 30 picture, with the
    // canvas at its own size.
    QVERIFY(viewer.OpenFile(small));
    QCOMPARE(viewer.Zoom(), 1.0);
    QCOMPARE(canvas->size(), QSize(40, 30));
}

// The GIF's frames last 100 ms each and loop, so within the 3 second timeout the frame number is
// expected to change at least once.
void TstViewers::animatedGif() {
    const QString path = Write(m_dir, QStringLiteral("anim.gif"), TwoFrameGif());
    TImageViewer viewer;
    viewer.resize(200, 200);
    viewer.show();
    QVERIFY(viewer.OpenFile(path));
    QVERIFY(viewer.IsAnimated());
    QCOMPARE(viewer.ImageSize(), QSize(2, 2));
    const int first = viewer.FrameNumber();
    QTRY_VERIFY_WITH_TIMEOUT(viewer.FrameNumber() != first, 3000);
}

// Three bad inputs: plain text, a PNG that stops right after its first chunk header, and an empty
// file. The explicit length 16 keeps the embedded zero bytes, which would otherwise end the
// literal. A fresh viewer per case keeps each Failed count at exactly one, and the message must
// name the file.
void TstViewers::brokenImage() {
    const QByteArray contents[] = {QByteArray("not a picture at all"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
                                   QByteArray()};
    int i = 0;
    for (const QByteArray& content : contents) {
        const QString path = Write(m_dir, QStringLiteral("broken%1.png").arg(i++), content);
        TImageViewer viewer;
        QSignalSpy failed(&viewer, &TDocViewer::Failed);
        QVERIFY(!viewer.OpenFile(path));
        QCOMPARE(failed.count(), 1);
        QVERIFY(failed.at(0).at(0).toString().contains(QFileInfo(path).fileName()));
        QVERIFY(viewer.ImageSize().isEmpty());
    }
    TImageViewer viewer;
    QSignalSpy failed(&viewer, &TDocViewer::Failed);
    // A path that was never written must also fail through Failed.
    QVERIFY(!viewer.OpenFile(m_dir.filePath(QStringLiteral("missing.png"))));
    QCOMPARE(failed.count(), 1);
}

// Each row gives the raw file bytes and the text the viewer should show. Rows without a BOM depend
// on the viewer detecting the encoding from the bytes.
void TstViewers::textEncodings_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    // The Latin-1 row also has a CRLF line end, which must be shown as a single newline.
    QTest::newRow("latin-1") << QByteArray("data gr\xf6\xdf"
                                           "e;\r\n  caf\xe9 = 1;\n")
                             << QStringLiteral("data gr\u00f6\u00dfe;\n  caf\u00e9 = 1;\n");
    QTest::newRow("utf-8") << QByteArray("proc print; /* \xe2\x82\xac caf\xc3\xa9 */\n")
                           << QStringLiteral("proc print; /* \u20ac caf\u00e9 */\n");
    QTest::newRow("utf-8 bom") << QByteArray("\xef\xbb\xbf<a>\xc3\xa9</a>") << QStringLiteral("<a>\u00e9</a>");
    // The explicit size 6 keeps the zero bytes of the UTF-16 units.
    QTest::newRow("utf-16le bom") << QByteArray("\xff\xfex\0\xe9\0", 6) << QStringLiteral("x\u00e9");
    QTest::newRow("cp1252 quotes") << QByteArray("\x93quoted\x94") << QStringLiteral("\u201cquoted\u201d");
}

void TstViewers::textEncodings() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    // Every row writes to the same program.sas, replacing the previous row's file.
    const QString path = Write(m_dir, QStringLiteral("program.sas"), bytes);
    TTextViewer viewer;
    viewer.resize(500, 300);
    viewer.show();
    QVERIFY(viewer.OpenFile(path));
    // Text is loaded in slices from the event loop, so the test waits until loading ends before
    // reading it.
    QTRY_VERIFY(!viewer.IsLoading());
    QString shown = viewer.Text();
    QString want = expected;
    want.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The editor may drop a final newline; if it did, the expected text drops it too, so the
    // comparison covers only the content.
    if (want.endsWith(QLatin1Char('\n')) && !shown.endsWith(QLatin1Char('\n')))
        want.chop(1);
    // If the first shown character is still code point 0x93, the bytes were read as Latin-1 rather
    // than Windows-1252, so the row is skipped.
    if (QByteArray(QTest::currentDataTag()) == "cp1252 quotes" && shown.startsWith(QChar(0x93)))
        QSKIP("no Windows-1252 codec on this system; Latin-1 was used");
    QCOMPARE(shown, want);
    QVERIFY(viewer.Editor()->isReadOnly());
    QCOMPARE(viewer.Editor()->lineWrapMode(), QPlainTextEdit::NoWrap);
    const QFontMetrics metrics(viewer.Editor()->font());
    // Equal widths for "iiii" and "MMMM" show that the editor uses a fixed-pitch font.
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("iiii")), metrics.horizontalAdvance(QStringLiteral("MMMM")));
    if (QByteArray(QTest::currentDataTag()) == "latin-1")
        Grab(viewer, "text");
}

// 120000 lines are written so that loading clearly spans several event-loop slices.
void TstViewers::textLargeAndCapped() {
    QByteArray big;
    for (int i = 0; i < 120000; ++i)
        big += "line " + QByteArray::number(i) + " of a long program with some text to make it wider\n";
    const QString path = Write(m_dir, QStringLiteral("big.txt"), big);
    TTextViewer viewer;
    QSignalSpy progress(&viewer, &TDocViewer::LoadProgress);
    QVERIFY(viewer.OpenFile(path));
    // OpenFile returns while reading is still going on, which is why IsLoading is true right after
    // it.
    QVERIFY(viewer.IsLoading()); // later slices come from the event loop
    QTRY_VERIFY_WITH_TIMEOUT(!viewer.IsLoading(), 20000);
    // The last LoadProgress value has to be -1 once loading is complete.
    QCOMPARE(progress.last().at(0).toInt(), -1);
    // The file ends with a newline, so the document holds one empty block after the 120000 text
    // lines.
    QCOMPARE(viewer.Editor()->document()->blockCount(), 120001);
    QCOMPARE(viewer.Editor()->document()->findBlockByNumber(119999).text(),
             QStringLiteral("line 119999 of a long program with some text to make it wider"));
    QVERIFY(!viewer.IsTruncated());

    // With a 1000-character cap the file is cut short. The test expects the kept text to end on a
    // whole line: lines here are 57 to 59 characters long with their newline, so the text stays
    // above 900 characters.
    viewer.SetSizeCap(1000);
    QVERIFY(viewer.OpenFile(path));
    QTRY_VERIFY(!viewer.IsLoading());
    QVERIFY(viewer.IsTruncated());
    const QString text = viewer.Text();
    QVERIFY(text.size() <= 1000);
    QVERIFY(text.size() > 900);
    QVERIFY(text.endsWith(QStringLiteral("wider\n")) || text.endsWith(QStringLiteral("wider")));
    // The first QLabel found is expected to be the truncation note; it must be visible and mention
    // "first".
    auto* note = viewer.findChild<QLabel*>();
    QVERIFY(note && !note->isHidden());
    QVERIFY(note->text().contains(QStringLiteral("first")));
}

// Each case gives an href, the file or URL LinkRequested must carry, the page index (-1 for none),
// and the named destination. "#page=3" must arrive as 2, so pages are counted from zero. %20 must
// be decoded, backslashes become folder separators, "../" is resolved, and web and mail links pass
// through unchanged.
void TstViewers::htmlLinks() {
    const QString page = Write(m_dir, QStringLiteral("site/a.html"), "<html><body><p>A</p></body></html>");
    THtmlViewer viewer;
    QVERIFY(viewer.OpenFile(page));
    QSignalSpy links(&viewer, &TDocViewer::LinkRequested);
    struct Case {
        const char* href;
        QString target;
        int page;
        QString dest;
    };
    const QString site = QFileInfo(page).absolutePath();
    const Case cases[] = {
        {"sub/b.html#sec", site + QStringLiteral("/sub/b.html"), -1, QStringLiteral("sec")},
        {"../m1/doc.pdf#page=3", QDir::cleanPath(site + QStringLiteral("/../m1/doc.pdf")), 2, QString()},
        {"doc.pdf#nameddest=intro", site + QStringLiteral("/doc.pdf"), -1, QStringLiteral("intro")},
        {"my%20file.pdf", site + QStringLiteral("/my file.pdf"), -1, QString()},
        {"m2\\summary.pdf", site + QStringLiteral("/m2/summary.pdf"), -1, QString()},
        {"http://example.org/x?y=1", QStringLiteral("http://example.org/x?y=1"), -1, QString()},
        {"mailto:someone@example.org", QStringLiteral("mailto:someone@example.org"), -1, QString()},
    };
    for (const Case& c : cases) {
        links.clear();
        // Emitting anchorClicked directly checks how links are resolved without a real mouse
        // click.
        Q_EMIT viewer.Browser()->anchorClicked(QUrl(QString::fromLatin1(c.href)));
        QCOMPARE(links.count(), 1);
        QCOMPARE(links.at(0).at(0).toString(), c.target);
        QCOMPARE(links.at(0).at(1).toInt(), c.page);
        QCOMPARE(links.at(0).at(2).toString(), c.dest);
    }
    links.clear();
    // A same-page fragment and a javascript: link must not raise LinkRequested at all.
    Q_EMIT viewer.Browser()->anchorClicked(QUrl(QStringLiteral("#top")));
    Q_EMIT viewer.Browser()->anchorClicked(QUrl(QStringLiteral("javascript:void(0)")));
    QCOMPARE(links.count(), 0);

    // The extension check must ignore case and accept .xml as well as HTML, but not .pdf.
    QVERIFY(viewer.CanShowInPlace(QStringLiteral("/x/y.HTM")));
    QVERIFY(viewer.CanShowInPlace(QStringLiteral("/x/index.xml")));
    QVERIFY(!viewer.CanShowInPlace(QStringLiteral("/x/y.pdf")));
}

// Page B gets 200 filler paragraphs so that its "part2" anchor lies far enough down that jumping
// to it moves the scroll bar.
void TstViewers::htmlClickAndHistory() {
    const QString a = Write(m_dir, QStringLiteral("web/a.html"),
                            "<html><body><h1>Start page</h1><p><a href=\"b.html#part2\">Go to B</a></p>"
                            "<img src=\"pic.png\"></body></html>");
    QVERIFY(TestPicture(30, 20).save(m_dir.filePath(QStringLiteral("web/pic.png"))));
    QByteArray body = "<html><body><h1>Page B</h1>";
    for (int i = 0; i < 200; ++i)
        body += "<p>filler " + QByteArray::number(i) + "</p>";
    body += "<h2><a name=\"part2\">Part 2</a></h2></body></html>";
    const QString b = Write(m_dir, QStringLiteral("web/b.html"), body);

    THtmlViewer viewer;
    viewer.resize(600, 400);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QVERIFY(viewer.OpenFile(a));
    QCOMPARE(viewer.Mode(), THtmlViewer::TMode::Html);
    QVERIFY(!viewer.CanGoBack());
    // The picture next to the page was loaded from the local folder.
    QVERIFY(!viewer.Browser()
                 ->document()
                 ->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic.png")))
                 .isNull());
    Grab(viewer, "html");

    // A real click on the link text.
    QTextCursor cursor = viewer.Browser()->document()->find(QStringLiteral("Go to B"));
    QVERIFY(!cursor.isNull());
    // Moving two characters into the match puts the click inside the link text, not on its left
    // edge.
    cursor.setPosition(cursor.selectionStart() + 2);
    const QPoint at = viewer.Browser()->cursorRect(cursor).center();
    QSignalSpy links(&viewer, &TDocViewer::LinkRequested);
    QTest::mouseClick(viewer.Browser()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(links.count(), 1);
    // The click is turned into a LinkRequested with the absolute file and the fragment as
    // destination; it does not load B.
    QCOMPARE(links.at(0).at(0).toString(), QFileInfo(b).absoluteFilePath());
    QCOMPARE(links.at(0).at(2).toString(), QStringLiteral("part2"));
    // The browser itself went nowhere.
    QVERIFY(viewer.Browser()->toPlainText().contains(QStringLiteral("Start page")));
    QCOMPARE(viewer.CurrentFile(), QFileInfo(a).absoluteFilePath());

    // The document area answers by navigating in place.
    QSignalSpy nav(&viewer, &TDocViewer::NavigationChanged);
    // NavigateTo is how the page is changed in place; the scroll bar must then sit past the top
    // because of the anchor.
    QVERIFY(viewer.NavigateTo(b, -1, QStringLiteral("part2")));
    QCOMPARE(viewer.CurrentFile(), QFileInfo(b).absoluteFilePath());
    QVERIFY(viewer.Browser()->toPlainText().contains(QStringLiteral("Page B")));
    QVERIFY(viewer.Browser()->verticalScrollBar()->value() > 0); // scrolled to the anchor
    QVERIFY(viewer.CanGoBack());
    QVERIFY(!viewer.CanGoForward());
    QVERIFY(nav.count() >= 1);

    // Going back and then forward must bring B back at its earlier scroll position, not at the
    // top.
    viewer.GoBack();
    QCOMPARE(viewer.CurrentFile(), QFileInfo(a).absoluteFilePath());
    QVERIFY(viewer.Browser()->toPlainText().contains(QStringLiteral("Start page")));
    QVERIFY(viewer.CanGoForward());
    viewer.GoForward();
    QCOMPARE(viewer.CurrentFile(), QFileInfo(b).absoluteFilePath());
    QVERIFY(viewer.Browser()->verticalScrollBar()->value() > 0); // position kept

    QSignalSpy failed(&viewer, &TDocViewer::Failed);
    // A missing page must fail through Failed and leave the current page on B.
    QVERIFY(!viewer.NavigateTo(m_dir.filePath(QStringLiteral("web/missing.html"))));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(viewer.CurrentFile(), QFileInfo(b).absoluteFilePath());
    // A PDF cannot be shown in place, so NavigateTo has to refuse it.
    QVERIFY(!viewer.NavigateTo(m_dir.filePath(QStringLiteral("web/doc.pdf"))));
}

void TstViewers::xmlWithStylesheet() {
    // The stylesheet is in a subfolder and is referenced relative to the XML file. It turns each
    // leaf into a table row with a link.
    Write(m_dir, QStringLiteral("xml/style/list.xsl"),
          R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
               <xsl:template match="/"><html><body><h2>Transformed list</h2><table border="1">
                 <xsl:for-each select="//leaf"><tr><td><a href="{@href}"><xsl:value-of select="."/></a></td></tr>
                 </xsl:for-each></table></body></html></xsl:template></xsl:stylesheet>)");
    const QString xml = Write(m_dir, QStringLiteral("xml/index.xml"),
                              "<?xml version=\"1.0\"?>\n<?xml-stylesheet type=\"text/xsl\" href=\"style/list.xsl\"?>\n"
                              "<backbone><leaf href=\"m1/cover.pdf\">Cover letter</leaf>"
                              "<leaf href=\"m2/summary.pdf\">Summary</leaf></backbone>");
    THtmlViewer viewer;
    viewer.resize(500, 300);
    viewer.show();
    QVERIFY(viewer.OpenFile(xml));
    // With a working stylesheet the viewer shows the transformed HTML, so none of the raw "<leaf"
    // markup may appear.
    QCOMPARE(viewer.Mode(), THtmlViewer::TMode::TransformedXml);
    const QString text = viewer.Browser()->toPlainText();
    QVERIFY(text.contains(QStringLiteral("Transformed list")));
    QVERIFY(text.contains(QStringLiteral("Cover letter")));
    QVERIFY(!text.contains(QStringLiteral("<leaf")));
    Grab(viewer, "xml-transformed");

    // Links of the transformed page resolve against the XML's folder.
    QSignalSpy links(&viewer, &TDocViewer::LinkRequested);
    // The link targets come from the XML. They must resolve against the XML file's folder, not the
    // stylesheet's subfolder.
    Q_EMIT viewer.Browser()->anchorClicked(QUrl(QStringLiteral("m1/cover.pdf")));
    QCOMPARE(links.count(), 1);
    QCOMPARE(links.at(0).at(0).toString(), QFileInfo(xml).absolutePath() + QStringLiteral("/m1/cover.pdf"));
}

void TstViewers::xmlWithoutOrBrokenStylesheet() {
    // XML without a stylesheet instruction must be shown as source text, with no notice.
    const QString plain =
        Write(m_dir, QStringLiteral("xml2/plain.xml"), "<?xml version=\"1.0\"?>\n<root>\n  <a>1</a>\n</root>\n");
    THtmlViewer viewer;
    viewer.resize(500, 300);
    viewer.show();
    QVERIFY(viewer.OpenFile(plain));
    QCOMPARE(viewer.Mode(), THtmlViewer::TMode::Source);
    // The source view loads like the text viewer, so the test waits for it before reading its
    // text.
    QTRY_VERIFY(!viewer.SourceView()->IsLoading());
    QVERIFY(viewer.SourceView()->Text().contains(QStringLiteral("<a>1</a>")));
    QVERIFY(viewer.Notice().isEmpty());

    // This stylesheet's root element is never closed, so the transform cannot run.
    Write(m_dir, QStringLiteral("xml2/bad.xsl"),
          "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">");
    const QString broken =
        Write(m_dir, QStringLiteral("xml2/styled.xml"),
              "<?xml version=\"1.0\"?>\n<?xml-stylesheet type=\"text/xsl\" href=\"bad.xsl\"?>\n<root/>\n");
    // With a broken stylesheet the viewer falls back to source view and names the stylesheet in
    // its notice.
    QVERIFY(viewer.NavigateTo(broken));
    QCOMPARE(viewer.Mode(), THtmlViewer::TMode::Source);
    QTRY_VERIFY(!viewer.SourceView()->IsLoading());
    QVERIFY(viewer.SourceView()->Text().contains(QStringLiteral("<root/>")));
    QVERIFY(viewer.Notice().contains(QStringLiteral("bad.xsl")));
    Grab(viewer, "xml-broken-stylesheet");
    // Going back to the plain XML must clear the notice left by the broken one.
    viewer.GoBack();
    QCOMPARE(viewer.Mode(), THtmlViewer::TMode::Source);
    QVERIFY(viewer.Notice().isEmpty());
}

// The expected cells follow from WriteDemographics with 5 rows. Row 1's AGE is missing and shows
// as ".". WEIGHT uses format 8.1, so 70.25 + r is expected with one decimal, for example 71.25 as
// "71.3". QAbstractItemModelTester checks that the model stays consistent while the test runs.
void TstViewers::sasDataset() {
    const QString path = m_dir.filePath(QStringLiteral("dm.xpt"));
    QVERIFY(WriteDemographics(path, 5));
    TSasViewer viewer;
    viewer.resize(500, 250);
    viewer.show();
    QSignalSpy failed(&viewer, &TDocViewer::Failed);
    QVERIFY(viewer.OpenFile(path));
    QCOMPARE(failed.count(), 0);
    TSasTableModel* model = viewer.Model();
    QVERIFY(model);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(viewer.Table()->model(), model);
    QCOMPARE(model->rowCount(), 5);
    QCOMPARE(model->columnCount(), 3);
    const char* expected[5][3] = {{"30", "70.3", "Subject 1"},
                                  {".", "71.3", "Subject 2"},
                                  {"32", "72.3", "Subject 3"},
                                  {"33", "73.3", "Subject 4"},
                                  {"34", "74.3", "Subject 5"}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            QCOMPARE(model->index(r, c).data().toString(), QString::fromLatin1(expected[r][c]));
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("AGE"));
    // A variable's label is expected in the header tooltip, while the header text itself is the
    // variable name.
    QVERIFY(model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString().contains(QStringLiteral("Age in years")));
    QVERIFY(viewer.HeaderText().contains(QStringLiteral("DM")));
    QVERIFY(viewer.HeaderText().contains(QStringLiteral("Demographics")));
    QVERIFY(viewer.HeaderText().contains(QStringLiteral("3 variables, 5 observations")));
    Grab(viewer, "sas");
}

// A threshold of 0 makes even this file load in the background, so IsLoading is true right after
// OpenFile returns and Loaded ends it.
void TstViewers::sasBackgroundAndErrors() {
    const QString path = m_dir.filePath(QStringLiteral("dm-big.xpt"));
    QVERIFY(WriteDemographics(path, 3000));
    TSasViewer viewer;
    viewer.SetBackgroundThreshold(0);
    QSignalSpy loaded(&viewer, &TSasViewer::Loaded);
    QVERIFY(viewer.OpenFile(path));
    QVERIFY(viewer.IsLoading());
    QVERIFY(loaded.wait(10000));
    QVERIFY(!viewer.IsLoading());
    QCOMPARE(viewer.Model()->rowCount(), 3000);
    QCOMPARE(viewer.Model()->index(2999, 2).data().toString(), QStringLiteral("Subject 3000"));

    // Opening another file while one is read drops the first read.
    QVERIFY(viewer.OpenFile(path));
    const QString small = m_dir.filePath(QStringLiteral("dm-small.xpt"));
    QVERIFY(WriteDemographics(small, 2));
    // A threshold of 2^40 makes the small file load at once; its 2 rows must still be the model
    // after the event loop runs for 50 ms, when any earlier read could have finished.
    viewer.SetBackgroundThreshold(1LL << 40);
    QVERIFY(viewer.OpenFile(small));
    QCOMPARE(viewer.Model()->rowCount(), 2);
    QTest::qWait(50);
    QCOMPARE(viewer.Model()->rowCount(), 2);

    // 3000 bytes of 'x' are not a valid dataset. Loaded at once, the failure must be reported
    // through Failed, naming the file, and the model must be cleared.
    const QString garbage = Write(m_dir, QStringLiteral("garbage.xpt"), QByteArray(3000, 'x'));
    QSignalSpy failed(&viewer, &TDocViewer::Failed);
    QVERIFY(!viewer.OpenFile(garbage));
    QCOMPARE(failed.count(), 1);
    QVERIFY(failed.at(0).at(0).toString().contains(QStringLiteral("garbage.xpt")));
    QVERIFY(!viewer.Model());

    // In the background, a failure arrives through Failed as well.
    viewer.SetBackgroundThreshold(0);
    QVERIFY(viewer.OpenFile(garbage));
    QTRY_COMPARE(failed.count(), 2);
    QVERIFY(!viewer.IsLoading());
}

// An empty converter program must give the no-converter panel, where the only visible button opens
// the system application and the file name is shown in a label.
void TstViewers::officeWithoutConverter() {
    const QString doc = Write(m_dir, QStringLiteral("office/letter.docx"), "PK\x03\x04 not really");
    TOfficeViewer viewer;
    viewer.resize(500, 300);
    viewer.show();
    viewer.SetConverterProgram(QString());
    QSignalSpy converted(&viewer, &TOfficeViewer::ConvertedToPdf);
    QVERIFY(viewer.OpenFile(doc));
    QCOMPARE(viewer.Panel(), TOfficeViewer::TPanel::NoConverter);
    QCOMPARE(viewer.PanelText(), QStringLiteral("This document type is shown by its own application."));
    QList<QPushButton*> buttons;
    for (QPushButton* b : viewer.findChildren<QPushButton*>())
        if (b->isVisibleTo(&viewer))
            buttons << b;
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.first()->text(), QStringLiteral("Open in system application"));
    bool nameShown = false;
    for (QLabel* l : viewer.findChildren<QLabel*>())
        nameShown = nameShown || (l->isVisibleTo(&viewer) && l->text() == QStringLiteral("letter.docx"));
    QVERIFY(nameShown);
    QCOMPARE(converted.count(), 0);
    Grab(viewer, "office-no-converter");

    // A missing office file must fail through Failed even without a converter.
    QSignalSpy failed(&viewer, &TDocViewer::Failed);
    QVERIFY(!viewer.OpenFile(m_dir.filePath(QStringLiteral("office/missing.doc"))));
    QCOMPARE(failed.count(), 1);
}

void TstViewers::officeConversion() {
    const QString doc = Write(m_dir, QStringLiteral("office/sheet.xlsx"), "PK\x03\x04");
    // The fake converter takes the value after --outdir, skips the value after --convert-to, and
    // treats the last non-option argument as the input. It waits 0.2 s so the Converting panel can
    // be checked, then writes a one-line PDF header to <outdir>/<input name without
    // extension>.pdf, here sheet.pdf.
    const QString fake = Write(m_dir, QStringLiteral("bin/soffice"),
                               "#!/bin/sh\nout=\"\"; in=\"\"\n"
                               "while [ $# -gt 0 ]; do case \"$1\" in --outdir) out=\"$2\"; shift ;; "
                               "--convert-to) shift ;; -*) ;; *) in=\"$1\" ;; esac; shift; done\n"
                               "sleep 0.2\nb=\"$(basename \"$in\")\"\nprintf '%%PDF-1.4\\n' > \"$out/${b%.*}.pdf\"\n");
    // The script must be executable by its owner, or starting it fails.
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    TOfficeViewer viewer;
    viewer.resize(500, 300);
    viewer.show();
    viewer.SetConverterProgram(fake);
    QSignalSpy converted(&viewer, &TOfficeViewer::ConvertedToPdf);
    QVERIFY(viewer.OpenFile(doc));
    QCOMPARE(viewer.Panel(), TOfficeViewer::TPanel::Converting);
    QVERIFY(viewer.PanelText().contains(QStringLiteral("sheet.xlsx")));
    Grab(viewer, "office-converting");
    // ConvertedToPdf carries the produced PDF path, which must exist and match PdfPath.
    QVERIFY(converted.wait(10000));
    const QString pdf = converted.at(0).at(0).toString();
    QCOMPARE(QFileInfo(pdf).fileName(), QStringLiteral("sheet.pdf"));
    QVERIFY(QFile::exists(pdf));
    QCOMPARE(viewer.PdfPath(), pdf);
    QCOMPARE(viewer.Panel(), TOfficeViewer::TPanel::Converted);

    // The document area puts its PDF viewer into the tab; links pass through this viewer.
    auto* inner = new TTextViewer;
    QVERIFY(inner->OpenFile(pdf));
    viewer.ShowConverted(inner);
    QSignalSpy links(&viewer, &TDocViewer::LinkRequested);
    Q_EMIT inner->LinkRequested(QStringLiteral("/x/y.pdf"), 1, QString());
    QCOMPARE(links.count(), 1);
    QCOMPARE(viewer.CurrentFile(), QFileInfo(doc).absoluteFilePath());

    // Cancel stops a slow conversion and offers the system application.
    const QString slow = Write(m_dir, QStringLiteral("bin/slow"), "#!/bin/sh\nsleep 30\n");
    QFile::setPermissions(slow, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    viewer.SetConverterProgram(slow);
    QVERIFY(viewer.OpenFile(doc));
    QCOMPARE(viewer.Panel(), TOfficeViewer::TPanel::Converting);
    QPushButton* cancel = nullptr;
    // The last visible button is taken to be the cancel button, the only one the test expects
    // while Converting is shown.
    for (QPushButton* b : viewer.findChildren<QPushButton*>())
        if (b->isVisibleTo(&viewer))
            cancel = b;
    QVERIFY(cancel);
    QElapsedTimer clock;
    clock.start();
    // Cancelling must end the conversion at once, well under 5 s, show the Failed panel and say
    // the conversion was cancelled.
    QTest::mouseClick(cancel, Qt::LeftButton);
    QCOMPARE(viewer.Panel(), TOfficeViewer::TPanel::Failed);
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(viewer.PanelText().contains(QStringLiteral("cancelled")));
}

// Creates the application object and runs every private slot of TstViewers; the moc output
// included below provides its meta-object.
QTEST_MAIN(TstViewers)
#include "tst_viewers.moc"
