/*
 * Reads and writes the add-in entries of the host's profile file. Reading is lenient and gives an
 * empty list when the file cannot be read; writing is strict and raises an error that names the
 * entry. The check made before a write looks at the same path and raises errors of the same form,
 * so a caller can stop before it starts a load whose entry could not be stored.
 */
#include "hostconfig.h"

#include "files/fileerror.h"
#include "files/filelock.h"
#include "files/filereading.h"
#include "files/filetransaction.h"
#include "files/folders.h"
#include "files/profile.h"
#include "files/profilerules.h"
#include "platform/error.h"
#include "toolkit/busypointer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <optional>

namespace quelvar::addinhost {

namespace {
using files::kAddInsSection;
using files::kHostIni;

QString hostIniPath()
{
    return files::profileFilePath(QString::fromLatin1(kHostIni));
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

// Lets the file layer build its own error and catches it at once, so that a failed check reads
// like a failed write. It never returns only because raiseFileError throws.
[[noreturn]] void
raiseCannotWrite(const QString &progId, const QString &path, const QString &reason)
{
    try {
        files::raiseFileError(
            QCoreApplication::translate("quelvar::files", "cannot write"), path, reason);
    } catch (const platform::Error &error) {
        throw cannotWrite(progId, error);
    }
}

// strerror gives its text in the locale's encoding, hence the conversion from local 8-bit.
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
        bytes = files::readFileBytes(hostIniPath());
    } catch (const platform::Error &) {
    }
    if (!bytes)
        return {};
    const files::IniDocument document = files::profileDocument(*bytes);
    QList<AddInEntry> entries;
    // A missing section gives no key names, so the loop does not run and the list stays empty.
    for (const QByteArray &key : document.keyNames(kAddInsSection).value_or(QByteArrayList())) {
        // A key without a value becomes an empty string, which loadAtStartup() takes as not to be
        // loaded.
        const QByteArray value
            = files::profileValue(document.value(kAddInsSection, key).value_or(QByteArrayView()));
        entries.append({QString::fromLocal8Bit(key), QString::fromLocal8Bit(value)});
    }
    return entries;
}

void setLoadAtStartup(const QString &progId, bool load)
{
    // Encoded as addInEntries() decodes it, and trimmed: " A.B " is written under the key "A.B".
    const QByteArray key = progId.toLocal8Bit().trimmed();
    // An unusable key is refused before any folder or file is touched.
    if (!files::isWritableProfileKey(key))
        throw cannotWrite(progId, platform::Error(platform::InvalidProcedureCall));
    const QString path = hostIniPath();
    try {
        files::makeFoldersFor(path);
        // The change is made to the content handed in here, not to an earlier reading, so the
        // other entries are carried over from it. Without a file it starts from an empty document.
        files::changeFile(path, [&](std::optional<QByteArray> current) {
            files::IniDocument document
                = files::profileDocument(std::move(current).value_or(QByteArray()));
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
    // Tested before isFile(), which is false for a folder too and would give the vaguer reason.
    if (file.exists() && file.isDir())
        raiseCannotWrite(progId, path, systemReason(EISDIR));
    if (file.exists() && !file.isFile())
        raiseCannotWrite(
            progId, path, QCoreApplication::translate("quelvar::files", "it is no regular file"));
    if (file.exists() && !file.isReadable())
        raiseCannotWrite(progId, path, systemReason(EACCES));
    // A folder that does not exist passes, since setLoadAtStartup() makes the folders itself.
    if (folder.exists() && !folder.isDir())
        raiseCannotWrite(progId, path, systemReason(ENOTDIR));
    if (folder.exists() && !folder.isWritable())
        raiseCannotWrite(progId, path, systemReason(EACCES));
}

void showBusyPointerWhileWritesWait()
{
    files::setLockWaitHook(toolkit::showBusyPointer);
}

} // namespace quelvar::addinhost
