#include "filetransaction.h"

#include "error.h"
#include "linedocument.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvar::platform {

namespace {

// A lock is held for one read and one write of a file; one older than this was left by a process
// that hangs (one that died is taken over at once). Waiting for it to go is bounded only as a
// safety net: a save of a list of a million programs takes seconds.
constexpr int kStaleLockMs = 30'000;
constexpr int kLockPatienceMs = 2 * kStaleLockMs;
constexpr quint32 kPauseMinUs = 200;
constexpr quint32 kPauseMaxUs = 2000;

constexpr qint64 kReadBlockBytes = 1 << 20;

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

class ChangeLock
{
public:
    explicit ChangeLock(const QString &path)
        : m_lock(path + QLatin1String(".lock"))
    {
        // QLockFile would wait forever on a lock that is a folder, taking it for a live one.
        const QString lockPath = path + QLatin1String(".lock");
        struct stat info = {};
        if (::lstat(QFile::encodeName(lockPath).constData(), &info) == 0 && !S_ISREG(info.st_mode))
            raiseFileError(QCoreApplication::translate("quelvar::platform", "cannot lock"),
                           path,
                           QCoreApplication::translate("quelvar::platform",
                                                       "\"%1\" is in the way of its lock file")
                               .arg(lockPath));
        m_lock.setStaleLockTime(kStaleLockMs);
        // QLockFile's own wait backs off to seconds between tries, so that a process saving
        // again and again (a loop of adds) starves the others: short pauses of random length
        // keep the wait fair. Each try takes over a lock whose process died.
        const QDeadlineTimer deadline(kLockPatienceMs);
        while (!m_lock.tryLock(0)) {
            if (m_lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
                raiseLockError(path, lockPath);
            QThread::usleep(QRandomGenerator::global()->bounded(kPauseMinUs, kPauseMaxUs));
        }
    }

private:
    [[noreturn]] void raiseLockError(const QString &path, const QString &lockPath) const
    {
        QString reason;
        switch (m_lock.error()) {
        case QLockFile::LockFailedError:
            reason
                = QCoreApplication::translate("quelvar::platform", "another process holds \"%1\"");
            break;
        case QLockFile::PermissionError:
            reason
                = QCoreApplication::translate("quelvar::platform", "no permission to make \"%1\"");
            break;
        default:
            reason = QCoreApplication::translate("quelvar::platform", "\"%1\" cannot be made");
            break;
        }
        raiseFileError(QCoreApplication::translate("quelvar::platform", "cannot lock"),
                       path,
                       reason.arg(lockPath));
    }

    QLockFile m_lock;
};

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

// Writes bytes to a new file that replaces path only once all of them are on disk. QSaveFile is
// unbuffered, so that a short write (a full disk, the file size limit) is seen here: Qt 6.4 would
// commit a buffered one whose flush came up short.
void writeWholeFile(const QString &path, const QByteArray &bytes)
{
    const QString action = QCoreApplication::translate("quelvar::platform", "cannot write");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        raiseFileError(action, path, file.errorString());
    if (::fchmod(file.handle(), modeFor(path)) != 0)
        raiseFileError(action, path, systemReason(errno));
    for (qsizetype written = 0; written < bytes.size();) {
        const qint64 now = file.write(bytes.constData() + written, bytes.size() - written);
        if (now <= 0)
            raiseFileError(action, path, file.errorString()); // the temporary file goes with file
        written += now;
    }
    if (!file.commit())
        raiseFileError(action, path, file.errorString());
}

} // namespace

void raiseFileError(const QString &action, const QString &path, const QString &reason)
{
    throw Error(PathFileAccessError,
                //: %1 is the platform's error text, %2 what failed ("cannot write"), %3 the file
                //: and %4 the reason.
                QCoreApplication::translate("quelvar::platform", "%1: %2 \"%3\": %4")
                    .arg(Error::standardDescription(PathFileAccessError), action, path, reason));
}

namespace {

// Whether path is a file to read; false when there is none. Raises as openToRead() does.
bool isFileToRead(const QString &path)
{
    const QString action = QCoreApplication::translate("quelvar::platform", "cannot read");
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        if (errno == EACCES)
            raiseFileError(action,
                           path,
                           QCoreApplication::translate("quelvar::platform",
                                                       "the folder \"%1\" cannot be searched")
                               .arg(unsearchableFolderOf(path)));
        raiseFileError(action, path, systemReason(errno));
    }
    if (S_ISDIR(info.st_mode))
        raiseFileError(
            action, path, QCoreApplication::translate("quelvar::platform", "it is a folder"));
    if (!S_ISREG(info.st_mode))
        raiseFileError(action,
                       path,
                       QCoreApplication::translate("quelvar::platform", "it is no regular file"));
    return true;
}

} // namespace

std::unique_ptr<QFile> openToRead(const QString &path)
{
    if (!isFileToRead(path))
        return nullptr;
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        raiseFileError(QCoreApplication::translate("quelvar::platform", "cannot read"),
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
            raiseFileError(QCoreApplication::translate("quelvar::platform", "cannot read"),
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
        raiseFileError(QCoreApplication::translate("quelvar::platform", "cannot read"),
                       path,
                       file->errorString());
    return bytes;
}

void changeFile(const QString &path, const FileChange &change)
{
    isFileToRead(path); // an unsearchable folder is named, rather than the lock it stops
    const ChangeLock lock(path);
    const std::optional<QByteArray> current = readFileBytes(path);
    // A file its user made read-only is not replaced behind their back.
    if (current && ::access(QFile::encodeName(path).constData(), W_OK) != 0)
        raiseFileError(QCoreApplication::translate("quelvar::platform", "cannot write"),
                       path,
                       systemReason(errno));
    if (const std::optional<QByteArray> next = change(current))
        writeWholeFile(path, *next);
}

void makeFoldersFor(const QString &file)
{
    const QString action
        = QCoreApplication::translate("quelvar::platform", "cannot make the folder of");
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
            QCoreApplication::translate("quelvar::platform", "\"%1\" is no folder").arg(existing));
    for (const QString &path : std::as_const(missing)) {
        const QByteArray name = QFile::encodeName(path);
        if (::mkdir(name.constData(), S_IRWXU) == 0) {
            ::chmod(name.constData(), S_IRWXU); // the umask may have taken some of it
        } else if (errno != EEXIST) {           // another process may have made it meanwhile
            raiseFileError(action, file, systemReason(errno));
        }
    }
}

} // namespace quelvar::platform
