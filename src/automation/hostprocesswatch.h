#pragma once

#include <QObject>

#include <sys/types.h>

class QSocketNotifier;

// Whether the host that started this process is still there, told by the kernel rather than by
// the link: a link can stay open after its host died (a process the host started holds its
// socket) or stop being read (QtDBus 6.4 after a message libdbus refused), and an add-in that only
// watched its link would then outlive its host for good.
namespace quelvar::automation {

class HostProcessWatch : public QObject
{
    Q_OBJECT
public:
    // Watches host, which must be this process's parent: a pidfd of it, made and then checked
    // against the parent the kernel names, so that a host that died before (its id now someone
    // else's) is not taken for alive. Where pidfds are not to be had, the parent's death sends
    // SIGTERM instead, checked the same way after it is asked for.
    explicit HostProcessWatch(pid_t host, QObject *parent = nullptr);
    ~HostProcessWatch() override;

    // Whether the host was gone already when the watch began.
    bool hostGone() const { return m_gone; }

signals:
    // The host's process ended. Once, from the event loop.
    void ended();

private:
    int m_pidfd = -1;
    QSocketNotifier *m_notifier = nullptr;
    bool m_gone = false;
};

} // namespace quelvar::automation
