// Reader plug-in bridge: the link exchange file drives the decision only on the one flavour the
// plug-in exists for; targets resolve against the active document's folder.

#include "app/inifile.h"
#include "app/settings.h"
#include "docs/physicsfile.h"
#include "docs/pluginbridge.h"
#include "model/dmparse.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

// gtest finds PrintTo by argument type when it prints values in a failed expectation. This
// overload shows a QString as quoted UTF-8 text rather than as the default byte dump.
// [[maybe_unused]] keeps the compiler quiet when no assertion in the file ends up using it.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Lets the cases below pass plain UTF-8 literals wherever the bridge API takes a QString.
QString S(const char* s) {
    return QString::fromUtf8(s);
}

// Each test gets a fresh temporary folder holding a small dossier, a parser with default user
// settings, and an active document record. The link file sits at the folder root, outside the
// dossier. decide() reads that link file each time it is called.
struct PluginBridge : ::testing::Test {
    QTemporaryDir dir;
    TDmParse parse;
    TOwnedFileRecord active;
    QString linkFile;

    // Every expected Target is built with this helper, so a link that resolves correctly compares
    // equal to an absolute path under the "dossier" subfolder.
    QString path(const char* relative) const { return dir.path() + S("/dossier/") + S(relative); }
    void touch(const char* relative) {
        const QString p = path(relative);
        // QFile does not create missing folders, so the parent path is made first; otherwise
        // open() would fail.
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        // Opening for writing is enough to create a zero-length file, and the QFile destructor
        // closes it. The bridge only needs the file to exist.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Writes the value the way the plug-in side stores it: section "jump_path", key "path". Each
    // call saves over the previous file, so a test can change the link between decisions.
    void writeLink(const QString& value) {
        TIniFile ini;
        ini.WriteString(S("jump_path"), S("path"), value);
        ASSERT_TRUE(ini.Save(linkFile, nullptr));
    }
    // The defaults, tab setting "0" and wParam 1, are the values the tests below show let a
    // decision through. Passing wParam 0 turns any decision into None.
    TPluginDecision decide(const QString& flavour, const QString& openDocInWhichTab = S("0"), int wParam = 1) {
        return DecidePluginLink(linkFile, flavour, wParam, active.Node.get(), openDocInWhichTab, parse.UserSettings,
                                &parse);
    }

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The link file lives beside the dossier folder, not inside it, so the bridge is not
        // reading it as part of the dossier.
        linkFile = dir.filePath(S("lumivex_quellon_plugin_path.ini"));
        // Files in three module folders let links point to the same folder, to a sibling folder
        // through "..", and by absolute path.
        for (const char* f : {"0001/m2/summary.pdf", "0001/m2/other.pdf", "0001/m5/data.xpt", "0001/m5/prog.sas",
                              "0001/m1/letter.docx", "0001/m1/movie.mp4"})
            touch(f);
        // The active document is 0001/m2/summary.pdf, so relative links resolve against 0001/m2.
        // For example, "../m5/data.xpt" becomes dossier/0001/m5/data.xpt.
        active = MakePhysicsFileRecord(path("0001/m2/summary.pdf"));
    }
};

TEST_F(PluginBridge, IgnoredUnlessTheFlavourIsTheOldReader) {
    writeLink(S("other.pdf"));
    // The link names an existing file, yet the other flavour, the current flavour, and wParam 0
    // all give None. Only kPluginFlavourXpIe8 with a nonzero wParam acts.
    EXPECT_EQ(decide(kPluginFlavourOther).Action, TPluginAction::None);
    EXPECT_EQ(decide(CurrentPluginFlavour()).Action, TPluginAction::None);
    EXPECT_EQ(decide(kPluginFlavourXpIe8, S("0"), 0).Action, TPluginAction::None);
    const TPluginDecision d = decide(kPluginFlavourXpIe8);
    EXPECT_EQ(d.Action, TPluginAction::ShowInActiveTab);
    // "other.pdf" is joined to the active document's folder, giving dossier/0001/m2/other.pdf.
    EXPECT_EQ(d.Target, path("0001/m2/other.pdf"));
}

TEST_F(PluginBridge, NothingWithoutALink) {
    EXPECT_EQ(decide(kPluginFlavourXpIe8).Action, TPluginAction::None); // no file
    // A value made only of spaces gives no action, just as a missing link file does.
    writeLink(S("   "));
    EXPECT_EQ(decide(kPluginFlavourXpIe8).Action, TPluginAction::None);
    writeLink(S("other.pdf"));
    // The link here is valid. Passing nullptr as the active node alone is what yields None.
    EXPECT_EQ(DecidePluginLink(linkFile, kPluginFlavourXpIe8, 1, nullptr, S("0"), parse.UserSettings, &parse).Action,
              TPluginAction::None); // no document tab active
}

TEST_F(PluginBridge, TargetsByExtension) {
    TSettings& s = parse.UserSettings;
    // The program shows neither SAS files nor Word files here, so their own rules apply.
    for (const char* ext : {".xpt", ".sas", ".docx"})
        s.CanBeOpenedFileExt.removeAll(S(ext));
    // Each row gives the link to write, the expected action, and the title and message keys of the
    // dialog to show. Empty keys mean the caller shows no dialog.
    const struct {
        const char* link;
        TPluginAction action;
        const char* title;
        const char* message;
    } cases[] = {
        {"missing.pdf", TPluginAction::ConfirmMissing, "str.confirm", "msg.mainunit.file.not.found"},
        {"other.pdf", TPluginAction::ShowInActiveTab, "", ""},
        {"../m5/data.xpt", TPluginAction::OpenWithSystem, "str.warning", "msg.mainunit.file.open.xpt"},
        {"../m5/prog.sas", TPluginAction::OpenWithSystem, "str.warning", "msg.mainunit.file.open.xpt"},
        {"../m1/letter.docx", TPluginAction::OpenWithSystem, "str.warning", "msg.mainunit.file.open.docx"},
        {"../m1/movie.mp4", TPluginAction::OpenWithSystemThenShow, "", ""},
    };
    for (const auto& c : cases) {
        writeLink(S(c.link));
        const TPluginDecision d = decide(kPluginFlavourXpIe8);
        // Streaming the link text into the failure message names the row that failed, since all
        // rows run in one test.
        EXPECT_EQ(d.Action, c.action) << c.link;
        EXPECT_EQ(d.TitleKey, S(c.title)) << c.link;
        EXPECT_EQ(d.MessageKey, S(c.message)) << c.link;
    }
    // An absolute link is taken as it is.
    writeLink(path("0001/m5/data.xpt"));
    // The absolute path comes back unchanged; the active document's folder is not put in front of
    // it.
    EXPECT_EQ(decide(kPluginFlavourXpIe8).Target, path("0001/m5/data.xpt"));
}

TEST_F(PluginBridge, ReplacingTheTabRecordOnlyInTheSameTabSetting) {
    writeLink(S("other.pdf"));
    // Only tab setting "0" asks the caller to replace the record of the current tab. Settings "1"
    // and "2" leave it alone.
    EXPECT_TRUE(decide(kPluginFlavourXpIe8, S("0")).ReplaceTabRecord);
    EXPECT_FALSE(decide(kPluginFlavourXpIe8, S("1")).ReplaceTabRecord);
    EXPECT_FALSE(decide(kPluginFlavourXpIe8, S("2")).ReplaceTabRecord);
    EXPECT_EQ(decide(kPluginFlavourXpIe8, S("0")).Leaf, nullptr); // no leaf names the file
}

TEST(PluginExchange, ConfigFileRoundTrip) {
    QTemporaryDir dir;
    const QString file = dir.filePath(S("lumivex_quellon_plugin_config.ini"));
    // The handle value is larger than 2^32 (4294967296). Reading back "123456789012" shows the
    // full 64-bit value is written as decimal text.
    ASSERT_TRUE(WritePluginConfigFile(file, 123456789012ull, CurrentPluginFlavour(), nullptr));
    TIniFile ini;
    ASSERT_TRUE(ini.Load(file));
    EXPECT_EQ(ini.ReadString(S("section"), S("handle"), QString()), S("123456789012"));
    // The current flavour is stored under its own text tag. It differs from kPluginFlavourXpIe8,
    // the only flavour the link decision acts on.
    EXPECT_EQ(ini.ReadString(S("section"), S("OsAndIEVersion"), QString()), S("NO_XP_IE8"));
    // Only the final file name is checked; the folder part of either path is not asserted.
    EXPECT_TRUE(PluginConfigFileName().endsWith(S("/lumivex_quellon_plugin_config.ini")));
    EXPECT_TRUE(PluginLinkFileName().endsWith(S("/lumivex_quellon_plugin_path.ini")));
}

} // namespace
