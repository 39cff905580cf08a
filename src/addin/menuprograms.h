#pragma once

#include "menustate.h"

#include "store/programstore.h"

#include <QString>

// Which programs the submenu has lines for.
namespace quelvar::addin {

// The submenu's slots for programs: all but the two fixed lines'.
inline constexpr int kProgramSlots = kMenuSlots - 2;

// The programs the submenu shows (the first kProgramSlots of the store's order) and how many are
// stored. A long list takes seconds to read: its read runs on a thread of its own while this one
// waits, calling the host every so often, so that a host waiting for the add-in meanwhile sees
// it alive and does not give it up as hung. Nothing else runs on this thread until it is done.
store::ProgramSelection readMenuPrograms();

// Every stored program in the store's order, read as readMenuPrograms reads: for a change that
// the programs window shows as well as the submenu, which then share this one read.
QList<store::ProgramEntry> readAllMenuPrograms();
// The submenu's programs among all of them, as readMenuPrograms gives them.
store::ProgramSelection menuProgramsAmong(const QList<store::ProgramEntry> &all);

// Whether the program of this caption has a line in a submenu built from the list as stored now.
bool showsInMenu(const QString &caption);

} // namespace quelvar::addin
