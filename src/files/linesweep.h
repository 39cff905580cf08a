#pragma once

#include "linedocument.h"

#include <QByteArrayView>

#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// One pass over a line's bytes that tells a reader of a long settings file all it needs of them:
// where the line ends, where its first "=" stands, and what the rules must look at more closely.
// Sixteen bytes at a time where the processor compares that many at once; the same answers a
// byte at a time elsewhere, and for the last bytes of a file.
namespace quelvar::files {

struct LineMarks
{
    LineSizes sizes;                  // as firstLineOf() splits the line
    qsizetype equals = -1;            // the text's first "=", -1 for none
    bool percentBeforeEquals = false; // a "%" before that "=" (in the text, when there is none)
    bool holdsNul = false;            // in the text
    bool isAscii = true;              // the text holds no byte of 0x80 or above
};

// The first line of bytes, which are not empty, and its marks.
inline LineMarks sweepFirstLine(QByteArrayView bytes)
{
    LineMarks marks;
    const char *const data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype newline = -1;
    qsizetype at = 0;
#ifdef __SSE2__
    for (; newline < 0 && at + 16 <= size; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
        const auto is = [&block](char c) {
            return _mm_cmpeq_epi8(block, _mm_set1_epi8(c));
        };
        // Most blocks hold no byte of note: one test tells, their own high bits among them.
        __m128i notable = _mm_or_si128(_mm_or_si128(is('\n'), is('\0')), block);
        if (marks.equals < 0)
            notable = _mm_or_si128(notable, _mm_or_si128(is('='), is('%')));
        if (_mm_movemask_epi8(notable) == 0)
            continue;
        const auto where = [&is](char c) {
            return unsigned(_mm_movemask_epi8(is(c)));
        };
        const unsigned ends = where('\n');
        const unsigned text = ends ? (ends & (0u - ends)) - 1 : 0xFFFFu; // before the line end
        if (marks.equals < 0) {
            const unsigned equals = where('=') & text;
            unsigned percent = where('%') & text;
            if (equals) {
                marks.equals = at + std::countr_zero(equals);
                percent &= (equals & (0u - equals)) - 1;
            }
            marks.percentBeforeEquals |= percent != 0;
        }
        marks.holdsNul |= (where('\0') & text) != 0;
        marks.isAscii &= (unsigned(_mm_movemask_epi8(block)) & text) == 0;
        if (ends)
            newline = at + std::countr_zero(ends);
    }
#endif
    for (; newline < 0 && at < size; ++at) {
        const char c = data[at];
        if (c == '\n') {
            newline = at;
            break;
        }
        if (c == '=' && marks.equals < 0)
            marks.equals = at;
        marks.percentBeforeEquals |= c == '%' && marks.equals < 0;
        marks.holdsNul |= c == '\0';
        marks.isAscii &= uchar(c) < 0x80;
    }
    if (newline < 0)
        marks.sizes = {size, size};
    else
        marks.sizes
            = {newline > 0 && data[newline - 1] == '\r' ? newline - 1 : newline, newline + 1};
    return marks;
}

} // namespace quelvar::files
