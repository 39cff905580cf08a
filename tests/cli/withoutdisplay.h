#pragma once

#include "support/hostsession.h"
#include "support/programrun.h"

// The programs of the build tree run as from a terminal of a machine without any display.
namespace quelvar::test {

// This test's environment without anything that names a display.
inline QProcessEnvironment environmentWithoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(variable));
    return environment;
}

// Runs a program of the build tree from folder (the test's own current folder when empty).
inline ProgramRun
runWithoutDisplay(const QString &program, const QStringList &arguments, const QString &folder = {})
{
    return runProgram(builtProgram(program), arguments, environmentWithoutDisplay(), folder);
}

inline ProgramRun quelvar(const QStringList &arguments, const QString &folder = {})
{
    return runWithoutDisplay(QStringLiteral("quelvar"), arguments, folder);
}

} // namespace quelvar::test
