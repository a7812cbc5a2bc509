/*
 * Checks the settings file: WriteConfigItemToXml stores a TConfigItem, with module flags copied
 * from a global filter, in the general element of an XML file, and LoadConfigItemFromXml reads it
 * back into a record and a filter. Loading returns a notice text that is empty when there is
 * nothing to tell the user. A file that cannot be read is moved to the name BadConfigFileName
 * gives. Both the reader and the writer do this before the start values or a fresh file take over.
 * Each case works in its own temporary folder.
 */
#include "app/config.h"
#include "app/log.h"
#include "app/safefile.h"
#include "nav/globalfilter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// f is closed when it leaves scope on return, so the content is on disk before the caller opens
// the path. The checks are non-fatal, so a failed open still returns the path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Wraps the given elements in config and general, the shape the reader looks for.
QByteArray configWith(const QByteArray& generalChildren) {
    return "<?xml version=\"1.0\"?>\n<config>\n  <general>\n" + generalChildren + "\n  </general>\n</config>\n";
}

} // namespace

TEST(Config, RoundTripKeepsEveryStoredField) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.xml"));
    // Fields are set away from their start values wherever that can be seen, so a field dropped on
    // write or on read shows up as a mismatch.
    TConfigItem out;
    out.Homepage = QStringLiteral("https://example.org/start");
    out.ShowSequence = false;
    out.ShowSubmissionDate = false;
    out.ShowSubmissionType = false;
    out.LastOpenedPath = QStringLiteral("/data/dossiers/äpfel & <birnen>");
    out.LastInProcessPath = QStringLiteral("/data/in-process");
    out.SubmissionArchiveAddress = QStringLiteral("https://archive.example");
    out.SubmissionArchiveOpenInNewWindow = false;
    out.SubmissionRegisterAddress = QStringLiteral("https://register.example");
    out.UseLocalHelp = true;
    out.ApplicationLang = QStringLiteral("zh-CN");
    out.LocalHelpFileName = QStringLiteral("/opt/q/help.chm");
    out.ReleaseNumber = QStringLiteral("4.10.0.1");
    out.AppFileName = QStringLiteral("/opt/q/quellon");
    out.NeedLog = false;
    out.USLifecycleModel = lmCascade;
    out.EULifecycleModel = lmCascade;
    out.JPLifecycleModel = lmCascade;
    out.MyBriefcaseLocaltion = QStringLiteral("/brief");
    out.MoveMyBriefcaseToNew = true;
    out.OpenDocInWhichTab = QStringLiteral("2");
    out.ShowSectionInLogical = true;
    out.OrderOfLeafType = oltLeafTitle;
    out.OrderOfSTFFileTag = olsDefault;
    out.ReopenList = {QStringLiteral("/a"), QStringLiteral("/b b"), QStringLiteral("/c")};
    out.ShowWarningInfo = false;
    out.NeedShowPluginSetupWindow = 0;
    out.ColorSequence = 0x0000ff;
    out.ColorSDate = 0x00ff00;
    out.ColorSType = 0xff0000;
    out.ColorRepeatSections = 12345;
    out.ShowEmptySections = true;
    TGlobalFilter filter;
    filter.Module2Filter = true;
    filter.Module5Filter = true;
    QString error;
    ASSERT_TRUE(WriteConfigItemToXml(out, path, &filter, &error)) << error.toStdString();
    // The writer changes its record too: it copies the module flags from the filter into it, so
    // out must not be const.
    EXPECT_TRUE(out.Module2Filter) << "writing copies the module flags from the global filter";

    TConfigItem in;
    TGlobalFilter readFilter;
    LoadConfigItemFromXml(in, path, &readFilter);
    EXPECT_EQ(in.Homepage, out.Homepage);
    EXPECT_EQ(in.ShowSequence, false);
    EXPECT_EQ(in.ShowSubmissionDate, false);
    EXPECT_EQ(in.ShowSubmissionType, false);
    EXPECT_EQ(in.LastOpenedPath, out.LastOpenedPath);
    EXPECT_EQ(in.LastInProcessPath, out.LastInProcessPath);
    EXPECT_EQ(in.SubmissionArchiveAddress, out.SubmissionArchiveAddress);
    EXPECT_EQ(in.SubmissionArchiveOpenInNewWindow, false);
    EXPECT_EQ(in.SubmissionRegisterAddress, out.SubmissionRegisterAddress);
    EXPECT_TRUE(in.UseOnlineHelp) << "use-online-help is always written as 1";
    EXPECT_TRUE(in.UseLocalHelp);
    EXPECT_EQ(in.ApplicationLang, out.ApplicationLang);
    EXPECT_EQ(in.LocalHelpFileName, out.LocalHelpFileName);
    EXPECT_EQ(in.ReleaseNumber, out.ReleaseNumber);
    EXPECT_EQ(in.AppFileName, out.AppFileName);
    EXPECT_FALSE(in.NeedLog);
    EXPECT_EQ(in.USLifecycleModel, lmCascade);
    EXPECT_EQ(in.EULifecycleModel, lmCascade);
    EXPECT_EQ(in.JPLifecycleModel, lmCascade);
    // CALifecycleModel was never set, so the start value lmDoNotCascade must come back unchanged.
    EXPECT_EQ(in.CALifecycleModel, lmDoNotCascade);
    EXPECT_EQ(in.MyBriefcaseLocaltion, out.MyBriefcaseLocaltion);
    EXPECT_TRUE(in.MoveMyBriefcaseToNew);
    EXPECT_FALSE(in.Module1Filter);
    EXPECT_TRUE(in.Module2Filter);
    EXPECT_TRUE(in.Module5Filter);
    // The module flags are read into both the record and the filter passed in.
    EXPECT_TRUE(readFilter.Module2Filter && readFilter.Module5Filter && !readFilter.Module1Filter);
    EXPECT_EQ(in.OpenDocInWhichTab, QStringLiteral("2"));
    EXPECT_TRUE(in.ShowSectionInLogical);
    EXPECT_EQ(in.OrderOfLeafType, oltLeafTitle);
    EXPECT_EQ(in.OrderOfSTFFileTag, olsDefault);
    EXPECT_EQ(in.ReopenList, out.ReopenList);
    EXPECT_FALSE(in.ShowWarningInfo);
    EXPECT_EQ(in.NeedShowPluginSetupWindow, 0);
    EXPECT_EQ(in.ColorSequence, 0x0000ff);
    EXPECT_EQ(in.ColorSDate, 0x00ff00);
    EXPECT_EQ(in.ColorSType, 0xff0000);
    EXPECT_EQ(in.ColorRepeatSections, 12345);
    EXPECT_TRUE(in.ShowEmptySections);

    // Writing the same record again gives the same file: "general" is replaced in place.
    const QByteArray first = readFile(path);
    ASSERT_TRUE(WriteConfigItemToXml(out, path, &filter, &error));
    // A byte-for-byte match shows that a second write replaces general and adds nothing around it.
    EXPECT_EQ(readFile(path), first);
}

// The record is written with no filter and no error pointer, both of which the writer accepts.
// Only the relative order of the sampled elements is checked: each must be present and come after
// the one before.
TEST(Config, ElementOrderOfTheWrittenFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.xml"));
    TConfigItem cfg;
    ASSERT_TRUE(WriteConfigItemToXml(cfg, path, nullptr, nullptr));
    const QByteArray xml = readFile(path);
    const char* order[] = {"home-page", "show-emptysection", "show-sequence", "need-log", "us-lifecycle-model",
                           "tw-lifecycle-model", "module-5-filter", "open-doc-in-which-tab", "reopen-applications",
                           "show-warninginfo", "color-repeat-sect"};
    qsizetype last = -1;
    for (const char* e : order) {
        const qsizetype at = xml.indexOf(QByteArray("<").append(e));
        ASSERT_GE(at, 0) << e;
        EXPECT_GT(at, last) << e;
        last = at;
    }
}

// Each case loads a file with one element in general. OpenDocInWhichTab starts as "1", so the last
// two cases can show that reading general sets it to "0" unless the file gives it. The rules
// differ field by field: need-log wants the text 1, show-section-in-logical takes words without
// case and any integer, and the EU lifecycle model cascades only for 0.
TEST(Config, ReadingRulesOfSingleFields) {
    struct Case {
        const char* xml;
        std::function<bool(const TConfigItem&)> check;
        const char* what;
    };
    const std::vector<Case> cases = {
        {"<need-log>true</need-log>", [](const TConfigItem& c) { return !c.NeedLog; }, "only 1 is true"},
        {"<need-log>1</need-log>", [](const TConfigItem& c) { return c.NeedLog; }, "1 is true"},
        {"<order-of-leaf-type>3</order-of-leaf-type>",
         [](const TConfigItem& c) { return c.OrderOfLeafType == oltDefault; }, "unknown ordinal keeps the value"},
        {"<order-of-leaf-type>1</order-of-leaf-type>",
         [](const TConfigItem& c) { return c.OrderOfLeafType == oltFileName; }, "1 is file name"},
        {"<order-of-stf-file>x</order-of-stf-file>",
         [](const TConfigItem& c) { return c.OrderOfSTFFileTag == olsTagName; }, "unknown keeps olsTagName"},
        {"<use-online-help>0</use-online-help>", [](const TConfigItem& c) { return c.UseOnlineHelp; },
         "use-online-help is true whatever the text"},
        {"<show-section-in-logical>garbage</show-section-in-logical>",
         [](const TConfigItem& c) { return c.ShowSectionInLogical; }, "fallback is true"},
        {"<show-section-in-logical>FALSE</show-section-in-logical>",
         [](const TConfigItem& c) { return !c.ShowSectionInLogical; }, "false in any case"},
        {"<show-section-in-logical>7</show-section-in-logical>",
         [](const TConfigItem& c) { return c.ShowSectionInLogical; }, "non-zero integer is true"},
        {"<eu-lifecycle-model>0</eu-lifecycle-model>",
         [](const TConfigItem& c) { return c.EULifecycleModel == lmCascade; }, "0 is cascade"},
        {"<eu-lifecycle-model>cascade</eu-lifecycle-model>",
         [](const TConfigItem& c) { return c.EULifecycleModel == lmDoNotCascade; }, "anything else does not cascade"},
        {"<reopen-applications><x>/one</x><reopen>/two</reopen><y/></reopen-applications>",
         [](const TConfigItem& c) { return c.ReopenList == QStringList{"/one", "/two", ""}; },
         "children of any name"},
        {"<color-sequence>red</color-sequence>", [](const TConfigItem& c) { return c.ColorSequence == 0; },
         "non-number colour is 0"},
        {"<show-quellon-helper-setup-prompt>x</show-quellon-helper-setup-prompt>",
         [](const TConfigItem& c) { return c.NeedShowPluginSetupWindow == 1; }, "non-number prompt flag is 1"},
        {"<open-doc-in-which-tab></open-doc-in-which-tab>",
         [](const TConfigItem& c) { return c.OpenDocInWhichTab.isEmpty(); }, "empty string element"},
        {"<home-page/>", [](const TConfigItem& c) { return c.OpenDocInWhichTab == QStringLiteral("0"); },
         "open-doc-in-which-tab reset to 0 when general is read"},
    };
    for (const Case& c : cases) {
        // A fresh folder per case, so no file or bad copy is left over from the previous case.
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("config.xml"), configWith(c.xml));
        TConfigItem cfg;
        cfg.OpenDocInWhichTab = QStringLiteral("1");
        LoadConfigItemFromXml(cfg, path, nullptr);
        EXPECT_TRUE(c.check(cfg)) << c.what << ": " << c.xml;
    }
}

// These files parse but have no general directly under config, or only comments. They count as
// readable: no notice, NeedLog keeps its start value true, the file is untouched and no bad copy
// appears.
TEST(Config, FileWithoutSettingsLeavesStartValues) {
    const std::vector<QByteArray> bodies = {
        "<config/>",
        "<config><other><need-log>0</need-log></other></config>",
        "<config><!-- no settings yet --></config>",
    };
    for (const QByteArray& body : bodies) {
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("config.xml"), body);
        TConfigItem cfg;
        EXPECT_TRUE(LoadConfigItemFromXml(cfg, path, nullptr).isEmpty()) << body.constData();
        EXPECT_TRUE(cfg.NeedLog) << body.constData();
        EXPECT_EQ(readFile(path), body) << "reading a readable file never changes it";
        EXPECT_FALSE(QFile::exists(BadConfigFileName(path)));
    }
    TConfigItem cfg;
    // A path that does not exist gives no notice either; the start values stay.
    EXPECT_TRUE(LoadConfigItemFromXml(cfg, QStringLiteral("/nonexistent/config.xml"), nullptr).isEmpty());
    EXPECT_TRUE(cfg.ShowSequence);
}

// A file that cannot be read is moved aside as config.xml.bad (one copy, the newest), the start
// values stay, and the returned notice tells the user; once the defaults are written the next
// start has nothing to tell.
TEST(Config, UnreadableFileIsKeptAsBadCopyAndReportedOnce) {
    // Content writes the given bytes. Fifo, Folder and Huge put a named pipe, a folder or a file
    // over kMaxSettingsFileBytes at the path, each of which must be refused and moved aside.
    enum Kind { Content, Fifo, Folder, Huge };
    struct Case {
        const char* name;
        Kind kind;
        QByteArray body;
        const char* reason; // part of the notice
    };
    const Case cases[] = {
        {"not well-formed", Content, "<config><general><need-log>0</need-log></general>", "line"},
        {"not XML at all", Content, "need-log=0\n", "line"},
        {"empty", Content, "", ""},
        {"named pipe", Fifo, {}, "named pipe"},
        {"folder", Folder, {}, "folder"},
        {"larger than the limit", Huge, {}, "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.xml"));
        const QString bad = BadConfigFileName(path);
        EXPECT_EQ(bad, path + QStringLiteral(".bad"));
        // An older copy is replaced by the newest unreadable file.
        writeFile(dir, QStringLiteral("config.xml.bad"), "older copy");
        switch (c.kind) {
        case Content:
            writeFile(dir, QStringLiteral("config.xml"), c.body);
            break;
        case Fifo:
            // Opening a named pipe for reading waits for a writer, so the loader has to see what
            // the entry is before reading it.
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            break;
        case Folder:
            ASSERT_TRUE(QDir().mkdir(path));
            break;
        case Huge: {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The file starts as a valid config that sets need-log to 0; resize then pads it past
            // the limit. NeedLog staying true below shows the content was not used.
            ASSERT_TRUE(f.write(configWith("<need-log>0</need-log>")) > 0);
            ASSERT_TRUE(f.resize(kMaxSettingsFileBytes + 1));
            break;
        }
        }
        TConfigItem cfg;
        TGlobalFilter filter;
        const QString notice = LoadConfigItemFromXml(cfg, path, &filter);
        // The start value stays although the file holds need-log 0.
        EXPECT_TRUE(cfg.NeedLog);
        EXPECT_TRUE(notice.contains(path)) << notice.toStdString();
        EXPECT_TRUE(notice.contains(bad)) << notice.toStdString();
        // The empty case has an empty reason, which every notice contains, so only the two paths
        // are checked for it.
        EXPECT_TRUE(notice.contains(QLatin1String(c.reason))) << notice.toStdString();
        // The entry is renamed, not copied: nothing is left at the original path.
        EXPECT_FALSE(QFileInfo::exists(path)) << "moved aside";
        const QFileInfo kept(bad);
        switch (c.kind) {
        case Content:
            EXPECT_EQ(readFile(bad), c.body);
            break;
        case Fifo: {
            struct stat st {};
            // lstat reports the entry itself, so this shows the pipe was renamed and not replaced
            // by a regular file.
            ASSERT_EQ(::lstat(QFile::encodeName(bad).constData(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
            break;
        }
        case Folder:
            EXPECT_TRUE(kept.isDir());
            break;
        case Huge:
            EXPECT_EQ(kept.size(), kMaxSettingsFileBytes + 1);
            break;
        }
        // The defaults are written; the next start reads them without a word.
        cfg.NeedLog = false;
        ASSERT_TRUE(WriteConfigItemToXml(cfg, path, &filter, nullptr));
        TConfigItem again;
        EXPECT_TRUE(LoadConfigItemFromXml(again, path, nullptr).isEmpty());
        EXPECT_FALSE(again.NeedLog);
        EXPECT_TRUE(QFileInfo::exists(bad));
    }
}

// The writer never keeps a file it cannot read either: a file spoilt since the start is moved aside.
TEST(Config, WriterKeepsAnUnreadableFileAsBadCopy) {
    QTemporaryDir dir;
    const QByteArray broken = "<config><general>";
    const QString path = writeFile(dir, QStringLiteral("config.xml"), broken);
    TConfigItem cfg;
    cfg.NeedLog = false;
    // The writer first moves the broken file to the bad name, byte for byte, and then writes a
    // fresh file that loads without a notice.
    ASSERT_TRUE(WriteConfigItemToXml(cfg, path, nullptr, nullptr));
    EXPECT_EQ(readFile(BadConfigFileName(path)), broken);
    TConfigItem in;
    EXPECT_TRUE(LoadConfigItemFromXml(in, path, nullptr).isEmpty());
    EXPECT_FALSE(in.NeedLog);
}

// Comments, processing instructions and other elements around "general" neither hide the settings
// nor make the writer add a second "general"; they are kept where they are.
TEST(Config, SettingsAreFoundAndReplacedWhereverGeneralIs) {
    struct Case {
        const char* name;
        QByteArray body;
        std::vector<QByteArray> kept;  // still in the file after a write, in this order before "<general>"
        std::vector<QByteArray> after; // still in the file after "<general>"
    };
    const Case cases[] = {
        {"comment first",
         "<config><!-- note --><general><need-log>0</need-log></general></config>",
         {"<!-- note -->"},
         {}},
        {"processing instruction first",
         "<config><?editor x?><general><need-log>0</need-log></general></config>",
         {"<?editor x?>"},
         {}},
        {"comment and whitespace",
         "<config>\n  <!-- a -->\n  <!-- b -->\n  <general>\n<need-log>0</need-log></general></config>",
         {"<!-- a -->", "<!-- b -->"},
         {}},
        {"other element first",
         "<config><other>x</other><general><need-log>0</need-log></general></config>",
         {"<other>x</other>"},
         {}},
        {"element after",
         "<config><general><need-log>0</need-log></general><keep-me>x</keep-me></config>",
         {},
         {"<keep-me>x</keep-me>"}},
        {"two generals",
         "<config><general><need-log>0</need-log></general><general><need-log>1</need-log></general></config>",
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("config.xml"), c.body);
        TConfigItem cfg;
        EXPECT_TRUE(LoadConfigItemFromXml(cfg, path, nullptr).isEmpty());
        // In the two-generals case this shows the first general is read, since its need-log 0 is
        // what makes NeedLog false.
        EXPECT_FALSE(cfg.NeedLog) << "the settings are read";
        cfg.ShowSequence = false;
        ASSERT_TRUE(WriteConfigItemToXml(cfg, path, nullptr, nullptr));
        const QByteArray xml = readFile(path);
        // Exactly one general remains after the write, even when the file had two.
        EXPECT_EQ(xml.count("<general>"), 1) << xml.constData();
        const qsizetype general = xml.indexOf("<general>");
        qsizetype last = -1;
        // Each kept item must come after the previous one and before general, so their order and
        // place survive the write.
        for (const QByteArray& k : c.kept) {
            const qsizetype at = xml.indexOf(k);
            EXPECT_GT(at, last) << k.constData();
            EXPECT_LT(at, general) << k.constData();
            last = at;
        }
        for (const QByteArray& k : c.after)
            EXPECT_GT(xml.indexOf(k), general) << k.constData();
        TConfigItem in;
        LoadConfigItemFromXml(in, path, nullptr);
        EXPECT_FALSE(in.ShowSequence);
        EXPECT_FALSE(in.NeedLog);
        // All these files were readable, so neither the reader nor the writer made a bad copy.
        EXPECT_FALSE(QFile::exists(BadConfigFileName(path)));
    }
}

// A hand-made reopen list of any length gives at most the number of entries the menu shows, in
// file order; the writer keeps to the same number.
TEST(Config, ReopenListIsCappedWhenRead) {
    QByteArray entries;
    // The file holds five more entries than the cap, all named reopen.
    for (int i = 0; i < kConfigReopenListMax + 5; ++i)
        entries += "<reopen>/d/" + QByteArray::number(i) + "</reopen>";
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("config.xml"),
                                   configWith("<reopen-applications>" + entries + "</reopen-applications>"));
    TConfigItem cfg;
    LoadConfigItemFromXml(cfg, path, nullptr);
    QStringList expected;
    for (int i = 0; i < kConfigReopenListMax; ++i)
        expected.append(QStringLiteral("/d/%1").arg(i));
    // The first kConfigReopenListMax entries are kept, in file order.
    EXPECT_EQ(cfg.ReopenList, expected);

    // Three entries over the cap are added in memory; the writer still writes only
    // kConfigReopenListMax of them.
    for (int i = kConfigReopenListMax; i < kConfigReopenListMax + 3; ++i)
        cfg.ReopenList.append(QStringLiteral("/d/%1").arg(i));
    ASSERT_TRUE(WriteConfigItemToXml(cfg, path, nullptr, nullptr));
    EXPECT_EQ(readFile(path).count("<reopen>"), kConfigReopenListMax);
}

TEST(Config, FailedSaveIsReported) {
    TConfigItem cfg;
    QString error;
    // The parent folder does not exist, so the save fails; it must return false and fill the error
    // text.
    EXPECT_FALSE(WriteConfigItemToXml(cfg, QStringLiteral("/nonexistent-dir/sub/config.xml"), nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
}
