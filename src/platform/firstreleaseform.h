#pragma once

#include "linedocument.h"

#include <QString>

#include <optional>

// The settings file as the first release wrote it, through QSettings: keys percent-escaped twice
// (by the store for "%", "/" and "\", then by Qt for everything but letters, digits, "_", "-" and
// "."), values with backslash escapes, quoted when they hold ";", "," or "=" or start or end with
// a blank, and a leading "@" doubled. Such a file reads the same programs as it did then; its
// first change rewrites it in the settings store's own form (settingsrules.h).
namespace quelvar::platform {

// A line exactly as QSettings writes it, with what it stands for.
struct FirstReleaseLine
{
    enum Kind { Blank, Section, Entry, SubgroupEntry }; // Qt read a "\" in a key as a subgroup
    Kind kind = Blank;
    QString name; // a section's name, an entry's key
    QString value;
};

// Nothing when QSettings would not have written the line so.
std::optional<FirstReleaseLine> parseFirstReleaseLine(QByteArrayView text);

// Tells, line by line, whether a file is in the first release's form: every line one that
// QSettings writes, and one at least that reads otherwise in the store's own form (a file that
// reads the same either way is taken in the store's own form).
class FirstReleaseFormCheck
{
public:
    void look(QByteArrayView line);
    bool holds() const { return m_possible && m_differs; }
    bool stillPossible() const { return m_possible; }

private:
    bool m_possible = true;
    bool m_differs = false;
};

bool isInFirstReleaseForm(const LineDocument &lines);

// Rewrites every line of a file in the first release's form in the store's own form; a setting
// whose value holds a line break, which the store's form cannot hold, keeps its line as it was.
void convertFromFirstReleaseForm(LineDocument &lines);

// A file of the store's own form whose every line QSettings could have written (one with a key
// "50%2525", say) would read in the first release's form: a comment at its top, which QSettings
// never writes, and which says how to read the file, keeps it in its own.
void keepInOwnForm(LineDocument &lines);

} // namespace quelvar::platform
