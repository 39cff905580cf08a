/*
 * Walks a path from the root one name at a time and follows links itself, so that the owner and
 * mode of what each step meets can be checked before the next. Which steps are checked depends on
 * the home the path lies in: folders above that home are passed over, while the home, what is
 * below it and what lies elsewhere must belong to the user or root. The walk ends at the resolved
 * path, or at the first name that is missing or has no folder under it, with the names still left.
 * Separately, a file made through an open descriptor can be given the owner and group of its
 * folder, which matters when root writes among a user's files.
 */
#include "userfiles.h"

#include "fileerror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvar::files {

namespace {

constexpr int kMaxLinks = 40; // the kernel's own limit (ELOOP)

// cleanPath() takes out "." and ".." by text alone, before any link is looked at, so in userPath()
// such names can come only from link targets.
QString absolute(const QString &path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path
                                                      : QDir::current().absoluteFilePath(path));
}

QString baseDirectory(const char *variable, const char *fallback)
{
    // A variable set to an empty text counts as unset; a relative one is taken from the current
    // folder.
    const QString set = qEnvironmentVariable(variable);
    return absolute(set.isEmpty() ? QDir::home().filePath(QLatin1String(fallback)) : set);
}

bool isInside(const QString &path, const QString &folder)
{
    // The slash keeps "/a/bc" from counting as inside "/a/b"; the root needs its own case, as
    // adding a slash to it would give "//". A folder is inside itself here, so callers that mean
    // strictly below compare the two as well.
    return path == folder || folder == u"/" || path.startsWith(folder + u'/');
}

// The home whose files path is among: the deepest of the homes that holds it, else its folder.
QString homeOf(const QString &path)
{
    QString home;
    for (const QString &candidate : {baseDirectory("XDG_CONFIG_HOME", ".config"),
                                     absolute(windowsFolder()),
                                     baseDirectory("XDG_DATA_HOME", ".local/share")}) {
        // The deepest wins because folders above the home go unchecked: with homes "/u/.config"
        // and "/u/.config/win", a file in the second is checked from "win" down. A path that is
        // itself a home is not among that home's files.
        if (isInside(path, candidate) && path != candidate && candidate.size() > home.size())
            home = candidate;
    }
    return home.isEmpty() ? QFileInfo(path).absolutePath() : home;
}

QString nearestExisting(QString path)
{
    // exists() follows links, so a link to nothing counts as missing and the search goes on above
    // it; the root ends it.
    while (!QFileInfo::exists(path) && path != u"/")
        path = QFileInfo(path).absolutePath();
    return path;
}

QString userName(uid_t uid)
{
    passwd entry = {};
    passwd *found = nullptr;
    char buffer[1024];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    // A user without an entry, or whose entry does not fit the buffer, is named by number, so a
    // message can still be made.
    return QString::number(uid);
}

QString modeText(mode_t mode)
{
    // The mask drops the file type: a regular file of mode 0100644 gives "0644", a sticky folder
    // open to all "1777".
    return QStringLiteral("%1").arg(uint(mode & 07777), 4, 8, QLatin1Char('0'));
}

// Who the files of a home belong to, and which folders stand above it.
class Trust
{
public:
    explicit Trust(const QString &home)
        : m_home(home)
        , m_existing(nearestExisting(home))
    {
        struct stat info = {};
        m_user = ::geteuid();
        // For a process running as root, the user is whoever owns the home, or the nearest folder
        // above it that exists; when that cannot be read, root stays the user.
        if (m_user == 0 && ::stat(QFile::encodeName(m_existing).constData(), &info) == 0)
            m_user = info.st_uid;
    }

    bool isAbove(const QString &folder) const
    {
        // The home itself is not above itself, so it is checked like what it holds.
        if (folder != m_home && isInside(m_home, folder))
            return true;
        if (isInside(folder, m_home))
            return false;
        // Elsewhere, after a link: above the home as its links resolve, asked only then.
        if (!m_real) {
            const QString real = QFileInfo(m_existing).canonicalFilePath();
            // The part of the home that does not exist yet is put back after the resolved part:
            // home "/u/.config" with only "/u" there, a link to "/data/u", gives
            // "/data/u/.config".
            m_real = real.isEmpty() ? m_home : real + m_home.mid(m_existing.size());
        }
        return folder != *m_real && isInside(*m_real, folder);
    }

    // Raises when what stands at where, as info tells, is owned by another user than root or the
    // user's.
    void checkOwner(const QString &where,
                    const struct stat &info,
                    const QString &action,
                    const QString &path) const
    {
        if (info.st_uid == m_user || info.st_uid == 0)
            return;
        const QString owner = userName(info.st_uid);
        const QString mode = modeText(info.st_mode);
        raiseFileError(action,
                       path,
                       m_user == 0
                           ? QCoreApplication::translate("quelvar::files",
                                                         "\"%1\" belongs to %2 (mode %3), not to "
                                                         "root")
                                 .arg(where, owner, mode)
                           : QCoreApplication::translate("quelvar::files",
                                                         "\"%1\" belongs to %2 (mode %3), not to "
                                                         "%4 or root")
                                 .arg(where, owner, mode, userName(m_user)));
    }

    // Raises when what stands at where, as info tells, is not the user's own.
    void check(const QString &where,
               const struct stat &info,
               const QString &action,
               const QString &path) const
    {
        checkOwner(where, info, action, path);
        const bool othersMayWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        // Write permission for group or others is let pass only on a sticky folder, where they
        // cannot rename or remove entries that are not theirs: 1777 passes, 0777 does not.
        if (othersMayWrite && !(S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX)))
            raiseFileError(action,
                           path,
                           QCoreApplication::translate(
                               "quelvar::files",
                               "\"%1\" (owner %2, mode %3) may be written by others than its "
                               "owner")
                               .arg(where, userName(info.st_uid), modeText(info.st_mode)));
    }

private:
    QString m_home;
    QString m_existing; // the home, or the nearest folder above it that exists
    mutable std::optional<QString> m_real;
    uid_t m_user = 0;
};

QStringList namesOf(const QString &path)
{
    return path.split(u'/', Qt::SkipEmptyParts);
}

QString joined(const QString &folder, const QString &name)
{
    return folder == u"/" ? u'/' + name : folder + u'/' + name;
}

QString linkTarget(const QString &link, const QString &action, const QString &path)
{
    std::error_code error;
    const std::filesystem::path target
        = std::filesystem::read_symlink(QFile::encodeName(link).toStdString(), error);
    if (error)
        raiseFileError(action, path, systemReason(error.value()));
    return QFile::decodeName(QByteArray::fromStdString(target.native()));
}

} // namespace

QString windowsFolder()
{
    for (const char *variable : {"WINDIR", "XDG_CONFIG_HOME"}) {
        const QString folder = qEnvironmentVariable(variable);
        if (!folder.isEmpty())
            return folder;
    }
    return QDir::home().filePath(QStringLiteral(".config"));
}

UserPath userPath(const QString &path, const QString &action)
{
    const QString start = absolute(path);
    const Trust trust(homeOf(start));
    QStringList pending = namesOf(start);
    // Holds the part already resolved, an absolute path without links, while pending holds the
    // names still to be walked.
    QString at = QStringLiteral("/");
    int links = 0;
    while (!pending.isEmpty()) {
        const QString name = pending.takeFirst();
        if (name == u".")
            continue;
        if (name == u"..") {
            // Going up by text is right here only because at holds no link any more; above the
            // root it stays at the root.
            at = QFileInfo(at).absolutePath();
            continue;
        }
        const QString next = joined(at, name);
        struct stat info = {};
        if (::lstat(QFile::encodeName(next).constData(), &info) != 0) {
            if (errno == EACCES)
                raiseFileError(action,
                               path,
                               QCoreApplication::translate("quelvar::files",
                                                           "the folder \"%1\" cannot be searched")
                                   .arg(at));
            if (errno != ENOENT && errno != ENOTDIR)
                raiseFileError(action, path, systemReason(errno));
            // The missing name goes back in front, so the result lists everything absent below at:
            // with "app" missing in "/u/.config", the names are "app" and "settings.ini".
            pending.prepend(name);
            return {joined(at, pending.join(u'/')), false, at, pending};
        }
        if (S_ISLNK(info.st_mode)) {
            // In a sticky folder anybody may plant a link (to a file of this user's).
            if (!trust.isAbove(next))
                trust.checkOwner(next, info, action, path);
            // Forty links are followed and the next one raises, which also ends a circle of links.
            if (++links > kMaxLinks)
                raiseFileError(action, path, systemReason(ELOOP));
            const QString target = linkTarget(next, action, path);
            // The target's names come before those left, and at stays the folder holding the link,
            // from which a relative target counts. Each name of the target is then walked and
            // checked like the others.
            pending = namesOf(target) + pending;
            if (target.startsWith(u'/'))
                at = QStringLiteral("/");
            continue;
        }
        if (!trust.isAbove(next))
            trust.check(next, info, action, path);
        // Here the place where the walk stopped is a file, not a folder, unlike the result for a
        // missing name.
        if (!pending.isEmpty() && !S_ISDIR(info.st_mode)) // no folder where one should be
            return {joined(next, pending.join(u'/')), false, next, pending};
        at = next;
    }
    return {at, true, QFileInfo(at).absolutePath(), {}};
}

bool giveOwner(int fd, uid_t uid, gid_t gid)
{
    struct stat made = {};
    if (::fstat(fd, &made) != 0)
        return false;
    // Nothing is changed when owner and group already match, so no permission is needed for that
    // case.
    if (made.st_uid == uid && made.st_gid == gid)
        return true;
    // A user's own process cannot give away what it makes, nor needs to.
    return ::fchown(fd, uid, gid) == 0 || (errno == EPERM && ::geteuid() != 0);
}

void takeOwnerOf(const QString &folder, int fd, const QString &action, const QString &path)
{
    struct stat info = {};
    // stat() follows a link, so the owner taken is that of the folder itself and not of a link to
    // it.
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        raiseFileError(action, path, systemReason(errno));
    if (!giveOwner(fd, info.st_uid, info.st_gid))
        raiseFileError(
            action,
            path,
            QCoreApplication::translate("quelvar::files",
                                        "it cannot be given the owner and group of its folder: %1")
                .arg(systemReason(errno)));
}

} // namespace quelvar::files
