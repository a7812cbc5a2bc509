// The folder and NeeS views built from small folders written for each test: the NeeS test, the
// merge of the sequences' folders, the table-of-contents flags and the NeeS menu's file search.

#include "nav/folderview.h"
#include "nav/virtualtree.h"
#include "reader_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace {

using readertest::WriteFile;

// The tree as indented lines of the given display text, for whole-tree comparisons.
std::string dump(const TVirtualTree& tree, QString (*text)(const TVirtualNode*)) {
    // Each node is indented two spaces per level, so a node at level 2 gets four spaces. Nodes
    // come in the order tree.Nodes() yields them, and the expected dumps in these tests are
    // written parent first, then its children.
    std::string out;
    for (TVirtualNode* n : tree.Nodes())
        out += std::string(size_t(2 * n->Level()), ' ') + text(n).toStdString() + "\n";
    return out;
}

// A two-sequence NeeS folder; each sequence has its tables of contents.
void writeNeeS(const QString& root) {
    // Both sequences share ctd-toc.pdf and m1/m1-toc.pdf, but their m2/23-qos folders hold
    // differently named files. The merged view therefore shows one 23-qos folder with two files,
    // and there are 8 PDFs in all (4 per sequence).
    for (const char* seq : {"0000", "0001"}) {
        const QString s = QLatin1String(seq);
        WriteFile(root, s + "/ctd-toc.pdf", "%PDF");
        WriteFile(root, s + "/m1/m1-toc.pdf", "%PDF");
    }
    WriteFile(root, "0000/m2/m2-toc.pdf", "%PDF");
    WriteFile(root, "0000/m2/23-qos/qos.pdf", "%PDF");
    WriteFile(root, "0001/m2/m2-toc.pdf", "%PDF");
    WriteFile(root, "0001/m2/23-qos/qos-update.pdf", "%PDF");
}

// Each case writes its files into a fresh folder with the content "x". A true result therefore
// rests on the paths alone, not on the files being real PDFs.
TEST(NeeSFolderTest, WhichFoldersAreNeeS) {
    struct Case {
        const char* name;
        std::vector<const char*> files; // relative paths written
        bool nees;
    } cases[] = {
        {"plain NeeS", {"0000/ctd-toc.pdf", "0000/m1/m1-toc.pdf"}, true},
        {"upper-case names", {"0000/CTD-TOC.PDF", "0000/m3/M3-toc.pdf"}, true},
        {"sequence name not four digits", {"0000/ctd-toc.pdf", "0001a/ctd-toc.pdf"}, false},
        {"sequence name of three digits", {"000/ctd-toc.pdf"}, false},
        {"no ctd table of contents", {"0000/m1/m1-toc.pdf"}, false},
        {"module folder without its table", {"0000/ctd-toc.pdf", "0000/m2/other.pdf"}, false},
        {"only files, no sequence folder", {"ctd-toc.pdf"}, false},
        {"eCTD sequence", {"0000/index.xml", "0000/m1/us/us-regional.xml"}, false},
    };
    // The "0001a" case also has a valid "0000" beside it, so one badly named sequence folder is
    // enough to make the whole folder not NeeS.
    for (const Case& c : cases) {
        QTemporaryDir dir;
        for (const char* f : c.files)
            WriteFile(dir.path(), QLatin1String(f), "x");
        // The case name is streamed into the failure message, so a failing row can be identified
        // in the loop.
        EXPECT_EQ(IsNeeSFolder(dir.path()), c.nees) << c.name;
    }
    // A missing path and an empty string both give false rather than an error.
    EXPECT_FALSE(IsNeeSFolder(QStringLiteral("/nonexistent/quellon-nees")));
    EXPECT_FALSE(IsNeeSFolder(QString()));
}

TEST(NeeSViewTest, SequencesMergeIntoOneTreeWithEachFileLabelled) {
    QTemporaryDir dir;
    writeNeeS(dir.path());
    TVirtualTree tree;
    TFolderViewBuilder builder;
    // The third argument becomes the root's text, as the first line of the expected dump shows.
    ASSERT_TRUE(builder.BuildNeeSView(tree, dir.path(), QStringLiteral("Cumulative View")));
    // One "m1" folder with both sequences' tables; folders below modules merge too; the ctd tables
    // stay apart at the top.
    EXPECT_EQ(dump(tree, NeeSViewText), "Cumulative View\n"
                                        "  ctd-toc.pdf (0000)\n"
                                        "  m1\n"
                                        "    m1-toc.pdf (0000)\n"
                                        "    m1-toc.pdf (0001)\n"
                                        "  m2\n"
                                        "    23-qos\n"
                                        "      qos.pdf (0000)\n"
                                        "      qos-update.pdf (0001)\n"
                                        "    m2-toc.pdf (0000)\n"
                                        "    m2-toc.pdf (0001)\n"
                                        "  ctd-toc.pdf (0001)\n");
    // The root is the only node of type ntPhysicalNeES. It starts expanded and has its own image
    // index, unlike the folder and file nodes checked below.
    TVirtualNode* root = tree.GetFirst();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Data().NodeType, ntPhysicalNeES);
    EXPECT_TRUE(root->IsExpanded());
    EXPECT_EQ(NeeSViewImage(root), 28);

    // Each file points at its own sequence's copy; folders keep their record.
    int files = 0;
    // Every node below the root must carry the TNeESCumulative record it was built from and be
    // flagged as under the current view. For merged folders, the record is the one kept by the
    // merge.
    for (TVirtualNode* n : tree.Nodes()) {
        const TItemNodeInfo& d = n->Data();
        if (n == root)
            continue;
        ASSERT_NE(d.ANeESObj, nullptr);
        EXPECT_TRUE(d.isUnderCurrentView);
        if (d.NodeType == ntPhysicsFile) {
            ++files;
            // The full path is rebuilt as root/SequenceNum/RelativePath, for example
            // dir/0001/m2/23-qos/qos-update.pdf. RelativePath therefore excludes the sequence
            // folder.
            const QString expected = dir.path() + "/" + d.ANeESObj->SequenceNum + "/" + d.ANeESObj->RelativePath;
            EXPECT_EQ(d.PhysicsFileInfo->LongFileName, expected);
            EXPECT_EQ(NeeSViewImage(n), 2); // PDF
        } else {
            EXPECT_EQ(d.NodeType, ntPhysicsFolder);
            // A folder's image follows its state: 1 when expanded, 0 when collapsed.
            EXPECT_EQ(NeeSViewImage(n), n->IsExpanded() ? 1 : 0);
        }
    }
    // 8 is the 4 PDFs of each of the two sequences written by writeNeeS.
    EXPECT_EQ(files, 8);
}

// The merge key is the full relative path. "m1/a" collects x.pdf and y.pdf, while "m2/a" and
// "m3/m1" stay separate folders. m3, which only 0001 has, appears after 0001's ctd-toc.pdf.
// notes.pdf, a file directly inside 0002, lands at the top level.
TEST(NeeSViewTest, FoldersMergeByTheirWholePathNotTheirName) {
    // Folders named alike at other places ("a" in m1 and m2, "m1" inside m3), folders that only a
    // later sequence has, and files directly inside the sequences.
    QTemporaryDir dir;
    for (const char* f : {"0000/ctd-toc.pdf", "0000/m1/m1-toc.pdf", "0000/m1/a/x.pdf", "0000/m2/m2-toc.pdf",
                          "0001/ctd-toc.pdf", "0001/m1/m1-toc.pdf", "0001/m1/a/y.pdf", "0001/m1/b/z.pdf",
                          "0001/m3/m3-toc.pdf", "0001/m3/m1/deep.pdf", "0002/ctd-toc.pdf", "0002/m2/m2-toc.pdf",
                          "0002/m2/a/w.pdf", "0002/notes.pdf"})
        WriteFile(dir.path(), QLatin1String(f), "%PDF");
    TVirtualTree tree;
    TFolderViewBuilder builder;
    ASSERT_TRUE(builder.BuildNeeSView(tree, dir.path(), QStringLiteral("Cumulative View")));
    // Files never merge, so each sequence's top-level ctd-toc.pdf follows everything earlier
    // sequences added. The same holds for the per-sequence m1-toc.pdf and m2-toc.pdf inside merged
    // folders.
    EXPECT_EQ(dump(tree, NeeSViewText), "Cumulative View\n"
                                        "  ctd-toc.pdf (0000)\n"
                                        "  m1\n"
                                        "    a\n"
                                        "      x.pdf (0000)\n"
                                        "      y.pdf (0001)\n"
                                        "    m1-toc.pdf (0000)\n"
                                        "    b\n"
                                        "      z.pdf (0001)\n"
                                        "    m1-toc.pdf (0001)\n"
                                        "  m2\n"
                                        "    m2-toc.pdf (0000)\n"
                                        "    a\n"
                                        "      w.pdf (0002)\n"
                                        "    m2-toc.pdf (0002)\n"
                                        "  ctd-toc.pdf (0001)\n"
                                        "  m3\n"
                                        "    m1\n"
                                        "      deep.pdf (0001)\n"
                                        "    m3-toc.pdf (0001)\n"
                                        "  ctd-toc.pdf (0002)\n"
                                        "  notes.pdf (0002)\n");
    // A second build starts from nothing: the same tree, not one merged into the first.
    ASSERT_TRUE(builder.BuildNeeSView(tree, dir.path(), QStringLiteral("Cumulative View")));
    // 22 is the line count of the dump above. A rebuild that merged into the previous tree would
    // count more.
    EXPECT_EQ(tree.TotalCount(), 22);
}

// A folder that passed once is made non-NeeS by adding "0001a". The failed rebuild must leave both
// the tree and FolderStructList empty, so nothing from the first build survives.
TEST(NeeSViewTest, NotNeeSLeavesTheTreeEmpty) {
    QTemporaryDir dir;
    writeNeeS(dir.path());
    TVirtualTree tree;
    TFolderViewBuilder builder;
    ASSERT_TRUE(builder.BuildNeeSView(tree, dir.path(), QStringLiteral("root")));
    WriteFile(dir.path(), "0001a/ctd-toc.pdf", "x");
    EXPECT_FALSE(builder.BuildNeeSView(tree, dir.path(), QStringLiteral("root")));
    EXPECT_EQ(tree.TotalCount(), 0);
    EXPECT_TRUE(builder.FolderStructList.empty());
}

TEST(NeeSMergeTest, FoldersMergeFilesNeverDo) {
    // Builds one record with the fields MergeNeESItem reads. LevelDepth 1 is a top-level entry of
    // a sequence, and ParentLevelDisplayStr names the folder above it.
    auto item = [](const char* seq, const char* name, int depth, TLevelType type, const char* parent, const char* rel) {
        auto i = std::make_unique<TNeESCumulative>();
        i->SequenceNum = QLatin1String(seq);
        i->DisplayString = QLatin1String(name);
        i->LevelDepth = depth;
        i->LevelType = type;
        i->ParentLevelDisplayStr = QLatin1String(parent);
        i->RelativePath = QLatin1String(rel);
        return i;
    };
    std::vector<std::unique_ptr<TNeESCumulative>> list;
    // MergeNeESItem returns the record that now stands for the item. For a folder already present
    // from an earlier sequence, that is the existing record, which the EXPECT_EQ lines below
    // compare against.
    TNeESCumulative* m3 = MergeNeESItem(list, item("0000", "m3", 1, ltFolder, "", "m3"));
    TNeESCumulative* sub = MergeNeESItem(list, item("0000", "32-body", 2, ltFolder, "m3", "m3/32-body"));
    // The same folder of a later sequence merges into the first one, at every depth.
    EXPECT_EQ(MergeNeESItem(list, item("0001", "m3", 1, ltFolder, "", "m3")), m3);
    EXPECT_EQ(MergeNeESItem(list, item("0001", "32-body", 2, ltFolder, "m3", "m3/32-body")), sub);
    // A file of the same name stays separate per sequence.
    MergeNeESItem(list, item("0000", "a.pdf", 3, ltFile, "32-body", "m3/32-body/a.pdf"));
    MergeNeESItem(list, item("0001", "a.pdf", 3, ltFile, "32-body", "m3/32-body/a.pdf"));
    // A folder of the same name elsewhere is a different folder: "32-body" under "m2" is not the
    // one under "m3", and a file named like a folder does not take children.
    TNeESCumulative* m2 = MergeNeESItem(list, item("0000", "m2", 1, ltFolder, "", "m2"));
    TNeESCumulative* other = MergeNeESItem(list, item("0000", "32-body", 2, ltFolder, "m2", "m2/32-body"));
    EXPECT_NE(other, sub);
    // A top-level file "m4" is followed by a folder "m4" from 0001. The folder must become a new
    // entry rather than merge into the file, and its child must go under the folder.
    MergeNeESItem(list, item("0000", "m4", 1, ltFile, "", "m4"));
    TNeESCumulative* m4 = MergeNeESItem(list, item("0001", "m4", 1, ltFolder, "", "m4"));
    TNeESCumulative* inM4 = MergeNeESItem(list, item("0001", "x.pdf", 2, ltFile, "m4", "m4/x.pdf"));

    // Only depth-1 items reach the top list: m3, m2, the file m4 and the folder m4, in insertion
    // order. The deeper items live in their parents' ChildList.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].get(), m3);
    ASSERT_EQ(m3->ChildList.size(), 1u);
    // The two a.pdf records of sequences 0000 and 0001 both stay under the one merged 32-body, in
    // the order they were merged.
    ASSERT_EQ(sub->ChildList.size(), 2u);
    EXPECT_EQ(sub->ChildList[0]->SequenceNum, QStringLiteral("0000"));
    EXPECT_EQ(sub->ChildList[1]->SequenceNum, QStringLiteral("0001"));
    ASSERT_EQ(m2->ChildList.size(), 1u);
    EXPECT_EQ(m2->ChildList[0].get(), other);
    EXPECT_EQ(list[2]->LevelType, ltFile);
    EXPECT_EQ(list[3].get(), m4);
    ASSERT_EQ(m4->ChildList.size(), 1u);
    EXPECT_EQ(m4->ChildList[0].get(), inM4);
}

TEST(FolderViewTest, ListsEverythingAndFindsTablesOfContents) {
    QTemporaryDir dir;
    writeNeeS(dir.path());
    // A non-PDF name with a space and an apostrophe is listed like any other entry.
    WriteFile(dir.path(), "0001/m2/Reviewer's Guide.docx", "x");
    TVirtualTree tree;
    TFolderViewBuilder builder;
    builder.BuildFolderView(tree, dir.path());
    const std::string name = QFileInfo(dir.path()).fileName().toStdString();
    // The plain folder view shows the physical tree without merging, under the root folder's own
    // name.
    EXPECT_EQ(dump(tree, FolderViewText), name + "\n"
                                                 "  0000\n"
                                                 "    ctd-toc.pdf\n"
                                                 "    m1\n"
                                                 "      m1-toc.pdf\n"
                                                 "    m2\n"
                                                 "      23-qos\n"
                                                 "        qos.pdf\n"
                                                 "      m2-toc.pdf\n"
                                                 "  0001\n"
                                                 "    ctd-toc.pdf\n"
                                                 "    m1\n"
                                                 "      m1-toc.pdf\n"
                                                 "    m2\n"
                                                 "      23-qos\n"
                                                 "        qos-update.pdf\n"
                                                 "      m2-toc.pdf\n"
                                                 "      Reviewer's Guide.docx\n");
    // There is one flag per table of contents. Here ctd, m1 and m2 are set, and m3 to m5 are not.
    // TocFound is a std::array<bool, 6>, compared as a whole.
    const std::array<bool, 6> found{true, true, true, false, false, false};
    EXPECT_EQ(builder.TocFound, found);
    TVirtualNode* root = tree.GetFirst();
    EXPECT_TRUE(root->IsExpanded());
    EXPECT_EQ(FolderViewImage(root), FolderIcon::PhysicsFolderOpen);
    EXPECT_EQ(FolderViewImage(root->FirstChild()), FolderIcon::PhysicsFolderClosed);
    EXPECT_EQ(root->Data().PhysicsFolderInfo->LongFolderName, dir.path());

    // The NeeS menu opens the first matching file in tree order, named exactly.
    TVirtualNode* m2 = FindTocFileNode(tree, TNeeSToc::M2);
    ASSERT_NE(m2, nullptr);
    EXPECT_EQ(m2->Data().PhysicsFileInfo->LongFileName, dir.path() + "/0000/m2/m2-toc.pdf");
    EXPECT_EQ(FindTocFileNode(tree, TNeeSToc::M3), nullptr);
}

TEST(FolderViewTest, TableOfContentsFlagsIgnoreCaseButTheMenuDoesNot) {
    QTemporaryDir dir;
    // The flags match names in any case, so M4-TOC.pdf sets flag 4, but the menu search does not
    // find it. m5-toc.pdf two folders down is still found, so depth does not matter.
    WriteFile(dir.path(), "a/M4-TOC.pdf", "x");
    WriteFile(dir.path(), "b/deeper/m5-toc.pdf", "x");
    TVirtualTree tree;
    TFolderViewBuilder builder;
    builder.BuildFolderView(tree, dir.path());
    const std::array<bool, 6> found{false, false, false, false, true, true};
    EXPECT_EQ(builder.TocFound, found);
    EXPECT_EQ(FindTocFileNode(tree, TNeeSToc::M4), nullptr);
    EXPECT_NE(FindTocFileNode(tree, TNeeSToc::M5), nullptr);
    // A second build starts from nothing.
    QTemporaryDir empty;
    // Rebuilding from an empty folder must reset every flag and leave only the root node.
    builder.BuildFolderView(tree, empty.path());
    EXPECT_EQ(builder.TocFound, (std::array<bool, 6>{}));
    EXPECT_EQ(tree.TotalCount(), 1);
}

TEST(FolderViewTest, LinkedFolderIsShownButNotEntered) {
    QTemporaryDir dir;
    WriteFile(dir.path(), "real/file.pdf", "x");
    // loop is a symbolic link back to the root. Entering it would recurse without end, so the
    // expected dump lists loop with no children.
    ASSERT_TRUE(QFile::link(dir.path(), dir.path() + "/real/loop"));
    TVirtualTree tree;
    TFolderViewBuilder builder;
    builder.BuildFolderView(tree, dir.path());
    const std::string name = QFileInfo(dir.path()).fileName().toStdString();
    EXPECT_EQ(dump(tree, FolderViewText), name + "\n  real\n    file.pdf\n    loop\n");
}

// The Progress callback must fire once per entry below the root, files and folders alike, and the
// tree must match a build without a callback.
TEST(FolderViewTest, ProgressIsCalledOnceForEveryEntryAndChangesNothing) {
    struct Case {
        const char* name;
        std::vector<const char*> files; // relative paths written
        int entries;                    // folders and files below the root
    };
    const std::vector<Case> cases{
        {"empty folder", {}, 0},
        {"files only", {"a.pdf", "b.pdf", "c.xml"}, 3},
        {"nested folders", {"0000/index.xml", "0000/m1/us/cover.pdf", "0001/m2/23-qos/qos.pdf"}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        for (const char* f : c.files)
            WriteFile(dir.path(), QString::fromLatin1(f), "x");
        TVirtualTree plainTree;
        TFolderViewBuilder plain;
        plain.BuildFolderView(plainTree, dir.path());

        TVirtualTree tree;
        TFolderViewBuilder builder;
        int calls = 0;
        builder.Progress = [&calls] { ++calls; };
        builder.BuildFolderView(tree, dir.path());
        EXPECT_EQ(calls, c.entries);
        // TotalCount includes the root, hence entries + 1.
        EXPECT_EQ(tree.TotalCount(), c.entries + 1);
        EXPECT_EQ(dump(tree, FolderViewText), dump(plainTree, FolderViewText));
    }
}

TEST(FolderPopupTest, ItemsByNode) {
    QTemporaryDir dir;
    WriteFile(dir.path(), "0000/ctd-toc.pdf", "x");
    WriteFile(dir.path(), "0000/data.zip", "x");
    TVirtualTree tree;
    TFolderViewBuilder builder;
    builder.BuildFolderView(tree, dir.path());
    TVirtualNode* folder = tree.GetFirst()->FirstChild();
    TVirtualNode* pdf = FindTocFileNode(tree, TNeeSToc::CTD);
    TVirtualNode* zip = nullptr;
    for (TVirtualNode* n : tree.Nodes())
        if (FolderViewText(n) == QLatin1String("data.zip"))
            zip = n;
    ASSERT_NE(zip, nullptr);
    // Marking the PDF as referring to the same file as another leaf is what brings up the
    // same-file menu item and the coloured text checked below.
    pdf->Data().PhysicsFileInfo->referSameFile = true;

    using F = TFolderPopupItem;
    // Each of the five items is shown as 'E' for visible and enabled, 'd' for visible but
    // disabled, or '-' for hidden. The string is compared with the items column of the cases.
    const auto visible = [](const TFolderPopupState& s) {
        std::string v;
        for (F f : {F::Open, F::OpenInNewWindow, F::LeafsReferenceSameFile, F::ExpandAll, F::CollapseAll})
            v += s[f].Visible ? (s[f].Enabled ? 'E' : 'd') : '-';
        return v;
    };
    struct Case {
        const char* name;
        TVirtualNode* node;
        bool nees;
        const char* region;
        const char* items; // Open, New window, Same file, Expand, Collapse
        const char* newWindowKey;
    } cases[] = {
        {"folder", folder, false, "us", "---EE", ""},
        {"cross-referenced pdf", pdf, false, "us", "EEE--", "msg.mainunit.mi.open.in.new.window"},
        {"cross-referenced pdf, jp", pdf, false, "jp", "EE---", "msg.mainunit.mi.open.in.new.window"},
        {"cross-referenced pdf in the NeeS tree", pdf, true, "us", "EE---", "msg.mainunit.mi.open.in.new.window"},
        {"archive", zip, false, "eu", "EE---", "msg.mainunit.mi.save"},
        {"nothing focused", nullptr, false, "us", "-----", ""},
    };
    for (const Case& c : cases) {
        const TFolderPopupState s = ComputeFolderPopup(c.node, c.nees, QLatin1String(c.region));
        EXPECT_EQ(visible(s), c.items) << c.name;
        // An empty key means the caption of the second item is not checked for that case.
        if (*c.newWindowKey) {
            EXPECT_EQ(s[F::OpenInNewWindow].CaptionKey, QLatin1String(c.newWindowKey)) << c.name;
        }
    }
    // Magenta marks a cross-referenced file in region "us". For "jp", or for a file without the
    // flag, the colour is invalid, which leaves the default colour.
    EXPECT_EQ(FolderViewFontColor(pdf, QStringLiteral("us")), QColor(Qt::magenta));
    EXPECT_FALSE(FolderViewFontColor(pdf, QStringLiteral("jp")).isValid());
    EXPECT_FALSE(FolderViewFontColor(zip, QStringLiteral("us")).isValid());
}

} // namespace
