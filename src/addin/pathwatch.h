#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace quelvar::addin {

// Follows everything a path's meaning rests on, from a top folder down. The path is resolved name
// by name as the kernel resolves it, links included; each folder from the top down is watched for
// the name looked up in it, so is the folder of every link on the way and the folder of what each
// link leads to, and the file the path ends at for changes in place. When any of them changes (a
// folder renamed, removed or replaced, a link retargeted, the file saved or edited), the path is
// resolved again, what it means now is watched instead, and changed is called. Other entries of
// the same folders cost the read of their event, nothing more; with nothing happening, nothing
// runs. The folders the path only passes through (/, /tmp, /home) are not watched: busy with
// everybody's files, they would wake the watch for nothing all the time.
class PathWatch
{
public:
    explicit PathWatch(std::function<void()> changed);
    ~PathWatch();
    PathWatch(const PathWatch &) = delete;
    PathWatch &operator=(const PathWatch &) = delete;

    // Watches path from now on, in place of what was watched before. top is a folder path starts
    // in, the first one watched (for the name of path's that follows it); without one, or with
    // one path is not in, every folder of the way is. Relative paths count from the current
    // folder.
    void watch(const QString &path, const QString &top = {});
    // Watches nothing.
    void clear();

private:
    void resolve();
    void read();
    bool concerns(int watch, quint32 mask, const char *name) const;
    void removeWatches(const QList<int> &watches);

    std::function<void()> m_changed;
    int m_inotify = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_path;
    QByteArray m_top;
    // Each folder's watch with the names looked up in it.
    QHash<int, QSet<QByteArray>> m_folders;
    int m_file = -1; // the watch of the file the path ends at, if it ends at one
};

} // namespace quelvar::addin
