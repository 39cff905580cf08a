// The stand-in development environment: a window with the add-in menu, or, with --script, the
// same host driven by commands on standard input.

#include "addinloader.h"
#include "automationloader.h"
#include "hostconfig.h"
#include "hostwindow.h"
#include "screenshot.h"
#include "scriptsession.h"

#include "platform/appinfo.h"
#include "platform/application.h"
#include "platform/messagebox.h"
#include "platform/options.h"

#include <QCommandLineParser>

#include <fcntl.h>
#include <unistd.h>

using namespace quelvar;
using namespace quelvar::addinhost;

namespace {

// The entries of "VB.INI" marked 1, then the ones asked for on the command line, each once.
QStringList startupAddIns(const QStringList &requested)
{
    QStringList progIds;
    const auto add = [&progIds](const QString &progId) {
        if (!progIds.contains(progId, Qt::CaseInsensitive))
            progIds.append(progId);
    };
    for (const AddInEntry &entry : addInEntries()) {
        if (entry.loadAtStartup())
            add(entry.progId);
    }
    for (const QString &progId : requested)
        add(progId);
    return progIds;
}

bool hasDisplay()
{
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY")
           || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char **argv)
{
    // Read before the application object exists, so that --help, --version and a wrong option
    // need no display.
    platform::OptionParser options(QStringLiteral("The stand-in development environment."),
                                   QStringLiteral("addin-host ") + platform::App::version());
    QCommandLineParser &parser = options.parser;
    const QCommandLineOption scriptOption(QStringLiteral("script"),
                                          QStringLiteral("No window: read commands from standard "
                                                         "input, one a line."));
    const QCommandLineOption loadOption(QStringLiteral("load"),
                                        QStringLiteral("Load the add-in at start-up as well."),
                                        QStringLiteral("PROGID"));
    QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
                                        QStringLiteral("Save a picture of the screen with the "
                                                       "add-in menu open, then exit."),
                                        QStringLiteral("FILE"));
    screenshotOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({scriptOption, loadOption, screenshotOption});
    if (const auto done = options.parse(argc, argv))
        return *done;
    if (!parser.positionalArguments().isEmpty())
        return options.usageError(QStringLiteral("Unexpected argument: ")
                                  + parser.positionalArguments().constFirst());

    const bool script = parser.isSet(scriptOption);
    if (!script && !hasDisplay()) {
        platform::printErrorLine(QStringLiteral("addin-host: no display to show the window on; "
                                                "--script runs the host without one."));
        return 1;
    }
    // Without a window the menus still have to exist, and no display may be needed.
    if (script && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A closed standard input is an empty one; left closed, the next descriptor opened would
    // take its number and be read as commands.
    if (script && fcntl(STDIN_FILENO, F_GETFD) == -1)
        open("/dev/null", O_RDONLY);

    platform::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("addin-host"));
    QApplication::setApplicationDisplayName(QStringLiteral("Development Environment"));

    const QStringList startup = startupAddIns(parser.values(loadOption));

    HostWindow window;
    std::unique_ptr<AddInLoader> loader = makeAddInLoader(window.addInMenu(), script);
    window.setLoader(loader.get());

    if (script) {
        ScriptSession session(
            *loader, window.addInMenu(), window.addInManagerAction(), STDIN_FILENO);
        platform::setMessageBoxHandler([&session](const QString &text) {
            session.printLine(QStringLiteral("message: ") + text);
        });
        QObject::connect(&session, &ScriptSession::finished, &app, [] { QApplication::exit(0); });
        session.start(startup);
        const int code = QApplication::exec();
        platform::setMessageBoxHandler({});
        return code;
    }

    // The host's own boxes carry the host's name, not the add-in's.
    platform::setMessageBoxHandler([&window](const QString &text) { window.showMessage(text); });
    window.show();
    if (parser.isSet(screenshotOption)) {
        const QString file = parser.value(screenshotOption);
        loadInOrder(*loader, startup, [&window, file] { screenshotWithSubmenuOpen(window, file); });
    } else {
        loadInOrder(*loader, startup);
    }
    const int code = QApplication::exec();
    platform::setMessageBoxHandler({});
    return code;
}
