#include "homefolder.h"

#include <QDir>
#include <QFileInfo>

namespace quelvar::app {

void moveToHomeFolder()
{
    // WINDIR is no base directory: the platform's Windows directory is a folder like any other,
    // and a host resolves a relative one from its own folder, which the add-in starts in. Made
    // absolute before the move, it still names the "VB.INI" the host reads.
    const QString windows = qEnvironmentVariable("WINDIR");
    if (!windows.isEmpty() && QDir::isRelativePath(windows))
        qputenv("WINDIR", QFile::encodeName(QDir::current().absoluteFilePath(windows)));
    // The same choice as the process start makes for a program's folder.
    const QString home = QDir::homePath();
    QDir::setCurrent(QFileInfo(home).isDir() ? home : QDir::rootPath());
}

} // namespace quelvar::app
