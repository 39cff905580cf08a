// The add-in executable. Started by a host (QUELVAR_AUTOMATION_ADDRESS set), it serves
// Quelvar.QuelvarClass on the host's private link until that link ends, then closes its windows
// and exits. Started by a user, it runs Main, registers its class, says so and exits at once; with
// --list, --add or --delete it only manages the program list. Either way it runs in the home
// folder.

#include "homefolder.h"
#include "programlist.h"
#include "quelvarclassserver.h"

#include "addin/addinwindows.h"
#include "addin/menustate.h"
#include "addin/registration.h"
#include "automation/classregistry.h"
#include "automation/classserver.h"
#include "automation/protocol.h"
#include "files/profile.h"
#include "platform/appinfo.h"
#include "platform/basedirectories.h"
#include "platform/error.h"
#include "platform/options.h"
#include "startup/startup.h"
#include "toolkit/application.h"
#include "toolkit/display.h"
#include "toolkit/messagebox.h"
#include "toolkit/toolkitstart.h"
#include "toolkit/translations.h"
#include "toolkit/windowparents.h"
#include "windows/windowsinstaller.h"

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

struct Options
{
    platform::OptionParser reader{
        QStringLiteral("The Quelvar add-in. Started by hand it registers itself with the host; "
                       "the host starts it to load it. --list, --add and --delete manage the "
                       "program list instead, one at a time, and register nothing."),
        platform::App::title() + u' ' + platform::App::version(),
        {QStringLiteral("[--quiet]"),
         QStringLiteral("--list"),
         QStringLiteral("--add CAPTION COMMAND-LINE"),
         QStringLiteral("--delete CAPTION")}};
    QCommandLineOption quiet{QStringLiteral("quiet"),
                             QStringLiteral("Say nothing when the registration went well.")};
    QCommandLineOption list{
        QStringLiteral("list"),
        QStringLiteral("Print the program list, one \"caption<TAB>command "
                       "line\" a line (\\, tab, line breaks and NUL escaped).")};
    QCommandLineOption add{QStringLiteral("add"),
                           QStringLiteral("Add (or replace) the program of this caption; its "
                                          "command line follows, as one argument. A relative "
                                          "path counts from the home folder, where it will "
                                          "start."),
                           QStringLiteral("CAPTION")};
    QCommandLineOption remove{QStringLiteral("delete"),
                              QStringLiteral("Delete the program of this caption."),
                              QStringLiteral("CAPTION")};

    Options() { reader.parser.addOptions({quiet, list, add, remove}); }

    // What remains to do after reading the command line: its exit status when nothing does.
    std::optional<int> read(int argc, char **argv)
    {
        if (const auto done = reader.parse(argc, argv))
            return done;
        const QCommandLineParser &parser = reader.parser;
        const int managing
            = int(parser.isSet(list)) + int(parser.isSet(add)) + int(parser.isSet(remove));
        if (managing > 1)
            return reader.usageError(
                QStringLiteral("--list, --add and --delete go one at a time."));
        // Qt keeps the last of a repeated option's values: the others would be lost unsaid.
        if (parser.values(add).size() > 1)
            return reader.usageError(QStringLiteral("--add adds one program at a time."));
        if (parser.values(remove).size() > 1)
            return reader.usageError(QStringLiteral("--delete deletes one program at a time."));
        const qsizetype wanted = parser.isSet(add) ? 1 : 0;
        if (parser.positionalArguments().size() < wanted)
            return reader.usageError(
                QStringLiteral("--add needs a command line after its caption."));
        if (parser.positionalArguments().size() > wanted)
            return reader.usageError(QStringLiteral("Unexpected argument '%1'.")
                                         .arg(parser.positionalArguments().at(wanted)));
        return std::nullopt;
    }

    bool managing() const
    {
        return reader.parser.isSet(list) || reader.parser.isSet(add) || reader.parser.isSet(remove);
    }

    int manage() const
    {
        const QCommandLineParser &parser = reader.parser;
        if (parser.isSet(list))
            return app::listPrograms();
        if (parser.isSet(add))
            return app::addProgram(parser.value(add), parser.positionalArguments().constFirst());
        return app::deleteProgram(parser.value(remove));
    }
};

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

// What a host hands its add-in process in the environment.
struct HostHandOver
{
    bool startedByHost = false;
    QString address;
    bool headless = false;
    quintptr hostWindow = 0; // on X11, with the instance name of its class
    QByteArray hostWindowClass;
};

// Takes the hand-over out of the environment, so that no program this process starts sees it.
HostHandOver takeHostHandOver()
{
    HostHandOver handOver;
    handOver.startedByHost = qEnvironmentVariableIsSet(automation::kAddressVariable);
    handOver.address = qEnvironmentVariable(automation::kAddressVariable);
    handOver.headless = qgetenv(automation::kHeadlessVariable) == "1";
    handOver.hostWindow = qgetenv(automation::kHostWindowVariable).toULongLong();
    handOver.hostWindowClass = qgetenv(automation::kHostWindowClassVariable);
    for (const char *variable : {automation::kAddressVariable,
                                 automation::kHeadlessVariable,
                                 automation::kHostWindowVariable,
                                 automation::kHostWindowClassVariable})
        qunsetenv(variable);
    return handOver;
}

// The toolkit's command line: argv, "-platform offscreen" for a process without a display, and
// "-name CLASS" for windows of the host's window class (which only Qt's X11 platform reads).
class ToolkitArguments
{
public:
    ToolkitArguments(int argc, char **argv, bool offscreen, const QByteArray &windowClass)
        : m_windowClass(windowClass)
        , m_arguments(argv, argv + argc)
    {
        if (offscreen) {
            m_arguments.push_back(m_platformOption);
            m_arguments.push_back(m_platformName);
        } else if (!m_windowClass.isEmpty()) {
            m_arguments.push_back(m_nameOption);
            m_arguments.push_back(m_windowClass.data());
        }
        m_count = int(m_arguments.size());
        m_arguments.push_back(nullptr);
    }
    ToolkitArguments(const ToolkitArguments &) = delete;
    ToolkitArguments &operator=(const ToolkitArguments &) = delete;

    // What QApplication takes: a count it may change and the arguments it points into.
    int &count() { return m_count; }
    char **values() { return m_arguments.data(); }

private:
    char m_platformOption[10] = "-platform";
    char m_platformName[10] = "offscreen";
    char m_nameOption[6] = "-name";
    QByteArray m_windowClass;
    std::vector<char *> m_arguments;
    int m_count = 0;
};

} // namespace

int main(int argc, char **argv)
{
    // Before anything else, so that no program this process starts ever sees them.
    const HostHandOver handOver = takeHostHandOver();
    toolkit::quietRuntimeFolderWarnings();
    platform::ignoreRelativeBaseDirectories();

    Options options;
    if (const auto done = options.read(argc, argv))
        return *done;
    app::moveToHomeFolder();

    if (options.managing() || !handOver.startedByHost) {
        // Neither needs a display: the toolkit's windows belong to a host's session.
        QCoreApplication app(argc, argv);
        toolkit::installTranslations();
        if (options.managing())
            return options.manage();
        return registerByHand(options.reader.parser.isSet(options.quiet));
    }

    const bool offscreen
        = handOver.headless || (!toolkit::hasDisplay() && !options.reader.platformChosen());
    ToolkitArguments arguments(argc, argv, offscreen, handOver.hostWindowClass);
    toolkit::Application app(arguments.count(),
                             arguments.values(),
                             QStringLiteral("no display to show the windows on."));
    toolkit::installTranslations();
    if (offscreen)
        writeMessagesToStandardError();
    // The programs window, the about box and message boxes stand over the host's window, the
    // add-program dialog over the programs window.
    toolkit::standOverTheFocusWindowOr(handOver.hostWindow);

    // A host shows no box for it at every load: the line goes to standard error, the host's.
    toolkit::runHandler([] { startup::Main(platform::printError); });
    toolkit::runHandler(app::registerQuelvarClass);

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
        server.serve(handOver.address);
    } catch (const platform::Error &error) {
        platform::printError(error.description());
        return 1;
    }
    const int exitCode = app.exec();
    // The host's objects are proxies of a link that is gone: drop them while Qt still runs.
    addin::resetMenuState();
    return exitCode;
}
