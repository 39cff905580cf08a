#include "filereading.h"

#include "fileerror.h"
#include "linedocument.h"
#include "userfiles.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvar::files {

namespace {

constexpr qint64 kReadBlockBytes = 1 << 20;

// From about this size a file is read into pages mapped beforehand, in one call: taking a fault
// on each page as the read fills it costs more, some 10 ms for 200 MB.
constexpr qint64 kMapFirstBytes = 4 << 20;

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

namespace {
// The whole of an open file, as readAll() reads it: the size it has now, or less when it is cut
// short meanwhile.
QByteArray readWhole(QFile &file)
{
    const qint64 size = file.size();
    if (size < kMapFirstBytes)
        return file.readAll();
    QByteArray bytes(size, Qt::Uninitialized);
#ifdef MADV_POPULATE_WRITE
    // The pages wholly inside it; a kernel that cannot map them first maps them as they fill.
    const quintptr page = quintptr(::sysconf(_SC_PAGESIZE));
    const quintptr first = (quintptr(bytes.data()) + page - 1) & ~(page - 1);
    const quintptr end = (quintptr(bytes.data()) + quintptr(size)) & ~(page - 1);
    if (end > first)
        ::madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
#endif
    const qint64 read = file.read(bytes.data(), size);
    bytes.truncate(std::max<qint64>(read, 0));
    return bytes;
}
} // namespace

std::optional<QByteArray> readFileBytes(const QString &path)
{
    const std::unique_ptr<QFile> file = openToRead(path);
    if (!file)
        return std::nullopt;
    QByteArray bytes = readWhole(*file);
    if (file->error() != QFileDevice::NoError)
        raiseFileError(cannotRead(), path, file->errorString());
    return bytes;
}

} // namespace quelvar::files
