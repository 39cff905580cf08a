#pragma once

#include <QDateTime>
#include <QString>

namespace quelvar::platform {

// The date and time the file was last modified. Raises Error 53 "File not found" when there is no
// such file.
QDateTime FileDateTime(const QString &path);

// Whether path is there, as the file system's date and time of it says: asked with every error
// suppressed, true exactly when a date and time came back. A folder is there too; a command line
// with arguments is no path of anything.
bool FileExists(const QString &path);

} // namespace quelvar::platform
