/*
 * Finds or makes a folder that only the effective user can enter, and raises an Error when it
 * cannot. One check, whyNotPrivate, decides for every candidate: an empty answer accepts the
 * folder, and other text becomes part of the error. Folders are made first and judged afterwards,
 * so it makes no difference whether a folder was just created or already there. The runtime folder
 * is settled first, and the temporary folder is then made inside it and judged the same way.
 */
#include "privatefolder.h"

#include "platform/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvar::automation {

using platform::Error;

namespace {

constexpr mode_t kPrivateMode = S_IRWXU;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The effective user, the same one whyNotPrivate compares owners with. Without a password entry
// the number stands in, so the fallback folder still gets a name per user.
QString userName()
{
    const uid_t uid = geteuid();
    if (const passwd *user = getpwuid(uid); user && user->pw_name)
        return QFile::decodeName(user->pw_name);
    return QString::number(uid);
}

// Makes folder, private, when nothing is there; whatever is there is left to the check.
void makeWhenMissing(const QString &folder)
{
    ::mkdir(QFile::encodeName(folder).constData(), kPrivateMode);
}

Error unusable(const QString &why)
{
    return Error(platform::PathFileAccessError, why);
}

} // namespace

QString whyNotPrivate(const QString &folder)
{
    struct stat info = {};
    // lstat: a symbolic link is judged itself, not what it points to, which may change.
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return systemReason(errno);
    // lstat reports a link as no directory either, so testing for it first only gives the more
    // exact reason.
    if (S_ISLNK(info.st_mode))
        return QCoreApplication::translate("quelvar::automation", "is a symbolic link");
    if (!S_ISDIR(info.st_mode))
        return QCoreApplication::translate("quelvar::automation", "is not a folder");
    if (info.st_uid != geteuid())
        return QCoreApplication::translate("quelvar::automation",
                                           "is owned by user %1, not by this user (%2)")
            .arg(info.st_uid)
            .arg(geteuid());
    // Equality, not just a test for others' bits: 0750 fails and is shown as "0750", and 0500
    // fails too. Bits above 0777, such as the sticky bit, are ignored.
    if ((info.st_mode & 0777) != kPrivateMode)
        return QCoreApplication::translate("quelvar::automation",
                                           "may be entered by others (mode %1, not 0700)")
            .arg(info.st_mode & 0777, 4, 8, QLatin1Char('0'));
    return {};
}

QString privateRuntimeFolder()
{
    QStringList refused;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        if (QDir::isRelativePath(runtime)) {
            refused.append(QCoreApplication::translate("quelvar::automation",
                                                       "XDG_RUNTIME_DIR \"%1\" is not absolute")
                               .arg(runtime));
        } else {
            // A failed mkdir is not reported here; if nothing exists afterwards, the check returns
            // lstat's reason.
            makeWhenMissing(runtime);
            const QString why = whyNotPrivate(runtime);
            if (why.isEmpty())
                return runtime;
            refused.append(QStringLiteral("XDG_RUNTIME_DIR \"%1\" %2").arg(runtime, why));
        }
    }
    const QString fallback = QDir::tempPath() + QStringLiteral("/runtime-") + userName();
    // The name can be predicted and may already be taken in the temporary folder, so the result
    // counts only once checked.
    makeWhenMissing(fallback);
    const QString why = whyNotPrivate(fallback);
    if (why.isEmpty())
        return fallback;
    refused.append(QStringLiteral("\"%1\" %2").arg(fallback, why));
    throw unusable(refused.join(QStringLiteral("; ")));
}

std::unique_ptr<QTemporaryDir> makePrivateFolder(const QString &nameTemplate)
{
    const QString base = privateRuntimeFolder();
    auto folder = std::make_unique<QTemporaryDir>(QDir(base).filePath(nameTemplate));
    // Each throw from here on destroys the QTemporaryDir, which removes the folder if it was made.
    if (!folder->isValid())
        throw unusable(
            QCoreApplication::translate("quelvar::automation", "cannot make a folder in \"%1\": %2")
                .arg(base, folder->errorString()));
    if (!QFile::setPermissions(folder->path(),
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw unusable(
            QCoreApplication::translate("quelvar::automation", "cannot make \"%1\" private")
                .arg(folder->path()));
    if (const QString why = whyNotPrivate(folder->path()); !why.isEmpty())
        throw unusable(QStringLiteral("\"%1\" %2").arg(folder->path(), why));
    return folder;
}

} // namespace quelvar::automation
