/*
 * Finds and edits sections and entries directly on the lines of a LineDocument. Nothing is indexed
 * or cached: each lookup parses the lines again through the rules, so an edit leaves no stale
 * state in the document. Line numbers, spans and views taken before an edit do not survive it,
 * however, which is why the removals work from the end of the file backwards. Reads and single-key
 * changes use the first section of a name, whereas removeSection() takes all of them.
 */
#include "inidocument.h"

#include <QSet>

namespace quelvar::platform {

namespace {

// Each name once (the first spelling), in file order; empty names could not be listed.
QByteArrayList distinctNames(const QList<QByteArrayView> &names,
                             QByteArray (IniRules::*key)(QByteArrayView) const,
                             const IniRules &rules)
{
    QByteArrayList distinct;
    QSet<QByteArray> seen;
    for (const QByteArrayView name : names) {
        // The key function decides what counts as the same name, while the list keeps the spelling
        // found in the file. The names are copied, so the result does not depend on the document's
        // later changes.
        if (!name.isEmpty() && !seen.contains((rules.*key)(name))) {
            seen.insert((rules.*key)(name));
            distinct.append(name.toByteArray());
        }
    }
    return distinct;
}

} // namespace

IniLine parseIniLine(QByteArrayView text, QByteArrayView commentStarts)
{
    const QByteArrayView trimmed = text.trimmed();
    if (trimmed.startsWith('[')) {
        const qsizetype close = trimmed.indexOf(']');
        // Without a "]" the name runs to the end: "[abc]" and "[abc" both give "abc", and a lone
        // "[" gives an empty name.
        const QByteArrayView inside = trimmed.sliced(1, (close < 0 ? trimmed.size() : close) - 1);
        return {IniLine::Section, inside.trimmed(), 0};
    }
    if (!trimmed.isEmpty() && commentStarts.contains(trimmed.front()))
        return {};
    // Searches the untrimmed line, so that valueStart counts from the line's real start: "  a = b"
    // gives the key "a" and valueStart 5, with the blank after "=" belonging to the value.
    const qsizetype equals = text.indexOf('=');
    if (equals < 0)
        return {};
    const QByteArrayView key = text.first(equals).trimmed();
    if (key.isEmpty())
        return {};
    return {IniLine::Entry, key, equals + 1};
}

QList<IniDocument::Span> IniDocument::sectionsNamed(QByteArrayView section) const
{
    // An end of -1 marks a section still open. For the lines [a], x=1, [b], [a], y=2 the spans of
    // "a" are [0, 2) and [3, 5).
    const QByteArray wanted = m_rules->sectionKey(section);
    QList<Span> spans;
    for (qsizetype i = 0; i < m_lines.lineCount(); ++i) {
        const IniLine parsed = parse(i);
        if (parsed.kind != IniLine::Section)
            continue;
        // Any header closes the open span, whatever its name, so this must come before a new span
        // is added.
        if (!spans.isEmpty() && spans.last().end < 0)
            spans.last().end = i;
        if (m_rules->sectionKey(parsed.name) == wanted)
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
    // The line numbers come out in ascending order, which value(), setValue() and removeKey() rely
    // on. Section.end must be a real line number, as sectionsNamed() leaves it.
    const QByteArray wanted = m_rules->entryKey(key);
    QList<qsizetype> found;
    for (qsizetype i = section.header + 1; i < section.end; ++i) {
        const IniLine parsed = parse(i);
        if (parsed.kind == IniLine::Entry && m_rules->entryKey(parsed.name) == wanted)
            found.append(i);
    }
    return found;
}

std::optional<QByteArrayView> IniDocument::value(QByteArrayView section, QByteArrayView key) const
{
    const auto span = firstSectionNamed(section);
    if (!span)
        return std::nullopt;
    // A key that stands only in a later section of the same name is not found.
    const QList<qsizetype> entries = entriesOf(*span, key);
    if (entries.isEmpty())
        return std::nullopt;
    // The result is a view of the line, blanks after "=" included, not a copy; take what you need
    // before changing the document.
    return m_lines.line(entries.first()).sliced(parse(entries.first()).valueStart);
}

QByteArrayList IniDocument::sectionNames() const
{
    QList<QByteArrayView> names;
    for (qsizetype i = 0; i < m_lines.lineCount(); ++i) {
        const IniLine parsed = parse(i);
        if (parsed.kind == IniLine::Section)
            names.append(parsed.name);
    }
    return distinctNames(names, &IniRules::sectionKey, *m_rules);
}

std::optional<QByteArrayList> IniDocument::keyNames(QByteArrayView section) const
{
    const auto span = firstSectionNamed(section);
    // A section without entries gives an empty list instead.
    if (!span)
        return std::nullopt;
    QList<QByteArrayView> names;
    for (qsizetype i = span->header + 1; i < span->end; ++i) {
        const IniLine parsed = parse(i);
        if (parsed.kind == IniLine::Entry)
            names.append(parsed.name);
    }
    return distinctNames(names, &IniRules::entryKey, *m_rules);
}

void IniDocument::setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    const QByteArray entry = key.toByteArray().append('=').append(value);
    const auto span = firstSectionNamed(section);
    if (!span) {
        m_lines.appendLine('[' + section.toByteArray() + ']');
        m_lines.appendLine(entry);
        return;
    }
    const QList<qsizetype> entries = entriesOf(*span, key);
    // Only the value changes; the key's spelling and the blanks before "=" stay. With valueStart
    // right after "=", "Key = old" set to "new" becomes "Key =new". Later entries of the same key
    // are not touched.
    if (!entries.isEmpty()) {
        const QByteArrayView text = m_lines.line(entries.first());
        m_lines.replaceLine(
            entries.first(),
            text.first(parse(entries.first()).valueStart).toByteArray().append(value));
        return;
    }
    // After the section's last entry: blank lines and comments that end a section lead into the
    // next one and stay with it.
    qsizetype position = span->end;
    while (position > span->header + 1 && parse(position - 1).kind != IniLine::Entry)
        --position;
    m_lines.insertLine(position, entry);
}

bool IniDocument::removeKey(QByteArrayView section, QByteArrayView key)
{
    const auto span = firstSectionNamed(section);
    if (!span)
        return false;
    const QList<qsizetype> entries = entriesOf(*span, key);
    // Last entry first, so that the line numbers still to be used stay valid.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        m_lines.removeLines(*it);
    return !entries.isEmpty();
}

bool IniDocument::removeSection(QByteArrayView section)
{
    const QList<Span> spans = sectionsNamed(section);
    // Backwards for the same reason as in removeKey(). A span reaches to the next header, so
    // comments and blank lines just above that header go too.
    for (auto it = spans.crbegin(); it != spans.crend(); ++it)
        m_lines.removeLines(it->header, it->end - it->header);
    return !spans.isEmpty();
}

} // namespace quelvar::platform
