#include "waylandcompositor.h"

#include "desktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

namespace quelvar::journeys {

WaylandCompositor::~WaylandCompositor()
{
    if (m_weston.state() == QProcess::NotRunning)
        return;
    m_weston.terminate();
    if (!m_weston.waitForFinished(kWaitMs)) {
        m_weston.kill();
        m_weston.waitForFinished(kWaitMs);
    }
}

QString WaylandCompositor::missing()
{
    QStringList missing;
    if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty())
        missing.append(QStringLiteral("weston"));
    const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath)
                           + QStringLiteral("/platforms/libqwayland-generic.so");
    if (!QFileInfo::exists(plugin))
        missing.append(QStringLiteral("qt6-wayland"));
    return missing.join(QStringLiteral(" and "));
}

QString WaylandCompositor::start(const QString &logFile)
{
    const QString socket = QStringLiteral("quelvar-journey-%1").arg(getpid());
    // Keys held down until a menu has opened are held longer on a busy machine than the repeat
    // delay, and the client repeats them itself: a repeated Alt+A chooses the Add-Ins menu's
    // Add-In Manager, a repeated Right moves on to the next menu. Key repeat is off.
    const QString config = QFileInfo(logFile).dir().filePath(QStringLiteral("weston.ini"));
    QFile configFile(config);
    if (!configFile.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || configFile.write("[keyboard]\nrepeat-rate=0\n") < 0 || !configFile.flush())
        return {};
    configFile.close();
    m_weston.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_weston.start(QStringLiteral("weston"),
                   {QStringLiteral("--backend=x11-backend.so"),
                    QStringLiteral("--config=") + config,
                    QStringLiteral("--socket=") + socket,
                    QStringLiteral("--fullscreen"),
                    QStringLiteral("--idle-time=0"),
                    QStringLiteral("--log=") + logFile});
    if (!m_weston.waitForStarted(kWaitMs))
        return {};
    const QString socketFile = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath(socket);
    // The backend's window is "Weston Compositor - screen0", class "Weston Compositor"; xdotool
    // does not match its name, which weston gives in UTF-8 only.
    const bool up = QTest::qWaitFor(
        [&] {
            if (m_weston.state() == QProcess::NotRunning || !QFileInfo::exists(socketFile))
                return false;
            const std::optional<QString> found = runTool(QStringLiteral("xdotool"),
                                                         {QStringLiteral("search"),
                                                          QStringLiteral("--onlyvisible"),
                                                          QStringLiteral("--class"),
                                                          QStringLiteral("^Weston Compositor$")});
            m_window = found ? found->section(u'\n', 0, 0).trimmed() : QString();
            return !m_window.isEmpty();
        },
        kWaitMs);
    return up ? socket : QString();
}

bool WaylandCompositor::focus()
{
    return !m_window.isEmpty() && activate(m_window);
}

} // namespace quelvar::journeys
