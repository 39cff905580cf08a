#include "filetransaction.h"

#include "fileerror.h"
#include "filelock.h"
#include "filereading.h"
#include "folders.h"
#include "userfiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvar::files {

namespace {

// The temporary file of a save of "<file>" is "<file>.quelvar-new-" and six random characters:
// a name only these saves make, so that the next one can tell a killed save's file from any
// other program's. A save holds a flock() on its own from making it to its rename, so that a
// temporary file with no lock on it is one that no live save owns.
constexpr char kNewFileInfix[] = ".quelvar-new-";
constexpr int kNewFileRandomChars = 6;

// How often a change runs again after its lock file was removed while it held it.
constexpr int kMaxAttempts = 100;

QString cannotWrite()
{
    return QCoreApplication::translate("quelvar::files", "cannot write");
}

bool isNewFileOf(const QByteArray &entry, const QByteArray &prefix)
{
    return entry.size() == prefix.size() + kNewFileRandomChars && entry.startsWith(prefix);
}

// Whether the entry name of folder fd is a temporary file that no live save owns; it stays
// locked by fd while it lives, so that no save can take it up meanwhile.
bool isLeft(int folder, const QByteArray &name, int &fd)
{
    fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened = {};
    struct stat named = {};
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0
           && S_ISREG(opened.st_mode)
           && ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
           && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev;
}

// Removes the temporary files that saves of file killed before their rename left in its folder.
void removeLeftNewFiles(const QString &file)
{
    const QFileInfo info(file);
    const QByteArray prefix = QFile::encodeName(info.fileName()) + kNewFileInfix;
    const QByteArray folder = QFile::encodeName(info.path());
    DIR *entries = ::opendir(folder.constData());
    if (!entries)
        return; // the write that follows reports what is wrong with the folder
    const auto closeEntries = qScopeGuard([entries] { ::closedir(entries); });
    while (const dirent *entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (!isNewFileOf(name, prefix) || (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN))
            continue;
        int fd = -1;
        if (isLeft(::dirfd(entries), name, fd))
            ::unlinkat(::dirfd(entries), name.constData(), 0);
        if (fd >= 0)
            ::close(fd);
    }
}

// A new file is the user's alone, whatever the umask; a file that is there keeps the mode its
// user gave it.
mode_t modeFor(const std::optional<struct stat> &old)
{
    return old ? old->st_mode & 0755 : S_IRUSR | S_IWUSR;
}

std::optional<struct stat> statusOf(const QString &file)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(file).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

// Gives the new file fd the owner and group of the file it replaces (a save as root of another
// user's file), or of its folder when it replaces none, so that the file stays its user's.
void keepOwner(const QString &file, const std::optional<struct stat> &old, int fd)
{
    if (!old) {
        takeOwnerOf(QFileInfo(file).absolutePath(), fd, cannotWrite(), file);
        return;
    }
    if (!giveOwner(fd, old->st_uid, old->st_gid))
        raiseFileError(cannotWrite(),
                       file,
                       QCoreApplication::translate(
                           "quelvar::files",
                           "the new file cannot be given the owner and group of the old "
                           "one: %1")
                           .arg(systemReason(errno)));
}

// A file without its owner's write permission is one they made read-only: nobody replaces it,
// root neither (for whom access() grants everything).
void refuseReadOnly(const QString &file, const QString &path)
{
    const std::optional<struct stat> info = statusOf(file);
    if (info && !(info->st_mode & S_IWUSR))
        raiseFileError(
            cannotWrite(), path, QCoreApplication::translate("quelvar::files", "it is read-only"));
    if (::access(QFile::encodeName(file).constData(), W_OK) != 0)
        raiseFileError(cannotWrite(), path, systemReason(errno));
}

// Makes the temporary file of a save of file, locked as a live save's; gives its descriptor.
int makeNewFile(const QString &file, QByteArray &name)
{
    while (true) {
        name = QFile::encodeName(file) + kNewFileInfix + QByteArray(kNewFileRandomChars, 'X');
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            raiseFileError(cannotWrite(), file, systemReason(errno));
        // Another save's sweep may have taken it for a killed save's before it was locked.
        if (::flock(fd, LOCK_EX) == 0 && isFileAt(fd, name))
            return fd;
        ::close(fd);
    }
}

// Writes bytes to a new file that replaces file only once all of them are on disk, with every
// write checked: a short one (a full disk, the file size limit) fails the save. Gives false,
// and leaves the file as it was, when the lock was lost before the rename.
bool writeWholeFile(const QString &file, const QByteArray &bytes, const FileLock &lock)
{
    QByteArray name;
    int fd = makeNewFile(file, name);
    bool renamed = false;
    const auto cleanUp = qScopeGuard([&] {
        if (!renamed)
            ::unlink(name.constData());
        ::close(fd);
    });
    const auto fail = [&](int error) {
        raiseFileError(cannotWrite(), file, systemReason(error));
    };
    const std::optional<struct stat> old = statusOf(file);
    keepOwner(file, old, fd); // before the mode: a change of owner may clear bits of it
    if (::fchmod(fd, modeFor(old)) != 0)
        fail(errno);
    if (!writeAll(fd, bytes))
        fail(errno);
    if (::fsync(fd) != 0)
        fail(errno);
    if (!lock.isStillHeld())
        return false;
    if (::rename(name.constData(), QFile::encodeName(file).constData()) != 0)
        fail(errno);
    renamed = true;
    syncFolder(QFileInfo(file).absolutePath(), cannotWrite(), file);
    return true;
}

} // namespace

bool writeAll(int fd, QByteArrayView bytes)
{
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t now = ::write(fd, bytes.data() + written, size_t(bytes.size() - written));
        if (now < 0 && errno == EINTR)
            continue;
        if (now == 0)
            errno = ENOSPC;
        if (now <= 0)
            return false;
        written += now;
    }
    return true;
}

void changeFile(const QString &path, const FileChange &change)
{
    const QString file = userPath(path, cannotWrite()).file;
    for (int attempt = 0;; ++attempt) {
        // Each attempt lost its lock to a removal by hand: one that keeps removing it (faster
        // than a save takes) gets an error rather than a save that never ends.
        if (attempt == kMaxAttempts)
            raiseFileError(cannotWrite(),
                           path,
                           QCoreApplication::translate("quelvar::files",
                                                       "its lock file \"%1\" was removed %2 "
                                                       "times while it was held")
                               .arg(lockFilePath(file))
                               .arg(kMaxAttempts));
        const FileLock lock(file);
        removeLeftNewFiles(file);
        std::optional<QByteArray> current = readFileBytes(file);
        if (current)
            refuseReadOnly(file, path);
        const std::optional<QByteArray> next = change(std::move(current));
        // A lock lost before the rename leaves the file to the one who took it; one lost after
        // may have let another read the file before the rename: then this change comes again,
        // on what the file holds by then.
        if (!next || (writeWholeFile(file, *next, lock) && lock.isStillHeld()))
            return;
    }
}

} // namespace quelvar::files
