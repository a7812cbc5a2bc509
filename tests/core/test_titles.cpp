/*
 * Checks how TTitleLists reads node-title files and answers title and attribute-label look-ups,
 * and how repeated backbone sections are folded and reordered. The fixture points XDG_DATA_HOME at
 * a temporary folder and installs a fixed log clock and a config before it reads the fixture title
 * files, so errors written while reading land in one log file that the tests can open. The look-up
 * tests cover heading order, duplicate entries, region codes, old EU names and attribute labels.
 * The tree tests parse small XML documents, run RestructureSectionLogical and then
 * ReorderLogicalSection, and compare a compact outline string. The last test reads the installed
 * title files and expects that no log folder appears.
 */
#include "app/config.h"
#include "app/log.h"
#include "app/settings.h"
#include "app/xmlutil.h"
#include "model/model.h"
#include "model/titles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

// Ends with a slash because the expected error messages below are built by appending the file name
// straight to this path.
const QString kSystem = QStringLiteral(QUELLON_FIXTURES_DIR "/titles/system/");

// Reads the fixture title files once per test with the log pointed at a private folder.
struct TitlesFixture : ::testing::Test {
    // Serves as XDG_DATA_HOME for one test, so each test's log starts empty and is removed with
    // the fixture.
    QTemporaryDir dir;
    // Captured when the fixture is constructed, before SetUp changes the variable, so TearDown can
    // put back the caller's value.
    QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
    TConfigItem cfg;
    // The log clock returns this value, and the log file name opened in log() depends on its day,
    // so changing it means changing that file name too.
    QDateTime now = QDateTime(QDate(2026, 5, 6), QTime(10, 0, 0));
    TTitleLists titles;

    // The environment, clock and config must be in place before ParseTitleList, because read
    // errors are logged while parsing; in any other order they would go to another folder or not
    // be written.
    void SetUp() override {
        qputenv("XDG_DATA_HOME", dir.path().toUtf8());
        SetLogClock([this] { return now; });
        SetLogConfig(&cfg);
        titles.ParseTitleList(kSystem);
    }
    // The log keeps a pointer to cfg and a clock that captures this fixture, both of which die
    // with it, so they are unset before later tests run.
    void TearDown() override {
        SetLogConfig(nullptr);
        SetLogClock(nullptr);
        qputenv("XDG_DATA_HOME", oldXdg);
    }
    // Returns an empty string when no log was written, so a test that expects entries fails on the
    // content rather than on opening the file.
    QString log() {
        QFile f(dir.filePath(QStringLiteral("Tarnwick/LumivexQuellonR42/logs/log4d_20260506.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

} // namespace

TEST_F(TitlesFixture, TitleFileEntriesKeepFirstPositionAndSkipComments) {
    // The pointer is kept across the second ParseTitleList below, which checks that re-reading
    // updates this same list in place.
    const TNameValueList* us = titles.TitleList(QStringLiteral("us"));
    ASSERT_NE(us, nullptr);
    const QStringList expectedOrder = {
        QStringLiteral("m1-administrative-information-and-prescribing-information"),
        QStringLiteral("m2-common-technical-document-summaries"),
        QStringLiteral("m3-quality"),
        QStringLiteral("m3-2-s-drug-substance"),
        QStringLiteral("m4-nonclinical-study-reports"),
        QStringLiteral("m5-clinical-study-reports"),
    };
    // The file holds a duplicate heading and comments, yet the count equals the number of distinct
    // names.
    ASSERT_EQ(us->Count(), expectedOrder.size());
    for (int i = 0; i < expectedOrder.size(); ++i) {
        EXPECT_EQ(us->NameAt(i), expectedOrder[i]);
        // TitlePosition must agree with the index NameAt uses.
        EXPECT_EQ(titles.TitlePosition(QStringLiteral("us"), expectedOrder[i]), i) << expectedOrder[i].toStdString();
    }
    // The later duplicate wins the value, the first one kept the place.
    EXPECT_EQ(us->Value(QStringLiteral("m2-common-technical-document-summaries")),
              QStringLiteral("2 Common Technical Document Summaries"));
    // A comment before the heading text is not the heading.
    EXPECT_EQ(us->Value(QStringLiteral("m5-clinical-study-reports")), QStringLiteral("Module 5 Clinical Study Reports"));
    // An empty heading is stored as an empty value, not as its name; GetTitleFromTitleList later
    // shows the tag instead.
    EXPECT_EQ(us->Value(QStringLiteral("m4-nonclinical-study-reports")), QString());
    EXPECT_EQ(titles.TitlePosition(QStringLiteral("us"), QStringLiteral("m9-unknown")), -1);
    // A region whose list lacks the tag and a region with no list both give -1, the same as an
    // unknown tag.
    EXPECT_EQ(titles.TitlePosition(QStringLiteral("eu"), QStringLiteral("m3-quality")), -1);
    EXPECT_EQ(titles.TitlePosition(QStringLiteral("xx"), QStringLiteral("m3-quality")), -1);

    // Reading again overwrites in place and adds nothing.
    titles.ParseTitleList(kSystem);
    // Still six entries and the last one at position 5, read through the pointer taken before the
    // second parse.
    EXPECT_EQ(us->Count(), expectedOrder.size());
    EXPECT_EQ(titles.TitlePosition(QStringLiteral("us"), QStringLiteral("m5-clinical-study-reports")), 5);
}

TEST_F(TitlesFixture, UnreadableFilesAreLoggedAndTheOthersStillRead) {
    // The log holds what SetUp's parse wrote.
    const QString text = log();
    // CH is malformed, JP, TW, CA and ZA are missing; GC comes last and must still be read.
    EXPECT_TRUE(text.contains(QStringLiteral("Error occured in ParseTitleList(): ") + kSystem +
                              QStringLiteral("CH-NodeTitle.xml: ")))
        << text.toStdString();
    // Each missing file gets its own entry; contains() makes the order of the names irrelevant.
    for (const char* missing : {"TW", "CA", "JP", "ZA"})
        EXPECT_TRUE(text.contains(QStringLiteral("Error occured in ParseTitleList(): file does not exist: ") + kSystem +
                                  QLatin1String(missing) + QStringLiteral("-NodeTitle.xml")))
            << missing;
    // GC is read after the failures, so this shows that parsing goes on past unreadable files.
    EXPECT_EQ(titles.GetTitleFromTitleList(QStringLiteral("m1-gc"), QStringLiteral("gc"), false),
              QStringLiteral("Module 1 Administrative Information"));
    // The malformed file still leaves a list for "ch", empty, so TitleList returns non-null here
    // and the look-up falls back to the tag.
    EXPECT_EQ(titles.TitleList(QStringLiteral("ch"))->Count(), 0);
    EXPECT_EQ(titles.GetTitleFromTitleList(QStringLiteral("m1-ch"), QStringLiteral("ch"), false),
              QStringLiteral("m1-ch"));
}

TEST_F(TitlesFixture, TitleOfTagName) {
    struct Case {
        const char* tag;
        const char* region;
        bool isCurrTitle;
        const char* expected;
    };
    // For old EU names, isCurrTitle selects the renamed tag; when the new name has no entry, as
    // for the vaccine antigen file, the new tag itself is returned.
    const Case cases[] = {
        {"m3-quality", "us", false, "Module 3 Quality"},
        // The US Module 1 element is looked up under the heading name of the title file.
        {"m1-regional", "us", false, "Module 1 Administrative Information and Prescribing Information"},
        {"m1-regional", "eu", false, "m1-administrative-information-and-prescribing-information"},
        // Empty heading: the tag name is shown.
        {"m4-nonclinical-study-reports", "us", false, "m4-nonclinical-study-reports"},
        // Old EU names: kept when the old title is wanted, mapped to the new name for the current title.
        {"m1-2-3-4-emea-certificate-for-plasma-master-file-pmf", "eu", false,
         "1.2.3.4 EMEA Certificate for a Plasma Master File"},
        {"m1-2-3-4-emea-certificate-for-plasma-master-file-pmf", "eu", true,
         "1.2.3.4 EMA Certificate for a Plasma Master File"},
        {"m1-2-foapplvar", "eu", false, "m1-2-foapplvar"},
        {"m1-2-foapplvar", "eu", true, "1.2 Application Form"},
        {"m1-2-3-5-emea-certificate-for-vaccine-antigen-master-file-vamf", "eu", true,
         "m1-2-3-5-ema-certificate-for-vaccine-antigen-master-file-vamf"},
        // Region codes are exact; "au" has lists that are never filled.
        {"m3-quality", "US", false, "m3-quality"},
        {"m3-quality", "au", false, "m3-quality"},
        {"m3-quality", "", false, "m3-quality"},
        {"m1-gc", "gc", false, "Module 1 Administrative Information"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(titles.GetTitleFromTitleList(QLatin1String(c.tag), QLatin1String(c.region), c.isCurrTitle),
                  QLatin1String(c.expected))
            << c.tag << " / " << c.region << " / " << c.isCurrTitle;
}

// Both overloads rename an old tag in place to its current name when the current title is wanted,
// and both must give the same title.
TEST_F(TitlesFixture, TitleOfSection) {
    struct Case {
        const char* tag;
        const char* region;
        bool isCurrTitle;
        const char* expectedTitle;
        const char* expectedTag;
    };
    // In the first case the composite name passed in is returned, not the "Module 3 Quality" that
    // the tag look-up gives.
    const Case cases[] = {
        // Ordinary sections keep the title they were read with.
        {"m3-quality", "us", false, "Composite <x>", "m3-quality"},
        {"m1-2-3-4-emea-certificate-for-plasma-master-file-pmf", "eu", false,
         "1.2.3.4 EMEA Certificate for a Plasma Master File", "m1-2-3-4-emea-certificate-for-plasma-master-file-pmf"},
        {"m1-2-3-4-emea-certificate-for-plasma-master-file-pmf", "eu", true,
         "1.2.3.4 EMA Certificate for a Plasma Master File", "m1-2-3-4-ema-certificate-for-plasma-master-file-pmf"},
        {"m1-2-foapplvar", "eu", true, "1.2 Application Form", "m1-2-applvar"},
        {"m1-2-applvar", "eu", false, "1.2 Application Form", "m1-2-applvar"},
        // Renamed tags outside the regions with section titles fall back to the tag.
        {"m1-2-applvar", "gc", false, "m1-2-applvar", "m1-2-applvar"},
    };
    for (const Case& c : cases) {
        // Not const: GetSectionTitle may rewrite it, e.g. "m1-2-foapplvar" with isCurrTitle true
        // comes back as "m1-2-applvar".
        QString tag = QLatin1String(c.tag);
        EXPECT_EQ(titles.GetSectionTitle(tag, QStringLiteral("Composite <x>"), QLatin1String(c.region), c.isCurrTitle),
                  QLatin1String(c.expectedTitle))
            << c.tag;
        EXPECT_EQ(tag, QLatin1String(c.expectedTag)) << c.tag;

        // The same case through the TSectionInfo overload, which takes the composite name from the
        // section.
        TSectionInfo section;
        section.TagName = QLatin1String(c.tag);
        section.CompositeName = QStringLiteral("Composite <x>");
        EXPECT_EQ(titles.GetTitleFromTitleList(section, QLatin1String(c.region), c.isCurrTitle),
                  QLatin1String(c.expectedTitle))
            << c.tag;
        // With isCurrTitle false an old name is left as it is; with true it becomes the renamed
        // tag.
        EXPECT_EQ(section.TagName, QLatin1String(c.expectedTag)) << "the section keeps the current tag";
    }
}

TEST_F(TitlesFixture, AttributeLabels) {
    struct Case {
        const char* tag;
        const char* attr;
        const char* region;
        const char* expected;
    };
    // The label falls back to the attribute name when it is empty or not listed, and an unknown
    // region falls back the same way.
    const Case cases[] = {
        {"m3-2-s-drug-substance", "manufacturer", "us", "Manufacturer"},
        {"m3-2-s-drug-substance", "substance", "us", "Substance"}, // the later duplicate's label
        {"m3-2-s-drug-substance", "batch", "us", "batch"},         // empty label
        {"m3-2-s-drug-substance", "country", "us", "country"},     // not listed
        {"pi-doc", "lang", "eu", "Language"},
        {"pi-doc", "xml:lang", "eu", "Language"}, // "lang" in the title file also labels the backbone's xml:lang
        {"pi-doc", "type", "eu", "Document Type"},
        {"pi-doc", "xml:lang", "us", "xml:lang"},
        // GCC lists its labels, but this look-up only serves the regions that label attributes by it.
        {"m3-2-s-drug-substance", "manufacturer", "gc", "manufacturer"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(titles.GetAttributeDisplayName(QLatin1String(c.tag), QLatin1String(c.attr), QLatin1String(c.region)),
                  QLatin1String(c.expected))
            << c.tag << "|" << c.attr << " / " << c.region;

    // Flattens each label into "name=label" so that order and content are compared in one check.
    auto labels = [this](const char* region, const char* tag) {
        QStringList out;
        for (const TAttributeLabel& l : titles.AttributeLabels(QLatin1String(region), QLatin1String(tag)))
            out << l.AttrName + QLatin1Char('=') + l.DisplayName;
        return out;
    };
    // Display-list order (first appearance), not alphabetical and not the element's order.
    EXPECT_EQ(labels("us", "m3-2-s-drug-substance"),
              QStringList({QStringLiteral("substance=Substance"), QStringLiteral("manufacturer=Manufacturer"),
                           QStringLiteral("batch=batch")}));
    // The xml:lang entry follows lang and shares its label.
    EXPECT_EQ(labels("eu", "pi-doc"),
              QStringList({QStringLiteral("type=Document Type"), QStringLiteral("lang=Language"),
                           QStringLiteral("xml:lang=Language"), QStringLiteral("country=Country")}));
    // Unlike GetAttributeDisplayName, this list does give GCC's labels.
    EXPECT_EQ(labels("gc", "m3-2-s-drug-substance"),
              QStringList({QStringLiteral("substance=GCC Substance"), QStringLiteral("manufacturer=GCC Manufacturer")}));
    // A known region with no labels for the tag and an unknown region both yield an empty list.
    EXPECT_TRUE(labels("us", "m3-quality").isEmpty());
    EXPECT_TRUE(labels("xx", "pi-doc").isEmpty());
}

// Renames apply only for the exact region "ch"; names match case-sensitively, the first matching
// entry wins, and a name that is already new stays.
TEST(Titles, SwissSectionRenames) {
    // Not the fixture: the rename list is taken from these settings alone.
    TSettings settings;
    settings.CHeCTDSpecUniqueList = {
        {QStringLiteral("m1-3-3-old-name"), QStringLiteral("m1-3-3-new-name")},
        {QStringLiteral("m1-3-3-old-name"), QStringLiteral("m1-3-3-later-entry")},
        {QStringLiteral("m1-5-old"), QStringLiteral("m1-5-new")},
    };
    struct Case {
        const char* name;
        const char* region;
        const char* expected;
    };
    const Case cases[] = {
        {"m1-3-3-old-name", "ch", "m1-3-3-new-name"}, // first matching entry
        {"m1-5-old", "ch", "m1-5-new"},
        {"m1-5-new", "ch", "m1-5-new"},
        {"M1-5-OLD", "ch", "M1-5-OLD"},
        {"m1-5-old", "eu", "m1-5-old"}, // only Swiss applications rename
        {"m1-5-old", "CH", "m1-5-old"},
        {"m1-5-old", "", "m1-5-old"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetLatestSpecSectionName(QLatin1String(c.name), QLatin1String(c.region), settings),
                  QLatin1String(c.expected))
            << c.name << " / " << c.region;
}

namespace {

// Compact picture of a document: sections with their attributes, leaves by ID; titles left out.
QString outline(const xmlNode* n) {
    QString s = qx::name(n);
    // A leaf shows only its ID, so the outline tells where each leaf ended up; the attributes
    // moved onto leaves are checked with collectLeafAttr.
    if (s == QLatin1String("leaf"))
        return s + QLatin1Char('#') + qx::attr(n, "ID");
    QStringList attrs;
    // Attributes appear in document order, with a namespace prefix put in front so xml:lang shows
    // as such.
    for (const xmlAttr* a = n->properties; a; a = a->next) {
        QString attrName = qx::toQString(a->name);
        if (a->ns && a->ns->prefix)
            attrName = qx::toQString(a->ns->prefix) + QLatin1Char(':') + attrName;
        attrs << attrName + QLatin1Char('=') + qx::attr(n, attrName.toUtf8().constData());
    }
    if (!attrs.isEmpty())
        s += QLatin1Char('[') + attrs.join(QLatin1Char(';')) + QLatin1Char(']');
    QStringList kids;
    // Only element children are walked, so text and comments never show in the outline.
    for (const xmlNode* c = qx::firstElementChild(n); c; c = qx::nextElementSibling(c))
        if (!qx::isElement(c, "title"))
            kids << outline(c);
    if (!kids.isEmpty())
        s += QLatin1Char('(') + kids.join(QLatin1Char(' ')) + QLatin1Char(')');
    return s;
}

void collectLeafAttr(const xmlNode* n, const char* attrName, std::map<QString, QString>& out) {
    for (const xmlNode* c = qx::firstElementChild(n); c; c = qx::nextElementSibling(c)) {
        if (qx::isElement(c, "leaf"))
            out[qx::attr(c, "ID")] = qx::hasAttr(c, attrName) ? qx::attr(c, attrName) : QStringLiteral("<none>");
        collectLeafAttr(c, attrName, out);
    }
}

} // namespace

TEST(Titles, RepeatedDrugSubstanceSectionsFoldIntoOne) {
    // The parsed document is held by doc.doc and released at the end of the test.
    qx::ParseResult doc = qx::parseFile(QStringLiteral(QUELLON_FIXTURES_DIR "/titles/regroup-index.xml"));
    ASSERT_TRUE(doc.doc) << doc.error.toStdString();
    xmlNode* root = qx::root(doc.doc.get());

    QStringList needReorder;
    // Folds sibling sections of the same element name into the first one, moves attributes whose
    // values differ onto the leaves, and records the names of sections whose children need
    // reordering.
    RestructureSectionLogical(root, needReorder);
    // Sub-sections of folded sections fold too, e.g. both nomenclature sections become one holding
    // a and c, in order of first appearance.
    const QString folded = QStringLiteral(
        "ectd:ectd(m3-quality(m3-2-body-of-data("
        "m3-2-s-drug-substance[substance=quelarstat]("
        "m3-2-s-1-general-information(m3-2-s-1-1-nomenclature(leaf#a leaf#c)) "
        "m3-2-s-4-control-of-drug-substance(leaf#b) "
        "m3-2-s-2-manufacture(leaf#d leaf#f) "
        "node-extension(leaf#e)) "
        "m3-2-p-drug-product[product-name=zorvanta;dosageform=tablet]("
        "m3-2-p-1-description-and-composition-of-the-drug-product(leaf#p)))))");
    EXPECT_EQ(outline(root), folded);

    // Each document still tells which former section it came from.
    std::map<QString, QString> manufacturer;
    // The manufacturer differed between the former sections, so every leaf carries its own; e gets
    // it inside a node-extension as well.
    collectLeafAttr(root, "manufacturer", manufacturer);
    const std::map<QString, QString> expected = {
        {"a", "Leiden"},  {"b", "Leiden"}, {"c", "Valmont"}, {"d", "Valmont"},
        {"e", "Valmont"}, // inside a node-extension of the folded section
        {"f", "Smith & Sons"}, {"p", "<none>"},
    };
    EXPECT_EQ(manufacturer, expected);
    std::map<QString, QString> substance;
    collectLeafAttr(root, "substance", substance);
    // The substance was the same in every former section, so it is not copied to the leaves.
    EXPECT_EQ(substance["a"], QStringLiteral("<none>")) << "shared attributes stay on the section";

    // Nested folds are recorded too; the single product section and the parent that only held the
    // folded sections are not.
    for (const char* name : {"m3-2-s-drug-substance", "m3-2-s-1-general-information", "m3-2-s-1-1-nomenclature",
                             "m3-2-s-2-manufacture"})
        EXPECT_TRUE(needReorder.contains(QLatin1String(name))) << name;
    EXPECT_FALSE(needReorder.contains(QStringLiteral("m3-2-p-drug-product")));
    EXPECT_FALSE(needReorder.contains(QStringLiteral("m3-2-body-of-data")));

    // Node-extensions first in their order, then the sub-sections by name; leaf lists keep their order.
    ReorderLogicalSection(root, needReorder);
    EXPECT_EQ(outline(root), QStringLiteral("ectd:ectd(m3-quality(m3-2-body-of-data("
                                            "m3-2-s-drug-substance[substance=quelarstat]("
                                            "node-extension(leaf#e) "
                                            "m3-2-s-1-general-information(m3-2-s-1-1-nomenclature(leaf#a leaf#c)) "
                                            "m3-2-s-2-manufacture(leaf#d leaf#f) "
                                            "m3-2-s-4-control-of-drug-substance(leaf#b)) "
                                            "m3-2-p-drug-product[product-name=zorvanta;dosageform=tablet]("
                                            "m3-2-p-1-description-and-composition-of-the-drug-product(leaf#p)))))"));
}

TEST(Titles, RegroupingCases) {
    struct Case {
        const char* name;
        const char* xml;
        const char* regrouped; // outline after RestructureSectionLogical and ReorderLogicalSection
    };
    // In the third case the attribute still differs and leaves the section, but z-sub stays before
    // b-sub because of the leading leaf; in the last, attributes stay and x sorts before y.
    const Case cases[] = {
        {"language-specific product information: xml:lang moves onto the leaves",
         "<m1-eu><m1-3-pi><pi-doc xml:lang=\"en\" type=\"combined\"><leaf ID=\"1\"/></pi-doc>"
         "<pi-doc xml:lang=\"fr\" type=\"combined\"><leaf ID=\"2\"/></pi-doc></m1-3-pi></m1-eu>",
         "m1-eu(m1-3-pi(pi-doc[type=combined](leaf#1 leaf#2)))"},
        {"leaves and node-extensions are never folded",
         "<s><leaf ID=\"1\"/><leaf ID=\"2\"/><node-extension><title>x</title><leaf ID=\"3\"/></node-extension>"
         "<node-extension><title>y</title><leaf ID=\"4\"/></node-extension></s>",
         "s(leaf#1 leaf#2 node-extension(leaf#3) node-extension(leaf#4))"},
        {"a section whose first child is a leaf keeps its order",
         "<r><s a=\"1\"><leaf ID=\"1\"/><z-sub/></s><s a=\"2\"><b-sub/></s></r>", "r(s(leaf#1 z-sub b-sub))"},
        {"different names are left apart", "<r><s a=\"1\"><leaf ID=\"1\"/></s><t a=\"1\"><leaf ID=\"2\"/></t></r>",
         "r(s[a=1](leaf#1) t[a=1](leaf#2))"},
        {"identical attributes: nothing moves to the leaves",
         "<r><s a=\"1\"><y><leaf ID=\"1\"/></y></s><s a=\"1\"><x><leaf ID=\"2\"/></x></s></r>",
         "r(s[a=1](x(leaf#2) y(leaf#1)))"},
    };
    for (const Case& c : cases) {
        // Each case parses a fresh document, so no case sees another's changes.
        qx::ParseResult doc = qx::parseMemory(QByteArray(c.xml));
        ASSERT_TRUE(doc.doc) << c.name;
        xmlNode* root = qx::root(doc.doc.get());
        QStringList needReorder;
        RestructureSectionLogical(root, needReorder);
        ReorderLogicalSection(root, needReorder);
        EXPECT_EQ(outline(root), QLatin1String(c.regrouped)) << c.name;
    }
}

TEST(Titles, LanguageAttributeKeepsItsNamespaceOnLeaves) {
    qx::ParseResult doc = qx::parseMemory(
        QByteArray("<m1-3-pi><pi-doc xml:lang=\"en\"><leaf ID=\"1\"/></pi-doc>"
                   "<pi-doc xml:lang=\"fr\"><leaf ID=\"2\"/></pi-doc></m1-3-pi>"));
    ASSERT_TRUE(doc.doc);
    xmlNode* root = qx::root(doc.doc.get());
    QStringList needReorder;
    RestructureSectionLogical(root, needReorder);
    // The two pi-doc sections must have become one.
    const xmlNode* piDoc = qx::firstElementChild(root);
    ASSERT_EQ(qx::nextElementSibling(piDoc), nullptr);
    EXPECT_FALSE(qx::hasAttr(piDoc, "xml:lang"));
    // The leaves keep their document order, en before fr.
    const std::vector<xmlNode*> leaves = qx::elementChildren(piDoc);
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_EQ(qx::attr(leaves[0], "xml:lang"), QStringLiteral("en"));
    EXPECT_EQ(qx::attr(leaves[1], "xml:lang"), QStringLiteral("fr"));
    // The backbone reader reads the language as a namespaced attribute, so it must be one.
    qx::XmlCharPtr lang(xmlGetNsProp(leaves[1], BAD_CAST "lang", XML_XML_NAMESPACE));
    EXPECT_STREQ(reinterpret_cast<const char*>(lang.get()), "fr");
}

TEST(Titles, InstalledTitleFilesReadCleanly) {
    QTemporaryDir dir;
    const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
    // Set before parsing, so any load error would create the log folder inside the temporary
    // folder that is checked below.
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    TConfigItem cfg;
    // No clock is set here: the check below looks only for the log folder, not for a dated file.
    SetLogConfig(&cfg);
    TTitleLists titles;
    titles.ParseTitleList(QStringLiteral(QUELLON_DATA_DIR "/system/"));
    // Restored right after the parse so the assertions run with the caller's environment.
    SetLogConfig(nullptr);
    qputenv("XDG_DATA_HOME", oldXdg);

    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("Tarnwick/LumivexQuellonR42/logs"))))
        << "no title file may fail to load";
    // Every listed region file must give a non-empty list that places the drug substance heading.
    for (const auto& [region, file] : TTitleLists::NodeTitleFiles()) {
        EXPECT_GT(titles.TitleList(QLatin1String(region))->Count(), 0) << file;
        EXPECT_NE(titles.TitlePosition(QLatin1String(region), QStringLiteral("m3-2-s-drug-substance")), -1) << file;
    }
    EXPECT_EQ(titles.GetAttributeDisplayName(QStringLiteral("pi-doc"), QStringLiteral("xml:lang"), QStringLiteral("eu")),
              QStringLiteral("Language"));
}
