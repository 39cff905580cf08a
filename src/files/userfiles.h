#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

// Only the user's own files are read or written, as ssh's StrictModes has it: a file and every
// folder on the way to it from its home (the config home, the Windows directory, the data home;
// for any other file its own folder) must be owned by the user they belong to, or by root, and
// writable by nobody else; a sticky folder (such as /tmp) may be writable by others. The user
// they belong to is the one running the program, or, when root runs it, the owner of the home.
// The folders above a home are the user's choice and are not checked.
namespace quelvar::files {

// The folder that profile files named without a folder live in: $WINDIR, else $XDG_CONFIG_HOME,
// else ~/.config, looked up at every call.
QString windowsFolder();

// Where a path leads, its links followed the way the kernel follows them.
struct UserPath
{
    QString file;          // the file it names, links followed; exists only when exists is
    bool exists = false;   // there is something at file
    QString deepestFolder; // the last folder on the way that exists
    QStringList missing;   // the names below deepestFolder that do not, file's own last
};

// Follows path from the root, checking every folder from its home down and what it ends at.
// Raises Error 75 with action naming path when a folder on the way cannot be searched (naming
// that folder on the followed path), when a folder or the file is not the user's own (naming it,
// its owner and its mode), or when the links go round in circles.
UserPath userPath(const QString &path, const QString &action);

// Gives the file or folder fd the owner and group of folder where they differ and the process may
// set them (root making a file in a user's folder). Raises Error 75 with action naming path when
// that fails for another reason.
void takeOwnerOf(const QString &folder, int fd, const QString &action, const QString &path);

// Gives fd the owner and group uid and gid where they differ and the process may set them; false,
// with errno set, when that fails.
bool giveOwner(int fd, uid_t uid, gid_t gid);

} // namespace quelvar::files
