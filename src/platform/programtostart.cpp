#include "programtostart.h"

#include "commandline.h"
#include "commandlinelimit.h"
#include "programlookup.h"
#include "scriptinterpreter.h"
#include "starterror.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace quelvar::platform {

namespace {

// The absolute path of the program to run, or the error a start would meet, with its name.
ProgramToStart resolveProgram(const QString &program)
{
    ProgramToStart start;
    const auto fail = [&](Error error) {
        start.failure = std::move(error);
        return start;
    };
    const QString found = findProgram(program);
    if (found.isEmpty())
        return fail(startError(ENOENT, program));
    // Absolute, because the child changes to the home folder before it runs the program.
    start.path = QFileInfo(found).absoluteFilePath();
    const QByteArray path = QFile::encodeName(found);
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0)
        return fail(startError(errno, program));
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
        return fail(startError(errno, program));
    }
    if (auto interpreter = interpreterFailure(found, program))
        return fail(std::move(*interpreter));
    return start;
}

} // namespace

ProgramToStart programToStart(const QString &commandLine)
{
    // A line that no start can hand over names no program, whatever it holds.
    if (auto fault = commandLineFault(commandLine)) {
        ProgramToStart nothing;
        nothing.failure = Error(InvalidProcedureCall, *fault);
        return nothing;
    }
    const CommandLine parsed = parseCommandLine(commandLine);
    if (parsed.program.isEmpty()) {
        ProgramToStart nothing;
        nothing.failure = Error(InvalidProcedureCall);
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

} // namespace quelvar::platform
