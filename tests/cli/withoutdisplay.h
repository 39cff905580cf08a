#pragma once

#include "support/hostsession.h"
#include "support/programrun.h"

// The programs of the build tree run as from a terminal of a machine without any display.
namespace quelvar::test {

// Runs a program of the build tree from folder (the test's own current folder when empty).
inline ProgramRun
runWithoutDisplay(const QString &program, const QStringList &arguments, const QString &folder = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(variable));
    return runProgram(builtProgram(program), arguments, environment, folder);
}

inline ProgramRun quelvar(const QStringList &arguments, const QString &folder = {})
{
    return runWithoutDisplay(QStringLiteral("quelvar"), arguments, folder);
}

} // namespace quelvar::test
