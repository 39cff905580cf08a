#include "hostconfig.h"

#include "platform/error.h"
#include "platform/filetransaction.h"
#include "platform/profile.h"
#include "platform/profilerules.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>

#include <optional>

namespace quelvar::addinhost {

namespace {
using platform::kAddInsSection;
using platform::kHostIni;

QString hostIniPath()
{
    return platform::profileFilePath(QString::fromLatin1(kHostIni));
}

platform::Error cannotWrite(const QString &progId)
{
    return platform::Error(
        platform::PathFileAccessError,
        QCoreApplication::translate("quelvar::addinhost", "Could not write the entry %1 of \"%2\"")
            .arg(progId, QString::fromLatin1(kHostIni)));
}
} // namespace

QList<AddInEntry> addInEntries()
{
    // A file that is missing or cannot be read offers nothing, as a missing section does.
    std::optional<QByteArray> bytes;
    try {
        bytes = platform::readFileBytes(hostIniPath());
    } catch (const platform::Error &) {
    }
    if (!bytes)
        return {};
    const platform::IniDocument document = platform::profileDocument(*bytes);
    QList<AddInEntry> entries;
    for (const QByteArray &key : document.keyNames(kAddInsSection).value_or(QByteArrayList())) {
        const QByteArray value = platform::profileValue(
            document.value(kAddInsSection, key).value_or(QByteArrayView()));
        entries.append({QString::fromLocal8Bit(key), QString::fromLocal8Bit(value)});
    }
    return entries;
}

void setLoadAtStartup(const QString &progId, bool load)
{
    const QByteArray key = progId.toLocal8Bit().trimmed();
    if (!platform::isWritableProfileKey(key))
        throw cannotWrite(progId);
    const QString path = hostIniPath();
    try {
        platform::makeFoldersFor(path);
        platform::changeFile(path, [&](const std::optional<QByteArray> &current) {
            platform::IniDocument document
                = platform::profileDocument(current.value_or(QByteArray()));
            document.setValue(kAddInsSection, key, load ? "1" : "0");
            return std::optional<QByteArray>(document.toBytes());
        });
    } catch (const platform::Error &) {
        throw cannotWrite(progId);
    }
}

void checkLoadAtStartupCanBeWritten(const QString &progId)
{
    // What a write needs: the file readable where it is, or not there yet, and its folder open
    // for the file that replaces it.
    const QFileInfo file(hostIniPath());
    const QFileInfo folder(file.absolutePath());
    const bool fileUsable = !file.exists() || (file.isFile() && file.isReadable());
    const bool folderUsable = !folder.exists() || (folder.isDir() && folder.isWritable());
    if (!fileUsable || !folderUsable)
        throw cannotWrite(progId);
}

} // namespace quelvar::addinhost
