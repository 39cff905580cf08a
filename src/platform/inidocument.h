#pragma once

#include "linedocument.h"

#include <QByteArrayList>

#include <optional>

// An INI file as the profile functions read and write it (profile.h gives the rules): sections
// and keys match without regard to case, the first of two of the same name counts, and every byte
// that a change does not touch stays as it was. Names are taken less the blanks around them.
namespace quelvar::platform {

class IniDocument
{
public:
    IniDocument() = default;
    explicit IniDocument(QByteArrayView bytes)
        : m_lines(bytes)
    {}

    // The value of key in section, less the blanks around it and one pair of matching quotes.
    std::optional<QByteArray> value(QByteArrayView section, QByteArrayView key) const;

    // Each name once, in the spelling it has first, in file order.
    QByteArrayList sectionNames() const;
    std::optional<QByteArrayList> keyNames(QByteArrayView section) const; // nothing: no section

    // Replaces the value of the key's first entry in place, or adds an entry after the last entry
    // of the section, or the section at the end. value is written as it stands.
    void setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value);

    // Each gives whether there was anything to remove: every entry of key in the section, every
    // section of that name with all its lines.
    bool removeKey(QByteArrayView section, QByteArrayView key);
    bool removeSection(QByteArrayView section);

    QByteArray toBytes() const { return m_lines.toBytes(); }

private:
    struct Span // a section: its header and the lines up to the next header, [header, end)
    {
        qsizetype header;
        qsizetype end;
    };

    QList<Span> sectionsNamed(QByteArrayView section) const;
    std::optional<Span> firstSectionNamed(QByteArrayView section) const;
    QList<qsizetype> entriesOf(Span section, QByteArrayView key) const;

    LineDocument m_lines;
};

} // namespace quelvar::platform
