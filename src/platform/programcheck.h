#pragma once

#include <QString>

#include <optional>

namespace quelvar::platform {

// The checks of one program entry before it is saved, in their order: a command line, a caption,
// a command line that a start can hand over (commandLineFault() in commandlinelimit.h), and
// FileExists (filetime.h) of the program the command line names, found where a start finds it
// (programToStart(), the rule the start itself follows). Gives the message of the first that
// fails, nothing when the entry may be saved: "Program does not exist" when FileExists says no,
// else, when the start would fail all the same, what it would say (a folder, no regular file, not
// executable, a script whose interpreter cannot run). The add-program dialog and the add-in's
// command line both ask here, so that they refuse the same input with the same words, and accept
// exactly what a click can start.
std::optional<QString> checkProgramInput(const QString &commandLine, const QString &caption);

} // namespace quelvar::platform
