/*
 * Finds lines in one byte array by their line feeds, and changes them by replacing a range of
 * bytes. Every change, by place or by number, ends in splice(), which drops the index; a place
 * taken earlier still holds only in front of the change. Changes by number look the line up in
 * index() and pass its place on.
 */
#include "linedocument.h"

#include <cstring>

namespace quelvar::files {

namespace {
constexpr QByteArrayView kCrLf("\r\n");
constexpr QByteArrayView kLf("\n");
} // namespace

LineDocument::LineDocument(QByteArray bytes)
    : m_bytes(std::move(bytes))
    , m_textStart(m_bytes.startsWith(kByteOrderMark) ? kByteOrderMark.size() : 0)
{}

std::optional<LineDocument::Line> LineDocument::lineFrom(qsizetype start) const
{
    if (start >= m_bytes.size())
        return std::nullopt;
    const LineSizes sizes = firstLineOf(QByteArrayView(m_bytes).sliced(start));
    return Line{start, start + sizes.text, start + sizes.whole};
}

LineDocument::Line LineDocument::lineHolding(qsizetype position) const
{
    // Looks only at the bytes before position, so that a line's own line feed counts as part of
    // it: in "a\nb\n", position 3 finds the line feed at 1, and the line starts at 2.
    const void *newline
        = ::memrchr(m_bytes.constData() + m_textStart, '\n', size_t(position - m_textStart));
    const qsizetype start
        = newline ? static_cast<const char *>(newline) - m_bytes.constData() + 1 : m_textStart;
    return *lineFrom(start);
}

const QList<LineDocument::Line> &LineDocument::index() const
{
    if (!m_index) {
        m_index.emplace();
        for (auto line = firstLine(); line; line = lineAfter(*line))
            m_index->append(*line);
    }
    return *m_index;
}

QByteArrayView LineDocument::lineEnd() const
{
    const auto first = firstLine();
    if (!first || first->end == first->textEnd)
        return kLf; // no line has a line end: only a last line can lack one
    return first->end - first->textEnd == 2 ? kCrLf : kLf;
}

void LineDocument::splice(qsizetype from, qsizetype to, QByteArrayView text)
{
    m_index.reset();
    QByteArray own; // text from these very bytes, which move
    if (!text.isEmpty() && text.data() >= m_bytes.constData()
        && text.data() < m_bytes.constData() + m_bytes.size()) {
        own = text.toByteArray();
        text = own;
    }
    const qsizetype tail = m_bytes.size() - to;
    // Five bytes for three give 2: the array must grow before the tail moves up. Three for five
    // give -2: the tail must move down before the array is cut, or its last bytes would be lost.
    const qsizetype grown = text.size() - (to - from);
    if (grown > 0)
        m_bytes.resize(m_bytes.size() + grown);
    char *bytes = m_bytes.data(); // copies the bytes first when they are shared
    std::memmove(bytes + to + grown, bytes + to, size_t(tail));
    if (!text.isEmpty())
        std::memcpy(bytes + from, text.data(), size_t(text.size()));
    if (grown < 0)
        m_bytes.truncate(m_bytes.size() + grown);
}

void LineDocument::insertLineAt(qsizetype position, QByteArrayView text)
{
    const QByteArrayView end = lineEnd();
    QByteArray inserted;
    inserted.reserve(2 + text.size() + end.size());
    // Only a last line without a line end needs one first. A text that is still empty, with or
    // without a byte order mark, gets none, as that would make a blank first line.
    if (position > m_textStart && position == m_bytes.size() && !m_bytes.endsWith('\n')) {
        // A CR that ends the text would read as part of a CRLF before a bare LF: CRLF keeps it.
        inserted += m_bytes.endsWith('\r') ? kCrLf : end;
    }
    inserted.append(text).append(end);
    splice(position, position, inserted);
}

void LineDocument::replaceText(const Line &line, qsizetype from, QByteArrayView text)
{
    // Stops at textEnd, so the line keeps its own line end: in "k=1\r\n", from 2 replaces just the
    // "1".
    splice(line.start + from, line.textEnd, text);
}

void LineDocument::removeLinesBetween(qsizetype from, qsizetype to)
{
    splice(from, to, {});
}

void LineDocument::insertLine(qsizetype index, const QByteArray &text)
{
    insertLineAt(index < lineCount() ? this->index().at(index).start : endPosition(), text);
}

void LineDocument::removeLines(qsizetype index, qsizetype count)
{
    if (count > 0)
        removeLinesBetween(this->index().at(index).start, this->index().at(index + count - 1).end);
}

} // namespace quelvar::files
