// Processes that end under the others' feet: the host killed (its add-in must follow it), the
// add-in killed in the middle of a rebuild (the host must take its lines away and go on), and a
// program line whose program is gone (the click's error must name it).

#include "faultfixture.h"

#include "support/isolation.h"
#include "support/patience.h"
#include "support/processes.h"
#include "support/qtprinters.h"
#include "support/recorder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace quelvar::test {
namespace {

class FaultHostKilled : public HostSessionTest
{
};

TEST_F(FaultHostKilled, TheAddInExitsAndLeavesNoProcessBehind)
{
    const struct
    {
        const char *name;
        const char *before; // a command that leaves the add-in in that state
    } states[] = {
        {"idle", nullptr},
        {"programs window open", "click 2.1"},
        {"about box open", "click 2.2"},
    };
    for (const auto &state : states) {
        SCOPED_TRACE(state.name);
        startHost();
        ASSERT_EQ(host->send(kLoad), kLoaded);
        if (state.before) {
            ASSERT_EQ(host->send(QLatin1String(state.before)),
                      QStringLiteral("clicked ") + QLatin1String(state.before).mid(6));
        }
        const qint64 addIn = host->pid();
        ASSERT_GT(addIn, 0);
        // Everything the host's session runs: the add-in and whatever it started itself.
        const QList<qint64> below = descendantsOf(host->processId());
        ASSERT_TRUE(below.contains(addIn));

        host->killHost();

        for (const qint64 pid : below) {
            EXPECT_TRUE(waitForProcessEnd(pid, kPatienceMs))
                << "process " << pid << " still runs " << kPatienceMs << " ms after its host died";
        }
        // Nothing else came here as an orphan and stayed.
        EXPECT_EQ(runningOrphans(), QList<qint64>());
        host.reset();
    }
}

// Watches a file for being opened: the add-in opens the store at the start of a menu build.
class OpenWatch
{
public:
    explicit OpenWatch(const QString &path)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            m_watch = inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN);
    }
    ~OpenWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;

    bool isValid() const { return m_fd >= 0 && m_watch >= 0; }

    // Waits up to timeoutMs for the file to be opened.
    bool waitForOpen(int timeoutMs)
    {
        pollfd watched{m_fd, POLLIN, 0};
        if (::poll(&watched, 1, timeoutMs) <= 0)
            return false;
        char events[4096];
        return ::read(m_fd, events, sizeof events) > 0;
    }

private:
    int m_fd = -1;
    int m_watch = -1;
};

class FaultAddInKilled : public HostSessionTest
{
protected:
    void SetUp() override
    {
        HostSessionTest::SetUp();
        // A full submenu: 99 program lines and the two fixed ones, each a few calls to build.
        for (int i = 1; i <= 99; ++i)
            store::saveProgram({caption(i), QStringLiteral("/bin/true")});
    }
    static QString caption(int i)
    {
        return QStringLiteral("Program %1").arg(i, 2, 10, QChar(u'0'));
    }
    static QStringList captions()
    {
        QStringList list;
        for (int i = 1; i <= 99; ++i)
            list.append(caption(i));
        return list;
    }

    // After the add-in was killed: its lines are gone, the host said so once, and it loads anew.
    void expectCleanedUpAndReloadable()
    {
        ASSERT_TRUE(host->waitForMessage());
        EXPECT_EQ(host->menu(), QStringList{kManagerRow});
        const QStringList messages = host->takeMessages();
        ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
        EXPECT_TRUE(messages.constFirst().contains(QLatin1String(kQuelvarDescription)))
            << messages.constFirst();
        EXPECT_TRUE(host->send(callCommand("AddMenuItems")).startsWith(QStringLiteral("error: ")));

        EXPECT_EQ(host->send(kLoad), kLoaded);
        EXPECT_EQ(host->menu(), menuWithPrograms(captions()));
        EXPECT_EQ(host->takeMessages(), QStringList());
        EXPECT_EQ(host->send(kUnload), kUnloaded);
        EXPECT_EQ(host->closeAndWait(), 0);
    }
};

TEST_F(FaultAddInKilled, BetweenRemoveMenuItemsAndAddMenuItems)
{
    startHost();
    ASSERT_EQ(host->send(kLoad), kLoaded);
    ASSERT_EQ(host->menu(), menuWithPrograms(captions()));
    const qint64 addIn = host->pid();
    ASSERT_GT(addIn, 0);

    ASSERT_EQ(host->send(callCommand("RemoveMenuItems")), QStringLiteral("called RemoveMenuItems"));
    ASSERT_EQ(::kill(pid_t(addIn), SIGKILL), 0);

    expectCleanedUpAndReloadable();
}

TEST_F(FaultAddInKilled, InTheMiddleOfAddMenuItems)
{
    startHost();
    // The kill goes out as soon as the build opens the store; the two hundred or so calls into
    // the host that follow take far longer. Should the build still win the race on a busy
    // machine, the round is tried again with a new add-in.
    QString answer;
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(host->send(kLoad), kLoaded);
        const qint64 addIn = host->pid();
        ASSERT_GT(addIn, 0);
        ASSERT_EQ(host->send(callCommand("RemoveMenuItems")),
                  QStringLiteral("called RemoveMenuItems"));
        // A changed file, so that the add-in reads it again instead of using what it parsed.
        store::saveProgram({caption(1), QStringLiteral("/bin/true --round=%1").arg(round)});
        OpenWatch watch(storeFile());
        ASSERT_TRUE(watch.isValid());

        host->sendOnly(callCommand("AddMenuItems"));
        ASSERT_TRUE(watch.waitForOpen(kPatienceMs)) << "the build did not read the store";
        ASSERT_EQ(::kill(pid_t(addIn), SIGKILL), 0);
        answer = host->readLine();
        if (answer != QStringLiteral("called AddMenuItems"))
            break;
        ASSERT_TRUE(host->waitForMessage());
        host->takeMessages();
    }
    // The call was never answered: it failed with the link.
    EXPECT_TRUE(answer.startsWith(QStringLiteral("error: "))) << answer;

    expectCleanedUpAndReloadable();
}

// The host's end of the link and the add-in's death race each other in the host: each death
// has to leave the host running, with its menu cleaned up, however the race went.
class FaultAddInDeaths : public HostSessionTest
{
};

TEST_F(FaultAddInDeaths, TheHostSurvivesAHundredInARow)
{
    startHost();
    for (int round = 1; round <= 100; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(host->send(kLoad), kLoaded);
        const qint64 addIn = host->pid();
        ASSERT_GT(addIn, 0);
        ASSERT_EQ(::kill(pid_t(addIn), SIGKILL), 0);
        ASSERT_TRUE(host->waitForMessage());
        ASSERT_EQ(host->menu(), QStringList{kManagerRow});
        ASSERT_EQ(host->takeMessages().size(), 1);
    }
    EXPECT_EQ(host->closeAndWait(), 0);
}

class FaultDeletedProgram : public HostSessionTest
{
};

TEST_F(FaultDeletedProgram, TheClickErrorReachesTheHostNamingTheProgram)
{
    const QString program = QDir(scratchFolder()).filePath(QStringLiteral("tools/recorder-copy"));
    ASSERT_FALSE(copyRecorderTo(program).isEmpty());
    const struct
    {
        const char *caption;
        QString command;
    } lines[] = {
        {"Bare", program},
        {"With arguments", program + QStringLiteral(" --one \"two three\"")},
    };
    for (const auto &line : lines)
        store::saveProgram({QLatin1String(line.caption), line.command});

    const QString record = armRecorder();
    startHost();
    ASSERT_EQ(host->send(kLoad), kLoaded);
    ASSERT_EQ(host->menu(),
              menuWithPrograms({QStringLiteral("Bare"), QStringLiteral("With arguments")}));
    ASSERT_TRUE(QFile::remove(program));

    for (const QString &position : {QStringLiteral("2.1"), QStringLiteral("2.2")}) {
        SCOPED_TRACE(position.toStdString());
        const QString answer = host->send(QStringLiteral("click ") + position);
        EXPECT_TRUE(answer.startsWith(QStringLiteral("error: "))) << answer;
        EXPECT_TRUE(answer.contains(program)) << answer;
    }
    EXPECT_FALSE(QFile::exists(record));

    // The session goes on, and the line works again once the program is back.
    EXPECT_EQ(host->send(QStringLiteral("click 2.4")), QStringLiteral("clicked 2.4"));
    ASSERT_FALSE(copyRecorderTo(program).isEmpty());
    EXPECT_EQ(host->send(QStringLiteral("click 2.1")), QStringLiteral("clicked 2.1"));
    EXPECT_TRUE(waitForRecord(record).has_value());
    EXPECT_EQ(host->takeMessages(), QStringList());
}

} // namespace
} // namespace quelvar::test
