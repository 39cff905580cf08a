#include "filetransaction.h"

#include "filelock.h"
#include "linedocument.h"
#include "platform/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quelvar::files {

namespace {

constexpr qint64 kReadBlockBytes = 1 << 20;

// The temporary file of a save of "<file>" is "<file>.quelvar-new-" and six random characters:
// a name only these saves make, so that the next one can tell a killed save's file from any
// other program's.
constexpr char kNewFileInfix[] = ".quelvar-new-";
constexpr int kNewFileRandomChars = 6;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The folder that stops the search for path: the nearest one above it that can itself be
// looked at. A user sees there what to mend.
QString unsearchableFolderOf(const QString &path)
{
    QString folder = QFileInfo(path).absolutePath();
    struct stat info = {};
    while (::stat(QFile::encodeName(folder).constData(), &info) != 0 && folder != u"/")
        folder = QFileInfo(folder).absolutePath();
    return folder;
}

// The file path names: symbolic links followed to the file they end at, which need not exist
// yet. A link stays a link when the file it names is replaced, and every path to one file
// shares its lock. Folders on the way are left to the kernel, which finds one file for them
// whichever way it is named, ".." after a linked folder too.
QString resolvedFile(const QString &path)
{
    QString file = path;
    for (int hops = 0; hops < 40; ++hops) { // the kernel's own limit (ELOOP)
        std::error_code noLink;             // a file, nothing yet, or what the open will report
        const std::filesystem::path target
            = std::filesystem::read_symlink(QFile::encodeName(file).toStdString(), noLink);
        if (noLink)
            return file;
        const QString next = QFile::decodeName(QByteArray::fromStdString(target.native()));
        file = next.startsWith(u'/') ? next : QFileInfo(file).path() + u'/' + next;
    }
    return file;
}

bool isNewFileOf(const QByteArray &entry, const QByteArray &prefix)
{
    return entry.size() == prefix.size() + kNewFileRandomChars && entry.startsWith(prefix);
}

// Removes the temporary files that saves of file killed before their rename left in its folder.
// Only under file's lock: no save of file is under way then.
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
        if (isNewFileOf(name, prefix) && (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN))
            ::unlinkat(::dirfd(entries), name.constData(), 0);
    }
}

// A new file is the user's alone, whatever the umask; a file that is there keeps the mode its
// user gave it, except that nobody else may write it (a file made under umask 000 by an older
// release would stay open to every user otherwise).
mode_t modeFor(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return S_IRUSR | S_IWUSR;
    return info.st_mode & 0755;
}

// Gives the new file fd the owner and group of the file it replaces where they differ (a save
// as root of another user's file), so that the file stays its owner's.
void keepOwner(const QString &file, int fd)
{
    struct stat old = {};
    struct stat made = {};
    if (::stat(QFile::encodeName(file).constData(), &old) != 0 || ::fstat(fd, &made) != 0)
        return; // nothing to replace
    if ((old.st_uid != made.st_uid || old.st_gid != made.st_gid)
        && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        raiseFileError(QCoreApplication::translate("quelvar::files", "cannot write"),
                       file,
                       QCoreApplication::translate(
                           "quelvar::files",
                           "the new file cannot be given the owner and group of the old "
                           "one: %1")
                           .arg(systemReason(errno)));
}

// Writes bytes to a new file that replaces file only once all of them are on disk, with every
// write checked: a short one (a full disk, the file size limit) fails the save.
void writeWholeFile(const QString &file, const QByteArray &bytes)
{
    const QString action = QCoreApplication::translate("quelvar::files", "cannot write");
    QByteArray name
        = QFile::encodeName(file) + kNewFileInfix + QByteArray(kNewFileRandomChars, 'X');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        raiseFileError(action, file, systemReason(errno));
    bool renamed = false;
    const auto cleanUp = qScopeGuard([&] {
        if (fd >= 0)
            ::close(fd);
        if (!renamed)
            ::unlink(name.constData());
    });
    const auto fail = [&](int error) {
        raiseFileError(action, file, systemReason(error));
    };
    keepOwner(file, fd); // before the mode: a change of owner may clear bits of it
    if (::fchmod(fd, modeFor(file)) != 0)
        fail(errno);
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t now
            = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (now < 0 && errno == EINTR)
            continue;
        if (now <= 0)
            fail(now < 0 ? errno : ENOSPC);
        written += now;
    }
    if (::fsync(fd) != 0)
        fail(errno);
    const int closed = ::close(std::exchange(fd, -1));
    if (closed != 0)
        fail(errno);
    if (::rename(name.constData(), QFile::encodeName(file).constData()) != 0)
        fail(errno);
    renamed = true;
}

} // namespace

void raiseFileError(const QString &action, const QString &path, const QString &reason)
{
    throw platform::Error(
        platform::PathFileAccessError,
        //: %1 is the platform's error text, %2 what failed ("cannot write"), %3 the file
        //: and %4 the reason.
        QCoreApplication::translate("quelvar::files", "%1: %2 \"%3\": %4")
            .arg(platform::Error::standardDescription(platform::PathFileAccessError),
                 action,
                 path,
                 reason));
}

namespace {

// Whether path is a file to read; false when there is none. Raises as openToRead() does.
bool isFileToRead(const QString &path)
{
    const QString action = QCoreApplication::translate("quelvar::files", "cannot read");
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        if (errno == EACCES)
            raiseFileError(action,
                           path,
                           QCoreApplication::translate("quelvar::files",
                                                       "the folder \"%1\" cannot be searched")
                               .arg(unsearchableFolderOf(path)));
        raiseFileError(action, path, systemReason(errno));
    }
    if (S_ISDIR(info.st_mode))
        raiseFileError(
            action, path, QCoreApplication::translate("quelvar::files", "it is a folder"));
    if (!S_ISREG(info.st_mode))
        raiseFileError(
            action, path, QCoreApplication::translate("quelvar::files", "it is no regular file"));
    return true;
}

} // namespace

std::unique_ptr<QFile> openToRead(const QString &path)
{
    if (!isFileToRead(path))
        return nullptr;
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        raiseFileError(QCoreApplication::translate("quelvar::files", "cannot read"),
                       path,
                       file->errorString());
    return file;
}

void forEachLineOf(QFile &file, const std::function<void(QByteArrayView text)> &line)
{
    const auto text = [&line](QByteArrayView lineText, QByteArrayView) {
        line(lineText);
    };
    QByteArray pending; // a line begun in the block before
    bool first = file.pos() == 0;
    while (true) {
        QByteArray block = file.read(kReadBlockBytes);
        if (file.error() != QFileDevice::NoError)
            raiseFileError(QCoreApplication::translate("quelvar::files", "cannot read"),
                           file.fileName(),
                           file.errorString());
        if (block.isEmpty())
            break;
        if (!pending.isEmpty())
            block.prepend(pending);
        QByteArrayView bytes(block);
        if (first)
            bytes = withoutByteOrderMark(bytes);
        first = false;
        const qsizetype lastEnd = bytes.lastIndexOf('\n');
        forEachLine(bytes.first(lastEnd + 1), text);
        pending = bytes.sliced(lastEnd + 1).toByteArray();
    }
    forEachLine(pending, text);
}

std::optional<QByteArray> readFileBytes(const QString &path)
{
    const std::unique_ptr<QFile> file = openToRead(path);
    if (!file)
        return std::nullopt;
    QByteArray bytes = file->readAll();
    if (file->error() != QFileDevice::NoError)
        raiseFileError(QCoreApplication::translate("quelvar::files", "cannot read"),
                       path,
                       file->errorString());
    return bytes;
}

void changeFile(const QString &path, const FileChange &change)
{
    isFileToRead(path); // an unsearchable folder is named, rather than the lock it stops
    const QString file = resolvedFile(path);
    const FileLock lock(file);
    removeLeftNewFiles(file);
    std::optional<QByteArray> current = readFileBytes(file);
    // A file its user made read-only is not replaced behind their back.
    if (current && ::access(QFile::encodeName(file).constData(), W_OK) != 0)
        raiseFileError(QCoreApplication::translate("quelvar::files", "cannot write"),
                       path,
                       systemReason(errno));
    if (const std::optional<QByteArray> next = change(std::move(current)))
        writeWholeFile(file, *next);
}

void makeFoldersFor(const QString &file)
{
    const QString action
        = QCoreApplication::translate("quelvar::files", "cannot make the folder of");
    QStringList missing;
    QString existing = QFileInfo(file).absolutePath();
    struct stat info = {};
    while (::stat(QFile::encodeName(existing).constData(), &info) != 0) {
        if (errno != ENOENT)
            raiseFileError(action, file, systemReason(errno));
        missing.prepend(existing);
        existing = QFileInfo(existing).absolutePath();
    }
    if (!S_ISDIR(info.st_mode))
        raiseFileError(
            action,
            file,
            QCoreApplication::translate("quelvar::files", "\"%1\" is no folder").arg(existing));
    for (const QString &path : std::as_const(missing)) {
        const QByteArray name = QFile::encodeName(path);
        if (::mkdir(name.constData(), S_IRWXU) == 0) {
            ::chmod(name.constData(), S_IRWXU); // the umask may have taken some of it
        } else if (errno != EEXIST) {           // another process may have made it meanwhile
            raiseFileError(action, file, systemReason(errno));
        }
    }
}

} // namespace quelvar::files
