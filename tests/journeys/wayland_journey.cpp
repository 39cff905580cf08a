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
        const std::optional<QString> appId = toplevelRequest(title, QStringLiteral("set_app_id"));
        return appId ? appId->mid(1, appId->size() - 2) : QString();
    }

    // The compositor configured the window and the program acknowledged it: it is mapped.
    bool shown(const QString &title) const
    {
        const Requests requests = read();
        const std::optional<Window> window = lastWindow(requests, title);
        return window && find(requests, *window, window->surface, QStringLiteral("ack_configure"));
    }

    // The wl_surface under the window of this title: "wl_surface@12".
    QString surfaceOf(const QString &title) const
    {
        const Requests requests = read();
        const std::optional<Window> window = lastWindow(requests, title);
        if (!window)
            return {};
        // xdg_wm_base@3.get_xdg_surface(new id xdg_surface@17, wl_surface@12)
        for (const Request &request : requests) {
            if (request.name == QLatin1String("get_xdg_surface")
                && request.arguments.startsWith(QStringLiteral("new id ") + window->surface))
                return request.arguments.section(u',', 1, 1).trimmed();
        }
        return {};
    }

    // The window's size with its decoration, as it last told the compositor.
    QSize geometryOf(const QString &title) const
    {
        const Requests requests = read();
        const std::optional<Window> window = lastWindow(requests, title);
        QSize size;
        for (qsizetype i = window ? window->begin : 0; window && i < window->end; ++i) {
            const Request &request = requests.at(i);
            if (request.object == window->surface
                && request.name == QLatin1String("set_window_geometry")) {
                const QStringList numbers = request.arguments.split(u',');
                if (numbers.size() == 4)
                    size = QSize(numbers.at(2).trimmed().toInt(), numbers.at(3).trimmed().toInt());
            }
        }
        return size;
    }

    // How often the window of this title asked for a request of this name ("set_maximized").
    int requestsOf(const QString &title, const QString &name) const
    {
        const Requests requests = read();
        const std::optional<Window> window = lastWindow(requests, title);
        if (!window)
            return 0;
        int count = 0;
        for (qsizetype i = window->begin; i < window->end; ++i)
            count += requests.at(i).object == window->toplevel && requests.at(i).name == name;
        return count;
    }

    // Where the pointer is, as the program was last told: the surface it entered last (none
    // once it left) and the place in it of its latest enter or motion event, and how many such
    // events came so far. "wl_pointer@9.enter(31, wl_surface@12, 57.0, 12.0)",
    // "wl_pointer@9.motion(4711, 58.0, 12.0)", "wl_pointer@9.leave(32, wl_surface@12)".
    struct Pointer
    {
        QString surface;
        QPointF at;
        int events = 0;
    };
    Pointer pointer() const
    {
        static const QRegularExpression event(
            QStringLiteral(R"(\] wl_pointer@\d+\.(enter|motion|leave)\(\d+(?:, (wl_surface@\d+))?)"
                           R"((?:, ([-\d.]+), ([-\d.]+))?\))"));
        Pointer pointer;
        for (const QRegularExpressionMatch &match :
             event.globalMatch(QString::fromUtf8(m_read()))) {
            ++pointer.events;
            const QString kind = match.captured(1);
            if (kind == QLatin1String("leave")) {
                pointer.surface.clear();
                continue;
            }
            if (kind == QLatin1String("enter"))
                pointer.surface = match.captured(2);
            pointer.at = QPointF(match.captured(3).toDouble(), match.captured(4).toDouble());
        }
        return pointer;
    }

    // How many windows of this title the program made so far.
    int windowsTitled(const QString &title) const
    {
        const Requests requests = read();
        return int(std::count_if(requests.cbegin(), requests.cend(), [&](const Request &request) {
            return request.name == QLatin1String("set_title")
                   && request.arguments == u'"' + title + u'"';
        }));
    }

    // The window of this title named the window it belongs to (xdg_toplevel.set_parent).
    bool namesItsParent(const QString &title) const
    {
        return parentOf(title).startsWith(QLatin1String("xdg_toplevel@"));
    }

    // The toplevel of the window of this title, and the toplevel it named as its parent:
    // "xdg_toplevel@19"; empty when there is none.
    QString toplevelOf(const QString &title) const
    {
        const std::optional<Window> window = lastWindow(read(), title);
        return window ? window->toplevel : QString();
    }
    QString parentOf(const QString &title) const
    {
        return toplevelRequest(title, QStringLiteral("set_parent")).value_or(QString());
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

    // The arguments of the first request of that name the toplevel of this title made.
    std::optional<QString> toplevelRequest(const QString &title, const QString &name) const
    {
        const Requests requests = read();
        const std::optional<Window> window = lastWindow(requests, title);
        if (!window)
            return std::nullopt;
        const std::optional<Request> request = find(requests, *window, window->toplevel, name);
        return request ? std::optional<QString>(request->arguments) : std::nullopt;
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
    void startHostOnWayland(const QStringList &moreAddIns = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
        environment.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        environment.insert(QLatin1String(kAddInErrorsVariable), m_addInLog);
        QStringList arguments{QStringLiteral("--load"), QLatin1String(test::kQuelvarProgId)};
        for (const QString &progId : moreAddIns)
            arguments << QStringLiteral("--load") << progId;
        startHostProcess(arguments, environment);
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

    // Where the window's surface is on the screen (weston fills it), found by moving the pointer
    // until the program is told it is in the surface, and where: first beside the last click,
    // then across the screen.
    std::optional<QPoint> surfaceOrigin(const ProtocolLog &program, const QString &title)
    {
        const QString surface = program.surfaceOf(title);
        const QSize size = program.geometryOf(title);
        if (surface.isEmpty() || size.isEmpty())
            return std::nullopt;
        const auto probe = [&](QPoint at, int patienceMs) -> std::optional<QPoint> {
            const int before = program.pointer().events;
            xdotool(
                {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
            if (!QTest::qWaitFor([&] { return program.pointer().events > before; }, patienceMs))
                return std::nullopt;
            const ProtocolLog::Pointer now = program.pointer();
            if (now.surface != surface)
                return std::nullopt;
            return at - QPoint(qRound(now.at.x()), qRound(now.at.y()));
        };
        // Beside the last click, then the middle of the windows found before: a new window comes
        // over the one it belongs to.
        QList<QPoint> likely = m_windowCentres;
        if (m_pointer)
            likely.prepend(*m_pointer + QPoint(1, 1));
        for (const QPoint &at : std::as_const(likely)) {
            if (const std::optional<QPoint> here = probe(at, 500))
                return remember(*here, size);
        }
        const int step = qMax(10, qMin(size.width(), size.height()) / 2);
        for (int y = step / 2; y < 768; y += step) {
            for (int x = step / 2; x < 1024; x += step) {
                if (const std::optional<QPoint> found = probe(QPoint(x, y), 60))
                    return remember(*found, size);
            }
        }
        return std::nullopt;
    }

    QPoint remember(QPoint origin, QSize size)
    {
        m_windowCentres.prepend(origin + QPoint(size.width() / 2, size.height() / 2));
        return origin;
    }

    // Clicks the window of this title near its lower left corner, inside its frame.
    bool clickNearTheLowerLeft(const ProtocolLog &program, const QString &title)
    {
        const std::optional<QPoint> origin = surfaceOrigin(program, title);
        if (!origin)
            return false;
        const QPoint at = *origin + QPoint(20, program.geometryOf(title).height() - 20);
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        m_pointer = at;
        QTest::qWait(100);
        return xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }

    // Clicks the maximise button Qt's decoration draws left of the close button, as a user does.
    bool clickMaximise(const ProtocolLog &program, const QString &title)
    {
        const std::optional<QPoint> origin = surfaceOrigin(program, title);
        if (!origin)
            return false;
        // The decoration's buttons: 18 pixels wide, 5 apart, 8 from the right, in a bar of 30.
        const QPoint button
            = *origin + QPoint(program.geometryOf(title).width() - 8 - 18 - 5 - 9, 15);
        xdotool({QStringLiteral("mousemove"),
                 QString::number(button.x()),
                 QString::number(button.y())});
        m_pointer = button;
        QTest::qWait(100);
        return xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }

    // Maximises the window of this title with its decoration's button and restores it: the
    // window grows and gets its size back, and its process lives on.
    void maximiseAndRestore(const ProtocolLog &program,
                            const QString &title,
                            const std::function<bool()> &alive)
    {
        SCOPED_TRACE(title.toStdString());
        const QSize fixed = program.geometryOf(title);
        const int before = program.requestsOf(title, QStringLiteral("set_maximized"));
        ASSERT_TRUE(clickMaximise(program, title)) << "the window was not found on the screen";
        ASSERT_TRUE(waitFor([&] {
            return program.requestsOf(title, QStringLiteral("set_maximized")) > before;
        })) << "the click asked for no maximise";
        EXPECT_TRUE(waitFor([&] { return program.geometryOf(title) != fixed; }))
            << "the window did not grow";
        ASSERT_TRUE(clickMaximise(program, title));
        EXPECT_TRUE(waitFor([&] { return program.geometryOf(title) == fixed; }))
            << "the window did not get its size back";
        EXPECT_TRUE(alive()) << "its process ended";
    }

    WaylandCompositor m_compositor;
    std::optional<QPoint> m_pointer; // where the last click put it
    QList<QPoint> m_windowCentres;   // of the windows found on the screen, the latest first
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

// The add-program dialog stands over the programs window, which it alone blocks: while it is
// open the host takes a click and its keys, and About, chosen from the host's menu then, comes
// and takes its keys; the dialog is still there afterwards.
TEST_F(WaylandJourney, TheDialogStandsOverTheProgramsWindowAndAboutStillWorks)
{
    ASSERT_NO_FATAL_FAILURE(startHostOnWayland());
    const ProtocolLog host([this] { return hostErrors(); });
    const ProtocolLog addIn([this] { return contentsOf(m_addInLog); });
    const QString hostTitle = QStringLiteral("Development Environment");
    const QString programsTitle = QStringLiteral("Quelvar Programs");
    const QString dialogTitle = QStringLiteral("Add new program...");
    const QString aboutTitle = QStringLiteral("About Quelvar");
    ASSERT_TRUE(waitFor([&] { return host.shown(hostTitle); }));

    ASSERT_TRUE(openQuelvarSubmenu(host)) << "the Quelvar submenu did not open";
    key(QStringLiteral("q"));
    ASSERT_TRUE(waitFor([&] { return addIn.shown(programsTitle); }));
    ASSERT_TRUE(waitFor([&] { return addIn.keyboardEnters() > 0; }));
    m_compositor.focus();
    key(QStringLiteral("alt+n"));
    ASSERT_TRUE(waitFor([&] { return addIn.shown(dialogTitle); })) << "New... opened no dialog";
    EXPECT_EQ(addIn.parentOf(dialogTitle), addIn.toplevelOf(programsTitle))
        << "the dialog does not stand over the programs window";

    int hostEnters = host.keyboardEnters();
    ASSERT_TRUE(clickNearTheLowerLeft(host, hostTitle)) << "the host was not found on the screen";
    ASSERT_TRUE(waitFor([&] { return host.keyboardEnters() > hostEnters; }))
        << "the host did not take the keyboard while the dialog was open";
    ASSERT_TRUE(openQuelvarSubmenu(host)) << "the Quelvar submenu did not open";
    const int addInEnters = addIn.keyboardEnters();
    key(QStringLiteral("a"));
    ASSERT_TRUE(waitFor([&] { return addIn.shown(aboutTitle); })) << "About showed nothing";
    ASSERT_TRUE(waitFor([&] { return addIn.keyboardEnters() > addInEnters; }))
        << "the about box did not get the keyboard";
    m_compositor.focus();
    key(QStringLiteral("Return"));
    EXPECT_TRUE(waitFor([&] { return addIn.withdrawn(aboutTitle); }))
        << "the about box took no keys";
    EXPECT_FALSE(addIn.withdrawn(dialogTitle)) << "the dialog went";

    hostEnters = host.keyboardEnters();
    ASSERT_TRUE(clickNearTheLowerLeft(host, hostTitle));
    ASSERT_TRUE(waitFor([&] { return host.keyboardEnters() > hostEnters; }));
    ASSERT_TRUE(pressForAPopup(host, QStringLiteral("alt+f"))) << "no File menu";
    key(QStringLiteral("x"));
    EXPECT_TRUE(waitForHostEnd()) << "File > Exit did not end the host";
}

// The maximise button Qt's decoration draws on the fixed-size programs window: the window grows
// and comes back, the add-in lives on, and the window still takes keys.
TEST_F(WaylandJourney, TheProgramsWindowSurvivesItsMaximiseButton)
{
    ASSERT_NO_FATAL_FAILURE(startHostOnWayland());
    const ProtocolLog host([this] { return hostErrors(); });
    const ProtocolLog addIn([this] { return contentsOf(m_addInLog); });
    const QString programsTitle = QStringLiteral("Quelvar Programs");
    ASSERT_TRUE(waitFor([&] { return host.shown(QStringLiteral("Development Environment")); }));
    ASSERT_TRUE(openQuelvarSubmenu(host)) << "the Quelvar submenu did not open";
    key(QStringLiteral("q"));
    ASSERT_TRUE(waitFor([&] { return addIn.shown(programsTitle); }));
    const QSize fixed = addIn.geometryOf(programsTitle);
    const QList<qint64> addIns = addInProcesses();
    ASSERT_EQ(addIns.size(), 1);

    ASSERT_TRUE(clickMaximise(addIn, programsTitle)) << "the window was not found on the screen";
    ASSERT_TRUE(waitFor([&] { return addIn.requestsOf(programsTitle, "set_maximized") == 1; }))
        << "the click asked for no maximise";
    EXPECT_TRUE(waitFor([&] { return addIn.geometryOf(programsTitle) != fixed; }))
        << "the window did not grow";
    EXPECT_EQ(addInProcesses(), addIns) << "the add-in ended";

    ASSERT_TRUE(clickMaximise(addIn, programsTitle));
    EXPECT_TRUE(waitFor([&] { return addIn.geometryOf(programsTitle) == fixed; }))
        << "the window did not get its size back";
    EXPECT_EQ(addInProcesses(), addIns) << "the add-in ended";
    EXPECT_FALSE(contentsOf(m_addInLog).contains("Protocol error"));

    // Still usable: Escape closes it as ever, and the host has the keyboard back.
    const int entersBefore = host.keyboardEnters();
    m_compositor.focus();
    key(QStringLiteral("Escape"));
    EXPECT_TRUE(waitFor([&] { return addIn.withdrawn(programsTitle); }))
        << "the programs window did not close";
    ASSERT_TRUE(waitFor([&] { return host.keyboardEnters() > entersBefore; }));
    ASSERT_TRUE(pressForAPopup(host, QStringLiteral("alt+f"))) << "no File menu";
    key(QStringLiteral("x"));
    EXPECT_TRUE(waitForHostEnd()) << "File > Exit did not end the host";
}

// Every other kind of window survives its maximise button: the add-program dialog (which names
// the programs window as its parent, so weston places it over it), a message box of the add-in's,
// the about box and a message box of the host's; each still takes its keys afterwards.
TEST_F(WaylandJourney, EveryKindOfWindowSurvivesItsMaximiseButton)
{
    ASSERT_NO_FATAL_FAILURE(startHostOnWayland({QStringLiteral("No.SuchClass")}));
    const ProtocolLog host([this] { return hostErrors(); });
    const ProtocolLog addIn([this] { return contentsOf(m_addInLog); });
    const QString hostTitle = QStringLiteral("Development Environment");
    ASSERT_TRUE(waitFor([&] { return host.shown(hostTitle); }));
    const auto hostAlive = [this] {
        return hostRuns();
    };

    // The host's box for the add-in it could not load: the second window of the host's title.
    ASSERT_TRUE(waitFor([&] {
        return host.windowsTitled(hostTitle) == 2 && host.shown(hostTitle);
    })) << "no box of the host's";
    ASSERT_NO_FATAL_FAILURE(maximiseAndRestore(host, hostTitle, hostAlive));
    int hostEnters = host.keyboardEnters();
    m_compositor.focus();
    key(QStringLiteral("Return"));
    ASSERT_TRUE(waitFor([&] { return host.withdrawn(hostTitle); })) << "the host's box stayed";
    // Keys go to the host again once weston has given it the keyboard back.
    ASSERT_TRUE(waitFor([&] { return host.keyboardEnters() > hostEnters; }));

    ASSERT_TRUE(openQuelvarSubmenu(host)) << "the Quelvar submenu did not open";
    key(QStringLiteral("q"));
    const QString programsTitle = QStringLiteral("Quelvar Programs");
    ASSERT_TRUE(waitFor([&] { return addIn.shown(programsTitle); }));
    const QList<qint64> addIns = addInProcesses();
    ASSERT_EQ(addIns.size(), 1);
    const auto addInAlive = [&] {
        return addInProcesses() == addIns;
    };
    ASSERT_TRUE(waitFor([&] { return addIn.keyboardEnters() > 0; }));
    int enters = 0;

    m_compositor.focus();
    key(QStringLiteral("alt+n"));
    const QString dialogTitle = QStringLiteral("Add new program...");
    ASSERT_TRUE(waitFor([&] { return addIn.shown(dialogTitle); })) << "New... opened no dialog";
    EXPECT_TRUE(addIn.namesItsParent(dialogTitle));
    ASSERT_NO_FATAL_FAILURE(maximiseAndRestore(addIn, dialogTitle, addInAlive));

    // OK with nothing typed: the add-in's message box.
    enters = addIn.keyboardEnters();
    m_compositor.focus();
    key(QStringLiteral("alt+o"));
    const QString messageTitle = QStringLiteral("Quelvar");
    ASSERT_TRUE(waitFor([&] { return addIn.shown(messageTitle); })) << "OK showed no message";
    ASSERT_NO_FATAL_FAILURE(maximiseAndRestore(addIn, messageTitle, addInAlive));
    ASSERT_TRUE(waitFor([&] { return addIn.keyboardEnters() > enters; }));
    m_compositor.focus();
    key(QStringLiteral("Return"));
    ASSERT_TRUE(waitFor([&] { return addIn.withdrawn(messageTitle); })) << "the message stayed";
    enters = addIn.keyboardEnters();
    ASSERT_TRUE(waitFor([&] { return addIn.keyboardEnters() > enters; }));
    m_compositor.focus();
    key(QStringLiteral("Escape"));
    ASSERT_TRUE(waitFor([&] { return addIn.withdrawn(dialogTitle); })) << "the dialog stayed";
    enters = addIn.keyboardEnters();
    ASSERT_TRUE(waitFor([&] { return addIn.keyboardEnters() > enters; }));
    hostEnters = host.keyboardEnters();
    m_compositor.focus();
    key(QStringLiteral("Escape"));
    ASSERT_TRUE(waitFor([&] { return addIn.withdrawn(programsTitle); }));
    ASSERT_TRUE(waitFor([&] { return host.keyboardEnters() > hostEnters; }));

    ASSERT_TRUE(openQuelvarSubmenu(host)) << "the Quelvar submenu did not open";
    key(QStringLiteral("a"));
    const QString aboutTitle = QStringLiteral("About Quelvar");
    ASSERT_TRUE(waitFor([&] { return addIn.shown(aboutTitle); })) << "About showed nothing";
    ASSERT_NO_FATAL_FAILURE(maximiseAndRestore(addIn, aboutTitle, addInAlive));
    hostEnters = host.keyboardEnters();
    m_compositor.focus();
    key(QStringLiteral("Return"));
    EXPECT_TRUE(waitFor([&] { return addIn.withdrawn(aboutTitle); })) << "the about box stayed";
    ASSERT_TRUE(waitFor([&] { return host.keyboardEnters() > hostEnters; }));
    EXPECT_EQ(addInProcesses(), addIns);
    EXPECT_FALSE(contentsOf(m_addInLog).contains("Protocol error"));
    EXPECT_FALSE(hostErrors().contains("Protocol error"));

    ASSERT_TRUE(pressForAPopup(host, QStringLiteral("alt+f"))) << "no File menu";
    key(QStringLiteral("x"));
    EXPECT_TRUE(waitForHostEnd()) << "File > Exit did not end the host";
}

} // namespace quelvar::journeys
