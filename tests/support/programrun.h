#pragma once

#include "support/patience.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A program run to its end, as a terminal or a script runs it.
namespace quelvar::test {

struct ProgramRun
{
    int status = -1; // -1: crashed or did not end
    QString out;
    QString err;
};

// Runs program in environment, from folder (this process's own when empty), until it ends;
// one that does not end within kPatienceMs is killed.
inline ProgramRun runProgram(const QString &program,
                             const QStringList &arguments,
                             const QProcessEnvironment &environment,
                             const QString &folder = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    ProgramRun run;
    if (!process.waitForFinished(kPatienceMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        run.status = process.exitCode();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

} // namespace quelvar::test
