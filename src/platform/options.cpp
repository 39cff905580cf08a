#include "options.h"

#include <QFileInfo>

#include <cstdio>

namespace quelvar::platform {

namespace {
void write(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

QString &startedAs()
{
    static QString name;
    return name;
}
} // namespace

QString programName()
{
    return startedAs();
}

void printLine(const QString &text)
{
    write(stdout, text + u'\n');
}

void printErrorLine(const QString &text)
{
    write(stderr, text + u'\n');
}

void printError(const QString &text)
{
    printErrorLine(programName() + QStringLiteral(": ") + text);
}

// Our own help and version options rather than Qt's: Qt's would add --help-all, which lists the
// toolkit's options and needs the application object.
OptionParser::OptionParser(const QString &description,
                           const QString &versionLine,
                           const QStringList &synopsis)
    : m_versionLine(versionLine)
    , m_synopsis(synopsis)
    , m_helpOption({QStringLiteral("h"), QStringLiteral("help")},
                   QStringLiteral("Show this help and exit."))
    , m_versionOption({QStringLiteral("v"), QStringLiteral("version")},
                      QStringLiteral("Show the version and exit."))
{
    parser.setApplicationDescription(description);
    parser.addOption(m_helpOption);
    parser.addOption(m_versionOption);
}

std::optional<int> OptionParser::parse(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    startedAs() = QFileInfo(arguments.value(0)).fileName();

    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(m_helpOption)) {
        write(stdout, usage());
        return 0;
    }
    if (parser.isSet(m_versionOption)) {
        printLine(m_versionLine);
        return 0;
    }
    return std::nullopt;
}

int OptionParser::usageError(const QString &message) const
{
    printError(message);
    printErrorLine(QStringLiteral("Try '%1 --help'.").arg(programName()));
    return 2;
}

QString OptionParser::usage() const
{
    // Qt's text after its usage line: the description and the options.
    const QString help = parser.helpText();
    const QString prefix = QStringLiteral("Usage: ");
    QString text;
    for (const QString &form : m_synopsis) {
        text += (text.isEmpty() ? prefix : QString(prefix.size(), u' ')) + programName() + u' '
                + form + u'\n';
    }
    return text + help.mid(help.indexOf(u'\n') + 1);
}

} // namespace quelvar::platform
