// The stand-in development environment: a window with the add-in menu, or, with --script, the
// same host driven by commands on standard input.

#include "addinloader.h"
#include "automationloader.h"
#include "hostconfig.h"
#include "hostwindow.h"
#include "screenshot.h"
#include "scriptsession.h"

#include "platform/appinfo.h"
#include "platform/basedirectories.h"
#include "platform/options.h"
#include "platform/standarddescriptors.h"
#include "platform/toolkitoptions.h"
#include "toolkit/application.h"
#include "toolkit/applicationicon.h"
#include "toolkit/display.h"
#include "toolkit/messagebox.h"
#include "toolkit/toolkitstart.h"
#include "toolkit/translations.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>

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

// The same line for a display that is not named and one that does not answer.
const QString kNoDisplay
    = QStringLiteral("no display to show the window on; --script runs the host without one.");

// The host's command line. Read before the application object exists, so that --help, --version
// and a wrong option need no display.
struct HostOptions
{
    platform::OptionParser reader{QStringLiteral("The stand-in development environment."),
                                  QStringLiteral("addin-host ") + platform::App::version(),
                                  {QStringLiteral("[--script] [--load PROGID]...")}};
    const QCommandLineOption script{QStringLiteral("script"),
                                    QStringLiteral("No window: read commands from standard "
                                                   "input, one a line.")};
    const QCommandLineOption load{QStringLiteral("load"),
                                  QStringLiteral("Load the add-in at start-up as well."),
                                  QStringLiteral("PROGID")};
    QCommandLineOption screenshot{QStringLiteral("screenshot"),
                                  QStringLiteral("Save a picture of the screen with the "
                                                 "add-in menu open, then exit."),
                                  QStringLiteral("FILE")};

    HostOptions()
    {
        screenshot.setFlags(QCommandLineOption::HiddenFromHelp);
        reader.addOptions({script, load, screenshot});
    }

    // The exit status when the program is done already.
    std::optional<int> read(int argc, char **argv)
    {
        if (const auto done = reader.parse(argc, argv))
            return done;
        const QStringList positional = reader.parser.positionalArguments();
        if (!positional.isEmpty())
            return reader.usageError(
                QStringLiteral("Unexpected argument '%1'.").arg(positional.constFirst()));
        return std::nullopt;
    }

    bool isScript() const { return reader.parser.isSet(script); }
    bool hasDisplay() const { return toolkit::hasDisplay() || reader.platformChosen(); }
    QStringList requestedAddIns() const { return reader.parser.values(load); }
    std::optional<QString> screenshotFile() const
    {
        if (!reader.parser.isSet(screenshot))
            return std::nullopt;
        return reader.parser.value(screenshot);
    }
};

// Readies the process for its mode before the application object exists: the window needs a
// display, a script none. Gives the exit status when the host cannot run.
std::optional<int> prepareProcess(const HostOptions &options)
{
    const bool script = options.isScript();
    if (!script && !options.hasDisplay()) {
        platform::printError(kNoDisplay);
        return 1;
    }
    return std::nullopt;
}

// --script: commands from standard input, message boxes as lines on standard output.
int runScript(AddInLoader &loader, HostWindow &window, const QStringList &startup)
{
    ScriptSession session(loader, window.addInMenu(), window.addInManagerAction(), STDIN_FILENO);
    toolkit::setMessageBoxHandler(
        [&session](const QString &text) { session.printLine(QStringLiteral("message: ") + text); });
    QObject::connect(&session, &ScriptSession::finished, QCoreApplication::instance(), [&session] {
        QApplication::exit(session.exitStatus());
    });
    session.start(startup);
    const int code = QApplication::exec();
    toolkit::setMessageBoxHandler({});
    return code;
}

// The instance name of the host window's class, as Qt's X11 platform gives it (-name, else
// RESOURCE_NAME, else the program's file name): the desktop entry's StartupWMClass. Its class
// name is the application name.
QString hostWindowInstanceName(const HostOptions &options)
{
    if (const QString name = options.reader.parser.value(QStringLiteral("name")); !name.isEmpty())
        return name;
    if (const QString resource = qEnvironmentVariable("RESOURCE_NAME"); !resource.isEmpty())
        return resource;
    return QFileInfo(QCoreApplication::arguments().value(0)).fileName();
}

// The window, with the add-ins loaded in order; with a screenshot file, a picture once they are.
int runWindow(const HostOptions &options,
              AddInLoader &loader,
              HostWindow &window,
              const QStringList &startup,
              const std::optional<QString> &screenshotFile)
{
    // The host's own boxes carry the host's name, not the add-in's.
    toolkit::setMessageBoxHandler([&window](const QString &text) { window.showMessage(text); });
    window.show();
    // Only X11 lets another process's window stand over this one.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        loader.setHostWindow(
            window.winId(), hostWindowInstanceName(options), QCoreApplication::applicationName());
    // The first load's error box too is centred on the window where the user sees it.
    window.whenShown([&loader, &window, startup, screenshotFile] {
        if (screenshotFile) {
            const QString file = *screenshotFile;
            loadInOrder(
                loader, startup, [&window, file] { screenshotWithSubmenuOpen(window, file); });
        } else {
            loadInOrder(loader, startup);
        }
    });
    const int code = QApplication::exec();
    toolkit::setMessageBoxHandler({});
    return code;
}

} // namespace

int main(int argc, char **argv)
{
    platform::reserveStandardDescriptors();
    toolkit::quietRuntimeFolderWarnings();
    platform::ignoreRelativeBaseDirectories();
    HostOptions options;
    if (const auto done = options.read(argc, argv))
        return *done;
    const bool script = options.isScript();
    if (const auto failed = prepareProcess(options))
        return *failed;

    // Without a window the menus still have to exist, and no display may be needed. Only the
    // toolkit reads the platform from the environment: set for it alone, it is taken out again
    // once the toolkit runs, so that the add-ins, and the programs they start, get the host's
    // own environment.
    const bool platformForScript = script && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    if (platformForScript)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's options alone, in the form Qt reads; they live as long as the application object.
    platform::ArgumentVector toolkitArguments(options.reader.toolkitArguments());
    toolkit::Application app(toolkitArguments.count(), toolkitArguments.values(), kNoDisplay);
    if (platformForScript)
        qunsetenv("QT_QPA_PLATFORM");
    QApplication::setApplicationName(QStringLiteral("addin-host"));
    toolkit::installTranslations();
    QApplication::setApplicationDisplayName(HostWindow::tr("Development Environment"));
    // Every window's icon, the desktop entry's too: the host and Quelvar come as one package.
    QApplication::setWindowIcon(toolkit::applicationIcon());
    showBusyPointerWhileWritesWait();

    const QStringList startup = startupAddIns(options.requestedAddIns());

    HostWindow window;
    std::unique_ptr<AddInLoader> loader = makeAddInLoader(window.addInMenu(), script);
    window.setLoader(loader.get());

    if (script)
        return runScript(*loader, window, startup);
    return runWindow(options, *loader, window, startup, options.screenshotFile());
}
