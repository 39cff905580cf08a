#include "options.h"

#include "toolkitoptions.h"

#include <QStringDecoder>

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

// Qt's options, for the parser to accept; hidden, since --help is about the program's own.
QList<QCommandLineOption> parserOptionsOfTheToolkit()
{
    QList<QCommandLineOption> options;
    for (const ToolkitOption &toolkit : toolkitOptions()) {
        QCommandLineOption option(QString(toolkit.name),
                                  QStringLiteral("Qt's own option."),
                                  toolkit.hasValue ? QStringLiteral("value") : QString());
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        options.append(option);
    }
    return options;
}

} // namespace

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
    addOptions({m_helpOption, m_versionOption});
    // Qt's options are single-dash words ("-style"), not bundled letters ("-s -t -y -l -e").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    addOptions(parserOptionsOfTheToolkit());
}

void OptionParser::addOptions(const QList<QCommandLineOption> &options)
{
    for (const QCommandLineOption &option : options) {
        if (!option.valueName().isEmpty()) {
            for (const QString &name : option.names())
                m_optionsWithValue.insert(name);
        }
    }
    parser.addOptions(options);
}

bool OptionParser::platformChosen() const
{
    return parser.isSet(m_platformOption) || parser.isSet(QStringLiteral("display"));
}

std::optional<int> OptionParser::parse(int argc, char **argv)
{
    takeProgramName(argc > 0 ? argv[0] : "");
    QStringList arguments;
    m_arguments.clear();
    for (int i = 0; i < argc; ++i) {
        m_arguments.append(QByteArray(argv[i]));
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

// Walks the arguments as QCommandLineParser does: "--" ends the options, "-" is an argument, an
// option that takes a value takes the rest after "=" or else the next argument, whatever it is.
QByteArrayList OptionParser::toolkitArguments() const
{
    QByteArrayList toolkit;
    if (m_arguments.isEmpty())
        return toolkit;
    toolkit.append(m_arguments.constFirst());
    for (qsizetype i = 1; i < m_arguments.size(); ++i) {
        const QByteArray &argument = m_arguments.at(i);
        if (argument == "--")
            break;
        if (!argument.startsWith('-') || argument == "-")
            continue;
        const QByteArray option = argument.mid(argument.startsWith("--") ? 2 : 1);
        const qsizetype assignment = option.indexOf('=');
        const QByteArray name = assignment < 0 ? option : option.left(assignment);
        const bool takesValue = m_optionsWithValue.contains(QString::fromLatin1(name));
        std::optional<QByteArray> value;
        if (assignment >= 0)
            value = option.mid(assignment + 1);
        else if (takesValue && i + 1 < m_arguments.size())
            value = m_arguments.at(++i);
        const ToolkitOption *qtOption = findToolkitOption(name);
        if (!qtOption)
            continue;
        toolkit.append('-' + name);
        if (qtOption->hasValue && value)
            toolkit.append(*value);
    }
    return toolkit;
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
