/*
 * Runs the add-in host as a child process and talks to it line by line: commands go to its
 * standard input, and readMoreLines() sorts what comes back into result lines and messages. The
 * waiting methods build on that one, so a message that arrives between a command and its answer is
 * kept for takeMessages() and not taken for the answer. A command's answer has to be read before
 * the next command is sent, or later answers are matched with the wrong command.
 */
#include "scripthost.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>

#include <csignal>

namespace quelvar::test {

namespace {
// Bounds every wait, so that a host that stopped answering fails the test instead of hanging it.
constexpr int kReplyTimeoutMs = 20000;
// A command the host does not know: its error line marks the end of a menu's rows.
const QString kFence = QStringLiteral("end-of-rows");
const QString kMessagePrefix = QStringLiteral("message: ");
} // namespace

QString addInHostPath()
{
    return QStringLiteral(QUELVAR_BUILD_DIR "/addin-host");
}

QString quelvarPath()
{
    return QStringLiteral(QUELVAR_BUILD_DIR "/quelvar");
}

bool registerQuelvar()
{
    QProcess quelvar;
    quelvar.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    quelvar.setProcessChannelMode(QProcess::ForwardedChannels);
    quelvar.start(quelvarPath(), {});
    if (!quelvar.waitForFinished(kReplyTimeoutMs)) {
        quelvar.kill();
        quelvar.waitForFinished();
        return false;
    }
    return quelvar.exitStatus() == QProcess::NormalExit && quelvar.exitCode() == 0;
}

ScriptHost::ScriptHost(const QStringList &arguments)
{
    // The environment of now: the fixture's home and config folders.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_process.setProcessEnvironment(environment);
    m_process.start(addInHostPath(), QStringList{QStringLiteral("--script")} + arguments);
    m_started = m_process.waitForStarted(kReplyTimeoutMs);
}

// Ending the input first gives the host the chance to unload its add-ins; it is killed only if it
// has not ended in time.
ScriptHost::~ScriptHost()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(kReplyTimeoutMs)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // An add-in that outlived its host would hold on to the test's folders.
    for (qint64 pid : std::as_const(m_addInPids))
        ::kill(pid_t(pid), SIGKILL);
}

// Output may break off anywhere: from "loaded A\nmess" the line "loaded A" is taken, and "mess"
// waits in m_partial for the rest to arrive.
bool ScriptHost::readMoreLines()
{
    if (!m_process.waitForReadyRead(kReplyTimeoutMs)) {
        m_errors += m_process.readAllStandardError();
        return false;
    }
    m_errors += m_process.readAllStandardError();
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
    return true;
}

QString ScriptHost::nextLine()
{
    const QDeadlineTimer deadline(kReplyTimeoutMs);
    while (m_lines.isEmpty()) {
        if (deadline.hasExpired() || !readMoreLines())
            return {};
    }
    return m_lines.takeFirst();
}

QString ScriptHost::send(const QString &command)
{
    m_process.write(command.toLocal8Bit() + '\n');
    return nextLine();
}

void ScriptHost::sendOnly(const QString &command)
{
    m_process.write(command.toLocal8Bit() + '\n');
}

// The number of rows is not known beforehand, so a second command that must fail is sent along,
// and its error line ends the list. An empty line, which nextLine() gives on a time-out, ends it
// too.
QStringList ScriptHost::menu()
{
    m_process.write("menu\n" + kFence.toLocal8Bit() + '\n');
    QStringList rows;
    for (;;) {
        const QString line = nextLine();
        if (line.isEmpty() || line == QStringLiteral("error: unknown command: ") + kFence)
            return rows;
        rows.append(line);
    }
}

// From "pid 1234" the number is read after the four characters of "pid ". It is also remembered,
// so that the destructor can end a process that is still there.
qint64 ScriptHost::pid(const QString &progId)
{
    const QString line = send(QStringLiteral("pid ") + progId);
    if (!line.startsWith(QStringLiteral("pid ")))
        return 0;
    const qint64 pid = line.mid(4).toLongLong();
    if (pid > 0)
        m_addInPids.append(pid);
    return pid;
}

bool ScriptHost::waitForMessage()
{
    const QDeadlineTimer deadline(kReplyTimeoutMs);
    while (m_messages.isEmpty()) {
        if (deadline.hasExpired() || !readMoreLines())
            return false;
    }
    return true;
}

QStringList ScriptHost::takeMessages()
{
    // Every message printed before the fence's answer is in by then.
    const QString fenceAnswer = send(kFence);
    // Another answer means that commands and answers no longer match. It is put among the messages
    // so that a test expecting none fails and shows it.
    if (fenceAnswer != QStringLiteral("error: unknown command: ") + kFence)
        m_messages.append(QStringLiteral("(out of step: %1)").arg(fenceAnswer));
    return std::exchange(m_messages, {});
}

// The result -1 stands both for a host that did not end in time and for one that crashed.
int ScriptHost::closeAndWait()
{
    m_process.closeWriteChannel();
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(kReplyTimeoutMs))
        return -1;
    m_errors += m_process.readAllStandardError();
    m_partial += m_process.readAllStandardOutput();
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QString ScriptHost::errorOutput()
{
    m_errors += m_process.readAllStandardError();
    return QString::fromLocal8Bit(m_errors);
}

} // namespace quelvar::test
