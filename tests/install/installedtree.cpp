/*
 * Runs CMake's install step on the build tree as a child process, either staged below a folder or
 * straight into a prefix, and returns the run unchecked, so callers have to test its status.
 */
#include "installedtree.h"

#include <QFile>

namespace quelvar::test {

ProgramRun installBuildTree(const QString &destDir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // CMake puts DESTDIR in front of the prefix, so the programs land in destDir/usr/bin.
    environment.insert(QStringLiteral("DESTDIR"), destDir);
    return runProgram(QStringLiteral(QUELVAR_CMAKE_COMMAND),
                      {QStringLiteral("--install"),
                       QStringLiteral(QUELVAR_BUILD_DIR),
                       QStringLiteral("--prefix"),
                       QStringLiteral("/usr"),
                       QStringLiteral("--strip")},
                      environment);
}

ProgramRun installBuildTreeUnder(const QString &prefix)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A DESTDIR inherited from the caller's environment would be put before prefix and move the
    // installation elsewhere.
    environment.remove(QStringLiteral("DESTDIR"));
    return runProgram(QStringLiteral(QUELVAR_CMAKE_COMMAND),
                      {QStringLiteral("--install"),
                       QStringLiteral(QUELVAR_BUILD_DIR),
                       QStringLiteral("--prefix"),
                       prefix},
                      environment);
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace quelvar::test
