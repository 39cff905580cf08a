// BM_Launch: a click on a program line (LaunchItemClass::AfterClick) until the helper has started.
// BM_SpawnFloor: a bare posix_spawn of the same helper, the same wait. The helper opens the FIFO
// named by its argument and writes one byte; both sides wait for that byte. Collecting the ended
// helper (the event loop for the click, waitpid for the floor) is left out of both timings.

#include "support/isolation.h"

#include "addin/launchitemclass.h"
#include "platform/error.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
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

    // Waits up to five seconds for the helper's byte.
    bool wait() const
    {
        pollfd entry{m_read, POLLIN, 0};
        if (poll(&entry, 1, 5000) != 1)
            return false;
        char byte = 0;
        return read(m_read, &byte, 1) == 1;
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
BENCHMARK(BM_Launch)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SpawnFloor(benchmark::State &state)
{
    test::IsolatedEnvironment environment;
    StartedSignal started(test::scratchFolder());
    if (!started.ready()) {
        state.SkipWithError("no FIFO");
        return;
    }
    QByteArray helper(kHelper);
    QByteArray fifo = started.path();
    char *argv[] = {helper.data(), fifo.data(), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, helper.constData(), nullptr, nullptr, argv, environ) != 0
            || !started.wait()) {
            state.SkipWithError("the helper did not say it started");
            break;
        }
        state.PauseTiming();
        waitpid(pid, nullptr, 0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SpawnFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
