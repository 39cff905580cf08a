#pragma once

#include "addinentry.h"

#include <QString>

// Finding and loading quelvar-addin.so, the part of the program that needs the GUI and D-Bus
// libraries, only on the paths that use it.
namespace quelvar::app {

// Where the plugin is looked for, first to last: beside the executable (a build tree), then in
// the installed library folder relative to the executable's own (bin/../lib/quelvar), so that a
// moved prefix still finds it. executableFolder is the folder of the executable's real file.
QStringList addInLibraryCandidates(const QString &executableFolder);

// Loads the plugin and runs its entry; gives its exit status. A plugin that cannot be loaded is
// one line on standard error naming the file and the loader's reason, and status 1.
int runAddInLibrary(const QuelvarAddInStart &start);

} // namespace quelvar::app
