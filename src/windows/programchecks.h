#pragma once

#include <QString>

#include <optional>

namespace quelvar::windows {

// The add-program dialog's checks of one entry, in their order: a program, a caption, a program
// that exists (FileExists of what a start finds for the untrimmed program text: the path,
// relative to the current folder, or for a bare name the file in the current folder, else the
// program on PATH; see platform::findProgram). Gives the message of the first that fails, nothing
// when the entry may be saved. Shared with the add-in's command line, so that both refuse the
// same input with the same words.
std::optional<QString> checkProgramInput(const QString &program, const QString &caption);

} // namespace quelvar::windows
