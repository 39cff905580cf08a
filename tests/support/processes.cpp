/*
 * Answers questions about processes from /proc, and reaps or kills them from outside. Each call
 * reads /proc anew, so an answer holds for one moment only. statOf() supplies state and parent, on
 * which the tree walk, the waiting and the orphan listing build. Orphans come to this process only
 * if becomeSubreaper() was called before they lost their parent.
 */
#include "processes.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quelvar::test {

namespace {

// The zero defaults double as the answer for a process that is gone or whose line cannot be
// parsed.
struct StatLine
{
    char state = 0;
    qint64 parent = 0;
};

// "PID (COMM) S PPID ...": the command name may hold spaces and parentheses, so the fields are
// read after its last ")".
StatLine statOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = file.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return {};
    // Skips the parenthesis and the space after it: "42 (a b) S 7 1" leaves "S 7 1", so field 0 is
    // the state and field 1 the parent.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 2 || fields.at(0).isEmpty())
        return {};
    return {fields.at(0).at(0), fields.at(1).toLongLong()};
}

QList<qint64> allProcesses()
{
    QList<qint64> pids;
    for (const QString &name :
         QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        // Only a name that is a number throughout is a process; entries such as "self" or "sys"
        // fail the conversion.
        const qint64 pid = name.toLongLong(&number);
        if (number)
            pids.append(pid);
    }
    return pids;
}

// Looks at the parent alone, so children started directly by this process pass as well; callers
// have to keep those apart.
bool isOrphanChild(qint64 pid)
{
    return parentOf(pid) == qint64(::getpid());
}

} // namespace

char processState(qint64 pid)
{
    return pid > 0 ? statOf(pid).state : 0;
}

bool processRuns(qint64 pid)
{
    const char state = processState(pid);
    return state != 0 && state != 'Z' && state != 'X';
}

qint64 parentOf(qint64 pid)
{
    return pid > 0 ? statOf(pid).parent : 0;
}

QList<qint64> descendantsOf(qint64 pid)
{
    const QList<qint64> everyone = allProcesses();
    QList<QPair<qint64, qint64>> parents; // (pid, parent)
    for (const qint64 other : everyone)
        parents.append({other, parentOf(other)});
    QList<qint64> found;
    QList<qint64> frontier{pid};
    // Works level by level over one snapshot: if 10 started 11 and 11 started 12, asking for 10
    // finds 11, then 12. A pid enters the frontier only when first found, so the loop ends even if
    // ids reused during the snapshot form a ring.
    while (!frontier.isEmpty()) {
        const qint64 parent = frontier.takeFirst();
        for (const auto &[child, childParent] : std::as_const(parents)) {
            if (childParent == parent && !found.contains(child)) {
                found.append(child);
                frontier.append(child);
            }
        }
    }
    return found;
}

int openDescriptorCount(qint64 pid)
{
    const QDir folder(QStringLiteral("/proc/%1/fd").arg(pid));
    if (!folder.exists())
        return -1;
    // QDir::System keeps descriptors whose links lead to no ordinary file, such as pipes and
    // sockets, in the count.
    return int(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

qint64 residentKiB(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // "VmRSS:    1234 kB" loses its six-character label, then its padding, and the first word
        // left is 1234.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLongLong();
    }
    return -1;
}

bool becomeSubreaper()
{
    return ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
}

bool waitForProcessEnd(qint64 pid, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // The state is read before the deadline is checked, so even a timeout of 0 looks once.
        const char state = processState(pid);
        if (state == 'Z' && isOrphanChild(pid))
            ::waitpid(pid_t(pid), nullptr, WNOHANG);
        if (state == 0 || state == 'Z' || state == 'X')
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
}

QList<qint64> runningOrphans(const QList<qint64> &ownChildren)
{
    QList<qint64> running;
    for (const qint64 pid : allProcesses()) {
        // Own children are passed over before the reaping below, which would otherwise take the
        // exit status that QProcess waits for.
        if (!isOrphanChild(pid) || ownChildren.contains(pid))
            continue;
        if (processRuns(pid))
            running.append(pid);
        else
            ::waitpid(pid_t(pid), nullptr, WNOHANG);
    }
    return running;
}

void killAll(const QList<qint64> &pids)
{
    for (const qint64 pid : pids) {
        if (processRuns(pid))
            ::kill(pid_t(pid), SIGKILL);
    }
}

void startInASessionOfItsOwn(QProcess &process)
{
    // The modifier runs in the child between fork and exec, so only async-signal-safe calls such
    // as setsid belong in it.
    process.setChildProcessModifier([] { ::setsid(); });
}

} // namespace quelvar::test
