#include "xserver.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace quelvar::journeys {

namespace {

constexpr int kStartTimeoutMs = 30000;

pid_t spawn(const std::vector<const char *> &argv, int stdoutFd)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char *> args;
    for (const char *arg : argv)
        args.push_back(const_cast<char *>(arg));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? 0 : pid;
}

void endProcess(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The window manager has taken the screen once the root window names its supporting window.
bool windowManagerRuns(const QString &display)
{
    const QByteArray command = "DISPLAY=" + display.toLocal8Bit()
                               + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null"
                                 " | grep -q 'window id'";
    return std::system(command.constData()) == 0;
}

XServer *&runningServer()
{
    static XServer *server = nullptr;
    return server;
}

} // namespace

QList<qint64> XServer::processIds()
{
    const XServer *server = runningServer();
    return server ? QList<qint64>{server->m_server, server->m_windowManager} : QList<qint64>{};
}

XServer::~XServer()
{
    stop();
}

QString XServer::start()
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        m_why = QStringLiteral("no pipe");
        return {};
    }
    // -displayfd: the server picks a free display itself and writes its number when it is ready.
    // -r: no auto-repeat. On a loaded machine the release of a key can come late enough for the
    // server to repeat it, and the repeat lands in the next window (Enter in the file dialog
    // pressing OK in the dialog below it).
    m_server = spawn({"Xvfb",
                      "-r",
                      "-displayfd",
                      "1",
                      "-screen",
                      "0",
                      "1024x768x24",
                      "-nolisten",
                      "tcp",
                      "-dpi",
                      "96"},
                     pipeFds[1]);
    close(pipeFds[1]);
    if (!m_server) {
        close(pipeFds[0]);
        m_why = QStringLiteral("Xvfb could not be started (is the package xvfb installed?)");
        return {};
    }
    QByteArray number;
    pollfd readable{pipeFds[0], POLLIN, 0};
    while (!number.endsWith('\n') && poll(&readable, 1, kStartTimeoutMs) > 0) {
        char buffer[16];
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, n);
    }
    close(pipeFds[0]);
    if (!number.endsWith('\n')) {
        m_why = QStringLiteral("Xvfb gave no display within %1 s").arg(kStartTimeoutMs / 1000);
        return {};
    }
    const QString display = u':' + QString::fromLatin1(number.trimmed());
    const QByteArray displayName = display.toLocal8Bit();
    setenv("DISPLAY", displayName.constData(), 1);
    // A window manager that has not taken the screen after a while is started again: under
    // load one of many starting at once has been seen to hang.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_windowManager = spawn({"openbox", "--sm-disable"}, -1);
        if (!m_windowManager) {
            m_why = QStringLiteral(
                "openbox could not be started (is the package openbox installed?)");
            return {};
        }
        runningServer() = this;
        for (int waited = 0; waited < kStartTimeoutMs / 3; waited += 20) {
            if (windowManagerRuns(display))
                return display;
            usleep(20000);
        }
        endProcess(std::exchange(m_windowManager, 0));
    }
    m_why = QStringLiteral("openbox did not take the screen in three tries of %1 s")
                .arg(kStartTimeoutMs / 3000);
    return {};
}

void XServer::stop()
{
    if (runningServer() == this)
        runningServer() = nullptr;
    endProcess(std::exchange(m_windowManager, 0));
    endProcess(std::exchange(m_server, 0));
}

} // namespace quelvar::journeys
