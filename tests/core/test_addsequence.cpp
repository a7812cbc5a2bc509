#include "model/addsequence.h"
#include "model/dmparse.h"
#include "reader_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kSamples = QStringLiteral(QUELLON_SOURCE_DIR "/samples");

} // namespace

TEST(AddSequence, RefusalsAndAcceptance) {
    QTemporaryDir dir;
    const QString app = dir.filePath(QStringLiteral("app"));
    for (const char* seq : {"0000", "0001", "0002"})
        readertest::CopyTree(kSamples + QStringLiteral("/eu-demo/") + QLatin1String(seq), app + QLatin1Char('/') + QLatin1String(seq));
    // The in-progress sequence lives outside the application folder.
    const QString outside = dir.filePath(QStringLiteral("work/0003"));
    readertest::CopyTree(kSamples + QStringLiteral("/eu-demo/0003"), outside);

    TDmParse parse;
    ASSERT_EQ(parse.OpenDossier(app), btApplication);
    ASSERT_EQ(parse.ApplicationInfo->GetSubmissionCount(), 3);
    parse.BrokenSubmissionsInfoList.clear();

    // The window lets go of the old sequences here; it must run before they are freed, and only then.
    std::vector<int> countsBeforeRebuild;
    const auto beforeRebuild = [&] { countsBeforeRebuild.push_back(parse.ApplicationInfo->GetSubmissionCount()); };
    EXPECT_EQ(AddInProcessSequence(parse, dir.filePath(QStringLiteral("work")), beforeRebuild),
              TAddSequenceVerdict::NoIndex);
    EXPECT_EQ(AddInProcessSequence(parse, app + QStringLiteral("/0001"), beforeRebuild), TAddSequenceVerdict::Exists);
    // A US sequence whose number the EU application does not have yet: refused for its region.
    EXPECT_EQ(AddInProcessSequence(parse, kSamples + QStringLiteral("/us-demo/0003"), beforeRebuild),
              TAddSequenceVerdict::WrongRegion);
    EXPECT_EQ(parse.ApplicationInfo->GetSubmissionCount(), 3) << "refusals change nothing";
    EXPECT_TRUE(countsBeforeRebuild.empty());

    EXPECT_EQ(AddInProcessSequence(parse, outside, beforeRebuild), TAddSequenceVerdict::Accepted);
    EXPECT_EQ(countsBeforeRebuild, std::vector<int>({3}));
    ASSERT_EQ(parse.ApplicationInfo->GetSubmissionCount(), 4);
    const TSubmissionInfo* newest = parse.ApplicationInfo->GetSubmissionByIndex(0);
    EXPECT_EQ(newest->SequenceNumber, QStringLiteral("0003"));
    EXPECT_EQ(newest->InProcessType, iptInProcess);
    // Adding it again is now refused as a duplicate.
    EXPECT_EQ(AddInProcessSequence(parse, outside), TAddSequenceVerdict::Exists);
}

TEST(AddSequence, WarningsTextNumbersNonBlankEntries) {
    EXPECT_EQ(FormatOpenWarnings({QStringLiteral("first\rpath"), QString(), QStringLiteral("second"), QString()}),
              QStringLiteral("[1]\r\nfirst\rpath\r\n\r\n[2]\r\nsecond\r\n\r\n"));
    EXPECT_EQ(FormatOpenWarnings({}), QString());
    EXPECT_EQ(FormatOpenWarnings({QStringLiteral("  ")}), QStringLiteral("  \r\n"));
}
