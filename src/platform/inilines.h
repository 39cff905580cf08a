#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Private to the settings layer: which lines of a settings file QSettings would not write back.
// QSettings rewrites a file whole from what it parsed, so a line it reads past (a comment, a line
// without "="), a line it folds into the one before, a setting given twice or a last line cut
// short would be gone or changed after the next save.
namespace quelvar::platform {

struct UnkeptLine
{
    enum Reason {
        CutOff,               // the file ends inside a quote or after a backslash, or before "="
        NotASetting,          // no "=", not a section name, not a comment
        Comment,              // a line starting with ";"
        TrailingComment,      // a ";" outside quotes after a setting: the rest of the line
        UnclosedSectionName,  // "[" without "]"
        TextAfterSectionName, // "[Section] more"
        RunsOnInQuotes,       // a quote left open takes the next lines into the value
        RunsOnAfterBackslash, // a backslash before the line end takes the next line along
        GivenAgain,           // the same key later in the same section: this value is dropped
    };
    Reason reason;
    int number;   // from 1
    QString text; // the line as written, without its line end
};

struct IniLines
{
    std::optional<UnkeptLine> firstUnkept; // the one nearest the top of the file
    qsizetype settings = 0;                // the lines that QSettings reads as a key and value
};

// Splits `contents` into lines the way QSettings' INI reader does.
IniLines scanIniLines(QByteArrayView contents);

// The reason as it reads in an error message.
QString describe(UnkeptLine::Reason reason);

} // namespace quelvar::platform
