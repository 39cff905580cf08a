#include "linesholding.h"

#include <algorithm>
#include <cstring>

namespace quelvar::files {

namespace {
// The clues are searched for a window of bytes at a time, so that the bytes each search fetches
// are still in the processor's cache for the next clue's.
constexpr qsizetype kWindow = 1 << 16;
} // namespace

LinesHolding::LinesHolding(const LineDocument &lines,
                           qsizetype start,
                           const std::optional<QByteArrayList> &clues)
    : m_lines(&lines)
    , m_position(start)
{
    m_everyLine = !clues || clues->isEmpty()
                  || std::any_of(clues->cbegin(), clues->cend(), [](const QByteArray &clue) {
                         return clue.isEmpty();
                     });
    if (m_everyLine)
        return;
    for (const QByteArray &clue : *clues)
        m_clues.push_back({clue, start, start, -1});
}

void LinesHolding::Clue::search(QByteArrayView text, qsizetype position, qsizetype to)
{
    // A place before `to` where the clue starts, whatever it runs on to.
    const qsizetype last = std::min(text.size(), to + bytes.size() - 1);
    const char *const begin = text.data() + position;
    const size_t size = size_t(last - position);
    const void *found = bytes.size() == 1
                            ? std::memchr(begin, bytes.front(), size)
                            : ::memmem(begin, size, bytes.constData(), size_t(bytes.size()));
    from = position;
    searchedTo = to;
    at = found ? static_cast<const char *>(found) - text.data() : -1;
}

std::optional<LineDocument::Line> LinesHolding::next()
{
    if (m_everyLine) {
        const std::optional<LineDocument::Line> line = m_lines->lineFrom(m_position);
        if (line)
            m_position = line->end;
        return line;
    }
    const QByteArrayView text = m_lines->bytes();
    while (m_position < text.size()) {
        const qsizetype windowEnd = std::min(text.size(), m_position + kWindow);
        qsizetype nearest = -1;
        qsizetype known = text.size(); // where every clue is searched to
        for (Clue &clue : m_clues) {
            if (!clue.isKnownFrom(m_position))
                clue.search(text, m_position, windowEnd);
            if (clue.at >= 0)
                nearest = nearest < 0 ? clue.at : std::min(nearest, clue.at);
            else
                known = std::min(known, clue.searchedTo);
        }
        if (nearest >= 0 && nearest < known) {
            const LineDocument::Line line = m_lines->lineHolding(nearest);
            m_position = line.end;
            return line;
        }
        m_position = known;
    }
    return std::nullopt;
}

} // namespace quelvar::files
