/*
 * Runs the holder program as a child process and takes its first output line as the sign that the
 * file's lock is held; ending the child gives the lock up.
 */
#include "lockholder.h"

#include "patience.h"

#include <csignal>

namespace quelvar::test {

LockHolder::LockHolder(const QString &file)
{
    m_process.start(QStringLiteral(QUELVAR_TEST_LOCK_HOLDER), {file});
    m_process.waitForReadyRead(kPatienceMs);
    // After a timeout or a failed start the line is empty, which leaves m_holding false.
    m_holding = m_process.readLine() == "holding\n";
}

LockHolder::~LockHolder()
{
    kill();
}

QString LockHolder::failure()
{
    return QString::fromLocal8Bit(m_process.readAllStandardError());
}

void LockHolder::stop()
{
    ::kill(pid_t(m_process.processId()), SIGSTOP);
}

void LockHolder::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill(); // SIGKILL ends a stopped process too
    m_process.waitForFinished(kPatienceMs);
}

} // namespace quelvar::test
