/*
 * Starts this test program again as a child process, filtered to the one running test, and turns
 * the child's exit status into a result for the parent. A marker variable in the child's
 * environment tells the two apart, so that a test can branch and the child does not start another
 * child.
 */
#include "rerun.h"

#include "patience.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace quelvar::test {

namespace {
const char kMarker[] = "QUELVAR_TEST_RERUN";
}

int runCommand(const QStringList &command, const QStringList &environment, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setEnvironment(environment);
    process.start(command.value(0), command.mid(1));
    const bool ended = process.waitForFinished(kPatienceMs);
    // Read before the kill, so a command that ran out of time still hands over what it wrote until
    // then.
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    if (!ended) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QStringList thisTestsCommand()
{
    // This is null when no test is running, so call it only from inside a test.
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    return {
        QCoreApplication::applicationFilePath(),
        QStringLiteral("--gtest_filter=%1.%2")
            .arg(QString::fromLatin1(test->test_suite_name()), QString::fromLatin1(test->name()))};
}

QString rerunMarker()
{
    return QString::fromLatin1(kMarker) + QStringLiteral("=1");
}

bool isRerun()
{
    return qEnvironmentVariableIsSet(kMarker);
}

bool rerunThisTest(const QStringList &variables)
{
    QString output;
    const int status
        = runCommand(thisTestsCommand(),
                     QProcess::systemEnvironment() + variables + QStringList{rerunMarker()},
                     &output);
    if (status != 0)
        ADD_FAILURE() << "with " << qPrintable(variables.join(u' ')) << ", status " << status
                      << ":\n"
                      << qPrintable(output);
    return status == 0;
}

} // namespace quelvar::test
