#pragma once

#include <QCommandLineParser>
#include <QString>

#include <optional>

// The command line of a Quelvar program, read before any application object exists: --help,
// --version and a wrong option then need no display, and print what they print at once. Qt's own
// options (-style Fusion, -platform wayland, -reverse, ...) are accepted as every Qt program
// accepts them, and left in argv for the application object, which acts on them.
namespace quelvar::platform {

class OptionParser
{
public:
    // versionLine is what --version prints, "Quelvar 1.0.0".
    OptionParser(const QString &description, const QString &versionLine);

    QCommandLineParser parser;

    // Reads argv. Gives the exit status when the program is done already: 0 after --help (usage
    // on standard output) or --version, 2 after a wrong option (the error and the usage on
    // standard error). Nothing when the program goes on.
    std::optional<int> parse(int argc, char **argv);

    // Whether -platform chose one of Qt's platform plugins (a display of its own).
    bool platformChosen() const;

    // For a mistake that only the program sees (a missing argument, options that exclude each
    // other): the message and the usage on standard error; gives 2, the status to exit with.
    int usageError(const QString &message) const;

private:
    QString usage() const;

    QString m_programName;
    QString m_versionLine;
    QCommandLineOption m_helpOption;
    QCommandLineOption m_versionOption;
    QCommandLineOption m_platformOption;
};

// Writes text and a line end to standard output, or to standard error, at once.
void printLine(const QString &text);
void printErrorLine(const QString &text);

} // namespace quelvar::platform
