// Splitting random command lines: no crash; and a line that names an existing file is always that
// file, without arguments.

#include "platform/commandline.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace quelvar::platform;

namespace {
QTemporaryDir *programFolder()
{
    static QTemporaryDir folder;
    return &folder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const CommandLine parsed = parseCommandLine(line);
    // Only a quoted program ("" ...) can be empty in a line that holds more than blanks.
    qsizetype first = 0;
    while (first < line.size() && (line.at(first) == u' ' || line.at(first) == u'\t'))
        ++first;
    if (first < line.size() && parsed.program.isEmpty() && line.at(first) != u'"')
        abort();

    // The same text as the name of a real file: the whole line is the program.
    QString name = line;
    name.replace(u'/', u'_').replace(QChar(0), u'_');
    if (name.isEmpty() || name == u'.' || name == QStringLiteral("..") || name.size() > 200)
        return 0;
    const QString path = QDir(programFolder()->path()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 0; // a name the file system does not take
    file.close();
    const CommandLine named = parseCommandLine(path);
    QFile::remove(path);
    if (named.program != path || !named.arguments.isEmpty())
        abort();
    return 0;
}
