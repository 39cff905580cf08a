#include "linesholding.h"

#include <QVarLengthArray>

#include <algorithm>
#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace quelvar::files {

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
    m_clues = *clues;
    for (const QByteArray &clue : *clues) {
        m_longest = std::max(m_longest, clue.size());
        m_firstBytes[uchar(clue.front())] = true;
    }
}

bool LinesHolding::startsAClue(qsizetype position) const
{
    const QByteArrayView text = m_lines->bytes().sliced(position);
    return std::any_of(m_clues.cbegin(), m_clues.cend(), [text](const QByteArray &clue) {
        return text.startsWith(clue);
    });
}

#ifdef __SSE2__
namespace {

// A clue's first and last bytes, sixteen times, and how far its last one stands from its first.
struct ClueEnds
{
    __m128i first;
    __m128i last;
    qsizetype lastAt;
};

// The places of a block of sixteen bytes where a clue's first and last bytes stand: for a
// count of clues known when compiled (the usual few, in straight code), or any (a negative one).
template<int kCount> unsigned placesIn(const char *block, const ClueEnds *clues, qsizetype count)
{
    const auto load = [](const char *at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
    };
    const __m128i bytes = load(block);
    __m128i any = _mm_setzero_si128();
    for (qsizetype i = 0; i < (kCount < 0 ? count : kCount); ++i) {
        __m128i at = _mm_cmpeq_epi8(bytes, clues[i].first);
        if (clues[i].lastAt > 0)
            at = _mm_and_si128(at, _mm_cmpeq_epi8(load(block + clues[i].lastAt), clues[i].last));
        any = _mm_or_si128(any, at);
    }
    return unsigned(_mm_movemask_epi8(any));
}

} // namespace
#endif

qsizetype LinesHolding::nearestClue(qsizetype position) const
{
    const char *const data = m_lines->bytes().data();
    const qsizetype size = m_lines->bytes().size();
#ifdef __SSE2__
    // Sixteen places at a time, the clues' first and last bytes compared at once: only where
    // both of a clue's stand is it compared whole, a handful of places in a long file.
    QVarLengthArray<ClueEnds, 4> ends; // no allocation for the usual few, for each line found
    for (const QByteArray &clue : m_clues)
        ends.append({_mm_set1_epi8(clue.front()), _mm_set1_epi8(clue.back()), clue.size() - 1});
    const auto sweep = [&](auto places) {
        for (; position + 16 + m_longest - 1 <= size; position += 16) {
            for (unsigned found = places(data + position); found; found &= found - 1) {
                const qsizetype at = position + std::countr_zero(found);
                if (startsAClue(at))
                    return at;
            }
        }
        return qsizetype(-1);
    };
    const ClueEnds *const clues = ends.data();
    const qsizetype count = qsizetype(ends.size());
    qsizetype found = -1;
    switch (count) {
    case 1:
        found = sweep([clues](const char *block) { return placesIn<1>(block, clues, 1); });
        break;
    case 2:
        found = sweep([clues](const char *block) { return placesIn<2>(block, clues, 2); });
        break;
    case 3:
        found = sweep([clues](const char *block) { return placesIn<3>(block, clues, 3); });
        break;
    default:
        found = sweep(
            [clues, count](const char *block) { return placesIn<-1>(block, clues, count); });
        break;
    }
    if (found >= 0)
        return found;
#endif
    for (; position < size; ++position) {
        if (m_firstBytes[uchar(data[position])] && startsAClue(position))
            return position;
    }
    return -1;
}

std::optional<LineDocument::Line> LinesHolding::next()
{
    if (m_everyLine) {
        const std::optional<LineDocument::Line> line = m_lines->lineFrom(m_position);
        if (line)
            m_position = line->end;
        return line;
    }
    const qsizetype at = m_position < m_lines->endPosition() ? nearestClue(m_position) : -1;
    if (at < 0) {
        m_position = m_lines->endPosition();
        return std::nullopt;
    }
    const LineDocument::Line line = m_lines->lineHolding(at);
    m_position = line.end;
    return line;
}

} // namespace quelvar::files
