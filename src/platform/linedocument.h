#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// A text file as its lines, for changing a few of them and writing back every other byte as it
// was: each line keeps its own line end ("\r\n", "\n", or none on a last line without one), and a
// UTF-8 byte order mark at the start belongs to no line. What a line means is the business of
// the file's own rules above this.
namespace quelvar::platform {

class LineDocument
{
public:
    LineDocument() = default;
    explicit LineDocument(QByteArrayView bytes);

    qsizetype lineCount() const { return m_lines.size(); }
    QByteArrayView line(qsizetype index) const { return m_lines.at(index).text; }

    // A new line at index, with the file's line end. A last line without a line end gets one
    // first, so that nothing runs on into the new line (CRLF after a text that ends in CR, which
    // keeps that CR in the text).
    void insertLine(qsizetype index, const QByteArray &text);
    void appendLine(const QByteArray &text) { insertLine(lineCount(), text); }
    void replaceLine(qsizetype index, const QByteArray &text) { m_lines[index].text = text; }
    void removeLines(qsizetype index, qsizetype count = 1) { m_lines.remove(index, count); }

    // The file's bytes: those read, with the changes made since.
    QByteArray toBytes() const;

private:
    struct Line
    {
        QByteArray text;
        QByteArrayView end; // one of the literals, never owned
    };

    // The line end new lines get: the file's own, told by its first line that has one.
    QByteArrayView lineEnd() const;

    bool m_byteOrderMark = false;
    QList<Line> m_lines;
};

// The UTF-8 byte order mark, which belongs to no line of a file.
inline constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

// Calls line(text, end) for each line of bytes, first to last: its text and its line end ("\r\n",
// "\n", or empty for a last line without one). A final line end starts no further line. The
// caller takes a byte order mark off first.
template<typename Line> void forEachLine(QByteArrayView bytes, Line line)
{
    while (!bytes.isEmpty()) {
        const qsizetype newline = bytes.indexOf('\n');
        if (newline < 0) {
            line(bytes, QByteArrayView());
            return;
        }
        const qsizetype textEnd
            = newline > 0 && bytes.at(newline - 1) == '\r' ? newline - 1 : newline;
        line(bytes.first(textEnd), bytes.sliced(textEnd, newline + 1 - textEnd));
        bytes = bytes.sliced(newline + 1);
    }
}

// bytes without a byte order mark at their start.
inline QByteArrayView withoutByteOrderMark(QByteArrayView bytes)
{
    return bytes.startsWith(kByteOrderMark) ? bytes.sliced(kByteOrderMark.size()) : bytes;
}

} // namespace quelvar::platform
