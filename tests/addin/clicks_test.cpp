// What a click on each of the add-in's lines does.

#include "addinfixture.h"

#include "support/isolation.h"
#include "support/recorder.h"

#include "addin/menustate.h"

#include <QAction>
#include <QDir>

using namespace quelvar;
using namespace quelvar::test;

namespace {
QAction *line(const QMenu &menu, const QString &position)
{
    QAction *action = hostmodel::actionAt(&menu, position);
    EXPECT_TRUE(action) << position.toStdString();
    return action;
}
} // namespace

TEST_F(AddInTest, ProgramLineStartsItsCommandUnchanged)
{
    const QString program = copyRecorderTo(QDir(scratchFolder()).filePath("My Tools/rec order"));
    ASSERT_FALSE(program.isEmpty());
    // The path has spaces and stands unquoted, so the program must be found beyond the first
    // space. In the second case the quotes hold "two words" together, and the shell's special
    // characters arrive as one plain argument, since no shell interprets the command.
    const QString cases[][2] = {
        {program, ""},
        {program + " --flag \"two words\" ;|$(x)`y`", "--flag|two words|;|$(x)`y`"},
    };
    for (const auto &[command, arguments] : cases) {
        SCOPED_TRACE(command.toStdString());
        addin::resetMenuState();
        addInMenu.clear();
        store::deleteProgram(QStringLiteral("&Tool"));
        store::saveProgram({QStringLiteral("&Tool"), command});
        addin->ConnectAddIn(host);
        const QString record = armRecorder();

        line(addInMenu, QStringLiteral("1.1"))->trigger();

        const auto started = waitForRecord(record);
        ASSERT_TRUE(started);
        EXPECT_EQ(started->arguments.join(u'|'), arguments);
        EXPECT_EQ(started->workingFolder, homeFolder());
    }
    EXPECT_TRUE(recordedMessages().isEmpty());
}

TEST_F(AddInTest, MissingProgramReportsTheErrorNamingIt)
{
    const QString missing = QDir(scratchFolder()).filePath(QStringLiteral("gone/tool"));
    store::saveProgram({QStringLiteral("Gone"), missing});
    addin->ConnectAddIn(host);

    line(addInMenu, QStringLiteral("2.1"))->trigger();

    const QStringList messages = takeMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(missing)) << messages.first().toStdString();
}

TEST_F(AddInTest, FixedLinesReachTheWindows)
{
    addin->ConnectAddIn(host);
    ASSERT_EQ(windows->aboutHandlersMade, 1);

    line(addInMenu, QStringLiteral("2.1"))->trigger();
    line(addInMenu, QStringLiteral("2.2"))->trigger();
    // The same handler serves both clicks: aboutClicks goes to 2, while aboutHandlersMade stays at
    // 1 until the rebuild below.
    line(addInMenu, QStringLiteral("2.2"))->trigger();

    EXPECT_EQ(windows->programsWindowShown, 1);
    EXPECT_EQ(windows->aboutClicks, 2);
    // Every build makes a new About handler.
    addin->RemoveMenuItems();
    addin->AddMenuItems();
    EXPECT_EQ(windows->aboutHandlersMade, 2);
}
