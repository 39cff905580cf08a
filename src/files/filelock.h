#pragma once

#include <QString>

#include <functional>

// The lock a change of a file is made under: a flock(2) on "<file>.lock" beside it, which the
// kernel releases when its holder ends, however it ends. Nothing ever takes a lock over: a holder
// that died has no lock any more, and one that is alive (if stopped or hung) still holds it, so
// that a waiter gives up after kLockPatienceMs. A lock file holds one line that says it is one
// (nothing is synced), so that the layer removes only lock files it made; it gets the owner and
// group of its folder, so that a lock file root left behind in a user's folder is the user's.
namespace quelvar::files {

// How long a change waits for another process's lock. A lock is held for one read and one write
// of a file, and a save of a list of a million programs takes seconds.
constexpr int kLockPatienceMs = 10'000;

// Called with true when a change begins to wait for another process's lock and with false when
// the wait ends, taken or given up: a window can show it is busy meanwhile.
using LockWaitHook = std::function<void(bool waiting)>;

// Sets the hook every later wait calls (an empty one calls nothing) and gives the one before, for
// a new hook to call too.
LockWaitHook setLockWaitHook(LockWaitHook hook);

class FileLock
{
public:
    // Takes the lock of file, which names the file itself rather than a symbolic link to it, so
    // that every path to one file shares one lock.
    // Raises Error 75 naming file when the lock file cannot be made (and why: no permission,
    // no space or no inode left, something else in its way) or another process holds the lock
    // longer than kLockPatienceMs.
    // A lock file that this process may not open (left by another user's process, before lock
    // files took their folder's owner) is removed when no process holds a lock on it, and
    // waited for like any other when one does.
    explicit FileLock(const QString &file);
    // Removes the lock file and releases the lock, in this order, so that nobody takes a lock
    // on a file that is no longer the lock (see the constructor).
    ~FileLock();

    // Whether the lock file at its path is still the one held: one removed by hand while it was
    // held lets another process take a new one.
    bool isStillHeld() const;

    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
    QString m_lockPath;
    int m_fd = -1;
    bool m_made = false; // by this process
};

// A moment's lock on a folder, for what must not happen between two other steps of a change (no
// other process of this layer replaces a file in the folder meanwhile). Unlike a lock file it
// cannot be removed by hand. A folder that cannot be locked here (a file system without flock()
// on folders) is no error: the lock file alone excludes then. Raises Error 75 naming file when
// another process holds it longer than kLockPatienceMs.
class FolderLock
{
public:
    FolderLock(const QString &folder, const QString &file);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    int m_fd = -1;
};

// The lock file of file: "<file>.lock" beside it.
QString lockFilePath(const QString &file);

// Whether fd is still the file at path (the same device and inode, and not removed).
bool isFileAt(int fd, const QByteArray &path);

} // namespace quelvar::files
