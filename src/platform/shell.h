#pragma once

#include "error.h"

#include <QString>
#include <QStringList>

#include <optional>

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
    QString program; // the program's path, or a bare name (see findProgram)
    QStringList arguments;
    friend bool operator==(const CommandLine &, const CommandLine &) = default;
};

// How a command line names its program and arguments (docs/command-lines.md). Spaces and tabs at
// either end are ignored. The program is
//  - the whole line, when it names an existing regular file (a saved path with spaces works
//    unquoted); otherwise
//  - when the line starts with a double quote, the text up to the closing quote (or to the end of
//    the line); otherwise
//  - the shortest prefix, ending before a space or tab, that names an existing regular file;
//    otherwise
//  - the whole line, when it names anything else that exists (a folder: the start then says so);
//    otherwise
//  - the first word.
// Names are tested against the file system relative to the current folder, bare ones too, as
// findProgram() looks for them, after expandHome(). The rest of the line becomes the arguments:
// runs of spaces and tabs separate them, double quotes group and are removed ("" gives an empty
// argument), backslashes are literal except before a double quote, where 2n backslashes give n
// and the quote groups, and 2n+1 give n and a literal quote. Nothing else is special.
CommandLine parseCommandLine(const QString &commandLine);

// path with a leading "~", "$HOME" or "${HOME}" (alone or before a "/") standing for the home
// folder; any other path as it is. No shell runs, so this is the one expansion a program's name
// gets; arguments get none.
QString expandHome(const QString &path);

// Where a start finds program (after expandHome()), as the platform finds it: a path (with a "/")
// as it is, relative to the current folder; a bare name as the file of that name in the current
// folder, else as the executable of that name on PATH, else as whatever else the current folder has
// of that name. Empty when a bare name is found nowhere. The add-in's current folder is the home
// folder.
QString findProgram(const QString &program);

// What a start of commandLine runs, decided without running it: the file and its arguments, or
// the Error the start raises (see Shell). The one rule for both the start and the check of a
// command line that is to be saved (checkProgramInput()).
struct ProgramToStart
{
    QString program; // as the line names it
    QString path;    // the absolute path of the file that runs; empty on a failure
    QStringList arguments;
    std::optional<Error> failure;
    bool programMissing = false; // the failure is that nothing of the program's name exists
};
ProgramToStart programToStart(const QString &commandLine);

// Starts the program of commandLine (as programToStart() finds it) detached, in the user's home
// folder, and gives its task id (the process id). Raises Error naming the program when it cannot be
// started: 53 when there is no such program, or what is there is a folder or no regular file; 70
// when it may not be run (not executable) or looked at; 5 with the system's reason else (also when
// the file is executable but the system cannot run it, which only the start itself learns), 5 for
// an empty line. The child gets our environment without QUELVAR_AUTOMATION_ADDRESS, no descriptor
// besides 0, 1 and 2, default signal handling, a session of its own, and is reaped by the event
// loop when it ends.
qint64 Shell(const QString &commandLine, int windowStyle = vbMinimizedFocus);

} // namespace quelvar::platform
