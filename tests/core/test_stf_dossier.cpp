// Study data read through the parse module: study tagging files on disk and their links to the
// backbone, study sections of a backbone, and the choice of the valid-values file.

#include "app/config.h"
#include "app/folders.h"
#include "app/langmodule.h"
#include "app/log.h"
#include "model/dmparse.h"
#include "stf/stfreader.h"
#include "stf/stftypes.h"
#include "stf/validvalues.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QString kApp = QStringLiteral(QUELLON_FIXTURES_DIR "/stf/app");

// Log and user data in a private folder; the log file of the fixed day is read back.
struct StfDossier : ::testing::Test {
    // Each test gets a fresh temporary folder, removed with the fixture. It holds the redirected
    // XDG data, and with it the log, along with every file written by write().
    QTemporaryDir dir;
    // Captured when the fixture is built, before SetUp changes the variable, so TearDown can put
    // the caller's value back.
    QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
    // Configuration handed to the log for the whole test. TearDown detaches it before the fixture
    // and this member are destroyed.
    TConfigItem cfg;
    // A fixed clock value makes the log file name predictable, so log() can open the file for this
    // one day.
    QDateTime now = QDateTime(QDate(2026, 6, 1), QTime(9, 0, 0));

    void SetUp() override {
        // Redirecting XDG data into the temporary folder makes the log land under dir/xdg, which
        // is where log() reads it.
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("xdg")).toUtf8());
        // The lambda captures this, so the clock must be reset in TearDown before the fixture goes
        // away.
        SetLogClock([this] { return now; });
        SetLogConfig(&cfg);
    }
    void TearDown() override {
        // An empty override is set because some tests point the application folder into the
        // temporary folder, and that folder is deleted after the test.
        SetAppFolderOverride(QString());
        SetLogConfig(nullptr);
        SetLogClock(nullptr);
        qputenv("XDG_DATA_HOME", oldXdg);
    }
    // Returns the whole log text, or an empty string while the file does not exist yet. Tests take
    // the tail past an earlier size, so they check only the lines added by one call.
    QString log() const {
        QFile f(dir.filePath(QStringLiteral("xdg/Tarnwick/LumivexQuellonR42/logs/log4d_20260601.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Creates any missing parent folders, writes the content and returns the full path. A failed
    // open is only an expectation, so the test goes on and the parse later finds no file.
    QString write(const QString& name, const QByteArray& content) const {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(content);
        return path;
    }
};

// Scans the item nodes of one sequence for a leaf with the given ID and returns the first match.
// It returns null when the sequence or the leaf is absent, which lets callers ASSERT on the
// result.
TLeafInfo* leafById(const TApplicationInfo& app, const QString& seq, const QString& id) {
    const TSubmissionInfo* s = app.GetSubmissionBySequenceNum(seq);
    if (!s)
        return nullptr;
    for (const auto& rec : s->ItemNodeInfoList)
        if (rec->NodeType == ntLeaf && rec->LeafInfo && rec->LeafInfo->ID == id)
            return rec->LeafInfo;
    return nullptr;
}

// Flattens each category to "Name|InfoType|Value" in list order, so a whole category list compares
// in one EXPECT_EQ and a failure prints readable strings.
std::vector<std::string> categories(const std::vector<TSTFCategory>& list) {
    std::vector<std::string> out;
    for (const TSTFCategory& c : list)
        out.push_back(QString(c.Name + QLatin1Char('|') + c.InfoType + QLatin1Char('|') + c.Value).toStdString());
    return out;
}

} // namespace

TEST_F(StfDossier, StudySectionOfABackbone) {
    TDmParse parse;
    // The fixture folder holds sequences 0000 and 0001; sequence 0000 carries the study section
    // checked here.
    ASSERT_EQ(parse.OpenDossier(kApp), btApplication);
    const TSubmissionInfo* q = parse.ApplicationInfo->GetSubmissionBySequenceNum(QStringLiteral("0000"));
    ASSERT_NE(q, nullptr);

    const TItemNodeInfo* studyRec = nullptr;
    // If several study-section records existed, the last one would be kept; the fixture has the
    // one checked below.
    for (const auto& rec : q->ItemNodeInfoList)
        if (rec->NodeType == ntStudySection)
            studyRec = rec.get();
    ASSERT_NE(studyRec, nullptr);
    const TStudySection* study = studyRec->StudySection;
    ASSERT_NE(study, nullptr);
    EXPECT_EQ(study->StudyID, QStringLiteral("TX-1"));
    EXPECT_EQ(study->StudyTitle, QStringLiteral("Repeat-dose toxicity in rats"));
    // A category of a study section keeps its info-type; absent parts read "Study Documents".
    EXPECT_EQ(categories(study->STFCategoryList),
              (std::vector<std::string>{"species|ich|rat", "duration|Study Documents|Study Documents"}));
    EXPECT_EQ(study->RelatedStudyList, QStringList({"TX-0"}));

    ASSERT_EQ(study->StudyLeafList.size(), 2u);
    const TLeafInfo& body = *study->StudyLeafList[0];
    EXPECT_EQ(body.ID, QStringLiteral("tx-body"));
    EXPECT_EQ(body.title, QStringLiteral("TX-1 report body"));
    // The leaf points back to the very study section that owns it, so identity is compared, not
    // content.
    EXPECT_EQ(body.StudySection, study);
    // A leaf's url is resolved against the opened folder, so it is the absolute path
    // kApp/0000/m4/tx-1/body.pdf.
    EXPECT_EQ(body.url, kApp + QStringLiteral("/0000/m4/tx-1/body.pdf"));
    ASSERT_EQ(body.STFPropertyList.size(), 1u);
    EXPECT_EQ(body.STFPropertyList[0]->Name, QStringLiteral("site-identifier"));
    EXPECT_EQ(body.STFPropertyList[0]->Value, QStringLiteral("SITE-4"));
    // Only leaf-tag tags a study leaf; its info-type is rewritten like any tag.
    ASSERT_EQ(body.STFFileTagList.size(), 1u);
    EXPECT_EQ(body.STFFileTagList[0]->Name, QStringLiteral("study-report-body"));
    EXPECT_EQ(body.STFFileTagList[0]->InfoType, QStringLiteral("ich"));
    // The second study leaf carries no leaf-tag, so its tag list stays empty.
    EXPECT_TRUE(study->StudyLeafList[1]->STFFileTagList.empty());

    // The study's leaves hang below the study record and in the study's own child list.
    int leavesBelow = 0;
    // Counts only records whose parent pointer is the study record; any other leaf of the sequence
    // is ignored.
    for (const auto& rec : q->ItemNodeInfoList)
        if (rec->ParentItemNodeInfo == studyRec) {
            EXPECT_EQ(rec->NodeType, ntLeaf);
            ++leavesBelow;
        }
    EXPECT_EQ(leavesBelow, 2);
    ASSERT_EQ(study->ChildECTDsList.size(), 2u);
    // The child list refers to the same leaf object as StudyLeafList, not a copy.
    EXPECT_EQ(study->ChildECTDsList[0].Leaf(), &body);
}

TEST_F(StfDossier, TaggingFilesLinkTheirDocumentsToBackboneLeaves) {
    TDmParse parse;
    ASSERT_EQ(parse.OpenDossier(kApp), btApplication);
    const TApplicationInfo& app = *parse.ApplicationInfo;
    // The two tagging files sit in different sequences, while the documents they name are leaves
    // of sequence 0000.
    TLeafInfo* stf0 = leafById(app, QStringLiteral("0000"), QStringLiteral("s-stf"));
    TLeafInfo* stf1 = leafById(app, QStringLiteral("0001"), QStringLiteral("s-stf-1"));
    TLeafInfo* synopsis = leafById(app, QStringLiteral("0000"), QStringLiteral("s-syn"));
    TLeafInfo* body = leafById(app, QStringLiteral("0000"), QStringLiteral("s-body"));
    ASSERT_TRUE(stf0 && stf1 && synopsis && body);
    EXPECT_TRUE(IsSTFLeaf(stf0));
    EXPECT_TRUE(IsSTFLeaf(stf1));
    EXPECT_FALSE(IsSTFLeaf(synopsis));
    // Checked before either tagging file is parsed.
    EXPECT_TRUE(parse.IsSingleSTFDTDVersion());

    // A false second argument asks for the full read, which resolves each document reference to a
    // backbone leaf.
    std::unique_ptr<TSTFLeafInfo> current = parse.ParseSTFLeafInfo(stf0->url, false);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->STFFileName, stf0->url);
    EXPECT_EQ(current->STFStudyID, QStringLiteral("S-1"));
    EXPECT_EQ(categories(current->STFCategoryList),
              (std::vector<std::string>{"Study Documents|Study Documents|Study Documents",
                                        "type-of-control|ich|placebo"}));
    ASSERT_EQ(current->STFDocContentList.size(), 3u);
    EXPECT_EQ(current->STFDocContentList[0]->LinkLeafInfo, synopsis); // by ID in the sequence's backbone
    EXPECT_EQ(current->STFDocContentList[1]->LinkLeafInfo, body);     // by path beside the file
    EXPECT_EQ(current->STFDocContentList[2]->LinkLeafInfo, nullptr);  // no leaf has that ID
    // STFFileVersion holds the dtd-version of the file read last; the next read overwrites it.
    EXPECT_EQ(parse.STFFileVersion, QStringLiteral("2.2"));

    // The older layout, linking into the previous sequence's backbone.
    std::unique_ptr<TSTFLeafInfo> older = parse.ParseSTFLeafInfo(stf1->url, false);
    ASSERT_TRUE(older);
    EXPECT_EQ(older->STFStudyID, QStringLiteral("S-1"));
    EXPECT_EQ(categories(older->STFCategoryList),
              (std::vector<std::string>{"Study Documents|Study Documents|Study Documents",
                                        "type-of-control|fda|placebo"}));
    ASSERT_EQ(older->STFDocContentList.size(), 1u);
    EXPECT_EQ(older->STFDocContentList[0]->LinkLeafInfo, body);
    // Each document content points back to the content block it was read from, here the first
    // block of the older file.
    EXPECT_EQ(older->STFDocContentList[0]->ParentContentBlock, older->STFContentBlockList.at(0).get());

    EXPECT_EQ(parse.STFFileVersion, QStringLiteral("1.0"));
    // The version list keeps each version once, in the order first seen, so two different versions
    // make IsSingleSTFDTDVersion false.
    EXPECT_EQ(parse.STFFileVersionList, QStringList({"2.2", "1.0"}));
    EXPECT_FALSE(parse.IsSingleSTFDTDVersion());
    // Both reads succeeded, so no file is listed as unreadable.
    EXPECT_TRUE(parse.STFFileNameList.isEmpty());

    // Reading the header only touches no document.
    std::unique_ptr<TSTFLeafInfo> header = parse.ParseSTFLeafInfo(stf0->url, true);
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->STFDocContentList.empty());
    EXPECT_EQ(header->STFTitle, current->STFTitle);
    EXPECT_EQ(parse.STFFileVersionList, QStringList({"2.2", "1.0"})); // each version listed once
}

TEST_F(StfDossier, FileOutcomes) {
    // %V is replaced per case with the case's version, so one body serves several dtd-version
    // values.
    const QByteArray layout22 = R"(<ectd:study xmlns:ectd="http://www.ich.org/ectd" dtd-version="%V">
  <study-identifier><title>New layout</title><study-id>N</study-id></study-identifier></ectd:study>)";
    const QByteArray layout10 = R"(<ectd:study xmlns:ectd="http://www.ich.org/ectd" dtd-version="%V">
  <document-identifier><title>Old layout</title><doc-id>O</doc-id></document-identifier></ectd:study>)";
    // One row per file: what is written, what the parse returns, whether the file is listed, the
    // version recorded and the log line expected.
    struct Case {
        const char* file;
        QByteArray content; // empty: not written
        const char* version;
        const char* title;       // expected title; nullptr: no result
        bool listed;             // in the list of unreadable files
        const char* recorded;    // STFFileVersion afterwards
        const char* logText;     // expected in the log; nullptr: no line
    };
    // Outcomes traced by the rows: 3.0 is refused and listed; "two" and "0.0" are refused
    // silently. Each of these still records its version. An upper-case .XML extension is accepted.
    // A .txt name is refused before reading and leaves the version unchanged. Missing or malformed
    // files are listed. Files with no version or no children return nothing and are not listed.
    const Case cases[] = {
        {"v22.xml", layout22, "2.2", "New layout", false, "2.2", nullptr},
        {"v21.xml", layout10, "2.1", "Old layout", false, "2.1", nullptr},
        {"v10.xml", layout10, "1.0", "Old layout", false, "1.0", nullptr},
        // Versions before 2.2 are read with the older layout, whatever elements the file holds.
        {"v10-new-elements.xml", layout22, "1.0", "", false, "1.0", nullptr},
        {"v30.xml", layout22, "3.0", nullptr, true, "3.0", nullptr},
        {"v-text.xml", layout22, "two", nullptr, false, "two", nullptr},
        {"v-zero.xml", layout22, "0.0", nullptr, false, "0.0", nullptr},
        {"UPPER.XML", layout22, "2.2", "New layout", false, "2.2", nullptr},
        {"study.txt", layout22, "2.2", nullptr, false, "unchanged", "Invalid STF name: "},
        {"missing.xml", {}, "", nullptr, true, "unchanged", nullptr},
        {"malformed.xml", "<ectd:study dtd-version=\"2.2\"><study-identifier>", "", nullptr, true, "unchanged",
         "ParseSTFLeafInfo raise errors: "},
        {"no-version.xml", "<study><study-identifier/></study>", "", nullptr, false, "unchanged", nullptr},
        {"childless.xml", "<study dtd-version=\"2.2\">\n  </study>", "", nullptr, false, "unchanged", nullptr},
    };
    TDmParse parse;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Replacing %V in an empty array changes nothing, so rows with empty content stay empty.
        QByteArray content = c.content;
        content.replace("%V", c.version);
        // Empty content means nothing is written; the path is still built, so the missing-file row
        // names a path that does not exist.
        const QString path = content.isEmpty() ? dir.filePath(QLatin1String(c.file)) : write(QLatin1String(c.file), content);
        // This sentinel shows whether the parse recorded a version: rows expecting "unchanged"
        // must leave it as is.
        parse.STFFileVersion = QStringLiteral("unchanged");
        // Cleared per case, so the expected listing reflects only this case's file.
        parse.STFFileNameList.clear();
        const QString logBefore = log();

        std::unique_ptr<TSTFLeafInfo> info = parse.ParseSTFLeafInfo(path, false);
        EXPECT_EQ(bool(info), c.title != nullptr);
        if (info) {
            EXPECT_EQ(info->STFTitle, QString::fromUtf8(c.title));
            EXPECT_EQ(info->STFFileName, path);
        }
        EXPECT_EQ(parse.STFFileNameList, c.listed ? QStringList{path} : QStringList{});
        EXPECT_EQ(parse.STFFileVersion, QString::fromUtf8(c.recorded));
        // Only the text logged during this one parse is checked; an empty tail proves that no line
        // was written.
        const QString added = log().mid(logBefore.size());
        if (c.logText)
            EXPECT_TRUE(added.contains(QLatin1String(c.logText))) << added.toStdString();
        else
            EXPECT_TRUE(added.isEmpty()) << added.toStdString();
    }
    // A file read twice is listed once.
    const QString missing = dir.filePath(QStringLiteral("missing.xml"));
    // The list is empty here, since the last row lists nothing. The header-only read and then the
    // full read of the absent file together must leave a single entry.
    parse.ParseSTFLeafInfo(missing, true);
    parse.ParseSTFLeafInfo(missing, false);
    EXPECT_EQ(parse.STFFileNameList, QStringList{missing});
}

namespace {

// Valid-values files whose single file tag tells which file was read.
QByteArray standardFile(const char* marker) {
    // The marker becomes the value of the only file-tag item, so fileTagOf tells which file on
    // disk was read.
    return QByteArray("<values><file-tag><valid-value realm=\"ich\" value=\"") + marker +
           "\"/></file-tag></values>";
}

// Reduces a parse result to its first file-tag value. A null object, a missing file tag or an
// empty item list all give "none", so a failed parse compares as a plain string.
QString fileTagOf(const TValidValueObject* vv) {
    if (!vv || !vv->ValidValueFileTag || vv->ValidValueFileTag->ValidValueItemList.empty())
        return QStringLiteral("none");
    return vv->ValidValueFileTag->ValidValueItemList[0]->Value;
}

} // namespace

TEST_F(StfDossier, ChoiceOfTheValidValuesFile) {
    // Truncated XML that cannot be parsed, used to make any of the three files fail.
    const QByteArray broken = "<values><file-tag>";
    // A category-layout file whose leaf-tag value is named v33; the cases expect that name to come
    // back as the file tag.
    const QByteArray file33 = R"(<v><category name="leaf-tag"><valid-value info-type="ich" name="v33"/></category></v>)";
    // Each row sets the version last read and the files present in the system folder, then names
    // the marker expected and the log text.
    struct Case {
        const char* name;
        const char* lastSTFVersion;
        bool use33;
        QByteArray standard, older, categoryLayout; // empty: the file is absent
        const char* expected;
        const char* logText;
    };
    // The older file is chosen when the last version sorts before "2.2" as text. For example,
    // "10.1" goes to the older file because '1' sorts before '2', while "3.0" goes to the standard
    // one. A missing or broken older file falls back to the standard file. A broken standard file
    // yields none. A failed category layout falls back to the standard file and logs the language
    // text.
    const Case cases[] = {
        {"current version", "2.2", false, standardFile("std"), standardFile("old"), file33, "std", nullptr},
        {"older version", "1.0", false, standardFile("std"), standardFile("old"), file33, "old", nullptr},
        {"older by text order", "10.1", false, standardFile("std"), standardFile("old"), file33, "old", nullptr},
        {"later version", "3.0", false, standardFile("std"), standardFile("old"), file33, "std", nullptr},
        {"older version, no older file", "1.0", false, standardFile("std"), {}, file33, "std", nullptr},
        {"older version, broken older file", "1.0", false, standardFile("std"), broken, file33, "std",
         "ParseValidValueObject raise exception: "},
        {"broken standard file", "2.2", false, broken, standardFile("old"), file33, "none",
         "ParseValidValueObject raise exception: "},
        {"category layout", "2.2", true, standardFile("std"), standardFile("old"), file33, "v33", nullptr},
        {"category layout missing", "2.2", true, standardFile("std"), standardFile("old"), {}, "std", "@lang"},
        {"category layout broken", "1.0", true, standardFile("std"), standardFile("old"), broken, "std", "@lang"},
    };
    TDmParse parse;
    // The category-layout failure is logged with a text of the language file.
    const std::vector<TLangStringItem> savedLanguage = DmLang().LangStringItems;
    // Loading the English file makes the category-layout log text known and non-empty.
    DmLang().LoadFile(QStringLiteral(QUELLON_DATA_DIR "/languages/language_en.xml"));
    const QString langPrefix = DmLang().GetCommonStr(QStringLiteral("log.pvovalue.raise.exception"));
    ASSERT_FALSE(langPrefix.isEmpty());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row gets its own application folder: app0, app1 and so on. n is increased here, so
        // the write below uses n - 1 for the same index.
        const QString appFolder = dir.filePath(QStringLiteral("app%1/").arg(n++));
        const std::pair<const QByteArray*, const char*> files[] = {
            {&c.standard, "STF-Valid-Values.xml"},
            {&c.older, "STF-Valid-Values-1.0a.xml"},
            {&c.categoryLayout, "STF-Valid-Values-3.3.xml"},
        };
        // The system folder exists even when a row writes none of the three files.
        QDir().mkpath(appFolder + QStringLiteral("system"));
        for (const auto& [content, name] : files)
            if (!content->isEmpty())
                write(QStringLiteral("app%1/system/").arg(n - 1) + QLatin1String(name), *content);
        // The override ends with a slash, and the file choice is made below it.
        SetAppFolderOverride(appFolder);
        // The choice between the standard and the older file reads this last recorded version.
        parse.STFFileVersion = QLatin1String(c.lastSTFVersion);
        const QString logBefore = log();

        std::unique_ptr<TValidValueObject> vv = c.use33 ? parse.ParseValidValueObject33() : parse.ParseValidValueObject();
        EXPECT_EQ(fileTagOf(vv.get()), QLatin1String(c.expected));
        const QString added = log().mid(logBefore.size());
        if (!c.logText)
            EXPECT_TRUE(added.isEmpty()) << added.toStdString();
        else if (QByteArray(c.logText) == "@lang")
            EXPECT_TRUE(added.contains(langPrefix) && !added.contains(QStringLiteral("ParseValidValueObject raise")))
                << added.toStdString();
        else
            EXPECT_TRUE(added.contains(QLatin1String(c.logText))) << added.toStdString();
    }
    // The shared language table is restored, so later tests see the texts they had before.
    DmLang().LangStringItems = savedLanguage;
}

TEST_F(StfDossier, ValidValuesFollowTheBackboneVersion) {
    // Only the standard and 3.3 files exist; no older file is written, so this test never selects
    // one.
    write(QStringLiteral("app/system/STF-Valid-Values.xml"), standardFile("std"));
    write(QStringLiteral("app/system/STF-Valid-Values-3.3.xml"),
          R"(<v><category name="leaf-tag"><valid-value info-type="ich" name="v33"/></category></v>)");
    // From here on, the valid-values files are looked up under this temporary application folder.
    SetAppFolderOverride(dir.filePath(QStringLiteral("app/")));
    TDmParse parse;
    struct Case {
        std::vector<const char*> versions;
        const char* expected;
    };
    // No sequences, or sequences all at 3.2, give the standard file. A dossier that includes a 3.3
    // sequence gives the category layout.
    const Case cases[] = {
        {{}, "std"},
        {{"3.2", "3.2"}, "std"},
        {{"3.2", "3.3"}, "v33"},
    };
    for (const Case& c : cases) {
        // The same parse object is reused, so its sequences are cleared before each row adds its
        // own.
        parse.ApplicationInfo->ClearSubmissionList();
        int n = 0;
        for (const char* v : c.versions) {
            auto q = std::make_unique<TSubmissionInfo>();
            // The sequence number is padded to four digits: 0 becomes "0000" and 1 becomes "0001".
            q->SequenceNumber = QString::number(n++).rightJustified(4, QLatin1Char('0'));
            q->DTDVersion = QLatin1String(v);
            parse.ApplicationInfo->AddToSubmissionList(q);
        }
        EXPECT_EQ(fileTagOf(parse.ParseValidValueObjectForDossier().get()), QLatin1String(c.expected));
    }
}

// Every study tagging file of the demo dossier reads, and each of its documents finds its leaf.
TEST_F(StfDossier, DemoDossierStudies) {
    TDmParse parse;
    // The sample dossier under the source tree must open as an application.
    ASSERT_EQ(parse.OpenDossier(QStringLiteral(QUELLON_SOURCE_DIR "/samples/us-demo")), btApplication);
    int files = 0;
    int documents = 0;
    const TApplicationInfo& app = *parse.ApplicationInfo;
    for (int i = 0; i < app.GetSubmissionCount(); ++i) {
        for (const auto& rec : app.GetSubmissionByIndex(i)->ItemNodeInfoList) {
            // Only leaves recognised as tagging files are parsed; every other record is skipped.
            if (rec->NodeType != ntLeaf || !IsSTFLeaf(rec->LeafInfo))
                continue;
            SCOPED_TRACE(rec->LeafInfo->url.toStdString());
            std::unique_ptr<TSTFLeafInfo> info = parse.ParseSTFLeafInfo(rec->LeafInfo->url, false);
            ASSERT_TRUE(info);
            ++files;
            EXPECT_FALSE(info->STFStudyID.isEmpty());
            for (const auto& doc : info->STFDocContentList) {
                ++documents;
                // The href is printed on failure, so an unresolved document can be found in the
                // sample.
                EXPECT_NE(doc->LinkLeafInfo, nullptr) << doc->LinkHref.toStdString();
            }
        }
    }
    EXPECT_GT(files, 0);
    EXPECT_GT(documents, 0);
    // No tagging file of the sample may end up in the unreadable list.
    EXPECT_TRUE(parse.STFFileNameList.isEmpty());
}

// A study tagging file that lies outside the opened dossier is never read: it is listed as unreadable
// with the reason. The outside file names another study, so reading it would show in the result.
TEST_F(StfDossier, TaggingFileOutsideTheDossierIsNotRead) {
    // The exact href text in sequence 0001's backbone. Each row swaps it for its own reference.
    const QByteArray original = "xlink:href=\"m5/s-1/stf-s-1.xml\"";
    struct Case {
        const char* name;
        const char* href;  // the tagging file's reference in sequence 0001; %OUT: the outside folder
        bool symlink;      // m5/s-1/link.xml inside the dossier points at the outside file
        const char* open;  // folder opened, below the case folder
        const char* study; // study ID read; nullptr: not read, listed as unreadable for reason
        const char* reason;
    };
    // Rows differ in the reference written, in whether a symlink is used and in the folder opened:
    // the whole application, or only sequence 0001.
    const Case cases[] = {
        {"inside", "m5/s-1/stf-s-1.xml", false, "app", "S-1", nullptr},
        {"parent folders", "../../outside/stf.xml", false, "app", nullptr, "outside the submission"},
        // An absolute reference is read below the sequence folder, where nothing is.
        {"absolute path", "%OUT/stf.xml", false, "app", nullptr, "the file does not exist"},
        {"symlink inside to a file outside", "m5/s-1/link.xml", true, "app", nullptr, "outside the submission"},
        // A single sequence may refer to the sequences beside it, not beyond its application.
        {"single sequence, earlier sequence", "../0000/m5/s-1/stf-s-1.xml", false, "app/0001", "S-1", nullptr},
        {"single sequence, beyond the application", "../../outside/stf.xml", false, "app/0001", nullptr,
         "outside the submission"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row builds its own tree, so an edited backbone or a symlink from one row cannot
        // affect the next.
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString app = root.filePath(QStringLiteral("app"));
        // The fixture tree is copied so its backbone can be rewritten without touching the shared
        // fixture files.
        QDirIterator it(kApp, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString src = it.next();
            const QString dst = app + QLatin1Char('/') + QDir(kApp).relativeFilePath(src);
            QDir().mkpath(QFileInfo(dst).absolutePath());
            ASSERT_TRUE(QFile::copy(src, dst)) << dst.toStdString();
        }
        const QString outside = root.filePath(QStringLiteral("outside"));
        QDir().mkpath(outside);
        {
            QFile in(kApp + QStringLiteral("/0001/m5/s-1/stf-s-1.xml"));
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            QFile out(outside + QStringLiteral("/stf.xml"));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(in.readAll().replace("<doc-id>S-1</doc-id>", "<doc-id>OUTSIDE</doc-id>"));
        }
        // The symlink itself lies inside the dossier; only its target is outside.
        if (c.symlink) {
            ASSERT_TRUE(
                QFile::link(outside + QStringLiteral("/stf.xml"), app + QStringLiteral("/0001/m5/s-1/link.xml")));
        }
        {
            QFile index(app + QStringLiteral("/0001/index.xml"));
            ASSERT_TRUE(index.open(QIODevice::ReadOnly));
            QByteArray xml = index.readAll();
            index.close();
            ASSERT_TRUE(xml.contains(original));
            // %OUT becomes the absolute outside folder, giving an absolute reference for that row.
            const QByteArray href = QByteArray(c.href).replace("%OUT", outside.toUtf8());
            xml.replace(original, QByteArray("xlink:href=\"" + href + "\""));
            // Truncate drops the old bytes, so a shorter href leaves no leftover tail in the
            // backbone.
            ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
            index.write(xml);
        }

        TDmParse parse;
        const QString opened = root.filePath(QLatin1String(c.open));
        // Opening a single sequence folder need not give an application, so only the NeeS result
        // is refused.
        ASSERT_NE(parse.OpenDossier(opened), btNeeS);
        TLeafInfo* leaf = leafById(*parse.ApplicationInfo, QStringLiteral("0001"), QStringLiteral("s-stf-1"));
        ASSERT_TRUE(leaf);
        std::unique_ptr<TSTFLeafInfo> info = parse.ParseSTFLeafInfo(leaf->url, false);
        if (c.study) {
            ASSERT_TRUE(info);
            EXPECT_EQ(info->STFStudyID, QLatin1String(c.study));
            EXPECT_TRUE(parse.STFFileNameList.isEmpty());
        } else {
            // On failure, the streamed text prints the study ID that was wrongly read.
            EXPECT_FALSE(info) << info->STFStudyID.toStdString();
            EXPECT_EQ(parse.STFFileNameList, QStringList{leaf->url});
            EXPECT_EQ(parse.STFUnreadableReason.value(leaf->url), QLatin1String(c.reason));
            // Each unreadable line is the path, a colon and a space, then the reason.
            EXPECT_EQ(parse.STFUnreadableLines(),
                      QStringList{leaf->url + QStringLiteral(": ") + QLatin1String(c.reason)});
            // The header-only read used by the trees refuses it as well.
            EXPECT_FALSE(parse.ParseSTFLeafInfo(leaf->url, true));
        }
    }
}

// Each unreadable tagging file carries the reason it could not be read.
TEST_F(StfDossier, UnreadableTaggingFilesCarryTheirReason) {
    struct Case {
        const char* file;
        const char* content; // nullptr: not created
        bool fifo;
        const char* reason; // expected in the reason
    };
    // Each row makes one kind of failure: an absent file, a named pipe, malformed XML and an
    // unsupported version. The expected text is a part of the reason only.
    const Case cases[] = {
        {"missing.xml", nullptr, false, "does not exist"},
        {"pipe.xml", nullptr, true, "named pipe"},
        {"malformed.xml", "<ectd:study dtd-version=\"2.2\"><study-identifier>", false, "line 1"},
        {"v30.xml", "<study dtd-version=\"3.0\"><study-identifier/></study>", false, "version 3.0"},
    };
    TDmParse parse;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // When no content is given, no file is written and the path names nothing on disk until
        // mkfifo creates one.
        const QString path = c.content ? write(QLatin1String(c.file), c.content) : dir.filePath(QLatin1String(c.file));
        if (c.fifo) {
            // A named pipe with owner read and write permission exists at the path but is no
            // regular file; its reason must say so.
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        // Clearing before each row leaves only this row's path and reason in the lists.
        parse.ClearSTFUnreadable();
        EXPECT_FALSE(parse.ParseSTFLeafInfo(path, false));
        EXPECT_EQ(parse.STFFileNameList, QStringList{path});
        const QString reason = parse.STFUnreadableReason.value(path);
        EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << reason.toStdString();
        // The unreadable line is built from the same reason stored for the path.
        EXPECT_EQ(parse.STFUnreadableLines(), QStringList{path + QStringLiteral(": ") + reason});
    }
    // A final clear must empty both the list of files and the map of reasons.
    parse.ClearSTFUnreadable();
    EXPECT_TRUE(parse.STFFileNameList.isEmpty());
    EXPECT_TRUE(parse.STFUnreadableReason.isEmpty());
}
