#include "filelock.h"

#include "fileerror.h"
#include "userfiles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>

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
#include <sys/sysmacros.h>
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
            .arg(lockPath, systemReason(error));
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
        raiseLockError(file, systemReason(errno));
    armed();
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            raiseLockError(file, systemReason(errno));
        if (deadline.hasExpired())
            return false;
    }
    return true;
}

// What a lock file this layer made holds: no other file that is named like one is removed.
constexpr QByteArrayView kLockMark = "Quelvar lock\n";

// The name a lock file is made under before it is linked into its place whole, with its mark and
// its owner: that of a save's temporary file (filetransaction.h), so that what a killed process
// left there is removed by the next save of the file.
QByteArray newLockName(const QString &file)
{
    return QFile::encodeName(file) + ".quelvar-new-XXXXXX";
}

// Makes the lock file at lockName, locked, and gives its descriptor; -1 when something is there
// already (errno EEXIST), or it cannot be made so (errno tells).
int makeLockFile(const QString &file, const QByteArray &lockName)
{
    QByteArray name = newLockName(file);
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    // The mark needs room, which a full disk has not: a lock file without it is still removed by
    // its maker.
    [[maybe_unused]] const ssize_t marked = ::write(fd, kLockMark.data(), size_t(kLockMark.size()));
    struct stat folder = {};
    const bool made
        = ::flock(fd, LOCK_EX | LOCK_NB) == 0
          && ::stat(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), &folder) == 0
          && giveOwner(fd, folder.st_uid, folder.st_gid)
          && ::link(name.constData(), lockName.constData()) == 0;
    const int error = errno;
    ::unlink(name.constData());
    if (!made) {
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Gives the lock file fd its folder's owner where this process may; one it may not stays its own,
// and its maker removes it.
void takeFolderOwnerIfAllowed(const QString &file, int fd)
{
    struct stat folder = {};
    if (::stat(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), &folder) == 0)
        giveOwner(fd, folder.st_uid, folder.st_gid);
}

// Whether fd holds the mark of a lock file this layer made.
bool isMarked(int fd)
{
    QFile lock;
    if (!lock.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) || !lock.seek(0))
        return false;
    return lock.read(kLockMark.size() + 1) == kLockMark;
}

// Whether some process holds a lock on the file at path, as the kernel lists them in /proc/locks;
// nothing when that cannot be told (also when there is no such file).
std::optional<bool> isLockedByAnyone(const QByteArray &path)
{
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0)
        return std::nullopt;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "08:01:1234": the device's numbers in hexadecimal, the inode in decimal.
    const QByteArray id = QByteArray::number(::major(info.st_dev), 16).rightJustified(2, '0') + ':'
                          + QByteArray::number(::minor(info.st_dev), 16).rightJustified(2, '0')
                          + ':' + QByteArray::number(qulonglong(info.st_ino));
    for (const QByteArray &line : locks.readAll().split('\n')) {
        if (line.split(' ').contains(id))
            return true;
    }
    return false;
}

} // namespace

LockWaitHook setLockWaitHook(LockWaitHook hook)
{
    return std::exchange(lockWaitHook(), std::move(hook));
}

FileLock::FileLock(const QString &file)
    : m_lockPath(lockFilePath(file))
{
    const QByteArray lockName = QFile::encodeName(m_lockPath);
    const QDeadlineTimer deadline(kLockPatienceMs);
    bool waiting = false;
    const auto beginWait = [&waiting] {
        if (!waiting && lockWaitHook())
            lockWaitHook()(true);
        waiting = true;
    };
    const auto endWait = qScopeGuard([&waiting] {
        if (waiting && lockWaitHook())
            lockWaitHook()(false);
    });
    const auto heldTooLong = [&] {
        raiseLockError(file,
                       QCoreApplication::translate("quelvar::files",
                                                   "another process has held \"%1\" for %2 seconds")
                           .arg(m_lockPath)
                           .arg(kLockPatienceMs / 1000));
    };
    while (true) {
        int fd = makeLockFile(file, lockName);
        if (fd >= 0) {
            m_fd = fd;
            m_made = true;
            return; // locked before anyone could see it
        }
        // Read only is enough for flock(); O_NONBLOCK keeps a pipe in the lock's place from
        // blocking the open, and O_NOFOLLOW a link there from making a file elsewhere.
        const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
        bool made = false;
        if (errno != EEXIST) {
            // No links here, or no owner to give: made in its place, then.
            fd = ::open(lockName.constData(), flags | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
            made = fd >= 0;
            if (made)
                takeFolderOwnerIfAllowed(file, fd);
        }
        if (fd < 0 && errno == EEXIST) {
            fd = ::open(lockName.constData(), flags);
            if (fd < 0 && errno == ENOENT)
                continue; // released and removed meanwhile
        }
        if (fd < 0 && errno == EACCES) {
            // Another user's, left by a process that died or held by one that lives.
            const std::optional<bool> locked = isLockedByAnyone(lockName);
            if (locked == false) {
                if (::unlink(lockName.constData()) == 0 || errno == ENOENT)
                    continue;
            } else if (locked == true) {
                beginWait();
                if (deadline.hasExpired())
                    heldTooLong();
                QThread::msleep(20); // nothing to block on: this process cannot open it
                continue;
            }
            errno = EACCES;
        }
        if (fd < 0)
            raiseLockError(file, cannotMakeReason(m_lockPath, errno));
        auto closeFd = qScopeGuard([fd] { ::close(fd); });
        struct stat info = {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
            raiseLockError(file, cannotMakeReason(m_lockPath, EISDIR));
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK)
                raiseLockError(file, systemReason(errno));
            if (!waitForLock(file, fd, deadline, beginWait))
                heldTooLong();
        }
        if (isFileAt(fd, lockName)) {
            closeFd.dismiss();
            m_fd = fd;
            m_made = made;
            return;
        }
        if (made) // taken over by another's removal meanwhile
            continue;
    }
}

FileLock::~FileLock()
{
    if (isStillHeld() && (m_made || isMarked(m_fd)))
        ::unlink(QFile::encodeName(m_lockPath).constData());
    ::close(m_fd);
}

bool FileLock::isStillHeld() const
{
    return isFileAt(m_fd, QFile::encodeName(m_lockPath));
}

FolderLock::FolderLock(const QString &folder, const QString &file)
    : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (m_fd < 0 || ::flock(m_fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK)
        return;
    auto closeFd = qScopeGuard([this] { ::close(m_fd); }); // no destructor after a raise
    if (!waitForLock(file, m_fd, QDeadlineTimer(kLockPatienceMs), [] {}))
        raiseLockError(file,
                       QCoreApplication::translate("quelvar::files",
                                                   "another process has held the folder \"%1\" "
                                                   "for %2 seconds")
                           .arg(folder)
                           .arg(kLockPatienceMs / 1000));
    closeFd.dismiss();
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString lockFilePath(const QString &file)
{
    return file + QLatin1String(".lock");
}

bool isFileAt(int fd, const QByteArray &path)
{
    struct stat opened = {};
    struct stat named = {};
    return ::fstat(fd, &opened) == 0 && opened.st_nlink > 0
           && ::lstat(path.constData(), &named) == 0 && named.st_dev == opened.st_dev
           && named.st_ino == opened.st_ino;
}

} // namespace quelvar::files
