// What a command line starts, decided once: the check before a save accepts a line exactly when a
// start runs the program it names, and both answer from one table (support/commandlines.h).

#include "support/commandlines.h"
#include "support/qtprinters.h"
#include "support/recorder.h"

#include "platform/error.h"
#include "platform/programcheck.h"
#include "platform/shell.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::test;

namespace {

class CommandLineRule : public testing::TestWithParam<CommandLineCase>
{
protected:
    void SetUp() override { ASSERT_TRUE(world.ok()); }

    CommandLineWorld world;
};

TEST_P(CommandLineRule, TheCheckAnswersForTheStart)
{
    const CommandLineCase &c = GetParam();
    EXPECT_EQ(platform::checkProgramInput(c.typed(), QStringLiteral("Caption")), c.expectedCheck());
}

TEST_P(CommandLineRule, TheStartRunsExactlyWhatTheCheckAccepts)
{
    const CommandLineCase &c = GetParam();
    const QString record = armRecorder();
    try {
        platform::Shell(c.typed(), platform::vbNormalFocus);
    } catch (const platform::Error &error) {
        EXPECT_TRUE(c.runs.isEmpty()) << "refused: " << error.description().toStdString();
        EXPECT_EQ(error.number(), c.startError);
        // Where the program is there but cannot run, the check told the start's own words.
        if (c.expectedCheck() != QStringLiteral("Program does not exist")) {
            EXPECT_EQ(std::optional(error.description()), c.expectedCheck());
        }
        return;
    }
    ASSERT_FALSE(c.runs.isEmpty()) << "it started";
    const std::optional<RecordedStart> started = waitForRecord(record);
    ASSERT_TRUE(started);
    EXPECT_EQ(QFileInfo(started->program).canonicalFilePath(),
              QFileInfo(c.expectedProgram()).canonicalFilePath());
    EXPECT_EQ(started->arguments, c.arguments);
}

INSTANTIATE_TEST_SUITE_P(,
                         CommandLineRule,
                         testing::ValuesIn(commandLineCases()),
                         [](const auto &info) { return caseName(info.param); });

} // namespace
