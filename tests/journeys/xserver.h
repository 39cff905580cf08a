#pragma once

#include <QList>
#include <QString>

#include <sys/types.h>

// A private X server (Xvfb) with a real window manager (openbox) for one test process, so that
// journeys can run side by side without fighting over focus and input.
namespace quelvar::journeys {

class XServer
{
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // Starts both and waits until the window manager has taken the screen. Gives the display
    // name (":N"), or an empty string with why() telling what failed.
    QString start();
    QString why() const { return m_why; }

    // The server's and the window manager's process ids, of the one server this process runs;
    // they are this process's children and must not count as left over.
    static QList<qint64> processIds();

private:
    void stop();

    pid_t m_server = 0;
    pid_t m_windowManager = 0;
    QString m_why;
};

} // namespace quelvar::journeys
