#include "filetime.h"

#include "error.h"

#include <QFileInfo>

namespace quelvar::platform {

QDateTime FileDateTime(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows symbolic links, so a dangling link raises too.
    if (path.isEmpty() || !info.exists())
        throw Error(FileNotFound);
    return info.lastModified();
}

bool FileExists(const QString &path)
{
    try {
        return FileDateTime(path).isValid();
    } catch (...) {
        return false;
    }
}

} // namespace quelvar::platform
