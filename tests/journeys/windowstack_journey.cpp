// Windows in their place under openbox, as a user clicks them: the add-program dialog stays over
// the programs window it blocks, whatever is clicked; the host stays usable meanwhile, and About
// opened then comes on top, takes its keys and reaches its contact lines; every window carries
// the application icon.

#include "journey.h"

#include <QTest>

namespace quelvar::journeys {

namespace {

// The windows the window manager manages, bottom first, as xdotool names them.
QList<WindowId> stacking()
{
    const std::optional<QString> out
        = runTool(QStringLiteral("xprop"),
                  {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QList<WindowId> windows;
    if (!out)
        return windows;
    // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x400006, 0x600006"
    for (const QString &word : out->section(u'#', 1).split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qulonglong id = word.trimmed().toULongLong(&ok, 16);
        if (ok)
            windows.append(QString::number(id));
    }
    return windows;
}

// Whether upper is stacked above lower, once the window manager is done restacking.
bool staysAbove(const WindowId &upper, const WindowId &lower)
{
    QTest::qWait(300); // restacking follows a click on its own time; what counts is where it ends
    return QTest::qWaitFor(
        [&] {
            const QList<WindowId> order = stacking();
            return order.contains(lower) && order.indexOf(upper) > order.indexOf(lower);
        },
        kWaitMs);
}

bool carriesAnIcon(const WindowId &window)
{
    const std::optional<QString> icon = runTool(
        QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_ICON")});
    return icon && icon->startsWith(QLatin1String("_NET_WM_ICON(CARDINAL) = "));
}

// A place in the host's window that none of the add-in's windows, centred on the screen, covers.
constexpr QPoint kFreeHostArea{20, 350};
// The about box's OK button.
constexpr QPoint kAboutOK{225, 170};

} // namespace

using WindowStackJourney = Journey;

TEST_F(WindowStackJourney, TheDialogStaysOverItsWindowAndTheHostAndAboutStayUsable)
{
    const QString program = recorderAt(QStringLiteral("bin/tool"));
    ASSERT_NO_FATAL_FAILURE(startHost());
    const auto [programs, dialog] = openAddProgramDialog();
    ASSERT_FALSE(dialog.isEmpty());
    EXPECT_TRUE(staysAbove(dialog, programs));

    // A click on the host: the host takes the focus (it is not locked by the add-in's dialog),
    // and the dialog stays over the programs window it blocks.
    click(m_hostWindow, kFreeHostArea);
    EXPECT_TRUE(waitForActive(m_hostWindow)) << "the host did not take the focus";
    EXPECT_TRUE(staysAbove(dialog, programs)) << "the dialog went below the programs window";
    // A click on the blocked programs window hands the focus on to the dialog.
    click(programs, kLstPrograms);
    EXPECT_TRUE(waitForActive(dialog)) << "the programs window kept the focus from its dialog";
    EXPECT_TRUE(staysAbove(dialog, programs));

    // About, from the host's menu while the dialog is open: on top, and it takes its keys.
    const std::optional<WindowId> about = openFromQuelvarMenu(QStringLiteral("a"), kAboutTitle);
    ASSERT_TRUE(about);
    EXPECT_TRUE(waitForActive(*about));
    EXPECT_EQ(stacking().value(stacking().size() - 1), *about) << "About is not on top";
    const QImage comments = picture(*about).copy(kLblComments);
    // Its contact lines by keyboard: Tab to the copyright, Space.
    keys({QStringLiteral("Tab"), QStringLiteral("space")});
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return picture(*about).copy(kLblComments) != comments; }, kWaitMs))
        << "Space on the copyright did not show the contact lines";
    EXPECT_TRUE(carriesAnIcon(*about));
    click(*about, kAboutOK);
    ASSERT_TRUE(waitForNoWindow(kAboutTitle)) << "OK did not close the about box";

    // The dialog is still there and works.
    activate(dialog);
    typeInto(dialog, kTxtProgram, program);
    typeInto(dialog, kTxtCaption, QStringLiteral("Tool"));
    key(QStringLiteral("Return"));
    ASSERT_TRUE(waitForNoWindow(kDialogTitle)) << "OK did not close the dialog";
    EXPECT_EQ(storedPrograms().value(QStringLiteral("Tool")), program);

    EXPECT_TRUE(carriesAnIcon(m_hostWindow)) << "the host's window has no icon";
    EXPECT_TRUE(carriesAnIcon(programs));
}

} // namespace quelvar::journeys
