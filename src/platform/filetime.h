#pragma once

#include <QDateTime>
#include <QString>

namespace quelvar::platform {

// The date and time the file was last modified. Raises Error 53 "File not found" when there is no
// such file.
QDateTime FileDateTime(const QString &path);

} // namespace quelvar::platform
