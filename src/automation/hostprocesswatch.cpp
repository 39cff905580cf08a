#include "hostprocesswatch.h"

#include <QSocketNotifier>

#include <csignal>

#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quelvar::automation {

HostProcessWatch::HostProcessWatch(pid_t host, QObject *parent)
    : QObject(parent)
{
    // glibc 2.36's <sys/pidfd.h> lacks C linkage for C++, so the call goes in directly.
    m_pidfd = int(::syscall(SYS_pidfd_open, host, 0));
    if (m_pidfd < 0)
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // After the pidfd or the signal: a host that died before either is no longer the parent.
    if (::getppid() != host) {
        m_gone = true;
        return;
    }
    if (m_pidfd < 0)
        return;
    m_notifier = new QSocketNotifier(m_pidfd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        m_notifier->setEnabled(false);
        m_gone = true;
        emit ended();
    });
}

HostProcessWatch::~HostProcessWatch()
{
    delete m_notifier;
    if (m_pidfd >= 0)
        ::close(m_pidfd);
}

} // namespace quelvar::automation
