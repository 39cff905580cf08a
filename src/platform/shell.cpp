#include "shell.h"

#include "programtostart.h"
#include "scriptinterpreter.h"
#include "starterror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace quelvar::platform {

namespace {

QString startFolder()
{
    const QString home = QDir::homePath();
    return QFileInfo(home).isDir() ? home : QDir::rootPath();
}

// Our environment without the add-in's private connection address.
std::vector<char *> childEnvironment()
{
    static constexpr char hidden[] = "QUELVAR_AUTOMATION_ADDRESS=";
    std::vector<char *> environment;
    for (char **entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, hidden, sizeof hidden - 1) != 0)
            environment.push_back(*entry);
    }
    environment.push_back(nullptr);
    return environment;
}

// Owns spawn attributes and file actions for the length of one start.
struct SpawnSetup
{
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;

    explicit SpawnSetup(const QByteArray &folder)
    {
        posix_spawnattr_init(&attributes);
        // Our signal mask and ignored signals are ours, not the program's; its own session keeps it
        // away from our terminal and our process group's signals.
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(
            &attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
        // Descriptors we opened without close-on-exec (ours or a library's) stay ours.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;
};

// Collects the child's exit status when its pidfd becomes readable, so no zombie stays. Without a
// running event loop it simply waits; nothing else depends on it.
void reapWhenDone(pid_t pid)
{
    // glibc 2.36's <sys/pidfd.h> lacks C linkage for C++, so the call goes in directly.
    const int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0)
        return; // the program runs all the same; it is collected when we exit
    // Owned by the application, so a watch still pending when it ends goes with it; the child is
    // then collected by whoever inherits it.
    auto *notifier
        = new QSocketNotifier(pidfd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, pid, pidfd] {
        notifier->setEnabled(false);
        waitpid(pid, nullptr, WNOHANG);
        close(pidfd);
        notifier->deleteLater();
    });
}

// What a failed exec of a file that is there says: a missing file is then the script's
// interpreter or the program's loader, which the start names where it can.
Error spawnError(int error, const QString &path, const QString &program)
{
    if (!isMissing(error) || !QFileInfo::exists(path))
        return startError(error, program);
    if (auto interpreter = interpreterFailure(path, program))
        return *interpreter;
    return cannotRun(error, program);
}

} // namespace

qint64 Shell(const QString &commandLine, int windowStyle)
{
    Q_UNUSED(windowStyle)
    const ProgramToStart start = programToStart(commandLine);
    if (start.failure)
        throw *start.failure;
    const QByteArray path = QFile::encodeName(start.path);

    QList<QByteArray> encoded{path};
    for (const QString &argument : start.arguments)
        encoded.append(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char *> environment = childEnvironment();

    SpawnSetup setup(QFile::encodeName(startFolder()));
    pid_t pid = 0;
    // glibc's posix_spawn waits for the exec, so a failed exec comes back here as its error.
    const int error = posix_spawn(
        &pid, path.constData(), &setup.actions, &setup.attributes, argv.data(), environment.data());
    if (error != 0)
        throw spawnError(error, start.path, start.program);
    reapWhenDone(pid);
    return pid;
}

} // namespace quelvar::platform
