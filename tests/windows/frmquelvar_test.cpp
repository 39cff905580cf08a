// The programs window, opened from the host's menu, with the add-program dialog driven while it
// runs modally.

#include "windowstest.h"

#include "support/isolation.h"
#include "support/patience.h"

#include "addin/listfollower.h"
#include "addin/quelvarclass.h"
#include "files/settings.h"
#include "store/programstore.h"
#include "windows/frmmaint.h"
#include "windows/frmquelvar.h"
#include "windows/frmstdaboutbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace quelvar::test {
namespace {

using windows::frmMaint;
using windows::frmQuelvar;

// Drives the programs window through the menu line that opens it and compares three views of the
// same programs: the store on disk, the rows of the list and the host's submenu. They change at
// different moments. A save or delete reaches the store at once, the rows follow when the window
// fills, refills or deletes, and the submenu waits for a rebuild, which Close does once the
// window's changed flag is set. Many tests therefore store a program behind the window's back and
// look where it turns up, which tells a refill or rebuild from none.
class WindowsProgramsWindow : public WindowsTest
{
protected:
    // Saves programs straight into the store, behind the window's back.
    static void storePrograms(const QStringList &captions)
    {
        // Every caption gets the same command line, so tests that compare whole store entries
        // expect /bin/true beside each caption stored this way.
        for (const QString &caption : captions)
            store::saveProgram({caption, QStringLiteral("/bin/true")});
    }

    // Needs connectHost first, since the Maintenance line is part of the submenu that the add-in
    // puts into the host. If the window is already loaded, the click shows that one again and the
    // same object comes back.
    frmQuelvar &openWindow()
    {
        clickMenuLine(maintenanceLine());
        frmQuelvar *window = frmQuelvar::loaded();
        if (!window) {
            // ADD_FAILURE records the failure and goes on. An ASSERT macro would return without a
            // value, which does not compile in a function that returns a reference, so something
            // still has to be handed back below.
            ADD_FAILURE() << "the Maintenance line opened no programs window";
            return frmQuelvar::instance();
        }
        return *window;
    }

    static QStringList rows(const frmQuelvar &window)
    {
        QStringList texts;
        for (int i = 0; i < window.lstPrograms->count(); ++i)
            texts.append(window.lstPrograms->item(i)->text());
        return texts;
    }

    // The match is exact, case and surrounding spaces included, so "Spaced" does not find "
    // Spaced  ". Making the item current also selects it, and the selection is what Delete works
    // on.
    static void select(frmQuelvar &window, const QString &caption)
    {
        const auto found = window.lstPrograms->findItems(caption, Qt::MatchExactly);
        // A fatal assertion leaves this function alone. The calling test goes on, with the
        // selection as it was.
        ASSERT_EQ(found.size(), 1) << qPrintable(caption);
        window.lstPrograms->setCurrentItem(found.constFirst());
    }

    // Clicks New and, while the dialog runs, does inDialog with it.
    static void addThroughDialog(frmQuelvar &window,
                                 const std::function<void(frmMaint &)> &inDialog)
    {
        // The click on New does not return until the dialog has closed, so the work on the dialog
        // has to be passed in. Each inDialog in these tests ends by clicking OK or Cancel; without
        // that the modal run would go on.
        withAddProgramDialog([&] { click(window.cmdNew); }, inDialog);
    }

    // The program lines of the submenu, sorted (the store gives them in an order of its own);
    // a row that shows the submenu malformed, if it is.
    QStringList menuPrograms() const
    {
        const QStringList rows = menuRows();
        const QString maintenance = QStringLiteral("<&Quelvar Maintenance...>");
        const QString about = QStringLiteral("<&About Quelvar...>");
        // One row for the submenu itself and two fixed lines at the end are not programs. With two
        // programs there are five rows, so n is 2: rows 1 and 2 are programs, row 3 is "1.3"
        // Maintenance and row 4 is "1.4" About.
        const qsizetype n = rows.size() - 3;
        // The test for a negative n has to come first. An empty menu gives n = -3, and
        // constFirst() and at() must not be called on a list without those rows.
        if (n < 0 || rows.constFirst() != QStringLiteral("1 Quelvar")
            || rows.at(n + 1) != QStringLiteral("1.%1 %2").arg(n + 1).arg(maintenance)
            || rows.at(n + 2) != QStringLiteral("1.%1 %2").arg(n + 2).arg(about))
            return {QStringLiteral("malformed: ") + rows.join(u'|')};
        QStringList programs;
        for (qsizetype i = 1; i <= n; ++i) {
            // The number and the space after it belong to the prefix, so "1.1 " does not match row
            // "1.10 ", and a caption that itself begins with spaces keeps them.
            const QString prefix = QStringLiteral("1.%1 ").arg(i);
            if (!rows.at(i).startsWith(prefix))
                return {QStringLiteral("malformed: ") + rows.join(u'|')};
            programs.append(rows.at(i).mid(prefix.size()));
        }
        // This sort goes by character code, unlike the window's: capitals come before small
        // letters and "&" before both. Expected lists compared with this result have to be written
        // in that order.
        programs.sort();
        return programs;
    }
};

// The captions are stored out of order and in mixed case, with one pair that differs in case
// alone, which must still give two rows.
TEST_F(WindowsProgramsWindow, MaintenanceLineShowsTheStoredCaptionsSortedWithoutRegardToCase)
{
    storePrograms({QStringLiteral("beta"),
                   QStringLiteral("Alpha"),
                   QStringLiteral("gamma"),
                   QStringLiteral("Delta"),
                   QStringLiteral("alpha")});
    connectHost();
    frmQuelvar &window = openWindow();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // A sort by character code would give Alpha, Delta, alpha, beta, gamma; "Delta" standing after
    // "beta" shows that case is disregarded.
    EXPECT_EQ(rows(window),
              (QStringList{QStringLiteral("Alpha"),
                           QStringLiteral("alpha"),
                           QStringLiteral("beta"),
                           QStringLiteral("Delta"),
                           QStringLiteral("gamma")}));
    // The first fill is no change, so a Close straight after opening has no reason to rebuild the
    // menu.
    EXPECT_FALSE(window.changed());
}

// The default locale for one test, restored afterwards.
class DefaultLocale
{
public:
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_previous); }
    // A copy would put the old locale back at its own end, possibly while the original is still
    // meant to hold.
    DefaultLocale(const DefaultLocale &) = delete;
    DefaultLocale &operator=(const DefaultLocale &) = delete;

private:
    // A default-constructed QLocale is a copy of the current default. Members are initialised
    // before the constructor's body runs, so this holds the old locale before setDefault replaces
    // it.
    QLocale m_previous;
};

// A line of the list that holds no program (here a command line with a NUL, written by hand) has
// no row; the message that names it comes once, from the fill that found it first, and a rebuild
// of the menu does not name it again.
TEST_F(WindowsProgramsWindow, ALineThatHoldsNoProgramHasNoRowAndIsNamedOnce)
{
    storePrograms({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    connectHost();
    // The line is added after connecting, so the menu built at that point has not met it and the
    // window's fill is the first to name it.
    QFile list(files::settingsFilePath(QStringLiteral("Quelvar")));
    ASSERT_TRUE(list.open(QIODevice::Append));
    // The length is given because a QByteArray made from a bare string would end at the NUL. The
    // 19 bytes are 13 for "Cut=/bin/true", one space, the NUL, " -x" and the newline.
    list.write(QByteArray("Cut=/bin/true \0 -x\n", 19));
    list.close();

    frmQuelvar &window = openWindow();
    const QStringList programs{QStringLiteral("Alpha"), QStringLiteral("Beta")};
    EXPECT_EQ(rows(window), programs);
    EXPECT_EQ(takeMessages(),
              QStringList{QStringLiteral("The program \"Cut\" in %1 is passed over. The command "
                                         "line holds a NUL character, which would cut off what "
                                         "follows it.")
                              .arg(list.fileName())});
    // Rebuilds the menu from the same list. The messages were taken just before, so a second
    // naming of the line would show up below as a new one.
    addIn->AddMenuItems();
    EXPECT_EQ(rows(window), programs);
    EXPECT_EQ(menuPrograms(), programs);
    EXPECT_EQ(takeMessages(), QStringList());
}

TEST_F(WindowsProgramsWindow, RowsSortByTheUsersCollation)
{
    // Has to stand before the window opens, because the rows are sorted as it fills. By character
    // code the order would be Ecran, Zebra, apple, Éditeur, écran, with the accented captions
    // after all the others.
    const DefaultLocale french(QLocale(QLocale::French, QLocale::France));
    storePrograms({QStringLiteral("Zebra"),
                   QStringLiteral("Éditeur"),
                   QStringLiteral("apple"),
                   QStringLiteral("Ecran"),
                   QStringLiteral("écran")});
    connectHost();
    frmQuelvar &window = openWindow();
    // Accents and case count only between captions that are otherwise equal; the collation
    // puts the lower case first.
    EXPECT_EQ(rows(window),
              (QStringList{QStringLiteral("apple"),
                           QStringLiteral("Ecran"),
                           QStringLiteral("écran"),
                           QStringLiteral("Éditeur"),
                           QStringLiteral("Zebra")}));
}

// With no settings file at all the store counts as empty, not as unreadable: the window loads and
// no message comes.
TEST_F(WindowsProgramsWindow, EmptyStoreGivesAnEmptyListAndDeleteDoesNothing)
{
    connectHost();
    frmQuelvar &window = openWindow();
    EXPECT_EQ(window.lstPrograms->count(), 0);
    click(window.cmdDelete);
    EXPECT_FALSE(window.changed());
    EXPECT_TRUE(takeMessages().isEmpty());
    // A program stored behind the window's back shows in the menu only after a rebuild.
    storePrograms({QStringLiteral("Behind")});
    click(window.cmdClose);
    EXPECT_FALSE(window.isVisible());
    // If Delete without a row had set the flag, Close would have rebuilt the menu and "Behind"
    // would be listed here.
    EXPECT_EQ(menuPrograms(), QStringList());
}

// Follows one added program through the three views: after OK it is in the store and in the rows,
// and after Close in the submenu as well.
TEST_F(WindowsProgramsWindow, AddThroughTheDialogRefillsAndCloseRebuildsTheMenu)
{
    storePrograms({QStringLiteral("Zed")});
    connectHost();
    frmQuelvar &window = openWindow();
    // OK refuses a command line whose program does not exist, so the test needs one that is really
    // there.
    const QString program = existingProgram();
    addThroughDialog(window, [&](frmMaint &dialog) {
        typeInto(dialog.txtProgram, program);
        typeInto(dialog.txtCaption, QStringLiteral("&Tool"));
        click(dialog.cmdOK);
    });
    // The ampersand is part of the caption and is shown as typed; it is neither dropped nor turned
    // into an underlined letter.
    EXPECT_EQ(rows(window), (QStringList{QStringLiteral("&Tool"), QStringLiteral("Zed")}));
    EXPECT_TRUE(window.changed());
    EXPECT_EQ(menuPrograms(), QStringList{QStringLiteral("Zed")}) << "not before Close";

    click(window.cmdClose);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(menuPrograms(), (QStringList{QStringLiteral("&Tool"), QStringLiteral("Zed")}));
    EXPECT_TRUE(takeMessages().isEmpty());
}

// What the add-in asks of the window when the list changed on disk.
TEST_F(WindowsProgramsWindow, RefillShowsTheListOnDiskAndKeepsTheSelectedCaption)
{
    storePrograms({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    connectHost();
    // The list passed here must have no effect. The window opened next reads the store for itself
    // and finds all three captions.
    frmQuelvar::refillIfLoaded({{QStringLiteral("A"), QStringLiteral("/bin/true")}});
    EXPECT_EQ(frmQuelvar::loaded(), nullptr) << "a window that is not loaded stays so";

    frmQuelvar &window = openWindow();
    select(window, QStringLiteral("B"));
    // Close hides the window but leaves it loaded, so the refills below reach a window nobody
    // sees.
    click(window.cmdClose);
    ASSERT_FALSE(window.isVisible());

    // Reads the selection and not the current item, because the two can differ and Delete goes by
    // the selection.
    const auto selected = [&window] {
        QStringList texts;
        for (const QListWidgetItem *item : window.lstPrograms->selectedItems())
            texts.append(item->text());
        return texts;
    };
    // One change made to the store, with the rows and the selected captions expected after the
    // refill that follows it.
    struct Step
    {
        const char *what;
        std::function<void()> change;
        QStringList rows;
        QStringList selected;
    };
    // The steps build on one another and have to stay in this order: A, B, C becomes A, a0, B,
    // then A, a0, then nothing. The second step shows that losing the selected caption does not
    // pass the selection on to a neighbour.
    const Step steps[] = {
        {"added and deleted around the selection, hidden",
         [] {
             store::saveProgram({QStringLiteral("a0"), QStringLiteral("/bin/true")});
             store::deleteProgram(QStringLiteral("C"));
         },
         {"A", "a0", "B"},
         {"B"}},
        {"the selected caption gone",
         [] { store::deleteProgram(QStringLiteral("B")); },
         {"A", "a0"},
         {}},
        {"every program gone",
         [] {
             store::deleteProgram(QStringLiteral("A"));
             store::deleteProgram(QStringLiteral("a0"));
         },
         {},
         {}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Once the last program is deleted the store gives no value, so the third step depends on
        // value_or to turn that into the empty list that clears the rows.
        frmQuelvar::refillIfLoaded(store::readAllPrograms().value_or(QList<store::ProgramEntry>()));
        EXPECT_EQ(rows(window), step.rows);
        EXPECT_EQ(selected(), step.selected);
    }
    EXPECT_FALSE(window.isVisible()) << "a refill shows no hidden window";
    EXPECT_TRUE(takeMessages().isEmpty());
}

// The menu and the hidden window share one read of a change on disk: a list that cannot be read
// is said once, not once for each.
TEST_F(WindowsProgramsWindow, AListThatCannotBeReadIsSaidOnceForTheMenuAndTheWindow)
{
    storePrograms({QStringLiteral("Kept")});
    connectHost();
    // From here on a change on disk is picked up without a call from the test, which is why the
    // checks below wait for its effect.
    addin::followTheList();
    frmQuelvar &window = openWindow();
    click(window.cmdClose);
    ASSERT_FALSE(window.isVisible());

    const QString file = files::settingsFilePath(QStringLiteral("Quelvar"));
    ASSERT_TRUE(QFile::remove(file));
    // A missing file would merely read as an empty list. A folder at the file's path makes the
    // read fail, which is the case wanted here.
    ASSERT_TRUE(QDir().mkpath(file));
    ASSERT_TRUE(QTest::qWaitFor([] { return !recordedMessages().isEmpty(); }, kPatienceMs));
    EXPECT_EQ(takeMessages().size(), 1);
    // After a failed read both views keep what they last showed; clearing them would look as if
    // every program had been deleted.
    EXPECT_EQ(rows(window), QStringList{QStringLiteral("Kept")});
    EXPECT_EQ(menuPrograms(), QStringList{QStringLiteral("Kept")});

    // The next change is read again, by both.
    ASSERT_TRUE(QDir(file).removeRecursively());
    storePrograms({QStringLiteral("Back")});
    // Waits for both views in one condition, as they need not change at the same instant. "Kept"
    // is gone for good, because its file was removed above.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return rows(window) == QStringList{QStringLiteral("Back")}
                   && menuPrograms() == QStringList{QStringLiteral("Back")};
        },
        kPatienceMs));
    EXPECT_TRUE(takeMessages().isEmpty());
}

// Cancel leaves all three views alone: no refill, no flag, and so no rebuild on Close.
TEST_F(WindowsProgramsWindow, CancelledDialogNeitherRefillsNorMarksAChange)
{
    storePrograms({QStringLiteral("One")});
    connectHost();
    frmQuelvar &window = openWindow();
    // Stored after the window has filled, as a marker: a refill would bring it into the rows and a
    // rebuild into the menu.
    storePrograms({QStringLiteral("Behind")});
    addThroughDialog(window, [](frmMaint &dialog) { click(dialog.cmdCancel); });
    EXPECT_EQ(rows(window), QStringList{QStringLiteral("One")});
    EXPECT_FALSE(window.changed());
    click(window.cmdClose);
    EXPECT_EQ(menuPrograms(), QStringList{QStringLiteral("One")});
}

// Deletes down to the last program, checking the rows, the store and the menu along the way.
TEST_F(WindowsProgramsWindow, DeleteRemovesTheRowAndTheEntryAndCloseRebuilds)
{
    storePrograms({QStringLiteral("Keep"), QStringLiteral("Drop")});
    connectHost();
    frmQuelvar &window = openWindow();
    select(window, QStringLiteral("Drop"));
    click(window.cmdDelete);
    EXPECT_EQ(rows(window), QStringList{QStringLiteral("Keep")});
    EXPECT_TRUE(window.changed());
    // No row is selected afterwards, nor current (which would draw as one): a second Delete
    // removes nothing.
    EXPECT_TRUE(window.lstPrograms->selectedItems().isEmpty());
    EXPECT_EQ(window.lstPrograms->currentItem(), nullptr);
    click(window.cmdDelete);
    EXPECT_EQ(rows(window), QStringList{QStringLiteral("Keep")});
    // The size is that of the store, so this shows that the second Delete left the entry on disk
    // alone as well as the row.
    EXPECT_EQ(store::readAllPrograms()->size(), 1);

    click(window.cmdClose);
    EXPECT_EQ(menuPrograms(), QStringList{QStringLiteral("Keep")});

    // The only program goes: the menu keeps its two fixed lines.
    clickMenuLine(maintenanceLine());
    select(window, QStringLiteral("Keep"));
    click(window.cmdDelete);
    EXPECT_EQ(window.lstPrograms->count(), 0);
    click(window.cmdClose);
    EXPECT_EQ(menuPrograms(), QStringList());
    // An emptied store gives no value at all, not an empty list. Code that reads it has to check
    // before using the result.
    EXPECT_FALSE(store::readAllPrograms().has_value());
    EXPECT_TRUE(takeMessages().isEmpty());
}

// Home, Up and PageUp leave the current row at A, so these three cases show that a row gets
// selected even when the key does not move the current one.
TEST_F(WindowsProgramsWindow, KeysSelectTheRowTheyMoveToEvenFromTheFirstRow)
{
    storePrograms({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    connectHost();
    frmQuelvar &window = openWindow();
    const struct
    {
        Qt::Key key;
        const char *name;
        QString selected;
    } cases[] = {
        {Qt::Key_Home, "Home", QStringLiteral("A")},
        {Qt::Key_Up, "Up", QStringLiteral("A")},
        {Qt::Key_PageUp, "PageUp", QStringLiteral("A")},
        {Qt::Key_Down, "Down", QStringLiteral("B")},
        {Qt::Key_End, "End", QStringLiteral("C")},
    };
    for (const auto &move : cases) {
        SCOPED_TRACE(move.name);
        // The first row is current, as when the list first takes the focus, and not selected.
        window.lstPrograms->clearSelection();
        // NoUpdate makes the row current without selecting it. A plain setCurrentRow would select
        // it, and the cases that stay on A would then pass without the key doing anything.
        window.lstPrograms->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        ASSERT_TRUE(window.lstPrograms->selectedItems().isEmpty());
        QTest::keyClick(window.lstPrograms, move.key);
        const QList<QListWidgetItem *> selected = window.lstPrograms->selectedItems();
        // Fatal, because constFirst() below must not be called on an empty list.
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.constFirst()->text(), move.selected);
        EXPECT_EQ(window.lstPrograms->currentItem(), selected.constFirst());
    }
    // Delete takes the row the keys selected.
    QTest::keyClick(window.lstPrograms, Qt::Key_Home);
    click(window.cmdDelete);
    EXPECT_EQ(rows(window), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
}

// The two captions differ in their outer spaces alone. If these were trimmed anywhere between the
// row and the store, the wrong entry could go, or none.
TEST_F(WindowsProgramsWindow, DeleteRemovesACaptionWithSpacesAroundIt)
{
    storePrograms({QStringLiteral("  Spaced  "), QStringLiteral("Spaced")});
    connectHost();
    frmQuelvar &window = openWindow();
    select(window, QStringLiteral("  Spaced  "));
    click(window.cmdDelete);
    ASSERT_TRUE(store::readAllPrograms().has_value());
    EXPECT_EQ(
        *store::readAllPrograms(),
        (QList<store::ProgramEntry>{{QStringLiteral("Spaced"), QStringLiteral("/bin/true")}}));
    click(window.cmdClose);
    EXPECT_EQ(menuPrograms(), QStringList{QStringLiteral("Spaced")});
}

// The changed flag outlives a Close: one deletion makes every later Close of this window rebuild
// the menu.
TEST_F(WindowsProgramsWindow, TheFlagStaysSetAndTheRowsStayAsLeft)
{
    storePrograms({QStringLiteral("A"), QStringLiteral("B")});
    connectHost();
    frmQuelvar &window = openWindow();
    select(window, QStringLiteral("A"));
    click(window.cmdDelete);
    click(window.cmdClose);
    EXPECT_EQ(menuPrograms(), QStringList{QStringLiteral("B")});

    // Reopened as it was left, without a refill; the flag is still set, so Close rebuilds again.
    storePrograms({QStringLiteral("C")});
    // The window was hidden and not unloaded, so the line shows the same object again, and "C"
    // does not appear in its rows.
    clickMenuLine(maintenanceLine());
    EXPECT_EQ(frmQuelvar::loaded(), &window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(rows(window), QStringList{QStringLiteral("B")});
    EXPECT_TRUE(window.changed());
    click(window.cmdClose);
    // The rebuild reads the store and not the rows, so the menu gains "C" although the window
    // never listed it.
    EXPECT_EQ(menuPrograms(), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
}

// Goes from 101 programs to 100 and then to 99, so both sides of the menu's limit of 99 are
// covered.
TEST_F(WindowsProgramsWindow, ALongListStillClosesAndItsMenuHoldsWhatFits)
{
    // Connected while the store is still empty; otherwise the first menu build would already meet
    // more programs than fit.
    connectHost();
    QStringList captions;
    // Three digits with leading zeros, "Program 000" to "Program 100", make the sorted order the
    // order of the numbers. Unpadded, "Program 10" would sort before "Program 2".
    for (int i = 0; i < 101; ++i)
        captions.append(QStringLiteral("Program %1").arg(i, 3, 10, QLatin1Char('0')));
    storePrograms(captions);
    frmQuelvar &window = openWindow();
    ASSERT_EQ(window.lstPrograms->count(), 101);

    // 100 programs: the first 99 get lines, the message says so, and Close closes.
    select(window, captions.at(0));
    click(window.cmdDelete);
    click(window.cmdClose);
    EXPECT_EQ(takeMessages(),
              QStringList{QString("Subscript out of range: the Quelvar menu has room for 99 "
                                  "programs and 100 are stored in \"%1\"; delete some in Quelvar "
                                  "Maintenance or in that file")
                              .arg(files::settingsFilePath("Quelvar"))});
    EXPECT_FALSE(window.isVisible());
    // "Program 000" was deleted, so the lines run from 001 to 099, and "Program 100", the last in
    // order, is the one left out.
    EXPECT_EQ(menuPrograms(), captions.mid(1, 99));

    // From the menu's Maintenance line: 99 fit, and the menu holds them all.
    clickMenuLine(maintenanceLine());
    ASSERT_TRUE(window.isVisible());
    select(window, captions.at(1));
    click(window.cmdDelete);
    click(window.cmdClose);
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_FALSE(window.isVisible());
    // With 000 and 001 deleted, 002 to 100 remain: 99 programs, so "Program 100" now has its line.
    EXPECT_EQ(menuPrograms(), captions.mid(2));
}

// The row and the flag may change only once the store has done its part; otherwise the window
// would hide a program that is still stored.
TEST_F(WindowsProgramsWindow, FailedDeleteIsShownAndTheRowStays)
{
    storePrograms({QStringLiteral("Stuck")});
    connectHost();
    frmQuelvar &window = openWindow();
    // The store's file cannot be replaced: a folder stands in its place.
    const QString file = QDir(configFolder()).filePath(QStringLiteral("Quelvar/settings.ini"));
    ASSERT_TRUE(QFile::remove(file));
    // The inner folder keeps the outer one from being empty, so neither a rename over it nor a
    // plain removal of an empty folder can clear the way for the store.
    ASSERT_TRUE(QDir().mkpath(file + QStringLiteral("/blocker")));
    select(window, QStringLiteral("Stuck"));
    click(window.cmdDelete);
    EXPECT_EQ(takeMessages().size(), 1);
    EXPECT_EQ(rows(window), QStringList{QStringLiteral("Stuck")});
    EXPECT_FALSE(window.changed());
    // The failed delete must not keep the window open: Close still hides it.
    click(window.cmdClose);
    EXPECT_FALSE(window.isVisible());
}

// A failed read gives one message and no window, and the failure is not remembered: the next click
// tries afresh.
TEST_F(WindowsProgramsWindow, StoreThatCannotBeReadLeavesTheWindowUnloaded)
{
    connectHost();
    const QString file = QDir(configFolder()).filePath(QStringLiteral("Quelvar/settings.ini"));
    ASSERT_TRUE(QDir().mkpath(file));
    // The line is clicked directly because openWindow would report the missing window as a test
    // failure, and here it is the expected result.
    clickMenuLine(maintenanceLine());
    EXPECT_EQ(takeMessages().size(), 1);
    EXPECT_EQ(frmQuelvar::loaded(), nullptr);

    // Once the store can be read, the next click loads the window.
    ASSERT_TRUE(QDir(file).removeRecursively());
    storePrograms({QStringLiteral("Back")});
    frmQuelvar &window = openWindow();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(rows(window), QStringList{QStringLiteral("Back")});
}

TEST_F(WindowsProgramsWindow, EnterEscAndTheCloseBoxCloseAsCloseDoes)
{
    storePrograms({QStringLiteral("Old")});
    connectHost();
    // One way of closing the window. Its name serves as the trace and also as the caption of the
    // program stored for that round.
    struct Way
    {
        const char *name;
        std::function<void(frmQuelvar &)> close;
    };
    const Way ways[] = {
        {"Enter",
         [](frmQuelvar &window) {
             // The key goes to the list, not to a button, so the window has to act on Enter while
             // the list is the widget that receives it.
             QTest::keyClick(window.lstPrograms, Qt::Key_Return);
         }},
        {"Esc",
         [](frmQuelvar &window) {
             QTest::keyClick(window.lstPrograms, Qt::Key_Escape);
         }},
        {"close box",
         [](frmQuelvar &window) {
             window.close();
         }},
    };
    frmQuelvar &window = openWindow();
    // A change: from now on every Close rebuilds, which shows a program stored meanwhile.
    select(window, QStringLiteral("Old"));
    // No Close follows here, so in the first round the window is still open and the menu click
    // finds it showing; later rounds bring it back from hiding.
    click(window.cmdDelete);
    QStringList expected;
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        clickMenuLine(maintenanceLine());
        const QString caption = QString::fromLatin1(way.name);
        storePrograms({caption});
        expected.append(caption);
        // Sorted by character code as menuPrograms sorts, so the last round expects Enter, Esc,
        // close box, with the small letter after the capitals.
        expected.sort();
        way.close(window);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(frmQuelvar::loaded(), &window) << "only hidden";
        EXPECT_EQ(menuPrograms(), expected);
    }
    EXPECT_TRUE(takeMessages().isEmpty());
}

TEST_F(WindowsProgramsWindow, MaintenanceLineBringsBackAMinimisedWindowAndItsDialog)
{
    connectHost();
    frmQuelvar &window = openWindow();
    // Adds the flag to the present state, so that any other state, such as maximised, is kept.
    window.setWindowState(window.windowState() | Qt::WindowMinimized);
    clickMenuLine(maintenanceLine());
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(window.isVisible());

    // The add-program dialog minimised over it comes back with it, on top and active.
    whileModal([&] { click(window.cmdNew); },
               [&] {
                   frmMaint *dialog = frmMaint::loaded();
                   ASSERT_NE(dialog, nullptr);
                   dialog->setWindowState(dialog->windowState() | Qt::WindowMinimized);
                   window.setWindowState(window.windowState() | Qt::WindowMinimized);
                   // This click happens while the dialog's modal run is still going on inside the
                   // click on New, so the menu line has to work then too.
                   clickMenuLine(maintenanceLine());
                   EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
                   EXPECT_FALSE(dialog->windowState() & Qt::WindowMinimized);
                   EXPECT_TRUE(dialog->isVisible());
                   EXPECT_EQ(QApplication::activeModalWidget(), dialog);
                   // Activation reaches the application through the window system's queue.
                   QCoreApplication::processEvents();
                   EXPECT_EQ(QApplication::activeWindow(), dialog);
                   // Ends the modal run; until then the click on New has not returned.
                   click(dialog->cmdCancel);
               });
    flushUnloadedWindows();
    EXPECT_TRUE(takeMessages().isEmpty());
}

// The hard case is a disconnect during a modal run, when the windows go while a click on one of
// them is still being handled.
TEST_F(WindowsProgramsWindow, DisconnectUnloadsAllThreeWindowsEvenWithTheDialogOpen)
{
    connectHost();
    clickMenuLine(aboutLine());
    frmQuelvar &window = openWindow();
    ASSERT_NE(windows::frmStdAboutBox::loaded(), nullptr);
    whileModal([&] { click(window.cmdNew); },
               [&] {
                   ASSERT_NE(frmMaint::loaded(), nullptr);
                   // Control later returns through the dialog's modal run and the click handler of
                   // a window that is already unloaded. The reference to that window is not used
                   // again after this call.
                   addIn->DisconnectAddIn(0);
                   EXPECT_EQ(frmQuelvar::loaded(), nullptr);
                   EXPECT_EQ(frmMaint::loaded(), nullptr);
                   EXPECT_EQ(windows::frmStdAboutBox::loaded(), nullptr);
               });
    flushUnloadedWindows();
    EXPECT_TRUE(menuRows().isEmpty());
    EXPECT_TRUE(takeMessages().isEmpty());
    // Looks at the application's real widgets as well, since loaded() giving null would not show a
    // window that had been let go of but was still on the screen.
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->isVisible()) << qPrintable(widget->objectName());
}

// Beyond the platform's window: each row's command line as its tool tip, the Delete key as the
// Delete button, and a double-click that opens the dialog with the row's program to change it.
TEST_F(WindowsProgramsWindow, RowsShowTheirCommandLineAndTheDeleteKeyDeletes)
{
    // Saved directly, since storePrograms gives every caption the same command line and the tool
    // tips could not then be told apart.
    store::saveProgram({QStringLiteral("Edit"), QStringLiteral("vi -R /etc/hosts")});
    store::saveProgram({QStringLiteral("Keep"), QStringLiteral("/bin/true")});
    connectHost();
    frmQuelvar &window = openWindow();
    EXPECT_EQ(window.lstPrograms->item(0)->toolTip(), QStringLiteral("vi -R /etc/hosts"));
    EXPECT_EQ(window.lstPrograms->item(1)->toolTip(), QStringLiteral("/bin/true"));

    select(window, QStringLiteral("Edit"));
    window.lstPrograms->setFocus();
    QTest::keyClick(window.lstPrograms, Qt::Key_Delete);
    EXPECT_EQ(rows(window), QStringList{QStringLiteral("Keep")});
    EXPECT_TRUE(window.changed());
    // Compares the optional result with a list, so a store that gives no value fails the check and
    // is not dereferenced.
    EXPECT_EQ(store::readAllPrograms(),
              (QList<store::ProgramEntry>{{QStringLiteral("Keep"), QStringLiteral("/bin/true")}}));
    // With no row selected, as the button: nothing.
    QTest::keyClick(window.lstPrograms, Qt::Key_Delete);
    EXPECT_EQ(rows(window), QStringList{QStringLiteral("Keep")});
    EXPECT_TRUE(takeMessages().isEmpty());
}

// Takes one window through a cancelled change, a new caption, an unchanged caption and a plain
// New, in that order; each part starts from what the one before left in the store.
TEST_F(WindowsProgramsWindow, ADoubleClickedRowIsChangedThroughTheDialogInOneSave)
{
    const QString program = existingProgram();
    store::saveProgram({QStringLiteral("Old"), program + " -x"});
    store::saveProgram({QStringLiteral("Zed"), QStringLiteral("/bin/true")});
    connectHost();
    frmQuelvar &window = openWindow();
    // visualItemRect gives viewport coordinates, so the events go to the viewport and not to the
    // list itself. The single click comes first because the view accepts a double-click on a row
    // it has already seen pressed.
    const auto doubleClick = [&](const QString &caption) {
        const auto found = window.lstPrograms->findItems(caption, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        const QPoint centre = window.lstPrograms->visualItemRect(found.constFirst()).center();
        QTest::mouseClick(window.lstPrograms->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(window.lstPrograms->viewport(), Qt::LeftButton, {}, centre);
    };

    // Cancelled: nothing changes.
    withAddProgramDialog([&] { doubleClick(QStringLiteral("Old")); },
                         [&](frmMaint &dialog) {
                             // The dialog starts with the row's whole command line, arguments
                             // included, and not just the program's path.
                             EXPECT_EQ(dialog.txtProgram->text(), program + " -x");
                             EXPECT_EQ(dialog.txtCaption->text(), QStringLiteral("Old"));
                             // Modal to the programs window alone, and standing over it.
                             EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
                             EXPECT_EQ(dialog.windowHandle()->transientParent(),
                                       window.windowHandle());
                             click(dialog.cmdCancel);
                         });
    EXPECT_FALSE(window.changed());
    EXPECT_EQ(store::readAllPrograms()->size(), 2);

    // A new caption and command line replace the old entry, which is gone.
    withAddProgramDialog([&] { doubleClick(QStringLiteral("Old")); },
                         [&](frmMaint &dialog) {
                             typeInto(dialog.txtProgram, program + " -y");
                             typeInto(dialog.txtCaption, QStringLiteral("&New"));
                             click(dialog.cmdOK);
                         });
    // The whole store is compared, so an "Old" entry left beside "&New" would fail here. The size
    // stays at two: a change, not an addition.
    EXPECT_EQ(store::readAllPrograms(),
              (QList<store::ProgramEntry>{{QStringLiteral("&New"), program + " -y"},
                                          {QStringLiteral("Zed"), QStringLiteral("/bin/true")}}));
    EXPECT_EQ(rows(window), (QStringList{QStringLiteral("&New"), QStringLiteral("Zed")}));
    EXPECT_TRUE(window.changed());

    // The same caption: only its command changes. The checks hold as for New.
    withAddProgramDialog([&] { doubleClick(QStringLiteral("Zed")); },
                         [&](frmMaint &dialog) {
                             typeInto(dialog.txtProgram, QStringLiteral("/no/such/program"));
                             typeInto(dialog.txtCaption, QStringLiteral("Zed"));
                             click(dialog.cmdOK);
                             // The refused OK leaves the dialog open, so the same run can correct
                             // the program and click OK again.
                             EXPECT_EQ(takeMessages(),
                                       QStringList{QStringLiteral("Program does not exist")});
                             typeInto(dialog.txtProgram, program);
                             typeInto(dialog.txtCaption, QStringLiteral("Zed"));
                             click(dialog.cmdOK);
                         });
    // Saving under its own caption replaces the entry: "Zed" is not refused as already taken and
    // is not stored twice.
    EXPECT_EQ(store::readAllPrograms(),
              (QList<store::ProgramEntry>{{QStringLiteral("&New"), program + " -y"},
                                          {QStringLiteral("Zed"), program}}));

    // New still opens an empty dialog.
    addThroughDialog(window, [&](frmMaint &dialog) {
        // The dialog was last used for "Zed", so empty fields show that neither that program nor
        // its caption is carried over into New.
        EXPECT_EQ(dialog.txtProgram->text(), QString());
        EXPECT_EQ(dialog.txtCaption->text(), QString());
        EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog.windowHandle()->transientParent(), window.windowHandle());
        click(dialog.cmdCancel);
    });
    EXPECT_TRUE(takeMessages().isEmpty());
}

} // namespace
} // namespace quelvar::test
