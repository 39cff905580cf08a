#include "shell.h"

#include "error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <utility>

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

using namespace Qt::StringLiterals;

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
    return QFileInfo(expandHome(candidate.toString())).isFile();
}

bool namesAnything(QStringView candidate)
{
    return QFileInfo::exists(expandHome(candidate.toString()));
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

Error startError(int error, const QString &program)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return Error(FileNotFound, describe(Error::standardDescription(FileNotFound), program));
    case EACCES:
    case EPERM:
        return Error(PermissionDenied,
                     describe(Error::standardDescription(PermissionDenied), program));
    default:
        return Error(InvalidProcedureCall,
                     describe(QString::fromLocal8Bit(std::strerror(error)), program));
    }
}

Error notAProgram(int number, const QString &why, const QString &program)
{
    return Error(number, QStringLiteral("\"%1\" %2").arg(program, why));
}

bool missing(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

// The absolute path of the program to run, or the error a start would meet, with its name.
// What exists but cannot be run says what it is, rather than that nothing was found.
ProgramToStart resolveProgram(const QString &program)
{
    ProgramToStart start;
    const auto fail = [&](Error error, bool nothingThere = false) {
        start.failure = std::move(error);
        start.programMissing = nothingThere;
        return start;
    };
    const QString found = findProgram(program);
    if (found.isEmpty())
        return fail(startError(ENOENT, program), true);
    const QByteArray path = QFile::encodeName(found);
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0)
        return fail(startError(errno, program), missing(errno));
    if (S_ISDIR(info.st_mode))
        return fail(notAProgram(
            FileNotFound,
            QCoreApplication::translate("quelvar::platform", "is a folder, not a program"),
            program));
    if (!S_ISREG(info.st_mode))
        return fail(
            notAProgram(FileNotFound,
                        QCoreApplication::translate("quelvar::platform", "is not a program"),
                        program));
    if (::access(path.constData(), X_OK) != 0) {
        if (errno == EACCES)
            return fail(
                notAProgram(PermissionDenied,
                            QCoreApplication::translate("quelvar::platform", "is not executable"),
                            program));
        return fail(startError(errno, program), missing(errno));
    }
    // Absolute, because the child changes to the home folder before it runs the program.
    start.path = QFileInfo(found).absoluteFilePath();
    return start;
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

QString expandHome(const QString &path)
{
    for (const QLatin1StringView home : {"~"_L1, "$HOME"_L1, "${HOME}"_L1}) {
        if (path == home || path.startsWith(home + u'/'))
            return QDir::homePath() + path.mid(home.size());
    }
    return path;
}

QString findProgram(const QString &program)
{
    const QString expanded = expandHome(program);
    if (expanded.isEmpty() || expanded.contains(u'/'))
        return expanded;
    const QFileInfo here(expanded);
    if (here.isFile())
        return here.absoluteFilePath();
    if (const QString onPath = QStandardPaths::findExecutable(expanded); !onPath.isEmpty())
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
    // A folder (or anything else that is no file) named whole is what the line names, blanks and
    // all, so that the start says what it is rather than that its first word is missing.
    if (firstBlank < 0 || namesAnything(line))
        return {line.toString(), {}};
    return {line.left(firstBlank).toString(), splitArguments(line.mid(firstBlank))};
}

ProgramToStart programToStart(const QString &commandLine)
{
    const CommandLine parsed = parseCommandLine(commandLine);
    if (parsed.program.isEmpty()) {
        ProgramToStart nothing;
        nothing.failure = Error(InvalidProcedureCall);
        nothing.programMissing = true;
        return nothing;
    }
    ProgramToStart start = resolveProgram(parsed.program);
    start.program = parsed.program;
    start.arguments = parsed.arguments;
    // When no file was found, the program is only the line's first word; a line like
    // "/opt/Old Tools/gone --x" is then reported whole, so the user recognises the entry.
    if (start.failure && parsed.program != commandLine.trimmed()) {
        start.failure
            = Error(start.failure->number(),
                    start.failure->description()
                        + QCoreApplication::translate("quelvar::platform", " (command line: %1)")
                              .arg(commandLine));
    }
    return start;
}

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
        throw startError(error, start.program);
    reapWhenDone(pid);
    return pid;
}

} // namespace quelvar::platform
