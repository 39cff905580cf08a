#pragma once

#include <QString>

// The program list managed from a terminal: quelvar --list, --add and --delete. They go through
// the store and the add-program dialog's checks, so a running add-in sees their changes at its
// next rebuild, as it sees a save of another process. Each gives the exit status: 0 done, 1 a
// check or the store refused (its message on standard error, nothing changed).
namespace quelvar::app {

// One "caption<TAB>command line" a line, in the store's order; 1 when the output cannot be
// written. A caption or command line is printed with "\" as "\\", a tab as "\t", a line feed as
// "\n", a carriage return as "\r" and a NUL as "\0", so that every entry stays on one line of
// two fields and no program reading the list stops short at a NUL.
int listPrograms();

// Saves the entry after the dialog's three checks; a relative program path is checked from the
// current folder, which is the home folder, where the menu will start it.
int addProgram(const QString &caption, const QString &commandLine);

// Removes the entry of exactly this caption; one that is not stored is an error here, so that a
// mistyped caption does not pass for done.
int deleteProgram(const QString &caption);

} // namespace quelvar::app
