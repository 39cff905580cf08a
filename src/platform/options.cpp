#include "options.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quelvar::platform {

namespace {

// An argument as a message can show it: printable ASCII as it is, every other byte as \xNN.
QString escapedBytes(QByteArrayView bytes)
{
    QString shown;
    for (const char byte : bytes) {
        const auto unit = static_cast<unsigned char>(byte);
        if (unit >= 0x20 && unit < 0x7f && unit != '\\')
            shown.append(QLatin1Char(byte));
        else
            shown += QStringLiteral("\\x")
                     + QString::number(unit, 16).toUpper().rightJustified(2, u'0');
    }
    return shown;
}

bool &outputFailed()
{
    static bool failed = false;
    return failed;
}

// Said once, with the reason of the write that failed.
bool outputFailedWith(int error)
{
    if (!outputFailed()) {
        outputFailed() = true;
        printError(QStringLiteral("write error: ") + QString::fromLocal8Bit(std::strerror(error)));
    }
    return false;
}

// The options QGuiApplication, QApplication and Qt's X11 plugin document, each with "-" or "--"
// and a value after a blank or "="; the Wayland plugin documents none of its own (it reads the
// environment). Hidden: --help is about the program's own.
QList<QCommandLineOption> toolkitOptions()
{
    QList<QCommandLineOption> options;
    const auto add = [&options](const char *name, bool hasValue) {
        QCommandLineOption option(QLatin1String(name),
                                  QStringLiteral("Qt's own option."),
                                  hasValue ? QStringLiteral("value") : QString());
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        options.append(option);
    };
    for (const char *name : {"platform",
                             "platformpluginpath",
                             "platformtheme",
                             "plugin",
                             "qmljsdebugger",
                             "qwindowgeometry",
                             "qwindowicon",
                             "qwindowtitle",
                             "session",
                             "display",
                             "geometry",
                             "name",
                             "visual",
                             "style",
                             "stylesheet"})
        add(name, true);
    for (const char *name : {"reverse", "widgetcount", "nograb", "dograb"})
        add(name, false);
    return options;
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

void takeProgramName(const char *argument0)
{
    startedAs() = QFileInfo(QString::fromLocal8Bit(argument0)).fileName();
}

bool writeOut(QByteArrayView bytes)
{
    if (outputFailed())
        return false;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()))
        return outputFailedWith(errno ? errno : EIO);
    return true;
}

bool flushOut()
{
    if (outputFailed())
        return false;
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return outputFailedWith(errno ? errno : EIO);
    return true;
}

bool printLine(const QString &text)
{
    return writeOut(QString(text + u'\n').toLocal8Bit()) && flushOut();
}

void printErrorLine(const QString &text)
{
    const QByteArray bytes = QString(text + u'\n').toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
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
    , m_platformOption(QStringLiteral("platform"))
{
    parser.setApplicationDescription(description);
    parser.addOption(m_helpOption);
    parser.addOption(m_versionOption);
    // Qt's options are single-dash words ("-style"), not bundled letters ("-s -t -y -l -e").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(toolkitOptions());
}

bool OptionParser::platformChosen() const
{
    return parser.isSet(m_platformOption);
}

std::optional<int> OptionParser::parse(int argc, char **argv)
{
    takeProgramName(argc > 0 ? argv[0] : "");
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        // Decoded with U+FFFD in place of what is no UTF-8, it would be stored so and name
        // another file or caption than the one given.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        arguments.append(decoder(QByteArrayView(argv[i])));
        if (decoder.hasError() && i > 0)
            return usageError(QStringLiteral("Argument %1 is not valid UTF-8: \"%2\"")
                                  .arg(i)
                                  .arg(escapedBytes(argv[i])));
    }

    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(m_helpOption))
        return writeOut(usage().toLocal8Bit()) && flushOut() ? 0 : writeErrorStatus;
    if (parser.isSet(m_versionOption))
        return printLine(m_versionLine) ? 0 : writeErrorStatus;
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
