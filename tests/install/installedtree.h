#pragma once

#include "support/programrun.h"

#include <QString>

// The build tree as a user or a package gets it: `cmake --install` under /usr into a scratch
// DESTDIR, stripped as a package installs it (the debugging information would name the sources).
namespace quelvar::test {

// Installs into destDir; the installer's run, for its status and output.
ProgramRun installBuildTree(const QString &destDir);
// Installs under prefix, another than the one the tree was configured with, as a user does who
// gives `cmake --install` a prefix of their own.
ProgramRun installBuildTreeUnder(const QString &prefix);

// The bytes of a file; none when it cannot be read.
QByteArray bytesOf(const QString &path);

} // namespace quelvar::test
