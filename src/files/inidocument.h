#pragma once

#include "linedocument.h"

#include <QByteArrayList>

#include <cstring>
#include <functional>
#include <optional>

// An INI file of sections and key=value entries, changed in place: every byte that a change does
// not touch stays as it was, and the first of two sections or keys of the same name is the one
// that counts. What a line is, and which names match, are the rules of each kind of file.
namespace quelvar::files {

struct IniLine
{
    enum Kind { Other, Section, Entry };
    Kind kind = Other;
    QByteArrayView name;      // the section's name or the entry's key, as the line spells it
    qsizetype valueStart = 0; // an entry's value: from here to the end of the line
};

// A line by the rules every kind of INI file here shares: a section header when its first
// non-blank character is "[" (the name runs to the first "]", or to the end, less the blanks
// around it); a comment when it starts, after blanks, with one of commentStarts; else an entry,
// split at its first "=", when the key before it is not empty; anything else is Other. An entry's
// value starts right after its "=".
IniLine parseIniLine(QByteArrayView text, QByteArrayView commentStarts);

// Where c first stands in text, or -1: QByteArrayView::indexOf() without its general search, for
// the passes over every line of a long file.
inline qsizetype indexOfByte(QByteArrayView text, char c)
{
    if (text.isEmpty())
        return -1;
    const void *found = std::memchr(text.data(), c, size_t(text.size()));
    return found ? static_cast<const char *>(found) - text.data() : -1;
}

class IniRules
{
public:
    virtual ~IniRules() = default;
    virtual IniLine parse(QByteArrayView text) const = 0;
    // Names that match give the same key. Names are taken as IniLine gives them, or as a caller
    // gives them to find or write.
    virtual QByteArray sectionKey(QByteArrayView name) const = 0;
    virtual QByteArray entryKey(QByteArrayView name) const = 0;

    // Whether a name as IniLine gives it matches the one a test was made for: their keys are the
    // same. Made once for a search of many lines; rules that can tell it without making a key for
    // each line give a cheaper test of the same answer.
    using NameTest = std::function<bool(QByteArrayView name)>;
    virtual NameTest sectionTest(QByteArrayView name) const;
    virtual NameTest entryTest(QByteArrayView name) const;

    // Byte strings one of which every line holds that parse() reads as a section header, and
    // the same for an entry whose key entryTest(name) matches: a search of a long file looks
    // only at the lines that hold one (linesholding.h). Nothing: any line may be one.
    virtual std::optional<QByteArrayList> headerClues() const { return std::nullopt; }
    virtual std::optional<QByteArrayList> entryClues(QByteArrayView name) const
    {
        Q_UNUSED(name);
        return std::nullopt;
    }
};

class IniDocument
{
public:
    IniDocument(LineDocument lines, const IniRules &rules)
        : m_lines(std::move(lines))
        , m_rules(&rules)
    {}

    // The text of the key's first entry in the section, from its value's start to the line end.
    std::optional<QByteArrayView> value(QByteArrayView section, QByteArrayView key) const;

    // Each name once, in the spelling it has first, in file order.
    QByteArrayList sectionNames() const;
    std::optional<QByteArrayList> keyNames(QByteArrayView section) const; // nothing: no section

    // Replaces the value of the key's first entry in place, or adds the line key=value after the
    // last entry of the section (blank lines and comments at its end lead into the next one), or
    // the section at the end. key and value are written as they stand.
    void setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value);

    // Each gives whether there was anything to remove: every entry of key in the section, every
    // section of that name with all its lines.
    bool removeKey(QByteArrayView section, QByteArrayView key);
    bool removeSection(QByteArrayView section);

    QByteArray toBytes() const { return m_lines.toBytes(); }
    const LineDocument &lines() const { return m_lines; }
    LineDocument &lines() { return m_lines; }

private:
    using Line = LineDocument::Line;
    struct Span // a section: its header, and where the next header starts or the file ends
    {
        Line header;
        qsizetype end;
    };

    IniLine parse(const Line &line) const { return m_rules->parse(m_lines.text(line)); }
    // The first `most` sections of that name, in file order (every one when most is negative).
    QList<Span> sectionsNamed(QByteArrayView section, qsizetype most) const;
    // Calls entry(line, parsed) for each entry of the first section of that name, first to last,
    // while it gives true; entries whose lines hold none of clues (IniRules::entryClues()) may be
    // passed over. Gives the section's span, nothing when there is no such section; its end is
    // -1 when entry stopped the walk.
    template<typename Entry>
    std::optional<Span> forEachEntryOf(QByteArrayView section,
                                       const std::optional<QByteArrayList> &clues,
                                       Entry entry) const;

    LineDocument m_lines;
    const IniRules *m_rules;
};

} // namespace quelvar::files
