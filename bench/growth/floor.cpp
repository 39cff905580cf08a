// bench-growth-floor list | add CAPTION COMMAND | delete CAPTION: the least a terminal command on
// the program list must do, for bench_growth to measure quelvar against. A QCoreApplication, the
// whole file read and split at "=", and then: the captions sorted with the same collation, by sort
// keys, and the rows written out; or the file written back with the line added or taken out, the
// careful way (lock, temporary file, fsync, rename). No checks, no escapes, no first-release form.

#include "../files/floors.h"

#include "files/settings.h"
#include "platform/appinfo.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int list(const QString &path)
{
    const auto pairs = quelvar::bench::readAndSplit(path);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseSensitive);
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(size_t(pairs.size()));
    for (qsizetype i = 0; i < pairs.size(); ++i)
        keys.emplace_back(collator.sortKey(pairs.at(i).first), i);
    std::sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) {
        return a.first.compare(b.first) < 0;
    });
    for (const auto &[key, index] : keys) {
        const auto &[caption, command] = pairs.at(index);
        const QByteArray row = QString(caption + u'\t' + command + u'\n').toUtf8();
        std::fwrite(row.constData(), 1, size_t(row.size()), stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int add(const QString &path, const QString &caption, const QString &command)
{
    QByteArray bytes = readWhole(path);
    const QByteArray line = caption.toUtf8() + '=';
    const qsizetype at = bytes.startsWith(line) ? 0 : bytes.indexOf('\n' + line);
    const QByteArray entry = line + command.toUtf8() + '\n';
    if (at < 0) {
        bytes += entry;
    } else {
        const qsizetype start = at == 0 ? 0 : at + 1;
        const qsizetype end = bytes.indexOf('\n', start);
        bytes.replace(start, (end < 0 ? bytes.size() : end + 1) - start, entry);
    }
    quelvar::bench::writeSyncRename(path, bytes);
    return 0;
}

int remove(const QString &path, const QString &caption)
{
    QByteArray bytes = readWhole(path);
    const qsizetype at = bytes.indexOf('\n' + caption.toUtf8() + '=');
    if (at < 0)
        return 1;
    const qsizetype end = bytes.indexOf('\n', at + 1);
    bytes.remove(at + 1, (end < 0 ? bytes.size() : end) - at);
    quelvar::bench::writeSyncRename(path, bytes);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString path = quelvar::files::settingsFilePath(quelvar::platform::App::title());
    const QString mode = arguments.value(1);
    if (mode == QLatin1String("list"))
        return list(path);
    if (mode == QLatin1String("add") && arguments.size() == 4)
        return add(path, arguments.at(2), arguments.at(3));
    if (mode == QLatin1String("delete") && arguments.size() == 3)
        return remove(path, arguments.at(2));
    std::fputs("usage: bench-growth-floor list | add CAPTION COMMAND | delete CAPTION\n", stderr);
    return 2;
}
