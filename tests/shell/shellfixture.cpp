/*
 * Prepares what a started child must not inherit, an environment variable and an open descriptor,
 * next to a fresh copy of the recorder, and undoes both after the test.
 */
#include "shellfixture.h"

#include <QDir>

#include <cerrno>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quelvar::test;

void ShellTest::SetUp()
{
    recorder = copyRecorderTo(QDir(scratchFolder()).filePath(QStringLiteral("My Tools/rec order")));
    ASSERT_FALSE(recorder.isEmpty());
    qputenv("QUELVAR_AUTOMATION_ADDRESS", "unix:path=/tmp/quelvar-test-link");
    strayDescriptor = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(strayDescriptor, 3);
}

void ShellTest::TearDown()
{
    if (strayDescriptor >= 0)
        ::close(strayDescriptor);
    qunsetenv("QUELVAR_AUTOMATION_ADDRESS");
    qunsetenv("QUELVAR_RECORD");
}

bool reaped(pid_t pid)
{
    siginfo_t info{};
    // WNOWAIT leaves a zombie where it is, so asking never collects the child. ECHILD means that
    // there is no such child any more.
    return waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
}
