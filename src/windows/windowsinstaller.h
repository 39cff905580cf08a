#pragma once

// Connects the add-in to its windows (see addin/addinwindows.h).
namespace quelvar::windows {

// Installs the windows as the add-in's (addin::setAddInWindows), and the busy pointer for saves
// that wait for another process (toolkit/busypointer.h).
void installAddInWindows();

// Unloads the programs window, the add-program dialog and the about window, in this order; a
// window that is not loaded stays so. DisconnectAddIn comes here.
void unloadAllWindows();

} // namespace quelvar::windows
