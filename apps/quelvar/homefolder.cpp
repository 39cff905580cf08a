#include "homefolder.h"

#include <QDir>
#include <QFileInfo>

namespace quelvar::app {

void moveToHomeFolder()
{
    for (const char *variable :
         {"WINDIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = qEnvironmentVariable(variable);
        if (!folder.isEmpty() && QDir::isRelativePath(folder))
            qputenv(variable, QFile::encodeName(QDir::current().absoluteFilePath(folder)));
    }
    // The same choice as the process start makes for a program's folder.
    const QString home = QDir::homePath();
    QDir::setCurrent(QFileInfo(home).isDir() ? home : QDir::rootPath());
}

} // namespace quelvar::app
