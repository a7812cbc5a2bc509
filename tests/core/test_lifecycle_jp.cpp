// Japanese Module 1: content blocks and doc-contents in the sequence model, the merge of the
// regional files of several sequences, and the grouping of the versions of a document.

#include "app/xmlutil.h"
#include "model/dmparse.h"
#include "model/lifecycle.h"

#include <QString>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

const QString kJpApp = QStringLiteral(QUELLON_FIXTURES_DIR "/lifecycle/jp-app");

xmlNode* child(xmlNode* n, const char* name, const char* param = nullptr) {
    for (xmlNode* c = n ? n->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && qx::name(c) == QLatin1String(name) &&
            (!param || qx::attr(c, "param") == QLatin1String(param)))
            return c;
    return nullptr;
}

// Element children as "name" (content blocks as "content-block:param", documents as their href with
// nested documents in parentheses, titles with their text).
std::string outline(const xmlNode* n) {
    std::string out;
    for (const xmlNode* c = n->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        const QString name = qx::name(c);
        std::string item;
        if (name == QLatin1String("content-block"))
            item = "block:" + qx::attr(c, "param").toStdString();
        else if (name == QLatin1String("doc-content")) {
            item = qx::attr(c, "xlink:href").toStdString();
            std::string nested;
            for (const xmlNode* d = c->children; d; d = d->next)
                if (d->type == XML_ELEMENT_NODE && qx::name(d) == QLatin1String("doc-content"))
                    nested += (nested.empty() ? "" : " ") + qx::attr(d, "xlink:href").toStdString();
            if (!nested.empty())
                item += "(" + nested + ")";
        } else if (name == QLatin1String("block-title"))
            item = "title:" + qx::text(c).toStdString();
        else
            item = name.toStdString();
        out += (out.empty() ? "" : " | ") + item;
    }
    return out;
}

qx::DocPtr docAt(const char* url, const char* xml) {
    return qx::DocPtr(xmlReadMemory(xml, int(std::strlen(xml)), url, nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS));
}

TLeafInfo* docLeaf(const TSubmissionInfo* s, const char* fileName) {
    for (const auto& rec : s->ItemNodeInfoList)
        if (rec->NodeType == ntLeaf && rec->LeafInfo && rec->LeafInfo->xlink_href.endsWith(QLatin1String(fileName)))
            return rec->LeafInfo;
    return nullptr;
}

struct JapaneseApp : ::testing::Test {
    TDmParse dm;
    void SetUp() override {
        ASSERT_EQ(dm.OpenDossier(kJpApp), btApplication);
        ASSERT_EQ(dm.ApplicationInfo->Region, QStringLiteral("jp"));
    }
    const TSubmissionInfo* seq(const char* number) {
        return dm.ApplicationInfo->GetSubmissionBySequenceNum(QLatin1String(number));
    }
};

} // namespace

TEST_F(JapaneseApp, ContentBlocksBecomeSectionsAndDocContentsLeaves) {
    const TSubmissionInfo* q = seq("0000");
    ASSERT_NE(q, nullptr);
    ASSERT_FALSE(q->SectionsList.empty());
    const TSectionInfo* m1 = static_cast<TSectionInfo*>(q->SectionsList.front().objeCTD);
    EXPECT_EQ(m1->TagName, QStringLiteral("m1"));
    EXPECT_EQ(m1->FriendlyName, QStringLiteral("Module 1"));
    ASSERT_EQ(m1->ChildECTDsList.size(), 3u);
    const TSectionInfo* contents = m1->ChildECTDsList[0].Section();
    const TSectionInfo* forms = m1->ChildECTDsList[1].Section();
    const TSectionInfo* empty = m1->ChildECTDsList[2].Section();
    ASSERT_TRUE(contents && forms && empty);
    // A block title in capitals still names its block; a block without children is empty and its
    // parent says so.
    EXPECT_EQ(contents->CompositeName, QStringLiteral("1.1 Contents"));
    EXPECT_EQ(forms->parentSectionInfo, m1);
    EXPECT_TRUE(empty->EmptySection);
    EXPECT_FALSE(forms->EmptySection);
    EXPECT_TRUE(m1->HasEmptySection);

    const TLeafInfo* toc = docLeaf(q, "toc.pdf");
    const TLeafInfo* form = docLeaf(q, "form.pdf");
    ASSERT_TRUE(toc && form);
    EXPECT_EQ(toc->title, QStringLiteral("Table of contents"));
    EXPECT_EQ(form->title, QStringLiteral("form.pdf")); // no title: the file name of its href
    EXPECT_EQ(form->operation, QStringLiteral("new"));
    EXPECT_EQ(form->url, kJpApp + QStringLiteral("/0000/m1/jp/form.pdf"));
    EXPECT_EQ(form->containerFile, kJpApp + QStringLiteral("/0000/m1/jp/jp-regional-index.xml"));
    EXPECT_EQ(form->SectionNodeName, QStringLiteral("content-block"));
    EXPECT_TRUE(form->ID.isEmpty());
    EXPECT_EQ(form->SubmInfo, q);
    ASSERT_EQ(forms->ChildECTDsList.size(), 1u);
    EXPECT_EQ(forms->ChildECTDsList[0].Leaf(), form);

    // A relative href resolves under the regional file's folder; a "modified" property written with
    // a capital letter still counts.
    const TLeafInfo* cert = docLeaf(seq("0001"), "cert.pdf");
    ASSERT_NE(cert, nullptr);
    EXPECT_EQ(cert->url, kJpApp + QStringLiteral("/0001/m1/jp/cert.pdf"));
    const TLeafInfo* revised = docLeaf(seq("0001"), "0001/m1/jp/form.pdf");
    ASSERT_NE(revised, nullptr);
    EXPECT_EQ(revised->modified_file, QStringLiteral("../../../0000/m1/jp/form.pdf"));
}

TEST_F(JapaneseApp, VersionsOfADocumentAreFoundByFile) {
    TLeafInfo* form0 = docLeaf(seq("0000"), "0000/m1/jp/form.pdf");
    TLeafInfo* form1 = docLeaf(seq("0001"), "0001/m1/jp/form.pdf");
    ASSERT_TRUE(form0 && form1);
    EXPECT_EQ(dm.GetPreviousVersion(form1), form0);
    EXPECT_EQ(dm.GetNextVersion(form0), form1);
    EXPECT_EQ(int(dm.GetLeafLifecycleStatus(form0)), 16);
    EXPECT_EQ(int(dm.GetLeafLifecycleStatus(form1)), 17);
    EXPECT_EQ(int(dm.GetLeafLifecycleStatus(docLeaf(seq("0000"), "toc.pdf"))), 21);
}

TEST_F(JapaneseApp, CurrentViewJoinsBlocksAndNestsOlderVersions) {
    TCurrentViewDocuments view = dm.BuildCurrentViewDocuments();
    xmlNode* root = qx::root(view.Regional.get());
    ASSERT_NE(root, nullptr);
    // Identifier and administrative block gone: the Module 1 block is the document's first child.
    EXPECT_EQ(outline(root), "document");
    xmlNode* document = child(root, "document");
    EXPECT_EQ(outline(document), "block:m1");
    xmlNode* m1 = child(document, "content-block");
    EXPECT_EQ(outline(m1), "title:Module 1 | block:m1-1 | block:m1-2 | block:m1-9 | block:m1-3");
    // Blocks with the same param hold the documents of both sequences, under the first title; the
    // revised form carries its older version.
    EXPECT_EQ(outline(child(m1, "content-block", "m1-2")), "title:1.2 Forms | ../../../0001/m1/jp/form.pdf(../../../0000/m1/jp/form.pdf)");
    EXPECT_EQ(outline(child(m1, "content-block", "m1-3")), "title:1.3 Certificates | cert.pdf");

    // The Japanese placement rules are the regional Module 1's: a section of index.xml that only a
    // later sequence has is added, in the order of the section titles.
    xmlNode* summaries = child(qx::root(view.Index.get()), "m2-common-technical-document-summaries");
    EXPECT_EQ(outline(summaries), "m2-2-introduction | m2-3-quality-overall-summary");
    xmlNode* quality = child(summaries, "m2-3-quality-overall-summary");
    ASSERT_NE(quality, nullptr);
    xmlNode* j2 = child(quality, "leaf");
    ASSERT_NE(j2, nullptr);
    EXPECT_EQ(qx::attr(j2, "ID"), QStringLiteral("j2"));
    EXPECT_EQ(qx::attr(j2, "container_file"), kJpApp + QStringLiteral("/0001/index.xml"));
}

TEST(JapaneseGrouping, MembersNestUnderTheNewestInReverseOrder) {
    // b modifies a; c modifies b; d stands alone. Positions: a 0, b 1, c 2, d 3.
    qx::DocPtr d = docAt("/app/0003/m1/jp/jp-regional-index.xml",
                         "<content-block xmlns:xlink='l'>"
                         "<doc-content xlink:href='../x/a.pdf'><title>a</title></doc-content>"
                         "<doc-content xlink:href='../x/b.pdf'><property name='modified'>../X/A.pdf</property></doc-content>"
                         "<doc-content xlink:href='x/c.pdf'><property name='modified'>./x/b.pdf</property></doc-content>"
                         "<doc-content xlink:href='x/d.pdf'/>"
                         "</content-block>");
    TDmParse dm;
    TLifecycleMerger merger(QStringLiteral("jp"), dm.TitleLists, dm.UserSettings);
    merger.RestructureMergedJPRegionXML(qx::root(d.get()));
    EXPECT_EQ(outline(qx::root(d.get())), "x/c.pdf(../x/a.pdf ../x/b.pdf) | x/d.pdf");
}

TEST(JapaneseGrouping, EmptyAccumulatedRegionalFileGivesWay) {
    qx::DocPtr acc = docAt("/app/0000/m1/jp/jp-regional-index.xml", "<universal/>");
    qx::DocPtr next = docAt("/app/0001/m1/jp/jp-regional-index.xml",
                            "<universal><document-identifier/><document><content-block param='admin'/>"
                            "<content-block param='m1'/></document></universal>");
    TDmParse dm;
    TLifecycleMerger merger(QStringLiteral("jp"), dm.TitleLists, dm.UserSettings);
    EXPECT_EQ(merger.MergeJPRegionalDocument(acc.get(), next.get()), next.get());
    EXPECT_EQ(outline(child(qx::root(next.get()), "document")), "block:m1");
}
