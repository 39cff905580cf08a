/*
 * Generates program lists, reads them back in two plain ways, and runs a reader program to learn
 * its peak memory. Both readers count any line with "=" as an entry, so the section heading that
 * writeProgramList puts first is left out and the result can be compared with the count written.
 */
#include "floors.h"

#include "floors/plainfloors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace quelvar::bench {

qsizetype readKeepingViews(const QString &path)
{
    const plain::FileBytes file(QFile::encodeName(path).constData());
    // The views point into file's buffer, which ends with this function, so only their number
    // leaves it.
    return qsizetype(plain::entryLines(file.bytes()).size());
}

QList<std::pair<QString, QString>> readAndDecode(const QString &path)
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
        // Only the first "=" splits, so a command with its own "=" stays whole.
        if (equals >= 0)
            pairs.append({QString::fromUtf8(line.first(equals)),
                          QString::fromUtf8(line.sliced(equals + 1))});
        start = end + 1;
    }
    return pairs;
}

QString writeProgramList(const QString &path, int count, Captions captions)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray block = "[Programs]\n";
    for (int i = 0; i < count; ++i) {
        // Scattered turns 1 into 4435761 and 2 into 8871522. The multiplier shares no factor with
        // 10,000,000, so captions stay distinct up to that many programs.
        const quint64 caption = captions == Captions::Scattered
                                    ? (quint64(i) * 2654435761u) % 10'000'000u
                                    : quint64(i);
        block += "Program " + QByteArray::number(caption).rightJustified(7, '0')
                 + "=/usr/local/bin/program-" + QByteArray::number(i).rightJustified(7, '0')
                 + " --option \"a b\" --profile /home/user/profiles/default,x;y\n";
        // Writing out at about 1 MiB keeps a list of a million programs from being held in memory
        // whole.
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
    return path;
}

qint64 peakMemoryOf(const QString &program, const QStringList &arguments)
{
    QProcess reader;
    reader.start(program, arguments);
    if (!reader.waitForFinished(-1) || reader.exitCode() != 0)
        return -1;
    // The reader prints its count and then its peak, so "99 31457280" gives 31457280.
    return reader.readAllStandardOutput().trimmed().split(' ').value(1).toLongLong();
}

} // namespace quelvar::bench
