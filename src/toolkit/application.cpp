#include "application.h"

#include "display.h"
#include "fixedsizewindows.h"
#include "messagebox.h"
#include "platform/appinfo.h"
#include "platform/error.h"
#include "toolkitstart.h"

namespace quelvar::toolkit {

namespace {

// The watch has to be in place before QApplication's constructor starts the platform plugin.
int &watchingTheStart(int &argc, const QString &noDisplay)
{
    beginStartWatch(noDisplay);
    return argc;
}

// Before any window exists: a Wayland compositor knows a window by this app id alone, and
// finds the desktop entry's name and icon through it.
void nameTheDesktopEntry()
{
    QGuiApplication::setDesktopFileName(platform::App::desktopEntry());
}

// What every program's windows need of the display, set up before the first window.
void setUpWindows()
{
    nameTheDesktopEntry();
    honourMaximiseOfEveryWindow();
}

} // namespace

Application::Application(int &argc, char **argv)
    : QApplication(leaveOutThemeWithoutDisplay(argc, argv), argv)
{
    restoreTheme();
    setUpWindows();
}

Application::Application(int &argc, char **argv, const QString &noDisplay)
    : QApplication(watchingTheStart(leaveOutThemeWithoutDisplay(argc, argv), noDisplay), argv)
{
    endStartWatch();
    restoreTheme();
    setUpWindows();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    runHandler([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void runHandler(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &) {
        MsgBox(platform::describeCurrentException());
    }
}

} // namespace quelvar::toolkit
