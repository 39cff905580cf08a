#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace quelvar::addin {

// Follows everything a path's meaning rests on. The path is resolved name by name as the kernel
// resolves it, links included, and each folder a name was looked up in is watched for that name,
// the file it ends at for changes in place. When any of them changes (a folder renamed, removed
// or replaced, a link on the way retargeted, the file saved or edited), the path is resolved
// again, what it means now is watched instead, and changed is called. Other entries of the same
// folders cost the read of their event, nothing more; with nothing happening, nothing runs.
class PathWatch
{
public:
    explicit PathWatch(std::function<void()> changed);
    ~PathWatch();
    PathWatch(const PathWatch &) = delete;
    PathWatch &operator=(const PathWatch &) = delete;

    // Watches path from now on, in place of what was watched before; a relative path counts from
    // the current folder.
    void watch(const QString &path);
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
    // Each folder's watch with the names looked up in it.
    QHash<int, QSet<QByteArray>> m_folders;
    int m_file = -1; // the watch of the file the path ends at, if it ends at one
};

} // namespace quelvar::addin
