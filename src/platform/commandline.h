#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// How a command line names its program and arguments (docs/command-lines.md). Never a shell's
// rules: every character of the line is taken literally except the spaces and double quotes that
// split it.
namespace quelvar::platform {

struct CommandLine
{
    QString program; // the program's path, or a bare name (see findProgram)
    QStringList arguments;
    friend bool operator==(const CommandLine &, const CommandLine &) = default;
};

// Spaces and tabs at either end are ignored. The program is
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

// The command line that parseCommandLine() gives back as words: the program and its arguments,
// each quoted only where the rules need it (an argument with a blank or a double quote, an empty
// one; the program when it would not be found whole otherwise). Nothing when no line can give
// them back (a program with both a blank and a double quote, or an empty one).
std::optional<QString> commandLineOf(const CommandLine &words);

} // namespace quelvar::platform
