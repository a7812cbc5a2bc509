// Reading study tagging files: the two layouts, header-only reading, documents and blocks, tags.

#include "app/xmlutil.h"
#include "model/model.h"
#include "stf/stfreader.h"
#include "stf/stftypes.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

struct Parsed {
    qx::DocPtr doc;
    xmlNode* root = nullptr;
};

Parsed parse(const char* xml) {
    qx::ParseResult r = qx::parseMemory(QByteArray(xml));
    EXPECT_TRUE(r.doc) << r.error.toStdString();
    Parsed p;
    p.doc = std::move(r.doc);
    p.root = qx::root(p.doc.get());
    return p;
}

std::string str(const TSTFCategory& c) {
    return QString(c.Name + QLatin1Char('|') + c.InfoType + QLatin1Char('|') + c.Value).toStdString();
}

std::vector<std::string> categories(const TSTFLeafInfo& info) {
    std::vector<std::string> out;
    for (const TSTFCategory& c : info.STFCategoryList)
        out.push_back(str(c));
    return out;
}

const std::string kDefaultCategory = "Study Documents|Study Documents|Study Documents";

} // namespace

TEST(STFLayouts, IdentifierTitleIdAndCategories) {
    struct Case {
        const char* name;
        bool layout22;
        const char* xml;
        const char* title;
        const char* studyId;
        std::vector<std::string> categories;
    };
    const Case cases[] = {
        {"2.2: the default category comes first, fda becomes us", true,
         R"(<ectd:study xmlns:ectd="http://www.ich.org/ectd" dtd-version="2.2"><study-identifier>
              <title> Study of X </title><study-id>X-1</study-id>
              <category name="type-of-control" info-type="fda">placebo</category>
            </study-identifier></ectd:study>)",
         "Study of X", "X-1", {kDefaultCategory, "type-of-control|us|placebo"}},
        {"1.0: doc-id is the study id and fda stays fda", false,
         R"(<ectd:study xmlns:ectd="http://www.ich.org/ectd" dtd-version="1.0"><document-identifier>
              <title>Old study</title><doc-id>OLD-7</doc-id>
              <category name="species" info-type="fda">rat</category>
              <category name="route" info-type="ich-e3">oral</category>
            </document-identifier></ectd:study>)",
         "Old study", "OLD-7", {kDefaultCategory, "species|fda|rat", "route|ich-e3|oral"}},
        {"2.2: ich-e3 becomes ich; repeated triples are listed once", true,
         R"(<s><study-identifier><title>T</title>
              <category name="route" info-type="ich-e3">oral</category>
              <category name="route" info-type="ich">oral</category>
              <category name="route" info-type="ich">iv</category>
            </study-identifier></s>)",
         "T", "", {kDefaultCategory, "route|ich|oral", "route|ich|iv"}},
        {"categories only: no default category", true,
         R"(<s><study-identifier><category name="duration" info-type="us">short</category></study-identifier></s>)",
         "", "", {"duration|us|short"}},
        {"the default takes the place of the first non-category child", true,
         R"(<s><study-identifier><category name="a" info-type="ich">1</category><study-id>Z</study-id>
              <category name="b" info-type="ich">2</category><title>T</title></study-identifier></s>)",
         "T", "Z", {"a|ich|1", kDefaultCategory, "b|ich|2"}},
        {"missing attributes keep the default, the value is the text", true,
         R"(<s><study-identifier><category>free text</category><category name="n"/></study-identifier></s>)",
         "", "", {"Study Documents|Study Documents|free text", "n|Study Documents|"}},
        {"a comment in the identifier also brings the default", true,
         R"(<s><study-identifier><!-- c --><category name="a" info-type="ich">1</category></study-identifier></s>)",
         "", "", {kDefaultCategory, "a|ich|1"}},
        {"2.2 reader ignores the older element names", true,
         R"(<s><document-identifier><title>T</title><doc-id>D</doc-id></document-identifier></s>)", "", "", {}},
        {"older reader ignores the 2.2 element names", false,
         R"(<s><study-identifier><title>T</title><study-id>D</study-id></study-identifier></s>)", "", "", {}},
        {"a study-id inside the older layout is not its id", false,
         R"(<s><document-identifier><title>T</title><study-id>D</study-id></document-identifier></s>)", "T", "",
         {kDefaultCategory}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed p = parse(c.xml);
        std::unique_ptr<TSTFLeafInfo> info =
            c.layout22 ? ParseSTFLeafInfo22(p.root, true) : ParseSTFLeafInfo10(p.root, true);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->STFTitle, QString::fromUtf8(c.title));
        EXPECT_EQ(info->STFStudyID, QString::fromUtf8(c.studyId));
        EXPECT_EQ(categories(*info), c.categories);
    }
}

namespace {

const char* const kBody22 = R"(<ectd:study xmlns:ectd="http://www.ich.org/ectd"
    xmlns:xlink="http://www.w3.org/1999/xlink" dtd-version="2.2">
  <study-identifier><title>T</title><study-id>S-1</study-id></study-identifier>
  <study-document>
    <doc-content xlink:href="../index.xml#doc-a">
      <title>Synopsis</title>
      <property name="site-identifier" info-type="us">SITE-9</property>
      <file-tag name="synopsis" info-type="ich"/>
      <leaf-tag name="ignored" info-type="ich"/>
    </doc-content>
    <content-block>
      <block-title>Outer</block-title>
      <property name="p-outer" info-type="ich">v</property>
      <file-tag name="outer-tag" info-type="fda"><property name="inner" info-type="ich">pv</property></file-tag>
      <doc-content xlink:href="b.pdf"><title>B</title></doc-content>
      <content-block>
        <block-title>Inner</block-title>
        <doc-content xlink:href="c.pdf"><title>C</title><file-tag name="c-tag"/></doc-content>
      </content-block>
      <doc-content xlink:href="d.pdf"><title>D</title></doc-content>
    </content-block>
    <doc-content><title>No link</title></doc-content>
  </study-document>
</ectd:study>)";

} // namespace

TEST(STFLayouts, HeaderOnlySkipsTheDocuments) {
    Parsed p = parse(kBody22);
    int resolved = 0;
    const TSTFHrefResolver resolve = [&resolved](const QString&) -> TLeafInfo* {
        ++resolved;
        return nullptr;
    };
    std::unique_ptr<TSTFLeafInfo> header = ParseSTFLeafInfo22(p.root, true, resolve);
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->STFDocContentList.empty());
    EXPECT_TRUE(header->STFContentBlockList.empty());
    EXPECT_FALSE(header->GotDetailInfo);
    EXPECT_EQ(resolved, 0);
    EXPECT_EQ(header->STFStudyID, QStringLiteral("S-1"));

    std::unique_ptr<TSTFLeafInfo> full = ParseSTFLeafInfo22(p.root, false, resolve);
    EXPECT_EQ(full->STFDocContentList.size(), 5u);
    EXPECT_TRUE(full->GotDetailInfo);
    EXPECT_EQ(resolved, 4); // every document with a link, none without
}

TEST(STFLayouts, DocumentsAndBlocksInReadingOrder) {
    Parsed p = parse(kBody22);
    TLeafInfo target;
    QStringList asked;
    const TSTFHrefResolver resolve = [&](const QString& href) -> TLeafInfo* {
        asked << href;
        return href == QLatin1String("../index.xml#doc-a") ? &target : nullptr;
    };
    std::unique_ptr<TSTFLeafInfo> info = ParseSTFLeafInfo22(p.root, false, resolve);
    ASSERT_TRUE(info);
    EXPECT_EQ(asked, QStringList({"../index.xml#doc-a", "b.pdf", "c.pdf", "d.pdf"}));

    const auto& docs = info->STFDocContentList;
    ASSERT_EQ(docs.size(), 5u);
    QStringList titles;
    for (const auto& d : docs)
        titles << d->title;
    EXPECT_EQ(titles, QStringList({"Synopsis", "B", "C", "D", "No link"}));

    // A top-level document: its link, tags and properties; the leaf-tag is not a document tag.
    const TSTFDocContent& a = *docs[0];
    EXPECT_EQ(a.LinkHref, QStringLiteral("../index.xml#doc-a"));
    EXPECT_EQ(a.RelativeLinkHref, a.LinkHref);
    EXPECT_EQ(a.LinkLeafInfo, &target);
    EXPECT_EQ(a.ParentContentBlock, nullptr);
    ASSERT_EQ(a.STFFileTagList.size(), 1u);
    EXPECT_EQ(a.STFFileTagList[0]->Name, QStringLiteral("synopsis"));
    ASSERT_EQ(a.STFPropertyList.size(), 1u);
    EXPECT_EQ(a.STFPropertyList[0]->Name, QStringLiteral("site-identifier"));
    EXPECT_EQ(a.STFPropertyList[0]->InfoType, QStringLiteral("us"));
    EXPECT_EQ(a.STFPropertyList[0]->Value, QStringLiteral("SITE-9"));
    EXPECT_EQ(docs[1]->LinkLeafInfo, nullptr);
    EXPECT_TRUE(docs[4]->LinkHref.isEmpty());

    // The nested block precedes the outer one; documents point at their nearest block.
    ASSERT_EQ(info->STFContentBlockList.size(), 2u);
    TSTFContentBlock* inner = info->STFContentBlockList[0].get();
    TSTFContentBlock* outer = info->STFContentBlockList[1].get();
    EXPECT_EQ(inner->BlockTitle, QStringLiteral("Inner"));
    EXPECT_EQ(outer->BlockTitle, QStringLiteral("Outer"));
    EXPECT_EQ(docs[1]->ParentContentBlock, outer);
    EXPECT_EQ(docs[2]->ParentContentBlock, inner);
    EXPECT_EQ(docs[3]->ParentContentBlock, outer);
    EXPECT_EQ(docs[4]->ParentContentBlock, nullptr);
    EXPECT_EQ(outer->STFDocContentList, (std::vector<TSTFDocContent*>{docs[1].get(), docs[3].get()}));
    EXPECT_EQ(outer->STFContentBlockList, std::vector<TSTFContentBlock*>{inner});

    // Block tags and properties; a tag's own value leaves out the text of its properties.
    ASSERT_EQ(outer->STFFileTagList.size(), 1u);
    const TSTFFileTag& tag = *outer->STFFileTagList[0];
    EXPECT_EQ(tag.Name, QStringLiteral("outer-tag"));
    EXPECT_EQ(tag.InfoType, QStringLiteral("us"));
    EXPECT_EQ(tag.Value, QString());
    ASSERT_EQ(tag.STFPropertyList.size(), 1u);
    EXPECT_EQ(tag.STFPropertyList[0]->Value, QStringLiteral("pv"));
    ASSERT_EQ(outer->STFPropertyList.size(), 1u);
    EXPECT_EQ(outer->STFPropertyList[0]->Name, QStringLiteral("p-outer"));
    // A tag without info-type is a plain study document tag.
    ASSERT_EQ(docs[2]->STFFileTagList.size(), 1u);
    EXPECT_EQ(docs[2]->STFFileTagList[0]->InfoType, QStringLiteral("Study Documents"));
    EXPECT_EQ(info->IndexOfDocContent(docs[3].get()), 3);
}

TEST(STFLayouts, OlderLayoutReadsTheDocumentElement) {
    Parsed p = parse(R"(<ectd:study xmlns:ectd="http://www.ich.org/ectd"
        xmlns:xlink="http://www.w3.org/1999/xlink" dtd-version="1.0">
      <document-identifier><title>T</title><doc-id>D</doc-id></document-identifier>
      <study-document><doc-content xlink:href="ignored.pdf"/></study-document>
      <document>
        <doc-content xlink:href="a.pdf"><title>A</title><file-tag name="t" info-type="fda"/></doc-content>
        <content-block><block-title>B</block-title><doc-content xlink:href="b.pdf"/></content-block>
      </document>
    </ectd:study>)");
    std::unique_ptr<TSTFLeafInfo> info = ParseSTFLeafInfo10(p.root, false);
    ASSERT_EQ(info->STFDocContentList.size(), 2u);
    EXPECT_EQ(info->STFDocContentList[0]->LinkHref, QStringLiteral("a.pdf"));
    // File tags are rewritten in both layouts; only category info-types keep their text in the older one.
    EXPECT_EQ(info->STFDocContentList[0]->STFFileTagList[0]->InfoType, QStringLiteral("us"));
    EXPECT_EQ(info->STFContentBlockList.size(), 1u);

    std::unique_ptr<TSTFLeafInfo> as22 = ParseSTFLeafInfo22(p.root, false);
    ASSERT_EQ(as22->STFDocContentList.size(), 1u);
    EXPECT_EQ(as22->STFDocContentList[0]->LinkHref, QStringLiteral("ignored.pdf"));
}

TEST(STFNodes, ElementNamesDecideWhatIsRead) {
    Parsed p = parse(R"(<r>
      <file-tag name="f" info-type="ich-e3">x<property name="p"/></file-tag>
      <leaf-tag name="l"/>
      <property>pv</property>
      <category name="c" info-type="fda"/>
      <doc-content/>
      <other name="o"/>
    </r>)");
    std::vector<xmlNode*> e = qx::elementChildren(p.root);
    ASSERT_EQ(e.size(), 6u);

    auto fileTag = ParseSTFFileTagNode(e[0]);
    ASSERT_TRUE(fileTag);
    EXPECT_EQ(fileTag->InfoType, QStringLiteral("ich"));
    EXPECT_EQ(fileTag->Value, QStringLiteral("x"));
    EXPECT_EQ(fileTag->STFPropertyList.size(), 1u);
    auto leafTag = ParseSTFFileTagNode(e[1]);
    ASSERT_TRUE(leafTag);
    EXPECT_EQ(leafTag->Name, QStringLiteral("l"));
    EXPECT_EQ(leafTag->InfoType, QStringLiteral("Study Documents"));
    EXPECT_FALSE(ParseSTFFileTagNode(e[2]));

    auto property = ParseSTFPropertyNode(e[2]);
    ASSERT_TRUE(property);
    EXPECT_EQ(property->Name, QString());
    EXPECT_EQ(property->InfoType, QString());
    EXPECT_EQ(property->Value, QStringLiteral("pv"));
    EXPECT_FALSE(ParseSTFPropertyNode(e[0]));

    // A category read on its own keeps its info-type as written; absent parts are "Study Documents".
    std::optional<TSTFCategory> category = ParseSTFCategoryNode(e[3]);
    ASSERT_TRUE(category);
    EXPECT_EQ(str(*category), "c|fda|Study Documents");
    EXPECT_FALSE(ParseSTFCategoryNode(e[5]));

    std::vector<std::unique_ptr<TSTFDocContent>> docs;
    std::vector<std::unique_ptr<TSTFContentBlock>> blocks;
    ParseDocContentNode(e[5], docs, nullptr);
    ParseContentBlockNode(e[4], blocks, docs);
    EXPECT_TRUE(docs.empty());
    EXPECT_TRUE(blocks.empty());
    ParseDocContentNode(e[4], docs, nullptr);
    EXPECT_EQ(docs.size(), 1u);
}

TEST(STFNodes, RecognisingAnSTFLeaf) {
    struct Case {
        const char* url;
        const char* applicationVersion;
        const char* version;
        const char* href;
        bool expected;
    };
    const Case cases[] = {
        {"/d/0000/m5/stf-1.xml", "", "", "m5/stf-1.xml", true},
        {"/d/0000/m5/STUDY.XML", "STF 2.2", "", "m5/STUDY.XML", true},
        {"/d/0000/m5/study.xml", "", "STF-2.2", "m5/study.xml", true},
        {"/d/0000/m5/study.xml", "stf 2.2", "stf", "m5/study.xml", false}, // markers are case-sensitive
        {"/d/0000/m5/STF-1.xml", "", "", "m5/STF-1.xml", false},
        {"/d/0000/m5/stf-1.pdf", "STF", "STF", "m5/stf-1.pdf", false}, // not an XML target
        {"", "STF", "", "m5/stf.xml", false},                          // no resolved target
        {"/d/0000/m5/stf-1.xml.bak", "", "", "m5/stf-1.xml.bak", false},
    };
    for (const Case& c : cases) {
        TLeafInfo leaf;
        leaf.url = QString::fromUtf8(c.url);
        leaf.application_version = QString::fromUtf8(c.applicationVersion);
        leaf.version = QString::fromUtf8(c.version);
        leaf.xlink_href = QString::fromUtf8(c.href);
        EXPECT_EQ(IsSTFLeaf(&leaf), c.expected) << c.url << " " << c.applicationVersion << " " << c.version;
    }
    EXPECT_FALSE(IsSTFLeaf(nullptr));
}

TEST(STFNodes, VersionsBefore22AreComparedAsText) {
    const std::pair<const char*, bool> cases[] = {
        {"1.0", true}, {"2.1", true}, {"2.2", false}, {"2.2.1", false},
        {"3.0", false}, {"10.0", true}, {"2.10", true}, {"", true},
    };
    for (const auto& [version, before] : cases)
        EXPECT_EQ(IsSTFVersionBefore22(QString::fromUtf8(version)), before) << version;
}
