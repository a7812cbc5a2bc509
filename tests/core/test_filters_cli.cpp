// quellon-cli toc and sequences with filters and arrangement, end to end on the bundled dossiers.

#include "reader_support.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Exit code and UTF-8 decoded stdout and stderr of one run; exitCode stays -1 unless the run sets
// it.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Wraps readertest::RunCli and decodes its byte output as UTF-8, so the tests can compare and
// search the output as QStrings.
CliRun runCli(const QStringList& args) {
    const readertest::CliRun r = readertest::RunCli(args, 120000);
    return {r.exitCode, QString::fromUtf8(r.out), QString::fromUtf8(r.err)};
}

// QUELLON_SOURCE_DIR is a string literal that is joined to the sample path at compile time.
const QString kUs = QStringLiteral(QUELLON_SOURCE_DIR "/samples/us-demo");
const QString kEu = QStringLiteral(QUELLON_SOURCE_DIR "/samples/eu-demo");

// Lines at one tree level (two blanks per level), with the text up to the first " <" or "(".
QStringList linesAtLevel(const QString& out, int level) {
    QStringList lines;
    const QString indent(level * 2, QLatin1Char(' '));
    // A line belongs to the level only if a non-blank character follows exactly level*2 blanks, so
    // deeper lines are skipped. At level 2, for example, "    Module 3 Quality <x>" yields "Module
    // 3 Quality".
    for (const QString& line : out.split(QLatin1Char('\n')))
        if (line.startsWith(indent) && line.size() > indent.size() && line.at(indent.size()) != QLatin1Char(' '))
            lines.append(line.mid(indent.size()).section(QStringLiteral(" <"), 0, 0));
    return lines;
}

// The unfiltered module list at level 2 is the baseline. Hiding module 3 must remove exactly that
// line and keep the others in their order.
TEST(FiltersCli, HiddenModulesLeaveTheTableOfContents) {
    const CliRun all = runCli({QStringLiteral("toc"), kUs});
    ASSERT_EQ(all.exitCode, 0) << qPrintable(all.err);
    const QStringList modules = linesAtLevel(all.out, 2);
    ASSERT_TRUE(modules.contains(QStringLiteral("Module 3 Quality")));
    const CliRun filtered = runCli({QStringLiteral("toc"), kUs, QStringLiteral("--hide-modules"), QStringLiteral("3")});
    ASSERT_EQ(filtered.exitCode, 0) << qPrintable(filtered.err);
    QStringList expected = modules;
    expected.removeAll(QStringLiteral("Module 3 Quality"));
    EXPECT_EQ(linesAtLevel(filtered.out, 2), expected);
}

// The clinical preset must leave only Modules 2 and 5 at level 2. Every level-3 line must start
// with 2.5, 2.7 or 5.
TEST(FiltersCli, ClinicalPresetKeepsTheClinicalSummariesAndModule5) {
    const CliRun r = runCli({QStringLiteral("toc"), kEu, QStringLiteral("--preset=clinical")});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_EQ(linesAtLevel(r.out, 2), (QStringList{"Module 2 Common Technical Document Summaries",
                                                    "Module 5 Clinical Study Reports"}));
    for (const QString& section : linesAtLevel(r.out, 3))
        EXPECT_TRUE(section.startsWith(QLatin1String("2.5")) || section.startsWith(QLatin1String("2.7")) ||
                    section.startsWith(QLatin1String("5.")))
            << qPrintable(section);
}

TEST(FiltersCli, SequencesNestUnderTheSequencesTheyName) {
    // 0001 and 0002 name 0000; 0000 and 0003 name themselves.
    const CliRun nested = runCli({QStringLiteral("sequences"), kEu, QStringLiteral("--arrange"), QStringLiteral("nested")});
    ASSERT_EQ(nested.exitCode, 0) << qPrintable(nested.err);
    // Only 0000 and 0003 are roots. At level 2 the four-digit filter drops any row that is not a
    // sequence, leaving 0002 before 0001.
    EXPECT_EQ(linesAtLevel(nested.out, 1), (QStringList{"0000", "0003"}));
    EXPECT_EQ(linesAtLevel(nested.out, 2).filter(QRegularExpression(QStringLiteral("^\\d{4}$"))),
              (QStringList{"0002", "0001"}));
    const CliRun flat = runCli({QStringLiteral("sequences"), kEu, QStringLiteral("--arrange"), QStringLiteral("flat")});
    ASSERT_EQ(flat.exitCode, 0);
    // In flat mode all four sequences are roots, in number order.
    EXPECT_EQ(linesAtLevel(flat.out, 1), (QStringList{"0000", "0001", "0002", "0003"}));
}

TEST(FiltersCli, HiddenSequencesAndTypes) {
    // A comma-separated list hides both 0001 and 0002 from the sequence roots.
    const CliRun r = runCli({QStringLiteral("sequences"), kEu, QStringLiteral("--hide-sequences"),
                             QStringLiteral("0001,0002")});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_EQ(linesAtLevel(r.out, 1), (QStringList{"0000", "0003"}));
    // Only the type of 0003 listed: the others go.
    const CliRun types = runCli({QStringLiteral("sequences"), kEu, QStringLiteral("--types"), QStringLiteral("var-type2")});
    ASSERT_EQ(types.exitCode, 0) << qPrintable(types.err);
    EXPECT_EQ(linesAtLevel(types.out, 1), (QStringList{"0003"}));
}

TEST(FiltersCli, HidingASequenceInTheCumulativeViewKeepsTheOtherSequencesVersions) {
    // 0003 replaces documents of 0000 and 0002; the cumulative view nests those below 0003's.
    const CliRun all = runCli({QStringLiteral("toc"), kEu, QStringLiteral("--view"), QStringLiteral("cumulative")});
    ASSERT_EQ(all.exitCode, 0) << qPrintable(all.err);
    const CliRun filtered = runCli({QStringLiteral("toc"), kEu, QStringLiteral("--view"), QStringLiteral("cumulative"),
                                    QStringLiteral("--hide-sequences"), QStringLiteral("0003")});
    ASSERT_EQ(filtered.exitCode, 0) << qPrintable(filtered.err);
    // A leaf row names its sequence: "<0003/Variation Type II>".
    const QRegularExpression leafOf(QStringLiteral("<(\\d{4})/"));
    // Leaf rows of the full cumulative run are split by sequence into the rows expected to stay
    // and the 0003 rows expected to go.
    QStringList expected;
    QStringList hidden;
    for (const QString& line : all.out.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = leafOf.match(line);
        if (m.hasMatch())
            (m.captured(1) == QLatin1String("0003") ? hidden : expected) << line.trimmed();
    }
    ASSERT_FALSE(hidden.isEmpty());
    QStringList got;
    for (const QString& line : filtered.out.split(QLatin1Char('\n')))
        if (leafOf.match(line).hasMatch())
            got << line.trimmed();
    for (const QString& line : hidden)
        EXPECT_FALSE(got.contains(line)) << qPrintable(line);
    // Sorting before comparing allows the kept versions to change position once they are moved out
    // from under 0003's leaves.
    expected.sort();
    got.sort();
    EXPECT_EQ(got, expected);
}

TEST(FiltersCli, BadValuesAreRefused) {
    const struct {
        const char* option;
        const char* value;
    } cases[] = {{"--hide-modules", "7"}, {"--from", "yesterday"}, {"--preset", "regulatory"},
                 {"--hide-operations", "move"}};
    for (const auto& c : cases) {
        const CliRun r = runCli({QStringLiteral("toc"), kUs, QLatin1String(c.option), QLatin1String(c.value)});
        // Each value lies outside what the option accepts: module 7, a date word, an unknown
        // preset, and the operation move. Each must exit with 64 and name the option on stderr.
        EXPECT_EQ(r.exitCode, 64) << c.option;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.option))) << qPrintable(r.err);
    }
    // --help for sequences exits with 0 and must list the arrange choices and the hide-sections
    // option.
    const CliRun help = runCli({QStringLiteral("sequences"), QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QLatin1String("--arrange flat|nested")));
    EXPECT_TRUE(help.out.contains(QLatin1String("--hide-sections")));
}

} // namespace
