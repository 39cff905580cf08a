#pragma once

#include "error.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quelvar::platform {

// What a start of commandLine runs, decided without running it: the file and its arguments, or
// the Error the start raises (see Shell). The one rule for both the start and the check of a
// command line that is to be saved (checkProgramInput()). The program is parsed as
// parseCommandLine() says and found as findProgram() does; what exists but cannot be run says
// what it is (a folder, no regular file, not executable, a script whose interpreter cannot run),
// rather than that nothing was found.
struct ProgramToStart
{
    QString program; // as the line names it
    // The absolute path the program's name leads to: the file that runs when there is no
    // failure; empty when a bare name is found nowhere or the line names no program.
    QString path;
    QStringList arguments;
    std::optional<Error> failure;
};
ProgramToStart programToStart(const QString &commandLine);

} // namespace quelvar::platform
