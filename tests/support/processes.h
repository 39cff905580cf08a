#pragma once

#include <QList>

class QProcess;

// What /proc tells about other processes, for tests that end processes from outside and check
// that nothing is left behind.
namespace quelvar::test {

// The state letter of /proc/PID/stat ('R', 'S', 'Z', ...), or 0 when there is no such process.
char processState(qint64 pid);
// A process that exists and has not ended: a zombie has ended, it only waits to be reaped.
bool processRuns(qint64 pid);
// The parent's id, or 0 when there is no such process.
qint64 parentOf(qint64 pid);
// Every process below pid: its children, their children, ...
QList<qint64> descendantsOf(qint64 pid);

// The number of open descriptors of pid, -1 when it cannot be read.
int openDescriptorCount(qint64 pid);
// VmRSS of pid in KiB, -1 when it cannot be read.
qint64 residentKiB(qint64 pid);

// Makes this process the subreaper of everything it starts: an orphan below it becomes its child
// instead of init's, so that the test can see it end and reap it.
bool becomeSubreaper();
// Waits up to timeoutMs for pid to end (gone, or a zombie), reaping it when it is an orphan that
// came to this process. Gives whether it ended in time. Not for QProcess's own children.
bool waitForProcessEnd(qint64 pid, int timeoutMs);
// Children of this process that are still running; orphans that ended meanwhile are reaped.
// Children that QProcess started and still waits for are left to it.
QList<qint64> runningOrphans(const QList<qint64> &ownChildren = {});

// Makes every later start of process begin a session of its own, as a desktop starts a program.
// A test that stops the process or a child of it needs that: stopped in the test's own process
// group, it would be hung up (and continued) by the kernel once the shell that started ctest in
// the background ends, which leaves that group orphaned with a stopped member.
void startInASessionOfItsOwn(QProcess &process);

// Sends SIGKILL to each pid that still runs; for a fixture's TearDown.
void killAll(const QList<qint64> &pids);

} // namespace quelvar::test
