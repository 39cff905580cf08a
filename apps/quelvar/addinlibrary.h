#pragma once

#include "addinentry.h"

// Finding and loading quelvar-addin.so, the part of the program that needs the GUI and D-Bus
// libraries, only on the paths that use it.
namespace quelvar::app {

// Loads the plugin and runs its entry; gives its exit status. It is looked for beside the
// executable's real file (a build tree), then in the installed library folder relative to it
// (bin/../lib/quelvar/plugins), so that a moved prefix still finds it; where the executable's own
// path cannot be known (no /proc), only the installed plugin of the configured prefix is tried. A
// plugin that cannot be loaded is one line on standard error naming the file and the loader's
// reason, and status 1.
int runAddInLibrary(const QuelvarAddInStart &start);

} // namespace quelvar::app
