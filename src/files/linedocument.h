#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// A text file as its lines, for changing a few of them and writing back every other byte as it
// was: each line keeps its own line end ("\r\n", "\n", or none on a last line without one), and a
// UTF-8 byte order mark at the start belongs to no line. What a line means is the business of
// the file's own rules above this.
//
// The document is the file's bytes in one array, and a line is a place in them: reading a long
// file costs no object per line, and a change moves the bytes after it once. Lines can be walked
// by place (firstLine(), lineAfter()), which needs no index of them, or by number, which builds
// one on first use; a change drops it, and every view of the bytes given before.
namespace quelvar::files {

class LineDocument
{
public:
    // A line by its place in the bytes: its text is [start, textEnd), its line end
    // [textEnd, end), and the next line starts at end.
    struct Line
    {
        qsizetype start = 0;
        qsizetype textEnd = 0;
        qsizetype end = 0;
    };

    LineDocument() = default;
    explicit LineDocument(QByteArray bytes);
    explicit LineDocument(QByteArrayView bytes)
        : LineDocument(bytes.toByteArray())
    {}

    std::optional<Line> firstLine() const { return lineFrom(m_textStart); }
    std::optional<Line> lineAfter(const Line &line) const { return lineFrom(line.end); }
    // The line that starts at start (a line's start or endPosition()).
    std::optional<Line> lineFrom(qsizetype start) const;
    // The line whose bytes, line end and all, hold position (one before endPosition()).
    Line lineHolding(qsizetype position) const;
    // The line that ends where position (a line's start or endPosition()) is, if any.
    std::optional<Line> lineBefore(qsizetype position) const
    {
        return position > m_textStart ? std::optional(lineHolding(position - 1)) : std::nullopt;
    }
    QByteArrayView text(const Line &line) const
    {
        return QByteArrayView(m_bytes).sliced(line.start, line.textEnd - line.start);
    }
    // Where the first line starts, and where a line added at the end starts.
    qsizetype textStart() const { return m_textStart; }
    qsizetype endPosition() const { return m_bytes.size(); }
    // The bytes as they are, for a search of them.
    QByteArrayView bytes() const { return m_bytes; }

    qsizetype lineCount() const { return index().size(); }
    QByteArrayView line(qsizetype index) const { return text(this->index().at(index)); }

    // Changes by place. A text holds no line break; a position is a line's start or
    // endPosition(). A new line gets the file's line end. A last line without a line end gets one
    // first, so that nothing runs on into the new line (CRLF after a text that ends in CR, which
    // keeps that CR in the text).
    void insertLineAt(qsizetype position, QByteArrayView text);
    void replaceText(const Line &line, qsizetype from, QByteArrayView text); // its text from `from`
    void removeLinesBetween(qsizetype from, qsizetype to); // the lines that start in [from, to)

    // The same by number.
    void insertLine(qsizetype index, const QByteArray &text);
    void appendLine(const QByteArray &text) { insertLineAt(endPosition(), text); }
    void replaceLine(qsizetype index, const QByteArray &text)
    {
        replaceText(this->index().at(index), 0, text);
    }
    void removeLines(qsizetype index, qsizetype count = 1);

    // The file's bytes: those read, with the changes made since.
    QByteArray toBytes() const { return m_bytes; }

private:
    const QList<Line> &index() const;
    // The line end new lines get: the file's own, told by its first line that has one.
    QByteArrayView lineEnd() const;
    // Replaces the bytes [from, to) with text, in place when the array is this document's alone.
    void splice(qsizetype from, qsizetype to, QByteArrayView text);

    QByteArray m_bytes;
    qsizetype m_textStart = 0; // after a byte order mark
    mutable std::optional<QList<Line>> m_index;
};

// The UTF-8 byte order mark, which belongs to no line of a file.
inline constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

// The first line of bytes, which are not empty: the size of its text, and its size with its line
// end ("\r\n", "\n", or none when it is the last line and has none).
struct LineSizes
{
    qsizetype text;
    qsizetype whole;
};
inline LineSizes firstLineOf(QByteArrayView bytes)
{
    const qsizetype newline = bytes.indexOf('\n');
    if (newline < 0)
        return {bytes.size(), bytes.size()};
    return {newline > 0 && bytes.at(newline - 1) == '\r' ? newline - 1 : newline, newline + 1};
}

// Calls line(text, end) for each line of bytes, first to last: its text and its line end ("\r\n",
// "\n", or empty for a last line without one). A final line end starts no further line. The
// caller takes a byte order mark off first.
template<typename Line> void forEachLine(QByteArrayView bytes, Line line)
{
    while (!bytes.isEmpty()) {
        const LineSizes sizes = firstLineOf(bytes);
        line(bytes.first(sizes.text), bytes.sliced(sizes.text, sizes.whole - sizes.text));
        bytes = bytes.sliced(sizes.whole);
    }
}

// bytes without a byte order mark at their start.
inline QByteArrayView withoutByteOrderMark(QByteArrayView bytes)
{
    return bytes.startsWith(kByteOrderMark) ? bytes.sliced(kByteOrderMark.size()) : bytes;
}

} // namespace quelvar::files
