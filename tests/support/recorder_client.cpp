/*
 * Gives a test the path of the recorder program, a copy of it in another place, and the record it
 * leaves. armRecorder() makes up a file name that is new each time and puts it in QUELVAR_RECORD,
 * so it has to run before the recorder is started. The same name then goes to waitForRecord(),
 * which waits for the file to appear and turns its JSON into a RecordedStart.
 */
#include "recorder.h"

#include "isolation.h"
#include "patience.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUuid>

namespace quelvar::test {

QString recorderPath()
{
    return QStringLiteral(QUELVAR_TEST_RECORDER);
}

QString copyRecorderTo(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QFile::copy() does not overwrite, so an earlier copy at path has to go first.
    QFile::remove(path);
    if (!QFile::copy(recorderPath(), path))
        return {};
    QFile::setPermissions(path, QFile::permissions(recorderPath()));
    return path;
}

QString armRecorder()
{
    const QString file
        = QDir(scratchFolder())
              .filePath(QStringLiteral("record-%1.json")
                            .arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    qputenv("QUELVAR_RECORD", QFile::encodeName(file));
    return file;
}

std::optional<RecordedStart> waitForRecord(const QString &recordFile)
{
    if (!QTest::qWaitFor([&] { return QFileInfo::exists(recordFile); }, kPatienceMs))
        return std::nullopt;
    QFile file(recordFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    RecordedStart start;
    start.program = object.value(QStringLiteral("program")).toString();
    start.workingFolder = object.value(QStringLiteral("cwd")).toString();
    for (const QJsonValue &argument : object.value(QStringLiteral("arguments")).toArray())
        start.arguments.append(argument.toString());
    // A record without this number gives -1, the field's own default, which no real count can be.
    start.openDescriptors = object.value(QStringLiteral("openDescriptors")).toInt(-1);
    start.addinAddressSeen = object.value(QStringLiteral("addinAddressSeen")).toBool();
    if (const QJsonValue platform = object.value(QStringLiteral("platformVariable"));
        platform.isString())
        start.platformVariable = platform.toString();
    return start;
}

} // namespace quelvar::test
