// XML shown through its stylesheet: which stylesheet is found, what the transformation gives,
// and that broken or hostile stylesheets end in a message instead of a crash or a written file.

#include "docs/xsltview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Lets googletest print QString values as readable text when an EXPECT_EQ on paths fails; it is
// only reached through googletest's printer templates, hence the attribute.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

namespace {

// Lists the text of every item element at any depth as one li and appends the kind attribute in
// brackets when it is present; the other tests detect a DTD-defaulted attribute through that
// bracket form.
const char* const kListXsl = R"(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="ISO-8859-1"/>
  <xsl:template match="/">
    <html><body><h1>Items</h1><ul><xsl:for-each select="//item"><li><xsl:value-of select="."/>
      <xsl:if test="@kind">[<xsl:value-of select="@kind"/>]</xsl:if></li></xsl:for-each></ul></body></html>
  </xsl:template>
</xsl:stylesheet>
)";

// Each test gets a fresh temporary folder, so files written by one test never reach another.
struct XsltFixture : ::testing::Test {
    QTemporaryDir dir;

    // Creates missing parent folders so nested relative paths work. It returns the uncleaned path,
    // which is why the checks compare against QDir::cleanPath. Writing the same relative name
    // again replaces the earlier content, and an open failure marks the test failed but still
    // returns the path.
    QString Write(const QString& relative, const QByteArray& content) {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    // Places the instruction between the declaration and the body, each on its own line; an empty
    // pi gives a document with no instruction at all.
    static QByteArray XmlWithPi(const QByteArray& pi,
                                const QByteArray& body = "<list><item>caf\xc3\xa9</item></list>") {
        return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + pi + "\n" + body;
    }
};

TEST_F(XsltFixture, ProcessingInstructionFindsTheStylesheetInItsForms) {
    struct Case {
        const char* name;
        QByteArray pi;
        QString xmlAt;
        QString xslAt;
    };
    // The cases cover double and single quotes, href before type, backslash separators, a
    // percent-escaped space and the XSLT media type; each expects the same stylesheet found on
    // disk.
    const Case cases[] = {
        {"relative", R"(<?xml-stylesheet type="text/xsl" href="style/list.xsl"?>)", "a/doc.xml", "a/style/list.xsl"},
        {"single quotes, href first", R"(<?xml-stylesheet href='../s/list.xsl'  type='text/xsl'?>)", "b/x/doc.xml",
         "b/s/list.xsl"},
        {"backslashes", R"(<?xml-stylesheet type="text/xsl" href="style\list.xsl"?>)", "c/doc.xml", "c/style/list.xsl"},
        {"escaped space", R"(<?xml-stylesheet type="text/xsl" href="my%20style.xsl"?>)", "d/doc.xml", "d/my style.xsl"},
        {"xslt media type", R"(<?xml-stylesheet type="application/xslt+xml" href="list.xsl"?>)", "e/doc.xml",
         "e/list.xsl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString xml = Write(c.xmlAt, XmlWithPi(c.pi));
        const QString xsl = Write(c.xslAt, kListXsl);
        // The found path comes back cleaned, so in the second case b/x/../s/list.xsl compares
        // equal to b/s/list.xsl.
        EXPECT_EQ(FindDisplayStylesheet(xml), QDir::cleanPath(xsl));
        // Starting from a non-empty value proves that a successful transform clears the error
        // instead of leaving it untouched.
        QString error = QStringLiteral("stale");
        const QString html = TransformXmlForDisplay(xml, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        // The body's non-ASCII character has to come back as that same character in the returned
        // QString, even though the stylesheet's output element names a Latin-1 encoding.
        EXPECT_TRUE(html.contains(QStringLiteral("<li>caf\u00e9</li>"))) << html.toStdString();
    }
}

TEST_F(XsltFixture, NoUsableInstructionMeansSource) {
    Write(QStringLiteral("list.xsl"), kListXsl);
    // No instruction, a CSS type, an alternate stylesheet, a remote href and a missing file must
    // all lead to showing the source: no stylesheet, empty HTML and no error.
    const QByteArray pis[] = {
        "",
        R"(<?xml-stylesheet type="text/css" href="list.xsl"?>)",
        R"(<?xml-stylesheet type="text/xsl" href="list.xsl" alternate="yes"?>)",
        R"(<?xml-stylesheet type="text/xsl" href="http://example.org/list.xsl"?>)",
        R"(<?xml-stylesheet type="text/xsl" href="missing.xsl"?>)",
    };
    for (const QByteArray& pi : pis) {
        SCOPED_TRACE(pi.constData());
        const QString xml = Write(QStringLiteral("doc.xml"), XmlWithPi(pi));
        EXPECT_TRUE(FindDisplayStylesheet(xml).isEmpty());
        QString error = QStringLiteral("stale");
        EXPECT_TRUE(TransformXmlForDisplay(xml, &error).isEmpty());
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
    // The href is returned with its entity reference resolved, not as the raw attribute text.
    EXPECT_EQ(XmlStylesheetHref(Write(QStringLiteral("doc.xml"),
                                      XmlWithPi(R"(<?xml-stylesheet type="text/xsl" href="a&amp;b.xsl"?>)"))),
              QStringLiteral("a&b.xsl"));
}

TEST_F(XsltFixture, BackboneFallbacksInTheSequenceFolder) {
    Write(QStringLiteral("0001/index.xml"), "<ectd/>");
    // The sequence folder here is 0001, and its stylesheet lives under util/style.
    const QString seqStyle = Write(QStringLiteral("0001/util/style/regional.xsl"), kListXsl);
    // The instruction points to a folder that does not exist; the same name under util/style wins.
    const QString regional = Write(QStringLiteral("0001/m1/eu/eu-regional.xml"),
                                   XmlWithPi(R"(<?xml-stylesheet type="text/xsl" href="util/style/regional.xsl"?>)"));
    // The href, taken relative to the backbone, names a folder that is absent, so the lookup falls
    // back to the file of the same name in the sequence folder.
    EXPECT_EQ(FindDisplayStylesheet(regional), QDir::cleanPath(seqStyle));
    // A copy next to the backbone comes before the sequence folder's.
    const QString beside = Write(QStringLiteral("0001/m1/eu/regional.xsl"), kListXsl);
    EXPECT_EQ(FindDisplayStylesheet(regional), QDir::cleanPath(beside));

    // A backbone without instruction uses the sequence's ectd-2-0.xsl.
    const QString ectdStyle = Write(QStringLiteral("0002/util/style/ectd-2-0.xsl"), kListXsl);
    // The root is a namespaced element with no instruction, and the only stylesheet present is the
    // one in its own sequence folder.
    const QString backbone = Write(QStringLiteral("0002/index.xml"),
                                   "<?xml version=\"1.0\"?><ectd:ectd xmlns:ectd=\"http://www.ich.org/ectd\">"
                                   "<item>m2</item></ectd:ectd>");
    EXPECT_EQ(FindDisplayStylesheet(backbone), QDir::cleanPath(ectdStyle));
    QString error;
    // kListXsl's //item also matches the unnamespaced item inside the namespaced root, so the
    // transform shows m2.
    EXPECT_TRUE(TransformXmlForDisplay(backbone, &error).contains(QStringLiteral("<li>m2</li>")))
        << error.toStdString();
}

TEST_F(XsltFixture, BrokenStylesheetsGiveAMessage) {
    struct Case {
        const char* name;
        QByteArray xsl;
        const char* expected; // part of the message
    };
    // Each case names only a part of the expected message; the bad-expression case expects the
    // stylesheet's file name in it.
    const Case cases[] = {
        {"not well-formed", "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">",
         "cannot be read"},
        {"not a stylesheet", "<html/>", "not a valid XSL stylesheet"},
        {"bad expression",
         R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
              <xsl:template match="/"><xsl:value-of select="count(("/></xsl:template></xsl:stylesheet>)",
         "list.xsl"},
        {"terminating message",
         R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
              <xsl:template match="/"><xsl:message terminate="yes">stop here</xsl:message></xsl:template>
            </xsl:stylesheet>)",
         "could not be transformed"},
    };
    const QString xml =
        Write(QStringLiteral("doc.xml"), XmlWithPi(R"(<?xml-stylesheet type="text/xsl" href="list.xsl"?>)"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // list.xsl is rewritten each round while doc.xml stays the same, so every call has to read
        // the stylesheet again to produce that round's message.
        Write(QStringLiteral("list.xsl"), c.xsl);
        QString error;
        EXPECT_TRUE(TransformXmlForDisplay(xml, &error).isEmpty());
        EXPECT_TRUE(error.contains(QLatin1String(c.expected))) << error.toStdString();
    }
}

TEST_F(XsltFixture, MalformedXmlIsAnErrorWithItsLine) {
    Write(QStringLiteral("list.xsl"), kListXsl);
    const QString xml =
        Write(QStringLiteral("doc.xml"),
              XmlWithPi(R"(<?xml-stylesheet type="text/xsl" href="list.xsl"?>)", "<list>\n<item></list>"));
    QString error;
    // A document that cannot be parsed gives empty HTML as well as a message.
    EXPECT_TRUE(TransformXmlForDisplay(xml, &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("not well-formed"))) << error.toStdString();
    // The message has to carry the parser's position, not just the fact that parsing failed.
    EXPECT_TRUE(error.contains(QStringLiteral("line 3"))) << error.toStdString();
}

TEST_F(XsltFixture, StylesheetCannotWriteFiles) {
    // The stylesheet tries two different output-document elements and then also produces normal
    // output.
    Write(QStringLiteral("list.xsl"),
          R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                 xmlns:exsl="http://exslt.org/common" extension-element-prefixes="exsl">
               <xsl:template match="/">
                 <exsl:document href="written.html"><p>written</p></exsl:document>
                 <xsl:document href="written2.html"><p>written</p></xsl:document>
                 <html><body>shown</body></html>
               </xsl:template>
             </xsl:stylesheet>)");
    const QString xml =
        Write(QStringLiteral("doc.xml"), XmlWithPi(R"(<?xml-stylesheet type="text/xsl" href="list.xsl"?>)"));
    QString error;
    // The returned HTML is not checked; only the side effects on disk and the message matter.
    TransformXmlForDisplay(xml, &error);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("written.html"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("written2.html"))));
    // A blocked write has to be reported, not silently dropped.
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(XsltFixture, LocalDtdDefaultsReachTheStylesheetAndEntityBombsStop) {
    // The DTD gives every item a default kind attribute, which only reaches the stylesheet if the
    // local DTD is loaded and its defaults are applied.
    Write(QStringLiteral("list.dtd"), "<!ELEMENT list (item*)><!ELEMENT item (#PCDATA)>"
                                      "<!ATTLIST item kind CDATA \"from-dtd\">");
    Write(QStringLiteral("list.xsl"), kListXsl);
    const QByteArray pi = R"(<?xml-stylesheet type="text/xsl" href="list.xsl"?>)";
    // The same error string is reused across calls without being reset; each call is expected to
    // set it.
    QString error;
    const QString withDtd = Write(QStringLiteral("dtd.xml"),
                                  XmlWithPi(pi, "<!DOCTYPE list SYSTEM \"list.dtd\"><list><item>a</item></list>"));
    EXPECT_TRUE(TransformXmlForDisplay(withDtd, &error).contains(QStringLiteral("<li>a[from-dtd]</li>")))
        << error.toStdString();

    // An unreachable network DTD is skipped, the document still shows.
    const QString netDtd =
        Write(QStringLiteral("net.xml"), XmlWithPi(pi, "<!DOCTYPE list SYSTEM \"http://example.invalid/list.dtd\">"
                                                       "<list><item>b</item></list>"));
    EXPECT_TRUE(TransformXmlForDisplay(netDtd, &error).contains(QStringLiteral("<li>b</li>"))) << error.toStdString();

    // Each level repeats the reference to the level below ten times, so e11 expands to 10^11
    // copies of e0's text; the transform must stop with a message instead of building that.
    QByteArray bomb = "<!DOCTYPE list [<!ENTITY e0 \"hahahahahahahahahaha\">";
    for (int i = 1; i < 12; ++i)
        bomb += QByteArray("<!ENTITY e") + QByteArray::number(i) + " \"" +
                QByteArray("&e").append(QByteArray::number(i - 1)).append(';').repeated(10) + "\">";
    bomb += "]><list><item>&e11;</item></list>";
    const QString bombed = Write(QStringLiteral("bomb.xml"), XmlWithPi(pi, bomb));
    EXPECT_TRUE(TransformXmlForDisplay(bombed, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(XsltSamples, PublicBackboneTransforms) {
    // The sample sits outside the test folder, next to the source tree, so the test is skipped
    // where it is missing.
    const QString sample =
        QDir::cleanPath(QStringLiteral(QUELLON_SOURCE_DIR "/../shared/ectd-samples/eu/00001/0000/index.xml"));
    if (!QFile::exists(sample))
        GTEST_SKIP() << "public samples not present";
    QString error;
    const QString html = TransformXmlForDisplay(sample, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<html"), Qt::CaseInsensitive));
    // A stylesheet-rendered backbone is expected to contain at least one link.
    EXPECT_TRUE(html.contains(QStringLiteral("href="), Qt::CaseInsensitive));
}

} // namespace
