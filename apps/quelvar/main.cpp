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
#include "terminalcommandline.h"

#include "automation/protocol.h"
#include "platform/appinfo.h"
#include "platform/basedirectories.h"
#include "platform/options.h"
#include "platform/standarddescriptors.h"
#include "platform/toolkitoptions.h"
#include "toolkit/toolkitstart.h"
#include "toolkit/translations.h"

#include <QCoreApplication>
#include <QDir>

#include <unistd.h>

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
         QStringLiteral("--add CAPTION -- PROGRAM [ARGUMENT]..."),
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
                                          "command line follows, as one argument, or as words "
                                          "after --. A program path with a / that does not "
                                          "start with one counts from the current folder and "
                                          "is stored absolute; a bare name is looked for on "
                                          "PATH when it starts."),
                           QStringLiteral("CAPTION")};
    QCommandLineOption remove{QStringLiteral("delete"),
                              QStringLiteral("Delete the program of this caption."),
                              QStringLiteral("CAPTION")};

    Options() { reader.addOptions({quiet, list, add, remove}); }

    // What remains to do after reading the command line: its exit status when nothing does.
    std::optional<int> read(int argc, char **argv)
    {
        // Named first: the usage error of a stray option starts with it.
        platform::takeProgramName(argc > 0 ? argv[0] : "");
        if (const auto stray = strayOptionAfterTheCaption(argc, argv))
            return reader.usageError(*stray);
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
        const QStringList positional = parser.positionalArguments();
        if (!parser.isSet(add)) {
            if (!positional.isEmpty())
                return reader.usageError(
                    QStringLiteral("Unexpected argument '%1'.").arg(positional.constFirst()));
            return std::nullopt;
        }
        if (positional.isEmpty())
            return reader.usageError(
                QStringLiteral("--add needs a command line after its caption."));
        if (m_wordsAfterSeparator) {
            m_addedWords = positional;
            m_addedFrom = QDir::currentPath();
            return std::nullopt;
        }
        if (positional.size() > 1)
            return reader.usageError(oneCommandLine(positional));
        // Parsed here, before the move to the home folder: a relative path counts from this one.
        m_addedLine = app::commandLineFromTerminal(positional.constFirst());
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
        if (parser.isSet(add)) {
            // Quoted from the home folder, where the start parses it.
            const std::optional<QString> line
                = m_addedWords.isEmpty() ? m_addedLine
                                         : app::commandLineFromWords(m_addedWords, m_addedFrom);
            if (!line)
                return app::cannotBeOneCommandLine(parser.positionalArguments().join(u' '));
            return app::addProgram(parser.value(add), *line);
        }
        return app::deleteProgram(parser.value(remove));
    }

private:
    // What to say when the words of a command line were given as words of quelvar's own.
    static QString oneCommandLine(const QStringList &words)
    {
        return QStringLiteral("--add takes the command line as one argument: quote it ('%1'), or "
                              "give it after --: quelvar --add CAPTION -- %1")
            .arg(words.join(u' '));
    }

    // A word starting with "-" after --add's caption (before any "--") is the command line's,
    // which Qt's parser would take for one of ours, or swallow as one of Qt's own (-name x).
    std::optional<QString> strayOptionAfterTheCaption(int argc, char **argv)
    {
        int first = -1; // where the command line's words begin
        for (int i = 1; i < argc; ++i) {
            const QByteArrayView argument(argv[i]);
            if (argument == "--") {
                if (first >= 0 && i >= first)
                    m_wordsAfterSeparator = true;
                break;
            }
            if (first < 0 && (argument == "--add" || argument == "-add")) {
                first = i + 2;
                continue;
            }
            if (first < 0 && (argument.startsWith("--add=") || argument.startsWith("-add="))) {
                first = i + 1;
                continue;
            }
            if (first >= 0 && i >= first && argument.size() > 1 && argument.front() == '-'
                && !isOwnOption(argument)) {
                QStringList words;
                for (int j = first; j < argc && QByteArrayView(argv[j]) != "--"; ++j)
                    words.append(QString::fromLocal8Bit(argv[j]));
                return oneCommandLine(words);
            }
        }
        return std::nullopt;
    }

    // One of quelvar's own commands, which the parser then takes as such (--add twice says so).
    static bool isOwnOption(QByteArrayView argument)
    {
        QByteArrayView name = argument.sliced(argument.startsWith("--") ? 2 : 1);
        if (const qsizetype equals = name.indexOf('='); equals >= 0)
            name = name.first(equals);
        // Not -h or -v, which many a program takes too (vim -v).
        for (const QByteArrayView own : {"quiet", "list", "add", "delete"}) {
            if (name == own)
                return true;
        }
        return false;
    }

    bool m_wordsAfterSeparator = false;
    std::optional<QString> m_addedLine;
    QStringList m_addedWords;
    QString m_addedFrom;
};

// What a host hands its add-in process in the environment.
struct HostHandOver
{
    bool startedByHost = false;
    pid_t host = 0; // the parent, which a host is of the process it starts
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
    handOver.host = ::getppid();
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
    platform::reserveStandardDescriptors();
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
                                  handOver.host,
                                  options.reader.parser.isSet(options.quiet),
                                  options.reader.platformChosen()};
    return app::runAddInLibrary(start);
}
