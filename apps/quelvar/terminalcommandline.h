#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The command line quelvar --add stores, from what a terminal gave it. A terminal's user means a
// relative path from the folder they are in, while the menu starts programs from the home folder:
// a program path that holds a "/" but does not start with one (./x, ../x, dir/x) is taken from
// the folder --add was run in and stored absolute. A bare name stays a name, looked for on PATH
// when it starts; "~" and "$HOME" stay as written, for the start to expand. The rest of the line
// is stored as typed. Nothing when no command line can name the program so.
namespace quelvar::app {

// Whether a program path counts from the current folder, and so is made absolute.
bool countsFromCurrentFolder(const QString &program);

// The command line given as one argument, parsed by the start's rule from the current folder,
// which is the folder --add was run in.
std::optional<QString> commandLineFromTerminal(const QString &commandLine);

// The program and its arguments given as words (after "--"): one command line, quoted as the
// start's rule needs, the program made absolute from folder.
std::optional<QString> commandLineFromWords(const QStringList &words, const QString &folder);

} // namespace quelvar::app
