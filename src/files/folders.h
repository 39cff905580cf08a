#pragma once

#include <QString>

// Making the folders of the user's files, and making what was done in a folder last.
namespace quelvar::files {

// Makes the folder of file and the folders above it that are missing, each 0700 and with the
// owner and group of the folder it is made in, and syncs each folder a folder was made in. The
// folders that are there must be the user's own (userfiles.h). Raises Error 75 naming file when
// that fails or something else than a folder stands in the way.
void makeFoldersFor(const QString &file);

// Syncs folder, so that the names made, renamed or removed in it survive a power cut. Raises
// Error 75 with action naming path when that fails.
void syncFolder(const QString &folder, const QString &action, const QString &path);

} // namespace quelvar::files
