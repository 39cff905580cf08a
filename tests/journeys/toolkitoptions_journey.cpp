// Qt's own options as a user gives them to the host, with a blank or "=" before the value, and
// what Qt then does with the window on X11: its title, its class, its size, the display it is on,
// its style sheet, the widget count at exit, its session id.

#include "journey.h"

#include "support/isolation.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace quelvar::journeys {

namespace {

QString windowProperty(const WindowId &window, const QString &name)
{
    return runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), window, name})
        .value_or(QString())
        .section(u'=', 1)
        .trimmed();
}

// The session id a session manager would know the program by, on its client leader window.
QString sessionId(const WindowId &window)
{
    static const QRegularExpression id(QStringLiteral("window id # (0x[0-9a-fA-F]+)"));
    const QString leader
        = id.match(runTool(QStringLiteral("xprop"),
                           {QStringLiteral("-id"), window, QStringLiteral("WM_CLIENT_LEADER")})
                       .value_or(QString()))
              .captured(1);
    return leader.isEmpty() ? QString() : windowProperty(leader, QStringLiteral("SM_CLIENT_ID"));
}

} // namespace

class ToolkitOptionsJourney : public Journey
{
};

TEST_F(ToolkitOptionsJourney, BothFormsOfEveryOptionDoWhatQtDoesWithIt)
{
    // The host alone: no add-in runs.
    m_addInsEndedByHost = true;
    const QString sheet = QDir(test::homeFolder()).filePath(QStringLiteral("red.qss"));
    QFile sheetFile(sheet);
    ASSERT_TRUE(sheetFile.open(QIODevice::WriteOnly));
    sheetFile.write("QMainWindow, QMainWindow > QWidget { background: rgb(255, 0, 0); }\n");
    sheetFile.close();
    const QString display = qEnvironmentVariable("DISPLAY");

    enum class Seen { Title, Class, Size, Window, RedBackground, WidgetCount, Session };
    struct Case
    {
        QStringList arguments;
        Seen seen;
        QString expected;
    };
    const QString title = QStringLiteral("Options Title");
    const Case cases[] = {
        {{"-qwindowtitle", title}, Seen::Title, title},
        {{"--qwindowtitle=" + title}, Seen::Title, title},
        {{"-title", title}, Seen::Title, title},
        {{"-title=" + title}, Seen::Title, title},
        {{"-name", "an-instance"}, Seen::Class, "\"an-instance\", \"addin-host\""},
        {{"--name=an-instance"}, Seen::Class, "\"an-instance\", \"addin-host\""},
        {{"-qwindowgeometry", "300x200+40+40"}, Seen::Size, "300x200"},
        {{"-qwindowgeometry=300x200+40+40"}, Seen::Size, "300x200"},
        {{"-geometry", "320x210"}, Seen::Size, "320x210"},
        {{"--geometry=320x210"}, Seen::Size, "320x210"},
        {{"-display", display}, Seen::Window, {}},
        {{"-display=" + display}, Seen::Window, {}},
        {{"-stylesheet", sheet}, Seen::RedBackground, {}},
        {{"-stylesheet=" + sheet}, Seen::RedBackground, {}},
        {{"-widgetcount"}, Seen::WidgetCount, "Widgets left:"},
        {{"--widgetcount"}, Seen::WidgetCount, "Widgets left:"},
        {{"-session", "a-session"}, Seen::Session, "\"a-session\""},
        {{"--session=a-session"}, Seen::Session, "\"a-session\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Only -display names the display then.
        if (c.seen == Seen::Window)
            environment.remove(QStringLiteral("DISPLAY"));
        ASSERT_NO_FATAL_FAILURE(startHostProcess(c.arguments, environment));
        const std::optional<WindowId> window
            = waitForWindow(c.seen == Seen::Title ? QStringLiteral("^Options Title$") : kHostTitle);
        ASSERT_TRUE(window) << visibleTitles().join(u'|').toStdString() << hostErrors().data();
        m_hostWindow = *window;
        switch (c.seen) {
        case Seen::Title:
        case Seen::Window:
            break;
        case Seen::Class:
            EXPECT_EQ(windowProperty(*window, QStringLiteral("WM_CLASS")), c.expected);
            break;
        case Seen::Size: {
            const QRect shown = geometry(*window);
            EXPECT_EQ(QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height()), c.expected);
            break;
        }
        case Seen::RedBackground: {
            const QImage shown = picture(*window);
            ASSERT_FALSE(shown.isNull());
            // Below the menu bar, away from the edges.
            EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() * 3 / 4),
                      QColor(255, 0, 0));
            break;
        }
        case Seen::WidgetCount:
            break;
        case Seen::Session:
            EXPECT_EQ(sessionId(*window), c.expected);
            break;
        }
        exitHostByMenu();
        if (c.seen == Seen::WidgetCount) {
            EXPECT_TRUE(hostErrors().contains(c.expected.toUtf8())) << hostErrors().data();
        }
    }
}

} // namespace quelvar::journeys
