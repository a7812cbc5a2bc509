// Link rules of document tabs over a small dossier written into a temporary folder.

#include "../fixtures/pdf/minipdf.h"
#include "app/langmodule.h"
#include "app/settings.h"
#include "docs/doclinks.h"
#include "docs/pdfdocument.h"
#include "docs/physicsfile.h"
#include "model/dmparse.h"
#include "nav/display.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <ostream>

// Lets googletest print QString values, quoted, in assertion failure messages; only googletest's
// value printer calls it, hence maybe_unused.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Turns the UTF-8 literals of the test tables into QString, so each table can hold plain const
// char* values.
QString S(const char* s) {
    return QString::fromUtf8(s);
}

// Each test gets a fresh temporary folder holding one application sequence, 0001, whose backbone
// root is the folder's 0001 subfolder, with a single leaf titled "Cover letter" for
// m1/us/cover.pdf and a few real files; the link decisions look at the disk, so these files must
// exist.
struct DocLinks : ::testing::Test {
    QTemporaryDir dir;
    TDmParse parse;
    // Both are handles into parse, returned by the model's add calls in SetUp.
    TSubmissionInfo* q = nullptr;
    TLeafInfo* cover = nullptr;
    // Keeps the physical file records made by fileRecord alive until the test ends; the pointer
    // handed out is Node.get(), so it still holds after the vector grows and moves its elements.
    std::vector<TOwnedFileRecord> files;

    // Every test path sits under the 0001 folder, the same root SetUp gives the backbone, so
    // path("m1/us/cover.pdf") equals the cover leaf's url.
    QString path(const char* relative) const { return dir.path() + S("/0001/") + S(relative); }
    // Creates the parent folders first, since QFile does not, then writes one byte; a failing
    // ASSERT here returns from touch only, not from the calling test.
    void touch(const char* relative) {
        const QString p = path(relative);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        parse.BackboneInfoManager.BackboneType = btApplication;
        auto info = std::make_unique<TBackboneInfo>();
        info->BackboneRootUrl = dir.path() + S("/0001/");
        info->BackboneUrl = info->BackboneRootUrl + S("index.xml");
        // The info object was moved into the manager, so the sequence must point at the stored
        // object returned here.
        TBackboneInfo* location = parse.BackboneInfoManager.AddToBackboneInfoList(std::move(info));
        auto sequence = std::make_unique<TSubmissionInfo>();
        sequence->BackboneInfo = location;
        sequence->SequenceNumber = S("0001");
        sequence->Region = S("us");
        q = parse.ApplicationInfo->AddToSubmissionList(sequence);

        auto leaf = std::make_unique<TLeafInfo>();
        leaf->ID = S("ID1");
        leaf->title = S("Cover letter");
        leaf->operation = S("new");
        leaf->xlink_href = S("m1/us/cover.pdf");
        // xlink_href keeps the relative reference while url holds the absolute path; link targets
        // are compared with url, which is why tests pass cover->url and path(...) interchangeably.
        leaf->url = path("m1/us/cover.pdf");
        leaf->containerFile = location->BackboneUrl;
        leaf->SubmInfo = q;
        // AdoptLeaf takes the leaf; the tree record added next is what coverRecord returns and
        // what decisions report as Leaf, so tests compare against the record, not the leaf.
        cover = q->AdoptLeaf(std::move(leaf));
        q->AddItemNodeInfo(ntLeaf, nullptr)->LeafInfo = cover;

        // gone.pdf and nothing.pdf are left unwritten so they stay absent; the xpt, docx and mp4
        // drive the viewer and system-open rules, and extra.pdf is a file no leaf names.
        for (const char* f :
             {"index.xml", "m1/us/cover.pdf", "m1/us/extra.pdf", "m5/data.xpt", "m1/us/letter.docx", "m1/us/movie.mp4"})
            touch(f);
    }
    // The list holds only the record added in SetUp, so its front is the cover's record.
    TItemNodeInfo* coverRecord() const { return q->ItemNodeInfoList.front().get(); }
    // Wraps a plain file path in a record the way a tab showing a file holds it; the pointer stays
    // valid through files.
    const TItemNodeInfo* fileRecord(const QString& p) {
        files.push_back(MakePhysicsFileRecord(p));
        return files.back().Node.get();
    }
};

// All three setting values are tried to show the setting plays no part for a javascript: address
// or for a load flagged by the second argument as the tab's first.
TEST_F(DocLinks, ScriptsAndFirstLoadsAlwaysGoOn) {
    const TSettings& s = parse.UserSettings;
    for (const char* value : {"0", "1", "2"}) {
        EXPECT_EQ(DecideLink(S("javascript:void(0)"), false, S(value), s, {}, &parse).Action,
                  TLinkAction::AllowJavascript);
        // Even a missing file: the tab's own first document is loading.
        EXPECT_EQ(DecideLink(path("nothing.pdf"), true, S(value), s, {}, &parse).Action, TLinkAction::AllowFirstLoad);
    }
}

// Setting 0 stays in the tab and follows the history buttons, 1 uses another tab, 2 hands the file
// to the system; any other value, the empty one included, stays in the tab with history off.
TEST_F(DocLinks, EachSettingForALeafDocument) {
    const TSettings& s = parse.UserSettings;
    const QString target = cover->url;
    const struct {
        const char* value;
        TLinkAction action;
        bool followHistory;
    } cases[] = {
        {"0", TLinkAction::NavigateInPlace, true},
        {"1", TLinkAction::OpenInOtherTab, false},
        {"2", TLinkAction::OpenWithSystem, false},
        {"x", TLinkAction::NavigateInPlace, false}, // unknown values mean the same tab, without history buttons
        {"", TLinkAction::NavigateInPlace, false},
    };
    // The target comes back unchanged for every setting, since the cover url is already a plain
    // local path.
    for (const auto& c : cases) {
        const TLinkDecision d = DecideLink(target, false, S(c.value), s, {}, &parse);
        EXPECT_EQ(d.Action, c.action) << c.value;
        EXPECT_EQ(d.Target, target) << c.value;
        EXPECT_EQ(d.FollowHistoryButtons, c.followHistory) << c.value;
        // Leaf is checked only for the actions that show the document inside the program; the
        // system-open row sets no expectation on it.
        if (c.action == TLinkAction::NavigateInPlace || c.action == TLinkAction::OpenInOtherTab) {
            EXPECT_EQ(d.Leaf, coverRecord()) << c.value;
        }
        // In place, the caption comes from the leaf title and the icon and viewer from the .pdf
        // extension.
        if (c.action == TLinkAction::NavigateInPlace) {
            EXPECT_EQ(d.Caption, S("Cover letter")) << c.value;
            EXPECT_EQ(d.ImageIndex, TreeIcon::Pdf) << c.value;
            EXPECT_EQ(d.Viewer, TViewerKind::Pdf) << c.value;
        }
        // A PDF sent to the system still gets the xpt message key: SystemOpenFailureKey gives the
        // Word text only for .doc and .docx, as DocLinkMessages shows.
        if (c.action == TLinkAction::OpenWithSystem) {
            EXPECT_EQ(d.TitleKey, S("str.warning"));
            EXPECT_EQ(d.MessageKey, S("msg.mainunit.file.open.xpt"));
        }
    }
}

TEST_F(DocLinks, AnotherTabSwitchesToTheTabAlreadyShowingTheFile) {
    // Tab indexes follow this vector's order, extra.pdf being tab 0 and the cover record tab 1, so
    // each link switches to the tab already showing its file.
    const std::vector<const TItemNodeInfo*> opened = {fileRecord(path("m1/us/extra.pdf")), coverRecord()};
    TLinkDecision d = DecideLink(cover->url, false, S("1"), parse.UserSettings, opened, &parse);
    EXPECT_EQ(d.Action, TLinkAction::ActivateTab);
    EXPECT_EQ(d.TabIndex, 1);
    d = DecideLink(path("m1/us/extra.pdf"), false, S("1"), parse.UserSettings, opened, &parse);
    EXPECT_EQ(d.Action, TLinkAction::ActivateTab);
    EXPECT_EQ(d.TabIndex, 0);
    // A file no tab shows and no leaf names opens through a new file record.
    d = DecideLink(path("m5/data.xpt"), false, S("1"), parse.UserSettings, opened, &parse);
    EXPECT_EQ(d.Action, TLinkAction::OpenInOtherTab);
    EXPECT_EQ(d.Leaf, nullptr);
    // The viewer comes from the .xpt extension even without a leaf.
    EXPECT_EQ(d.Viewer, TViewerKind::SasDataset);
}

// A target not on disk gives WarnMissing under every setting, an unknown one included, always with
// the same title and message keys.
TEST_F(DocLinks, MissingFilesWarnWhateverTheSetting) {
    for (const char* value : {"0", "1", "2", "x"}) {
        const TLinkDecision d = DecideLink(path("m1/us/gone.pdf"), false, S(value), parse.UserSettings, {}, &parse);
        EXPECT_EQ(d.Action, TLinkAction::WarnMissing) << value;
        EXPECT_EQ(d.TitleKey, S("msg.mainunit.file.cannot.open.window.title"));
        EXPECT_EQ(d.MessageKey, S("msg.mainunit.file.cannot.open"));
    }
    // A folder is not a file either, nor a web address.
    EXPECT_EQ(DecideLink(path("m1"), false, S("0"), parse.UserSettings, {}, &parse).Action, TLinkAction::WarnMissing);
    EXPECT_EQ(DecideLink(S("https://example.org/x.pdf"), false, S("0"), parse.UserSettings, {}, &parse).Action,
              TLinkAction::WarnMissing);
}

// A file no leaf names is still shown in place with setting 0; with no leaf the caption is the
// bare file name and the tag is 0.
TEST_F(DocLinks, SameTabWithoutALeafDescribesThePlainFile) {
    const TLinkDecision d = DecideLink(path("m1/us/extra.pdf"), false, S("0"), parse.UserSettings, {}, &parse);
    EXPECT_EQ(d.Action, TLinkAction::NavigateInPlace);
    EXPECT_EQ(d.Leaf, nullptr);
    EXPECT_EQ(d.Caption, S("extra.pdf"));
    EXPECT_EQ(d.ImageIndex, TreeIcon::Pdf);
    EXPECT_EQ(d.Tag, 0);
    // A "file:" address arrives as its local path.
    const TLinkDecision viaUrl =
        DecideLink(QUrl::fromLocalFile(cover->url).toString(), false, S("0"), parse.UserSettings, {}, &parse);
    // The file: URL is turned back into its local path before lookup, so it finds the cover record
    // just as cover->url does.
    EXPECT_EQ(viaUrl.Target, cover->url);
    EXPECT_EQ(viaUrl.Leaf, coverRecord());
}

TEST_F(DocLinks, FilesTheProgramCannotShowGoToTheSystem) {
    // A copy is edited so the fixture's settings stay intact; removing .docx from
    // CanBeOpenedFileExt makes the letter a file the program will not show.
    TSettings s = parse.UserSettings;
    s.CanBeOpenedFileExt.removeAll(S(".docx"));
    const struct {
        const char* file;
        const char* value;
        TLinkAction action;
        const char* key;
    } cases[] = {
        {"m1/us/movie.mp4", "0", TLinkAction::OpenWithSystem, "msg.mainunit.file.open.xpt"},
        {"m1/us/letter.docx", "0", TLinkAction::OpenWithSystem, "msg.mainunit.file.open.docx"},
        {"m1/us/letter.docx", "2", TLinkAction::OpenWithSystem, "msg.mainunit.file.open.docx"},
        {"m5/data.xpt", "2", TLinkAction::OpenWithSystem, "msg.mainunit.file.open.xpt"},
        {"m5/data.xpt", "0", TLinkAction::NavigateInPlace, ""},
    };
    // An mp4 has no inside viewer, so even setting 0 sends it to the system; the docx goes there
    // under 0 once its extension is removed, and under 2 anyway; the xpt goes to the system under
    // 2 but opens in place under 0 with an empty message key.
    for (const auto& c : cases) {
        const TLinkDecision d = DecideLink(path(c.file), false, S(c.value), s, {}, &parse);
        EXPECT_EQ(d.Action, c.action) << c.file << " " << c.value;
        EXPECT_EQ(d.MessageKey, S(c.key)) << c.file << " " << c.value;
    }
}

TEST_F(DocLinks, LeafLookUpByFile) {
    // The lookup matches a leaf's absolute url: extra.pdf and the backbone index.xml exist but no
    // leaf names them, and an empty path matches nothing.
    EXPECT_EQ(FindLeafRecordByPath(parse, cover->url), coverRecord());
    EXPECT_EQ(FindLeafRecordByPath(parse, path("m1/us/extra.pdf")), nullptr);
    EXPECT_EQ(FindLeafRecordByPath(parse, path("index.xml")), nullptr);
    EXPECT_EQ(FindLeafRecordByPath(parse, QString()), nullptr);
    // A "#" in a file name is not a reference to an ID.
    cover->url = path("m1/us/cover#2.pdf");
    // Only url was changed and xlink_href still names cover.pdf, so the lookup goes by url and the
    // whole string, "#2" included, must match.
    EXPECT_EQ(FindLeafRecordByPath(parse, path("m1/us/cover#2.pdf")), coverRecord());
    // Without a model at hand nothing is a leaf.
    EXPECT_EQ(DecideLink(path("m1/us/extra.pdf"), false, S("1"), parse.UserSettings, {}, nullptr).Leaf, nullptr);
}

// The Word text is chosen for .doc and .docx in any letter case, even with a space after the
// extension; the other extensions here, .docm included, get the xpt text.
TEST(DocLinkMessages, WordFilesGetTheWordText) {
    const struct {
        const char* path;
        const char* key;
    } cases[] = {
        {"/d/a.doc", "msg.mainunit.file.open.docx"},   {"/d/a.DOCX", "msg.mainunit.file.open.docx"},
        {"/d/a.docx ", "msg.mainunit.file.open.docx"}, {"/d/a.xpt", "msg.mainunit.file.open.xpt"},
        {"/d/a.pdf", "msg.mainunit.file.open.xpt"},    {"/d/a.docm", "msg.mainunit.file.open.xpt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemOpenFailureKey(S(c.path)), S(c.key)) << c.path;
}

} // namespace

// Every kind of link a PDF can hold that leaves the dossier (a remote go-to, a launch, a file:
// address, a relative address that climbs out, a link through a symbolic link) is refused by the
// decision every link takes, whichever tab setting is on; the same kinds inside the dossier are
// followed.
TEST(DocLinksFromPdf, LinksLeavingTheDossierAreRefused) {
    // The sequence is root/app/0001 and root/secret sits beside app, outside the dossier; from
    // root/app/0001/m2, "../../../" climbs to 0001, then app, then root, so
    // "../../../secret/passwd.pdf" names root/secret/passwd.pdf.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString app = root.filePath(S("app"));
    const QString seq = app + S("/0001");
    // An ASSERT inside the lambda returns from the lambda only; the path is streamed into the
    // failure message.
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    };
    write(seq + S("/index.xml"), "<ectd/>");
    write(seq + S("/m2/other.pdf"), "%PDF-1.4\n");
    write(seq + S("/m2/notes.txt"), "notes\n");
    write(root.filePath(S("secret/passwd.pdf")), "%PDF-1.4\n");
    write(root.filePath(S("secret/notes.txt")), "secret\n");
    // Made here, not stored: a link inside the dossier to a file outside it.
    ASSERT_TRUE(QFile::link(root.filePath(S("secret/passwd.pdf")), seq + S("/m2/shortcut.pdf")));

    // Absolute file: URLs in encoded form, one into the secret folder and one to a file inside the
    // sequence.
    const QByteArray secretUrl = QUrl::fromLocalFile(root.filePath(S("secret/passwd.pdf"))).toEncoded();
    const QByteArray insideUrl = QUrl::fromLocalFile(seq + S("/m2/other.pdf")).toEncoded();
    // Each row is one PDF link action and whether it leaves the dossier; in PDF string syntax each
    // doubled backslash stands for one, so the second Launch uses Windows separators, and
    // shortcut.pdf lies inside m2 but is the symbolic link to the secret file.
    const struct {
        QByteArray action;
        bool outside;
    } links[] = {
        {MiniPdf::GoToR("../../../secret/passwd.pdf", 1), true},
        {MiniPdf::Launch("../../../secret/notes.txt"), true},
        {MiniPdf::Launch("..\\\\..\\\\..\\\\secret\\\\notes.txt"), true},
        {MiniPdf::Uri(secretUrl), true},
        {MiniPdf::Uri("../../../secret/passwd.pdf#page=2"), true},
        {MiniPdf::GoToR("shortcut.pdf", 1), true},
        {MiniPdf::GoToR("other.pdf", 1), false},
        {MiniPdf::Launch("notes.txt"), false},
        {MiniPdf::Uri(insideUrl), false},
    };
    // The test PDF sits in m2, so the relative targets above resolve from there.
    const QString pdfPath = seq + S("/m2/doc.pdf");
    // One page carrying one link area per table row, added in table order.
    MiniPdf::TDocument doc = MiniPdf::TDocument::Numbered(1, S("Links"), int(std::size(links)));
    for (int i = 0; i < int(std::size(links)); ++i)
        doc.pages[0].links.push_back({MiniPdf::LineRect(i), links[i].action});
    ASSERT_TRUE(doc.Write(pdfPath));

    TDmParse parse;
    parse.BackboneInfoManager.BackboneType = btApplication;
    // BackbonePath is the app folder, the dossier boundary that links from the PDF are judged
    // against.
    parse.BackboneInfoManager.BackbonePath = app;
    TPdfDocument::TLoadError error;
    const std::shared_ptr<TPdfDocument> pdf = TPdfDocument::Load(pdfPath, &error);
    ASSERT_TRUE(pdf);
    // The areas are expected in table order, so areas[i] is checked against links[i]; the size
    // check guards that pairing.
    const std::vector<TPdfLinkArea> areas = pdf->Links(0);
    ASSERT_EQ(areas.size(), std::size(links));
    for (size_t i = 0; i < areas.size(); ++i) {
        SCOPED_TRACE(links[i].action.toStdString());
        const TPdfLinkTarget& target = areas[i].Target;
        // Every action kind, remote go-to, launch or URI, must resolve to a File target so each
        // one reaches DecideLink.
        ASSERT_EQ(target.Kind, TPdfLinkTarget::TKind::File);
        for (const char* setting : {"0", "1", "2"}) {
            SCOPED_TRACE(setting);
            const TLinkDecision d = DecideLink(target.Target, false, S(setting), parse.UserSettings, {}, &parse);
            // Outside targets, the one reached through the symbolic link included, are refused
            // with msg.link.outside under all three settings; inside targets need only be neither
            // refused nor reported missing.
            if (links[i].outside) {
                EXPECT_EQ(d.Action, TLinkAction::RefuseOutside);
                EXPECT_EQ(d.MessageKey, S("msg.link.outside"));
            } else {
                EXPECT_NE(d.Action, TLinkAction::RefuseOutside);
                EXPECT_NE(d.Action, TLinkAction::WarnMissing);
            }
        }
    }
}
