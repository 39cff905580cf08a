#pragma once

#include <QString>

// Starting programs from a command line. Never through a shell: the line names its program and
// arguments by parseCommandLine()'s rules (commandline.h), and the program runs as
// programToStart() (programtostart.h) finds it.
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

// Starts the program of commandLine (as programToStart() finds it) detached, in the user's home
// folder, and gives its task id (the process id). Raises Error naming the program when it cannot be
// started: 53 when there is no such program, or what is there is a folder or no regular file; 70
// when it may not be run (not executable) or looked at; 5 with the system's reason else: a script
// whose interpreter cannot run (naming the interpreter), a file the system cannot run (which
// only the start itself learns, as of a program whose loader is missing), an empty line. The
// child gets our environment without QUELVAR_AUTOMATION_ADDRESS, no descriptor besides 0, 1 and
// 2, default signal handling, a session of its own, and is reaped by the event loop when it ends.
qint64 Shell(const QString &commandLine, int windowStyle = vbMinimizedFocus);

} // namespace quelvar::platform
