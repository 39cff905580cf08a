#pragma once

#include "linedocument.h"

#include <QByteArrayList>

#include <optional>
#include <vector>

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
    // Where a clue stands next: the first place it starts in [from, searchedTo), or -1 for none.
    struct Clue
    {
        QByteArray bytes;
        qsizetype from = 0;
        qsizetype searchedTo = 0;
        qsizetype at = -1;

        bool isKnownFrom(qsizetype position) const
        {
            return position >= from && (at >= 0 ? at >= position : position < searchedTo);
        }
        void search(QByteArrayView text, qsizetype position, qsizetype to);
    };

    const LineDocument *m_lines;
    qsizetype m_position;
    std::vector<Clue> m_clues;
    bool m_everyLine = false;
};

} // namespace quelvar::files
