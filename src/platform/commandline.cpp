#include "commandline.h"

#include "programlookup.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace quelvar::platform {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Relative to the current folder, bare names too: the platform looks there before PATH, and so
// does findProgram().
bool namesExistingFile(QStringView candidate)
{
    return QFileInfo(expandHome(candidate.toString())).isFile();
}

bool namesAnything(QStringView candidate)
{
    return QFileInfo::exists(expandHome(candidate.toString()));
}

// Backslashes are literal unless they run up to a double quote: then each pair gives one
// backslash, and an odd one left over makes the quote literal.
QStringList splitArguments(QStringView text)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\') {
            qsizetype end = i;
            while (end < text.size() && text.at(end) == u'\\')
                ++end;
            const qsizetype count = end - i;
            if (end < text.size() && text.at(end) == u'"') {
                current.append(QString(count / 2, u'\\'));
                if (count % 2) {
                    current.append(u'"');
                    i = end; // the quote is consumed as a literal
                } else {
                    i = end - 1; // the quote is handled next round
                }
            } else {
                current.append(text.mid(i, count));
                i = end - 1;
            }
            inArgument = true;
        } else if (c == u'"') {
            quoted = !quoted;
            inArgument = true;
        } else if (isBlank(c) && !quoted) {
            if (inArgument)
                arguments.append(std::exchange(current, {}));
            inArgument = false;
        } else {
            current.append(c);
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.append(current);
    return arguments;
}

// The argument as splitArguments() gives it back: in double quotes when it holds a blank or a
// quote or is empty, with the backslashes before a quote (and before the closing one) doubled.
QString quotedArgument(const QString &argument)
{
    const bool plain
        = !argument.isEmpty() && std::none_of(argument.cbegin(), argument.cend(), [](QChar c) {
              return isBlank(c) || c == u'"';
          });
    if (plain)
        return argument;
    QString quoted(u'"');
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"')
            quoted += QString(2 * backslashes + 1, u'\\') + u'"';
        else
            quoted += QString(backslashes, u'\\') + c;
        backslashes = 0;
    }
    return quoted + QString(2 * backslashes, u'\\') + u'"';
}

} // namespace

CommandLine parseCommandLine(const QString &commandLine)
{
    // Before anything is trimmed: a file's name may end in a blank here.
    if (namesExistingFile(commandLine))
        return {commandLine, {}};
    QStringView line(commandLine);
    while (!line.isEmpty() && isBlank(line.front()))
        line = line.mid(1);
    while (!line.isEmpty() && isBlank(line.back()))
        line.chop(1);
    if (line.isEmpty())
        return {};

    if (namesExistingFile(line))
        return {line.toString(), {}};

    if (line.front() == u'"') {
        const qsizetype close = line.indexOf(u'"', 1);
        if (close < 0)
            return {line.mid(1).toString(), {}};
        return {line.mid(1, close - 1).toString(), splitArguments(line.mid(close + 1))};
    }

    qsizetype firstBlank = -1;
    for (qsizetype i = 1; i < line.size(); ++i) {
        if (!isBlank(line.at(i)))
            continue;
        if (firstBlank < 0)
            firstBlank = i;
        if (namesExistingFile(line.left(i)))
            return {line.left(i).toString(), splitArguments(line.mid(i))};
    }
    // A folder (or anything else that is no file) named whole is what the line names, blanks and
    // all, so that the start says what it is rather than that its first word is missing.
    if (firstBlank < 0 || namesAnything(line))
        return {line.toString(), {}};
    return {line.left(firstBlank).toString(), splitArguments(line.mid(firstBlank))};
}

std::optional<QString> commandLineOf(const CommandLine &words)
{
    if (words.program.isEmpty())
        return std::nullopt;
    QString arguments;
    for (const QString &argument : words.arguments)
        arguments += u' ' + quotedArgument(argument);
    // The program as it is where the line gives it back so, else quoted; the parse decides.
    QStringList candidates{words.program + arguments};
    if (!words.program.contains(u'"'))
        candidates.append(u'"' + words.program + u'"' + arguments);
    for (const QString &line : std::as_const(candidates)) {
        if (parseCommandLine(line) == words)
            return line;
    }
    return std::nullopt;
}

} // namespace quelvar::platform
