#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// The least any reader or writer of a file must do, for the file layer to be measured against.
namespace quelvar::bench {

// Reads path whole and splits each line at its first "=" into two texts.
QList<std::pair<QString, QString>> readAndSplit(const QString &path);

// Writes bytes over path as a careful writer must: the lock beside it, a temporary file in the
// same folder, fsync, rename.
void lockWriteSyncRename(const QString &path, const QByteArray &bytes);

// How many bytes more than now the process came to hold at its peak while it ran work, in a
// child of its own so that earlier peaks do not count.
template<typename Work> qint64 peakGrowthOf(Work work);

// Peak figures of the process; a forked child starts with its parent's peak, hence the reset.
void resetPeakResident();
qint64 residentBytes();
qint64 peakResidentBytes();

} // namespace quelvar::bench

#include <sys/wait.h>
#include <unistd.h>

template<typename Work> qint64 quelvar::bench::peakGrowthOf(Work work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        resetPeakResident();
        const qint64 before = residentBytes();
        work();
        const qint64 growth = peakResidentBytes() - before;
        [[maybe_unused]] const auto written = ::write(channel[1], &growth, sizeof growth);
        ::_exit(0);
    }
    ::close(channel[1]);
    qint64 growth = -1;
    if (::read(channel[0], &growth, sizeof growth) != sizeof growth)
        growth = -1;
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    return growth;
}
