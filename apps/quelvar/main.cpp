// The add-in executable. Started by a host (QUELVAR_AUTOMATION_ADDRESS set), it serves
// Quelvar.QuelvarClass on the host's private link until that link ends, then closes its windows
// and exits. Started by a user, it runs Main, registers its class, says so and exits at once; with
// --list, --add or --delete it only manages the program list. Either way it runs in the home
// folder. It links QtCore alone: registering and serving, which need the GUI and D-Bus libraries,
// are in its plugin (addinentry.h), loaded only for them, so that a terminal command starts as
// fast as a QtCore program can.

#include "addinentry.h"
#include "addinlibrary.h"
#include "homefolder.h"
#include "programlist.h"

#include "automation/protocol.h"
#include "platform/appinfo.h"
#include "platform/basedirectories.h"
#include "platform/options.h"
#include "platform/toolkitoptions.h"
#include "toolkit/toolkitstart.h"
#include "toolkit/translations.h"

#include <QCoreApplication>

using namespace quelvar;

namespace {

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
        QStringLiteral("Print the program list, one \"caption<TAB>command line\" a line; a "
                       "backslash, tab, line feed, carriage return and NUL in either as \\\\, "
                       "\\t, \\n, \\r and \\0.")};
    QCommandLineOption add{QStringLiteral("add"),
                           QStringLiteral("Add (or replace) the program of this caption; its "
                                          "command line follows, as one argument. A relative "
                                          "path counts from the home folder, where it will "
                                          "start."),
                           QStringLiteral("CAPTION")};
    QCommandLineOption remove{QStringLiteral("delete"),
                              QStringLiteral("Delete the program of this caption."),
                              QStringLiteral("CAPTION")};

    Options() { reader.addOptions({quiet, list, add, remove}); }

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

// What a host hands its add-in process in the environment.
struct HostHandOver
{
    bool startedByHost = false;
    QByteArray address;
    bool headless = false;
    unsigned long long hostWindow = 0; // on X11, with the two halves of its class
    QByteArray hostWindowClass;
    QByteArray hostWindowClassName;
};

// Takes the hand-over out of the environment, so that no program this process starts sees it.
HostHandOver takeHostHandOver()
{
    HostHandOver handOver;
    handOver.startedByHost = qEnvironmentVariableIsSet(automation::kAddressVariable);
    handOver.address = qgetenv(automation::kAddressVariable);
    handOver.headless = qgetenv(automation::kHeadlessVariable) == "1";
    handOver.hostWindow = qgetenv(automation::kHostWindowVariable).toULongLong();
    handOver.hostWindowClass = qgetenv(automation::kHostWindowClassVariable);
    handOver.hostWindowClassName = qgetenv(automation::kHostWindowClassNameVariable);
    for (const char *variable : {automation::kAddressVariable,
                                 automation::kHeadlessVariable,
                                 automation::kHostWindowVariable,
                                 automation::kHostWindowClassVariable,
                                 automation::kHostWindowClassNameVariable})
        qunsetenv(variable);
    return handOver;
}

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

    if (options.managing()) {
        QCoreApplication app(argc, argv);
        toolkit::installTranslations();
        return options.manage();
    }

    // Qt's options alone, in the form Qt reads, for the application object the plugin makes.
    platform::ArgumentVector toolkitArguments(options.reader.toolkitArguments());
    const QuelvarAddInStart start{toolkitArguments.count(),
                                  toolkitArguments.values(),
                                  handOver.startedByHost,
                                  handOver.address.constData(),
                                  handOver.headless,
                                  handOver.hostWindow,
                                  handOver.hostWindowClass.constData(),
                                  handOver.hostWindowClassName.constData(),
                                  options.reader.parser.isSet(options.quiet),
                                  options.reader.platformChosen()};
    return app::runAddInLibrary(start);
}
