// Bookmarks: size texts, the bookmark file and its folder, adding leaves and branches with the
// repeat test, removal after sorting.

#include "app/folders.h"
#include "app/langmodule.h"
#include "bookmarks/bookmarks.h"
#include "model/dmparse.h"
#include "nav/virtualtree.h"

#include "model_builder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

// gtest finds this overload when it prints a QString in a failure message, so a mismatch shows as
// quoted UTF-8 text. maybe_unused keeps the build quiet when no assertion needs it.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Builds a QString from a UTF-8 literal; the expectations below compare against it.
QString S(const char* s) {
    return QString::fromUtf8(s);
}

// Creates or truncates the file and fills it with exactly size 'x' bytes, so the size on disk is
// known. A failing ASSERT_TRUE only returns from this helper, so the calling test goes on and
// fails later on the missing file.
void writeBytes(const QString& path, qint64 size) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'x'));
}

// Each pair of cases sits on one side of a unit boundary. Up to 1024 the value stays in bytes with
// the locale's group separator; one byte more switches to KB with one decimal. 1048576 is still
// 1024.0 KB and 1048577 becomes 1.0 MB. Under German rules 1536 / 1024 = 1.5 shows as 1,5 KB, and
// 1024 groups with a dot. 3 << 31 = 6442450944 bytes gives 6144.0 MB, so there is no step above
// MB.
TEST(BookmarkSizes, TextsAtTheBoundariesUseTheLocaleSeparators) {
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    struct Case {
        qint64 bytes;
        const QLocale* locale;
        const char* expected;
    } cases[] = {
        {0, &en, "0 Bytes"},         {1024, &en, "1,024 Bytes"},       {1025, &en, "1.0 KB"},
        {1048576, &en, "1024.0 KB"}, {1048577, &en, "1.0 MB"},         {1024, &de, "1.024 Bytes"},
        {1536, &de, "1,5 KB"},       {5 * 1048576 / 2, &en, "2.5 MB"}, {qint64(3) << 31, &en, "6144.0 MB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatByteCount(c.bytes, *c.locale), S(c.expected)) << c.bytes;
}

// FormatFileSize reads the size from disk and formats it by the same boundaries as
// FormatByteCount. A missing file gives the text LangStrOr returns for the not-found key, not a
// size.
TEST(BookmarkSizes, FilesOnDisk) {
    QTemporaryDir dir;
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    writeBytes(dir.filePath("a.pdf"), 1024);
    writeBytes(dir.filePath("b.pdf"), 1025);
    EXPECT_EQ(FormatFileSize(dir.filePath("a.pdf"), en), S("1,024 Bytes"));
    EXPECT_EQ(FormatFileSize(dir.filePath("b.pdf"), en), S("1.0 KB"));
    EXPECT_EQ(FormatFileSize(dir.filePath("gone.pdf"), en),
              LangStrOr(QStringLiteral("msg.mainunit.file.not.found"), QStringLiteral("File not found")));
    // A folder has no size of its own: stored as unknown, shown empty.
    EXPECT_EQ(FormatFileSize(dir.path(), en), S("-1 Bytes"));
    // BookmarkSizeCell turns the stored "-1 Bytes" text into an empty cell.
    EXPECT_EQ(BookmarkSizeCell(FormatFileSize(dir.path(), en)), QString());
}

// The name is built as data folder, bookmarks, caption, then the sequence number when one is
// given, then offline-info.xml. Called with three arguments, the folder exists afterwards, as the
// check on the single-sequence name expects.
TEST(BookmarkFolder, OneFolderPerApplicationAndPerSingleSequence) {
    QTemporaryDir dir;
    const QString data = dir.path() + QLatin1Char('/');
    const QString app = BookmarkFileName(data, S("EU-123 Drug"), QString());
    const QString single = BookmarkFileName(data, S("EU-123 Drug"), S("0003"));
    EXPECT_EQ(app, data + S("bookmarks/EU-123 Drug/offline-info.xml"));
    EXPECT_EQ(single, data + S("bookmarks/EU-123 Drug/0003/offline-info.xml"));
    EXPECT_TRUE(QFileInfo(single).absoluteDir().exists());
    // A caption is somebody else's text: it never leads out of the bookmark folder.
    for (const char* caption : {"../../x", "..", "a/b", "."}) {
        // Each caption could climb or nest folders. After cleanPath the name must stay under
        // bookmarks/ and have as many slashes as a plain one-level caption, so both ".." and "a/b"
        // end up as a single folder level.
        const QString name = BookmarkFileName(data, S(caption), QString(), false);
        EXPECT_TRUE(QDir::cleanPath(name).startsWith(data + S("bookmarks/"))) << name.toStdString();
        EXPECT_EQ(QDir::cleanPath(name).count(QLatin1Char('/')),
                  QString(data + S("bookmarks/x/offline-info.xml")).count(QLatin1Char('/')))
            << name.toStdString();
    }
}

// GetBookmarkFileName works from the parse. With an application backbone it uses the application
// folder name alone. With a submission backbone it adds the number of the sequence, here 0007, so
// the two bookmark sets do not share a file.
TEST(BookmarkFolder, SingleSequenceKeepsItsOwnFile) {
    TDmParse parse;
    parse.ApplicationInfo->AppFolderName = S("US-000123");
    AddModelSequence(parse, S("0007"), S("us"));
    parse.BackboneInfoManager.BackboneType = btApplication;
    const QString asApplication = GetBookmarkFileName(parse);
    parse.BackboneInfoManager.BackboneType = btSubmission;
    const QString alone = GetBookmarkFileName(parse);
    EXPECT_EQ(asApplication, GetAppDataFolder() + S("bookmarks/US-000123/offline-info.xml"));
    EXPECT_EQ(alone, GetAppDataFolder() + S("bookmarks/US-000123/0007/offline-info.xml"));
    // A NeeS folder: named after its folder, never after the dossier opened before it.
    parse.BackboneInfoManager.BackboneType = btNeeS;
    parse.BackboneInfoManager.BackbonePath = S("/data/nees-folder/");
    // The trailing slash of BackbonePath is ignored, so the last segment "nees-folder" names the
    // folder, and "_" fills the sequence level.
    EXPECT_EQ(GetBookmarkFileName(parse), GetAppDataFolder() + S("bookmarks/nees-folder/_/offline-info.xml"));

    TOfflineNodeInfo item;
    item.SequenceNumber = S("0007");
    item.LocalFileName = S("/d/0007/m1/a.pdf");
    // This writes into the real app-data folder, not a temporary one. The Load through the
    // application name staying empty shows the two names lead to different files. RemoveAll at the
    // end clears what the test wrote.
    ASSERT_TRUE(TBookmarkFile(alone).Append(item));
    EXPECT_EQ(TBookmarkFile(alone).Load().size(), 1u);
    EXPECT_TRUE(TBookmarkFile(asApplication).Load().empty());
    ASSERT_TRUE(TBookmarkFile(alone).RemoveAll());
}

// The title holds XML special characters and quotes, so it only survives the round trip if writing
// escapes them and loading restores them.
TEST(BookmarkFile, RoundTripAndBadImageIndex) {
    QTemporaryDir dir;
    const QString name = dir.filePath("offline-info.xml");
    TOfflineNodeInfo a;
    a.SectionName = S("2.5 Clinical Overview");
    a.SequenceNumber = S("0001");
    a.DocumentTitle = S("Overview <draft> & \"notes\"");
    a.LocalFileName = S("/d/0001/m2/25-clin-over.pdf");
    a.FileSize = S("1.0 KB");
    a.DocImageIndex = 7;
    a.LifecycleStatus = S("Current");
    TBookmarkFile file(name);
    ASSERT_TRUE(file.Append(a));
    TOfflineNodeInfo b = a;
    b.SequenceNumber = S("0002");
    ASSERT_TRUE(file.Append(b));
    QString error;
    // Passing an error pointer makes Load report a problem as text; an empty text means every item
    // was read.
    const std::vector<TOfflineNodeInfo> back = file.Load(&error);
    EXPECT_TRUE(error.isEmpty());
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].DocumentTitle, a.DocumentTitle);
    EXPECT_EQ(back[0].SectionName, a.SectionName);
    EXPECT_EQ(back[0].FileSize, a.FileSize);
    EXPECT_EQ(back[0].DocImageIndex, 7);
    EXPECT_EQ(back[0].LifecycleStatus, a.LifecycleStatus);
    EXPECT_EQ(back[1].SequenceNumber, S("0002"));
    // Children in the file's documented order.
    QFile raw(name);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray text = raw.readAll();
    const char* order[] = {"<section-name>", "<sequence-number>",  "<document-title>",  "<local-file-name>",
                           "<file-size>",    "<lifecycle-status>", "<doc-image-index>", "<file-location"};
    qsizetype at = 0;
    // Each search starts at the previous hit, so a tag written before its predecessor is not found
    // and indexOf returns -1, failing EXPECT_GE.
    for (const char* tag : order) {
        const qsizetype next = text.indexOf(tag, at);
        EXPECT_GE(next, at) << tag;
        at = next;
    }

    // A bad image index stops loading there, with an error; what came before is kept.
    QFile bad(dir.filePath("bad.xml"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The second item's doc-image-index is not a number. Loading stops there, so the third item is
    // never reached, even though it is well-formed.
    bad.write(
        "<workspace><workspace-item><document-title>one</document-title><doc-image-index>3</doc-image-index>"
        "</workspace-item><workspace-item><document-title>two</document-title><doc-image-index>x</doc-image-index>"
        "</workspace-item><workspace-item><document-title>three</document-title></workspace-item></workspace>");
    bad.close();
    const std::vector<TOfflineNodeInfo> partial = TBookmarkFile(bad.fileName()).Load(&error);
    // Only "one" comes back: items read before the failure are returned alongside the error.
    ASSERT_EQ(partial.size(), 1u);
    EXPECT_EQ(partial[0].DocumentTitle, S("one"));
    EXPECT_FALSE(error.isEmpty());
    // ...and the file is not rewritten without what could not be read.
    EXPECT_FALSE(TBookmarkFile(bad.fileName()).Append(a));
}

// A small tree: section "m2" with two leaves and a subsection holding a third.
struct BookmarkTree : ::testing::Test {
    QTemporaryDir dir;
    TDmParse parse;
    TVirtualTree tree;
    TBookmarkList list;
    // The one sequence added in SetUp; leaf() hangs every test leaf from it.
    TSubmissionInfo* q = nullptr;
    // Local file names the exists handler received, in call order, so a test can count repeats and
    // see which leaves they were.
    std::vector<QString> existsMessages;

    // The list loads a bookmark file under the fresh temporary folder, so each test starts with no
    // rows and writes nothing to the app-data folder.
    void SetUp() override {
        q = AddModelSequence(parse, S("0001"), S("eu"));
        list.Load(BookmarkFileName(dir.path() + QLatin1Char('/'), S("app"), QString()));
    }
    // The model leaf's url points to a real file of the given size in the temporary folder, so the
    // bookmark's size column has something to read. The title is passed twice to AddModelLeaf.
    TLeafInfo* leaf(const char* title, const char* file, qint64 size) {
        TLeafInfo* l = AddModelLeaf(q, S(title), S(title), S(file));
        l->url = dir.filePath(S(file));
        l->SectionValue = S("2.5");
        writeBytes(l->url, size);
        return l;
    }
    // Pass nullptr as parent for a top-level node. The callback fills the node's data as it is
    // added, including the link back to this tree.
    TVirtualNode* add(TVirtualNode* parent, TNodeType type, TLeafInfo* l = nullptr) {
        return tree.AddChild(parent, [&](TVirtualNode* n) {
            n->Data().NodeType = type;
            n->Data().LeafInfo = l;
            n->Data().BelongTovstTree = &tree;
        });
    }
    TBookmarkList::TExistsHandler onExists() {
        return [this](const TOfflineNodeInfo& item) { existsMessages.push_back(item.LocalFileName); };
    }
};

// For a leaf that is already listed, AddNode returns Exists and calls the handler once. The rows
// and the file both keep a single entry.
TEST_F(BookmarkTree, SameLeafTwiceGivesOneExistsMessage) {
    TVirtualNode* n = add(nullptr, ntLeaf, leaf("A", "a.pdf", 10));
    EXPECT_EQ(list.AddNode(n->Data(), &parse, onExists()), TBookmarkList::TAddResult::Added);
    EXPECT_EQ(list.AddNode(n->Data(), &parse, onExists()), TBookmarkList::TAddResult::Exists);
    ASSERT_EQ(existsMessages.size(), 1u);
    EXPECT_EQ(existsMessages[0], dir.filePath("a.pdf"));
    EXPECT_EQ(list.Rows().size(), 1u);
    EXPECT_EQ(TBookmarkFile(list.FileName()).Load().size(), 1u);
    // Without a dossier nothing can be kept, and the reason is given.
    TBookmarkList none;
    // After Clear this list has no file to write to. Both AddNode and AddBranch fail, set
    // LastError and add no row.
    none.Clear();
    EXPECT_EQ(none.AddNode(n->Data(), &parse), TBookmarkList::TAddResult::WriteFailed);
    EXPECT_FALSE(none.LastError().isEmpty());
    EXPECT_EQ(none.AddBranch(tree, n, &parse), 0);
    EXPECT_FALSE(none.LastError().isEmpty());
    EXPECT_TRUE(none.Rows().empty());
    // A section is no bookmark.
    EXPECT_EQ(list.AddNode(add(nullptr, ntSection)->Data(), &parse), TBookmarkList::TAddResult::NotALeaf);
}

// The branch is walked in tree order: A, B, then the subsection's C. A and C are already listed
// and each call the handler once, in that order, so only B is added and the count is 1. The file
// keeps add order: A and C from before, then B.
TEST_F(BookmarkTree, BranchWithRepeatsAddsTheOthersAndWarnsOncePerRepeat) {
    TVirtualNode* section = add(nullptr, ntSection);
    TVirtualNode* a = add(section, ntLeaf, leaf("A", "a.pdf", 10));
    add(section, ntLeaf, leaf("B", "b.pdf", 20));
    TVirtualNode* sub = add(section, ntSection);
    TVirtualNode* c = add(sub, ntLeaf, leaf("C", "c.pdf", 30));
    add(sub, ntSection); // an empty section adds nothing
    ASSERT_EQ(list.AddNode(a->Data(), &parse), TBookmarkList::TAddResult::Added);
    ASSERT_EQ(list.AddNode(c->Data(), &parse), TBookmarkList::TAddResult::Added);

    EXPECT_EQ(list.AddBranch(tree, section, &parse, onExists()), 1);
    EXPECT_EQ(existsMessages, (std::vector<QString>{dir.filePath("a.pdf"), dir.filePath("c.pdf")}));
    std::vector<QString> titles;
    for (const TOfflineNodeInfo& row : TBookmarkFile(list.FileName()).Load())
        titles.push_back(row.DocumentTitle);
    EXPECT_EQ(titles, (std::vector<QString>{S("A"), S("C"), S("B")}));
}

// The section holds only a loading placeholder. AddBranch must get the tree to run the init
// callback, which adds leaf L, before it walks the section. The placeholder itself gives no row.
TEST_F(BookmarkTree, BranchFillsLazyChildrenFirst) {
    TLeafInfo* lazyLeaf = leaf("L", "l.pdf", 5);
    TVirtualNode* section = add(nullptr, ntSection);
    tree.AddLoadingPlaceholder(section);
    tree.SetOnInitChildren([&](TVirtualNode* n) { add(n, ntLeaf, lazyLeaf); });
    EXPECT_EQ(list.AddBranch(tree, section, &parse), 1);
    ASSERT_EQ(list.Rows().size(), 1u);
    EXPECT_EQ(list.Rows()[0].DocumentTitle, S("L"));
}

// Remove takes an index into the current sorted rows. After the descending title sort the rows are
// Gamma, Beta, alpha, so index 1 is Beta. Titles compare without case: by case "alpha" would come
// after "Gamma" and the ascending check would fail.
TEST_F(BookmarkTree, RemoveAfterResortRemovesThatEntry) {
    for (auto [title, file, size] :
         {std::tuple{"Gamma", "g.pdf", 3000}, {"alpha", "a.pdf", 1024}, {"Beta", "b.pdf", 900}})
        ASSERT_EQ(list.AddNode(add(nullptr, ntLeaf, leaf(title, file, size))->Data(), &parse),
                  TBookmarkList::TAddResult::Added);
    list.SortByColumn(2); // title, ascending
    ASSERT_EQ(list.Rows()[0].DocumentTitle, S("alpha"));
    list.SortByColumn(2); // same column: descending
    ASSERT_EQ(list.Rows()[0].DocumentTitle, S("Gamma"));
    ASSERT_TRUE(list.Remove(1)); // "Beta"
    std::vector<QString> inFile;
    for (const TOfflineNodeInfo& row : TBookmarkFile(list.FileName()).Load())
        inFile.push_back(row.DocumentTitle);
    EXPECT_EQ(inFile, (std::vector<QString>{S("Gamma"), S("alpha")}));

    // The size column sorts by size: as text "900 Bytes" would come last.
    ASSERT_EQ(list.AddNode(add(nullptr, ntLeaf, leaf("Delta", "d.pdf", 900))->Data(), &parse),
              TBookmarkList::TAddResult::Added);
    // Sorting by the size column goes by the byte count. Delta has 900 bytes, alpha 1024 (shown as
    // "1,024 Bytes") and Gamma 3000 (about 2.9 KB), giving Delta, alpha, Gamma. Sorting the texts
    // would put "900 Bytes" after "2.9 KB".
    list.SortByColumn(5);
    std::vector<QString> bySize;
    for (const TOfflineNodeInfo& row : list.Rows())
        bySize.push_back(row.DocumentTitle);
    EXPECT_EQ(bySize, (std::vector<QString>{S("Delta"), S("alpha"), S("Gamma")}));

    // RemoveAll empties both the rows in memory and the file.
    ASSERT_TRUE(list.RemoveAll());
    EXPECT_TRUE(list.Rows().empty());
    EXPECT_TRUE(TBookmarkFile(list.FileName()).Load().empty());
}

} // namespace
