#pragma once

#include <QProcess>
#include <QString>

// Another process in the middle of a change of a file (quelvar-test-lock-holder), holding the
// file's lock until it is ended.
namespace quelvar::test {

class LockHolder
{
public:
    // Starts the holder and waits until it holds the lock of file (see isHolding()).
    explicit LockHolder(const QString &file);
    ~LockHolder();
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

    bool isHolding() const { return m_holding; }
    // What the holder said when it could not take the lock.
    QString failure();
    // Stops it (SIGSTOP): alive, holding the lock, doing nothing.
    void stop();
    // Kills it and waits for its end, which releases the lock.
    void kill();

private:
    QProcess m_process;
    bool m_holding = false;
};

} // namespace quelvar::test
