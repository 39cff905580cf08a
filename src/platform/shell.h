#pragma once

#include <QString>
#include <QStringList>

// Starting programs from a command line. Never through a shell: every character of the line is
// taken literally except the spaces and double quotes that split it.
namespace quelvar::platform {

// Window styles of Shell; a program here owns its own windows, so the style is accepted and not
// otherwise used.
enum WindowStyle : int {
    vbHide = 0,
    vbNormalFocus = 1,
    vbMinimizedFocus = 2,
    vbMaximizedFocus = 3,
    vbNormalNoFocus = 4,
    vbMinimizedNoFocus = 6,
};

struct CommandLine
{
    QString program;       // the program's path, or a bare name to look up on PATH
    QStringList arguments;
    friend bool operator==(const CommandLine &, const CommandLine &) = default;
};

// How a command line names its program and arguments; see the README for the rules.
CommandLine parseCommandLine(const QString &commandLine);

// Starts the program of commandLine detached, in the user's home folder, and gives its task id
// (the process id). Raises Error naming the program when it cannot be started.
qint64 Shell(const QString &commandLine, int windowStyle = vbMinimizedFocus);

} // namespace quelvar::platform
