#include "filelock.h"

#include "filetransaction.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace quelvar::files {

namespace {

LockWaitHook &lockWaitHook()
{
    static LockWaitHook hook;
    return hook;
}

[[noreturn]] void raiseLockError(const QString &file, const QString &reason)
{
    raiseFileError(QCoreApplication::translate("quelvar::files", "cannot lock"), file, reason);
}

// Why lockPath could not be made or opened, as its user can mend it.
QString cannotMakeReason(const QString &lockPath, int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("quelvar::files", "no permission to make \"%1\"")
            .arg(lockPath);
    case EISDIR:
    case ELOOP: // a symbolic link, which the lock file never follows
        return QCoreApplication::translate("quelvar::files",
                                           "\"%1\" is in the way of its lock file")
            .arg(lockPath);
    case ENOSPC: {
        // The kernel says ENOSPC for a file system out of inodes too.
        struct statvfs room = {};
        const bool noInode
            = ::statvfs(QFile::encodeName(QFileInfo(lockPath).absolutePath()), &room) == 0
              && room.f_files > 0 && room.f_favail == 0;
        return (noInode ? QCoreApplication::translate("quelvar::files",
                                                      "no inode is left to make \"%1\"")
                        : QCoreApplication::translate("quelvar::files",
                                                      "no space is left to make \"%1\""))
            .arg(lockPath);
    }
    default:
        return QCoreApplication::translate("quelvar::files", "\"%1\" cannot be made: %2")
            .arg(lockPath, QString::fromLocal8Bit(std::strerror(error)));
    }
}

// flock() blocks in the kernel with no time-out of its own. The wait is bounded by a timer of the
// waiting thread that sends it a signal whose handler does nothing and is installed without
// SA_RESTART, so that flock() returns EINTR. The timer keeps firing after it first expires: a
// signal that came just before flock() began to wait would leave it blocked for good otherwise.
// A thread that does the blocking wait would be no simpler, since nothing but a signal ends it
// either, and it would hold the lock on its own when it came after the waiter gave up.
int waitBoundSignal()
{
    return SIGRTMIN + 5; // a real-time signal nothing else in these programs uses
}

void doNothing(int) {}

class WaitBound
{
public:
    explicit WaitBound(qint64 ms)
    {
        static std::once_flag handlerInstalled;
        std::call_once(handlerInstalled, [] {
            struct sigaction action = {};
            action.sa_handler = doNothing;
            sigemptyset(&action.sa_mask);
            ::sigaction(waitBoundSignal(), &action, nullptr);
        });
        sigset_t signal;
        sigemptyset(&signal);
        sigaddset(&signal, waitBoundSignal());
        pthread_sigmask(SIG_UNBLOCK, &signal, &m_oldMask);

        struct sigevent event = {};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = waitBoundSignal();
        event._sigev_un._tid = ::gettid(); // glibc names no accessor for it
        m_armed = ::timer_create(CLOCK_MONOTONIC, &event, &m_timer) == 0;
        if (!m_armed)
            return;
        constexpr long kRepeatNs = 50'000'000;
        struct itimerspec when = {};
        when.it_value.tv_sec = ms / 1000;
        when.it_value.tv_nsec = (ms % 1000) * 1'000'000 + 1; // never all zero, which disarms
        when.it_interval.tv_nsec = kRepeatNs;
        m_armed = ::timer_settime(m_timer, 0, &when, nullptr) == 0;
    }
    ~WaitBound()
    {
        ::timer_delete(m_timer);
        pthread_sigmask(SIG_SETMASK, &m_oldMask, nullptr);
    }
    WaitBound(const WaitBound &) = delete;
    WaitBound &operator=(const WaitBound &) = delete;

    bool isArmed() const { return m_armed; }

private:
    timer_t m_timer = {};
    sigset_t m_oldMask = {};
    bool m_armed = false;
};

// Waits until fd's lock is taken (true) or deadline has passed (false). armed runs once the
// bound is armed: whatever it takes counts toward the wait, and a signal that comes meanwhile is
// the one the repeat of the bound's timer makes up for.
bool waitForLock(const QString &file,
                 int fd,
                 const QDeadlineTimer &deadline,
                 const std::function<void()> &armed)
{
    if (deadline.hasExpired())
        return false;
    const WaitBound bound(deadline.remainingTime());
    if (!bound.isArmed())
        raiseLockError(file, QString::fromLocal8Bit(std::strerror(errno)));
    armed();
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            raiseLockError(file, QString::fromLocal8Bit(std::strerror(errno)));
        if (deadline.hasExpired())
            return false;
    }
    return true;
}

// Whether fd is still the file at path: the holder before removes it before it releases it.
bool isStillAt(int fd, const QByteArray &path)
{
    struct stat opened = {};
    struct stat named = {};
    return ::fstat(fd, &opened) == 0 && opened.st_nlink > 0 && ::stat(path, &named) == 0
           && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

} // namespace

LockWaitHook setLockWaitHook(LockWaitHook hook)
{
    return std::exchange(lockWaitHook(), std::move(hook));
}

FileLock::FileLock(const QString &file)
    : m_lockPath(file + QLatin1String(".lock"))
{
    const QByteArray lockName = QFile::encodeName(m_lockPath);
    const QDeadlineTimer deadline(kLockPatienceMs);
    bool waiting = false;
    const auto endWait = qScopeGuard([&waiting] {
        if (waiting && lockWaitHook())
            lockWaitHook()(false);
    });
    while (true) {
        // Read only is enough for flock(); O_NONBLOCK keeps a pipe in the lock's place from
        // blocking the open, and O_NOFOLLOW a link there from making a file elsewhere.
        const int fd = ::open(lockName.constData(),
                              O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                              S_IRUSR | S_IWUSR);
        if (fd < 0)
            raiseLockError(file, cannotMakeReason(m_lockPath, errno));
        auto closeFd = qScopeGuard([fd] { ::close(fd); });
        struct stat info = {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
            raiseLockError(file, cannotMakeReason(m_lockPath, EISDIR));
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK)
                raiseLockError(file, QString::fromLocal8Bit(std::strerror(errno)));
            const auto beginWait = [&waiting] {
                if (!waiting && lockWaitHook())
                    lockWaitHook()(true);
                waiting = true;
            };
            if (!waitForLock(file, fd, deadline, beginWait))
                raiseLockError(
                    file,
                    QCoreApplication::translate("quelvar::files",
                                                "another process has held \"%1\" for %2 seconds")
                        .arg(m_lockPath)
                        .arg(kLockPatienceMs / 1000));
        }
        if (isStillAt(fd, lockName)) {
            closeFd.dismiss();
            m_fd = fd;
            return;
        }
    }
}

FileLock::~FileLock()
{
    ::unlink(QFile::encodeName(m_lockPath).constData());
    ::close(m_fd);
}

} // namespace quelvar::files
