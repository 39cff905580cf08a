// The programs window and the add-program dialog as a user works them: typing, browsing, the
// input messages, deleting, and the keys and close boxes of each window.

#include "journey.h"

#include "support/recorder.h"

#include <QDir>
#include <QTest>

namespace quelvar::journeys {

using test::homeFolder;

using MaintenanceJourney = Journey;

TEST_F(MaintenanceJourney, NewProgramWithSpacesIsListedStoredAndStartedFromTheHome)
{
    const QString apple = recorderAt(QStringLiteral("bin/apple"));
    // Both the folder and the file name hold a space, so a command split at spaces would start the
    // wrong program or pass it arguments.
    const QString program = recorderAt(QStringLiteral("My Tools/spaced recorder"));
    storePrograms({{QStringLiteral("Apple"), apple}, {QStringLiteral("Zebra"), apple}});
    ASSERT_NO_FATAL_FAILURE(startHost());
    // Two stored programs and the two fixed lines, Maintenance and About. Counting before the
    // change shows that the 5 further down comes from the new program.
    ASSERT_EQ(waitForQuelvarSubmenu(), 4);

    const auto [programs, dialog] = openAddProgramDialog();
    // openAddProgramDialog has already recorded why the dialog did not come; an empty id only has
    // to stop the test before it types into nothing.
    ASSERT_FALSE(dialog.isEmpty());
    typeInto(dialog, kTxtProgram, program);
    EXPECT_EQ(fieldText(dialog, kTxtCaption), program) << "the program is copied as caption";
    typeInto(dialog, kTxtCaption, QStringLiteral("Spa&ced Tool"));
    // The copying goes one way: a caption typed by hand must leave the program as it was.
    EXPECT_EQ(fieldText(dialog, kTxtProgram), program);
    key(QStringLiteral("alt+o"));
    ASSERT_TRUE(waitForNoWindow(kDialogTitle)) << "OK did not close the dialog";

    activate(programs);
    // Added last but listed between the other two, and with its "&" shown as typed, since the row
    // is the caption and not a menu text.
    EXPECT_EQ(listRows(programs),
              (QStringList{QStringLiteral("Apple"),
                           QStringLiteral("Spa&ced Tool"),
                           QStringLiteral("Zebra")}));
    EXPECT_EQ(storedPrograms().value(QStringLiteral("Spa&ced Tool")), program);

    key(QStringLiteral("alt+c"));
    ASSERT_TRUE(waitForNoWindow(kProgramsTitle)) << "Close did not close the programs window";
    // Passing 5 makes the helper wait for that many lines; without it the old menu of 4 could be
    // counted before the rebuild.
    EXPECT_EQ(waitForQuelvarSubmenu(5), 5) << "three programs, Maintenance and About";

    // The "&" in "Spa&ced Tool" makes c the access key of the line.
    ASSERT_NO_FATAL_FAILURE(chooseFromQuelvarMenu(QStringLiteral("c")));
    const std::optional<test::RecordedStart> started = test::waitForRecord(recordFile());
    ASSERT_TRUE(started) << "the new line started nothing";
    EXPECT_EQ(started->program, program);
    EXPECT_EQ(started->workingFolder, homeFolder());
    // No arguments, together with the full path above, shows that the spaces in the command were
    // not taken as separators.
    EXPECT_TRUE(started->arguments.isEmpty());
}

TEST_F(MaintenanceJourney, BrowsingToAProgramWithoutAPeriodGivesItsNameAsCaption)
{
    const QString program = recorderAt(QStringLiteral("bin/mytool"));
    ASSERT_NO_FATAL_FAILURE(startHost());
    const auto [programs, dialog] = openAddProgramDialog();
    ASSERT_FALSE(dialog.isEmpty());
    ASSERT_TRUE(chooseFileThroughBrowse(dialog, program)) << "no file chosen with \"...\"";
    // The file dialog had the focus, and the texts are read by clicking and copying in this
    // window.
    activate(dialog);
    EXPECT_EQ(fieldText(dialog, kTxtProgram), program);
    // The caption is the file name alone, without its folder, behind an "&" that makes its first
    // letter the access key: bin/mytool gives "&mytool".
    EXPECT_EQ(fieldText(dialog, kTxtCaption), QStringLiteral("&mytool"));
    // The screen at the end shows the saved program: this one shows what was read.
    if (HasFailure())
        keepScreen(QStringLiteral("after-browsing"));
    key(QStringLiteral("Return"));
    ASSERT_TRUE(waitForNoWindow(kDialogTitle));
    EXPECT_EQ(storedPrograms().value(QStringLiteral("&mytool")), program);
}

TEST_F(MaintenanceJourney, DeleteRemovesTheRowTheStoredProgramAndItsMenuLine)
{
    const QString apple = recorderAt(QStringLiteral("bin/apple"));
    // Both captions run the same program, so the right row can only be told by its caption; a
    // delete that went by command could take Zebra too.
    storePrograms({{QStringLiteral("Apple"), apple}, {QStringLiteral("Zebra"), apple}});
    ASSERT_NO_FATAL_FAILURE(startHost());
    ASSERT_EQ(waitForQuelvarSubmenu(), 4);
    const std::optional<WindowId> programs
        = openFromQuelvarMenu(QStringLiteral("q"), kProgramsTitle);
    ASSERT_TRUE(programs);
    // This point is the first row, Apple, and the click selects it for the delete.
    click(*programs, kLstPrograms);
    key(QStringLiteral("alt+d"));
    EXPECT_EQ(listRows(*programs), QStringList{QStringLiteral("Zebra")});
    EXPECT_EQ(storedPrograms().keys(), QStringList{QStringLiteral("Zebra")});
    // The menu follows the list at once, with the window still up.
    EXPECT_EQ(waitForQuelvarSubmenu(3), 3) << "the deleted program kept its line";
}

// Beyond the platform's window: the Delete key deletes as the button does, and a double-click on
// a row opens the dialog with its program, whose OK changes it in place; New stays empty.
TEST_F(MaintenanceJourney, TheDeleteKeyDeletesAndADoubleClickChangesARow)
{
    const QString apple = recorderAt(QStringLiteral("bin/apple"));
    const QString zebra = recorderAt(QStringLiteral("bin/zebra"));
    // Zebra's command carries an argument, so that the dialog has to bring back and save the whole
    // line and not just the path.
    storePrograms({{QStringLiteral("Apple"), apple}, {QStringLiteral("Zebra"), zebra + " -z"}});
    ASSERT_NO_FATAL_FAILURE(startHost());
    ASSERT_EQ(waitForQuelvarSubmenu(), 4);
    const std::optional<WindowId> programs
        = openFromQuelvarMenu(QStringLiteral("q"), kProgramsTitle);
    ASSERT_TRUE(programs);

    click(*programs, kLstPrograms);
    key(QStringLiteral("Delete"));
    // The key press returns before the add-in has handled it, so the store is polled until one
    // program is left.
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedPrograms().size() == 1; }, kWaitMs))
        << "Delete deleted nothing";
    EXPECT_EQ(storedPrograms().keys(), QStringList{QStringLiteral("Zebra")});
    EXPECT_EQ(listRows(*programs), QStringList{QStringLiteral("Zebra")});

    // With Apple gone Zebra has moved up to the first row, so the same point now hits it; the 2
    // makes it a double-click.
    click(*programs, kLstPrograms, 2);
    const std::optional<WindowId> dialog = waitForWindow(kDialogTitle);
    ASSERT_TRUE(dialog) << "a double-click opened no dialog";
    activate(*dialog);
    EXPECT_EQ(fieldText(*dialog, kTxtProgram), zebra + " -z");
    EXPECT_EQ(fieldText(*dialog, kTxtCaption), QStringLiteral("Zebra"));
    typeInto(*dialog, kTxtCaption, QStringLiteral("&Zed"));
    key(QStringLiteral("Return"));
    ASSERT_TRUE(waitForNoWindow(kDialogTitle)) << "OK did not close the dialog";
    // The whole map is compared, because the caption is the key: saving under "&Zed" without
    // removing "Zebra" would leave two entries.
    EXPECT_EQ(storedPrograms(), (QMap<QString, QString>{{QStringLiteral("&Zed"), zebra + " -z"}}));
    activate(*programs);
    EXPECT_EQ(listRows(*programs), QStringList{QStringLiteral("&Zed")});

    key(QStringLiteral("alt+n"));
    const std::optional<WindowId> empty = waitForWindow(kDialogTitle);
    ASSERT_TRUE(empty) << "New opened no dialog";
    activate(*empty);
    // What is typed at the end of an empty box is all it holds.
    click(*empty, kTxtProgram);
    // Text left from the row edited before would show here: a box still holding the command ending
    // in "-z" would read "-zx" at its end and not "x".
    key(QStringLiteral("End"));
    type(QStringLiteral("x"));
    EXPECT_EQ(fieldText(*empty, kTxtProgram), QStringLiteral("x"));
    key(QStringLiteral("Escape"));
    EXPECT_TRUE(waitForNoWindow(kDialogTitle));
    // The menu follows: the changed line in place of the two that were there.
    EXPECT_EQ(waitForQuelvarSubmenu(3), 3);
}

// How each way of closing the programs window and the dialog ends.
enum class Closing { Enter, Escape, CloseBox };

struct ClosingCase
{
    const char *name;
    Closing closing;
};

inline void PrintTo(const ClosingCase &c, std::ostream *os)
{
    *os << c.name;
}

class ClosingJourney : public MaintenanceJourney, public testing::WithParamInterface<ClosingCase>
{
protected:
    // Enter and Escape go to whatever window has the focus, and only the close box uses the window
    // passed in, so the window to close must be the focused one when this is called.
    void close(const WindowId &window)
    {
        switch (GetParam().closing) {
        case Closing::Enter:
            key(QStringLiteral("Return"));
            break;
        case Closing::Escape:
            key(QStringLiteral("Escape"));
            break;
        case Closing::CloseBox:
            clickCloseBox(window);
            break;
        }
    }
};

TEST_P(ClosingJourney, TheProgramsWindowClosesAndRebuildsTheMenuAfterADelete)
{
    const QString apple = recorderAt(QStringLiteral("bin/apple"));
    storePrograms({{QStringLiteral("Apple"), apple}});
    ASSERT_NO_FATAL_FAILURE(startHost());
    // One program, Maintenance and About; after the delete the same count must come to 2.
    ASSERT_EQ(waitForQuelvarSubmenu(), 3);
    const std::optional<WindowId> programs
        = openFromQuelvarMenu(QStringLiteral("q"), kProgramsTitle);
    ASSERT_TRUE(programs);
    click(*programs, kLstPrograms);
    key(QStringLiteral("alt+d"));
    // The delete has to reach the store before the window closes, or a slow one would be mixed up
    // with what closing does.
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedPrograms().isEmpty(); }, kWaitMs));
    close(*programs);
    EXPECT_TRUE(waitForNoWindow(kProgramsTitle));
    EXPECT_EQ(waitForQuelvarSubmenu(2), 2) << "the menu was not rebuilt";
}

TEST_P(ClosingJourney, TheDialogSavesOnlyOnEnter)
{
    const QString program = recorderAt(QStringLiteral("bin/tool"));
    ASSERT_NO_FATAL_FAILURE(startHost());
    const auto [programs, dialog] = openAddProgramDialog();
    ASSERT_FALSE(dialog.isEmpty());
    // Only the program is typed; the dialog copies it into the caption, which is enough for Enter
    // to save.
    typeInto(dialog, kTxtProgram, program);
    close(dialog);
    EXPECT_TRUE(waitForNoWindow(kDialogTitle));
    const bool saves = GetParam().closing == Closing::Enter;
    // The map's keys are captions, and the caption here is the copied program, so looking for the
    // path finds the entry.
    EXPECT_EQ(storedPrograms().contains(program), saves);
    // Read once the programs window has the focus back, as after every other closed dialog.
    activate(programs);
    // Only Enter leaves a row, and its text is the path, again because the caption was copied from
    // it.
    EXPECT_EQ(listRows(programs), saves ? QStringList{program} : QStringList{})
        << "the programs window's rows";
}

INSTANTIATE_TEST_SUITE_P(,
                         ClosingJourney,
                         testing::Values(ClosingCase{"Enter", Closing::Enter},
                                         ClosingCase{"Escape", Closing::Escape},
                                         ClosingCase{"CloseBox", Closing::CloseBox}),
                         [](const auto &info) { return std::string(info.param.name); });

// The three input messages: each is shown, dismissed, and the dialog still holds its input.
struct InputCase
{
    const char *name;
    // RECORDER stands for a recorder's path, which lies in the journey's own home and is known
    // only once the test runs.
    const char *program;
    const char *caption; // nullptr: leave the copied caption
    const char *message;
};

inline void PrintTo(const InputCase &c, std::ostream *os)
{
    *os << c.name;
}

class InputMessageJourney : public MaintenanceJourney, public testing::WithParamInterface<InputCase>
{
};

TEST_P(InputMessageJourney, IsShownAndTheDialogKeepsItsInput)
{
    const InputCase &input = GetParam();
    const QString program
        = QString::fromUtf8(input.program)
              .replace(QStringLiteral("RECORDER"), recorderAt(QStringLiteral("bin/tool")));
    ASSERT_NO_FATAL_FAILURE(startHost());
    const auto [programs, dialog] = openAddProgramDialog();
    ASSERT_FALSE(dialog.isEmpty());
    if (!program.isEmpty())
        typeInto(dialog, kTxtProgram, program);
    // nullptr and blank differ: nullptr leaves the copied caption alone, while the three spaces
    // are typed over it.
    if (input.caption)
        typeInto(dialog, kTxtCaption, QString::fromUtf8(input.caption));
    key(QStringLiteral("Return"));
    const std::optional<WindowId> box = waitForWindow(kMessageTitle);
    ASSERT_TRUE(box) << "no message";
    EXPECT_EQ(messageText(*box), QString::fromUtf8(input.message));
    dismissMessage(*box);
    // Exactly one: the message must neither close the dialog nor open another.
    ASSERT_EQ(visibleWindows(kDialogTitle).size(), 1) << "the dialog closed";
    activate(dialog);
    // With no caption of its own the case expects the copy, so MissingProgram must still show
    // "/nowhere/tool" in both boxes.
    const QString caption = input.caption ? QString::fromUtf8(input.caption) : program;
    EXPECT_EQ(fieldText(dialog, kTxtCaption), caption);
    // Texts are read by copying them, and an empty box has nothing to copy, so EmptyProgram checks
    // the caption only.
    if (!program.isEmpty()) {
        EXPECT_EQ(fieldText(dialog, kTxtProgram), program);
    }
    // The Return that brought up the message must not have saved anything either.
    EXPECT_TRUE(storedPrograms().isEmpty());
    key(QStringLiteral("Escape"));
    EXPECT_TRUE(waitForNoWindow(kDialogTitle));
}

// Each case has one thing wrong, so that its message can have one cause: EmptyProgram has a good
// caption, BlankCaption names a program that exists, and MissingProgram keeps a copied caption
// that is not blank.
INSTANTIATE_TEST_SUITE_P(
    ,
    InputMessageJourney,
    testing::Values(InputCase{"EmptyProgram", "", "Caption", "Program Name must be entered"},
                    InputCase{"BlankCaption", "RECORDER", "   ", "Caption Must be entered"},
                    InputCase{
                        "MissingProgram", "/nowhere/tool", nullptr, "Program does not exist"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace quelvar::journeys
