/*
 * Syncs folders and makes the missing ones above a file, one level at a time, starting in the
 * deepest folder that exists. makeFoldersFor() takes the split between present and missing names
 * from userPath(), and gives each new folder its mode, its owner and a syncFolder() of its parent
 * before it makes the next one inside it. A failure is raised at once, and folders made before it
 * stay.
 */
#include "folders.h"

#include "fileerror.h"
#include "userfiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvar::files {

void syncFolder(const QString &folder, const QString &action, const QString &path)
{
    const int fd
        = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        raiseFileError(action, path, systemReason(errno));
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    // A file system that cannot sync a folder (EINVAL) keeps its names as it keeps them.
    if (::fsync(fd) != 0 && errno != EINVAL)
        raiseFileError(action, path, systemReason(errno));
}

void makeFoldersFor(const QString &file)
{
    const QString action
        = QCoreApplication::translate("quelvar::files", "cannot make the folder of");
    const UserPath where = userPath(file, action);
    struct stat info = {};
    if (::stat(QFile::encodeName(where.deepestFolder).constData(), &info) != 0)
        raiseFileError(action, file, systemReason(errno));
    if (!S_ISDIR(info.st_mode))
        raiseFileError(action,
                       file,
                       QCoreApplication::translate("quelvar::files", "\"%1\" is no folder")
                           .arg(where.deepestFolder));
    QString folder = where.deepestFolder;
    for (qsizetype i = 0; i + 1 < where.missing.size(); ++i) { // the last is the file's own name
        // With deepestFolder "/" and missing "a", "b", "f.conf" this gives "/a", then "/a/b"; the
        // root adds no second slash, and "f.conf" is not made.
        const QString made = (folder == u"/" ? QString() : folder) + u'/' + where.missing.at(i);
        const QByteArray name = QFile::encodeName(made);
        if (::mkdir(name.constData(), S_IRWXU) == 0) {
            const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0)
                raiseFileError(action, file, systemReason(errno));
            const auto closeFd = qScopeGuard([fd] { ::close(fd); });
            ::fchmod(fd, S_IRWXU); // the umask may have taken some of it
            // folder is still the parent here, both for the owner to copy and for the sync that
            // makes the new name last; it moves on to the new folder only afterwards.
            takeOwnerOf(folder, fd, action, file);
            syncFolder(folder, action, file);
        } else if (errno != EEXIST) { // another process may have made it meanwhile
            raiseFileError(action, file, systemReason(errno));
        }
        folder = made;
    }
}

} // namespace quelvar::files
