// The plugin of the quelvar executable, quelvar-addin.so: what needs the GUI and D-Bus libraries.
// Started by hand it runs Main, registers its class, says so and returns; started by a host it
// serves Quelvar.QuelvarClass on the host's private link until that link ends, then closes its
// windows. The executable has taken the hand-over out of the environment, dropped relative base
// directories, installed the message handler and moved to the home folder: those hold for the
// whole process. What lives in the static libraries is this plugin's own copy, so it sets up what
// it uses itself (the program's name for its errors, translations for its application object).

#include "addinentry.h"
#include "quelvarclassserver.h"

#include "addin/addinwindows.h"
#include "addin/menustate.h"
#include "addin/registration.h"
#include "automation/classregistry.h"
#include "automation/classserver.h"
#include "files/profile.h"
#include "platform/error.h"
#include "platform/options.h"
#include "platform/toolkitoptions.h"
#include "startup/startup.h"
#include "toolkit/application.h"
#include "toolkit/applicationicon.h"
#include "toolkit/display.h"
#include "toolkit/messagebox.h"
#include "toolkit/translations.h"
#include "toolkit/windowparents.h"
#include "windows/windowsinstaller.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <functional>
#include <vector>

using namespace quelvar;

namespace {

// Without a display there is nobody to click a box away: write it out instead.
void writeMessagesToStandardError()
{
    toolkit::setMessageBoxHandler([](const QString &text) {
        std::fputs(("message: " + text + u'\n').toUtf8().constData(), stderr);
        std::fflush(stderr);
    });
}

// The host is gone: nobody is left to tell of a failure, and a box would keep the process alive.
void closeWindowsQuietly()
{
    try {
        addin::addInWindows().unloadWindows();
    } catch (...) {
    }
}

QString hostIniPath()
{
    return QDir::cleanPath(files::profileFilePath(QStringLiteral("VB.INI")));
}

// Whether Main left the host's entry in place; Main itself does not look at its write.
bool listedByHost()
{
    const QByteArray marker = "NotFound";
    char buffer[16] = {};
    const unsigned long copied = files::GetPrivateProfileStringA(
        "Add-Ins32", addin::kProgId, marker.constData(), buffer, sizeof buffer, "VB.INI");
    return QByteArray(buffer, qsizetype(copied)) != marker;
}

// Runs one step of the registration; what it raises is one line on standard error.
bool reportingErrors(const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (const std::exception &) {
        platform::printError(platform::describeCurrentException());
    }
    return false;
}

// Started by hand: Main and the class record, then one line that says what was done, so that a
// user or a packaging script can rely on the outcome. A step that fails is one line on standard
// error and status 1; the other step is done all the same, as it is at a host's start.
int registerByHand(bool quiet)
{
    bool entryWritten = true;
    bool listed = reportingErrors([&entryWritten] {
                      startup::Main([&entryWritten](const QString &problem) {
                          platform::printError(problem);
                          entryWritten = false;
                      });
                  })
                  && entryWritten;
    if (listed && !listedByHost()) {
        platform::printError(
            QCoreApplication::translate("quelvar::app", "Could not add the entry %1 to %2")
                .arg(QLatin1String(addin::kProgId), hostIniPath()));
        listed = false;
    }
    const bool recorded = reportingErrors(app::registerQuelvarClass);
    if (!listed || !recorded)
        return 1;
    if (!quiet) {
        const QString progId = QLatin1String(addin::kProgId);
        const QString record = QDir(automation::classRegistryFolder()).filePath(progId + ".ini");
        //: %1 is the programmatic name, %2 and %3 files; the command after "with:" is typed.
        const bool told = platform::printLine(
            QCoreApplication::translate("quelvar::app",
                                        "%1 is registered: its entry is in %2 and "
                                        "its class record in %3. Load it with: "
                                        "addin-host --load %1")
                .arg(progId, hostIniPath(), QDir::cleanPath(record)));
        if (!told)
            return platform::writeErrorStatus;
    }
    return 0;
}

// The toolkit's command line: Qt's options as given, "-platform offscreen" for a process without
// a display, and "-name CLASS" for windows of the host's window class (which only Qt's X11
// platform reads).
platform::ArgumentVector
toolkitArguments(int argc, char **argv, bool offscreen, const QByteArray &windowClass)
{
    platform::ArgumentVector arguments(QByteArrayList(argv, argv + argc));
    if (offscreen) {
        arguments.append("-platform");
        arguments.append("offscreen");
    } else if (!windowClass.isEmpty()) {
        arguments.append("-name");
        arguments.append(windowClass);
    }
    return arguments;
}

// Started by a host: the toolkit on the host's display (or none), then the class on its link.
int serveTheHost(const QuelvarAddInStart &start)
{
    const bool offscreen = start.headless || (!toolkit::hasDisplay() && !start.platformChosen);
    platform::ArgumentVector arguments
        = toolkitArguments(start.argc, start.argv, offscreen, start.hostWindowClass);
    toolkit::Application app(arguments.count(),
                             arguments.values(),
                             QStringLiteral("no display to show the windows on."));
    toolkit::installTranslations();
    // Qt's X11 platform gives the application name as the class half of every window's WM_CLASS:
    // the host's whole class groups the add-in's windows with the host's in a task bar.
    if (!offscreen && *start.hostWindowClassName)
        QCoreApplication::setApplicationName(QString::fromLocal8Bit(start.hostWindowClassName));
    // Every window's, the message boxes' too, on X11 and in Qt's own Wayland decoration.
    QApplication::setWindowIcon(toolkit::applicationIcon());
    if (offscreen)
        writeMessagesToStandardError();
    // The programs window, the about box and message boxes stand over the host's window, the
    // add-program dialog over the programs window.
    toolkit::standOverTheFocusWindowOr(quintptr(start.hostWindow));

    // A host shows no box for it at every load: the line goes to standard error, the host's.
    // The class record is left alone: it is the user's (quelvar run by hand) or the package's,
    // and one written here would name this program for good, also once its install is gone.
    toolkit::runHandler([] { startup::Main(platform::printError); });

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
        server.serve(QString::fromLocal8Bit(start.address), pid_t(start.hostProcess));
    } catch (const platform::Error &error) {
        platform::printError(error.description());
        return 1;
    }
    const int exitCode = app.exec();
    // The host's objects are proxies of a link that is gone: drop them while Qt still runs.
    addin::resetMenuState();
    return exitCode;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int
quelvarAddInRun(const QuelvarAddInStart *start)
{
    platform::takeProgramName(start->argc > 0 ? start->argv[0] : "");
    if (start->startedByHost)
        return serveTheHost(*start);
    // No display needed: the toolkit's windows belong to a host's session.
    int argc = start->argc;
    QCoreApplication app(argc, start->argv);
    toolkit::installTranslations();
    return registerByHand(start->quiet != 0);
}
