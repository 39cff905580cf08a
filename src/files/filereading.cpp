#include "filereading.h"

#include "fileerror.h"
#include "linedocument.h"
#include "userfiles.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace quelvar::files {

namespace {

constexpr qint64 kReadBlockBytes = 1 << 20;

QString cannotRead()
{
    return QCoreApplication::translate("quelvar::files", "cannot read");
}

} // namespace

std::unique_ptr<QFile> openToRead(const QString &path)
{
    const UserPath where = userPath(path, cannotRead());
    if (!where.exists)
        return nullptr;
    struct stat info = {};
    if (::stat(QFile::encodeName(where.file).constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return nullptr; // gone meanwhile
        raiseFileError(cannotRead(), path, systemReason(errno));
    }
    if (S_ISDIR(info.st_mode))
        raiseFileError(
            cannotRead(), path, QCoreApplication::translate("quelvar::files", "it is a folder"));
    if (!S_ISREG(info.st_mode))
        raiseFileError(cannotRead(),
                       path,
                       QCoreApplication::translate("quelvar::files", "it is no regular file"));
    auto file = std::make_unique<QFile>(where.file);
    if (!file->open(QIODevice::ReadOnly))
        raiseFileError(cannotRead(), path, file->errorString());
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
            raiseFileError(cannotRead(), file.fileName(), file.errorString());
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
        raiseFileError(cannotRead(), path, file->errorString());
    return bytes;
}

} // namespace quelvar::files
