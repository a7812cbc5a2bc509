// The files behind the section filters: subject-matter presets, section filter settings files and
// the shipped data of both.

#include "app/folders.h"
#include "app/xmlutil.h"
#include "nav/filterfiles.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes the bytes to the named file in the temporary directory and returns its full path, so each
// test reads a file it made itself.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

// Only elements two or more levels below the root count, in document order. So m3-deep follows its
// parent m3-quality, group-b adds nothing, and root, group names, attributes and text are all
// skipped.
TEST(SubjectMatter, TagsAreTheGrandchildrenOfTheRootAndBelow) {
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("clinical.xml"),
                                   "<root attr='x'><group-a><m3-quality title='t'>text<m3-deep/></m3-quality>"
                                   "<m2-2-introduction/></group-a><group-b/><group-c><m4-x/></group-c></root>");
    EXPECT_EQ(ReadSubjectMatterTags(path), (QStringList{"m3-quality", "m3-deep", "m2-2-introduction", "m4-x"}));
}

// A missing file and a file whose tags are never closed both give an empty list, not the tags read
// before the break.
TEST(SubjectMatter, MissingOrBrokenFilesGiveNoTags) {
    QTemporaryDir dir;
    EXPECT_TRUE(ReadSubjectMatterTags(dir.filePath(QStringLiteral("absent.xml"))).isEmpty());
    const QString broken = writeFile(dir, QStringLiteral("broken.xml"), "<root><group><m3-quality></root>");
    EXPECT_TRUE(ReadSubjectMatterTags(broken).isEmpty());
}

// "Quality" is written with a capital and still parses. The Quality preset's file is CMC.xml, and
// All has an empty base name because it hides nothing.
TEST(SubjectMatter, PresetWordsAndFiles) {
    struct Case {
        const char* word;
        TSubjectMatter preset;
        const char* file;
    };
    const Case cases[] = {{"admin", TSubjectMatter::Administrative, "admin.xml"},
                          {"Quality", TSubjectMatter::Quality, "CMC.xml"},
                          {"nonclinical", TSubjectMatter::NonClinical, "nonclinical.xml"},
                          {"clinical", TSubjectMatter::Clinical, "clinical.xml"},
                          {"all", TSubjectMatter::All, ""}};
    for (const Case& c : cases) {
        TSubjectMatter p = TSubjectMatter::All;
        ASSERT_TRUE(ParseSubjectMatter(QString::fromLatin1(c.word), p)) << c.word;
        EXPECT_EQ(p, c.preset) << c.word;
        EXPECT_EQ(SubjectMatterFileBaseName(p), QString::fromLatin1(c.file)) << c.word;
    }
    TSubjectMatter p = TSubjectMatter::All;
    // An unknown word makes ParseSubjectMatter return false.
    EXPECT_FALSE(ParseSubjectMatter(QStringLiteral("regulatory"), p));
}

// Every region ships the four presets, and each tag they hide is a section of that region.
TEST(SubjectMatter, ShippedPresetsUseTheRegionsOwnTags) {
    // QUELLON_DATA_DIR must expand to a string literal, since it is joined to the path at compile
    // time.
    const QString system = QStringLiteral(QUELLON_DATA_DIR "/system/");
    const struct {
        const char* region;
        const char* titles;
    } regions[] = {{"us", "US"}, {"eu", "EU"}, {"ca", "CA"}, {"ch", "CH"},
                   {"gc", "GC"}, {"za", "ZA"}, {"tw", "TW"}, {"jp", "JP"}};
    for (const auto& r : regions) {
        // The known tags of a region are the names of the direct children of the root in its
        // NodeTitle file.
        qx::ParseResult titles = qx::parseFile(system + QLatin1String(r.titles) + QStringLiteral("-NodeTitle.xml"));
        ASSERT_TRUE(titles.doc) << r.titles;
        QSet<QString> known;
        for (xmlNode* e = qx::firstElementChild(qx::root(titles.doc.get())); e; e = qx::nextElementSibling(e))
            known.insert(qx::name(e));
        for (TSubjectMatter p : {TSubjectMatter::Administrative, TSubjectMatter::Quality, TSubjectMatter::NonClinical,
                                 TSubjectMatter::Clinical}) {
            // Preset files sit at SubjectMatterFilterFiles/<region>/<base name> under the system
            // data folder.
            const QString file = system + QStringLiteral("SubjectMatterFilterFiles/") + QLatin1String(r.region) +
                                 QLatin1Char('/') + SubjectMatterFileBaseName(p);
            const QStringList tags = ReadSubjectMatterTags(file);
            EXPECT_FALSE(tags.isEmpty()) << qPrintable(file);
            for (const QString& tag : tags)
                EXPECT_TRUE(known.contains(tag)) << qPrintable(file) << ": " << qPrintable(tag);
        }
    }
}

// Only tw looks at the encoding: BIG5 gives the -TW file and utf-8 the -EN file. The unknown
// region xx falls back to the US file. Each returned name must also exist among the shipped files.
TEST(SectionFilterSettings, FileNamesByRegion) {
    const struct {
        const char* region;
        const char* encoding;
        const char* file;
    } cases[] = {{"us", "", "US_FiltersSettings.xml"},         {"eu", "", "EU_FiltersSettings.xml"},
                 {"ch", "", "CH_FiltersSettings.xml"},         {"za", "", "ZA_FiltersSettings.xml"},
                 {"gc", "", "GC_FiltersSettings.xml"},         {"ca", "", "CA_FiltersSettings.xml"},
                 {"jp", "", "JP_FiltersSettings.xml"},         {"tw", "BIG5", "TW_FiltersSettings-TW.xml"},
                 {"tw", "utf-8", "TW_FiltersSettings-EN.xml"}, {"xx", "", "US_FiltersSettings.xml"}};
    for (const auto& c : cases) {
        const QString name =
            GetSectionFilterSettingsFileName(QString::fromLatin1(c.region), QString::fromLatin1(c.encoding));
        EXPECT_EQ(name, QString::fromLatin1(c.file)) << c.region << " " << c.encoding;
        EXPECT_TRUE(QFile::exists(QStringLiteral(QUELLON_DATA_DIR "/system/SectionFilterSettingsFile/") + name));
    }
}

// Two module nodes with sections below them. m2-3-s appears under both modules, and m2-4-nonclin
// uses a value other than "0" or "1".
constexpr const char* kSettings =
    "<section-filters>"
    "<m2-common title='Module 2' filtered='0'>"
    "<m2-3-quality title='2.3' filtered='1'><m2-3-s title='S' filtered='0'/></m2-3-quality>"
    "<m2-4-nonclin title='2.4' filtered='yes'/>"
    "</m2-common>"
    "<m3-quality title='Module 3' filtered='1'><m2-3-s title='again' filtered='0'/>"
    "</m3-quality>"
    "</section-filters>";

// Elements whose filtered value is exactly "0" are hidden here, module nodes included, and the
// repeated m2-3-s is kept twice. m2-4-nonclin, marked "yes", is not hidden.
TEST(SectionFilterSettings, HiddenTagsOnOpenIncludeModules) {
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("s.xml"), kSettings);
    EXPECT_EQ(ReadHiddenSectionTags(path), (QStringList{"m2-common", "m2-3-s", "m2-3-s"}));
    EXPECT_TRUE(ReadHiddenSectionTags(dir.filePath(QStringLiteral("none.xml"))).isEmpty());
}

TEST(SectionFilterSettings, TreeRoundTripAndTheDialogsList) {
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("s.xml"), kSettings);
    // The tree's top level holds the module elements, with their sections as Children. Shown is
    // false only where filtered is "0".
    std::vector<TSectionFilterNode> modules = ReadSectionFilterTree(path);
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_EQ(modules[0].Title, QStringLiteral("Module 2"));
    EXPECT_FALSE(modules[0].Shown);
    EXPECT_TRUE(modules[0].Children[1].Shown) << "any value but \"0\" reads as shown";
    // Module nodes do not count, duplicates go.
    EXPECT_EQ(HiddenSectionTagsOf(modules), (QStringList{"m2-3-s"}));

    // Showing module 2 and hiding 2.4 must survive a write and a fresh read.
    modules[0].Shown = true;
    modules[0].Children[1].Shown = false;
    QString error;
    // On failure the error text goes into the string passed by pointer, so the assertion can print
    // it.
    ASSERT_TRUE(WriteSectionFilterTree(path, modules, &error)) << qPrintable(error);
    const std::vector<TSectionFilterNode> again = ReadSectionFilterTree(path);
    EXPECT_TRUE(again[0].Shown);
    EXPECT_FALSE(again[0].Children[1].Shown);
    EXPECT_EQ(again[0].Children[1].Title, QStringLiteral("2.4")) << "titles are kept";
    // After the round trip, m2-4-nonclin joins m2-3-s in document order, while the now shown
    // module adds nothing.
    EXPECT_EQ(HiddenSectionTagsOf(again), (QStringList{"m2-3-s", "m2-4-nonclin"}));
}

// The test works on the real user copy. Resetting first makes Ensure copy the shipped default
// again, and resetting at the end removes it. A name with no shipped default gives an empty path.
TEST(SectionFilterSettings, UserCopyComesFromTheDefault) {
    const QString name = QStringLiteral("EU_FiltersSettings.xml");
    ResetUserSectionFilterFile(name);
    const QString user = EnsureUserSectionFilterFile(name);
    ASSERT_EQ(user, UserSectionFilterFile(name));
    EXPECT_TRUE(QFile::exists(user));
    EXPECT_FALSE(ReadSectionFilterTree(user).empty());
    ResetUserSectionFilterFile(name);
    EXPECT_FALSE(QFile::exists(user));
    EXPECT_TRUE(EnsureUserSectionFilterFile(QStringLiteral("NoSuchRegion.xml")).isEmpty());
}

} // namespace
