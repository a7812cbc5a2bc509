// Background rendering and searching of a PDF: results come back on the owner's thread, in
// order of request, and nothing of a replaced document arrives afterwards.

#include "../fixtures/pdf/minipdf.h"
#include "docs/pdfjobs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <ostream>

// Readable QString values in failure messages.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Pumps events in slices of up to 20 ms so signals queued from worker threads are delivered; the
// final call reports the state at the deadline.
bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class PdfJobs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // A 40-page generated document: page 7 gets the marker in lower case and page 31
        // capitalised, for the case tests.
        MiniPdf::TDocument doc = MiniPdf::TDocument::Numbered(40, "Jobs");
        doc.pages[7].lines << "unique marker";
        doc.pages[31].lines << "Unique Marker";
        ASSERT_TRUE(doc.Write(m_dir.filePath("jobs.pdf")));
        m_doc = TPdfDocument::Load(m_dir.filePath("jobs.pdf"), nullptr);
        ASSERT_TRUE(m_doc);
    }
    QTemporaryDir m_dir;
    std::shared_ptr<TPdfDocument> m_doc;
};

} // namespace

TEST_F(PdfJobs, RendersRequestedTilesInOrder) {
    TPdfJobs jobs;
    jobs.SetDocument(m_doc);
    std::vector<TPdfTileKey> got;
    std::vector<QImage> images;
    QObject::connect(&jobs, &TPdfJobs::TileReady, [&](const TPdfTileKey& key, const QImage& image) {
        // Results must arrive on the main thread, not on the thread that rendered them.
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        got.push_back(key);
        images.push_back(image);
    });
    // Page 3 whole at 72 dpi, then the top left quarter of page 0 at 144 dpi.
    const TPdfTileKey whole{3, 7200, QRect(0, 0, 612, 792)};
    // Both tiles cover the same 612 x 792 pixel rectangle, so at double resolution the second
    // shows only the top left quarter of page 0.
    const TPdfTileKey part{0, 14400, QRect(0, 0, 612, 792)};
    jobs.RequestTiles({whole, part});
    // Waiting for IsRendering to drop as well makes sure no further tile is still coming.
    ASSERT_TRUE(WaitFor([&] { return got.size() == 2 && !jobs.IsRendering(); }));
    EXPECT_EQ(got[0], whole);
    EXPECT_EQ(got[1], part);
    EXPECT_EQ(images[0].size(), QSize(612, 792));
    EXPECT_EQ(images[1].size(), QSize(612, 792));
    // The text sits in the top left, so the zoomed quarter holds more ink than the whole page.
    auto ink = [](const QImage& img) {
        int dark = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                dark += qGray(img.pixel(x, y)) < 128;
        return dark;
    };
    EXPECT_GT(ink(images[0]), 50);
    // The zoomed text is drawn larger, so the quarter must hold more than twice the dark pixels of
    // the whole page.
    EXPECT_GT(ink(images[1]), 2 * ink(images[0]));
}

TEST_F(PdfJobs, NewRequestsReplaceWaitingOnes) {
    TPdfJobs jobs;
    jobs.SetDocument(m_doc);
    std::vector<int> pages;
    QObject::connect(&jobs, &TPdfJobs::TileReady,
                     [&](const TPdfTileKey& key, const QImage&) { pages.push_back(key.Page); });
    std::vector<TPdfTileKey> first;
    for (int p = 0; p < 20; ++p)
        first.push_back({p, 7200, QRect(0, 0, 612, 792)});
    // Twenty tiles are queued and then replaced at once, before any event is processed.
    jobs.RequestTiles(first);
    // Scrolled elsewhere before the first tile came back: only the new pages are still wanted.
    jobs.RequestTiles({{30, 7200, QRect(0, 0, 612, 792)}, {31, 7200, QRect(0, 0, 612, 792)}});
    ASSERT_TRUE(WaitFor([&] { return !jobs.IsRendering(); }));
    // The last two tiles must be pages 30 and 31; at most one earlier tile, the one already
    // rendering, may arrive first.
    ASSERT_GE(pages.size(), 2u);
    ASSERT_LE(pages.size(), 3u); // the tile already running may finish
    EXPECT_EQ(pages[pages.size() - 2], 30);
    EXPECT_EQ(pages.back(), 31);
}

TEST_F(PdfJobs, SearchesEveryPageOnceFromTheStartPage) {
    TPdfJobs jobs;
    jobs.SetDocument(m_doc);
    std::vector<int> order;
    std::map<int, int> hits;
    bool finished = false;
    QObject::connect(&jobs, &TPdfJobs::FoundOnPage, [&](int page, const QList<QRectF>& rects) {
        order.push_back(page);
        if (!rects.isEmpty())
            hits[page] = int(rects.size());
    });
    QObject::connect(&jobs, &TPdfJobs::FindFinished, [&] { finished = true; });
    // Starting at page 20, the search wraps: pages 20 to 39, then 0 to 19, each reported once,
    // with an empty list where nothing matched.
    jobs.StartFind("unique marker", false, 20);
    ASSERT_TRUE(WaitFor([&] { return finished; }));
    ASSERT_EQ(order.size(), 40u);
    EXPECT_EQ(order.front(), 20);
    EXPECT_EQ(order[19], 39);
    EXPECT_EQ(order[20], 0);
    // This search matches both spellings, so pages 7 and 31 each report one hit.
    EXPECT_EQ(hits, (std::map<int, int>{{7, 1}, {31, 1}}));
    EXPECT_FALSE(jobs.IsFinding());

    hits.clear();
    finished = false;
    // With the flag true only the capitalised marker on page 31 matches.
    jobs.StartFind("Unique Marker", true, 0);
    ASSERT_TRUE(WaitFor([&] { return finished; }));
    EXPECT_EQ(hits, (std::map<int, int>{{31, 1}}));
}

TEST_F(PdfJobs, ReplacedDocumentReportsNothingMore) {
    TPdfJobs jobs;
    jobs.SetDocument(m_doc);
    int tiles = 0;
    int pagesFound = 0;
    bool finished = false;
    QObject::connect(&jobs, &TPdfJobs::TileReady, [&](const TPdfTileKey&, const QImage&) { ++tiles; });
    QObject::connect(&jobs, &TPdfJobs::FoundOnPage, [&](int, const QList<QRectF>&) { ++pagesFound; });
    QObject::connect(&jobs, &TPdfJobs::FindFinished, [&] { finished = true; });
    // A large tile and a search are queued, then the document is dropped before any event runs;
    // WaitForIdle lets the workers stop and processEvents delivers anything queued, and none of it
    // may arrive.
    jobs.RequestTiles({{0, 30000, QRect(0, 0, 2550, 3300)}});
    jobs.StartFind("marker", false, 0);
    jobs.SetDocument(nullptr);
    jobs.WaitForIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(tiles, 0);
    EXPECT_EQ(pagesFound, 0);
    EXPECT_FALSE(finished);
    EXPECT_FALSE(jobs.IsFinding());
}

TEST(PdfDocument, LoadErrors) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A null byte array means no file is written, giving Missing; an empty file, plain text and a
    // PDF cut to 150 bytes give Broken.
    const struct {
        const char* name;
        QByteArray bytes;
        TPdfDocument::TLoadError error;
    } cases[] = {
        {"missing.pdf", QByteArray(), TPdfDocument::TLoadError::Missing},
        {"empty.pdf", QByteArray(""), TPdfDocument::TLoadError::Broken},
        {"text.pdf", QByteArray("just some text\n"), TPdfDocument::TLoadError::Broken},
        {"cut.pdf", MiniPdf::TDocument::Numbered(3, "Cut").Build().left(150), TPdfDocument::TLoadError::Broken},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.name);
        // QByteArray("") is empty but not null, so empty.pdf is still written as a zero-byte file.
        if (!c.bytes.isNull()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        TPdfDocument::TLoadError error = TPdfDocument::TLoadError::None;
        EXPECT_FALSE(TPdfDocument::Load(path, &error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
    // A folder is not a document either.
    TPdfDocument::TLoadError error = TPdfDocument::TLoadError::None;
    // A folder path reports Missing, not Broken.
    EXPECT_FALSE(TPdfDocument::Load(dir.path(), &error));
    EXPECT_EQ(error, TPdfDocument::TLoadError::Missing);

    std::vector<int> progress;
    ASSERT_TRUE(MiniPdf::TDocument::Numbered(25, "Ok").Write(dir.filePath("ok.pdf")));
    // The progress callback must start at 0, end at 100 and never go down.
    const auto doc = TPdfDocument::Load(dir.filePath("ok.pdf"), &error, [&](int p) { progress.push_back(p); });
    ASSERT_TRUE(doc);
    EXPECT_EQ(error, TPdfDocument::TLoadError::None);
    EXPECT_EQ(doc->PageCount(), 25);
    EXPECT_EQ(doc->PageSizes().front(), QSizeF(612, 792));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}
