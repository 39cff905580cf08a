#pragma once

namespace quelvar::app {

// Makes the user's home folder the current folder (the root when there is none), the folder the
// add-in starts programs in: a relative program path is then checked, offered by the file dialog
// and started from the same place. A relative WINDIR is made absolute first, so that "VB.INI"
// stays where it was.
void moveToHomeFolder();

} // namespace quelvar::app
