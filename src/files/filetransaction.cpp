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
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quelvar::files {

namespace {

// The temporary file of a save of "<file>" is "<file>.quelvar-new-" and six random characters:
// a name only these saves make, so that the next one can tell a killed save's file from any
// other program's. A save holds a flock() on its own from making it to its rename, so that a
// temporary file with no lock on it is one that no live save owns.
constexpr char kNewFileInfix[] = ".quelvar-new-";
constexpr int kNewFileRandomChars = 6;

// How often a change runs again after another process changed the file under a lock file that was
// removed while this one held it.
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

// Which file stands at a path, and as it was changed last: a save of this layer gives a new inode,
// a change in place a new size or time.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified = {};
    timespec changed = {};
    friend bool operator==(const FileIdentity &a, const FileIdentity &b)
    {
        return a.device == b.device && a.inode == b.inode && a.size == b.size
               && a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec
               && a.changed.tv_sec == b.changed.tv_sec && a.changed.tv_nsec == b.changed.tv_nsec;
    }
};

FileIdentity identityOf(const struct stat &info)
{
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

std::optional<FileIdentity> identityOf(const QString &file)
{
    const std::optional<struct stat> info = statusOf(file);
    return info ? std::optional(identityOf(*info)) : std::nullopt;
}

// The bytes of file and, in read, which file they were read from; nothing for either when there
// is no file.
std::optional<QByteArray> readWithIdentity(const QString &file, std::optional<FileIdentity> &read)
{
    const std::unique_ptr<QFile> opened = openToRead(file);
    if (!opened)
        return std::nullopt;
    struct stat info = {};
    if (::fstat(opened->handle(), &info) != 0)
        raiseFileError(QCoreApplication::translate("quelvar::files", "cannot read"),
                       file,
                       systemReason(errno));
    QByteArray bytes = opened->readAll();
    if (opened->error() != QFileDevice::NoError)
        raiseFileError(QCoreApplication::translate("quelvar::files", "cannot read"),
                       file,
                       opened->errorString());
    read = identityOf(info);
    return bytes;
}

// The new file of a save: bytes written to a temporary file beside file, with every write checked
// (a short one, a full disk or the file size limit, fails the save) and synced, that replaces
// file only when renamed over it; until then it goes with the object.
class NewFile
{
public:
    NewFile(const QString &file, const FileContent &content)
        : m_file(file)
        , m_fd(makeNewFile(file, m_name))
    {
        auto cleanUp = qScopeGuard([this] { discard(); });
        const std::optional<struct stat> old = statusOf(file);
        keepOwner(file, old, m_fd); // before the mode: a change of owner may clear bits of it
        if (::fchmod(m_fd, modeFor(old)) != 0)
            raiseFileError(cannotWrite(), file, systemReason(errno));
        for (const QByteArrayView piece : content.pieces()) {
            if (!writeAll(m_fd, piece))
                raiseFileError(cannotWrite(), file, systemReason(errno));
        }
        if (::fsync(m_fd) != 0)
            raiseFileError(cannotWrite(), file, systemReason(errno));
        struct stat made = {};
        if (::fstat(m_fd, &made) != 0)
            raiseFileError(cannotWrite(), file, systemReason(errno));
        m_identity = identityOf(made);
        cleanUp.dismiss();
    }
    ~NewFile() { discard(); }
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    const FileIdentity &identity() const { return m_identity; }

    // Puts it in the file's place, and syncs the folder so that it stays there.
    void renameOverFile()
    {
        if (::rename(m_name.constData(), QFile::encodeName(m_file).constData()) != 0)
            raiseFileError(cannotWrite(), m_file, systemReason(errno));
        m_name.clear();
        syncFolder(QFileInfo(m_file).absolutePath(), cannotWrite(), m_file);
    }

private:
    void discard()
    {
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
        m_name.clear();
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
    }

    QString m_file;
    QByteArray m_name;
    int m_fd = -1;
    FileIdentity m_identity;
};

} // namespace

QList<QByteArrayView> FileContent::pieces() const
{
    QList<QByteArrayView> pieces;
    pieces.reserve(m_removed.size() + 1);
    qsizetype kept = 0;
    for (const auto &[from, to] : m_removed) {
        if (from > kept)
            pieces.append(QByteArrayView(m_bytes).sliced(kept, from - kept));
        kept = to;
    }
    if (kept < m_bytes.size())
        pieces.append(QByteArrayView(m_bytes).sliced(kept));
    return pieces;
}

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
    const QString folder = QFileInfo(file).absolutePath();
    auto lock = std::make_unique<FileLock>(file);
    for (int attempt = 0;; ++attempt) {
        // Each attempt found the file changed by another process that took a lock removed by
        // hand: one that keeps removing it gets an error rather than a save that never ends.
        if (attempt == kMaxAttempts)
            raiseFileError(cannotWrite(),
                           path,
                           QCoreApplication::translate("quelvar::files",
                                                       "its lock file \"%1\" was removed %2 "
                                                       "times while it was held")
                               .arg(lockFilePath(file))
                               .arg(kMaxAttempts));
        removeLeftNewFiles(file);
        std::optional<FileIdentity> read;
        std::optional<QByteArray> current = readWithIdentity(file, read);
        if (current)
            refuseReadOnly(file, path);
        const std::optional<FileContent> next = change(std::move(current));
        if (!next)
            return;
        NewFile made(file, *next);
        // A lock file removed by hand meanwhile let another process take a lock of its own: the
        // lock is taken again, which waits for that one.
        while (!lock->isStillHeld()) {
            lock.reset();
            lock = std::make_unique<FileLock>(file);
        }
        // The file is replaced only as it was read, whoever held which lock meanwhile: this
        // test and the rename are one step for every change of this layer.
        const FolderLock replacing(folder, file);
        if (identityOf(file) != read)
            continue; // another process changed it: this change, on what it holds now
        made.renameOverFile();
        return;
    }
}

} // namespace quelvar::files
