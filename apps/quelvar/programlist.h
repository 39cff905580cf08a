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

// Saves the entry after the dialog's three checks, made from the current folder, the home folder,
// where the menu will start it (terminalcommandline.h makes a path relative to the folder --add
// ran in absolute first).
int addProgram(const QString &caption, const QString &commandLine);

// Says that what was typed cannot be stored as a command line that starts the same program (a
// program path with both a blank and a double quote); gives 1.
int cannotBeOneCommandLine(const QString &typed);

// Removes the entry of exactly this caption; one that is not stored is an error here, so that a
// mistyped caption does not pass for done.
int deleteProgram(const QString &caption);

} // namespace quelvar::app
