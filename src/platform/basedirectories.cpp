/*
 * Unsets relative XDG folder variables in the process environment, so that later readers and child
 * processes find them missing.
 */
#include "basedirectories.h"

#include <QDir>

namespace quelvar::platform {

void ignoreRelativeBaseDirectories()
{
    for (const char *variable : {"XDG_CONFIG_HOME",
                                 "XDG_DATA_HOME",
                                 "XDG_STATE_HOME",
                                 "XDG_CACHE_HOME",
                                 "XDG_RUNTIME_DIR"}) {
        const QString folder = qEnvironmentVariable(variable);
        // An unset variable reads as empty and is skipped.
        if (!folder.isEmpty() && QDir::isRelativePath(folder))
            qunsetenv(variable);
    }
}

} // namespace quelvar::platform
