#include "hostconfig.h"

#include "platform/error.h"
#include "platform/filetransaction.h"
#include "platform/profile.h"
#include "platform/profilerules.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <optional>

namespace quelvar::addinhost {

namespace {
using platform::kAddInsSection;
using platform::kHostIni;

QString hostIniPath()
{
    return platform::profileFilePath(QString::fromLatin1(kHostIni));
}

// The entry that could not be written, with why: the file layer's error names the file and the
// reason.
platform::Error cannotWrite(const QString &progId, const platform::Error &why)
{
    return platform::Error(
        platform::PathFileAccessError,
        QCoreApplication::translate("quelvar::addinhost", "Could not write the entry %1: %2")
            .arg(progId, why.description()));
}

[[noreturn]] void
raiseCannotWrite(const QString &progId, const QString &path, const QString &reason)
{
    try {
        platform::raiseFileError(
            QCoreApplication::translate("quelvar::platform", "cannot write"), path, reason);
    } catch (const platform::Error &error) {
        throw cannotWrite(progId, error);
    }
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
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
        throw cannotWrite(progId, platform::Error(platform::InvalidProcedureCall));
    const QString path = hostIniPath();
    try {
        platform::makeFoldersFor(path);
        platform::changeFile(path, [&](std::optional<QByteArray> current) {
            platform::IniDocument document
                = platform::profileDocument(std::move(current).value_or(QByteArray()));
            document.setValue(kAddInsSection, key, load ? "1" : "0");
            return std::optional<QByteArray>(document.toBytes());
        });
    } catch (const platform::Error &error) {
        throw cannotWrite(progId, error);
    }
}

void checkLoadAtStartupCanBeWritten(const QString &progId)
{
    // What a write needs: the file readable where it is, or not there yet, and its folder open
    // for the file that replaces it.
    const QFileInfo file(hostIniPath());
    const QFileInfo folder(file.absolutePath());
    const QString path = QDir::cleanPath(file.absoluteFilePath());
    if (file.exists() && file.isDir())
        raiseCannotWrite(progId, path, systemReason(EISDIR));
    if (file.exists() && !file.isFile())
        raiseCannotWrite(progId,
                         path,
                         QCoreApplication::translate("quelvar::platform", "it is no regular file"));
    if (file.exists() && !file.isReadable())
        raiseCannotWrite(progId, path, systemReason(EACCES));
    if (folder.exists() && !folder.isDir())
        raiseCannotWrite(progId, path, systemReason(ENOTDIR));
    if (folder.exists() && !folder.isWritable())
        raiseCannotWrite(progId, path, systemReason(EACCES));
}

} // namespace quelvar::addinhost
