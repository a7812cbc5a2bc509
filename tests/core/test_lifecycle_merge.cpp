// The current-view documents: merging the backbones of all sequences and nesting version chains.

#include "app/config.h"
#include "app/xmlutil.h"
#include "model/dmparse.h"
#include "model/lifecycle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <initializer_list>
#include <cstring>
#include <string>

namespace {

const QString kUsApp = QStringLiteral(QUELLON_FIXTURES_DIR "/lifecycle/us-app");

xmlNode* child(xmlNode* n, const char* name) {
    for (xmlNode* c = n ? n->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && qx::name(c) == QLatin1String(name))
            return c;
    return nullptr;
}

xmlNode* path(xmlNode* n, std::initializer_list<const char*> names) {
    for (const char* name : names)
        n = child(n, name);
    return n;
}

// The leaves below a node as "id" or "id(nested leaves)", space-separated, in document order.
std::string leafTree(const xmlNode* n) {
    std::string out;
    for (const xmlNode* c = n ? n->children : nullptr; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE || qx::name(c) != QLatin1String("leaf"))
            continue;
        if (!out.empty())
            out += ' ';
        out += qx::attr(c, "ID").toStdString();
        const std::string nested = leafTree(c);
        if (!nested.empty())
            out += '(' + nested + ')';
    }
    return out;
}

std::string childNames(const xmlNode* n) {
    std::string out;
    for (const xmlNode* c = n ? n->children : nullptr; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        if (!out.empty())
            out += ' ';
        out += qx::name(c).toStdString();
    }
    return out;
}

// A document as if loaded from url. Without a string dictionary merged nodes move between
// documents; with one they are copied.
qx::DocPtr docAt(const char* url, const char* xml, bool dictionary = false) {
    const int options = XML_PARSE_NONET | XML_PARSE_NOBLANKS | (dictionary ? 0 : XML_PARSE_NODICT);
    qx::DocPtr d(xmlReadMemory(xml, int(std::strlen(xml)), url, nullptr, options));
    EXPECT_TRUE(d) << url;
    return d;
}

struct Merge : ::testing::Test {
    TDmParse dm;
    TLifecycleMerger merger(const char* region) { return TLifecycleMerger(QString::fromLatin1(region), dm.TitleLists, dm.UserSettings); }
};

} // namespace

TEST_F(Merge, CurrentViewOfTheFixtureApplication) {
    ASSERT_EQ(dm.OpenDossier(kUsApp), btApplication);
    TCurrentViewDocuments view = dm.BuildCurrentViewDocuments();
    xmlNode* root = qx::root(view.Index.get());
    ASSERT_NE(root, nullptr);

    // The newest Module 1 pointer replaces the older ones; sections keep the node-title order and a
    // section new in 0002 stands before its later-ordered sibling.
    EXPECT_EQ(leafTree(child(root, "m1-administrative-information-and-prescribing-information")), "m1p3");
    EXPECT_EQ(childNames(child(root, "m2-common-technical-document-summaries")),
              "m2-2-introduction m2-4-nonclinical-overview m2-5-clinical-overview");
    EXPECT_EQ(childNames(root), "m1-administrative-information-and-prescribing-information "
                                "m2-common-technical-document-summaries m3-quality");

    // Untouched leaves keep their place; every chain follows, nested under its newest member:
    // a replaced leaf under its replacer, appends and deletes under the leaf they act on, the
    // first version of b under the replacer from the later-sorting file, and the stray reference
    // of the new leaf e1 ignored.
    EXPECT_EQ(leafTree(path(root, {"m2-common-technical-document-summaries", "m2-5-clinical-overview"})),
              "e1 e0 h0(h1(h2(h3))) c3(c0 c2) x2 i0(i1 i2) b2(b1 b0) g1(g0) f1(f0) d0(d1) a1(a0)");

    // Drug substance sections: the same attributes in another order, or with a container file,
    // are one section; another manufacturer is a section of its own.
    xmlNode* body = path(root, {"m3-quality", "m3-2-body-of-data"});
    EXPECT_EQ(childNames(body), "m3-2-s-drug-substance m3-2-s-drug-substance");
    xmlNode* first = child(body, "m3-2-s-drug-substance");
    EXPECT_EQ(leafTree(child(first, "m3-2-s-1-general-information")), "s2 s1 s0");
    EXPECT_EQ(qx::attr(first->next, "manufacturer"), QStringLiteral("z"));

    // Every leaf names the backbone it came from.
    const xmlNode* a0 = path(root, {"m2-common-technical-document-summaries", "m2-5-clinical-overview"})->last->children;
    while (a0 && qx::name(a0) != QLatin1String("leaf"))
        a0 = a0->next;
    ASSERT_NE(a0, nullptr);
    EXPECT_EQ(qx::attr(a0, "container_file"), kUsApp + QStringLiteral("/0000/index.xml"));
    // Leaves of every sequence keep their link namespace, bound in the merged document.
    for (const xmlNode* l : {a0, static_cast<const xmlNode*>(a0->parent)}) {
        const xmlAttr* href = xmlHasNsProp(l, BAD_CAST "href", BAD_CAST "http://www.w3c.org/1999/xlink");
        ASSERT_NE(href, nullptr) << qx::attr(l, "ID").toStdString();
        EXPECT_EQ(href->ns, xmlSearchNsByHref(view.Index.get(), root, BAD_CAST "http://www.w3c.org/1999/xlink"));
    }

    // Regional file: administrative block dropped, the replaced cover letter under its replacer.
    xmlNode* regional = qx::root(view.Regional.get());
    EXPECT_EQ(childNames(regional), "m1-regional");
    EXPECT_EQ(leafTree(path(regional, {"m1-regional", "m1-2-cover-letters"})), "r3 r2 r1(r0)");
}

namespace {

std::string serialized(const xmlDoc* doc) {
    if (!doc)
        return "(none)";
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpMemory(const_cast<xmlDoc*>(doc), &text, &size);
    std::string out(reinterpret_cast<const char*>(text), size_t(size));
    xmlFree(text);
    return out;
}

std::string serialized(const TCurrentViewDocuments& view) {
    return serialized(view.Index.get()) + serialized(view.Regional.get());
}

} // namespace

// The documents the window starts building on a worker when an application opens are the ones a
// build in place gives, and a build started for another application or setting is never used.
TEST_F(Merge, DocumentsBuiltOnAWorkerAreTheOnesBuiltInPlace) {
    TConfigItem config;
    dm.Config = &config;
    ASSERT_EQ(dm.OpenDossier(kUsApp), btApplication);
    const std::string plain = serialized(dm.BuildCurrentViewDocuments());
    config.ShowSectionInLogical = true;
    const std::string logical = serialized(dm.BuildCurrentViewDocuments());
    config.ShowSectionInLogical = false;
    ASSERT_NE(logical, plain); // the two drug-substance sections fold into one

    dm.StartCurrentViewDocuments();
    const auto kept = dm.CurrentViewDocuments();
    EXPECT_EQ(serialized(*kept), plain);
    EXPECT_EQ(dm.CurrentViewDocuments(), kept); // kept, not built again
    dm.StartCurrentViewDocuments();             // nothing to do: they are kept
    EXPECT_EQ(dm.CurrentViewDocuments(), kept);

    // Started, then the setting changes: the view follows the setting.
    dm.ForgetCurrentViewDocuments();
    dm.StartCurrentViewDocuments();
    config.ShowSectionInLogical = true;
    EXPECT_EQ(serialized(*dm.CurrentViewDocuments()), logical);
    config.ShowSectionInLogical = false;

    // Started, then another application is opened before the view is expanded.
    dm.ForgetCurrentViewDocuments();
    dm.StartCurrentViewDocuments();
    QTemporaryDir dir;
    const QString seq = dir.filePath(QStringLiteral("0000"));
    QDir().mkpath(seq);
    QFile::copy(kUsApp + QStringLiteral("/0001/index.xml"), seq + QStringLiteral("/index.xml"));
    ASSERT_EQ(dm.OpenDossier(dir.path()), btApplication);
    const std::string other = serialized(dm.BuildCurrentViewDocuments());
    EXPECT_NE(other, plain);
    EXPECT_EQ(serialized(*dm.CurrentViewDocuments()), other);

    // Started and dropped at once, again and again: each build stops and is waited for.
    for (int i = 0; i < 20; ++i) {
        dm.StartCurrentViewDocuments();
        dm.ForgetCurrentViewDocuments();
    }
    dm.StartCurrentViewDocuments(); // still running when the parse module goes
}

TEST_F(Merge, OneSequenceHasNoNesting) {
    QTemporaryDir dir;
    const QString seq = dir.filePath(QStringLiteral("0000"));
    QDir().mkpath(seq);
    QFile::copy(kUsApp + QStringLiteral("/0001/index.xml"), seq + QStringLiteral("/index.xml"));
    ASSERT_EQ(dm.OpenDossier(dir.path()), btApplication);
    TCurrentViewDocuments view = dm.BuildCurrentViewDocuments();
    // The references of 0001 name a sequence that is not there: nothing to nest under.
    EXPECT_EQ(leafTree(path(qx::root(view.Index.get()),
                            {"m2-common-technical-document-summaries", "m2-5-clinical-overview"})),
              "e1 a1 b1 d1 f1 g1 h1 i1");
    EXPECT_EQ(view.Regional, nullptr);
}

TEST_F(Merge, SectionIdentity) {
    TLifecycleMerger m = merger("us");
    struct Case {
        const char* existing;
        const char* newer;
        bool same;
    } cases[] = {
        {"<s/>", "<s/>", true},
        {"<s/>", "<t/>", false},
        {"<s a='1' b='2'/>", "<s b='2' a='1'/>", true},
        {"<s a='1'/>", "<s a='1' container_file='x'/>", true},
        {"<s a='1' container_file='x'/>", "<s a='1'/>", true},
        {"<s a='1'/>", "<s a='2'/>", false},
        {"<s a='1'/>", "<s a='1' b='2'/>", false},
        {"<s a='1' b='2'/>", "<s a='1'/>", false},
        {"<node-extension><title>A</title></node-extension>", "<node-extension><title>A</title></node-extension>", true},
        {"<node-extension><title>A</title></node-extension>", "<node-extension><title>B</title></node-extension>", false},
        {"<study><title>T</title><study-id>1</study-id></study>", "<study><title>T</title><study-id>1</study-id></study>", true},
        {"<study><title>T</title><study-id>1</study-id></study>", "<study><title>T</title><study-id>2</study-id></study>", false},
        // Product information documents: the language tells them apart, links and other xml:
        // attributes do not.
        {"<pi-doc xmlns:xlink='l' xml:lang='en' type='x'/>",
         "<pi-doc xmlns:xlink='l' xml:lang='de' xlink:href='y' type='x'/>", false},
        {"<pi-doc xmlns:xlink='l' xml:lang='de' type='x'/>",
         "<pi-doc xmlns:xlink='l' xml:lang='de' xlink:href='y' xml:base='b' type='x'/>", true},
        {"<pi-doc xml:lang='en' type='x'/>", "<pi-doc type='x'/>", false},
        {"<s xml:lang='en'/>", "<s xml:lang='de'/>", false},
    };
    for (const Case& c : cases) {
        qx::DocPtr a = docAt("/a.xml", c.existing);
        qx::DocPtr b = docAt("/b.xml", c.newer);
        EXPECT_EQ(m.IsSameSection(qx::root(a.get()), qx::root(b.get())), c.same) << c.existing << " vs " << c.newer;
    }
}

TEST_F(Merge, InsertPositionFollowsTheNodeTitleOrder) {
    TLifecycleMerger m = merger("us");
    qx::DocPtr acc = docAt("/app/0000/index.xml",
                           "<r><m2-2-introduction/><x-unlisted/><m2-5-clinical-overview/><m2-7-clinical-summary/></r>");
    struct Case {
        const char* element;
        int position;
    } cases[] = {
        {"<m2-4-nonclinical-overview/>", 2},          // before m2-5
        {"<m2-6-nonclinical-written-and-tabulated-summaries/>", 3}, // before m2-7
        {"<m2-7-1-summary-of-biopharmaceutic-studies-and-associated-analytical-methods/>", -1},
        {"<unlisted-section/>", 0},                   // before the first listed sibling
    };
    for (const Case& c : cases) {
        qx::DocPtr e = docAt("/app/0001/index.xml", c.element);
        EXPECT_EQ(m.FindInsertPosition(qx::root(acc.get()), qx::root(e.get())), c.position) << c.element;
    }
    // An application whose region has no title list appends.
    TLifecycleMerger none = merger("xx");
    qx::DocPtr e = docAt("/app/0001/index.xml", "<m2-4-nonclinical-overview/>");
    EXPECT_EQ(none.FindInsertPosition(qx::root(acc.get()), qx::root(e.get())), -1);
}

TEST_F(Merge, CanadianModule1IsMergedSectionBySection) {
    const char* older = "<hcsc:ectd xmlns:hcsc='h' xmlns:xlink='l'><m1-administrative-information-and-prescribing-information>"
                        "<m1-0-correspondence><leaf ID='c0' xlink:href='c0.pdf'/></m1-0-correspondence>"
                        "</m1-administrative-information-and-prescribing-information></hcsc:ectd>";
    const char* newer = "<hcsc:ectd xmlns:hcsc='h' xmlns:xlink='l'><m1-administrative-and-product-information>"
                        "<m1-2-administrative-information><leaf ID='c1' xlink:href='c1.pdf'/></m1-2-administrative-information>"
                        "<m1-0-correspondence><leaf ID='c2' xlink:href='c2.pdf'/></m1-0-correspondence>"
                        "</m1-administrative-and-product-information></hcsc:ectd>";
    for (const bool dictionary : {false, true}) {
        SCOPED_TRACE(dictionary ? "copied" : "moved");
        // Documents first: a merger keeps nodes it took out of them until it goes.
        qx::DocPtr acc = docAt("/app/0000/m1/ca/ca-regional.xml", older, dictionary);
        {
            qx::DocPtr next = docAt("/app/0001/m1/ca/ca-regional.xml", newer, dictionary);
            TLifecycleMerger m = merger("ca");
            xmlDoc* result = m.MergeRegionalDocument(acc.get(), next.get());
            ASSERT_EQ(result, acc.get());
        }
        // The newer document is gone: what came from it lives on in the accumulated one, with its
        // container file and its link namespace.
        xmlNode* m1 = qx::root(acc.get())->children;
        EXPECT_EQ(childNames(qx::root(acc.get())), "m1-administrative-information-and-prescribing-information");
        EXPECT_EQ(childNames(m1), "m1-0-correspondence m1-2-administrative-information");
        EXPECT_EQ(leafTree(child(m1, "m1-0-correspondence")), "c2 c0");
        xmlNode* c2 = child(child(m1, "m1-0-correspondence"), "leaf");
        EXPECT_EQ(qx::attr(c2, "container_file"), QStringLiteral("/app/0001/m1/ca/ca-regional.xml"));
        EXPECT_EQ(qx::attr(c2, "xlink:href"), QStringLiteral("c2.pdf"));
        xmlAttr* href = xmlHasNsProp(c2, BAD_CAST "href", BAD_CAST "l");
        ASSERT_NE(href, nullptr);
        EXPECT_EQ(href->ns, xmlSearchNs(acc.get(), qx::root(acc.get()), BAD_CAST "xlink"));
    }

    // Under another file name the newest Module 1 element replaces the older one.
    qx::DocPtr acc2 = docAt("/app/0000/m1/ca/regional.xml", older);
    qx::DocPtr next2 = docAt("/app/0001/m1/ca/regional.xml", newer);
    TLifecycleMerger other = merger("ca");
    other.MergeRegionalDocument(acc2.get(), next2.get());
    xmlNode* m1b = qx::root(acc2.get())->children;
    EXPECT_EQ(childNames(qx::root(acc2.get())), "m1-administrative-information-and-prescribing-information");
    EXPECT_EQ(childNames(m1b), "m1-2-administrative-information m1-0-correspondence");
    EXPECT_EQ(leafTree(child(m1b, "m1-0-correspondence")), "c2");
}

TEST_F(Merge, ProductInformationKeepsItsLanguages) {
    const auto regional = [](const char* sequence) {
        std::string xml = "<eu:eu-backbone xmlns:eu='e' xmlns:xlink='l'><m1-eu><m1-3><m1-3-1>";
        for (const char* lang : {"en", "fr", "de"})
            xml += std::string("<pi-doc xml:lang='") + lang + "' type='combined' country='ema'><leaf ID='" + lang +
                   sequence + "' xlink:href='" + lang + ".pdf'/></pi-doc>";
        return xml + "</m1-3-1></m1-3></m1-eu></eu:eu-backbone>";
    };
    qx::DocPtr acc = docAt("/app/0000/m1/eu/eu-regional.xml", regional("0").c_str());
    qx::DocPtr next = docAt("/app/0001/m1/eu/eu-regional.xml", regional("1").c_str());
    TLifecycleMerger m = merger("eu");
    ASSERT_EQ(m.MergeRegionalDocument(acc.get(), next.get()), acc.get());
    std::string languages;
    for (xmlNode* pi = path(qx::root(acc.get()), {"m1-eu", "m1-3", "m1-3-1"})->children; pi; pi = pi->next)
        languages += qx::attr(pi, "xml:lang").toStdString() + ":" + leafTree(pi) + " ";
    EXPECT_EQ(languages, "en:en1 en0 fr:fr1 fr0 de:de1 de0 ");
}

TEST_F(Merge, RegionalDocumentWithoutContentGivesWayToTheNewer) {
    qx::DocPtr acc = docAt("/app/0000/m1/eu/eu-regional.xml", "<eu:eu-backbone xmlns:eu='e'/>");
    qx::DocPtr next = docAt("/app/0001/m1/eu/eu-regional.xml",
                            "<eu:eu-backbone xmlns:eu='e'><eu-envelope/><m1-eu><leaf ID='x'/></m1-eu></eu:eu-backbone>");
    TLifecycleMerger m = merger("eu");
    EXPECT_EQ(m.MergeRegionalDocument(acc.get(), next.get()), next.get());
    EXPECT_EQ(childNames(qx::root(next.get())), "eu-envelope m1-eu");
}

TEST_F(Merge, ChainsDeeperThanNineLevelsSortLevelsAsText) {
    // A new leaf and eleven appends, each to the one before: levels 0 to 11. Sorted as text, level
    // 10 and 11 come before 2, so 10 hangs under 1 and everything after it under 10.
    std::string xml = "<r><s>";
    for (int v = 11; v >= 0; --v) {
        const QString seq = QStringLiteral("%1").arg(v, 4, 10, QLatin1Char('0'));
        const QString prev = QStringLiteral("%1").arg(v - 1, 4, 10, QLatin1Char('0'));
        xml += QStringLiteral("<leaf ID='v%1' container_file='/app/%2/index.xml' ").arg(v).arg(seq).toStdString();
        if (v > 0)
            xml += QStringLiteral("operation='append' modified-file='../%1/index.xml#v%2'").arg(prev).arg(v - 1).toStdString();
        else
            xml += "operation='new'";
        xml += "/>";
    }
    xml += "</s></r>";
    qx::DocPtr d = docAt("/app/0011/index.xml", xml.c_str());
    merger("us").RestructureMergedXML(qx::root(d.get()));
    EXPECT_EQ(leafTree(child(qx::root(d.get()), "s")), "v0(v1(v10(v11 v2 v3 v4 v5 v6 v7 v8 v9)))");
}

TEST_F(Merge, ReferencesThatLoopEndWithEveryLeafOnce) {
    // x and y refer to each other, z to itself, w to a leaf of another section. y, reached as x's
    // target, also extends the chain through x, so it is listed twice; it still ends up once.
    const char* xml = "<r><s>"
                      "<leaf ID='x' container_file='/app/0000/index.xml' operation='replace' modified-file='../0001/index.xml#y'/>"
                      "<leaf ID='y' container_file='/app/0001/index.xml' operation='replace' modified-file='../0000/index.xml#x'/>"
                      "<leaf ID='z' container_file='/app/0001/index.xml' operation='append' modified-file='../0001/index.xml#z'/>"
                      "<leaf ID='w' container_file='/app/0001/index.xml' operation='replace' modified-file='../0000/index.xml#t'/>"
                      "</s><u><leaf ID='t' container_file='/app/0000/index.xml' operation='new'/></u></r>";
    qx::DocPtr d = docAt("/app/0001/index.xml", xml);
    merger("us").RestructureMergedXML(qx::root(d.get()));
    EXPECT_EQ(leafTree(child(qx::root(d.get()), "s")), "y(x) z w");
    EXPECT_EQ(leafTree(child(qx::root(d.get()), "u")), "t");
}

TEST_F(Merge, StampContainerFileSkipsStampedLeavesAndLeafChildren) {
    qx::DocPtr d = docAt("/app/0000/index.xml",
                         "<r><s><leaf ID='a'><leaf ID='inner'/></leaf><leaf ID='b' container_file='kept'/>"
                         "<study-leaf ID='c'/><doc-content/></s></r>");
    merger("us").StampContainerFile(qx::root(d.get()), QStringLiteral("/app/0000/index.xml"));
    xmlNode* s = child(qx::root(d.get()), "s");
    xmlNode* a = child(s, "leaf");
    EXPECT_EQ(qx::attr(a, "container_file"), QStringLiteral("/app/0000/index.xml"));
    EXPECT_FALSE(qx::hasAttr(child(a, "leaf"), "container_file"));
    EXPECT_EQ(qx::attr(a->next, "container_file"), QStringLiteral("kept"));
    EXPECT_TRUE(qx::hasAttr(child(s, "study-leaf"), "container_file"));
    // Only Japanese applications treat doc-content as a document.
    EXPECT_FALSE(qx::hasAttr(child(s, "doc-content"), "container_file"));
}
