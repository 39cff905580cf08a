// Command lines as a user gives them to the add-program dialog, and what a click on their menu
// line then does; Enter after a file was chosen; what the programs window shows after a Delete.

#include "journey.h"

#include "support/recorder.h"

#include <QColor>
#include <QDir>
#include <QTest>

namespace quelvar::journeys {

using test::homeFolder;

using CommandLineJourney = Journey;

TEST_F(CommandLineJourney, AQuotedPathWithArgumentsIsSavedAsTypedAndItsClickPassesThem)
{
    const QString program = recorderAt(QStringLiteral("My Tools/rec order"));
    ASSERT_NO_FATAL_FAILURE(startHost());
    ASSERT_EQ(waitForQuelvarSubmenu(), 2);

    const auto [programs, dialog] = openAddProgramDialog();
    ASSERT_FALSE(dialog.isEmpty());
    // A folder, blanks in its path, is refused with the start's own words.
    const QString folder = QDir(homeFolder()).filePath(QStringLiteral("My Tools"));
    typeInto(dialog, kTxtProgram, folder);
    key(QStringLiteral("alt+o"));
    const std::optional<WindowId> box = waitForWindow(kMessageTitle);
    ASSERT_TRUE(box) << "OK took a folder";
    EXPECT_EQ(messageText(*box), '"' + folder + "\" is a folder, not a program");
    dismissMessage(*box);

    const QString line = '"' + program + "\" --flag \"two words\" ~";
    activate(dialog);
    typeInto(dialog, kTxtProgram, line);
    typeInto(dialog, kTxtCaption, QStringLiteral("&Recorder"));
    key(QStringLiteral("alt+o"));
    ASSERT_TRUE(waitForNoWindow(kDialogTitle)) << "OK did not take a line a click can start";
    EXPECT_EQ(storedPrograms().value(QStringLiteral("&Recorder")), line);

    activate(programs);
    key(QStringLiteral("alt+c"));
    ASSERT_TRUE(waitForNoWindow(kProgramsTitle));
    ASSERT_EQ(waitForQuelvarSubmenu(3), 3);
    ASSERT_NO_FATAL_FAILURE(chooseFromQuelvarMenu(QStringLiteral("r")));
    const std::optional<test::RecordedStart> started = test::waitForRecord(recordFile());
    ASSERT_TRUE(started) << "the new line started nothing";
    EXPECT_EQ(started->program, program);
    // Arguments are passed as written: no shell expands the "~".
    EXPECT_EQ(started->arguments,
              (QStringList{QStringLiteral("--flag"), QStringLiteral("two words"), u"~"_qs}));
}

TEST_F(CommandLineJourney, EnterAfterChoosingAFileAccepts)
{
    const QString program = recorderAt(QStringLiteral("bin/mytool"));
    ASSERT_NO_FATAL_FAILURE(startHost());
    const auto [programs, dialog] = openAddProgramDialog();
    ASSERT_FALSE(dialog.isEmpty());
    ASSERT_TRUE(chooseFileThroughBrowse(dialog, program)) << "no file chosen with \"...\"";
    // Nothing but Enter: the focus came back to the dialog, on OK.
    ASSERT_TRUE(waitForActive(dialog)) << "the dialog did not get the focus back";
    key(QStringLiteral("Return"));
    ASSERT_TRUE(waitForNoWindow(kDialogTitle))
        << "Enter did not accept; titles: " << visibleTitles().join(u", ").toStdString();
    EXPECT_TRUE(visibleWindows(kBrowseTitle).isEmpty()) << "Enter opened the file dialog again";
    EXPECT_EQ(storedPrograms().value(QStringLiteral("&mytool")), program);
}

TEST_F(CommandLineJourney, AfterDeleteNoRowLooksSelected)
{
    const QString apple = recorderAt(QStringLiteral("bin/apple"));
    storePrograms({{QStringLiteral("Apple"), apple}, {QStringLiteral("Zebra"), apple}});
    ASSERT_NO_FATAL_FAILURE(startHost());
    ASSERT_EQ(waitForQuelvarSubmenu(), 4);
    const std::optional<WindowId> programs
        = openFromQuelvarMenu(QStringLiteral("q"), kProgramsTitle);
    ASSERT_TRUE(programs);
    click(*programs, kLstPrograms);
    // A row that looks selected or current is tinted (its fill or its frame); the list's own
    // white and its grey text are not.
    const auto tintedPixels = [&] {
        const QImage shown = picture(*programs);
        int count = 0;
        for (int y = kLstPrograms.y() - 7; y <= kLstPrograms.y() + 7; ++y) {
            for (int x = 2; x < kLstPrograms.x() + 100; ++x)
                count += QColor(shown.pixel(x, y)).hsvSaturation() > 40;
        }
        return count;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return tintedPixels() > 0; }, kWaitMs))
        << "the clicked row does not look selected";

    // By its access key, so the focus stays in the list, as it is where a user deletes.
    key(QStringLiteral("alt+d"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return storedPrograms().keys() == QStringList{QStringLiteral("Zebra")}; }, kWaitMs));
    // Zebra now stands in the first row, neither selected nor current.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tintedPixels() == 0; }, kWaitMs))
        << "the first row looks selected: " << tintedPixels() << " tinted pixels";
    if (HasFailure())
        keepScreen(QStringLiteral("after-delete"));

    // And it is not: a second Delete removes nothing.
    key(QStringLiteral("alt+d"));
    EXPECT_EQ(storedPrograms().keys(), QStringList{QStringLiteral("Zebra")});
    EXPECT_EQ(listRows(*programs), QStringList{QStringLiteral("Zebra")});
}

} // namespace quelvar::journeys
