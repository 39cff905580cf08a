#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFile;

// Files that several processes read and change at once, and that lose no byte whatever happens:
// a reader sees a whole file, old or new, and a change is one transaction under a lock beside the
// file (filelock.h), written to a temporary file in the same folder and renamed over the old one
// only once every byte is known to be on disk. A failure raises Error 75 naming the file and the
// reason, and leaves the old file as it was; a process killed at any moment leaves the old file or
// the new one, and a temporary file the next change removes. What this layer creates is private
// whatever the umask: folders 0700, files 0600; a file it replaces keeps its owner and group.
namespace quelvar::files {

// path opened for reading; nothing when there is no such file, or no folder on its way (also when
// a file stands where a folder should). Raises Error 75 naming the file when it cannot be read: a
// folder on the way cannot be searched, it is no regular file (a folder, a device or a pipe, which
// could block), or opening it fails.
std::unique_ptr<QFile> openToRead(const QString &path);

// Calls line(text) for every line of file from where it stands, without the line ends, a block
// at a time, so that a large file is never in memory whole. A byte order mark at the start of the
// file is no part of its first line. Raises Error 75 naming the file when a read fails.
void forEachLineOf(QFile &file, const std::function<void(QByteArrayView text)> &line);

// The bytes of path; nothing when there is no such file. Raises as openToRead() and a read do.
std::optional<QByteArray> readFileBytes(const QString &path);

// The new bytes of a file for its bytes now (nothing when there is none yet), or nothing to leave
// it as it is. The bytes are the change's own, to change in place.
using FileChange = std::function<std::optional<QByteArray>(std::optional<QByteArray> current)>;

// Changes path as one transaction: takes the lock of the file path names (symbolic links
// followed), removes what killed changes of it left, reads the file as it is now, asks change for
// its new bytes and writes them over the file, with its owner and group. change may raise;
// nothing is written then. The folder must exist. Raises Error 75 naming the file when the lock
// cannot be taken (see FileLock), the file cannot be read, or the new file cannot be written whole
// (a full disk, the file size limit, no permission) or given the old one's owner.
void changeFile(const QString &path, const FileChange &change);

// Makes the folder of file and the folders above it that are missing, each 0700. Raises Error 75
// naming file when that fails or something else than a folder stands in the way.
void makeFoldersFor(const QString &file);

// The Error 75 the layer raises: "Path/File access error: <action> "<path>": <reason>".
[[noreturn]] void raiseFileError(const QString &action, const QString &path, const QString &reason);

} // namespace quelvar::files
