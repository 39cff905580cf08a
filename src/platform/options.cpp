#include "options.h"

#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace quelvar::platform {

namespace {
void write(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}
} // namespace

void printLine(const QString &text)
{
    write(stdout, text + u'\n');
}

void printErrorLine(const QString &text)
{
    write(stderr, text + u'\n');
}

// Our own help and version options rather than Qt's: Qt's would add --help-all, which lists the
// toolkit's options and needs the application object.
OptionParser::OptionParser(const QString &description, const QString &versionLine)
    : m_versionLine(versionLine)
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
    m_programName = QFileInfo(arguments.value(0)).fileName();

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
    printErrorLine(m_programName + QStringLiteral(": ") + message);
    write(stderr, usage());
    return 2;
}

QString OptionParser::usage() const
{
    // Without an application object Qt cannot name the program in its usage line.
    QString text = parser.helpText();
    text.replace(QStringLiteral("<executable_name>"), m_programName);
    return text;
}

} // namespace quelvar::platform
