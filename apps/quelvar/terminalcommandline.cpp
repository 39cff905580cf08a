/*
 * Makes a command line to store from terminal input, rewriting the program path only where it
 * depends on a folder. One typed string is parsed, its program replaced and the result parsed
 * again as proof; separate words are composed directly. An empty optional means there is nothing
 * to store.
 */
#include "terminalcommandline.h"

#include "platform/commandline.h"
#include "platform/programlookup.h"

#include <QDir>

namespace quelvar::app {

namespace {
QString absoluteFrom(const QString &folder, const QString &program)
{
    return countsFromCurrentFolder(program) ? QDir::cleanPath(QDir(folder).filePath(program))
                                            : program;
}
} // namespace

bool countsFromCurrentFolder(const QString &program)
{
    return program.contains(u'/') && !program.startsWith(u'/')
           && platform::expandHome(program) == program;
}

std::optional<QString> commandLineFromTerminal(const QString &commandLine)
{
    const platform::CommandLine typed = platform::parseCommandLine(commandLine);
    if (!countsFromCurrentFolder(typed.program))
        return commandLine;
    // The arguments as typed: the text after the program (after its closing quote, if quoted).
    const QString line = commandLine.trimmed();
    // The parsed size lacks the quotes: for "./my app" -v it is 8, but the closing quote at 9 puts
    // the end at 10.
    qsizetype programEnd = typed.program.size();
    if (line.startsWith(u'"')) {
        const qsizetype close = line.indexOf(u'"', 1);
        programEnd = close < 0 ? line.size() : close + 1;
    }
    const QString program = absoluteFrom(QDir::currentPath(), typed.program);
    const QString rest = line.mid(programEnd);
    const platform::CommandLine wanted{program, typed.arguments};
    // Unquoted comes first; in a folder with a blank it would split the path, fail the comparison
    // and leave the quoted form.
    for (const QString &candidate : {program + rest, u'"' + program + u'"' + rest}) {
        if (platform::parseCommandLine(candidate) == wanted)
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> commandLineFromWords(const QStringList &words, const QString &folder)
{
    if (words.isEmpty())
        return std::nullopt;
    return platform::commandLineOf({absoluteFrom(folder, words.constFirst()), words.mid(1)});
}

} // namespace quelvar::app
