#pragma once

#include <QByteArrayView>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

// The command line of a Quelvar program, read before any application object exists: --help,
// --version and a wrong option then need no display, and print what they print at once. Its
// messages follow the habits of the command line: an error is one line that starts with the
// program's name, and a wrong command line adds only where the help is. Qt's own options
// (-style Fusion, -platform wayland, -reverse, ...) are accepted as every Qt program accepts
// them, and left in argv for the application object, which acts on them.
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

    QCommandLineParser parser;

    // Reads argv. Gives the exit status when the program is done already: 0 after --help (usage
    // on standard output) or --version, 1 when that output could not be written, 2 after a wrong
    // option (see usageError). Nothing when the program goes on.
    std::optional<int> parse(int argc, char **argv);

    // Whether -platform chose one of Qt's platform plugins (a display of its own).
    bool platformChosen() const;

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
};

// The name the program was started by (the file name of argv[0]), once OptionParser::parse has
// read it; errors start with it.
QString programName();
// Takes the name from argv[0] as parse does, for code with a copy of this layer of its own that
// reports errors of a command line another copy read (a plugin of the program).
void takeProgramName(const char *argument0);

// Standard output, through the C library's buffer, every write checked. The first write that
// fails is told on standard error ("quelvar: write error: No space left on device"); it and every
// later write then give false, and the program is to exit with status 1 (writeErrorStatus), so
// that output lost to a full disk never passes for written.
[[nodiscard]] bool writeOut(QByteArrayView bytes);
// Writes out what the buffer holds.
[[nodiscard]] bool flushOut();
constexpr int writeErrorStatus = 1;

// Writes text and a line end to standard output at once; false as writeOut.
[[nodiscard]] bool printLine(const QString &text);

// Writes text and a line end to standard error at once.
void printErrorLine(const QString &text);

// An error of the program as one line on standard error: "quelvar: text".
void printError(const QString &text);

} // namespace quelvar::platform
