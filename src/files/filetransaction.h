#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// Files that several processes read and change at once, and that lose no byte whatever happens:
// a reader sees a whole file, old or new, and a change is one transaction under a lock beside the
// file (filelock.h), written to a temporary file in the same folder and renamed over the old one
// only once every byte is known to be on disk, and the folder synced after. A failure raises
// Error 75 naming the file and the reason, and leaves the old file as it was; a process killed at
// any moment leaves the old file or the new one, and a temporary file the next change removes.
// Only the user's own files are changed (userfiles.h). What this layer creates is private whatever
// the umask (folders 0700, files 0600) and gets the owner and group of the folder it is made in; a
// file it replaces keeps its owner and group.
namespace quelvar::files {

// A file's new bytes: bytes, less the ranges taken out of them, so that a change that takes a
// few lines out of a long file writes the rest straight from the bytes read.
class FileContent
{
public:
    FileContent(QByteArray bytes) // NOLINT(google-explicit-constructor): bytes are content
        : m_bytes(std::move(bytes))
    {}
    // removed: ranges [from, to) of bytes, in order, none overlapping another.
    FileContent(QByteArray bytes, QList<std::pair<qsizetype, qsizetype>> removed)
        : m_bytes(std::move(bytes))
        , m_removed(std::move(removed))
    {}

    // The pieces of the file, one after another.
    QList<QByteArrayView> pieces() const;

private:
    QByteArray m_bytes;
    QList<std::pair<qsizetype, qsizetype>> m_removed;
};

// The new content of a file for its bytes now (nothing when there is none yet), or nothing to
// leave it as it is. The bytes are the change's own, to change in place.
using FileChange = std::function<std::optional<FileContent>(std::optional<QByteArray> current)>;

// Changes path as one transaction: takes the lock of the file path names (symbolic links
// followed), removes what killed changes of it left, reads the file as it is now, asks change for
// its new bytes and writes them over the file, with its owner and group. change may raise;
// nothing is written then. When the lock file was removed by hand while it was held, so that
// another process may have changed the file meanwhile, the transaction runs again from the lock:
// change may be asked more than once, each time with the bytes of that time. The folder must
// exist. Raises Error 75 naming the file when the lock cannot be taken (see FileLock), the file
// cannot be read, its owner made it read-only, or the new file cannot be written whole (a full
// disk, the file size limit, no permission) or given the old one's owner.
void changeFile(const QString &path, const FileChange &change);

// Writes every byte of bytes to fd, again after an interruption, every write checked; false, with
// errno set, when one fails or takes nothing (ENOSPC then): a full disk, the file size limit.
bool writeAll(int fd, QByteArrayView bytes);

} // namespace quelvar::files
