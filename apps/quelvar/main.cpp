// The add-in executable. Started by a host (QUELVAR_AUTOMATION_ADDRESS set), it serves
// Quelvar.QuelvarClass on the host's private link until that link ends, then closes its windows
// and exits. Started by a user, it runs Main, registers its class and exits at once.

#include "quelvarclassserver.h"

#include "addin/addinwindows.h"
#include "addin/menustate.h"
#include "addin/registration.h"
#include "automation/classserver.h"
#include "automation/protocol.h"
#include "platform/application.h"
#include "platform/error.h"
#include "platform/messagebox.h"
#include "startup/startup.h"
#include "windows/windowsinstaller.h"

#include <cstdio>
#include <vector>

using namespace quelvar;

namespace {

// Without a display there is nobody to click a box away: write it out instead.
void writeMessagesToStandardError()
{
    platform::setMessageBoxHandler([](const QString &text) {
        std::fputs(("message: " + text + u'\n').toUtf8().constData(), stderr);
        std::fflush(stderr);
    });
}

bool hasDisplay()
{
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY")
           || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

// The host is gone: nobody is left to tell of a failure, and a box would keep the process alive.
void closeWindowsQuietly()
{
    try {
        addin::addInWindows().unloadWindows();
    } catch (...) {
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Before anything else, so that no program this process starts ever sees them.
    const bool startedByHost = qEnvironmentVariableIsSet(automation::kAddressVariable);
    const QString address = qEnvironmentVariable(automation::kAddressVariable);
    const bool headless = qgetenv(automation::kHeadlessVariable) == "1";
    qunsetenv(automation::kAddressVariable);
    qunsetenv(automation::kHeadlessVariable);

    const bool offscreen = headless || !hasDisplay();
    std::vector<char *> arguments(argv, argv + argc);
    char platformOption[] = "-platform";
    char platformName[] = "offscreen";
    if (offscreen) {
        arguments.push_back(platformOption);
        arguments.push_back(platformName);
    }
    int argumentCount = int(arguments.size());
    arguments.push_back(nullptr);

    platform::Application app(argumentCount, arguments.data());
    if (offscreen)
        writeMessagesToStandardError();

    platform::runHandler(startup::Main);
    platform::runHandler(app::registerQuelvarClass);
    if (!startedByHost)
        return 0;

    // The programs window is modeless and only hidden; closing it must not end the process.
    app.setQuitOnLastWindowClosed(false);
    windows::installAddInWindows();

    automation::ClassServer server;
    server.addClass(QString::fromLatin1(addin::kClassId), app::newQuelvarClass);
    QObject::connect(&server, &automation::ClassServer::ended, &app, [&app] {
        closeWindowsQuietly();
        app.quit();
    });
    try {
        server.serve(address);
    } catch (const platform::Error &error) {
        std::fputs((error.description() + u'\n').toUtf8().constData(), stderr);
        return 1;
    }
    const int exitCode = app.exec();
    // The host's objects are proxies of a link that is gone: drop them while Qt still runs.
    addin::resetMenuState();
    return exitCode;
}
