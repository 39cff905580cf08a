// The add-in's windows as the window manager sees them on X11: the programs window stands over
// the host's, so a click on the host does not bury it; its modal dialog does not (that would lock
// the host while it is open); every window carries the host's window class, the desktop entry's
// StartupWMClass, and its class name, so that a task bar groups them.

#include "journey.h"

#include <QRegularExpression>
#include <QTest>

namespace quelvar::journeys {

namespace {

QString property(const WindowId &window, const QString &name)
{
    return runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), window, name})
        .value_or(QString());
}

// The window it stands over, as a decimal id as xdotool gives them; empty for none.
QString transientFor(const WindowId &window)
{
    static const QRegularExpression id(QStringLiteral("window id # (0x[0-9a-fA-F]+)"));
    const QString hex = id.match(property(window, QStringLiteral("WM_TRANSIENT_FOR"))).captured(1);
    bool ok = false;
    const qulonglong value = hex.toULongLong(&ok, 16);
    return ok ? QString::number(value) : QString();
}

// 'WM_CLASS(STRING) = "addin-host", "addin-host"' gives the part after the "=".
QString windowClass(const WindowId &window)
{
    return property(window, QStringLiteral("WM_CLASS")).section(u'=', 1).trimmed();
}

// The managed windows from the bottom of the stack to its top.
QStringList stacking()
{
    const QString text
        = runTool(QStringLiteral("xprop"),
                  {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")})
              .value_or(QString());
    QStringList ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const QRegularExpressionMatch &match : hex.globalMatch(text))
        ids.append(QString::number(match.captured().toULongLong(nullptr, 16)));
    return ids;
}

bool isAbove(const WindowId &upper, const WindowId &lower)
{
    const QStringList order = stacking();
    return order.indexOf(upper) > order.indexOf(lower) && order.indexOf(lower) >= 0;
}

} // namespace

class WindowGroupJourney : public Journey
{
};

TEST_F(WindowGroupJourney, TheAddInsWindowsStandOverTheHostsAndShareItsClass)
{
    ASSERT_NO_FATAL_FAILURE(startHost());
    const QString hostClass = windowClass(m_hostWindow);
    EXPECT_EQ(hostClass, QStringLiteral("\"addin-host\", \"addin-host\""));

    const std::optional<WindowId> programs
        = openFromQuelvarMenu(QStringLiteral("q"), kProgramsTitle);
    ASSERT_TRUE(programs);
    EXPECT_EQ(transientFor(*programs), m_hostWindow);
    EXPECT_EQ(windowClass(*programs), hostClass) << windowClass(*programs).toStdString();

    key(QStringLiteral("alt+n"));
    const std::optional<WindowId> dialog = waitForWindow(kDialogTitle);
    ASSERT_TRUE(dialog) << "New... opened no dialog";
    // Modal, it stands over no window of the host's tree, which would lock the host meanwhile.
    EXPECT_NE(transientFor(*dialog), m_hostWindow);
    EXPECT_EQ(windowClass(*dialog), hostClass);
    type(QStringLiteral("/bin/true"));

    // A click on the host buries the programs window no more, and what was typed stays.
    click(m_hostWindow, QPoint(300, 200));
    QTest::qWait(500);
    EXPECT_TRUE(isAbove(*programs, m_hostWindow)) << stacking().join(u' ').toStdString();
    EXPECT_EQ(fieldText(*dialog, kTxtProgram), QStringLiteral("/bin/true"));
    activate(*dialog);
    key(QStringLiteral("Escape"));
    ASSERT_TRUE(waitForNoWindow(kDialogTitle));
    activate(*programs);
    key(QStringLiteral("Escape"));
    ASSERT_TRUE(waitForNoWindow(kProgramsTitle));

    const std::optional<WindowId> about = openFromQuelvarMenu(QStringLiteral("a"), kAboutTitle);
    ASSERT_TRUE(about);
    // A window of its own, in the task bar: grouped with the host, over nothing.
    EXPECT_EQ(windowClass(*about), hostClass) << windowClass(*about).toStdString();
    activate(*about);
    key(QStringLiteral("Return"));
    EXPECT_TRUE(waitForNoWindow(kAboutTitle));
}

} // namespace quelvar::journeys
