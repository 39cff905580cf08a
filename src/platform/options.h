#pragma once

#include "output.h"

#include <QByteArrayList>
#include <QCommandLineParser>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The command line of a Quelvar program, read before any application object exists: --help,
// --version and a wrong option then need no display, and print what they print at once. Its
// messages follow the habits of the command line: an error is one line that starts with the
// program's name, and a wrong command line adds only where the help is. Qt's own options
// (-style Fusion, -platform=wayland, --reverse, ...) are accepted as every Qt program accepts
// them and handed to the application object in the one form Qt reads (toolkitArguments).
namespace quelvar::platform {

class OptionParser
{
public:
    // versionLine is what --version prints, "Quelvar 1.0.0". synopsis gives the forms of the
    // command line the program accepts, without its name, one usage line each
    // ("--delete CAPTION"): Qt's own usage line would only say "[options]".
    OptionParser(const QString &description,
                 const QString &versionLine,
                 const QStringList &synopsis);

    // The program's own options; read them through parser.
    void addOptions(const QList<QCommandLineOption> &options);
    QCommandLineParser parser;

    // Reads argv. Gives the exit status when the program is done already: 0 after --help (usage
    // on standard output) or --version, 1 when that output could not be written, 2 after a wrong
    // option (see usageError). Nothing when the program goes on.
    std::optional<int> parse(int argc, char **argv);

    // Whether the command line named where windows go: -platform chose one of Qt's platform
    // plugins (a display of its own), or -display an X display.
    bool platformChosen() const;

    // What the application object is to be made with, after parse: argv[0], then Qt's options in
    // their order, each as "-name" and its value in an argument of its own, the one form Qt reads
    // ("--platform=offscreen" gives "-platform" "offscreen"). Nothing else: an argument of the
    // program's that looks like one of Qt's ("--add -reverse ...") is no option of Qt's.
    QByteArrayList toolkitArguments() const;

    // For a mistake in the command line that only the program sees (a missing argument, options
    // that exclude each other): the message as one error line, then where the help is, on
    // standard error; gives 2, the status to exit with.
    int usageError(const QString &message) const;

private:
    QString usage() const;

    QString m_versionLine;
    QStringList m_synopsis;
    QCommandLineOption m_helpOption;
    QCommandLineOption m_versionOption;
    QCommandLineOption m_platformOption;
    QSet<QString> m_optionsWithValue;
    QByteArrayList m_arguments;
};

} // namespace quelvar::platform
