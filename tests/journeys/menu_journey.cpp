// The Quelvar submenu as the list on disk changes under it, open or closed, and with more
// programs than it has room for.

#include "journey.h"

#include "support/hostsession.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace quelvar::journeys {

class MenuJourney : public Journey
{
protected:
    // quelvar run in a terminal beside the host, as a user manages the list there.
    static int inTerminal(const QStringList &arguments)
    {
        QProcess quelvar;
        quelvar.start(test::builtProgram(QStringLiteral("quelvar")), arguments);
        if (!quelvar.waitForFinished(kWaitMs))
            return -1;
        return quelvar.exitStatus() == QProcess::NormalExit ? quelvar.exitCode() : -1;
    }

    // Programs "Program 000" to count - 1, each starting the recorder; gives its path.
    QString storeNumberedPrograms(int count)
    {
        const QString program = recorderAt(QStringLiteral("bin/tool"));
        QList<QPair<QString, QString>> programs;
        for (int i = 0; i < count; ++i)
            programs.append({QStringLiteral("Program %1").arg(i, 3, 10, QChar(u'0')), program});
        storePrograms(programs);
        return program;
    }
};

TEST_F(MenuJourney, ATerminalsChangesShowInTheMenuAndTheProgramsWindow)
{
    const QString program = recorderAt(QStringLiteral("bin/tool"));
    storePrograms({{QStringLiteral("Apple"), program}});
    ASSERT_NO_FATAL_FAILURE(startHost());
    ASSERT_EQ(waitForQuelvarSubmenu(), 3);

    // Opened once and closed: the window is hidden, not gone.
    std::optional<WindowId> window = openFromQuelvarMenu(QStringLiteral("q"), kProgramsTitle);
    ASSERT_TRUE(window);
    key(QStringLiteral("Escape"));
    ASSERT_TRUE(waitForNoWindow(kProgramsTitle));

    ASSERT_EQ(inTerminal({QStringLiteral("--add"), QStringLiteral("Banana"), program}), 0);
    EXPECT_EQ(waitForQuelvarSubmenu(4), 4) << "the added program has no line";

    window = openFromQuelvarMenu(QStringLiteral("q"), kProgramsTitle);
    ASSERT_TRUE(window);
    EXPECT_EQ(listRows(*window), (QStringList{QStringLiteral("Apple"), QStringLiteral("Banana")}))
        << "the hidden window was not refilled";

    // While the window is up, the list changes under it.
    ASSERT_EQ(inTerminal({QStringLiteral("--delete"), QStringLiteral("Apple")}), 0);
    QStringList rows;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (rows = listRows(*window)) == QStringList{QStringLiteral("Banana")}; },
        kWaitMs))
        << rows.join(u'|').toStdString();
    key(QStringLiteral("Escape"));
    ASSERT_TRUE(waitForNoWindow(kProgramsTitle));
    EXPECT_EQ(waitForQuelvarSubmenu(3), 3) << "the deleted program kept its line";
    EXPECT_TRUE(visibleWindows(kMessageTitle).isEmpty());

    // A list that cannot be read (a folder in its place), with the window hidden: the menu and
    // the window read it once, and say so once.
    const QString list = test::configFolder() + QStringLiteral("/Quelvar/settings.ini");
    ASSERT_TRUE(QFile::remove(list));
    ASSERT_TRUE(QDir().mkpath(list));
    const std::optional<WindowId> box = waitForWindow(kMessageTitle);
    ASSERT_TRUE(box) << "nothing said of the list that cannot be read";
    EXPECT_TRUE(messageText(*box).contains(list)) << messageText(*box).toStdString();
    dismissMessage(*box);
    // The next change is followed, with no second box first.
    ASSERT_TRUE(QDir(list).removeRecursively());
    ASSERT_EQ(inTerminal({QStringLiteral("--add"), QStringLiteral("Cherry"), program}), 0);
    EXPECT_EQ(waitForQuelvarSubmenu(3), 3) << "the list made again has no line";
    EXPECT_TRUE(visibleWindows(kMessageTitle).isEmpty()) << "the same error said twice";
}

TEST_F(MenuJourney, ALongListKeepsMaintenanceAndAboutAndOkSaysWhatWillNotFit)
{
    const QString program = storeNumberedPrograms(120);

    ASSERT_NO_FATAL_FAILURE(startHost(true, AtLoad::MessageShown));
    std::optional<WindowId> box = waitForWindow(kMessageTitle);
    ASSERT_TRUE(box) << "no message at load";
    EXPECT_TRUE(messageText(*box).contains(QStringLiteral("room for 99 programs and 120")))
        << messageText(*box).toStdString();
    dismissMessage(*box);

    const std::optional<WindowId> window = openFromQuelvarMenu(QStringLiteral("q"), kProgramsTitle);
    ASSERT_TRUE(window) << "no Maintenance line";
    key(QStringLiteral("alt+n"));
    const std::optional<WindowId> dialog = waitForWindow(kDialogTitle);
    ASSERT_TRUE(dialog);
    activate(*dialog);
    click(*dialog, kTxtProgram);
    type(program);
    click(*dialog, kTxtCaption);
    keys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
    type(QStringLiteral("Zebra"));
    key(QStringLiteral("alt+o"));

    box = waitForWindow(kMessageTitle);
    ASSERT_TRUE(box) << "OK said nothing of a program that will not fit";
    EXPECT_TRUE(messageText(*box).startsWith(QStringLiteral("\"Zebra\" is saved")))
        << messageText(*box).toStdString();
    dismissMessage(*box);
    EXPECT_TRUE(waitForNoWindow(kDialogTitle));
    EXPECT_EQ(storedPrograms().value(QStringLiteral("Zebra")), program);

    // The connection has said what does not fit: the rebuilds after the save and after changes
    // made in a terminal, each first in the list, say nothing.
    for (const QString &caption : {QStringLiteral("Aardvark 3"),
                                   QStringLiteral("Aardvark 2"),
                                   QStringLiteral("Aardvark 1")}) {
        SCOPED_TRACE(caption.toStdString());
        ASSERT_EQ(inTerminal({QStringLiteral("--add"), caption, program}), 0);
        std::optional<QString> first;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                activate(*window);
                click(*window, kLstPrograms);
                key(QStringLiteral("Home"));
                return (first = copiedText({QStringLiteral("ctrl+c")})) == caption;
            },
            kWaitMs))
            << "the window was not refilled: " << first.value_or(QString()).toStdString() << ", "
            << visibleTitles().join(u'|').toStdString();
        EXPECT_TRUE(visibleWindows(kMessageTitle).isEmpty()) << "a rebuild said it again";
    }

    // Close rebuilds after the window's own save, without a word either.
    activate(*window);
    key(QStringLiteral("Escape"));
    ASSERT_TRUE(waitForNoWindow(kProgramsTitle));
    EXPECT_TRUE(openFromQuelvarMenu(QStringLiteral("a"), kAboutTitle)) << "no About line";
    key(QStringLiteral("Return"));
    EXPECT_TRUE(waitForNoWindow(kAboutTitle));
    EXPECT_TRUE(visibleWindows(kMessageTitle).isEmpty());
}

// The user keeps the submenu open while a terminal changes the list again and again: each rebuild
// takes every line away and adds them again, one call a line, and the open submenu shows the old
// lines or the new ones, whole, never a part of them.
TEST_F(MenuJourney, AnOpenSubmenuIsNeverSeenHalfRebuilt)
{
    const QString program = storeNumberedPrograms(25);
    ASSERT_NO_FATAL_FAILURE(startHost());
    ASSERT_EQ(waitForQuelvarSubmenu(), 27);

    ASSERT_TRUE(openAddInsMenu());
    keys({QStringLiteral("Down"), QStringLiteral("Right")});
    QList<std::pair<WindowId, QRect>> popups;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (popups = openPopupMenuWindows(m_hostWindow)).size() == 2; }, kWaitMs));
    const WindowId submenu = popups.last().first;
    const int withoutAdded = popups.last().second.height();

    // One program more and one less in turn; the submenu looked at as often as X tells it.
    const QString added = QStringLiteral("Program 100");
    std::optional<int> withAdded;
    QList<int> seen;
    for (int round = 0; round < 12; ++round) {
        const bool adding = round % 2 == 0;
        ASSERT_EQ(adding ? inTerminal({QStringLiteral("--add"), added, program})
                         : inTerminal({QStringLiteral("--delete"), added}),
                  0);
        const int was = adding ? withoutAdded : withAdded.value_or(-1);
        int height = was;
        (void)QTest::qWaitFor(
            [&] {
                height = geometry(submenu).height();
                seen.append(height);
                return height != was;
            },
            kWaitMs);
        if (adding && !withAdded)
            withAdded = height;
        ASSERT_NE(height, was) << "the submenu did not show the change";
    }
    ASSERT_TRUE(withAdded);
    for (const int height : seen) {
        if (height != withoutAdded && height != *withAdded) {
            keepScreen(QStringLiteral("half-built"));
            FAIL() << "the open submenu was " << height << " pixels high, neither " << withoutAdded
                   << " (old lines) nor " << *withAdded << " (new lines)";
        }
    }
    EXPECT_EQ(openPopupMenus(m_hostWindow).size(), 2) << "the submenu closed under the user";
    closeMenus();
    EXPECT_TRUE(visibleWindows(kMessageTitle).isEmpty());
}

} // namespace quelvar::journeys
