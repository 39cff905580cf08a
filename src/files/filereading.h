#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFile;

// Reading the user's files: only their own (userfiles.h), a whole file or line by line.
namespace quelvar::files {

// path opened for reading; nothing when there is no such file, or no folder on its way (also when
// a file stands where a folder should). Raises Error 75 naming the file when it cannot be read: a
// folder on the way cannot be searched, it or a folder on its way is not the user's own, it is no
// regular file (a folder, a device or a pipe, which could block), or opening it fails.
std::unique_ptr<QFile> openToRead(const QString &path);

// Calls line(text) for every line of file from where it stands, without the line ends, a block
// at a time, so that a large file is never in memory whole. A byte order mark at the start of the
// file is no part of its first line. Raises Error 75 naming the file when a read fails.
void forEachLineOf(QFile &file, const std::function<void(QByteArrayView text)> &line);

// The bytes of path; nothing when there is no such file. Raises as openToRead() and a read do.
std::optional<QByteArray> readFileBytes(const QString &path);

} // namespace quelvar::files
