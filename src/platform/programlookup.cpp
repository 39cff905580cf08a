/*
 * Turns the program name of a command line into a path: findProgram lets expandHome replace a home
 * prefix, then tries a bare name in the current folder before PATH.
 */
#include "programlookup.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace quelvar::platform {

QString expandHome(const QString &path)
{
    for (const QLatin1StringView home : {"~"_L1, "$HOME"_L1, "${HOME}"_L1}) {
        // The slash keeps "$HOMEDIR/x" untouched, while "~/bin/x" keeps its "/bin/x" behind the
        // home path.
        if (path == home || path.startsWith(home + u'/'))
            return QDir::homePath() + path.mid(home.size());
    }
    return path;
}

QString findProgram(const QString &program)
{
    const QString expanded = expandHome(program);
    if (expanded.isEmpty() || expanded.contains(u'/'))
        return expanded;
    const QFileInfo here(expanded);
    if (here.isFile())
        return here.absoluteFilePath();
    if (const QString onPath = QStandardPaths::findExecutable(expanded); !onPath.isEmpty())
        return onPath;
    // Not a file, but something: the start then says what it is.
    return here.exists() ? here.absoluteFilePath() : QString();
}

} // namespace quelvar::platform
