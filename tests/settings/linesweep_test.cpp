// The sweep that reads a long settings file sixteen bytes at a time tells of each line what a
// look at its bytes one by one tells: wherever in a block its marks and its line end fall, and
// whatever the bytes after it hold.

#include "files/linesweep.h"

#include <QByteArray>

#include <gtest/gtest.h>

using namespace quelvar::files;

namespace {

// The marks of the first line of bytes, told byte by byte from what firstLineOf() splits off.
LineMarks markedByHand(QByteArrayView bytes)
{
    LineMarks marks;
    marks.sizes = firstLineOf(bytes);
    const QByteArrayView text = bytes.first(marks.sizes.text);
    marks.equals = text.indexOf('=');
    const QByteArrayView beforeEquals = marks.equals < 0 ? text : text.first(marks.equals);
    marks.percentBeforeEquals = beforeEquals.contains('%');
    marks.holdsNul = text.contains('\0');
    for (const char c : text)
        marks.isAscii &= uchar(c) < 0x80;
    return marks;
}

void expectSame(QByteArrayView bytes)
{
    const LineMarks swept = sweepFirstLine(bytes);
    const LineMarks expected = markedByHand(bytes);
    SCOPED_TRACE(bytes.toByteArray().toPercentEncoding().toStdString());
    EXPECT_EQ(swept.sizes.text, expected.sizes.text);
    EXPECT_EQ(swept.sizes.whole, expected.sizes.whole);
    EXPECT_EQ(swept.equals, expected.equals);
    EXPECT_EQ(swept.percentBeforeEquals, expected.percentBeforeEquals);
    EXPECT_EQ(swept.holdsNul, expected.holdsNul);
    EXPECT_EQ(swept.isAscii, expected.isAscii);
}

// Each line end, and after it a line that holds every mark, which counts for none of this one.
const QByteArray kEnds[] = {"", "\n", "\r\n", "\r", QByteArray("\nn%=\0\xC3\xA9=\n", 10)};

} // namespace

TEST(SettingsLineSweep, EachMarkAnywhereInTheLine)
{
    const QByteArray marks("=%\0\x80\xFF\r", 6);
    for (qsizetype size = 1; size <= 40; ++size) {
        for (qsizetype at = 0; at < size; ++at) {
            for (const char mark : marks) {
                QByteArray line(size, 'k');
                line[at] = mark;
                for (const QByteArray &end : kEnds)
                    expectSame(line + end);
            }
        }
    }
}

TEST(SettingsLineSweep, AnEqualsSignAndAPercentSignInEitherOrder)
{
    for (qsizetype size = 2; size <= 40; ++size) {
        for (qsizetype equals = 0; equals < size; ++equals) {
            for (qsizetype percent = 0; percent < size; ++percent) {
                if (percent == equals)
                    continue;
                QByteArray line(size, 'k');
                line[equals] = '=';
                line[percent] = '%';
                expectSame(line + "\n=%");
                line[(equals + 7) % size] = '='; // a second "=" changes nothing
                expectSame(line + "\n");
            }
        }
    }
}

TEST(SettingsLineSweep, EmptyLinesAndLinesOfLineEndsAlone)
{
    for (const QByteArray bytes : {"\n", "\r\n", "\n\n", "\r", "=", "\r\r\n"})
        expectSame(bytes);
}
