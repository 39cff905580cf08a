#include "classregistry.h"

#include <QCoreApplication>

#include "protocol.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace quelvar::automation {

using platform::Error;

namespace {

const QString kProgId = QStringLiteral("ProgId");
const QString kClassId = QStringLiteral("ClassId");
const QString kInterfaceId = QStringLiteral("InterfaceId");
const QString kDescription = QStringLiteral("Description");
const QString kExecutable = QStringLiteral("Executable");

// A programmatic name is also a file name here, so only its own characters pass.
bool isProgId(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z0-9_]+)+$"));
    return name.size() <= 39 && pattern.match(name).hasMatch();
}

QString recordFile(const QString &progId)
{
    return QDir(classRegistryFolder()).filePath(progId + QStringLiteral(".ini"));
}

// The file of progId: the one spelt the same, else one that differs only in case.
std::optional<QString> existingRecordFile(const QString &progId)
{
    if (!isProgId(progId))
        return std::nullopt;
    if (QFileInfo(recordFile(progId)).isFile())
        return recordFile(progId);
    const QString wanted = progId + QStringLiteral(".ini");
    const QDir folder(classRegistryFolder());
    for (const QString &name : folder.entryList({QStringLiteral("*.ini")}, QDir::Files)) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    }
    return std::nullopt;
}

Error cannotCreate(const QString &progId, const QString &why)
{
    return automationError(CannotCreateObject, QStringLiteral("\"%1\" %2").arg(progId, why));
}

} // namespace

QString classRegistryFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/quelvar/classes");
}

void registerClass(const ClassRecord &record)
{
    if (!isProgId(record.progId))
        throw Error(
            platform::InvalidProcedureCall,
            QCoreApplication::translate("quelvar::automation", "\"%1\" is not a programmatic name")
                .arg(record.progId));
    if (!QFileInfo(record.executable).isAbsolute())
        throw Error(platform::InvalidProcedureCall,
                    QCoreApplication::translate("quelvar::automation",
                                                "The server's path \"%1\" is not absolute")
                        .arg(record.executable));
    // Every start refreshes the record: one that is right already is not written again (a write
    // syncs the disk twice, a good part of the time a start takes).
    if (findClass(record.progId) == record)
        return;
    if (!QDir().mkpath(classRegistryFolder()))
        throw Error(platform::PathFileAccessError,
                    QCoreApplication::translate("quelvar::automation",
                                                "Cannot make the class registry folder %1")
                        .arg(classRegistryFolder()));

    // A record spelt in another case would shadow this one for no reason: replace it.
    const QString file = recordFile(record.progId);
    if (const auto existing = existingRecordFile(record.progId); existing && *existing != file)
        QFile::remove(*existing);

    QSettings settings(file, QSettings::IniFormat);
    settings.clear();
    settings.setValue(kProgId, record.progId);
    settings.setValue(kClassId, record.classId);
    settings.setValue(kInterfaceId, record.interfaceId);
    settings.setValue(kDescription, record.description);
    settings.setValue(kExecutable, record.executable);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw Error(
            platform::PathFileAccessError,
            QCoreApplication::translate("quelvar::automation", "Cannot write the class record %1")
                .arg(file));
}

std::optional<ClassRecord> findClass(const QString &progId)
{
    const auto file = existingRecordFile(progId);
    if (!file)
        return std::nullopt;
    const QSettings settings(*file, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return std::nullopt;
    ClassRecord record{settings.value(kProgId).toString(),
                       settings.value(kClassId).toString(),
                       settings.value(kInterfaceId).toString(),
                       settings.value(kDescription).toString(),
                       settings.value(kExecutable).toString()};
    if (record.progId.compare(progId, Qt::CaseInsensitive) != 0 || record.classId.isEmpty())
        return std::nullopt;
    return record;
}

ClassRecord resolveClass(const QString &progId)
{
    const auto record = findClass(progId);
    if (!record)
        throw cannotCreate(
            progId,
            QCoreApplication::translate("quelvar::automation", "is not a registered class"));
    const QFileInfo executable(record->executable);
    if (!executable.isAbsolute() || !executable.isFile() || !executable.isExecutable())
        throw cannotCreate(progId,
                           QCoreApplication::translate("quelvar::automation",
                                                       "is served by %1, which is not there")
                               .arg(record->executable));
    return *record;
}

} // namespace quelvar::automation
