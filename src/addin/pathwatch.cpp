#include "pathwatch.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <climits>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvar::addin {

namespace {

// A folder on the way changes meaning when one of its entries is made, removed or renamed, or
// when it is renamed or removed itself. Writes to other files there are not asked for at all.
constexpr quint32 kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF
                                  | IN_DELETE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;
// The file itself, for edits in place and for its own rename or removal.
constexpr quint32 kFileEvents
    = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF | IN_DONT_FOLLOW;
// The kernel's own bound on the links one lookup follows (ELOOP).
constexpr int kMostLinks = 40;

QList<QByteArray> namesOf(const QByteArray &path)
{
    QList<QByteArray> names = path.split('/');
    names.removeIf([](const QByteArray &name) { return name.isEmpty() || name == "."; });
    return names;
}

QByteArray entryOf(const QByteArray &folder, const QByteArray &name)
{
    return folder == "/" ? folder + name : folder + '/' + name;
}

QByteArray parentOf(const QByteArray &folder)
{
    const qsizetype slash = folder.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : folder.left(slash);
}

QByteArray linkTarget(const QByteArray &link)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    if (length <= 0 || size_t(length) >= sizeof target)
        return {};
    return QByteArray(target, length);
}

} // namespace

PathWatch::PathWatch(std::function<void()> changed)
    : m_changed(std::move(changed))
    , m_inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_inotify < 0)
        return; // out of inotify instances: the list is read at each connection still
    m_notifier = std::make_unique<QSocketNotifier>(m_inotify, QSocketNotifier::Read);
    QObject::connect(
        m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { read(); });
}

PathWatch::~PathWatch()
{
    m_notifier.reset();
    if (m_inotify >= 0)
        ::close(m_inotify);
}

void PathWatch::watch(const QString &path, const QString &top)
{
    m_path = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    m_top = top.isEmpty() ? QByteArray() : QFile::encodeName(QFileInfo(top).absoluteFilePath());
    resolve();
}

void PathWatch::clear()
{
    m_path.clear();
    m_top.clear();
    resolve();
}

// Each folder is watched before its name is looked up in it: whatever changes after the look is
// an event of that watch, so no change between two resolutions goes unseen. A folder the path
// only passes through (above the top, or on the way to a link's target) is let go once its
// name is known not to be a link.
void PathWatch::resolve()
{
    if (m_inotify < 0)
        return;
    struct Name
    {
        QByteArray name;
        bool followed; // its folder stays watched for it, whatever it is
    };
    QList<Name> names;
    if (!m_path.isEmpty()) {
        const qsizetype aboveTop
            = m_top.isEmpty() || !m_path.startsWith(m_top + '/') ? 0 : namesOf(m_top).size();
        const QList<QByteArray> pathNames = namesOf(m_path);
        for (qsizetype i = 0; i < pathNames.size(); ++i)
            names.append({pathNames.at(i), i >= aboveTop});
    }
    QHash<int, QSet<QByteArray>> folders;
    QList<int> passedThrough;
    int file = -1;
    QByteArray folder("/");
    int links = 0;
    while (!names.isEmpty()) {
        const Name next = names.takeFirst();
        if (next.name == "..") {
            folder = parentOf(folder);
            continue;
        }
        // A folder that cannot be watched (not readable, the user's watches used up) is still
        // resolved through.
        const int watch = ::inotify_add_watch(m_inotify, folder.constData(), kFolderEvents);
        const QByteArray entry = entryOf(folder, next.name);
        struct stat status
        {
        };
        const bool there = ::lstat(entry.constData(), &status) == 0;
        if (watch >= 0) {
            // What is missing shows in its folder when it comes.
            if (next.followed || !there || S_ISLNK(status.st_mode))
                folders[watch].insert(next.name);
            else
                passedThrough.append(watch);
        }
        if (!there)
            break;
        if (S_ISLNK(status.st_mode)) {
            const QByteArray target = linkTarget(entry);
            if (target.isEmpty() || ++links > kMostLinks)
                break;
            // The link's own folder is watched for it; of the target's way, the folder of what
            // it leads to.
            const QList<QByteArray> targetNames = namesOf(target);
            for (qsizetype i = targetNames.size() - 1; i >= 0; --i)
                names.prepend({targetNames.at(i), i == targetNames.size() - 1});
            if (target.startsWith('/'))
                folder = "/";
            continue;
        }
        if (S_ISDIR(status.st_mode)) {
            folder = entry;
            continue;
        }
        if (names.isEmpty())
            file = ::inotify_add_watch(m_inotify, entry.constData(), kFileEvents);
        break;
    }

    QList<int> gone = passedThrough;
    for (auto watched = m_folders.cbegin(); watched != m_folders.cend(); ++watched) {
        if (!folders.contains(watched.key()))
            gone.append(watched.key());
    }
    if (m_file >= 0 && m_file != file)
        gone.append(m_file);
    m_folders = std::move(folders);
    m_file = file;
    removeWatches(gone);
}

void PathWatch::removeWatches(const QList<int> &watches)
{
    for (const int watch : watches) {
        // One inode is one watch: what is still on the way stays watched.
        if (watch != m_file && !m_folders.contains(watch))
            ::inotify_rm_watch(m_inotify, watch); // fails for a watch the kernel ended already
    }
}

bool PathWatch::concerns(int watch, quint32 mask, const char *name) const
{
    if (mask & IN_Q_OVERFLOW)
        return true; // events were lost: anything may have changed
    if (mask & IN_IGNORED)
        return false; // a watch that ended: what ended it was an event of its own
    if (watch == m_file)
        return true;
    const auto folder = m_folders.constFind(watch);
    if (folder == m_folders.cend())
        return false; // a watch that is no longer on the way
    // Without a name the event is the folder's own: renamed, removed, its file system unmounted.
    return !(mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO))
           || folder->contains(QByteArray(name));
}

void PathWatch::read()
{
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    bool changed = false;
    for (;;) {
        const ssize_t length = ::read(m_inotify, buffer, sizeof buffer);
        if (length <= 0)
            break; // all read
        for (const char *at = buffer; at < buffer + length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            changed = changed || concerns(event->wd, event->mask, event->len ? event->name : "");
            at += sizeof(inotify_event) + event->len;
        }
    }
    if (!changed)
        return;
    resolve();
    m_changed();
}

} // namespace quelvar::addin
