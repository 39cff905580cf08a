/*
 * Runs the add-in host as a child process and talks to it in lines, commands on its standard input
 * and answers on its standard output. takeOutput() sorts what arrives into messages and answers,
 * each with its own queue, so a message that comes before an answer does not disturb send().
 * Answers are matched to commands by order alone, so one left unread is taken for the next
 * command's. Standard error gathers in m_errors for the whole session.
 */
#include "hostsession.h"

#include "processes.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>

namespace quelvar::test {

namespace {
// A command the host does not know: its error line marks the end of what came before it.
const QString kFence = QStringLiteral("end-of-rows");
const QString kFenceAnswer = QStringLiteral("error: unknown command: end-of-rows");
const QString kMessagePrefix = QStringLiteral("message: ");

QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}
} // namespace

QStringList menuWithPrograms(const QStringList &captions)
{
    QStringList rows{kManagerRow, QStringLiteral("2 Quelvar")};
    int position = 0;
    // The captions A and B give "2.1 A" and "2.2 B", then Maintenance as 2.3 and About as 2.4. The
    // caption is the last arg(), so a "%1" inside it is not replaced.
    for (const QString &caption : captions)
        rows.append(QStringLiteral("2.%1 %2").arg(++position).arg(caption));
    rows.append(QStringLiteral("2.%1 <&Quelvar Maintenance...>").arg(++position));
    rows.append(QStringLiteral("2.%1 <&About Quelvar...>").arg(++position));
    return rows;
}

QString builtProgram(const QString &name)
{
    return QStringLiteral(QUELVAR_BUILD_DIR "/") + name;
}

// Returns -1 for a timeout, a failed start and a crash alike; a normal exit gives 0 to 255.
int runQuelvarOnce(int timeoutMs)
{
    QProcess quelvar;
    quelvar.setProcessEnvironment(withoutDisplay());
    quelvar.setProcessChannelMode(QProcess::ForwardedChannels);
    quelvar.start(builtProgram(QStringLiteral("quelvar")), {QStringLiteral("--quiet")});
    if (!quelvar.waitForFinished(timeoutMs)) {
        quelvar.kill();
        quelvar.waitForFinished();
        return -1;
    }
    return quelvar.exitStatus() == QProcess::NormalExit ? quelvar.exitCode() : -1;
}

QStringList HostSession::defaultCommandLine()
{
    return {builtProgram(QStringLiteral("addin-host")), QStringLiteral("--script")};
}

HostSession::HostSession(const QStringList &commandLine, int replyTimeoutMs)
    : m_replyTimeoutMs(replyTimeoutMs)
{
    m_process.setProcessEnvironment(withoutDisplay());
    // Tests stop add-ins, which are the host's children.
    startInASessionOfItsOwn(m_process);
    m_process.start(commandLine.value(0), commandLine.mid(1));
    m_started = m_process.waitForStarted(m_replyTimeoutMs);
}

HostSession::~HostSession()
{
    if (m_process.state() != QProcess::NotRunning) {
        // The end of its input lets the host leave by itself; it is killed only when the timeout
        // has passed.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(m_replyTimeoutMs)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Only add-ins whose process id was fetched through pid() are on this list.
    killAll(m_addInPids);
}

bool HostSession::readMoreLines()
{
    const bool ready = m_process.waitForReadyRead(m_replyTimeoutMs);
    // Read even after a failed wait, so that the last words of a host that died are kept.
    m_errors += m_process.readAllStandardError();
    if (!ready)
        return false;
    takeOutput();
    return true;
}

void HostSession::takeOutput()
{
    // Bytes after the last newline wait in m_partial. If "pid 4" arrives first and "2", a newline
    // and "message: Hi" with its newline later, the second call queues the answer "pid 42" and the
    // message "Hi". Decoding whole lines keeps a character of several bytes from being split.
    m_partial += m_process.readAllStandardOutput();
    qsizetype end;
    while ((end = m_partial.indexOf('\n')) >= 0) {
        const QString line = QString::fromLocal8Bit(m_partial.left(end));
        m_partial.remove(0, end + 1);
        if (line.startsWith(kMessagePrefix))
            m_messages.append(line.mid(kMessagePrefix.size()));
        else
            m_lines.append(line);
    }
}

QString HostSession::nextLine()
{
    const QDeadlineTimer deadline(m_replyTimeoutMs);
    while (m_lines.isEmpty()) {
        if (deadline.hasExpired() || !readMoreLines())
            return {};
    }
    return m_lines.takeFirst();
}

// For commands answered by exactly one line; further lines would stay queued for the next caller.
QString HostSession::send(const QString &command)
{
    sendOnly(command);
    return nextLine();
}

void HostSession::sendOnly(const QString &command)
{
    m_process.write(command.toLocal8Bit() + '\n');
    // Out now: the caller may wait for its effect without running an event loop.
    m_process.waitForBytesWritten(m_replyTimeoutMs);
}

QStringList HostSession::rows(const QString &command)
{
    sendOnly(command);
    sendOnly(kFence);
    QStringList rows;
    for (;;) {
        const QString line = nextLine();
        // nextLine() gives an empty string when the host falls silent or dies, so the loop ends
        // then too, with the rows read so far.
        if (line.isEmpty() || line == kFenceAnswer)
            return rows;
        rows.append(line);
    }
}

qint64 HostSession::pid(const QString &progId)
{
    const QString line = send(QStringLiteral("pid ") + progId);
    if (!line.startsWith(QStringLiteral("pid ")))
        return 0;
    const qint64 pid = line.mid(4).toLongLong();
    // To kill(), 0 and negative numbers mean groups of processes, so they stay off the list the
    // destructor passes to killAll().
    if (pid > 0 && !m_addInPids.contains(pid))
        m_addInPids.append(pid);
    return pid;
}

bool HostSession::waitForMessage()
{
    const QDeadlineTimer deadline(m_replyTimeoutMs);
    while (m_messages.isEmpty()) {
        if (deadline.hasExpired() || !readMoreLines())
            return false;
    }
    return true;
}

QStringList HostSession::takeMessages()
{
    // A host that has exited printed all it will.
    if (m_process.state() == QProcess::NotRunning) {
        takeOutput();
        return std::exchange(m_messages, {});
    }
    // Every message printed before the fence's answer is in by then.
    const QString answer = send(kFence);
    // An answer left unread by an earlier command turns up here in place of the fence's; the added
    // entry makes that show in the test's comparison.
    if (answer != kFenceAnswer)
        m_messages.append(QStringLiteral("(out of step: %1)").arg(answer));
    return std::exchange(m_messages, {});
}

int HostSession::closeAndWait()
{
    m_process.closeWriteChannel();
    // A host that does not end in time is left running here; the destructor kills it.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(m_replyTimeoutMs))
        return -1;
    m_errors += m_process.readAllStandardError();
    takeOutput();
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

void HostSession::killHost()
{
    // Standard output is not collected here: takeMessages() does that once the process is down.
    m_process.kill();
    m_process.waitForFinished(m_replyTimeoutMs);
    m_errors += m_process.readAllStandardError();
}

QString HostSession::errorOutput()
{
    m_errors += m_process.readAllStandardError();
    return QString::fromLocal8Bit(m_errors);
}

} // namespace quelvar::test
