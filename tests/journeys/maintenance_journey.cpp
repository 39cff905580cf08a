// The programs window and the add-program dialog as a user works them: typing, browsing, the
// input messages, deleting, and the keys and close boxes of each window.

#include "journey.h"

#include "support/recorder.h"

#include <QDir>
#include <QTest>

namespace quelvar::journeys {

using test::homeFolder;

class MaintenanceJourney : public Journey
{
protected:
    // The programs window, then its New... dialog, both up and the dialog focused.
    std::pair<WindowId, WindowId> openDialog()
    {
        const std::optional<WindowId> programs = openFromQuelvarMenu(QStringLiteral("q"),
                                                                     kProgramsTitle);
        if (!programs)
            return {};
        key(QStringLiteral("alt+n"));
        const std::optional<WindowId> dialog = waitForWindow(kDialogTitle);
        EXPECT_TRUE(dialog) << "New... opened no dialog";
        if (!dialog)
            return {*programs, {}};
        activate(*dialog);
        return {*programs, *dialog};
    }

    void typeInto(const WindowId &window, QPoint field, const QString &text)
    {
        click(window, field);
        keys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
        if (!text.isEmpty())
            type(text);
    }
};

TEST_F(MaintenanceJourney, NewProgramWithSpacesIsListedStoredAndStartedFromTheHome)
{
    const QString apple = recorderAt(QStringLiteral("bin/apple"));
    const QString program = recorderAt(QStringLiteral("My Tools/spaced recorder"));
    storePrograms({{QStringLiteral("Apple"), apple}, {QStringLiteral("Zebra"), apple}});
    ASSERT_NO_FATAL_FAILURE(startHost());
    ASSERT_EQ(waitForQuelvarSubmenu(), 4);

    const auto [programs, dialog] = openDialog();
    ASSERT_FALSE(dialog.isEmpty());
    typeInto(dialog, kTxtProgram, program);
    EXPECT_EQ(fieldText(dialog, kTxtCaption), program) << "the program is copied as caption";
    typeInto(dialog, kTxtCaption, QStringLiteral("Spa&ced Tool"));
    EXPECT_EQ(fieldText(dialog, kTxtProgram), program);
    key(QStringLiteral("alt+o"));
    ASSERT_TRUE(waitForNoWindow(kDialogTitle)) << "OK did not close the dialog";

    activate(programs);
    EXPECT_EQ(listRows(programs),
              (QStringList{QStringLiteral("Apple"), QStringLiteral("Spa&ced Tool"),
                           QStringLiteral("Zebra")}));
    EXPECT_EQ(storedPrograms().value(QStringLiteral("Spa&ced Tool")), program);

    key(QStringLiteral("alt+c"));
    ASSERT_TRUE(waitForNoWindow(kProgramsTitle)) << "Close did not close the programs window";
    EXPECT_EQ(waitForQuelvarSubmenu(5), 5) << "three programs, Maintenance and About";

    ASSERT_NO_FATAL_FAILURE(chooseFromQuelvarMenu(QStringLiteral("c")));
    const std::optional<test::RecordedStart> started = test::waitForRecord(recordFile());
    ASSERT_TRUE(started) << "the new line started nothing";
    EXPECT_EQ(started->program, program);
    EXPECT_EQ(started->workingFolder, homeFolder());
    EXPECT_TRUE(started->arguments.isEmpty());
}

} // namespace quelvar::journeys
