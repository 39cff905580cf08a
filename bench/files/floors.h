#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// The least any reader or writer of a file must do, for the file layer to be measured against.
namespace quelvar::bench {

// Reads path whole and splits each line at its first "=" into two texts.
QList<std::pair<QString, QString>> readAndSplit(const QString &path);

// Writes bytes over path as the least careful writer that loses nothing when it is killed: a
// temporary file in the same folder, fsync, rename; no lock.
void writeSyncRename(const QString &path, const QByteArray &bytes);

// Where the captions of a generated program list stand: in their order, or scattered over it, so
// that a sort has work to do.
enum class Captions { InOrder, Scattered };

// Writes a program list of count programs, about 100 bytes a line, to path (its folder made),
// in blocks; gives path.
QString writeProgramList(const QString &path, int count, Captions captions);

// The peak resident memory of a run of bench-files-reader with arguments, in bytes, as it tells it.
qint64 peakMemoryOf(const QString &program, const QStringList &arguments = {});

} // namespace quelvar::bench
