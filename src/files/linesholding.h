#pragma once

#include "linedocument.h"

#include <QByteArrayList>

#include <array>
#include <optional>

// The lines of a document that hold one of a few byte strings (clues), first to last, found by
// searching the bytes for the clues rather than looking at every line: for a pass over a long
// file of which only a few lines can matter, such as the lines that could be one key's. A line
// holds a clue when the clue starts in its bytes; a clue that runs on into the next line makes
// its first line one more to look at, and loses none.
namespace quelvar::files {

class LinesHolding
{
public:
    // The lines of lines from start (a line's start) on that hold one of clues; every line when
    // there are no clues to tell them by (nothing, or an empty one among them).
    LinesHolding(const LineDocument &lines,
                 qsizetype start,
                 const std::optional<QByteArrayList> &clues);

    // The next of them, nothing after the last.
    std::optional<LineDocument::Line> next();

private:
    // Where the first clue starts at or after position, -1 for none.
    qsizetype nearestClue(qsizetype position) const;
    bool startsAClue(qsizetype position) const;

    const LineDocument *m_lines;
    qsizetype m_position;
    bool m_everyLine = false;
    QByteArrayList m_clues;
    qsizetype m_longest = 0;
    std::array<bool, 256> m_firstBytes{};
};

} // namespace quelvar::files
