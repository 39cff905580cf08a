#include "inidocument.h"

#include <QSet>
#include <QStringDecoder>

namespace quelvar::platform {

namespace {

enum class LineKind { Other, Section, Entry };

struct ParsedLine
{
    LineKind kind = LineKind::Other;
    QByteArrayView name;      // the section's name or the entry's key, trimmed
    qsizetype valueStart = 0; // entry: where the value begins (after "=" and the blanks after it)
};

// The blanks that QByteArray::trimmed() takes away; a line holds no LF.
bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

ParsedLine parseLine(QByteArrayView text)
{
    const QByteArrayView trimmed = text.trimmed();
    if (trimmed.startsWith('[')) {
        const qsizetype close = trimmed.indexOf(']');
        return {LineKind::Section,
                trimmed.sliced(1, (close < 0 ? trimmed.size() : close) - 1).trimmed(),
                0};
    }
    if (trimmed.startsWith(';'))
        return {};
    const qsizetype equals = text.indexOf('=');
    if (equals < 0)
        return {};
    const QByteArrayView key = text.first(equals).trimmed();
    if (key.isEmpty())
        return {};
    qsizetype valueStart = equals + 1;
    while (valueStart < text.size() && isBlank(text.at(valueStart)))
        ++valueStart;
    return {LineKind::Entry, key, valueStart};
}

// A name reduced so that names that match compare equal. Valid text is case-folded; bytes that
// are no valid text fold their ASCII letters only, so that no two different invalid names meet in
// a replacement character. The first byte keeps the two kinds apart.
QByteArray foldedName(QByteArrayView name)
{
    QStringDecoder decoder(QStringDecoder::System, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(name.trimmed());
    if (!decoder.hasError())
        return 'T' + text.toCaseFolded().toUtf8();
    return 'B' + name.trimmed().toByteArray().toLower();
}

QByteArrayView unquoted(QByteArrayView value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

// Each name once (the first spelling), in file order; empty names could not be listed.
QByteArrayList distinctNames(const QList<QByteArrayView> &names)
{
    QByteArrayList distinct;
    QSet<QByteArray> seen;
    for (const QByteArrayView name : names) {
        if (!name.isEmpty() && !seen.contains(foldedName(name))) {
            seen.insert(foldedName(name));
            distinct.append(name.toByteArray());
        }
    }
    return distinct;
}

} // namespace

QList<IniDocument::Span> IniDocument::sectionsNamed(QByteArrayView section) const
{
    const QByteArray folded = foldedName(section);
    QList<Span> spans;
    for (qsizetype i = 0; i < m_lines.lineCount(); ++i) {
        const ParsedLine parsed = parseLine(m_lines.line(i));
        if (parsed.kind != LineKind::Section)
            continue;
        if (!spans.isEmpty() && spans.last().end < 0)
            spans.last().end = i;
        if (foldedName(parsed.name) == folded)
            spans.append({i, -1});
    }
    if (!spans.isEmpty() && spans.last().end < 0)
        spans.last().end = m_lines.lineCount();
    return spans;
}

std::optional<IniDocument::Span> IniDocument::firstSectionNamed(QByteArrayView section) const
{
    const QList<Span> spans = sectionsNamed(section);
    if (spans.isEmpty())
        return std::nullopt;
    return spans.first();
}

QList<qsizetype> IniDocument::entriesOf(Span section, QByteArrayView key) const
{
    const QByteArray folded = foldedName(key);
    QList<qsizetype> found;
    for (qsizetype i = section.header + 1; i < section.end; ++i) {
        const ParsedLine parsed = parseLine(m_lines.line(i));
        if (parsed.kind == LineKind::Entry && foldedName(parsed.name) == folded)
            found.append(i);
    }
    return found;
}

std::optional<QByteArray> IniDocument::value(QByteArrayView section, QByteArrayView key) const
{
    const auto span = firstSectionNamed(section);
    if (!span)
        return std::nullopt;
    const QList<qsizetype> entries = entriesOf(*span, key);
    if (entries.isEmpty())
        return std::nullopt;
    const QByteArrayView text = m_lines.line(entries.first());
    return unquoted(text.sliced(parseLine(text).valueStart).trimmed()).toByteArray();
}

QByteArrayList IniDocument::sectionNames() const
{
    QList<QByteArrayView> names;
    for (qsizetype i = 0; i < m_lines.lineCount(); ++i) {
        const ParsedLine parsed = parseLine(m_lines.line(i));
        if (parsed.kind == LineKind::Section)
            names.append(parsed.name);
    }
    return distinctNames(names);
}

std::optional<QByteArrayList> IniDocument::keyNames(QByteArrayView section) const
{
    const auto span = firstSectionNamed(section);
    if (!span)
        return std::nullopt;
    QList<QByteArrayView> names;
    for (qsizetype i = span->header + 1; i < span->end; ++i) {
        const ParsedLine parsed = parseLine(m_lines.line(i));
        if (parsed.kind == LineKind::Entry)
            names.append(parsed.name);
    }
    return distinctNames(names);
}

void IniDocument::setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    section = section.trimmed();
    key = key.trimmed();
    const QByteArray entry = key.toByteArray().append('=').append(value);
    const auto span = firstSectionNamed(section);
    if (!span) {
        m_lines.appendLine('[' + section.toByteArray() + ']');
        m_lines.appendLine(entry);
        return;
    }
    const QList<qsizetype> entries = entriesOf(*span, key);
    if (!entries.isEmpty()) {
        const QByteArrayView text = m_lines.line(entries.first());
        m_lines.replaceLine(entries.first(),
                            text.first(parseLine(text).valueStart).toByteArray().append(value));
        return;
    }
    // After the section's last entry: blank lines and comments that end a section lead into the
    // next one and stay with it.
    qsizetype position = span->end;
    while (position > span->header + 1
           && parseLine(m_lines.line(position - 1)).kind != LineKind::Entry)
        --position;
    m_lines.insertLine(position, entry);
}

bool IniDocument::removeKey(QByteArrayView section, QByteArrayView key)
{
    const auto span = firstSectionNamed(section);
    if (!span)
        return false;
    const QList<qsizetype> entries = entriesOf(*span, key);
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        m_lines.removeLines(*it);
    return !entries.isEmpty();
}

bool IniDocument::removeSection(QByteArrayView section)
{
    const QList<Span> spans = sectionsNamed(section);
    for (auto it = spans.crbegin(); it != spans.crend(); ++it)
        m_lines.removeLines(it->header, it->end - it->header);
    return !spans.isEmpty();
}

} // namespace quelvar::platform
