// Opening a folder: what it holds, which sequences are read, what is reported on the way.

#include "model/backbonerefs.h"
#include "model/regions.h"
#include "reader_support.h"

using namespace readertest;

namespace {

const QString kFixtures = QStringLiteral(QUELLON_FIXTURES_DIR "/reader/");

// Lists sequence numbers in the application's list order, which the tests below expect to be
// newest first.
QStringList sequenceNumbers(const TDmParse& dm) {
    QStringList out;
    for (int i = 0; i < dm.ApplicationInfo->GetSubmissionCount(); ++i)
        out << dm.ApplicationInfo->GetSubmissionByIndex(i)->SequenceNumber;
    return out;
}

// Expected messages are built from the language table, so the tests follow its wording instead of
// fixed literals.
QString text(const char* key) { return DmLang().GetCommonStr(S(key)); }

} // namespace

TEST(Opening, ApplicationFolder) {
    Reader r;
    ASSERT_EQ(r.Dm.OpenDossier(kFixtures + S("app")), btApplication);
    const TBackboneInfoManager& m = r.Dm.BackboneInfoManager;
    EXPECT_EQ(m.BackboneType, btApplication);
    EXPECT_EQ(m.BackbonePath, kFixtures + S("app"));
    EXPECT_EQ(m.GetBackboneInfoCount(), 2);
    // With two backbones, SingleBackboneInfo stays null. A single-sequence folder sets it, as
    // FolderWithIndexAndSubfoldersIsOneSequence shows.
    EXPECT_EQ(m.SingleBackboneInfo, nullptr);
    EXPECT_EQ(m.BackboneEncoding, S("UTF-8"));
    // Newest first.
    EXPECT_EQ(sequenceNumbers(r.Dm), QStringList({S("0001"), S("0000")}));
    const TApplicationInfo& app = *r.Dm.ApplicationInfo;
    EXPECT_EQ(app.Region, Regions::US);
    EXPECT_EQ(app.PhysicalFolderName, S("app"));
    EXPECT_EQ(app.MaxSeqNum, S("0001"));
    // SubmissionInfo is left pointing at the sequence read last, which is not necessarily the
    // first one in the list.
    EXPECT_EQ(r.Dm.SubmissionInfo->SequenceNumber, S("0001")) << "the sequence read last";
    const TSubmissionInfo* q0 = app.GetSubmissionBySequenceNum(S("0000"));
    EXPECT_EQ(q0->BackboneInfo->BackboneRootUrl, kFixtures + S("app/0000/"));
    EXPECT_EQ(q0->BackboneInfo->BackboneUrl, kFixtures + S("app/0000/index.xml"));
    // The regional file path is absolute, built from the sequence root and the region's m1
    // subfolder.
    EXPECT_EQ(q0->RegionXmlFileName, kFixtures + S("app/0000/m1/us/us-regional.xml"));
    EXPECT_EQ(q0->RegionXmlCheckSum, S("00000000000000000000000000000000"));
    EXPECT_EQ(q0->DTDVersion, S("3.2"));
    EXPECT_EQ(Leaves(*q0), QStringList({S("c0"), S("a1"), S("a2")}));
    // The folder that holds no index.xml is reported, followed by an empty entry.
    EXPECT_EQ(r.Dm.BrokenSubmissionsInfoList,
              QStringList({text("log.index.xml.not.exist") + S("\r") + kFixtures + S("app/notes"), QString()}));
}

TEST(Opening, CaptionAndDatesOfAnApplication) {
    Reader r;
    r.Dm.OpenDossier(kFixtures + S("app"));
    const TApplicationInfo& app = *r.Dm.ApplicationInfo;
    // US: the application number of the first sequence read.
    EXPECT_EQ(app.Caption, S("NDA 000001"));
    EXPECT_EQ(app.AppFolderName, S("NDA 000001"));
    // The minimum and maximum range over all sequences, each date taken at midnight.
    EXPECT_EQ(r.Dm.BackboneInfoManager.MinSubmissionDate, QDateTime(QDate(2023, 1, 5), QTime(0, 0)));
    EXPECT_EQ(r.Dm.BackboneInfoManager.MaxSubmissionDate, QDateTime(QDate(2024, 3, 10), QTime(0, 0)));
}

TEST(Opening, FolderWithIndexAndSubfoldersIsOneSequence) {
    Reader r;
    // A folder holding index.xml directly opens as a single submission, even when it has
    // subfolders.
    ASSERT_EQ(r.Dm.OpenDossier(kFixtures + S("nested")), btSubmission);
    const TBackboneInfoManager& m = r.Dm.BackboneInfoManager;
    ASSERT_EQ(m.GetBackboneInfoCount(), 1);
    // The only backbone is also SingleBackboneInfo. Its folder name is the opened folder's own
    // name, and its root ends in a slash.
    EXPECT_EQ(m.SingleBackboneInfo, m.GetBackboneInfoByIndex(0));
    EXPECT_EQ(m.SingleBackboneInfo->seqFolderName, S("nested"));
    EXPECT_EQ(m.SingleBackboneInfo->BackboneRootUrl, kFixtures + S("nested/"));
    EXPECT_EQ(Leaves(r.Only()), QStringList({S("n1")}));
    EXPECT_EQ(r.Dm.SubmissionInfo, &r.Only());
}

TEST(Opening, FolderWithoutBackbonesIsNeeS) {
    Reader r;
    // Opening "app" first makes the NeeS open start from a filled model. The zero counts below
    // show nothing is kept from it.
    r.Dm.OpenDossier(kFixtures + S("app")); // something open before
    ASSERT_EQ(r.Dm.OpenDossier(kFixtures + S("nees")), btNeeS);
    EXPECT_EQ(r.Dm.BackboneInfoManager.BackbonePath, kFixtures + S("nees"));
    EXPECT_EQ(r.Dm.BackboneInfoManager.GetBackboneInfoCount(), 0);
    EXPECT_EQ(r.Dm.ApplicationInfo->GetSubmissionCount(), 0);
    // The static detector accepts a trailing slash and agrees with OpenDossier.
    EXPECT_EQ(TDmParse::DetectBackboneType(kFixtures + S("nees/")), btNeeS);
}

// Two folders with one sequence number, a malformed backbone, a malformed regional file, a missing
// regional file and a dtd-version that is no number, side by side.
TEST(Opening, ProblemsOfSomeSequencesLeaveTheOthersReadable) {
    Reader r;
    ASSERT_EQ(r.Dm.OpenDossier(kFixtures + S("mixed")), btApplication);
    const TApplicationInfo& app = *r.Dm.ApplicationInfo;
    QStringList folders;
    for (int i = 0; i < app.GetSubmissionCount(); ++i)
        folders << app.GetSubmissionByIndex(i)->BackboneInfo->seqFolderName;
    // The folders are sorted, so the check does not depend on the order the list keeps.
    folders.sort();
    // c-broken (index.xml not well-formed) and d-broken-regional (regional file not well-formed) are dropped;
    // b-second repeats the sequence number of a-first when the US block is read, and the first one read stays.
    const TSubmissionInfo* first = app.GetSubmissionBySequenceNum(S("0005"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(folders, QStringList({S("a-first"), S("e-no-regional")}));
    EXPECT_EQ(first->BackboneInfo->seqFolderName, S("a-first"));
    EXPECT_EQ(Leaves(*first), QStringList({S("first")}));
    const TSubmissionInfo* a = nullptr;
    for (int i = 0; i < app.GetSubmissionCount(); ++i)
        if (app.GetSubmissionByIndex(i)->BackboneInfo->seqFolderName == S("a-first"))
            a = app.GetSubmissionByIndex(i);
    ASSERT_NE(a, nullptr);
    // A dtd-version that is not a number is kept as written and does not drop the sequence.
    EXPECT_EQ(a->DTDVersion, S("three point two"));
    // The lookup by "e-no-regional" shows that this sequence's number is its folder name.
    const TSubmissionInfo* e = app.GetSubmissionBySequenceNum(S("e-no-regional"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Leaves(*e), QStringList({S("e")}));
    // The regional path is set even though that file does not exist.
    EXPECT_EQ(e->RegionXmlFileName, kFixtures + S("mixed/e-no-regional/m1/us/us-regional.xml"));
    // The malformed index.xml and the folder left out for its repeated sequence number are warnings;
    // a malformed regional file is logged only.
    QStringList expected{text("msg.open.index.xml.failed") + S("\r") + kFixtures + S("mixed/c-broken/index.xml"),
                         QString()};
    const QString duplicate = text("msg.open.sequence.duplicate");
    // The duplicate message is filled with the folder left out, the repeated number and the folder
    // kept, in that order.
    const QString leftOut = FormatMessage(duplicate, {S("b-second"), S("0005"), S("a-first")});
    // The two prepends give the order: duplicate message, empty entry, failed index.xml, empty
    // entry. Each report is followed by an empty entry.
    expected.prepend(QString());
    expected.prepend(leftOut);
    EXPECT_EQ(r.Dm.BrokenSubmissionsInfoList, expected);
}

TEST(Opening, ValidationWarningsAndTheIgnoreList) {
    {
        Reader r(/*validate=*/true);
        r.Dm.OpenDossier(kFixtures + S("validated"));
        EXPECT_EQ(r.Dm.ApplicationInfo->GetSubmissionCount(), 3) << "validation never stops reading";
        const QStringList w = r.Warnings();
        ASSERT_EQ(w.size(), 2) << w.join(u'|').toStdString();
        // Each validation warning starts with the log key, CR LF, the backbone path, then ".\r\n",
        // with the validator's text after it.
        EXPECT_TRUE(w[0].startsWith(text("log.error.raised") + S("\r\n") + kFixtures + S("validated/0001/index.xml.\r\n")))
            << w[0].toStdString();
        EXPECT_TRUE(w[0].contains(S("renew"))) << w[0].toStdString();
        EXPECT_TRUE(w[1].startsWith(text("log.error.raised") + S("\r\n") + kFixtures + S("validated/0002/index.xml.\r\n")));
        EXPECT_TRUE(w[1].contains(S("no DTD"))) << w[1].toStdString();
    }
    {
        Reader r(/*validate=*/true);
        // Each entry is a piece of one of the two messages above. With both listed, no warning is
        // left, although the same three sequences are read.
        r.Dm.UserSettings.IgnoredErrsList.append(S("is not among the enumerated set"));
        r.Dm.UserSettings.IgnoredErrsList.append(S("Validation failed: no DTD found !"));
        r.Dm.OpenDossier(kFixtures + S("validated"));
        EXPECT_TRUE(r.Warnings().isEmpty()) << r.Warnings().join(u'|').toStdString();
    }
    {
        // Without validation, the same folder gives no warnings at all.
        Reader r(/*validate=*/false);
        r.Dm.OpenDossier(kFixtures + S("validated"));
        EXPECT_TRUE(r.Warnings().isEmpty());
    }
}

TEST(Opening, MalformedBackboneIsReportedWhenValidating) {
    Reader r(/*validate=*/true);
    r.Dm.OpenDossier(kFixtures + S("mixed"));
    const QStringList w = r.Warnings();
    const QString broken = kFixtures + S("mixed/c-broken/index.xml");
    // With validation on, the malformed backbone gives both the failed-open entry and a validation
    // entry for the same file.
    EXPECT_TRUE(w.contains(text("msg.open.index.xml.failed") + S("\r") + broken)) << w.join(u'|').toStdString();
    bool validation = false;
    for (const QString& entry : w)
        validation = validation || entry.startsWith(text("log.error.raised") + S("\r\n") + broken + S(".\r\n"));
    EXPECT_TRUE(validation);
}

TEST(Opening, DuplicateSequenceNumbersKeepTheFirstFolderRead) {
    // Two locations whose folders have the same name, as after adding a sequence from elsewhere.
    QTemporaryDir dir;
    Reader r;
    TBackboneInfoManager& m = r.Dm.BackboneInfoManager;
    // The backbone list is filled by hand instead of by OpenDossier, so BuildInternalAppInfo reads
    // the two same-numbered folders in the order they were added.
    m.BackboneType = btApplication;
    for (const char* parent : {"p", "q"}) {
        const QString root = dir.path() + S("/") + S(parent) + S("/0003/");
        WriteFile(root, S("index.xml"),
                  IndexXml("m1/none.xml", "<m2-common-technical-document-summaries>" + Leaf(parent, "m2/a.pdf") +
                                              "</m2-common-technical-document-summaries>"));
        m.AddToBackboneInfoList(std::make_unique<TBackboneInfo>(
            TBackboneInfo{root, root + S("index.xml"), iptNormal, S("0003")}));
    }
    r.Dm.BuildInternalAppInfo();
    ASSERT_EQ(r.Dm.ApplicationInfo->GetSubmissionCount(), 1);
    // The first backbone added, "p", is kept.
    EXPECT_EQ(Leaves(r.Only()), QStringList({S("p")}));
    // The refused sequence was still the one read last.
    EXPECT_EQ(Leaves(*r.Dm.SubmissionInfo), QStringList({S("q")}));

    TApplicationInfo& list = *r.Dm.ApplicationInfo;
    auto again = std::make_unique<TSubmissionInfo>();
    again->SequenceNumber = S("0003");
    // The list takes the pointer by reference and returns nullptr when it refuses a sequence.
    // Ownership then stays with the caller, as the next check shows.
    EXPECT_EQ(list.AddToSubmissionList(again), nullptr);
    EXPECT_NE(again, nullptr) << "a refused sequence is handed back";
    EXPECT_EQ(list.GetSubmissionCount(), 1);
    EXPECT_EQ(list.GetIndexBySubmission(again.get()), -1);
}

TEST(Opening, CheckBackboneFile) {
    Reader r;
    const QString app = kFixtures + S("mixed/");
    const auto check = [&](const char* folder) {
        // The list is cleared before each call, so Warnings() holds only the result of this one
        // check.
        r.Dm.BrokenSubmissionsInfoList.clear();
        // Each check builds an in-process backbone with an empty sequence number.
        TBackboneInfo b{app + S(folder) + S("/"), app + S(folder) + S("/index.xml"), iptInProcess, QString()};
        return r.Dm.CheckBackboneFile(b);
    };
    EXPECT_TRUE(check("a-first"));
    EXPECT_TRUE(r.Warnings().isEmpty());

    EXPECT_FALSE(check("no-such-folder"));
    EXPECT_EQ(r.Warnings(), QStringList({text("log.index.xml.not.exist") + S("\r") + app + S("no-such-folder/index.xml")}));

    EXPECT_FALSE(check("c-broken"));
    ASSERT_EQ(r.Warnings().size(), 1);
    // The failure text continues after ". ", so only its start is fixed.
    EXPECT_TRUE(r.Warnings()[0].startsWith(text("msg.open.index.xml.failed") + S("\r") + app + S("c-broken/index.xml. ")));

    EXPECT_FALSE(check("d-broken-regional"));
    ASSERT_EQ(r.Warnings().size(), 1);
    EXPECT_TRUE(r.Warnings()[0].startsWith(text("msg.open.regional.xml.failed") + S("\r") + app +
                                           S("d-broken-regional/m1/us/us-regional.xml. ")));

    EXPECT_FALSE(check("e-no-regional"));
    EXPECT_EQ(r.Warnings(), QStringList({text("log.regional.xml.not.exist") + S("\r") + app +
                                         S("e-no-regional/m1/us/us-regional.xml")}));
}

// All-digit text passes whatever its length, as "12" and "00000" show, yet "99999" fails. Empty
// text, letters, a sign or a leading blank fail.
TEST(OpeningHelpers, IsSequenceNum) {
    const struct {
        const char* text;
        bool expected;
    } cases[] = {{"0000", true}, {"9999", true}, {"0042", true}, {"12", true},   {"00000", true},
                 {"", false},    {"00a1", false}, {"-001", false}, {" 001", false}, {"99999", false}};
    for (const auto& c : cases)
        EXPECT_EQ(TDmParse::IsSequenceNum(S(c.text)), c.expected) << c.text;
}

TEST(OpeningHelpers, SubmissionDate) {
    EXPECT_EQ(TDmParse::GetSubmissionDate(S("2013-01-12")), QDateTime(QDate(2013, 1, 12), QTime(0, 0)));
    EXPECT_TRUE(TDmParse::GetSubmissionDate(QString()).isNull());
    // An impossible month gives a null date, the same result as empty or non-date text.
    EXPECT_TRUE(TDmParse::GetSubmissionDate(S("2013-13-12")).isNull());
    EXPECT_TRUE(TDmParse::GetSubmissionDate(S("soon")).isNull());
}

// The new path goes first and the list is cut to nine: 1..9 plus 10 gives 10,1..8. Re-adding 5
// moves it to the front without a second copy, giving 5,10,1,...
TEST(OpeningHelpers, ReopenListKeepsNineMostRecentFirst) {
    QStringList list;
    for (int i = 1; i <= 9; ++i)
        list << S("/d/%1").arg(i);
    UpdateReopenList(list, S("/d/10"));
    EXPECT_EQ(list.size(), 9);
    EXPECT_EQ(list.first(), S("/d/10"));
    EXPECT_EQ(list.last(), S("/d/8"));
    UpdateReopenList(list, S("/d/5"));
    EXPECT_EQ(list.size(), 9);
    EXPECT_EQ(list.mid(0, 3), QStringList({S("/d/5"), S("/d/10"), S("/d/1")}));
    EXPECT_EQ(list.count(S("/d/5")), 1);
    QStringList empty;
    UpdateReopenList(empty, S("/x"));
    EXPECT_EQ(empty, QStringList({S("/x")}));
}

TEST(ModelLists, SortingSequences) {
    TApplicationInfo app;
    const struct {
        const char* number;
        const char* date;
    } rows[] = {{"0009", "2024-01-01"}, {"0010", "2023-01-01"}, {"0002", "2024-01-01 "}, {"0001", ""}};
    for (const auto& row : rows) {
        auto q = std::make_unique<TSubmissionInfo>();
        q->SequenceNumber = S(row.number);
        q->SubmissionDate = S(row.date);
        app.AddToSubmissionList(q);
    }
    app.SortSubmissions(stSequence);
    QStringList order;
    for (int i = 0; i < app.GetSubmissionCount(); ++i)
        order << app.GetSubmissionByIndex(i)->SequenceNumber;
    // Sorting by sequence puts the highest number first.
    EXPECT_EQ(order, QStringList({S("0010"), S("0009"), S("0002"), S("0001")}));
    app.SortSubmissions(stDate);
    order.clear();
    for (int i = 0; i < app.GetSubmissionCount(); ++i)
        order << app.GetSubmissionByIndex(i)->SequenceNumber;
    // Equal trimmed dates fall back to the sequence order.
    EXPECT_EQ(order, QStringList({S("0009"), S("0002"), S("0010"), S("0001")}));
}

// The Module 1 element of index.xml, wherever it stands and whatever else it lists, and leaves
// that name no file.
TEST(Opening, Module1PointerAndLeavesWithoutFile) {
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<ectd:ectd xmlns:ectd=\"http://www.ich.org/ectd\" "
                            "xmlns:xlink=\"http://www.w3c.org/1999/xlink\" dtd-version=\"3.2\">\n";
    const QByteArray m1Open = "<m1-administrative-information-and-prescribing-information>\n";
    const QByteArray m1Close = "</m1-administrative-information-and-prescribing-information>\n";
    // This leaf is the M1 element's pointer to the regional file. The regional file's own "cover"
    // leaf is what Leaves reports, and "m1ptr" never appears.
    const QByteArray regionalLeaf = Leaf("m1ptr", "m1/eu/eu-regional.xml");
    const QByteArray coverLeaf = Leaf("m1pdf", "m1/eu/cover.pdf");
    const QByteArray m2 = "<m2-common-technical-document-summaries>" + Leaf("a", "m2/a.pdf") +
                          "</m2-common-technical-document-summaries>\n";
    const QByteArray m3 = "<m3-quality>" + Leaf("b", "m3/b.pdf") + "</m3-quality>\n";
    // Alongside "b", this block has a leaf with an unprefixed href, one with a blank xlink:href
    // and a delete leaf with no href. The expected count of leaves without a file for this block
    // is 2.
    const QByteArray unlinked = "<m3-quality>" + Leaf("b", "m3/b.pdf") +
                                "<leaf ID=\"plain\" operation=\"new\" href=\"m3/plain.pdf\"><title>t</title></leaf>"
                                "<leaf ID=\"empty\" operation=\"new\" xlink:href=\" \"><title>t</title></leaf>"
                                "<leaf ID=\"gone\" operation=\"delete\" modified-file=\"../0000/index.xml#b\"/>"
                                "</m3-quality>\n";
    const struct {
        const char* name;
        QByteArray index;
        QStringList leaves; // in reading order
        QStringList modules;
        int withoutFile;
        QStringList warnings; // keys, each followed by CR and the path or backbone named
    } cases[] = {
        {"module 1 after module 2", head + m2 + m1Open + regionalLeaf + m1Close + m3 + "</ectd:ectd>",
         {S("cover"), S("a"), S("b")},
         {S("m1-eu"), S("m2-common-technical-document-summaries"), S("m3-quality")},
         0,
         {}},
        {"cover letter before the regional file", head + m1Open + coverLeaf + regionalLeaf + m1Close + m2 + "</ectd:ectd>",
         {S("cover"), S("a")},
         {S("m1-eu"), S("m2-common-technical-document-summaries")},
         0,
         {S("msg.open.m1.leaf.not.regional|m1/eu/cover.pdf")}},
        {"href without namespace or blank", head + m1Open + regionalLeaf + m1Close + unlinked + "</ectd:ectd>",
         {S("cover"), S("b"), S("plain"), S("empty"), S("gone")},
         {S("m1-eu"), S("m3-quality")},
         2,
         {S("msg.open.leaves.no.href|index.xml")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString seq = dir.path() + S("/0000");
        WriteFile(seq, S("index.xml"), c.index);
        // Every case gets the same regional file. Its "cover" leaf always comes first in reading
        // order, wherever the M1 element stands in index.xml.
        WriteFile(seq, S("m1/eu/eu-regional.xml"),
                  "<eu:eu-backbone xmlns:eu=\"urn:eu\" xmlns:xlink=\"http://www.w3c.org/1999/xlink\">"
                  "<eu-envelope/><m1-eu><m1-0-cover>" +
                      Leaf("cover", "cover.pdf") + "</m1-0-cover></m1-eu></eu:eu-backbone>");
        WriteFile(seq, S("m1/eu/cover.pdf"), "%PDF-1.4\n%%EOF\n");
        Reader r;
        // The temporary sequence folder holds index.xml directly, so it opens as a single
        // submission.
        ASSERT_EQ(r.Dm.OpenDossier(seq), btSubmission);
        ASSERT_EQ(r.Dm.ApplicationInfo->GetSubmissionCount(), 1);
        const TSubmissionInfo& q = r.Only();
        EXPECT_EQ(q.Region, S("eu"));
        EXPECT_EQ(Leaves(q), c.leaves);
        // Module 1 appears under the regional file's top element, "m1-eu", not under the index.xml
        // element name.
        EXPECT_EQ(TopSections(q), c.modules);
        EXPECT_EQ(LeavesWithoutHrefCount(q), c.withoutFile);
        QStringList expected;
        for (const QString& w : c.warnings) {
            const QStringList parts = w.split(QLatin1Char('|'));
            QString t = text(parts.at(0).toUtf8().constData());
            // When more than one leaf lacks a file, the message is filled with their count, 2 in
            // the third case.
            if (c.withoutFile > 1)
                t = FormatMessage(t, {QString::number(c.withoutFile)});
            // Each expected warning is the text, CR, the sequence folder, a slash and the second
            // part. For example, "/0000/" + "index.xml".
            expected << t + S("\r") + seq + S("/") + parts.at(1);
        }
        EXPECT_EQ(r.Warnings(), expected);
    }
}

// What quellon-cli info tells of leaves that name no file.
TEST(Opening, InfoCountsLeavesWithoutFile) {
    QTemporaryDir dir;
    const QString seq = dir.path() + S("/0000");
    // Leaves e1 and e2 get empty hrefs, so info must report 2 leaves without a file reference. It
    // does so once as a counted line and once as a sentence.
    WriteFile(seq, S("index.xml"),
              IndexXml("m1/us/us-regional.xml",
                       "<m3-quality>" + Leaf("b", "m3/b.pdf") + Leaf("e1", "") + Leaf("e2", "") + "</m3-quality>\n"));
    const CliRun text = RunCli({S("info"), seq}, 60000);
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_TRUE(text.out.contains("leaves without file reference 2\n")) << text.out.constData();
    EXPECT_TRUE(text.out.contains("2 leaves have no file reference")) << text.out.constData();
    // The JSON output gives the same count under its own key.
    const CliRun json = RunCli({S("info"), seq, S("--json")}, 60000);
    EXPECT_TRUE(json.out.contains("\"leaves_without_file_reference\": 2")) << json.out.constData();
}
