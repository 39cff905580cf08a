#pragma once

#include "scopedvariable.h"

#include <QString>
#include <QStringList>

#include <optional>

// One table of command lines, for everything that decides what a command line starts: the check
// before a save (the add-program dialog's OK, quelvar --add) and the start of a menu line. Each
// row says what the check answers and what a start runs, in a world of programs made for it.
namespace quelvar::test {

struct CommandLineCase
{
    const char *name;
    // "{home}" stands for the home folder, the current folder of the add-in and of the test.
    QString line;
    // What the check answers; nothing when the entry may be saved. "{home}" and "{line}" (the
    // whole line) are filled in.
    std::optional<QString> checkSays;
    // The file a start runs (relative to the home folder, "{bin}/..." on PATH), and its
    // arguments; empty when nothing runs.
    QString runs;
    QStringList arguments;
    // The error a start raises when nothing runs.
    int startError = 0;

    QString typed() const;
    std::optional<QString> expectedCheck() const;
    QString expectedProgram() const;
};

// The table; its lines name the files of CommandLineWorld.
const QList<CommandLineCase> &commandLineCases();

void PrintTo(const CommandLineCase &c, std::ostream *out);
std::string caseName(const CommandLineCase &c);

// The programs, files and folders the table's lines name, in the home folder and in a folder put
// first on PATH, with the home folder current, for as long as this lives. ok() tells whether all
// of it could be made.
class CommandLineWorld
{
public:
    CommandLineWorld();
    ~CommandLineWorld();
    CommandLineWorld(const CommandLineWorld &) = delete;
    CommandLineWorld &operator=(const CommandLineWorld &) = delete;

    bool ok() const { return m_ok; }
    static QString binFolder();

private:
    QString m_previousFolder;
    ScopedVariable m_path;
    bool m_ok = false;
};

} // namespace quelvar::test
