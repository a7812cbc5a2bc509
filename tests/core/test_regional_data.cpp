// The regional data files checked against the agencies' own files in ../shared/dtd/: the Taiwanese
// Module 1 2.0 sections and envelope code lists, the Canadian Module 1 2.2 sections. Skipped when
// that folder is absent.

#include "app/settings.h"
#include "app/xmlutil.h"
#include "model/regions.h"
#include "model/titles.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

namespace {

QString S(const char* s) {
    return QString::fromUtf8(s);
}

const QString kShared = QStringLiteral(QUELLON_SOURCE_DIR "/../shared/dtd/");
const QString kSystem = QStringLiteral(QUELLON_DATA_DIR "/system/");

#define SKIP_WITHOUT_AGENCY_FILE(path)                                                                                 \
    if (!QFileInfo(path).isFile())                                                                                     \
    GTEST_SKIP() << "agency file not present: " << (path).toStdString()

struct AgencySection {
    QString Number;
    QString Title;
    QStringList Path; // element names from below the Module 1 element down to the section
};

QString readText(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(f.readAll());
}

// sections.tsv: number, title, element path below m1-tw; "#" lines are comments.
std::vector<AgencySection> taiwanSections(const QString& path) {
    std::vector<AgencySection> out;
    for (const QString& line : readText(path).split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList cols = line.split(QLatin1Char('\t'));
        EXPECT_EQ(cols.size(), 3) << line.toStdString();
        if (cols.size() == 3)
            out.push_back({cols[0].trimmed(), cols[1].trimmed(), cols[2].trimmed().split(QLatin1Char('/'))});
    }
    return out;
}

// Child elements of n by name, the first one only.
xmlNode* childNamed(xmlNode* n, const QString& name) {
    for (xmlNode* c = qx::firstElementChild(n); c; c = qx::nextElementSibling(c))
        if (qx::name(c) == name)
            return c;
    return nullptr;
}

TTitleLists titlesOf(const char* region, const char* file) {
    TTitleLists lists;
    QString error;
    EXPECT_TRUE(lists.ParseTitleFile(S(region), kSystem + S(file), &error)) << error.toStdString();
    return lists;
}

TEST(AgencyFiles, TaiwanModule1SectionsHaveTheAgencysNumbersTitlesAndOrder) {
    const QString tsv = kShared + S("tw-m1-2.0/sections.tsv");
    SKIP_WITHOUT_AGENCY_FILE(tsv);
    const std::vector<AgencySection> sections = taiwanSections(tsv);
    ASSERT_FALSE(sections.empty());
    const TTitleLists lists = titlesOf("tw", "TW-NodeTitle.xml");
    const TNameValueList& titles = *lists.TitleList(Regions::TW);

    const int module1 = titles.IndexOf(S("m1-tw"));
    ASSERT_GE(module1, 0) << "m1-tw is not listed";
    int previous = module1;
    for (const AgencySection& s : sections) {
        const QString element = s.Path.last();
        SCOPED_TRACE(element.toStdString());
        EXPECT_EQ(titles.Value(element).toStdString(), QString(s.Number + QLatin1Char(' ') + s.Title).toStdString());
        // The file order is the merge order: the agency's order, parents before their sections.
        const int position = titles.IndexOf(element);
        EXPECT_GT(position, previous);
        for (const QString& parent : s.Path.mid(0, s.Path.size() - 1)) {
            EXPECT_GE(titles.IndexOf(parent), 0) << "grouping element missing: " << parent.toStdString();
            EXPECT_LT(titles.IndexOf(parent), position) << parent.toStdString();
        }
        previous = position;
    }
}

// The section filter dialog shows the sections nested as the backbone nests them.
TEST(AgencyFiles, TaiwanSectionFiltersNestTheAgencysSections) {
    const QString tsv = kShared + S("tw-m1-2.0/sections.tsv");
    SKIP_WITHOUT_AGENCY_FILE(tsv);
    const std::vector<AgencySection> sections = taiwanSections(tsv);
    for (const char* file : {"TW_FiltersSettings-EN.xml", "TW_FiltersSettings-TW.xml"}) {
        SCOPED_TRACE(file);
        qx::ParseResult parsed = qx::parseFile(kSystem + S("SectionFilterSettingsFile/") + S(file));
        ASSERT_TRUE(parsed.doc) << parsed.error.toStdString();
        xmlNode* module1 = childNamed(qx::root(parsed.doc.get()), S("m1-tw"));
        ASSERT_NE(module1, nullptr);
        for (const AgencySection& s : sections) {
            xmlNode* n = module1;
            for (const QString& step : s.Path)
                n = n ? childNamed(n, step) : nullptr;
            EXPECT_NE(n, nullptr) << s.Path.join(QLatin1Char('/')).toStdString();
        }
    }
}

// Values of the enumerated attributes of an ATTLIST declaration of a DTD module.
std::map<QString, QStringList> enumeratedValues(const QString& dtd, const QString& element) {
    std::map<QString, QStringList> out;
    const QRegularExpression attlist(QStringLiteral("<!ATTLIST\\s+") + QRegularExpression::escape(element) +
                                     QStringLiteral("\\s([^>]*)>"));
    const QRegularExpression enumerated(QStringLiteral("([\\w:-]+)\\s*\\(([^)]*)\\)"));
    for (auto m = attlist.globalMatch(dtd); m.hasNext();) {
        const QString body = m.next().captured(1);
        for (auto e = enumerated.globalMatch(body); e.hasNext();) {
            const QRegularExpressionMatch v = e.next();
            QStringList values;
            for (const QString& value : v.captured(2).split(QLatin1Char('|')))
                values << value.trimmed();
            out[v.captured(1)] = values;
        }
    }
    return out;
}

TEST(AgencyFiles, TaiwanEnvelopeCodeListsHaveADisplayTextForEveryCode) {
    const QString mod = kShared + S("tw-m1-2.0/dtd/tw-envelope.mod");
    SKIP_WITHOUT_AGENCY_FILE(mod);
    const QString dtd = readText(mod);
    TSettings settings;
    LoadUserSettings(settings, kSystem + S("UserSettings.xml"));

    struct Table {
        const char* element;
        const char* attribute;
        const TCaseInsensitiveList& codes;
        const TCaseInsensitiveList& displays;
    };
    const Table tables[] = {
        {"type", "tier1", settings.TWTierNames, settings.TWTierValues},
        {"type", "tier2", settings.TWTierNames, settings.TWTierValues},
        {"type", "tier3", settings.TWTierNames, settings.TWTierValues},
        {"type", "tier4", settings.TWTierNames, settings.TWTierValues},
        {"type", "tier5", settings.TWTierNames, settings.TWTierValues},
        {"submission", "objective", settings.TWObjectiveNames, settings.TWObjectiveValues},
        {"submission-unit", "type", settings.TWSubmissionUnitNames, settings.TWSubmissionUnitValues},
    };
    for (const Table& t : tables) {
        SCOPED_TRACE(std::string(t.element) + "/@" + t.attribute);
        ASSERT_EQ(t.codes.size(), t.displays.size());
        const QStringList values = enumeratedValues(dtd, S(t.element))[S(t.attribute)];
        ASSERT_FALSE(values.isEmpty()) << "the declaration was not found in the agency's file";
        for (const QString& code : values) {
            const qsizetype i = t.codes.IndexOf(code);
            ASSERT_GE(i, 0) << "code not listed: " << code.toStdString();
            EXPECT_FALSE(t.displays.at(i).trimmed().isEmpty()) << code.toStdString();
        }
    }
}

// The headings of Health Canada's stylesheet: number, title and, for sections that hold
// documents, the element the stylesheet selects.
struct CAHeading {
    QString Number;
    QString Title;
    QString Element; // empty for grouping headings
};

void canadianHeadings(xmlNode* n, std::vector<CAHeading>& out) {
    for (xmlNode* c = qx::firstElementChild(n); c; c = qx::nextElementSibling(c)) {
        if (qx::name(c) != QLatin1String("tr")) {
            canadianHeadings(c, out);
            continue;
        }
        // A section row: a cell with the number heading, a cell with the title heading and, when the
        // section holds documents, the template call that selects its element.
        xmlNode* numberCell = qx::firstElementChild(c);
        xmlNode* titleCell = numberCell ? qx::nextElementSibling(numberCell) : nullptr;
        if (!titleCell)
            continue;
        xmlNode* numberHeading = qx::firstElementChild(numberCell);
        xmlNode* titleHeading = qx::firstElementChild(titleCell);
        if (!numberHeading || !titleHeading || !qx::name(numberHeading).startsWith(QLatin1Char('h')))
            continue;
        CAHeading h{qx::text(numberHeading).trimmed(), qx::text(titleHeading).trimmed(), QString()};
        if (!h.Number.startsWith(QLatin1String("1.")))
            continue;
        for (xmlNode* t = qx::nextElementSibling(titleHeading); t; t = qx::nextElementSibling(t)) {
            const QString select = qx::attr(t, "select");
            if (select.startsWith(QLatin1String("//hcsc_ectd:")))
                h.Element = select.mid(int(qstrlen("//hcsc_ectd:")));
        }
        out.push_back(h);
    }
}

TEST(AgencyFiles, CanadianModule1SectionsHaveTheAgencysTitlesOnce) {
    const QString xsl = kShared + S("ca-m1-2.2/style/ca-regional-2-2.xsl");
    SKIP_WITHOUT_AGENCY_FILE(xsl);
    qx::ParseResult parsed = qx::parseFile(xsl);
    ASSERT_TRUE(parsed.doc) << parsed.error.toStdString();
    std::vector<CAHeading> headings;
    canadianHeadings(qx::root(parsed.doc.get()), headings);
    ASSERT_GT(headings.size(), 50u);

    const TTitleLists lists = titlesOf("ca", "CA-NodeTitle.xml");
    const TNameValueList& titles = *lists.TitleList(Regions::CA);
    // Module 1 titles by section number: one element per number.
    std::map<QString, QStringList> byNumber;
    for (int i = 0; i < titles.Count(); ++i) {
        const QString title = titles.ValueAt(i);
        if (title.startsWith(QLatin1String("1.")))
            byNumber[title.section(QLatin1Char(' '), 0, 0)] << titles.NameAt(i);
    }
    for (const auto& [number, elements] : byNumber)
        EXPECT_EQ(elements.size(), 1) << number.toStdString() << ": " << elements.join(S(", ")).toStdString();

    for (const CAHeading& h : headings) {
        SCOPED_TRACE(h.Number.toStdString());
        const QString expected = h.Number + QLatin1Char(' ') + h.Title;
        if (!h.Element.isEmpty()) {
            EXPECT_EQ(titles.Value(h.Element).toStdString(), expected.toStdString());
            continue;
        }
        // A grouping heading: its element is not named by the stylesheet, its title is.
        ASSERT_EQ(byNumber.count(h.Number), 1u) << "no element for " << expected.toStdString();
        EXPECT_EQ(titles.Value(byNumber[h.Number].front()).toStdString(), expected.toStdString());
    }
    EXPECT_GE(titles.IndexOf(S("m1-administrative-and-product-information")), 0);
}

} // namespace
