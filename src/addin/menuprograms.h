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

// The same from one read of every stored program, which all gets in the store's order: for a
// change that the programs window shows as well as the submenu, so that both share this read.
store::ProgramSelection readAllMenuPrograms(QList<store::ProgramEntry> &all);

// Whether the program of this caption has a line in a submenu built from the list as stored now.
bool showsInMenu(const QString &caption);

} // namespace quelvar::addin
