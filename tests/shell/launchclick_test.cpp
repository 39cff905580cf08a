// A click on a program line starts its command line, exactly as stored.

#include "shellfixture.h"

#include "support/qtprinters.h"

#include "addin/launchitemclass.h"
#include "platform/error.h"

#include <QDir>

using namespace quelvar;
using namespace quelvar::test;

TEST_F(ShellTest, ClickStartsTheProgramLine)
{
    // The last command is full of characters a shell would act on. None does anything here:
    // "$HOME" loses only its quotes and arrives as $HOME, and <in is an argument like the others.
    const struct
    {
        QString command;
        QStringList arguments;
    } cases[] = {
        {recorder, {}},
        {recorder + " --flag \"two words\" 3", {"--flag", "two words", "3"}},
        {recorder + " a;b|c $(id) `id` \"$HOME\" <in", {"a;b|c", "$(id)", "`id`", "$HOME", "<in"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        const QString record = armRecorder();
        addin::LaunchItemClass item;
        item.LaunchProg = c.command;

        item.AfterClick();

        // The program runs as a process of its own, so its record may come after AfterClick()
        // returns; the assertion guards the dereferences below.
        const auto started = waitForRecord(record);
        ASSERT_TRUE(started);
        EXPECT_EQ(started->program, recorder);
        EXPECT_EQ(started->arguments, c.arguments);
        EXPECT_EQ(started->workingFolder, homeFolder());
    }
}

TEST_F(ShellTest, ClickOnAMissingProgramRaisesFileNotFound)
{
    const QString missing = QDir(scratchFolder()).filePath(QStringLiteral("gone/tool"));
    addin::LaunchItemClass item;
    // With a flag behind it, the path must first be told apart from the arguments.
    item.LaunchProg = missing + " --flag";
    try {
        item.AfterClick();
        ADD_FAILURE() << "started";
    } catch (const platform::Error &error) {
        EXPECT_EQ(error.number(), 53);
        EXPECT_TRUE(error.description().contains(missing)) << error.what();
    }
}
