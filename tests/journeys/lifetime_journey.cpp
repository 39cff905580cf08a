// How everything ends: the host unloading the add-in or closing while add-in windows are open,
// windows minimised and brought back, and stores the menu has trouble with.

#include "journey.h"

#include "support/recorder.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace quelvar::journeys {

using test::homeFolder;

// Three tests on this fixture build the same stack through openFileDialog, the programs window
// with the add-program dialog and the file dialog on top, and then end the add-in or the host
// underneath it. They check little themselves about how the processes ended: exit codes and
// leftovers are checked at the end of every journey.
class LifetimeJourney : public Journey
{
protected:
    // Maintenance, New..., "...": the open-file dialog up.
    std::optional<WindowId> openFileDialog()
    {
        const std::optional<WindowId> programs
            = openFromQuelvarMenu(QStringLiteral("q"), kProgramsTitle);
        // A gtest ASSERT can only stand in a function returning void, so a window that did not
        // come is handed back as nullopt and the caller's ASSERT_TRUE stops the test.
        if (!programs)
            return std::nullopt;
        key(QStringLiteral("alt+n"));
        const std::optional<WindowId> dialog = waitForWindow(kDialogTitle);
        if (!dialog)
            return std::nullopt;
        activate(*dialog);
        click(*dialog, kBrowseButton);
        return waitForWindow(kBrowseTitle);
    }
};

TEST_F(LifetimeJourney, UnloadingWhileTheFileDialogIsOpenEndsTheAddInCleanly)
{
    // A fatal failure inside startHost returns only from startHost; the wrapper ends the test as
    // well, so that nothing is typed at a host that is not there.
    ASSERT_NO_FATAL_FAILURE(startHost());
    ASSERT_TRUE(openFileDialog()) << "no open-file dialog";
    const std::optional<WindowId> manager = openAddInManager();
    ASSERT_TRUE(manager);
    keys({QStringLiteral("space"), QStringLiteral("Return")});
    ASSERT_TRUE(waitForExitStatuses(1)) << "the add-in did not end";
    EXPECT_TRUE(waitForNoWindow(kBrowseTitle));
    EXPECT_TRUE(waitForNoWindow(kDialogTitle));
    EXPECT_TRUE(waitForNoWindow(kProgramsTitle));
    // A box of the host's carries the same title as its window, so a count of 1 means the window
    // stands alone; 2 would be the window and a box.
    EXPECT_TRUE(visibleWindows(kHostTitle).size() == 1)
        << "the host shows a box of its own: " << visibleTitles().join(u'|').toStdString();
}

TEST_F(LifetimeJourney, ExitingTheHostWhileTheFileDialogIsOpenEndsEverything)
{
    ASSERT_NO_FATAL_FAILURE(startHost());
    ASSERT_TRUE(openFileDialog()) << "no open-file dialog";
    // Nothing needs checking after this: the call waits for the host to end, and the end of the
    // journey looks at the exit codes and at what is left running.
    exitHostByMenu();
}

TEST_F(LifetimeJourney, ClosingTheHostWithEveryAddInWindowOpenEndsEverything)
{
    ASSERT_NO_FATAL_FAILURE(startHost());
    ASSERT_TRUE(openFromQuelvarMenu(QStringLiteral("a"), kAboutTitle));
    const std::optional<WindowId> browse = openFileDialog();
    ASSERT_TRUE(browse) << "no open-file dialog";
    // The About box was opened first and must still be up here, or the host would be closed with
    // fewer windows open than the test's name promises.
    ASSERT_TRUE(waitForWindow(kAboutTitle));
    addInProcesses();
    // The open-file dialog stays over the windows it stands over, the host's too, and covers
    // its close box: dragged away, as a user would, it uncovers it.
    xdotool({QStringLiteral("windowmove"), *browse, QStringLiteral("0"), QStringLiteral("620")});
    // The close box is pressed with the mouse, so the host has to be raised as well as uncovered.
    activate(m_hostWindow);
    clickCloseBox(m_hostWindow);
    EXPECT_TRUE(waitForHostEnd()) << "the host's close box did not end it";
    EXPECT_TRUE(waitForExitStatuses(1)) << "the add-in did not end";
}

struct MinimiseCase
{
    const char *name;
    const char *accessKey;
    QString title;
};

// Found by gtest through the argument's namespace; without it a failing case would be printed as
// the raw bytes of the struct.
inline void PrintTo(const MinimiseCase &c, std::ostream *os)
{
    *os << c.name;
}

// Journey already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class MinimiseJourney : public Journey, public testing::WithParamInterface<MinimiseCase>
{
};

TEST_P(MinimiseJourney, ChoosingTheLineAgainBringsTheWindowBack)
{
    ASSERT_NO_FATAL_FAILURE(startHost());
    const QString accessKey = QLatin1String(GetParam().accessKey);
    const std::optional<WindowId> window = openFromQuelvarMenu(accessKey, GetParam().title);
    ASSERT_TRUE(window);
    xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), *window});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return mapState(*window) != QLatin1String("IsViewable"); }, kWaitMs));
    ASSERT_NO_FATAL_FAILURE(chooseFromQuelvarMenu(accessKey));
    EXPECT_TRUE(waitForWindow(GetParam().title)) << "the window did not come back";
    // The list is read anew at each poll and must hold exactly one viewable window: a second
    // window opened beside the minimised one fails the test as surely as none.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<WindowId> shown = visibleWindows(GetParam().title);
            return shown.size() == 1 && mapState(shown.constFirst()) == QLatin1String("IsViewable");
        },
        kWaitMs))
        << "map state " << mapState(*window).toStdString();
}

INSTANTIATE_TEST_SUITE_P(,
                         MinimiseJourney,
                         testing::Values(MinimiseCase{"ProgramsWindow", "q", kProgramsTitle},
                                         MinimiseCase{"AboutBox", "a", kAboutTitle}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(LifetimeJourney, AProgramListWithACommentLineStillHasMaintenanceAndAbout)
{
    const QString program = recorderAt(QStringLiteral("bin/apple"));
    // QFile creates the file but not its folders, and the host has not run yet in this home.
    QDir().mkpath(test::configFolder() + QStringLiteral("/Quelvar"));
    QFile store(test::configFolder() + QStringLiteral("/Quelvar/settings.ini"));
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    // Written by hand because storePrograms takes only pairs of caption and command and could not
    // leave a comment line between them.
    store.write("[Programs]\n# my tools\nApple=" + program.toLocal8Bit() + "\n");
    store.close();

    ASSERT_NO_FATAL_FAILURE(startHost());
    // A message about the line may come first; it is not what this journey is about.
    for (const WindowId &box : visibleWindows(kMessageTitle))
        dismissMessage(box);
    EXPECT_TRUE(openFromQuelvarMenu(QStringLiteral("q"), kProgramsTitle));
    key(QStringLiteral("Escape"));
    EXPECT_TRUE(waitForNoWindow(kProgramsTitle));
    EXPECT_TRUE(openFromQuelvarMenu(QStringLiteral("a"), kAboutTitle));
    key(QStringLiteral("Return"));
    EXPECT_TRUE(waitForNoWindow(kAboutTitle));
}

class OverflowJourney : public Journey, public testing::WithParamInterface<int>
{
};

TEST_P(OverflowJourney, TooManyProgramsAreReportedAtLoad)
{
    const QString program = recorderAt(QStringLiteral("bin/tool"));
    QList<QPair<QString, QString>> programs;
    // Padded to three digits, "Program 001" to "Program 120", so that order by text and order by
    // number are the same.
    for (int i = 1; i <= GetParam(); ++i)
        programs.append({QStringLiteral("Program %1").arg(i, 3, 10, QChar(u'0')), program});
    storePrograms(programs);

    // The box takes the focus from the menus, so waiting for the submenu here would fail;
    // startHost is told to expect the message first.
    ASSERT_NO_FATAL_FAILURE(startHost(true, AtLoad::MessageShown));
    const std::optional<WindowId> box = waitForWindow(kMessageTitle);
    ASSERT_TRUE(box) << "no message at load";
    EXPECT_FALSE(messageText(*box).trimmed().isEmpty());
    dismissMessage(*box);
    if (GetParam() > 100)
        return;

    // With 100 the Maintenance line still has its slot: deleting one mends the menu.
    const std::optional<WindowId> window = openFromQuelvarMenu(QStringLiteral("q"), kProgramsTitle);
    ASSERT_TRUE(window);
    click(*window, kLstPrograms);
    // Home goes to the first row, alt+d deletes it and alt+c closes the window, which leaves 100 -
    // 1 = 99 programs in the store.
    keys({QStringLiteral("Home"), QStringLiteral("alt+d"), QStringLiteral("alt+c")});
    ASSERT_TRUE(waitForNoWindow(kProgramsTitle));
    EXPECT_EQ(storedPrograms().size(), 99);
    // With 99 programs both fixed lines fit after them, 99 + 2 = 101 lines in all, so About must
    // now be there to choose.
    EXPECT_TRUE(openFromQuelvarMenu(QStringLiteral("a"), kAboutTitle)) << "no About line";
}

// 100 is the edge where Maintenance still fits and the user can mend the list; 120 is well past
// it, and there only the message is checked.
INSTANTIATE_TEST_SUITE_P(, OverflowJourney, testing::Values(100, 120));

} // namespace quelvar::journeys
