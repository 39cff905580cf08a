#pragma once

#include <QProcess>
#include <QString>

// Weston, Wayland's reference compositor, for one journey. It runs with its X11 backend on the
// journey's X server: its output is one X window, whose keyboard and pointer are its seat, so the
// keys xdotool gives that window reach the Wayland client weston has focused. (Its headless
// backend has no seat at all: nothing could open a menu there.)
namespace quelvar::journeys {

class WaylandCompositor
{
public:
    WaylandCompositor() = default;
    ~WaylandCompositor();
    WaylandCompositor(const WaylandCompositor &) = delete;
    WaylandCompositor &operator=(const WaylandCompositor &) = delete;

    // weston and Qt's Wayland platform plugin, or what of them is missing.
    static QString missing();

    // Starts weston with a socket of its own in $XDG_RUNTIME_DIR and waits for the socket and
    // its window. Gives the socket's name, for WAYLAND_DISPLAY, or an empty string.
    QString start(const QString &logFile);
    qint64 processId() const { return m_weston.processId(); }
    // Gives weston's window the X input focus, so that keys go to weston's focused client.
    bool focus();

private:
    QProcess m_weston;
    QString m_window;
};

} // namespace quelvar::journeys
