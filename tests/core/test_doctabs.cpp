// Document tab model: viewer choice, node paths, tab matching, tab texts and the information bar,
// on hand-built models.

#include "app/langmodule.h"
#include "app/settings.h"
#include "docs/docopen.h"
#include "docs/doctabs.h"
#include "docs/infobar.h"
#include "docs/physicsfile.h"
#include "model/dmparse.h"
#include "model/lifecyclestatus.h"
#include "nav/display.h"
#include "regional/admintypes.h"
#include "stf/stftypes.h"

#include <QFile>
#include <QTemporaryDir>
#include "model_builder.h"

#include <gtest/gtest.h>
#include <ostream>

// Lets googletest print QString values in quotes when an assertion fails; only googletest's value
// printer calls it.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Turns the UTF-8 literals of the test tables into QString.
QString S(const char* s) {
    return QString::fromUtf8(s);
}
// Looks a key up through the language module, so expectations use the current English text of the
// key instead of a copy of it.
QString T(const char* key) {
    return DmLang().GetCommonStr(QString::fromLatin1(key));
}

// Clears first so the list holds exactly the given items rather than the shipped defaults plus
// them.
void setList(TCaseInsensitiveList& list, std::initializer_list<const char*> items) {
    list.clear();
    for (const char* item : items)
        list << S(item);
}

// Hand-builds model objects for each test; records, files and studies own what the helpers create,
// and since each vector holds pointers to heap objects the raw pointers handed out stay valid as
// the vectors grow.
struct DocTabs : ::testing::Test {
    TDmParse parse;
    std::vector<std::unique_ptr<TItemNodeInfo>> records;
    std::vector<TOwnedFileRecord> files;
    std::vector<std::unique_ptr<TSTFLeafInfo>> studies;

    void SetUp() override {
        // The language module is pointed at this fixture's settings and switched to English before
        // any T() call; TearDown unhooks it so it keeps no pointer into a destroyed parse.
        DmLang().SetSettings(&parse.UserSettings);
        DmLang().ChangeApplicationLanguage(QStringLiteral("en"));
        parse.BackboneInfoManager.BackboneType = btApplication;
    }
    void TearDown() override { DmLang().SetSettings(nullptr); }

    // Wraps the model builder; the path test expects a leaf of sequence 0001 at
    // /dossier/0001/<href>, so that is where sequences are rooted unless a test sets
    // BackboneRootUrl.
    TSubmissionInfo* addSequence(const QString& number, const QString& region) {
        return AddModelSequence(parse, number, region);
    }
    TLeafInfo* addLeaf(TSubmissionInfo* q, const QString& id, const QString& title, const QString& href,
                       const QString& operation = QStringLiteral("new"), const QString& modified = QString()) {
        return AddModelLeaf(q, id, title, href, operation, modified);
    }
    // The sequence's own record of a leaf.
    TItemNodeInfo* recordOf(const TLeafInfo* leaf) {
        for (const auto& r : leaf->SubmInfo->ItemNodeInfoList)
            if (r->LeafInfo == leaf)
                return r.get();
        return nullptr;
    }
    // A record made for a tab, pointing at leaf.
    TItemNodeInfo* leafRecord(TLeafInfo* leaf) {
        records.push_back(std::make_unique<TItemNodeInfo>());
        records.back()->NodeType = ntLeaf;
        records.back()->LeafInfo = leaf;
        return records.back().get();
    }
    // asNotLeaf is passed through to MakePhysicsFileRecord; the tests below show such a record
    // gets an empty hint and status icon -1, as used for a backbone file.
    TItemNodeInfo* fileRecord(const QString& path, bool asNotLeaf = false) {
        files.push_back(MakePhysicsFileRecord(path, asNotLeaf));
        return files.back().Node.get();
    }
    TItemNodeInfo* record(TNodeType type) {
        records.push_back(std::make_unique<TItemNodeInfo>());
        records.back()->NodeType = type;
        return records.back().get();
    }
    TSTFLeafInfo* study(const QString& id, const QString& title) {
        studies.push_back(std::make_unique<TSTFLeafInfo>());
        studies.back()->STFStudyID = id;
        studies.back()->STFTitle = title;
        return studies.back().get();
    }
    // A study document record; the document links leaf (may be null).
    TItemNodeInfo* studyDocument(TSTFLeafInfo* s, const QString& title, TLeafInfo* leaf,
                                 const QString& propertyName = QString()) {
        auto doc = std::make_unique<TSTFDocContent>();
        doc->title = title;
        doc->LinkLeafInfo = leaf;
        if (!propertyName.isEmpty()) {
            auto p = std::make_unique<TSTFProperty>();
            p->Name = propertyName;
            p->InfoType = QStringLiteral("ich");
            p->Value = QStringLiteral("S-7");
            doc->STFPropertyList.push_back(std::move(p));
        }
        s->STFDocContentList.push_back(std::move(doc));
        TItemNodeInfo* r = record(ntSTFLeaf);
        r->STFLeafInfo = s;
        r->STFDocContentIndex = int(s->STFDocContentList.size()) - 1;
        return r;
    }
};

// ---- viewer choice ----

TEST(DocViewerChoice, ByPdfRuleThenListsInOrder) {
    // The lists overlap on purpose: .rtf is in Office and Text, .png in Images, Text and Browser,
    // and .pdf and .xml only in the browser list, so the expected kinds show which list wins.
    TSettings s;
    setList(s.MSOfficeExtList, {".doc", ".docx", ".rtf"});
    setList(s.SASExtlist, {".xpt", ".sas7bdat", ".sas"});
    setList(s.ImagesExtList, {".png", ".jpg"});
    setList(s.TextExtList, {".txt", ".rtf", ".png"});
    setList(s.WebBrowserExtList, {".pdf", ".html", ".xml", ".png"});
    // The copy drops .pdf and .xml from the browser list, so only the exact lower-case .pdf rule
    // still gives Pdf.
    TSettings noPdfInBrowser = s;
    setList(noPdfInBrowser.WebBrowserExtList, {".html"});

    const struct {
        const char* path;
        TViewerKind kind;
        TViewerKind withoutPdfInBrowserList;
    } cases[] = {
        {"/d/a.pdf", TViewerKind::Pdf, TViewerKind::Pdf},
        // Upper-case PDF escapes the exact rule and is found (or not) through the browser list.
        {"/d/a.PDF", TViewerKind::Pdf, TViewerKind::None},
        {"/d/a.Pdf", TViewerKind::Pdf, TViewerKind::None},
        {"/d/a.DOCX", TViewerKind::Office, TViewerKind::Office},
        {"/d/a.rtf", TViewerKind::Office, TViewerKind::Office}, // Office list before the text list
        {"/d/a.xpt", TViewerKind::SasDataset, TViewerKind::SasDataset},
        {"/d/a.SAS7BDAT", TViewerKind::SasDataset, TViewerKind::SasDataset},
        {"/d/a.sas", TViewerKind::Text, TViewerKind::Text},
        {"/d/a.PNG", TViewerKind::Image, TViewerKind::Image}, // images before text and browser
        {"/d/a.txt", TViewerKind::Text, TViewerKind::Text},
        {"/d/a.html", TViewerKind::Html, TViewerKind::Html},
        {"/d/a.XML", TViewerKind::Html, TViewerKind::None},
        {"/d/a.exe", TViewerKind::None, TViewerKind::None},
        {"/d/noextension", TViewerKind::None, TViewerKind::None},
        {"/d/folder.html/noextension", TViewerKind::None, TViewerKind::None},
        {"/d/a.pdf.txt", TViewerKind::Text, TViewerKind::Text},
    };
    // Each path is checked under both settings; only the file name's last suffix counts, so a
    // folder named folder.html adds nothing and a.pdf.txt is text.
    for (const auto& c : cases) {
        EXPECT_EQ(ChooseViewer(S(c.path), s), c.kind) << c.path;
        EXPECT_EQ(ChooseViewer(S(c.path), noPdfInBrowser), c.withoutPdfInBrowserList) << c.path;
    }
}

TEST_F(DocTabs, ShippedExtensionListsPickTheLinuxViewers) {
    const TSettings& s = parse.UserSettings;
    EXPECT_EQ(ChooseViewer(S("/d/a.PDF"), s), TViewerKind::Pdf);
    EXPECT_EQ(ChooseViewer(S("/d/a.xpt"), s), TViewerKind::SasDataset);
    EXPECT_EQ(ChooseViewer(S("/d/prog.sas"), s), TViewerKind::Text);
    EXPECT_EQ(ChooseViewer(S("/d/a.xlsx"), s), TViewerKind::Office);
    EXPECT_EQ(ChooseViewer(S("/d/a.tif"), s), TViewerKind::Image);
    EXPECT_EQ(ChooseViewer(S("/d/index.xml"), s), TViewerKind::Html);
    EXPECT_EQ(ChooseViewer(S("/d/a.mp4"), s), TViewerKind::None);
    EXPECT_TRUE(CanBeOpenedInside(S("/d/a.XPT"), s));
    EXPECT_FALSE(CanBeOpenedInside(S("/d/a.mp4"), s));
    EXPECT_FALSE(CanBeOpenedInside(S("/d/noextension"), s));
}

// ---- node paths ----

TEST_F(DocTabs, PathOfEachNodeKind) {
    // A leaf resolves to its url, but one with operation delete yields an empty path; a study
    // document borrows its linked leaf's url and is empty when that leaf is deleted or absent,
    // while sections and whole studies have no path.
    TSubmissionInfo* q = addSequence(S("0001"), S("us"));
    TLeafInfo* leaf = addLeaf(q, S("A"), S("Cover"), S("m1/us/cover.pdf"));
    TLeafInfo* deleted = addLeaf(q, S("B"), S("Old"), S("m1/us/old.pdf"), S("delete"));
    TSTFLeafInfo* st = study(S("S1"), S("Pivotal"));

    EXPECT_EQ(DocumentPathOf(*recordOf(leaf)), S("/dossier/0001/m1/us/cover.pdf"));
    EXPECT_EQ(DocumentPathOf(*recordOf(deleted)), QString());
    EXPECT_EQ(DocumentPathOf(*fileRecord(S("/x/y/z.txt"))), S("/x/y/z.txt"));
    EXPECT_EQ(DocumentPathOf(*studyDocument(st, S("Report"), leaf)), leaf->url);
    EXPECT_EQ(DocumentPathOf(*studyDocument(st, S("Gone"), deleted)), QString());
    EXPECT_EQ(DocumentPathOf(*studyDocument(st, S("Unlinked"), nullptr)), QString());

    TItemNodeInfo* studyNode = record(ntSTFCompositeSection);
    studyNode->STFLeafInfo = st;
    EXPECT_EQ(DocumentPathOf(*studyNode), QString());
    EXPECT_TRUE(IsStudyTab(*studyNode));
    EXPECT_FALSE(IsStudyTab(*recordOf(leaf)));
    EXPECT_EQ(DocumentPathOf(*record(ntSection)), QString());

    // Upper-case .ZIP counts as an archive; .xml does not.
    EXPECT_TRUE(IsPimArchive(S("/d/pim.ZIP")));
    EXPECT_FALSE(IsPimArchive(S("/d/pim.xml")));
}

// ---- opening ----

TEST_F(DocTabs, OpeningANodeDecidesFileViewerAndTabTexts) {
    // The sequence is rooted in a temporary folder so files can be present or absent: cover,
    // SCAN.PDF and movie are created empty, gone.pdf is not, and the deleted leaf names cover.pdf,
    // which does exist.
    QTemporaryDir dir;
    TSubmissionInfo* q = addSequence(S("0001"), S("us"));
    q->BackboneInfo->BackboneRootUrl = dir.path() + S("/0001/");
    TLeafInfo* pdf = addLeaf(q, S("A"), S("Cover"), S("m1/cover.pdf"));
    TLeafInfo* upper = addLeaf(q, S("B"), S("Scan"), S("m1/SCAN.PDF"));
    TLeafInfo* movie = addLeaf(q, S("C"), S("Video"), S("m1/movie.mp4"));
    TLeafInfo* missing = addLeaf(q, S("D"), S("Gone"), S("m1/gone.pdf"));
    TLeafInfo* deleted = addLeaf(q, S("E"), S("Removed"), S("m1/cover.pdf"), S("delete"));
    // The m1 folder must exist before QFile can create files in it; opening for writing alone
    // creates each empty file.
    QDir().mkpath(dir.path() + S("/0001/m1"));
    for (const TLeafInfo* l : {pdf, upper, movie}) {
        QFile f(l->url);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const TSettings& s = parse.UserSettings;
    // Every call uses the shipped settings and this temporary folder; newTab defaults to true.
    const auto open = [&](const TItemNodeInfo& node, bool newTab = true) {
        return DecideOpenDocument(node, newTab, s, &parse, dir.filePath(S("Pims")), dir.path());
    };

    TOpenDecision d = open(*recordOf(pdf));
    EXPECT_EQ(d.Action, TOpenAction::OpenTab);
    EXPECT_EQ(d.Path, pdf->url);
    EXPECT_EQ(d.Viewer, TViewerKind::Pdf);
    EXPECT_EQ(d.Caption, S("Cover"));
    EXPECT_EQ(d.ImageIndex, TreeIcon::Pdf);
    EXPECT_EQ(d.Tag, 0); // a current "new" leaf

    // Asked without a new tab, the decision for the same leaf is Nothing.
    EXPECT_EQ(open(*recordOf(pdf), false).Action, TOpenAction::Nothing);
    EXPECT_EQ(open(*recordOf(upper)).Viewer, TViewerKind::Pdf);     // through the web-browser list
    EXPECT_EQ(open(*recordOf(movie)).Action, TOpenAction::Nothing); // no viewer, no message
    // The deleted leaf has no path even though cover.pdf exists, and a section has no document, so
    // both give Nothing.
    EXPECT_EQ(open(*recordOf(deleted)).Action, TOpenAction::Nothing);
    EXPECT_EQ(open(*record(ntSection)).Action, TOpenAction::Nothing);

    // gone.pdf has a viewer by its extension but no file, so the decision warns and keeps the path
    // for the message.
    d = open(*recordOf(missing));
    EXPECT_EQ(d.Action, TOpenAction::WarnMissing);
    EXPECT_EQ(d.Path, missing->url);
    EXPECT_EQ(d.TitleKey, S("msg.mainunit.file.cannot.open.window.title"));
    EXPECT_EQ(d.MessageKey, S("msg.mainunit.file.cannot.open"));

    // A whole study opens as a study tab captioned "<ID> title" with the study icon.
    TItemNodeInfo* studyNode = record(ntSTFCompositeSection);
    studyNode->STFLeafInfo = study(S("S1"), S("Pivotal"));
    d = open(*studyNode);
    EXPECT_EQ(d.Action, TOpenAction::StudyTab);
    EXPECT_EQ(d.Caption, S("<S1> Pivotal"));
    EXPECT_EQ(d.ImageIndex, TreeIcon::Study);
    EXPECT_EQ(d.Tag, 0);

    // A study document opens the file of its linked leaf and is captioned with that leaf's title
    // rather than its own "Report".
    d = open(*studyDocument(study(S("S2"), S("Other")), S("Report"), pdf));
    EXPECT_EQ(d.Action, TOpenAction::OpenTab);
    EXPECT_EQ(d.Caption, S("Cover"));
}

// ---- tab matching ----

TEST_F(DocTabs, FindingTheTabOfANode) {
    TSubmissionInfo* q1 = addSequence(S("0001"), S("us"));
    TSubmissionInfo* q2 = addSequence(S("0002"), S("us"));
    TLeafInfo* withId = addLeaf(q1, S("ID1"), S("Cover"), S("m1/cover.pdf"));
    TLeafInfo* blankId = addLeaf(q1, S(" "), S("Form"), S("m1/form.pdf"));

    // Index by index: 0 a null entry, 1 a text file, 2 and 5 records of withId, 3 the blank-ID
    // form, 4 a file with an empty name; matches report the lowest index, so the duplicate at 5
    // never shows.
    const std::vector<const TItemNodeInfo*> opened = {
        nullptr,
        fileRecord(S("/x/notes.txt")),
        recordOf(withId),
        recordOf(blankId),
        fileRecord(QString()),
        leafRecord(withId), // a second tab of the same leaf: the first one wins
    };

    // Leaves that point at the file of withId, in several ways.
    TLeafInfo* sameIdOtherObject = addLeaf(q1, S("ID1"), S("Cover again"), S("m1/cover.pdf"));
    TLeafInfo* otherId = addLeaf(q1, S("ID9"), S("Cover"), S("m1/cover.pdf"));
    TLeafInfo* noId = addLeaf(q1, QString(), S("Cover"), S("m1/cover.pdf"));
    TLeafInfo* otherSequence = addLeaf(q2, S("ID1"), S("Cover"), S("m1/cover.pdf"));
    // addLeaf roots q2's leaf at its own sequence folder, so url is overwritten to name the very
    // file withId points at; the match still fails because the sequence differs.
    otherSequence->url = withId->url; // the same file reached from another sequence
    TLeafInfo* formWithId = addLeaf(q1, S("ID2"), S("Form"), S("m1/form.pdf"));
    TLeafInfo* unopened = addLeaf(q1, S("ID3"), S("Other"), S("m1/other.pdf"));
    TSTFLeafInfo* st = study(S("S1"), S("Pivotal"));

    // A leaf matches when url and sequence agree and the IDs agree or either one is blank; two set
    // IDs that differ do not match. A file record matches only a file record with the identical,
    // case-sensitive path, an empty path matches nothing, and study documents match nothing.
    const struct {
        const char* what;
        const TItemNodeInfo* node;
        int index;
    } cases[] = {
        {"the same leaf", recordOf(withId), 2},
        {"same ID, url and sequence", recordOf(sameIdOtherObject), 2},
        {"both IDs set but different", recordOf(otherId), -1},
        {"blank ID: url and sequence suffice", recordOf(noId), 2},
        {"same file from another sequence", recordOf(otherSequence), -1},
        {"opened leaf has a blank ID", recordOf(formWithId), 3},
        {"not open", recordOf(unopened), -1},
        {"physical file", fileRecord(S("/x/notes.txt")), 1},
        {"physical file, other name", fileRecord(S("/x/NOTES.txt")), -1},
        {"physical file with a blank name", fileRecord(QString()), -1},
        {"a physical file does not match a leaf of that path", fileRecord(withId->url), -1},
        {"study documents never match", studyDocument(st, S("Report"), withId), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetOpenedPageIndex_2(opened, *c.node), c.index) << c.what;

    // Lookup by path alone: withId's url finds tab 2 and the text file tab 1; the comparison is
    // case-sensitive, and an empty or blank path finds nothing.
    EXPECT_EQ(GetOpenedPageIndex(opened, withId->url), 2);
    EXPECT_EQ(GetOpenedPageIndex(opened, S("/x/notes.txt")), 1);
    EXPECT_EQ(GetOpenedPageIndex(opened, S("/X/notes.txt")), -1);
    EXPECT_EQ(GetOpenedPageIndex(opened, S("  ")), -1);
    EXPECT_EQ(GetOpenedPageIndex(opened, QString()), -1);
}

// ---- tab texts ----

TEST_F(DocTabs, CaptionsIconsAndStatusMarks) {
    // The replace in 0001 names ID1 of 0000 in its modified-file reference, so the original
    // becomes replaced.
    TSubmissionInfo* q0 = addSequence(S("0000"), S("us"));
    TSubmissionInfo* q1 = addSequence(S("0001"), S("us"));
    TLeafInfo* original = addLeaf(q0, S("ID1"), S("Cover"), S("m1/cover.pdf"));
    TLeafInfo* replacing =
        addLeaf(q1, S("ID2"), S("Cover v2"), S("m1/cover.pdf"), S("replace"), S("../0000/index.xml#ID1"));
    TSTFLeafInfo* st = study(S("S1"), S("Pivotal trial"));
    TItemNodeInfo* studyNode = record(ntSTFCompositeSection);
    studyNode->STFLeafInfo = st;
    TItemNodeInfo* file = fileRecord(S("/x/y/notes.txt"));

    // A file tab shows its file name, a leaf its title, a study document its linked leaf's title,
    // and a study "<ID> title".
    EXPECT_EQ(TabCaptionOf(*file), S("notes.txt"));
    EXPECT_EQ(TabCaptionOf(*recordOf(original)), S("Cover"));
    EXPECT_EQ(TabCaptionOf(*studyDocument(st, S("Own title"), replacing)), S("Cover v2"));
    EXPECT_EQ(TabCaptionOf(*studyNode), S("<S1> Pivotal trial"));

    EXPECT_EQ(TabImageIndexOf(*studyNode, QString()), TreeIcon::Study);
    EXPECT_EQ(TabImageIndexOf(*recordOf(original), original->url), TreeIcon::Pdf);

    // Freshly computed statuses: the original is replaced, the replacement is current.
    EXPECT_EQ(TabTagOf(*recordOf(original), TViewerKind::Pdf, &parse), LeafStatus::Replaced);
    // Computing the tag also stores the status on the leaf, so later reads of Status see Replaced.
    EXPECT_EQ(original->Status, LeafStatus::Replaced);
    EXPECT_EQ(TabTagOf(*recordOf(replacing), TViewerKind::Pdf, &parse), LeafStatus::CurrentReplace);
    // The same leaf under an Office viewer gets tag 0, and file and study tabs get no tag either.
    EXPECT_EQ(TabTagOf(*recordOf(original), TViewerKind::Office, &parse), 0);
    EXPECT_EQ(TabTagOf(*file, TViewerKind::Text, &parse), 0);
    EXPECT_EQ(TabTagOf(*studyNode, TViewerKind::None, &parse), 0);

    // Stored statuses when no model is at hand: a current "new" leaf and an uncomputed one show none.
    TLeafInfo* fresh = addLeaf(q1, S("ID3"), S("New"), S("m1/new.pdf"));
    fresh->Status = LeafStatus::Current;
    EXPECT_EQ(TabTagOf(*recordOf(fresh), TViewerKind::Pdf, nullptr), 0);
    fresh->Status = kLeafStatusNotComputed;
    EXPECT_EQ(TabTagOf(*recordOf(fresh), TViewerKind::Pdf, nullptr), 0);
    // Unlike the new leaf, an append leaf stored as current shows its Current tag.
    fresh->operation = S("append");
    fresh->Status = LeafStatus::Current;
    EXPECT_EQ(TabTagOf(*recordOf(fresh), TViewerKind::Pdf, nullptr), LeafStatus::Current);
}

// CutDescription keeps at most 100 characters and adds "..." only when it cut: 100 stays 100,
// while 101 and 150 both become 100 + 3 = 103.
TEST(DocMenu, DescriptionsAreCutAfterOneHundredCharacters) {
    const struct {
        int length;
        qsizetype shown;
        bool ellipsis;
    } cases[] = {{0, 0, false}, {100, 100, false}, {101, 100, true}, {150, 100, true}};
    for (const auto& c : cases) {
        QString description;
        // The filler cycles a to z, so a cut at the wrong place would change the checked prefix.
        for (int i = 0; i < c.length; ++i)
            description += QLatin1Char(char('a' + i % 26));
        const QString cut = CutDescription(description);
        EXPECT_EQ(cut.size(), c.shown + (c.ellipsis ? 3 : 0)) << c.length;
        EXPECT_TRUE(cut.startsWith(description.left(c.shown))) << c.length;
        EXPECT_EQ(cut.endsWith(QLatin1String("...")), c.ellipsis) << c.length;
    }
}

// A leaf gives "sequence: title", a file record its full path, and a study "<ID>title" without the
// space its caption has; a study document gives its own title after the linked leaf's sequence
// number, adding a site-identifier property in brackets.
TEST_F(DocTabs, MenuDescriptionsOfEachTabKind) {
    TSubmissionInfo* q = addSequence(S("0003"), S("us"));
    TLeafInfo* leaf = addLeaf(q, S("ID1"), S("Safety & efficacy"), S("m2/summary.pdf"));
    TSTFLeafInfo* st = study(S("S1"), S("Pivotal"));
    TItemNodeInfo* studyNode = record(ntSTFCompositeSection);
    studyNode->STFLeafInfo = st;

    EXPECT_EQ(TabDescriptionOf(*recordOf(leaf)), S("0003: Safety & efficacy"));
    EXPECT_EQ(TabDescriptionOf(*fileRecord(S("/d/other.pdf"), true)), S("/d/other.pdf"));
    EXPECT_EQ(TabDescriptionOf(*fileRecord(S("/x/notes.txt"))), S("/x/notes.txt"));
    EXPECT_EQ(TabDescriptionOf(*studyNode), S("<S1>Pivotal"));
    EXPECT_EQ(TabDescriptionOf(*studyDocument(st, S("Listing"), leaf, S("site-identifier"))),
              S("0003: Listing ([ich] site-identifier: S-7)"));
    // Only a site identifier is appended; a blank title falls back to the linked leaf's.
    EXPECT_EQ(TabDescriptionOf(*studyDocument(st, S(" "), leaf, S("species"))), S("0003: Safety & efficacy"));

    // Menu captions count from 1, so index 0 becomes "&1." and 11 "&12."; the & in the title is
    // doubled so Qt shows it instead of reading an accelerator mark. The 150-character path is cut
    // to 100 plus "...".
    EXPECT_EQ(DocumentMenuCaption(0, *recordOf(leaf)), S("&1. 0003: Safety && efficacy"));
    const QString longPath = S("/") + QString(149, QLatin1Char('p'));
    EXPECT_EQ(DocumentMenuCaption(11, *fileRecord(longPath)), S("&12. ") + longPath.left(100) + S("..."));
}

// Up to 1024 bytes the size stays in bytes with a thousands separator; above that it is KB with
// one decimal, 1536 / 1024 = 1.5, up to 1048576 = 1024 × 1024 shown as "1024.0 KB"; one byte more
// switches to MB.
TEST(DocSizes, SizeTextsAtTheBoundaries) {
    const struct {
        qint64 size;
        const char* text;
    } cases[] = {
        {0, "0 Bytes"},   {1, "1 Bytes"},         {1024, "1,024 Bytes"}, {1025, "1.0 KB"},
        {1536, "1.5 KB"}, {1048576, "1024.0 KB"}, {1048577, "1.0 MB"},   {5 * 1048576, "5.0 MB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFileSize(c.size), S(c.text)) << c.size;
}

// 1025 bytes is the first size shown in KB; an absent file gives the not-found text, checked to be
// non-empty so the comparison cannot pass on two empty strings.
TEST_F(DocTabs, SizeTextOfFilesOnDisk) {
    QTemporaryDir dir;
    const QString path = dir.filePath(S("f.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1025, 'x'));
    f.close();
    EXPECT_EQ(FileSizeText(path), S("1.0 KB"));
    EXPECT_EQ(FileSizeText(dir.filePath(S("missing.pdf"))), T("msg.mainunit.file.not.found"));
    EXPECT_FALSE(T("msg.mainunit.file.not.found").isEmpty());
}

TEST_F(DocTabs, HintsListTitlePathStatusAndSize) {
    QTemporaryDir dir;
    TSubmissionInfo* q = addSequence(S("0001"), S("us"));
    q->BackboneInfo->BackboneRootUrl = dir.path() + S("/0001/");
    TLeafInfo* leaf = addLeaf(q, S("ID1"), S("Cover"), S("m1/us/cover.pdf"));
    QDir().mkpath(dir.path() + S("/0001/m1/us"));
    QFile f(leaf->url);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(10, 'x'));
    f.close();

    // Four CRLF-joined lines: the title, the relative href rather than the absolute url, the
    // lifecycle status text, and the size of the 10-byte file.
    const QString expected = T("msg.mainunit.upper.title") + S(": Cover\r\n") + T("msg.mainunit.upper.path") +
                             S(": m1/us/cover.pdf\r\n") + T("msg.mainunit.upper.status") + S(": ") +
                             TDmParse::GetLifecycleStatusText(LeafStatus::Current) + S("\r\n") +
                             T("msg.mainunit.upper.size") + S(": 10 Bytes");
    EXPECT_EQ(TabHintOf(*recordOf(leaf), &parse), expected);
    // A file record made with asNotLeaf gets no hint at all.
    EXPECT_EQ(TabHintOf(*fileRecord(S("/d/elsewhere.pdf"), true), &parse), QString());

    // A plain file that does not exist gives only its path and the not-found size text, with no
    // title or status lines.
    EXPECT_EQ(TabHintOf(*fileRecord(S("/nowhere/notes.txt")), &parse),
              T("msg.mainunit.upper.path") + S(": /nowhere/notes.txt\r\n") + T("msg.mainunit.upper.size") + S(": ") +
                  T("msg.mainunit.file.not.found"));

    TSTFLeafInfo* st = study(S("S1"), S("Pivotal"));
    // The study document's hint starts with its own title plus the property, here species, then
    // repeats the linked leaf's hint from its second line; section(CRLF, 1) drops the title line
    // of expected. Without a linked leaf only the title line remains.
    const QString docHint = TabHintOf(*studyDocument(st, S("Listing"), leaf, S("species")), &parse);
    EXPECT_EQ(docHint,
              T("msg.mainunit.upper.title") + S(": Listing ([ich] species: S-7)\r\n") + expected.section(S("\r\n"), 1));
    EXPECT_EQ(TabHintOf(*studyDocument(st, S("Alone"), nullptr), &parse), T("msg.mainunit.upper.title") + S(": Alone"));
}

// ---- information bar ----

struct DocInfoBar : DocTabs {
    // Lookup tables are paired lists, the name at index i shown as the value at index i; the GC
    // table is emptied so a GC submission type appears under its raw name.
    void SetUp() override {
        DocTabs::SetUp();
        TSettings& s = parse.UserSettings;
        setList(s.DestinationCodeNames, {"de", "fr", "nl"});
        setList(s.DestinationCodeValues, {"Germany", "France", "Netherlands"});
        setList(s.EUSubmTypeNames, {"initial-maa"});
        setList(s.EUSubmTypeValueEX, {"Initial MAA"});
        setList(s.ProcedureTypeNames, {"mutual-recognition"});
        setList(s.ProcedureTypeValues, {"Mutual Recognition"});
        setList(s.GCSubmTypes, {});
        setList(s.GCSubmTypesDisp, {});
        setList(s.ZASubmTypes, {"amendment"});
        setList(s.ZASubmTypesDisp, {"Amendment (ZA)"});
        setList(s.CHSubmTypeNames, {"new-ai", "ext"});
        setList(s.CHSubmTypeValueEX, {"New Active", "Extension"});
    }
    // Each envelope is owned by EuEnvelopeList and also listed in EnvelopeList; the bar's envelope
    // indexes, shownEnvelope and countryEnvelopes, count in this push order.
    TEuEnvelope* addEnvelope(TSubmissionInfo* q, const char* country, QStringList atcs = {}) {
        auto e = std::make_unique<TEuEnvelope>();
        e->Country = S(country);
        e->ApplicationNumbers = QStringList{S("EU/1/01/001")};
        e->SubmissionType = S("initial-maa");
        e->ProcedureType = S("mutual-recognition");
        e->Atcs = atcs;
        q->EuEnvelopeList.push_back(std::move(e));
        q->EnvelopeList.push_back(q->EuEnvelopeList.back().get());
        return q->EuEnvelopeList.back().get();
    }
};

TEST_F(DocInfoBar, LineOneByRegion) {
    const QString date = T("ectd.subm.date") + S(": 2013-01-12");
    const struct {
        const char* region;
        const char* left;
        bool right; // shows "Submission Date: 2013-01-12"
    } cases[] = {
        {"us", "123456-0003 NDA Labeling Supplement", true},
        {"gc", "123456-0003 NDA labeling-supplement", false}, // not in the (emptied) GC table
        {"za", "123456-0003 NDA Amendment (ZA)", false},
        {"ca", "e123 - 0003 Labeling Supplement", true},
    };
    for (const auto& c : cases) {
        TSubmissionInfo* q = addSequence(S("0003"), S(c.region));
        q->ApplicationNumber = S("123456");
        q->ApplicationType = S("nda");
        q->SubmissionIdentifier = S("e123");
        q->SubmissionType = S(c.region) == S("za") ? S("amendment") : S("labeling-supplement");
        q->SubmissionDate = S("20130112");
        TLeafInfo* leaf = addLeaf(q, S("ID1"), S("Cover"), S("m1/cover.pdf"));
        const TInfoBar bar = BuildInfoBar(*recordOf(leaf), parse);
        EXPECT_TRUE(bar.visible) << c.region;
        EXPECT_EQ(bar.line1Left, S(c.left)) << c.region;
        EXPECT_EQ(bar.showLine1Right, c.right) << c.region;
        if (c.right) {
            EXPECT_EQ(bar.line1Right, date) << c.region;
        }
        EXPECT_EQ(bar.line2, T("msg.mainunit.upper.title") + S(": Cover")) << c.region;
        // Clearing the submissions keeps one sequence per pass, so the next region's 0003 does not
        // meet this one.
        parse.ApplicationInfo->ClearSubmissionList();
    }
}

TEST_F(DocInfoBar, JapanTaiwanAndSwitzerland) {
    // A Japanese sequence shows the header's document ID and its own date label, with 12-Jan-13
    // rewritten as 2013-01-12.
    TSubmissionInfo* jp = addSequence(S("0001"), S("jp"));
    jp->JPHeader = std::make_unique<TJPHeader>();
    jp->JPHeader->DocID = S("JP-DOC-7");
    jp->SubmissionDate = S("12-Jan-13");
    TInfoBar bar = BuildInfoBar(*recordOf(addLeaf(jp, S("A"), S("T"), S("m1/a.pdf"))), parse);
    EXPECT_EQ(bar.line1Left, S("JP-DOC-7"));
    EXPECT_EQ(bar.line1Right, T("ectd.subm.date.jp") + S(": 2013-01-12"));
    EXPECT_TRUE(bar.showLine1Right);

    // Taiwan takes number, type and date from its own submission info rather than from the
    // sequence.
    TSubmissionInfo* tw = addSequence(S("0002"), S("tw"));
    tw->TWSubmInfo = std::make_unique<TTWSubmission>();
    tw->TWSubmInfo->ApplicationNum = S("TW55");
    tw->TWSubmInfo->ApplicationType = S("nda");
    tw->TWSubmInfo->SubmType = S("original-application");
    tw->TWSubmInfo->SubmDate = S("20200301");
    bar = BuildInfoBar(*recordOf(addLeaf(tw, S("A"), S("T"), S("m1/a.pdf"))), parse);
    EXPECT_EQ(bar.line1Left, S("TW55-0002 NDA Original Application"));
    EXPECT_EQ(bar.line1Right, T("ectd.subm.date") + S(": 2020-03-01"));

    // Switzerland joins several application numbers and several submission types with ", " and
    // shows no right side.
    TSubmissionInfo* ch = addSequence(S("0004"), S("ch"));
    auto env = std::make_unique<TCHEnvelope>();
    env->ApplicationNumbers = QStringList{S("65001"), S("65002")};
    env->ECTDSequence = S("0004");
    env->SubmissionType = QStringList{S("new-ai"), S("ext")};
    ch->CHEnvelopeList.push_back(std::move(env));
    bar = BuildInfoBar(*recordOf(addLeaf(ch, S("A"), S("T"), S("m1/a.pdf"))), parse);
    EXPECT_EQ(bar.line1Left, S("65001, 65002-0004 New Active, Extension"));
    EXPECT_FALSE(bar.showLine1Right);

    // A Japanese sequence without its header gives no line 1.
    TSubmissionInfo* bare = addSequence(S("0005"), S("jp"));
    bar = BuildInfoBar(*recordOf(addLeaf(bare, S("A"), S("T"), S("m1/a.pdf"))), parse);
    EXPECT_EQ(bar.line1Left, QString());
}

TEST_F(DocInfoBar, EuropeanEnvelopeChoice) {
    // A single envelope: country name from the table, the sequence joined to the application
    // number by "-", both type texts, and the ATC codes on the right; with one envelope there is
    // nothing to choose.
    TSubmissionInfo* one = addSequence(S("0000"), S("eu"));
    addEnvelope(one, "de", {S("L01XC"), S("L01XE")});
    TInfoBar bar = BuildInfoBar(*recordOf(addLeaf(one, S("A"), S("T"), S("m1/a.pdf"))), parse);
    EXPECT_EQ(bar.line1Left, S("Germany 0000-EU/1/01/001 Initial MAA, Mutual Recognition"));
    EXPECT_EQ(bar.line1Right, T("ectd.atc") + S(": L01XC, L01XE"));
    EXPECT_TRUE(bar.showLine1Right);
    EXPECT_TRUE(bar.countryChoices.isEmpty());

    // Four envelopes: the French one has no application numbers, and the second German one repeats
    // the first.
    TSubmissionInfo* several = addSequence(S("0001"), S("eu"));
    addEnvelope(several, "de");
    addEnvelope(several, "fr")->ApplicationNumbers.clear();
    addEnvelope(several, "de"); // a second German envelope is not offered twice
    addEnvelope(several, "nl");

    // The document's own country picks the envelope (prefix, any case).
    TLeafInfo* french = addLeaf(several, S("F"), S("Label"), S("m1/fr.pdf"));
    french->SectionSpecificCountry = S("fran");
    // "fran" picks the French envelope, index 1; without an application number the text stops at
    // the sequence number, and with no ATC codes the right side is hidden.
    bar = BuildInfoBar(*recordOf(french), parse);
    EXPECT_EQ(bar.line1Left, S("France 0001 Initial MAA, Mutual Recognition"));
    EXPECT_FALSE(bar.showLine1Right); // no ATC codes
    EXPECT_TRUE(bar.countryChoices.isEmpty());
    EXPECT_EQ(bar.shownEnvelope, 1);

    // Without one the user chooses; the first choice until then.
    TLeafInfo* common = addLeaf(several, S("C"), S("Common"), S("m1/common.pdf"));
    // Choices list each country once, in envelope order, and countryEnvelopes maps choice i to its
    // envelope, 0, 1 and 3, skipping the second German one at 2; asking for 3 shows the Dutch
    // envelope, and asking for 2, which no choice names, falls back to envelope 0.
    bar = BuildInfoBar(*recordOf(common), parse);
    EXPECT_EQ(bar.countryChoices, (QStringList{S("de - Germany"), S("fr - France"), S("nl - Netherlands")}));
    EXPECT_EQ(bar.countryEnvelopes, (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(bar.shownEnvelope, 0);
    EXPECT_TRUE(bar.line1Left.startsWith(S("Germany 0001")));
    bar = BuildInfoBar(*recordOf(common), parse, 3);
    EXPECT_EQ(bar.shownEnvelope, 3);
    EXPECT_TRUE(bar.line1Left.startsWith(S("Netherlands 0001")));
    bar = BuildInfoBar(*recordOf(common), parse, 2); // not a choice: the first one
    EXPECT_EQ(bar.shownEnvelope, 0);
}

TEST_F(DocInfoBar, MarksAndColoursOfLineTwo) {
    TSubmissionInfo* q0 = addSequence(S("0000"), S("us"));
    TSubmissionInfo* q1 = addSequence(S("0001"), S("us"));
    TLeafInfo* original = addLeaf(q0, S("ID1"), S("Cover"), S("m1/cover.pdf"));
    TLeafInfo* removal = addLeaf(q1, S("ID2"), S("Cover"), S("m1/cover.pdf"), S("delete"), S("../0000/index.xml#ID1"));
    Q_UNUSED(removal);
    TLeafInfo* current = addLeaf(q1, S("ID3"), S("Form"), S("m1/form.pdf"));

    TInfoBar bar = BuildInfoBar(*recordOf(original), parse);
    EXPECT_EQ(bar.statusIcon, LeafStatus::Deleted);
    EXPECT_EQ(bar.line2Role, TInfoLineRole::Superseded);

    bar = BuildInfoBar(*recordOf(current), parse);
    // A current leaf gets status icon -1 and the normal role; setting referSameFile switches the
    // role to cross-referenced.
    EXPECT_EQ(bar.statusIcon, -1);
    EXPECT_EQ(bar.line2Role, TInfoLineRole::Normal);
    current->referSameFile = true;
    bar = BuildInfoBar(*recordOf(current), parse);
    EXPECT_EQ(bar.line2Role, TInfoLineRole::CrossReferenced);

    // Plain files: only the path, with the red mark unless it is a backbone.
    bar = BuildInfoBar(*fileRecord(S("/d/notes.txt")), parse);
    EXPECT_EQ(bar.line2, S("/d/notes.txt"));
    EXPECT_EQ(bar.statusIcon, 50);
    EXPECT_TRUE(bar.line1Left.isEmpty());
    EXPECT_FALSE(bar.showLine1Right);
    bar = BuildInfoBar(*fileRecord(S("/dossier/0001/index.xml"), true), parse);
    EXPECT_EQ(bar.line2, S("/dossier/0001/index.xml"));
    EXPECT_EQ(bar.statusIcon, -1);

    // A study document: its title with the first property, and the linked leaf's marks.
    TSTFLeafInfo* st = study(S("S1"), S("Pivotal"));
    // The study document takes the superseded role of its linked original.
    bar = BuildInfoBar(*studyDocument(st, S("Listing"), original, S("species")), parse);
    EXPECT_EQ(bar.line2, T("msg.mainunit.upper.title") + S(": Listing ([ich] species: S-7)"));
    EXPECT_EQ(bar.line2Role, TInfoLineRole::Superseded);

    // A section record produces no bar.
    EXPECT_FALSE(BuildInfoBar(*record(ntSection), parse).visible);
}

} // namespace
