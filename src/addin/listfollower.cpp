#include "listfollower.h"

#include "addinwindows.h"
#include "menustate.h"
#include "quelvarclass.h"

#include "store/programstore.h"
#include "toolkit/application.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include <memory>

#include <sys/stat.h>

namespace quelvar::addin {

namespace {

// What tells one state of the list's file from another without reading it. A save replaces the
// file (a new inode); a hand edit in place changes its times; a file that goes reads as absent.
struct FileIdentity
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static FileIdentity of(const QString &path)
    {
        struct stat status
        {
        };
        if (::stat(QFile::encodeName(path).constData(), &status) != 0)
            return {};
        return {true, status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
    }

    friend bool operator==(const FileIdentity &a, const FileIdentity &b)
    {
        const auto same = [](const timespec &x, const timespec &y) {
            return x.tv_sec == y.tv_sec && x.tv_nsec == y.tv_nsec;
        };
        return a.exists == b.exists && a.device == b.device && a.inode == b.inode
               && a.size == b.size && same(a.modified, b.modified) && same(a.changed, b.changed);
    }
};

// The nearest folder on the way to path that exists: a folder made later shows as a change there.
QString nearestExistingFolder(const QString &path)
{
    QString folder = QFileInfo(path).absolutePath();
    while (!QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).path();
        if (up == folder)
            break;
        folder = up;
    }
    return folder;
}

FileIdentity identityNow()
{
    return FileIdentity::of(store::programListFilePath());
}

// The list's file as the last build of the submenu found it, whoever made the build.
FileIdentity &menuBuiltFrom()
{
    static FileIdentity identity;
    return identity;
}

// Made once per process and kept: closing a kernel watch waits for every reader of the file
// system's events to pass, milliseconds on a busy machine, which a host waiting for the next
// connection would wait too. Between connections it only stops acting on what it sees.
class ListFollower : public QObject
{
public:
    explicit ListFollower(QObject *parent)
        : QObject(parent)
    {
        m_settle.setSingleShot(true);
        m_settle.setInterval(kListSettleMs);
        connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &ListFollower::changed);
        connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &ListFollower::changed);
        connect(&m_settle, &QTimer::timeout, this, &ListFollower::settled);
    }

    void start()
    {
        if (m_following)
            return;
        m_following = true;
        m_seen = identityNow();
        watch();
    }

    // No more rebuilds from now on, also when called from inside one (a build's message box runs
    // an event loop, in which the host may disconnect).
    void stop()
    {
        m_following = false;
        m_settle.stop();
    }

private:
    // The file itself for edits in place; its folder, since a save renames a new file over it
    // and a file that appears shows only there; the folder of the file a link leads to, where
    // saves land.
    void watch()
    {
        const QString file = store::programListFilePath();
        const QFileInfo info(file);
        QStringList folders{nearestExistingFolder(file)};
        if (const QString resolved = info.canonicalFilePath(); !resolved.isEmpty())
            folders.append(QFileInfo(resolved).absolutePath());
        folders.removeDuplicates();
        // Folders that are no longer on the way go; the file's watch is made afresh, since one on
        // a file that was replaced follows the file that is gone.
        QStringList gone = m_watcher.files();
        for (const QString &watched : m_watcher.directories()) {
            if (!folders.contains(watched))
                gone.append(watched);
        }
        if (!gone.isEmpty())
            m_watcher.removePaths(gone);
        QStringList added;
        for (const QString &folder : folders) {
            if (!m_watcher.directories().contains(folder))
                added.append(folder);
        }
        if (info.exists())
            added.append(file);
        if (!added.isEmpty())
            m_watcher.addPaths(added);
    }

    void changed()
    {
        if (!m_following)
            return;
        watch();
        m_settle.start();
    }

    void settled()
    {
        if (!m_following)
            return;
        // A modal dialog's event loop may be running inside a click or a build: the rebuild
        // comes after it, from the loop that runs nothing else.
        if (QGuiApplication::modalWindow()) {
            m_settle.start();
            return;
        }
        const FileIdentity now = identityNow();
        // Other files of the folder (a lock, a save's temporary file, "VB.INI") are no change.
        if (now == m_seen)
            return;
        m_seen = now;
        // A build since the change (Close after the window's own change, the host's) has it
        // already: a second one would only take the lines from under a user in the menu.
        if (menuState().gProgramMenu && now != menuBuiltFrom())
            toolkit::runHandler([] { std::make_shared<QuelvarClass>()->AddMenuItems(); });
        toolkit::runHandler([] { addInWindows().refillProgramsWindow(); });
    }

    bool m_following = false;
    FileIdentity m_seen;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
};

// Owned by the application: an add-in whose host died ends without a disconnect, and the watch
// goes with the application, before the toolkit it needs.
QPointer<ListFollower> &follower()
{
    static QPointer<ListFollower> instance;
    return instance;
}

} // namespace

void followTheList()
{
    if (!follower())
        follower() = new ListFollower(QCoreApplication::instance());
    follower()->start();
}

void noteMenuBuildReadsTheList()
{
    menuBuiltFrom() = identityNow();
}

void stopFollowingTheList()
{
    if (follower())
        follower()->stop();
}

} // namespace quelvar::addin
