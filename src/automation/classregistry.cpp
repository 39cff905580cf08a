#include "classregistry.h"

#include <QCoreApplication>

#include "protocol.h"

#include "files/filereading.h"
#include "files/filetransaction.h"
#include "files/folders.h"
#include "files/profilerules.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <QStandardPaths>
#include <algorithm>

namespace quelvar::automation {

using platform::Error;

namespace {

// A record is one section of an INI file, read by the profile functions' rules. Its name is the
// one QSettings gave it in the records of earlier releases, which so read as they did.
constexpr QLatin1StringView kRecordsFolder("/quelvar/classes");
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

QString recordFile(const QString &folder, const QString &progId)
{
    return QDir(folder).filePath(progId + QStringLiteral(".ini"));
}

// The file of progId in folder: the one spelt the same, else one that differs only in case.
std::optional<QString> existingRecordFile(const QString &folder, const QString &progId)
{
    if (!isProgId(progId))
        return std::nullopt;
    if (QFileInfo(recordFile(folder, progId)).isFile())
        return recordFile(folder, progId);
    const QString wanted = progId + QStringLiteral(".ini");
    const QDir records(folder);
    for (const QString &name : records.entryList({QStringLiteral("*.ini")}, QDir::Files)) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return records.filePath(name);
    }
    return std::nullopt;
}

// The record file holds, when it is the record of progId (spelt in any case). A relative
// executable counts from the file's folder.
std::optional<ClassRecord> readRecord(const QString &file, const QString &progId)
{
    const std::optional<QByteArray> bytes = files::readFileBytes(file);
    if (!bytes)
        return std::nullopt;
    const files::IniDocument document = files::profileDocument(*bytes);
    const auto text = [&document](QByteArrayView key) {
        const auto value = document.value(kSection, key);
        return value ? QString::fromUtf8(files::profileValue(*value)) : QString();
    };
    ClassRecord record{
        text(kProgId), text(kClassId), text(kInterfaceId), text(kDescription), text(kExecutable)};
    if (record.progId.compare(progId, Qt::CaseInsensitive) != 0 || record.classId.isEmpty())
        return std::nullopt;
    if (!record.executable.isEmpty() && QDir::isRelativePath(record.executable))
        record.executable
            = QDir::cleanPath(QFileInfo(file).absoluteDir().filePath(record.executable));
    return record;
}

std::optional<ClassRecord> findInFolder(const QString &folder, const QString &progId)
{
    const auto file = existingRecordFile(folder, progId);
    return file ? readRecord(*file, progId) : std::nullopt;
}

struct FoundRecord
{
    ClassRecord record;
    QString file;
};

// Every record of progId, in lookup order, up to the first loadable one.
QList<FoundRecord> recordsUpToLoadable(const QString &progId)
{
    QList<FoundRecord> found;
    for (const QString &folder : classRegistryFolders()) {
        const auto file = existingRecordFile(folder, progId);
        if (!file)
            continue;
        if (auto record = readRecord(*file, progId)) {
            found.append({std::move(*record), *file});
            if (isLoadable(found.constLast().record))
                break;
        }
    }
    return found;
}

// The one of them findClass() gives: the loadable one, else the first.
const FoundRecord *chosen(const QList<FoundRecord> &found)
{
    if (found.isEmpty())
        return nullptr;
    return isLoadable(found.constLast().record) ? &found.constLast() : &found.constFirst();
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
    files::IniDocument document = files::profileDocument({});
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
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + kRecordsFolder;
}

QStringList classRegistryFolders()
{
    // Qt passes over the relative folders of XDG_DATA_DIRS, as the base directory rule says.
    QStringList folders;
    for (const QString &data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders.append(data + kRecordsFolder);
    folders.removeDuplicates();
    return folders;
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
    // An installed record of the same program is no reason to skip it: the package may go.
    const QString folder = classRegistryFolder();
    if (findInFolder(folder, record.progId) == record)
        return;
    const QByteArray bytes = recordBytes(record);
    const QString file = recordFile(folder, record.progId);
    files::makeFoldersFor(file);

    // A record spelt in another case would shadow this one for no reason: replace it.
    if (const auto existing = existingRecordFile(folder, record.progId);
        existing && *existing != file)
        QFile::remove(*existing);
    files::changeFile(file, [&](const std::optional<QByteArray> &) { return bytes; });
}

bool isLoadable(const ClassRecord &record)
{
    const QFileInfo executable(record.executable);
    return executable.isAbsolute() && executable.isFile() && executable.isExecutable();
}

std::optional<ClassRecord> findClass(const QString &progId)
{
    const QList<FoundRecord> found = recordsUpToLoadable(progId);
    if (const FoundRecord *record = chosen(found))
        return record->record;
    return std::nullopt;
}

QList<ClassRecord> registeredClasses()
{
    QList<ClassRecord> records;
    QStringList looked;
    for (const QString &folder : classRegistryFolders()) {
        const QDir recordFolder(folder);
        for (const QString &name : recordFolder.entryList({QStringLiteral("*.ini")}, QDir::Files)) {
            const QString progId = name.chopped(4);
            if (!isProgId(progId) || looked.contains(progId, Qt::CaseInsensitive))
                continue;
            looked.append(progId);
            // The lookup's own answer, so that the list never offers what a load would not find.
            if (auto record = findClass(progId))
                records.append(*record);
        }
    }
    std::sort(records.begin(), records.end(), [](const ClassRecord &a, const ClassRecord &b) {
        return a.progId.compare(b.progId, Qt::CaseInsensitive) < 0;
    });
    return records;
}

ResolvedClass resolveClass(const QString &progId)
{
    const QList<FoundRecord> found = recordsUpToLoadable(progId);
    const FoundRecord *record = chosen(found);
    if (!record)
        throw cannotCreate(progId,
                           QCoreApplication::translate(
                               "quelvar::automation",
                               "is not a registered class. An add-in's class is registered when "
                               "its package is installed, or when its program is run once (for "
                               "Quelvar: run \"quelvar\"), which writes its record into %1")
                               .arg(classRegistryFolder()));
    if (!isLoadable(record->record))
        throw cannotCreate(progId,
                           QCoreApplication::translate("quelvar::automation",
                                                       "is served by %1, which is not there "
                                                       "(class record %2)")
                               .arg(record->record.executable, record->file));
    ResolvedClass resolved{record->record, {}};
    for (const FoundRecord &stale : found) {
        if (&stale != record)
            resolved.staleRecordFiles.append(stale.file);
    }
    return resolved;
}

QString staleRecordsMessage(const ResolvedClass &resolved)
{
    if (resolved.staleRecordFiles.isEmpty())
        return {};
    //: %1 the record files passed over, %2 the programmatic name, %3 the program used instead.
    return QCoreApplication::translate(
               "quelvar::automation",
               "The class record %1 names a program that is not there and was passed over: %2 "
               "was loaded from %3. Remove the record so that it is not looked at again.")
        .arg(resolved.staleRecordFiles.join(QStringLiteral(", ")),
             resolved.record.progId,
             resolved.record.executable);
}

} // namespace quelvar::automation
