#include "floors.h"

#include <QFile>
#include <QLockFile>

#include <fcntl.h>
#include <unistd.h>

namespace quelvar::bench {

QList<std::pair<QString, QString>> readAndSplit(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QList<std::pair<QString, QString>> pairs;
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView line = QByteArrayView(bytes).sliced(start, end - start);
        const qsizetype equals = line.indexOf('=');
        if (equals >= 0)
            pairs.append({QString::fromUtf8(line.first(equals)),
                          QString::fromUtf8(line.sliced(equals + 1))});
        start = end + 1;
    }
    return pairs;
}

void lockWriteSyncRename(const QString &path, const QByteArray &bytes)
{
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.lock();
    const QByteArray temporary = QFile::encodeName(path + QStringLiteral(".floor"));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    [[maybe_unused]] const auto written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    ::fsync(fd);
    ::close(fd);
    ::rename(temporary.constData(), QFile::encodeName(path).constData());
}

namespace {
// A field of /proc/self/status, in bytes.
qint64 statusBytes(QByteArrayView field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.sliced(field.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}
} // namespace

void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5"); // the peak becomes the resident size now
}

qint64 residentBytes()
{
    return statusBytes("VmRSS:");
}

qint64 peakResidentBytes()
{
    return statusBytes("VmHWM:");
}

} // namespace quelvar::bench
