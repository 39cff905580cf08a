#include "shell.h"

#include "error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace quelvar::platform {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Relative to the current folder, bare names too: the platform looks there before PATH, and so
// does findProgram().
bool namesExistingFile(QStringView candidate)
{
    return QFileInfo(candidate.toString()).isFile();
}

// Backslashes are literal unless they run up to a double quote: then each pair gives one
// backslash, and an odd one left over makes the quote literal.
QStringList splitArguments(QStringView text)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\') {
            qsizetype end = i;
            while (end < text.size() && text.at(end) == u'\\')
                ++end;
            const qsizetype count = end - i;
            if (end < text.size() && text.at(end) == u'"') {
                current.append(QString(count / 2, u'\\'));
                if (count % 2) {
                    current.append(u'"');
                    i = end; // the quote is consumed as a literal
                } else {
                    i = end - 1; // the quote is handled next round
                }
            } else {
                current.append(text.mid(i, count));
                i = end - 1;
            }
            inArgument = true;
        } else if (c == u'"') {
            quoted = !quoted;
            inArgument = true;
        } else if (isBlank(c) && !quoted) {
            if (inArgument)
                arguments.append(std::exchange(current, {}));
            inArgument = false;
        } else {
            current.append(c);
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.append(current);
    return arguments;
}

QString describe(const QString &reason, const QString &program)
{
    //: %1 is why the program cannot start, %2 the program as the command line names it.
    return QCoreApplication::translate("quelvar::platform", "%1: \"%2\"").arg(reason, program);
}

[[noreturn]] void raiseStartError(int error, const QString &program)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        throw Error(FileNotFound, describe(Error::standardDescription(FileNotFound), program));
    case EACCES:
    case EPERM:
        throw Error(PermissionDenied,
                    describe(Error::standardDescription(PermissionDenied), program));
    default:
        throw Error(InvalidProcedureCall,
                    describe(QString::fromLocal8Bit(std::strerror(error)), program));
    }
}

[[noreturn]] void raiseNotAProgram(int number, const QString &why, const QString &program)
{
    throw Error(number, QStringLiteral("\"%1\" %2").arg(program, why));
}

// The absolute path of the program to run; raises the error a start would meet, with its name.
// What exists but cannot be run says what it is, rather than that nothing was found.
QString resolveProgram(const QString &program)
{
    const QString found = findProgram(program);
    if (found.isEmpty())
        raiseStartError(ENOENT, program);
    const QByteArray path = QFile::encodeName(found);
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0)
        raiseStartError(errno, program);
    if (S_ISDIR(info.st_mode))
        raiseNotAProgram(
            FileNotFound,
            QCoreApplication::translate("quelvar::platform", "is a folder, not a program"),
            program);
    if (!S_ISREG(info.st_mode))
        raiseNotAProgram(FileNotFound,
                         QCoreApplication::translate("quelvar::platform", "is not a program"),
                         program);
    if (::access(path.constData(), X_OK) != 0) {
        if (errno == EACCES)
            raiseNotAProgram(PermissionDenied,
                             QCoreApplication::translate("quelvar::platform", "is not executable"),
                             program);
        raiseStartError(errno, program);
    }
    // Absolute, because the child changes to the home folder before it runs the program.
    return QFileInfo(found).absoluteFilePath();
}

// When no file was found, the program is only the line's first word; a line like
// "/opt/Old Tools/gone --x" is then reported whole, so the user recognises the entry.
QString resolveProgramOf(const CommandLine &parsed, const QString &commandLine)
{
    try {
        return resolveProgram(parsed.program);
    } catch (const Error &error) {
        if (parsed.program == commandLine.trimmed())
            throw;
        throw Error(error.number(),
                    error.description()
                        + QCoreApplication::translate("quelvar::platform", " (command line: %1)")
                              .arg(commandLine));
    }
}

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

} // namespace

QString findProgram(const QString &program)
{
    if (program.isEmpty() || program.contains(u'/'))
        return program;
    const QFileInfo here(program);
    if (here.isFile())
        return here.absoluteFilePath();
    if (const QString onPath = QStandardPaths::findExecutable(program); !onPath.isEmpty())
        return onPath;
    // Not a file, but something: the start then says what it is.
    return here.exists() ? here.absoluteFilePath() : QString();
}

CommandLine parseCommandLine(const QString &commandLine)
{
    // Before anything is trimmed: a file's name may end in a blank here.
    if (namesExistingFile(commandLine))
        return {commandLine, {}};
    QStringView line(commandLine);
    while (!line.isEmpty() && isBlank(line.front()))
        line = line.mid(1);
    while (!line.isEmpty() && isBlank(line.back()))
        line.chop(1);
    if (line.isEmpty())
        return {};

    if (namesExistingFile(line))
        return {line.toString(), {}};

    if (line.front() == u'"') {
        const qsizetype close = line.indexOf(u'"', 1);
        if (close < 0)
            return {line.mid(1).toString(), {}};
        return {line.mid(1, close - 1).toString(), splitArguments(line.mid(close + 1))};
    }

    qsizetype firstBlank = -1;
    for (qsizetype i = 1; i < line.size(); ++i) {
        if (!isBlank(line.at(i)))
            continue;
        if (firstBlank < 0)
            firstBlank = i;
        if (namesExistingFile(line.left(i)))
            return {line.left(i).toString(), splitArguments(line.mid(i))};
    }
    if (firstBlank < 0)
        return {line.toString(), {}};
    return {line.left(firstBlank).toString(), splitArguments(line.mid(firstBlank))};
}

qint64 Shell(const QString &commandLine, int windowStyle)
{
    Q_UNUSED(windowStyle)
    const CommandLine parsed = parseCommandLine(commandLine);
    if (parsed.program.isEmpty())
        throw Error(InvalidProcedureCall);
    const QByteArray path = QFile::encodeName(resolveProgramOf(parsed, commandLine));

    QList<QByteArray> encoded{path};
    for (const QString &argument : parsed.arguments)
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
        raiseStartError(error, parsed.program);
    reapWhenDone(pid);
    return pid;
}

} // namespace quelvar::platform
