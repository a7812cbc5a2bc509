// Link targets inside PDFs: file names and URIs resolved against the PDF's folder, and
// the links poppler reads from a written file.

#include "../fixtures/pdf/minipdf.h"
#include "docs/pdfdocument.h"
#include "docs/pdflinks.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

// Readable QString values in failure messages.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Converts a UTF-8 literal so every table row can hold plain C strings; an empty literal gives an
// empty QString, which is what the empty-input rows compare against.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

using TKind = TPdfLinkTarget::TKind;

} // namespace

// Every spec is resolved against /sub/0001/m2/first.pdf, so /sub/0001/m2 is the base:
// "../../0000/m1/eu/cover.pdf" climbs two levels to /sub and descends again, backslashes count as
// separators, "." parts vanish, absolute specs pass unchanged, surrounding spaces are trimmed and
// an empty spec stays empty.
TEST(PdfLinks, FileSpecsAreResolvedAgainstTheFolderOfThePdf) {
    const struct {
        const char* spec;
        const char* expected;
    } cases[] = {
        {"second.pdf", "/sub/0001/m2/second.pdf"},
        {"../../0000/m1/eu/cover.pdf", "/sub/0000/m1/eu/cover.pdf"},
        {"./docs/./a.pdf", "/sub/0001/m2/docs/a.pdf"},
        {"..\\m5\\study.pdf", "/sub/0001/m5/study.pdf"}, // written by a Windows tool
        {"/elsewhere/x.pdf", "/elsewhere/x.pdf"},
        {"  spaced name.pdf ", "/sub/0001/m2/spaced name.pdf"},
        {"", ""},
    };
    // The spec is streamed after the check so a failing row names itself.
    for (const auto& c : cases)
        EXPECT_EQ(ResolvePdfFileSpec(S(c.spec), S("/sub/0001/m2/first.pdf")), S(c.expected)) << c.spec;
}

// Fragment page numbers are one-based and come back zero-based, so #page=4 gives Page 3 and
// #page=0 gives -1, the value for no page; a bare fragment after a file is a named destination,
// percent escapes are decoded, the file scheme matches in any case, a fragment alone is Internal,
// other schemes stay Url with the text untouched, and empty or "#" alone gives None.
TEST(PdfLinks, UrisBecomeLocalFilesOrStayUrls) {
    const struct {
        const char* uri;
        TKind kind;
        const char* target;
        int page;
        const char* destination;
    } cases[] = {
        {"other.pdf", TKind::File, "/d/m2/other.pdf", -1, ""},
        {"../m3/third%20file.pdf", TKind::File, "/d/m3/third file.pdf", -1, ""},
        {"other.pdf#page=4", TKind::File, "/d/m2/other.pdf", 3, ""},
        {"other.pdf#nameddest=summary", TKind::File, "/d/m2/other.pdf", -1, "summary"},
        {"other.pdf#page=2&zoom=100", TKind::File, "/d/m2/other.pdf", 1, ""},
        {"other.pdf#summary", TKind::File, "/d/m2/other.pdf", -1, "summary"},
        {"other.pdf#page=0", TKind::File, "/d/m2/other.pdf", -1, ""},
        {"file:///data/x.pdf", TKind::File, "/data/x.pdf", -1, ""},
        {"file:sibling.pdf", TKind::File, "/d/m2/sibling.pdf", -1, ""},
        {"FILE:///data/My%20Doc.PDF#page=3", TKind::File, "/data/My Doc.PDF", 2, ""},
        {"docs\\a.pdf", TKind::File, "/d/m2/docs/a.pdf", -1, ""},
        {"#page=5", TKind::Internal, "", 4, ""},
        {"http://example.org/x.pdf", TKind::Url, "http://example.org/x.pdf", -1, ""},
        {"HTTPS://example.org/a?b=1#c", TKind::Url, "HTTPS://example.org/a?b=1#c", -1, ""},
        {"mailto:someone@example.org", TKind::Url, "mailto:someone@example.org", -1, ""},
        {"", TKind::None, "", -1, ""},
        {"#", TKind::None, "", -1, ""},
    };
    for (const auto& c : cases) {
        // All rows resolve against a document in /d/m2, so relative targets land under /d/m2.
        const TPdfLinkTarget t = ResolvePdfUri(S(c.uri), S("/d/m2/first.pdf"));
        EXPECT_EQ(t.Kind, c.kind) << c.uri;
        EXPECT_EQ(t.Target, S(c.target)) << c.uri;
        EXPECT_EQ(t.Page, c.page) << c.uri;
        EXPECT_EQ(t.NamedDestination, S(c.destination)) << c.uri;
    }
}

TEST(PdfLinks, LinksOfAWrittenPdf) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("m2/first.pdf");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("m2")));
    // The links go on page index 1, so page 0 carries none.
    MiniPdf::TDocument doc = MiniPdf::TDocument::Numbered(3, "Links", 6);
    // The GoToR page 3 is expected back as Page 3 unchanged, unlike a one-based #page= fragment;
    // the last entry is a raw action dictionary rather than a helper.
    doc.pages[1].links = {{MiniPdf::LineRect(0), MiniPdf::GoToR("../m5/second.pdf", 3)},
                          {MiniPdf::LineRect(1), MiniPdf::GoToRNamed("second.pdf", "results")},
                          {MiniPdf::LineRect(2), MiniPdf::GoTo(2, 396)},
                          {MiniPdf::LineRect(3), MiniPdf::Launch("..\\\\data\\\\table.xpt")},
                          {MiniPdf::LineRect(4), MiniPdf::Uri("mailto:qa@example.org")},
                          {MiniPdf::LineRect(5), "<< /S /JavaScript /JS (app.alert(1)) >>"}};
    ASSERT_TRUE(doc.Write(path));

    TPdfDocument::TLoadError error;
    const std::shared_ptr<TPdfDocument> pdf = TPdfDocument::Load(path, &error);
    ASSERT_TRUE(pdf);
    // A page without annotations gives an empty list, not an error.
    EXPECT_TRUE(pdf->Links(0).empty());
    const std::vector<TPdfLinkArea> links = pdf->Links(1);
    // The script link leads nowhere and is left out.
    ASSERT_EQ(links.size(), 5u);
    // Resolved targets are compared in cleaned form, so the expected prefix goes through cleanPath
    // too.
    const QString root = QDir::cleanPath(dir.path());

    EXPECT_EQ(links[0].Target.Kind, TKind::File);
    // From m2, "../m5" reaches a sibling folder under the root.
    EXPECT_EQ(links[0].Target.Target, root + "/m5/second.pdf");
    EXPECT_EQ(links[0].Target.Page, 3);
    EXPECT_EQ(links[1].Target.Target, root + "/m2/second.pdf");
    EXPECT_EQ(links[1].Target.Page, -1);
    EXPECT_EQ(links[1].Target.NamedDestination, "results");
    EXPECT_EQ(links[2].Target.Kind, TKind::Internal);
    EXPECT_EQ(links[2].Target.Page, 2);
    // Top is checked as a fraction near 0.5, not as the raw value handed to GoTo.
    EXPECT_NEAR(links[2].Target.Top, 0.5, 0.01);
    // The Launch path's backslashes become forward slashes, and ".." leaves m2 for the root.
    EXPECT_EQ(links[3].Target.Target, root + "/data/table.xpt");
    EXPECT_EQ(links[4].Target.Kind, TKind::Url);
    EXPECT_EQ(links[4].Target.Target, "mailto:qa@example.org");

    // Areas in points from the top left of the page, where the annotation was written.
    const QRectF written = MiniPdf::LineRect(2);
    // QRectF::bottom() of the written rect is y plus height, its upper edge in PDF space where y
    // rises, so PageHeight minus it is the distance from the page top.
    const QRectF expected(written.left(), MiniPdf::PageHeight - written.bottom(), written.width(), written.height());
    EXPECT_NEAR(links[2].Area.left(), expected.left(), 0.01);
    EXPECT_NEAR(links[2].Area.top(), expected.top(), 0.01);
    EXPECT_NEAR(links[2].Area.width(), expected.width(), 0.01);
    EXPECT_NEAR(links[2].Area.height(), expected.height(), 0.01);

    // An unknown name yields Page -1 rather than failing.
    EXPECT_EQ(pdf->NamedDestination("nothing").Page, -1);
}

TEST(PdfLinks, NamedDestinationsAndOutline) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MiniPdf::TDocument doc = MiniPdf::TDocument::Numbered(4, "Named");
    doc.namedDests["results"] = 2;
    doc.namedDests["appendix"] = 3;
    doc.outline = {{"Start", 0}, {"Results", 2}};
    ASSERT_TRUE(doc.Write(dir.filePath("n.pdf")));
    const std::shared_ptr<TPdfDocument> pdf = TPdfDocument::Load(dir.filePath("n.pdf"), nullptr);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->NamedDestination("results").Page, 2);
    EXPECT_EQ(pdf->NamedDestination("appendix").Page, 3);
    EXPECT_EQ(pdf->NamedDestination("Results").Page, -1); // names are case-sensitive
    // Outline entries keep the written order, so index 1 is the second one added.
    const std::vector<TPdfOutlineEntry> outline = pdf->Outline();
    ASSERT_EQ(outline.size(), 2u);
    EXPECT_EQ(outline[1].Title, "Results");
    EXPECT_EQ(outline[1].Target.Kind, TKind::Internal);
    EXPECT_EQ(outline[1].Target.Page, 2);
}
