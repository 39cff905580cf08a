// BM_Launch: a click on a program line (LaunchItemClass::AfterClick) until the helper has started.
// BM_SpawnFloor: a bare posix_spawn of the same helper, the same wait.
// BM_ClickToStart: the whole way of a user's click: the host model's clickLine on the line the
// real build/quelvar added to the host's menu, over the link to AfterClick in the add-in's
// process, until the helper has started. floor_ms is a bare spawn in the same iterations, so that
// a shared machine's load falls on both alike; ratio = click / floor.
// The helper opens the FIFO named by its argument and writes its process id; every benchmark waits
// for that. Collecting the ended helper (the event loop for the click, waitpid for the floor) and
// the click's answer are left out of the timings. All measure real time: the work is mostly in
// other processes.

#include "support/isolation.h"
#include "support/waitforcompletion.h"

#include "addin/launchitemclass.h"
#include "addin/registration.h"
#include "automation/addinconnection.h"
#include "automation/classregistry.h"
#include "hostmodel/hostmodel.h"
#include "platform/error.h"
#include "store/programstore.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace quelvar;

namespace {

const char kHelper[] = QUELVAR_BENCH_STARTED;

// A FIFO the parent keeps open at both ends (close-on-exec), so that the helper's open never
// blocks and the read end never reports a hang-up between rounds.
class StartedSignal
{
public:
    explicit StartedSignal(const QString &folder)
        : m_path(QFile::encodeName(QDir(folder).filePath(QStringLiteral("started"))))
    {
        if (mkfifo(m_path.constData(), 0600) != 0)
            return;
        m_read = open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_write = open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    }
    ~StartedSignal()
    {
        if (m_read >= 0)
            close(m_read);
        if (m_write >= 0)
            close(m_write);
    }

    bool ready() const { return m_read >= 0 && m_write >= 0; }
    const QByteArray &path() const { return m_path; }

    // Waits up to five seconds for the helper's word; gives its process id, 0 when none came.
    pid_t wait() const
    {
        pollfd entry{m_read, POLLIN, 0};
        if (poll(&entry, 1, 5000) != 1)
            return 0;
        pid_t started = 0;
        return read(m_read, &started, sizeof started) == sizeof started ? started : 0;
    }

private:
    QByteArray m_path;
    int m_read = -1;
    int m_write = -1;
};

bool anyChildLeft()
{
    siginfo_t info{};
    return !(waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD);
}

void BM_Launch(benchmark::State &state)
{
    test::IsolatedEnvironment environment;
    StartedSignal started(test::scratchFolder());
    if (!started.ready()) {
        state.SkipWithError("no FIFO");
        return;
    }
    QTimer wakeUp;
    wakeUp.start(1000);
    addin::LaunchItemClass item;
    item.LaunchProg = QString::fromLocal8Bit(kHelper) + u' ' + QFile::decodeName(started.path());
    for (auto _ : state) {
        try {
            item.AfterClick();
        } catch (const platform::Error &error) {
            state.SkipWithError(error.what());
            break;
        }
        if (!started.wait()) {
            state.SkipWithError("the helper did not say it started");
            break;
        }
        state.PauseTiming();
        // Block until the pidfd notifier has collected the helper: a spinning wait here slows the
        // next timed start. The timer only bounds the wait should the notifier never fire.
        QDeadlineTimer deadline(5000);
        while (anyChildLeft() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (deadline.hasExpired()) {
            state.SkipWithError("the ended helper was not collected");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Launch)->Unit(benchmark::kMillisecond)->UseRealTime();

// The helper started with a bare posix_spawn: the floor a start is measured against.
class BareSpawn
{
public:
    explicit BareSpawn(const StartedSignal &started)
        : m_started(started)
        , m_fifo(started.path())
    {}

    // The same start as a command line, for the add-in's program line.
    QString commandLine() const
    {
        return QFile::decodeName(m_helper) + u' ' + QFile::decodeName(m_fifo);
    }

    // Starts the helper and waits for its word; the caller collects it. False when it failed.
    bool once(pid_t *pid)
    {
        char *argv[] = {m_helper.data(), m_fifo.data(), nullptr};
        return posix_spawn(pid, argv[0], nullptr, nullptr, argv, environ) == 0 && m_started.wait();
    }

private:
    const StartedSignal &m_started;
    QByteArray m_helper{kHelper};
    QByteArray m_fifo;
};

void BM_SpawnFloor(benchmark::State &state)
{
    test::IsolatedEnvironment environment;
    StartedSignal started(test::scratchFolder());
    if (!started.ready()) {
        state.SkipWithError("no FIFO");
        return;
    }
    BareSpawn spawn(started);
    for (auto _ : state) {
        pid_t pid = 0;
        if (!spawn.once(&pid)) {
            state.SkipWithError("the helper did not say it started");
            break;
        }
        state.PauseTiming();
        waitpid(pid, nullptr, 0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SpawnFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

using automation::AddInConnection;
using automation::Completion;
using automation::Outcome;

// The host's add-in menu with the real add-in created and connected in it, headless.
struct ConnectedAddIn
{
    explicit ConnectedAddIn(const QString &programLine)
    {
        automation::registerClass({QString::fromLatin1(addin::kProgId),
                                   QString::fromLatin1(addin::kClassId),
                                   QString::fromLatin1(addin::kInterfaceId),
                                   QString::fromLatin1(addin::kTypeLibraryDescription),
                                   QStringLiteral(QUELVAR_BUILD_DIR "/quelvar")});
        store::saveProgram({QStringLiteral("&Started"), programLine});
        menu.addAction(QStringLiteral("&Add-In Manager..."));
        connection.setHeadless(true);
        failure = test::waitForCompletion(
            [&](Completion done) { connection.create(QString::fromLatin1(addin::kProgId), done); });
        if (!failure)
            failure = test::waitForCompletion(
                [&](Completion done) { connection.connectAddIn(application, done); });
    }
    ~ConnectedAddIn()
    {
        test::waitForCompletion([&](Completion done) { connection.unload(done); });
    }

    QMenu menu;
    std::shared_ptr<hostmodel::ModelApplication> application
        = std::make_shared<hostmodel::ModelApplication>(&menu);
    AddInConnection connection;
    Outcome failure;
};

// Waits, untimed, until the add-in has answered the click and collected the ended helper.
bool settle(const std::optional<QList<platform::Error>> &answer, pid_t helper)
{
    QDeadlineTimer deadline(60000);
    while (!answer && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    // The add-in's child, so only its going can be watched: with a light check and a pause, as a
    // scan of /proc or a spinning wait would slow the next timed start.
    while (::kill(helper, 0) == 0 && !deadline.hasExpired())
        QThread::usleep(100);
    return !deadline.hasExpired();
}

void BM_ClickToStart(benchmark::State &state)
{
    test::IsolatedEnvironment environment;
    StartedSignal started(test::scratchFolder());
    if (!started.ready()) {
        state.SkipWithError("no FIFO");
        return;
    }
    BareSpawn spawn(started);
    ConnectedAddIn addIn(spawn.commandLine());
    QAction *line = hostmodel::actionAt(&addIn.menu, QStringLiteral("2.1"));
    if (addIn.failure || !line) {
        state.SkipWithError(addIn.failure ? addIn.failure->what() : "no program line");
        return;
    }

    QElapsedTimer timer;
    qint64 clickNanoseconds = 0;
    qint64 floorNanoseconds = 0;
    for (auto _ : state) {
        std::optional<QList<platform::Error>> answer;
        timer.start();
        hostmodel::clickLine(line, [&](const QList<platform::Error> &errors) { answer = errors; });
        const pid_t clickStarted = started.wait();
        clickNanoseconds += timer.nsecsElapsed();
        if (!clickStarted) {
            state.SkipWithError("the helper did not say it started");
            break;
        }
        state.PauseTiming();
        const bool settled = settle(answer, clickStarted);
        if (!settled || !answer->isEmpty()) {
            state.SkipWithError(settled ? answer->first().what() : "the click was not answered");
            break;
        }
        pid_t pid = 0;
        timer.start();
        const bool floorStarted = spawn.once(&pid);
        floorNanoseconds += timer.nsecsElapsed();
        if (!floorStarted) {
            state.SkipWithError("the helper did not say it started");
            break;
        }
        waitpid(pid, nullptr, 0);
        state.ResumeTiming();
    }
    if (floorNanoseconds == 0)
        return;
    state.counters["floor_ms"] = double(floorNanoseconds) * 1e-6 / double(state.iterations());
    state.counters["ratio"] = double(clickNanoseconds) / double(floorNanoseconds);
}
BENCHMARK(BM_ClickToStart)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
