/*
 * Splits a file's bytes into lines that own their text and joins them again in order. Only the
 * last line may lack a line end, which insertLine() upholds by ending the previous line first.
 */
#include "linedocument.h"

namespace quelvar::platform {

namespace {
constexpr QByteArrayView kCrLf("\r\n");
constexpr QByteArrayView kLf("\n");
} // namespace

LineDocument::LineDocument(QByteArrayView bytes)
{
    m_byteOrderMark = bytes.startsWith(kByteOrderMark);
    bytes = withoutByteOrderMark(bytes);
    // One more than the LFs, for a last line without one: "a\nb" has one LF but two lines.
    m_lines.reserve(bytes.count('\n') + 1);
    forEachLine(bytes, [this](QByteArrayView text, QByteArrayView end) {
        // end views the caller's bytes, which may go away; the literals outlive the document.
        m_lines.append({text.toByteArray(),
                        end.size() == 2 ? kCrLf
                        : end.isEmpty() ? QByteArrayView()
                                        : kLf});
    });
}

QByteArrayView LineDocument::lineEnd() const
{
    for (const Line &line : m_lines) {
        if (!line.end.isEmpty())
            return line.end;
    }
    return kLf;
}

void LineDocument::insertLine(qsizetype index, const QByteArray &text)
{
    // Taken before the previous line changes: after a sole "a\r", which gets CRLF, the new line
    // still ends in LF.
    const QByteArrayView end = lineEnd();
    if (index > 0 && m_lines.at(index - 1).end.isEmpty()) {
        // A CR that ends the text would read as part of a CRLF before a bare LF: CRLF keeps it.
        Line &previous = m_lines[index - 1];
        previous.end = previous.text.endsWith('\r') ? kCrLf : end;
    }
    m_lines.insert(index, {text, end});
}

QByteArray LineDocument::toBytes() const
{
    qsizetype size = m_byteOrderMark ? kByteOrderMark.size() : 0;
    for (const Line &line : m_lines)
        size += line.text.size() + line.end.size();
    QByteArray bytes;
    bytes.reserve(size);
    if (m_byteOrderMark)
        bytes += kByteOrderMark;
    for (const Line &line : m_lines)
        bytes.append(line.text).append(line.end);
    return bytes;
}

} // namespace quelvar::platform
