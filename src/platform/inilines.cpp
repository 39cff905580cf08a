#include "inilines.h"

#include <QCoreApplication>

#include <QHash>

namespace quelvar::platform {

namespace {

// The blanks QSettings skips before a line.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// The number of the line at `offset`: "\n", "\r\n" and a lone "\r" each end a line, as for Qt.
int lineNumberAt(QByteArrayView contents, qsizetype offset)
{
    int number = 1;
    for (qsizetype i = 0; i < offset; ++i) {
        if (contents[i] == '\n'
            || (contents[i] == '\r' && (i + 1 >= contents.size() || contents[i + 1] != '\n')))
            ++number;
    }
    return number;
}

QString physicalLineAt(QByteArrayView contents, qsizetype start)
{
    qsizetype end = start;
    while (end < contents.size() && !isLineEnd(contents[end]))
        ++end;
    return QString::fromUtf8(contents.sliced(start, end - start));
}

// One line as QSettings' reader cuts it out: from its first non-blank byte to the line end that
// is outside quotes and not escaped, or to a ";" outside quotes.
struct LogicalLine
{
    qsizetype start = 0;
    qsizetype end = 0;     // past the last byte of the line
    qsizetype equals = -1; // the first "=" outside quotes
    bool comment = false;  // the line is a ";" comment
    bool trailingComment = false;
    bool runsOnInQuotes = false;
    bool runsOnAfterBackslash = false;
    bool cutOff = false;   // the file ended inside a quote or right after a backslash
    bool lastLine = false; // no line end follows
};

// A ";" comment line runs to its line end whatever it holds.
void readCommentLine(QByteArrayView contents, qsizetype &pos, LogicalLine &line)
{
    line.comment = true;
    while (pos < contents.size() && !isLineEnd(contents[pos]))
        ++pos;
    line.end = pos;
    line.lastLine = pos >= contents.size();
}

// Past a backslash at i: the escaped byte, or a line end that the line runs on after.
qsizetype skipEscape(QByteArrayView contents, qsizetype i, LogicalLine &line)
{
    const qsizetype size = contents.size();
    if (i + 1 >= size) {
        line.cutOff = true;
    } else if (isLineEnd(contents[i + 1])) {
        line.runsOnAfterBackslash = true;
        ++i;
        if (i + 1 < size && isLineEnd(contents[i + 1]) && contents[i + 1] != contents[i])
            ++i; // "\r\n" or "\n\r" is one line end
    } else {
        ++i;
    }
    return i;
}

// Where the line ends: at the first line end outside quotes or ";" outside quotes, noting the
// first "=" outside quotes and how the line runs on.
qsizetype scanToLineEnd(QByteArrayView contents, qsizetype pos, LogicalLine &line)
{
    const qsizetype size = contents.size();
    bool inQuotes = false;
    qsizetype i = pos;
    for (; i < size; ++i) {
        const char c = contents[i];
        if (c == '=') {
            if (!inQuotes && line.equals < 0)
                line.equals = i;
        } else if (isLineEnd(c)) {
            if (!inQuotes)
                break;
            line.runsOnInQuotes = true;
        } else if (c == '\\') {
            i = skipEscape(contents, i, line);
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';' && !inQuotes) {
            line.trailingComment = true;
            break;
        }
    }
    if (inQuotes && i >= size)
        line.cutOff = true;
    return i;
}

// Reads the line that starts at or after `pos`; false at the end of the file.
bool readLine(QByteArrayView contents, qsizetype &pos, LogicalLine &line)
{
    const qsizetype size = contents.size();
    while (pos < size && isBlank(contents[pos]))
        ++pos;
    if (pos >= size)
        return false;
    line = LogicalLine{};
    line.start = pos;
    if (contents[pos] == ';') {
        readCommentLine(contents, pos, line);
        return true;
    }
    qsizetype i = scanToLineEnd(contents, pos, line);
    line.end = i;
    if (line.trailingComment) {
        while (i < size && !isLineEnd(contents[i]))
            ++i;
    }
    line.lastLine = i >= size;
    pos = i;
    return true;
}

QByteArrayView trimmed(QByteArrayView text)
{
    return text.trimmed();
}

std::optional<UnkeptLine::Reason> problemOf(QByteArrayView contents, const LogicalLine &line)
{
    using R = UnkeptLine::Reason;
    const QByteArrayView text = contents.sliced(line.start, line.end - line.start);
    if (line.comment)
        return R::Comment;
    if (line.runsOnInQuotes)
        return R::RunsOnInQuotes;
    if (line.runsOnAfterBackslash)
        return R::RunsOnAfterBackslash;
    if (line.cutOff)
        return R::CutOff;
    if (text.startsWith('[')) {
        const qsizetype close = text.indexOf(']');
        if (close < 0)
            return line.lastLine ? R::CutOff : R::UnclosedSectionName;
        if (!trimmed(text.sliced(close + 1)).isEmpty() || line.trailingComment)
            return R::TextAfterSectionName;
        return std::nullopt;
    }
    if (line.equals < 0)
        return line.lastLine ? R::CutOff : R::NotASetting;
    if (line.trailingComment)
        return R::TrailingComment;
    return std::nullopt;
}

} // namespace

IniLines scanIniLines(QByteArrayView contents)
{
    IniLines result;
    std::optional<qsizetype> firstAt; // the offset of result.firstUnkept
    const auto note = [&](UnkeptLine::Reason reason, qsizetype offset) {
        if (firstAt && *firstAt <= offset)
            return;
        firstAt = offset;
        result.firstUnkept
            = UnkeptLine{reason, lineNumberAt(contents, offset), physicalLineAt(contents, offset)};
    };

    // Where each key was last seen, by its text in the file (escapes are left as written: a key
    // given twice in two spellings is found by the count of keys instead).
    QHash<QByteArray, qsizetype> seen;
    QByteArray section;
    qsizetype pos = 0;
    LogicalLine line;
    while (readLine(contents, pos, line)) {
        if (const auto problem = problemOf(contents, line)) {
            note(*problem, line.start);
            continue;
        }
        const QByteArrayView text = contents.sliced(line.start, line.end - line.start);
        if (text.startsWith('[')) {
            section = trimmed(text.sliced(1, text.indexOf(']') - 1)).toByteArray();
            continue;
        }
        ++result.settings;
        const QByteArray key
            = section + '\n' + trimmed(text.first(line.equals - line.start)).toByteArray();
        const auto earlier = seen.find(key);
        if (earlier != seen.end())
            note(UnkeptLine::GivenAgain, *earlier);
        seen.insert(key, line.start);
    }
    return result;
}

QString describe(UnkeptLine::Reason reason)
{
    switch (reason) {
    case UnkeptLine::CutOff:
        return QCoreApplication::translate("quelvar::platform",
                                           "the settings file ends in the middle of a line");
    case UnkeptLine::NotASetting:
        return QCoreApplication::translate("quelvar::platform", "a line is not a setting");
    case UnkeptLine::Comment:
        return QCoreApplication::translate("quelvar::platform", "a line is a comment");
    case UnkeptLine::TrailingComment:
        return QCoreApplication::translate("quelvar::platform", "a line ends in a comment");
    case UnkeptLine::UnclosedSectionName:
        return QCoreApplication::translate("quelvar::platform",
                                           "a section name has no closing bracket");
    case UnkeptLine::TextAfterSectionName:
        return QCoreApplication::translate("quelvar::platform",
                                           "a line has text after its section name");
    case UnkeptLine::RunsOnInQuotes:
        return QCoreApplication::translate("quelvar::platform",
                                           "a quote left open runs on into the next line");
    case UnkeptLine::RunsOnAfterBackslash:
        return QCoreApplication::translate(
            "quelvar::platform", "a backslash at the end of a line runs it on into the next");
    case UnkeptLine::GivenAgain:
        return QCoreApplication::translate("quelvar::platform",
                                           "a setting is given again further on");
    }
    return {};
}

} // namespace quelvar::platform
