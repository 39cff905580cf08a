#pragma once

#include <QByteArrayView>
#include <QString>

// What a program writes to its standard output and standard error, with the habits of the
// command line: every write to standard output checked, every error one line that starts with
// the program's name.
namespace quelvar::platform {

// The name the program was started by (the file name of argv[0]), once OptionParser::parse has
// read it; errors start with it.
QString programName();
// Takes the name from argv[0] as parse does, for code with a copy of this layer of its own that
// reports errors of a command line another copy read (a plugin of the program).
void takeProgramName(const char *argument0);

// Standard output, through the C library's buffer, every write checked. The first write that
// fails is told on standard error ("quelvar: write error: No space left on device"); it and every
// later write then give false, and the program is to exit with status 1 (writeErrorStatus), so
// that output lost to a full disk never passes for written.
[[nodiscard]] bool writeOut(QByteArrayView bytes);
// Writes out what the buffer holds.
[[nodiscard]] bool flushOut();
constexpr int writeErrorStatus = 1;

// Writes text and a line end to standard output at once; false as writeOut.
[[nodiscard]] bool printLine(const QString &text);

// Writes text and a line end to standard error at once.
void printErrorLine(const QString &text);

// An error of the program as one line on standard error: "quelvar: text".
void printError(const QString &text);

} // namespace quelvar::platform
