#pragma once

#include <QString>

namespace quelvar::addinhost {

class HostWindow;

// Opens the add-in menu and its last submenu, waits for them to be drawn, saves a picture of the
// whole screen to file and ends the application (exit code 0 when the file was written).
void screenshotWithSubmenuOpen(HostWindow &window, const QString &file);

} // namespace quelvar::addinhost
