// An add-in's life as a user of the host sees it: one that hangs, one that dies while the Add-In
// Manager is open, one that fails to load from it, and an error box at start-up.

#include "journey.h"

#include "support/hostsession.h"
#include "support/processes.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <csignal>
#include <string_view>

namespace quelvar::journeys {

namespace {

const QString kNotAnswering = QStringLiteral("The add-in \"%1\" did not answer within 5 seconds")
                                  .arg(QLatin1String(test::kQuelvarDescription));

QPoint centre(const QRect &rect)
{
    return rect.topLeft() + QPoint(rect.width() / 2, rect.height() / 2);
}

// How far the box's centre is from the host window's, in pixels either way.
int offCentre(const WindowId &box, const WindowId &host)
{
    return (centre(geometry(box)) - centre(geometry(host))).manhattanLength();
}

} // namespace

class HostLifeJourney : public Journey
{
protected:
    // The one Quelvar process, stopped as a hung process is.
    qint64 stopQuelvar()
    {
        const QList<qint64> processes = addInProcesses();
        if (processes.size() != 1)
            return 0;
        return ::kill(pid_t(processes.first()), SIGSTOP) == 0 ? processes.first() : 0;
    }

    // Opens the Add-In Manager, toggles the current row (Quelvar's, the only one) and says OK.
    void toggleQuelvarInTheManager()
    {
        ASSERT_TRUE(openAddInManager()) << "the Add-In Manager did not open";
        keys({QStringLiteral("space"), QStringLiteral("Return")});
        ASSERT_TRUE(waitForNoWindow(kManagerTitle)) << "OK did not close the Add-In Manager";
    }

    // The host's box that comes now: its text, after it is dismissed.
    QString hostMessage()
    {
        const std::optional<WindowId> box = waitForHostMessage();
        if (!box)
            return QStringLiteral("<no box of the host's>");
        const QString text = messageText(*box);
        dismissHostMessage(*box);
        return text;
    }
};

// File > Exit with the add-in stopped: after a bounded wait the host says which add-in did not
// answer, and closes.
TEST_F(HostLifeJourney, AHungAddInIsGivenUpWithAMessageAndTheHostStillCloses)
{
    m_addInsEndedByHost = true;
    ASSERT_NO_FATAL_FAILURE(startHost());
    const qint64 stopped = stopQuelvar();
    ASSERT_GT(stopped, 0);

    activate(m_hostWindow);
    key(QStringLiteral("alt+f"));
    (void)QTest::qWaitFor([&] { return openPopupMenus(m_hostWindow).size() == 1; }, kWaitMs);
    key(QStringLiteral("x"));

    EXPECT_TRUE(hostMessage().startsWith(kNotAnswering));
    EXPECT_TRUE(waitForHostEnd()) << "the host did not close";
    // What the host ended was the wrapper around it: let it see its link gone and end.
    ::kill(pid_t(stopped), SIGCONT);
}

// Clicks on a stopped add-in's lines wait for it; when it is given up, the host says so in one
// box, and no click that waited adds one of its own.
TEST_F(HostLifeJourney, ClicksWaitingOnAHungAddInEndInTheOneBoxThatItDidNotAnswer)
{
    m_addInsEndedByHost = true;
    ASSERT_NO_FATAL_FAILURE(startHost());
    const qint64 stopped = stopQuelvar();
    ASSERT_GT(stopped, 0);

    // Two clicks within the five seconds the host waits for an answer.
    for (const char *accessKey : {"a", "m"}) {
        activate(m_hostWindow);
        ASSERT_NO_FATAL_FAILURE(chooseFromQuelvarMenu(QLatin1String(accessKey)));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return openPopupMenus(m_hostWindow).isEmpty(); }, kWaitMs));
    }

    const std::optional<WindowId> box = waitForHostMessage();
    ASSERT_TRUE(box) << "no box of the host's came";
    // Boxes that came with it would be up by now: they are shown in the same turn.
    QTest::qWait(1000);
    QList<WindowId> boxes = visibleWindows(m_hostTexts.title);
    boxes.removeAll(m_hostWindow);
    EXPECT_EQ(boxes.size(), 1);
    for (const WindowId &shown : std::as_const(boxes)) {
        EXPECT_TRUE(messageText(shown).startsWith(kNotAnswering)) << messageText(shown);
        dismissHostMessage(shown);
    }
    EXPECT_EQ(addInsMenuLines(), 1) << "the given-up add-in's submenu stayed";
    ::kill(pid_t(stopped), SIGCONT);
    EXPECT_TRUE(test::waitForProcessEnd(stopped, kWaitMs));
}

// Unchecking a stopped add-in in the Manager gives it up: its submenu goes at once with the
// message, and checking it again loads it once, in a process of its own.
TEST_F(HostLifeJourney, AHungAddInUncheckedInTheManagerLosesItsSubmenuAndLoadsAgainOnce)
{
    ASSERT_NO_FATAL_FAILURE(startHost());
    const qint64 stopped = stopQuelvar();
    ASSERT_GT(stopped, 0);

    ASSERT_NO_FATAL_FAILURE(toggleQuelvarInTheManager());
    EXPECT_TRUE(hostMessage().startsWith(kNotAnswering));
    EXPECT_EQ(addInsMenuLines(), 1) << "the given-up add-in's submenu stayed";
    EXPECT_EQ(hostIniValue(), QStringLiteral("0"));
    ::kill(pid_t(stopped), SIGCONT);
    EXPECT_TRUE(test::waitForProcessEnd(stopped, kWaitMs));

    ASSERT_NO_FATAL_FAILURE(toggleQuelvarInTheManager());
    EXPECT_EQ(waitForQuelvarSubmenu(2), 2);
    EXPECT_EQ(addInsMenuLines(), 2) << "one Quelvar submenu";
    EXPECT_EQ(addInProcesses().size(), 1);
    EXPECT_EQ(hostIniValue(), QStringLiteral("1"));
}

// The add-in dies while the Manager is open: its row is unchecked at once, so OK does not start
// it again.
TEST_F(HostLifeJourney, AnAddInThatDiesWhileTheManagerIsOpenIsShownUncheckedThere)
{
    ASSERT_NO_FATAL_FAILURE(startHost());
    const QList<qint64> processes = addInProcesses();
    ASSERT_EQ(processes.size(), 1);
    const std::optional<WindowId> manager = openAddInManager();
    ASSERT_TRUE(manager);

    // The process the host started is the wrapper around Quelvar.
    const qint64 started = test::parentOf(processes.first());
    ASSERT_GT(started, 0);
    ASSERT_EQ(::kill(pid_t(started), SIGKILL), 0);
    EXPECT_TRUE(hostMessage().contains(QStringLiteral("has ended unexpectedly")));
    activate(*manager);
    key(QStringLiteral("Return"));
    ASSERT_TRUE(waitForNoWindow(kManagerTitle));

    EXPECT_TRUE(QTest::qWaitFor([&] { return addInsMenuLines() == 1; }, kWaitMs));
    EXPECT_TRUE(addInProcesses().isEmpty()) << "OK started the dead add-in again";
    EXPECT_EQ(hostIniValue(), QStringLiteral("0"));

    // Loaded once more from the Manager, so that the journey ends with an add-in that ran whole.
    ASSERT_NO_FATAL_FAILURE(toggleQuelvarInTheManager());
    EXPECT_EQ(waitForQuelvarSubmenu(2), 2);
}

// A load from the Manager that fails shows why and leaves "VB.INI" as it was.
TEST_F(HostLifeJourney, AFailedLoadFromTheManagerLeavesTheAddInUncheckedAndVbIniAsItWas)
{
    QFile record(QDir(qEnvironmentVariable("XDG_DATA_HOME"))
                     .filePath(QStringLiteral("quelvar/classes/Quelvar.QuelvarClass.ini")));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly)) << record.fileName().toStdString();
    const QByteArray registered = record.readAll();
    record.close();
    ASSERT_TRUE(record.remove());
    ASSERT_NO_FATAL_FAILURE(startHost(false));

    ASSERT_NO_FATAL_FAILURE(toggleQuelvarInTheManager());
    EXPECT_TRUE(hostMessage().contains(QStringLiteral("Quelvar.QuelvarClass")));
    EXPECT_EQ(hostIniValue(), QStringLiteral("0"));
    EXPECT_EQ(addInsMenuLines(), 1);

    // Registered again, it loads, and the choice is written.
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write(registered);
    record.close();
    ASSERT_NO_FATAL_FAILURE(toggleQuelvarInTheManager());
    EXPECT_EQ(waitForQuelvarSubmenu(2), 2);
    EXPECT_EQ(hostIniValue(), QStringLiteral("1"));
}

// Every error box at start-up is centred on the host's window, the first one too, which comes
// before the window manager has placed the window.
TEST_F(HostLifeJourney, StartUpErrorBoxesAreCentredOnTheHostWindow)
{
    QFile hostIni(QDir(test::windowsFolder()).filePath(QStringLiteral("VB.INI")));
    ASSERT_TRUE(hostIni.open(QIODevice::WriteOnly));
    hostIni.write("[Add-Ins32]\nFirst.Gone=1\nSecond.Gone=1\nQuelvar.QuelvarClass=1\n");
    hostIni.close();
    ASSERT_NO_FATAL_FAILURE(startHost(false, AtLoad::HostMessageShown));

    for (const char *gone : {"First.Gone", "Second.Gone"}) {
        SCOPED_TRACE(gone);
        const std::optional<WindowId> box = waitForHostMessage();
        ASSERT_TRUE(box);
        // Within the few pixels by which Qt's guess of the box's frame may be off.
        EXPECT_LE(offCentre(*box, m_hostWindow), 24)
            << "box at " << geometry(*box).topLeft().x() << "," << geometry(*box).topLeft().y()
            << ", host window at " << geometry(m_hostWindow).topLeft().x() << ","
            << geometry(m_hostWindow).topLeft().y();
        // The boxes come in the file's order; the first one read is enough to know which is
        // which (reading a second box's text right after the first waits long for the
        // selection).
        if (gone == std::string_view("First.Gone")) {
            EXPECT_TRUE(messageText(*box).contains(QLatin1String(gone)));
        }
        dismissHostMessage(*box);
    }
    EXPECT_EQ(waitForQuelvarSubmenu(2), 2);
}

} // namespace quelvar::journeys
