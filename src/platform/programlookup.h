#pragma once

#include <QString>

// Where a start finds the program a command line names: no shell runs, so this is all the
// expansion and lookup a program's name gets.
namespace quelvar::platform {

// path with a leading "~", "$HOME" or "${HOME}" (alone or before a "/") standing for the home
// folder; any other path as it is. Arguments get no expansion at all.
QString expandHome(const QString &path);

// Where a start finds program (after expandHome()), as the platform finds it: a path (with a "/")
// as it is, relative to the current folder; a bare name as the file of that name in the current
// folder, else as the executable of that name on PATH, else as whatever else the current folder has
// of that name. Empty when a bare name is found nowhere. The add-in's current folder is the home
// folder.
QString findProgram(const QString &program);

} // namespace quelvar::platform
