#include "classregistry.h"

#include <QCoreApplication>

#include "protocol.h"

#include "platform/filetransaction.h"
#include "platform/profilerules.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace quelvar::automation {

using platform::Error;

namespace {

// A record is one section of an INI file, read by the profile functions' rules. Its name is the
// one QSettings gave it in the records of earlier releases, which so read as they did.
constexpr QByteArrayView kSection = "General";
constexpr QByteArrayView kProgId = "ProgId";
constexpr QByteArrayView kClassId = "ClassId";
constexpr QByteArrayView kInterfaceId = "InterfaceId";
constexpr QByteArrayView kDescription = "Description";
constexpr QByteArrayView kExecutable = "Executable";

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

// A value as an entry line gives it back: the reader takes off the blanks around a value and one
// pair of matching quotes, so a value that would lose either is quoted.
QByteArray entryValue(const QString &text)
{
    const QByteArray value = text.toUtf8();
    const bool loses = value != value.trimmed()
                       || (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
                           && value.back() == value.front());
    return loses ? '"' + value + '"' : value;
}

QByteArray recordBytes(const ClassRecord &record)
{
    platform::IniDocument document = platform::profileDocument({});
    const std::pair<QByteArrayView, const QString &> entries[] = {
        {kProgId, record.progId},
        {kClassId, record.classId},
        {kInterfaceId, record.interfaceId},
        {kDescription, record.description},
        {kExecutable, record.executable},
    };
    for (const auto &[key, text] : entries) {
        if (text.contains(u'\n') || text.contains(u'\r'))
            throw Error(
                platform::InvalidProcedureCall,
                QStringLiteral("A class record cannot hold a line break: \"%1\"").arg(text));
        document.setValue(kSection, key, entryValue(text));
    }
    return document.toBytes();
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
    const QByteArray bytes = recordBytes(record);
    const QString file = recordFile(record.progId);
    platform::makeFoldersFor(file);

    // A record spelt in another case would shadow this one for no reason: replace it.
    if (const auto existing = existingRecordFile(record.progId); existing && *existing != file)
        QFile::remove(*existing);
    platform::changeFile(file, [&](const std::optional<QByteArray> &) { return bytes; });
}

std::optional<ClassRecord> findClass(const QString &progId)
{
    const auto file = existingRecordFile(progId);
    if (!file)
        return std::nullopt;
    const std::optional<QByteArray> bytes = platform::readFileBytes(*file);
    if (!bytes)
        return std::nullopt;
    const platform::IniDocument document = platform::profileDocument(*bytes);
    const auto text = [&document](QByteArrayView key) {
        const auto value = document.value(kSection, key);
        return value ? QString::fromUtf8(platform::profileValue(*value)) : QString();
    };
    ClassRecord record{
        text(kProgId), text(kClassId), text(kInterfaceId), text(kDescription), text(kExecutable)};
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
