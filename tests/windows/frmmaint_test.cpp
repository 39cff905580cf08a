// The add-program dialog, driven by clicks and keys while it runs modally.

#include "windowstest.h"

#include "support/commandlines.h"
#include "support/isolation.h"

#include "addin/quelvarclass.h"
#include "platform/error.h"
#include "store/programstore.h"
#include "windows/frmmaint.h"
#include "windows/frmquelvar.h"
#include "windows/windowsinstaller.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace quelvar::test {
namespace {

using windows::frmMaint;

// Each test hands withDialog a function that plays the user, then looks at what outlives the
// dialog: the static bCancelled flag, loaded() and the stored programs. A function that does not
// get the dialog closed by its own steps ends with a click on Cancel, so that the modal run can
// end.
class WindowsMaintDialog : public WindowsTest
{
protected:
    // Opens the dialog and runs inDialog on it while it is modal.
    void withDialog(const std::function<void(frmMaint &)> &inDialog)
    {
        withAddProgramDialog([] { frmMaint::showModal(); }, inDialog);
    }

    // Gives an empty list both when nothing can be read from the store and when it holds no
    // programs. Tests that must show nothing was saved ask readAllPrograms() for has_value()
    // instead.
    static QList<store::ProgramEntry> stored()
    {
        return store::readAllPrograms().value_or(QList<store::ProgramEntry>());
    }
};

// What is typed into the two boxes, and the one message OK must answer with.
struct InputCase
{
    const char *name;
    QString program;
    QString caption;
    QString message;
};

// The cases fix the order of the checks: a blank program first, then a blank caption, then whether
// the program exists. A missing program without a caption is therefore told about the caption.
// Spaces alone count as blank in either box.
TEST_F(WindowsMaintDialog, ChecksTheInputInOrderAndKeepsItOpenWithItsInput)
{
    const QString program = existingProgram();
    const InputCase cases[] = {
        {"nothing", QString(), QString(), QStringLiteral("Program Name must be entered")},
        {"program of spaces, caption given",
         QStringLiteral("   "),
         QStringLiteral("Tool"),
         QStringLiteral("Program Name must be entered")},
        {"missing program, no caption",
         QStringLiteral("/no/such/file"),
         QString(),
         QStringLiteral("Caption Must be entered")},
        {"caption of spaces",
         program,
         QStringLiteral("   "),
         QStringLiteral("Caption Must be entered")},
        {"missing program",
         QStringLiteral("/no/such/file"),
         QStringLiteral("Tool"),
         QStringLiteral("Program does not exist")},
    };
    for (const InputCase &input : cases) {
        SCOPED_TRACE(input.name);
        withDialog([&](frmMaint &dialog) {
            typeInto(dialog.txtProgram, input.program);
            // The caption comes second because its box follows the program box while that is typed
            // into. In the case without a caption it would otherwise still hold "/no/such/file",
            // and the blank caption would not be tested.
            typeInto(dialog.txtCaption, input.caption);
            click(dialog.cmdOK);
            // Exactly one message is expected, even where both boxes are blank: the first check
            // that fails ends the attempt.
            EXPECT_EQ(takeMessages(), QStringList{input.message});
            EXPECT_EQ(frmMaint::loaded(), &dialog);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.txtProgram->text(), input.program);
            EXPECT_EQ(dialog.txtCaption->text(), input.caption);
            click(dialog.cmdCancel);
        });
        EXPECT_EQ(frmMaint::loaded(), nullptr);
    }
    // No list can be read at all, which is stricter than an empty one: none of the refused inputs
    // got as far as the store.
    EXPECT_FALSE(store::readAllPrograms().has_value());
}

// OK follows the one rule for what a command line starts: what it accepts is saved exactly as
// typed, what it refuses keeps the dialog open with the check's words.
class WindowsMaintDialogCommandLine :
    public WindowsMaintDialog,
    public testing::WithParamInterface<CommandLineCase>
{
protected:
    void SetUp() override
    {
        // The base set-up runs first. The assertion after it is fatal, and GoogleTest then skips
        // the test body, so no case runs in a world that was not made properly.
        WindowsMaintDialog::SetUp();
        ASSERT_TRUE(world.ok());
    }
    // A member, so it is built afresh for each case before SetUp runs and lasts until after
    // TearDown, past the last look at the store.
    CommandLineWorld world;
};

// expectedCheck() decides which half applies: a value is the message OK must show, and no value
// means the line must be saved.
TEST_P(WindowsMaintDialogCommandLine, OkSavesWhatAStartRunsAndRefusesTheRest)
{
    const CommandLineCase &c = GetParam();
    const QString caption = QStringLiteral("Tool");
    withDialog([&](frmMaint &dialog) {
        // Pasted: a tab in a line cannot be typed, the key moves the focus.
        dialog.txtProgram->insert(c.typed());
        typeInto(dialog.txtCaption, caption);
        click(dialog.cmdOK);
        // A refused line leaves the dialog open, so this branch has to cancel it. An accepted one
        // has closed it already, and only the absence of messages and of a loaded dialog is left
        // to check.
        if (const auto message = c.expectedCheck()) {
            EXPECT_EQ(takeMessages(), QStringList{*message});
            EXPECT_EQ(frmMaint::loaded(), &dialog);
            EXPECT_EQ(dialog.txtProgram->text(), c.typed());
            click(dialog.cmdCancel);
        } else {
            EXPECT_EQ(takeMessages(), QStringList());
            EXPECT_EQ(frmMaint::loaded(), nullptr);
        }
    });
    // Checked after the dialog has ended, so a save made by the closing Cancel would show up too.
    // An accepted line must come back character for character, tabs and spaces included.
    if (c.expectedCheck())
        EXPECT_FALSE(store::readAllPrograms().has_value());
    else
        EXPECT_EQ(stored(), (QList<store::ProgramEntry>{{caption, c.typed()}}));
}

INSTANTIATE_TEST_SUITE_P(,
                         WindowsMaintDialogCommandLine,
                         testing::ValuesIn(commandLineCases()),
                         [](const auto &info) { return caseName(info.param); });

TEST_F(WindowsMaintDialog, SavesCaptionAndProgramUntrimmedAndCloses)
{
    // A program whose name ends in spaces exists only with them.
    const QString program = existingProgram(QStringLiteral("spaced tool  "));
    // Set against the expected result, so that False afterwards can only come from this run of the
    // dialog.
    frmMaint::bCancelled = true;
    withDialog([&](frmMaint &dialog) {
        typeInto(dialog.txtProgram, program);
        // Typing the program alone has already filled the caption; the caption typed next has to
        // replace that text, not add to it.
        EXPECT_EQ(dialog.txtCaption->text(), program) << "the caption follows the program";
        typeInto(dialog.txtCaption, QStringLiteral("  My &Tool  "));
        click(dialog.cmdOK);
        EXPECT_TRUE(takeMessages().isEmpty());
        EXPECT_EQ(frmMaint::loaded(), nullptr);
        // The reference is still good although loaded() is null: closing hides the dialog, and its
        // destruction is left to a posted event.
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_FALSE(frmMaint::bCancelled);
    EXPECT_EQ(stored(), (QList<store::ProgramEntry>{{QStringLiteral("  My &Tool  "), program}}));
}

// OK saves a program the menu has no line for all the same, and says so.
TEST_F(WindowsMaintDialog, OkSaysWhenTheNewProgramWillNotFitInTheMenu)
{
    // A store filled beforehand, the caption then added, and whether that caption gets one of the
    // 99 menu lines.
    struct Case
    {
        int storedBefore; // "Program 000", "Program 001", ...
        QString caption;
        bool fits;
    };
    // What counts is the place in the sorted list, not the number stored. With 120 programs,
    // "Program 000" to "Program 098" take all 99 lines; "Program 0985" sorts right after them and
    // is the 100th, so it has no line.
    const Case cases[] = {
        {98, QStringLiteral("Zed"), true},            // the 99th line
        {99, QStringLiteral("Zed"), false},           // the 100th, after the others
        {99, QStringLiteral("Apple"), true},          // first: "Program 098" goes instead
        {99, QStringLiteral("Program 098"), true},    // replaced, not added
        {120, QStringLiteral("Program 0985"), false}, // between two that do not fit either
    };
    const QString program = existingProgram();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption.toStdString() + " after " + std::to_string(c.storedBefore));
        // The cases share one store, so each begins by emptying it. The loop runs over a list
        // already read, which the deletions do not change.
        for (const store::ProgramEntry &entry : stored())
            store::deleteProgram(entry.caption);
        // The number is padded to three digits, so 7 gives "Program 007" and sorting by text is
        // the same as sorting by number. The places worked out in the cases depend on that.
        for (int i = 0; i < c.storedBefore; ++i)
            store::saveProgram({QStringLiteral("Program %1").arg(i, 3, 10, QLatin1Char('0')),
                                QStringLiteral("/bin/true")});

        withDialog([&](frmMaint &dialog) {
            typeInto(dialog.txtProgram, program);
            typeInto(dialog.txtCaption, c.caption);
            click(dialog.cmdOK);
            EXPECT_EQ(frmMaint::loaded(), nullptr);
        });
        // The dialog has closed in both outcomes: the message is a notice about a program already
        // saved, not a refusal.
        EXPECT_EQ(takeMessages(),
                  c.fits ? QStringList{}
                         : QStringList{QStringLiteral("\"%1\" is saved, but the Quelvar menu has "
                                                      "no line for it: the menu has room for 99 "
                                                      "programs, and those before it in the list "
                                                      "fill it.")
                                           .arg(c.caption)});
        const QList<store::ProgramEntry> now = stored();
        // The command is compared as well as the caption. In the replacing case "Program 098" was
        // there before with "/bin/true", so the caption alone would prove nothing.
        EXPECT_TRUE(std::any_of(now.begin(), now.end(), [&](const store::ProgramEntry &entry) {
            return entry.caption == c.caption && entry.command == program;
        }));
    }
}

// Both keys go to the caption box, not to a button, so it is the dialog itself that must turn them
// into OK and Cancel.
TEST_F(WindowsMaintDialog, EnterPressesOkAndEscPressesCancel)
{
    const QString program = existingProgram();
    withDialog([&](frmMaint &dialog) {
        typeInto(dialog.txtProgram, program);
        typeInto(dialog.txtCaption, QStringLiteral("Tool"));
        QTest::keyClick(dialog.txtCaption, Qt::Key_Return);
    });
    EXPECT_FALSE(frmMaint::bCancelled);
    EXPECT_EQ(stored(), (QList<store::ProgramEntry>{{QStringLiteral("Tool"), program}}));

    withDialog([&](frmMaint &dialog) {
        typeInto(dialog.txtProgram, program);
        // A caption of its own: had Esc saved, this would be a second entry beside "Tool", and the
        // count of one below would fail.
        typeInto(dialog.txtCaption, QStringLiteral("Other"));
        QTest::keyClick(dialog.txtCaption, Qt::Key_Escape);
        EXPECT_EQ(frmMaint::loaded(), nullptr);
    });
    EXPECT_TRUE(frmMaint::bCancelled);
    EXPECT_EQ(stored().size(), 1);
    EXPECT_TRUE(takeMessages().isEmpty());
}

// The flag is static and carries over from one opening to the next. OK clears it, Cancel and Esc
// set it, and the close box leaves it as it was. The steps therefore depend on their order: each
// close box after the first shows the value left by the step before it.
TEST_F(WindowsMaintDialog, CancelledFlagAcrossOpeningsAndTheCloseBox)
{
    const QString program = existingProgram();
    const auto closeBox = [](frmMaint &dialog) {
        dialog.close();
    };
    const auto cancel = [](frmMaint &dialog) {
        click(dialog.cmdCancel);
    };
    const auto escape = [](frmMaint &dialog) {
        QTest::keyClick(&dialog, Qt::Key_Escape);
    };
    const auto save = [&](frmMaint &dialog) {
        // No caption is typed: it follows the program, so OK finds both boxes filled.
        typeInto(dialog.txtProgram, program);
        click(dialog.cmdOK);
    };
    struct Step
    {
        const char *name;
        std::function<void(frmMaint &)> action;
        bool cancelledAfter;
    };
    const Step steps[] = {
        {"close box at first", closeBox, false}, // starts False
        {"Cancel", cancel, true},
        {"close box after Cancel", closeBox, true},
        {"OK", save, false},
        {"close box after OK", closeBox, false},
        {"Esc", escape, true},
        {"close box after Esc", closeBox, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        withDialog([&](frmMaint &dialog) {
            // Every opening builds the controls anew.
            EXPECT_TRUE(dialog.txtProgram->text().isEmpty());
            EXPECT_TRUE(dialog.txtCaption->text().isEmpty());
            step.action(dialog);
            EXPECT_EQ(frmMaint::loaded(), nullptr);
        });
        EXPECT_EQ(frmMaint::bCancelled, step.cancelledAfter);
    }
    EXPECT_TRUE(takeMessages().isEmpty());
}

// The name of the chosen file without its folder, and the caption Browse must make of it.
struct BrowseCase
{
    QString title;
    QString caption;
};

// The caption is "&" and the file's name up to its first period: "my.tool.exe" gives "&my", and
// ".hidden", with nothing before its period, gives "&" alone.
TEST_F(WindowsMaintDialog, BrowseFillsProgramAndCaptionFromTheChosenFile)
{
    const BrowseCase cases[] = {
        {QStringLiteral("notepad.exe"), QStringLiteral("&notepad")},
        {QStringLiteral("my.tool.exe"), QStringLiteral("&my")},
        // Programs here mostly have no period: the whole title.
        {QStringLiteral("gedit"), QStringLiteral("&gedit")},
        {QStringLiteral("x-terminal-emulator"), QStringLiteral("&x-terminal-emulator")},
        {QStringLiteral(".hidden"), QStringLiteral("&")},
    };
    FileDialogStub fileDialog;
    for (const BrowseCase &browse : cases) {
        SCOPED_TRACE(qPrintable(browse.title));
        // The folder's name has a period of its own, so a caption cut from the whole path instead
        // of the file's name would come out wrong. The test does not create these files; Browse
        // fills the boxes without them, as the check for existence belongs to OK.
        const QString path
            = QDir(scratchFolder()).filePath(QStringLiteral("dir.v2/") + browse.title);
        fileDialog.answer = [&] {
            return path;
        };
        withDialog([&](frmMaint &dialog) {
            click(dialog.cmdBrowse);
            EXPECT_EQ(dialog.txtProgram->text(), path);
            EXPECT_EQ(dialog.txtCaption->text(), browse.caption);
            EXPECT_TRUE(dialog.isVisible());
            click(dialog.cmdCancel);
        });
    }
    EXPECT_TRUE(takeMessages().isEmpty());

    // constFirst() needs a list that is not empty, hence the fatal check before it.
    ASSERT_FALSE(fileDialog.requests.isEmpty());
    const toolkit::CommonDialog &request = fileDialog.requests.constFirst();
    EXPECT_EQ(request.Filter, QStringLiteral("Programs (*.exe)|*.exe|All Files (*.*)|*.*"));
    EXPECT_EQ(request.FilterIndex, 1);
    EXPECT_EQ(request.DialogTitle, QStringLiteral("Choose Program"));
    EXPECT_TRUE(request.CancelError);
    EXPECT_EQ(request.Flags, 528388);
}

// After a choice the focus is on OK, so Enter accepts; a cancelled file dialog leaves it on "...".
TEST_F(WindowsMaintDialog, EnterAfterAChoiceAccepts)
{
    const QString program = existingProgram(QStringLiteral("gedit"));
    FileDialogStub fileDialog;
    fileDialog.answer = [&] {
        return program;
    };
    withDialog([&](frmMaint &dialog) {
        dialog.cmdBrowse->setFocus();
        // Space presses the button that has the focus, so the file dialog is opened from the
        // keyboard alone, and the focus afterwards is the dialog's own doing and not that of a
        // mouse click.
        QTest::keyClick(dialog.cmdBrowse, Qt::Key_Space);
        ASSERT_EQ(fileDialog.requests.size(), 1);
        EXPECT_EQ(dialog.focusWidget(), dialog.cmdOK);
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
        EXPECT_EQ(fileDialog.requests.size(), 1) << "Enter opened the file dialog again";
    });
    EXPECT_FALSE(frmMaint::bCancelled);
    // The stored caption is the one Browse made, which shows that Enter accepted the choice
    // without further typing.
    EXPECT_EQ(stored(), (QList<store::ProgramEntry>{{QStringLiteral("&gedit"), program}}));

    // Left without an answer, the stub acts as a user who cancels.
    FileDialogStub cancelling;
    withDialog([&](frmMaint &dialog) {
        dialog.cmdBrowse->setFocus();
        QTest::keyClick(dialog.cmdBrowse, Qt::Key_Space);
        EXPECT_EQ(dialog.focusWidget(), dialog.cmdBrowse);
        click(dialog.cmdCancel);
    });
}

// Whichever came last decides the caption: a choice in the file dialog gives the short form, and
// any typing in the program box afterwards copies the whole line over it.
TEST_F(WindowsMaintDialog, BrowsedProgramIsSavedAndTypingAfterwardsOverwritesTheCaption)
{
    const QString program = existingProgram(QStringLiteral("notepad.exe"));
    FileDialogStub fileDialog;
    fileDialog.answer = [&] {
        return program;
    };
    withDialog([&](frmMaint &dialog) {
        click(dialog.cmdBrowse);
        QTest::keyClicks(dialog.txtProgram, QStringLiteral(" -n"));
        EXPECT_EQ(dialog.txtCaption->text(), program + QStringLiteral(" -n"));
        // Three presses take away the three characters of " -n". Removing text counts as typing
        // too: the caption is now the full path, not the "&notepad" it was after the choice.
        QTest::keyClick(dialog.txtProgram, Qt::Key_Backspace);
        QTest::keyClick(dialog.txtProgram, Qt::Key_Backspace);
        QTest::keyClick(dialog.txtProgram, Qt::Key_Backspace);
        EXPECT_EQ(dialog.txtCaption->text(), program);
        // Choosing the same file again brings back "&notepad", the caption the store is expected
        // to hold below.
        click(dialog.cmdBrowse);
        click(dialog.cmdOK);
    });
    EXPECT_FALSE(frmMaint::bCancelled);
    EXPECT_EQ(stored(), (QList<store::ProgramEntry>{{QStringLiteral("&notepad"), program}}));
}

TEST_F(WindowsMaintDialog, CancellingTheFileDialogChangesNothing)
{
    FileDialogStub fileDialog; // cancels
    withDialog([&](frmMaint &dialog) {
        typeInto(dialog.txtProgram, QStringLiteral("typed"));
        // A caption unlike the program's text, so either way of rewriting it, from the program box
        // or from a file, would be noticed.
        typeInto(dialog.txtCaption, QStringLiteral("Mine"));
        click(dialog.cmdBrowse);
        EXPECT_EQ(fileDialog.requests.size(), 1);
        EXPECT_EQ(dialog.txtProgram->text(), QStringLiteral("typed"));
        EXPECT_EQ(dialog.txtCaption->text(), QStringLiteral("Mine"));
        EXPECT_TRUE(dialog.isVisible());
        click(dialog.cmdCancel);
    });
    EXPECT_TRUE(takeMessages().isEmpty());
}

// Each way opens the dialog, clicks Browse and unloads the windows from inside the file dialog's
// loop. The run must then unwind through both loops, leaving no window visible, nothing saved and
// the cancelled flag as it was.
TEST_F(WindowsMaintDialog, UnloadingWhileTheFileDialogRunsClosesItAsACancel)
{
    // The real file dialog, running its own event loop inside the dialog's; the unloading comes
    // from a timer in that inner loop, as a call from the host does. The window's destruction
    // may be delivered before the inner loop has returned, when other posted events are due in
    // the same pass: the second of each pair delivers it at once.
    struct Way
    {
        const char *name;
        std::function<void()> open;
        std::function<void()> unload;
    };
    const auto openOnItsOwn = [] {
        frmMaint::showModal();
    };
    // The click on New... returns only when the add-program dialog is done, so this function
    // blocks just as showModal() does. The assertion stops it before a null programs window is
    // used.
    const auto openFromTheProgramsWindow = [this] {
        connectHost();
        clickMenuLine(maintenanceLine());
        ASSERT_NE(windows::frmQuelvar::loaded(), nullptr);
        click(windows::frmQuelvar::loaded()->cmdNew);
    };
    const auto unloadAll = [] {
        windows::unloadAllWindows();
    };
    const auto disconnect = [this] {
        addIn->DisconnectAddIn(0);
    };
    // Wraps a way of unloading so that pending deletions, of whichever object, are carried out
    // before it returns. The dialog is then destroyed while its own Browse click is still running
    // further up the stack. The inner function keeps a copy of unload, since the parameter is gone
    // by the time it is called.
    const auto deliveredAtOnce = [](const std::function<void()> &unload) {
        return [unload] {
            unload();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
    };
    const Way ways[] = {
        {"the dialog on its own", openOnItsOwn, unloadAll},
        {"the dialog on its own, destroyed at once", openOnItsOwn, deliveredAtOnce(unloadAll)},
        {"the dialog from the programs window's New...", openFromTheProgramsWindow, disconnect},
        {"the dialog from the programs window's New..., destroyed at once",
         openFromTheProgramsWindow,
         deliveredAtOnce(disconnect)},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        // Starts as True, so an unloading mistaken for OK would show as False.
        frmMaint::bCancelled = true;
        bool inFileDialog = false;
        // Becomes null by itself when the dialog is destroyed, so the end of the dialog can be
        // checked without touching it.
        QPointer<frmMaint> watched;
        withAddProgramDialog(
            [&] { way.open(); },
            [&](frmMaint &dialog) {
                watched = &dialog;
                typeInto(dialog.txtProgram, QStringLiteral("typed"));
                // Set before the click, which does not return until the file dialog has ended.
                // With no delay, it fires once that dialog's loop takes over.
                QTimer::singleShot(0, [&] {
                    // Recorded before unloading, while the file dialog is still the active modal
                    // window; afterwards there would be nothing left to recognise.
                    inFileDialog
                        = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()) != nullptr;
                    way.unload();
                });
                click(dialog.cmdBrowse);
                // Asks the static loaded() and not the dialog, which in the ways that destroy it
                // at once no longer exists here.
                EXPECT_EQ(frmMaint::loaded(), nullptr);
            });
        EXPECT_TRUE(inFileDialog) << "the file dialog was not running when the windows unloaded";
        EXPECT_TRUE(watched.isNull()) << "the unloaded dialog was never destroyed";
        EXPECT_TRUE(frmMaint::bCancelled) << "unloading is not OK";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        for (QWidget *widget : QApplication::topLevelWidgets())
            EXPECT_FALSE(widget->isVisible()) << qPrintable(widget->objectName());
        EXPECT_TRUE(takeMessages().isEmpty());
        // The program box held "typed" and the caption had followed it, so an OK in disguise would
        // have had something to act on.
        EXPECT_FALSE(store::readAllPrograms().has_value());
    }
}

// Browse asks for cancelling to be raised as an error too, so the dialog has to tell the two
// apart: a cancel passes in silence, any other error is shown by its description, and both leave
// the input alone.
TEST_F(WindowsMaintDialog, OtherFileDialogErrorsShowTheirDescription)
{
    FileDialogStub fileDialog;
    // The return type is written out because the body only throws; deduced, it would be void and
    // would not fit as an answer.
    fileDialog.answer = []() -> std::optional<QString> {
        throw platform::Error(platform::PermissionDenied);
    };
    withDialog([&](frmMaint &dialog) {
        typeInto(dialog.txtProgram, QStringLiteral("typed"));
        click(dialog.cmdBrowse);
        EXPECT_EQ(takeMessages(), QStringList{QStringLiteral("Permission denied")});
        EXPECT_EQ(dialog.txtProgram->text(), QStringLiteral("typed"));
        EXPECT_TRUE(dialog.isVisible());
        click(dialog.cmdCancel);
    });
}

TEST_F(WindowsMaintDialog, FailingSaveShowsTheErrorAndKeepsTheInput)
{
    // The program has to exist, or OK would refuse the input before it ever tried to save.
    const QString program = existingProgram();
    // The store's folder cannot be made: a file stands in its place.
    QFile blocker(QDir(configFolder()).filePath(QStringLiteral("Quelvar")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    frmMaint::bCancelled = true;
    withDialog([&](frmMaint &dialog) {
        typeInto(dialog.txtProgram, program);
        typeInto(dialog.txtCaption, QStringLiteral("Tool"));
        click(dialog.cmdOK);
        const QStringList messages = takeMessages();
        ASSERT_EQ(messages.size(), 1);
        // Only some text is required, as its wording is not what this test is about.
        EXPECT_FALSE(messages.constFirst().isEmpty());
        // The dialog may close only after a save that worked; here it stays, with both boxes as
        // typed, so the user can try again.
        EXPECT_EQ(frmMaint::loaded(), &dialog);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.txtProgram->text(), program);
        EXPECT_EQ(dialog.txtCaption->text(), QStringLiteral("Tool"));
        click(dialog.cmdCancel);
    });
    EXPECT_TRUE(frmMaint::bCancelled);
}

} // namespace
} // namespace quelvar::test
