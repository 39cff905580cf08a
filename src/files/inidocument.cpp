/*
 * Finds and edits sections and entries by walking the lines of a LineDocument, while IniRules says
 * what a line is and which names match. Reading, setting or removing a key goes through
 * forEachEntryOf(), which stays in the first section of the name; removeSection() takes every such
 * section from sectionsNamed(). Both give byte places, which an edit makes stale from its own
 * place on, so several removals run from the back.
 */
#include "inidocument.h"

#include "linesholding.h"

#include <QSet>

namespace quelvar::files {

namespace {

// Each name once (the first spelling), in file order; empty names could not be listed.
QByteArrayList distinctNames(const QList<QByteArrayView> &names,
                             QByteArray (IniRules::*key)(QByteArrayView) const,
                             const IniRules &rules)
{
    QByteArrayList distinct;
    QSet<QByteArray> seen;
    for (const QByteArrayView name : names) {
        // Compared by key but kept as spelled: where the rules fold case, "Main" and then "main"
        // give just "Main".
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
        // Without a "]" the trimmed size stands in for its place: "[abc" gives 4, so the 3 bytes
        // after the bracket, "abc", are the name.
        const QByteArrayView inside = trimmed.sliced(1, (close < 0 ? trimmed.size() : close) - 1);
        return {IniLine::Section, inside.trimmed(), 0};
    }
    if (!trimmed.isEmpty() && indexOfByte(commentStarts, trimmed.front()) >= 0)
        return {};
    // Searched in the untrimmed text, so that valueStart counts from the line's own start: " key =
    // v" has its "=" at 5, and the value from 6 on keeps its leading blank.
    const qsizetype equals = indexOfByte(text, '=');
    if (equals < 0)
        return {};
    const QByteArrayView key = text.first(equals).trimmed();
    if (key.isEmpty())
        return {};
    return {IniLine::Entry, key, equals + 1};
}

IniRules::NameTest IniRules::sectionTest(QByteArrayView name) const
{
    // The wanted name's key is made once and owned by the test, which also holds this and so must
    // not outlive the rules.
    return [this, wanted = sectionKey(name)](QByteArrayView line) {
        return sectionKey(line) == wanted;
    };
}

IniRules::NameTest IniRules::entryTest(QByteArrayView name) const
{
    return [this, wanted = entryKey(name)](QByteArrayView line) {
        return entryKey(line) == wanted;
    };
}

QList<IniDocument::Span> IniDocument::sectionsNamed(QByteArrayView section, qsizetype most) const
{
    const IniRules::NameTest named = m_rules->sectionTest(section);
    QList<Span> spans;
    LinesHolding lines(m_lines, m_lines.textStart(), m_rules->headerClues());
    while (const std::optional<Line> line = lines.next()) {
        const IniLine parsed = parse(*line);
        if (parsed.kind != IniLine::Section)
            continue;
        // A header closes the span still open (end -1), whatever its own name is. The count is
        // checked only then, so that every span returned has its end.
        if (!spans.isEmpty() && spans.last().end < 0) {
            spans.last().end = line->start;
            if (spans.size() == most)
                return spans;
        }
        if (named(parsed.name))
            spans.append({*line, -1});
    }
    if (!spans.isEmpty() && spans.last().end < 0)
        spans.last().end = m_lines.endPosition();
    return spans;
}

template<typename Entry>
std::optional<IniDocument::Span> IniDocument::forEachEntryOf(
    QByteArrayView section, const std::optional<QByteArrayList> &clues, Entry entry) const
{
    // One pass: the lines before the section are looked at to find its header, and its own
    // lines once each, up to the next header; of both only those that can matter, when the
    // rules tell which.
    const IniRules::NameTest named = m_rules->sectionTest(section);
    const std::optional<QByteArrayList> headerClues = m_rules->headerClues();
    std::optional<Line> header;
    LinesHolding before(m_lines, m_lines.textStart(), headerClues);
    while (!header) {
        const std::optional<Line> line = before.next();
        if (!line)
            return std::nullopt;
        const IniLine parsed = parse(*line);
        if (parsed.kind == IniLine::Section && named(parsed.name))
            header = *line;
    }
    std::optional<QByteArrayList> inside;
    // The next header must be found too, or the walk would run on into the entries of the section
    // after it. When either list is unknown, every line is looked at.
    if (headerClues && clues)
        inside = *headerClues + *clues;
    LinesHolding lines(m_lines, header->end, inside);
    while (const std::optional<Line> line = lines.next()) {
        const IniLine parsed = parse(*line);
        if (parsed.kind == IniLine::Section)
            return Span{*header, line->start};
        if (parsed.kind == IniLine::Entry && !entry(*line, parsed))
            return Span{*header, -1};
    }
    return Span{*header, m_lines.endPosition()};
}

std::optional<QByteArrayView> IniDocument::value(QByteArrayView section, QByteArrayView key) const
{
    const IniRules::NameTest isKey = m_rules->entryTest(key);
    std::optional<QByteArrayView> found;
    forEachEntryOf(section, m_rules->entryClues(key), [&](const Line &line, const IniLine &parsed) {
        if (isKey(parsed.name))
            found = m_lines.text(line).sliced(parsed.valueStart);
        // Tests whether an entry was found, not what it holds: "key=" gives an empty value and
        // stops the walk too.
        return !found;
    });
    return found;
}

QByteArrayList IniDocument::sectionNames() const
{
    QList<QByteArrayView> names;
    LinesHolding lines(m_lines, m_lines.textStart(), m_rules->headerClues());
    while (const std::optional<Line> line = lines.next()) {
        const IniLine parsed = parse(*line);
        if (parsed.kind == IniLine::Section)
            names.append(parsed.name);
    }
    return distinctNames(names, &IniRules::sectionKey, *m_rules);
}

std::optional<QByteArrayList> IniDocument::keyNames(QByteArrayView section) const
{
    QList<QByteArrayView> names;
    const bool found
        = forEachEntryOf(section, std::nullopt, [&](const Line &, const IniLine &parsed) {
              names.append(parsed.name);
              return true;
          }).has_value();
    if (!found)
        return std::nullopt;
    return distinctNames(names, &IniRules::entryKey, *m_rules);
}

void IniDocument::setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    // Copied before any change, since key and value may be views of this document's bytes, which
    // appending the header would leave stale.
    const QByteArray entry = key.toByteArray().append('=').append(value);
    const IniRules::NameTest isKey = m_rules->entryTest(key);
    std::optional<std::pair<Line, qsizetype>> found; // the entry and where its value starts
    const auto span = forEachEntryOf(
        section, m_rules->entryClues(key), [&](const Line &line, const IniLine &parsed) {
            if (isKey(parsed.name))
                found.emplace(line, parsed.valueStart);
            return !found;
        });
    if (!span) {
        m_lines.appendLine('[' + section.toByteArray() + ']');
        m_lines.appendLine(entry);
        return;
    }
    // A match stopped the walk, so span->end is -1 here; returning keeps it from being used as a
    // place below.
    if (found) {
        m_lines.replaceText(found->first, found->second, value);
        return;
    }
    // After the section's last entry: blank lines and comments that end a section lead into the
    // next one and stay with it.
    qsizetype afterLastEntry = span->header.end;
    // In "[a]\nx=1\n\n[b]\n" the walk back starts at 9, passes the blank line at 8 and stops at
    // x=1, so the new entry goes in at 8. A section without entries gets it right below its
    // header.
    for (auto line = m_lines.lineBefore(span->end); line && line->start >= span->header.end;
         line = m_lines.lineBefore(line->start)) {
        if (parse(*line).kind == IniLine::Entry) {
            afterLastEntry = line->end;
            break;
        }
    }
    m_lines.insertLineAt(afterLastEntry, entry);
}

bool IniDocument::removeKey(QByteArrayView section, QByteArrayView key)
{
    const IniRules::NameTest isKey = m_rules->entryTest(key);
    QList<Line> entries;
    forEachEntryOf(section, m_rules->entryClues(key), [&](const Line &line, const IniLine &parsed) {
        if (isKey(parsed.name))
            entries.append(line);
        return true;
    });
    // Back to front, because a removal moves the bytes after it: places further up still hold,
    // those further down would not.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        m_lines.removeLinesBetween(it->start, it->end);
    return !entries.isEmpty();
}

bool IniDocument::removeSection(QByteArrayView section)
{
    const QList<Span> spans = sectionsNamed(section, -1);
    for (auto it = spans.crbegin(); it != spans.crend(); ++it)
        m_lines.removeLinesBetween(it->header.start, it->end);
    return !spans.isEmpty();
}

} // namespace quelvar::files
