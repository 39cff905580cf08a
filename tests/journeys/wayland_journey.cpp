// The host and the add-in as Wayland clients of weston, driven by keys as on X11: the menus open
// as the compositor's popups, Maintenance brings up the programs window, and File > Exit ends
// every process. What each program asks of the compositor is read from Wayland's own log of
// its requests (WAYLAND_DEBUG), which is what the compositor sees: the windows' titles, their
// app ids, their popups.

#include "journey.h"
#include "waylandcompositor.h"

#include "support/hostsession.h"
#include "support/isolation.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <functional>

namespace quelvar::journeys {

namespace {

const QString kAppId = QStringLiteral("org.example.Quelvar");

// One program's requests to the compositor, as WAYLAND_DEBUG writes them:
// "[1234567.890]  -> xdg_toplevel@19.set_title("Development Environment")".
class ProtocolLog
{
public:
    explicit ProtocolLog(std::function<QByteArray()> read)
        : m_read(std::move(read))
    {}

    // The app id the toplevel window of this title gave; empty while it gave none.
    QString appIdOf(const QString &title) const
    {
        const Requests requests = read();
        const std::optional<Window> window = lastWindow(requests, title);
        if (!window)
            return {};
        const std::optional<Request> appId
            = find(requests, *window, window->toplevel, QStringLiteral("set_app_id"));
        return appId ? appId->arguments.mid(1, appId->arguments.size() - 2) : QString();
    }

    // The compositor configured the window and the program acknowledged it: it is mapped.
    bool shown(const QString &title) const
    {
        const Requests requests = read();
        const std::optional<Window> window = lastWindow(requests, title);
        return window && find(requests, *window, window->surface, QStringLiteral("ack_configure"));
    }

    // The program took the window of this title off the screen again.
    bool withdrawn(const QString &title) const
    {
        const Requests requests = read();
        const std::optional<Window> window = lastWindow(requests, title);
        return window && window->end < requests.size();
    }

    // How often the program's windows got the keyboard focus so far (an event, not a request).
    int keyboardEnters() const
    {
        static const QRegularExpression enter(QStringLiteral(R"(\] wl_keyboard@\d+\.enter\()"));
        return int(QString::fromUtf8(m_read()).count(enter));
    }

    // The popups (menus) the program asked for so far; those of other popups are submenus.
    int popups(bool submenusOnly = false) const
    {
        const Requests requests = read();
        QStringList toplevelSurfaces;
        int count = 0;
        for (const Request &request : requests) {
            if (request.name == QLatin1String("get_toplevel"))
                toplevelSurfaces.append(request.object);
            // get_popup(new id xdg_popup@N, PARENT's xdg_surface, positioner)
            if (request.name == QLatin1String("get_popup")
                && (!submenusOnly
                    || !toplevelSurfaces.contains(request.arguments.section(u',', 1, 1).trimmed())))
                ++count;
        }
        return count;
    }

    // The compositor answered the program's latest popup: it configured it, or it refused the
    // grab and closed it at once. Either way it has read the grab request with its serial.
    bool latestPopupAnswered() const
    {
        static const QRegularExpression getPopup(
            QStringLiteral(R"(-> xdg_surface@\d+\.get_popup\(new id (xdg_popup@\d+),)"));
        const QString log = QString::fromUtf8(m_read());
        qsizetype at = -1;
        QString popup;
        for (const QRegularExpressionMatch &match : getPopup.globalMatch(log)) {
            at = match.capturedEnd();
            popup = match.captured(1);
        }
        if (popup.isEmpty())
            return false;
        // Events have no arrow: "[1234567.890] xdg_popup@26.configure(0, 24, 120, 80)".
        const QRegularExpression answer(QStringLiteral(R"(\] %1\.(configure|popup_done)\()")
                                            .arg(QRegularExpression::escape(popup)));
        return answer.match(log, at).hasMatch();
    }

    // The popups open now: asked for and not destroyed yet.
    int openPopups() const
    {
        const Requests requests = read();
        return popups()
               - int(std::count_if(requests.cbegin(), requests.cend(), [](const Request &request) {
                     return request.object.startsWith(QLatin1String("xdg_popup@"))
                            && request.name == QLatin1String("destroy");
                 }));
    }

private:
    struct Request
    {
        QString object; // "xdg_toplevel@19"
        QString name;   // "set_title"
        QString arguments;
    };
    using Requests = QList<Request>;

    // A toplevel window: its xdg_surface, its xdg_toplevel and the requests of its life.
    struct Window
    {
        QString surface;
        QString toplevel;
        qsizetype begin;
        qsizetype end; // its destroy, or the end of the log
    };

    Requests read() const
    {
        static const QRegularExpression requestLine(
            QStringLiteral(R"(-> (\S+@\d+)\.(\w+)\((.*)\)\s*$)"));
        Requests requests;
        for (const QString &line : QString::fromUtf8(m_read()).split(u'\n')) {
            const QRegularExpressionMatch match = requestLine.match(line);
            if (match.hasMatch())
                requests.append({match.captured(1), match.captured(2), match.captured(3)});
        }
        return requests;
    }

    static std::optional<Window> lastWindow(const Requests &requests, const QString &title)
    {
        static const QRegularExpression newToplevel(QStringLiteral(R"(new id (xdg_toplevel@\d+))"));
        std::optional<Window> found;
        for (qsizetype i = 0; i < requests.size(); ++i) {
            if (requests.at(i).name != QLatin1String("get_toplevel"))
                continue;
            const QString toplevel = newToplevel.match(requests.at(i).arguments).captured(1);
            Window window{requests.at(i).object, toplevel, i, requests.size()};
            for (qsizetype j = i + 1; j < requests.size(); ++j) {
                if (requests.at(j).object == toplevel
                    && requests.at(j).name == QLatin1String("destroy")) {
                    window.end = j;
                    break;
                }
            }
            if (find(requests, window, toplevel, QStringLiteral("set_title"), u'"' + title + u'"'))
                found = window;
        }
        return found;
    }

    // The window's first request of that name on that object (with those arguments).
    static std::optional<Request> find(const Requests &requests,
                                       const Window &window,
                                       const QString &object,
                                       const QString &name,
                                       const QString &arguments = {})
    {
        for (qsizetype i = window.begin; i < window.end; ++i) {
            const Request &request = requests.at(i);
            if (request.object == object && request.name == name
                && (arguments.isNull() || request.arguments == arguments))
                return request;
        }
        return std::nullopt;
    }

    std::function<QByteArray()> m_read;
};

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs = kWaitMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

} // namespace

class WaylandJourney : public Journey
{
protected:
    void SetUp() override
    {
        if (const QString missing = WaylandCompositor::missing(); !missing.isEmpty())
            GTEST_SKIP() << "No Wayland journey: " << missing.toStdString() << " is not installed.";
        Journey::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        m_compositorLog = QDir(test::scratchFolder()).filePath(QStringLiteral("weston.log"));
        m_addInLog = QDir(test::scratchFolder()).filePath(QStringLiteral("addin-wayland.log"));
        m_socket = m_compositor.start(m_compositorLog);
        ASSERT_FALSE(m_socket.isEmpty()) << "weston did not start:\n"
                                         << contentsOf(m_compositorLog).toStdString();
        keepChild(m_compositor.processId());
    }

    void TearDown() override
    {
        if (IsSkipped())
            return;
        if (HasFailure()) {
            QDir().mkpath(failureFolder());
            QFile::copy(m_compositorLog, QDir(failureFolder()).filePath("weston.log"));
            QFile::copy(m_addInLog, QDir(failureFolder()).filePath("addin-wayland.log"));
        }
        Journey::TearDown();
    }

    // The host on weston alone: no X display to fall back on, its requests in its log.
    void startHostOnWayland()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
        environment.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        environment.insert(QLatin1String(kAddInErrorsVariable), m_addInLog);
        startHostProcess({QStringLiteral("--load"), QLatin1String(test::kQuelvarProgId)},
                         environment);
    }

    // Holds the key down until the host asked for one more popup and the compositor answered
    // it, as a hand holds it for a moment. Weston takes a popup's grab only with the serial of
    // the latest input event, so a key let go before weston has read the grab request (as
    // xdotool's "key" does, or a release right after the request was written to the log but not
    // yet read by weston) closes the menu it opens. True when a submenu opened, if one was asked
    // for: a key that opens another popup instead (Right on a line without a submenu goes on to
    // the next menu) gives false.
    bool pressForAPopup(const ProtocolLog &host, const QString &keyName, bool submenu = false)
    {
        const int before = host.popups();
        const int submenusBefore = host.popups(true);
        xdotool({QStringLiteral("keydown"), keyName});
        const bool answered
            = waitFor([&] { return host.popups() > before && host.latestPopupAnswered(); });
        xdotool({QStringLiteral("keyup"), keyName});
        return answered && (!submenu || host.popups(true) > submenusBefore);
    }

    void closeMenus(const ProtocolLog &host)
    {
        for (int i = 0; i < 3 && host.openPopups() > 0; ++i) {
            const int open = host.openPopups();
            key(QStringLiteral("Escape"));
            (void)waitFor([&] { return host.openPopups() < open; });
        }
    }

    // Opens the Add-Ins menu and, once the add-in has built it, the Quelvar submenu.
    bool openQuelvarSubmenu(const ProtocolLog &host)
    {
        // The add-in connects on its own time: until then the Add-Ins menu has no submenu, and
        // Right goes on to the File menu.
        return waitFor([&] {
            m_compositor.focus();
            if (pressForAPopup(host, QStringLiteral("alt+a"))) {
                key(QStringLiteral("Down"));
                if (pressForAPopup(host, QStringLiteral("Right"), true))
                    return true;
            }
            closeMenus(host);
            return false;
        });
    }

    WaylandCompositor m_compositor;
    QString m_socket;
    QString m_compositorLog;
    QString m_addInLog;
};

TEST_F(WaylandJourney, HostWithQuelvarOpensTheProgramsWindowAndFileExitEndsEverything)
{
    ASSERT_NO_FATAL_FAILURE(startHostOnWayland());
    const ProtocolLog host([this] { return hostErrors(); });
    const ProtocolLog addIn([this] { return contentsOf(m_addInLog); });
    const QString hostTitle = QStringLiteral("Development Environment");
    const QString programsTitle = QStringLiteral("Quelvar Programs");

    ASSERT_TRUE(waitFor([&] { return host.shown(hostTitle); })) << "the host's window never came";
    // The compositor finds the desktop entry's name and icon by the app id.
    EXPECT_EQ(host.appIdOf(hostTitle), kAppId);

    ASSERT_TRUE(openQuelvarSubmenu(host)) << "the Quelvar submenu did not open";
    const int addInEntersBefore = addIn.keyboardEnters();
    key(QStringLiteral("q"));
    ASSERT_TRUE(waitFor([&] { return addIn.shown(programsTitle); }))
        << "Maintenance did not bring up the programs window";
    EXPECT_EQ(addIn.appIdOf(programsTitle), kAppId);
    // Weston gives the new window the keyboard once it has drawn it, after the configure that
    // makes it shown: a key pressed before that still goes to the host.
    ASSERT_TRUE(waitFor([&] { return addIn.keyboardEnters() > addInEntersBefore; }))
        << "the programs window did not get the keyboard";

    // Close hides it; weston gives the focus back to the host.
    const int entersBefore = host.keyboardEnters();
    m_compositor.focus();
    key(QStringLiteral("Escape"));
    ASSERT_TRUE(waitFor([&] { return addIn.withdrawn(programsTitle); }))
        << "the programs window stayed";

    // Weston gives the keyboard back to the host on its own time; keys pressed before that are
    // held keys to the host, not presses.
    ASSERT_TRUE(waitFor([&] { return host.keyboardEnters() > entersBefore; }))
        << "the host did not get the keyboard back";
    ASSERT_TRUE(pressForAPopup(host, QStringLiteral("alt+f"))) << "no File menu";
    key(QStringLiteral("x"));
    EXPECT_TRUE(waitForHostEnd()) << "File > Exit did not end the host";
    // Every process ended, each with status 0: the journey's end checks it.
}

} // namespace quelvar::journeys
