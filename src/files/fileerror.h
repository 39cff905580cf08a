#pragma once

#include <QString>

// The one error of the file layer, below every room of it: Error 75 naming the file, what could
// not be done with it and why.
namespace quelvar::files {

// Raises "Path/File access error: <action> "<path>": <reason>".
[[noreturn]] void raiseFileError(const QString &action, const QString &path, const QString &reason);

// The system's own words for errno value error ("Permission denied").
QString systemReason(int error);

} // namespace quelvar::files
