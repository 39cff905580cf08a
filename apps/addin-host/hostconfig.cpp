#include "hostconfig.h"

#include "platform/error.h"
#include "platform/filetransaction.h"
#include "platform/profile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QList>

#include <cerrno>
#include <cstring>

namespace quelvar::addinhost {

namespace {
using platform::kAddInsSection;
using platform::kHostIni;
// Longer than any value the host writes; a longer one is read in part, as the profile functions do.
constexpr unsigned long kValueBufferSize = 256;

// The section's key names: the profile functions give them with a null key, each followed by a
// code 0; a list that did not fit comes back as size - 2, so the buffer grows until it fits.
QList<QByteArray> sectionKeys()
{
    for (unsigned long size = 1024;; size *= 4) {
        QByteArray buffer(qsizetype(size), '\0');
        const unsigned long length = platform::GetPrivateProfileStringA(
            kAddInsSection, nullptr, "", buffer.data(), size, kHostIni);
        if (length + 2 < size) {
            QList<QByteArray> keys = buffer.left(qsizetype(length)).split('\0');
            keys.removeAll(QByteArray());
            return keys;
        }
    }
}
} // namespace

QList<AddInEntry> addInEntries()
{
    QList<AddInEntry> entries;
    for (const QByteArray &key : sectionKeys()) {
        QByteArray buffer(qsizetype(kValueBufferSize), '\0');
        const unsigned long length = platform::GetPrivateProfileStringA(
            kAddInsSection, key.constData(), "", buffer.data(), kValueBufferSize, kHostIni);
        entries.append(
            {QString::fromLocal8Bit(key), QString::fromLocal8Bit(buffer.left(qsizetype(length)))});
    }
    return entries;
}

namespace {
// The file layer's error, which names the file and the reason, with the entry it was for.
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

void setLoadAtStartup(const QString &progId, bool load)
{
    try {
        platform::writeProfileString(
            kAddInsSection, progId.toLocal8Bit().constData(), load ? "1" : "0", kHostIni);
    } catch (const platform::Error &error) {
        throw cannotWrite(progId, error);
    }
}

void checkLoadAtStartupCanBeWritten(const QString &progId)
{
    // What a write needs: the file readable where it is, or not there yet, and its folder open
    // for the file that replaces it.
    const QFileInfo file(platform::profileFilePath(QString::fromLatin1(kHostIni)));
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
