#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// The least any reader or writer of a file must do, for the file layer to be measured against.
namespace quelvar::bench {

// Reads path whole and keeps each entry line as a view into its bytes (plainfloors.h): the least
// a reader of the whole list does. Gives how many entries it found.
qsizetype readKeepingViews(const QString &path);

// Reads path whole and decodes each line's two sides, split at its first "=", into two texts:
// more than a reader needs (it decodes what nobody may show), kept to compare with the old floor.
QList<std::pair<QString, QString>> readAndDecode(const QString &path);

// Where the captions of a generated program list stand: in their order, or scattered over it, so
// that a sort has work to do.
enum class Captions { InOrder, Scattered };

// Writes a program list of count programs, about 100 bytes a line, to path (its folder made),
// in blocks; gives path.
QString writeProgramList(const QString &path, int count, Captions captions);

// The peak resident memory of a run of bench-files-reader with arguments, in bytes, as it tells it.
qint64 peakMemoryOf(const QString &program, const QStringList &arguments = {});

} // namespace quelvar::bench
