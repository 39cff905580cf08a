#pragma once

// The submenu and the programs window follow the program list on disk, whoever changes it: a
// terminal's `quelvar --add`, another host's programs window, a hand edit, a conversion of the
// first release's file.
namespace quelvar::addin {

// How long the list stays unchanged before the rebuild; each change starts it again, so a burst of
// changes, however long, gives one rebuild.
inline constexpr int kListSettleMs = 250;

// From now on each change of the list at its configured path (the file, or any folder or link on
// the way to it, pathwatch.h) rebuilds the submenu, if there is one, and refills the programs
// window, shown or hidden, both from one read of the list. Never inside a modal dialog's event loop
// (a message box, the add-program dialog, the file dialog, which is how a click could be under
// way): the rebuild waits until the last of them has closed. Following already, it goes on as it
// was.
void followTheList();

// A build of the submenu is about to read the list: a change it reads needs no rebuild of its own.
void noteMenuBuildReadsTheList();

// No more rebuilds, as before the first followTheList.
void stopFollowingTheList();

} // namespace quelvar::addin
