#include "programlist.h"

#include "platform/error.h"
#include "platform/options.h"
#include "platform/programcheck.h"
#include "store/programstore.h"

#include <QCoreApplication>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

namespace quelvar::app {

using platform::printError;

namespace {
// Runs a store operation; an error it raises is reported and gives 1.
int reportingErrors(const std::function<int()> &operation)
{
    try {
        return operation();
    } catch (const std::exception &) {
        printError(platform::describeCurrentException());
    }
    return 1;
}

// Whether the eight bytes of text from i may hold one that --list escapes: a backslash or a
// byte below 0x0E (the tab, line feed, carriage return and NUL among them). Told for all eight
// at once, so that a long command line without escapes is passed a word at a time.
bool mayHoldEscaped(QByteArrayView text, qsizetype i)
{
    constexpr quint64 kOnes = 0x0101010101010101;
    constexpr quint64 kHighBits = 0x8080808080808080;
    quint64 word;
    std::memcpy(&word, text.data() + i, sizeof word);
    const quint64 backslashes = word ^ (kOnes * '\\'); // a zero byte where a backslash was
    const quint64 zeroByte = (backslashes - kOnes) & ~backslashes & kHighBits;
    const quint64 lowByte = (word - kOnes * 0x0E) & ~word & kHighBits;
    return (zeroByte | lowByte) != 0;
}

// Appends text, UTF-8, as --list prints it (see listPrograms): the runs between escapes are
// copied whole. What is escaped is ASCII, which no byte of a longer character can be.
void appendEscaped(QByteArray &row, QByteArrayView text)
{
    static constexpr auto escaped = [] {
        std::array<bool, 256> table{};
        for (const char c : {'\\', '\t', '\n', '\r', '\0'})
            table[uchar(c)] = true;
        return table;
    }();
    qsizetype copied = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        while (i + 8 <= text.size() && !mayHoldEscaped(text, i))
            i += 8;
        if (i == text.size())
            break;
        if (!escaped[uchar(text[i])])
            continue;
        row.append(text.sliced(copied, i - copied));
        switch (text[i]) {
        case '\\':
            row.append("\\\\");
            break;
        case '\t':
            row.append("\\t");
            break;
        case '\n':
            row.append("\\n");
            break;
        case '\r':
            row.append("\\r");
            break;
        default:
            row.append("\\0");
            break;
        }
        copied = i + 1;
    }
    row.append(text.sliced(copied));
}

// The rows are printed in the order of their captions, not of the file: each is fetched from
// memory some rows before it is escaped, so that a long list waits on no row of its own.
constexpr size_t kAhead = 8;
void prefetchRow(const files::SettingsSection &programs, qsizetype i)
{
    const QByteArrayView key = programs.keyBytes(i);
    const qsizetype size = key.size() + programs.valueSizeAtMost(i);
    for (qsizetype at = 0; at < size; at += 64)
        __builtin_prefetch(key.data() + at);
}

} // namespace

int listPrograms()
{
    return reportingErrors([] {
        // Read whole before anything is printed: an error prints no half list. The rows are then
        // written as they are made, not gathered into one text first.
        QStringList passedOver;
        const auto listing = store::readAllProgramsForListing(&passedOver);
        for (const QString &line : std::as_const(passedOver))
            printError(line);
        if (!listing)
            return platform::flushOut() ? 0 : platform::writeErrorStatus;
        // The file's texts are UTF-8, as this system's terminals are (Qt takes the local 8-bit
        // encoding for UTF-8): the bytes are printed as they stand, escapes undone in a caption
        // that spells some.
        const files::SettingsSection &programs = listing->programs;
        // Rows go out a block at a time, of some 64 KiB: a long list is never in memory twice.
        constexpr qsizetype kBlockBytes = 1 << 16;
        QByteArray rows;
        rows.reserve(kBlockBytes * 2);
        const std::vector<qsizetype> &order = listing->order;
        for (size_t k = 0; k < order.size(); ++k) {
            if (k + kAhead < order.size())
                prefetchRow(programs, order[k + kAhead]);
            const qsizetype i = order[k];
            if (programs.keyIsPlain(i))
                appendEscaped(rows, programs.keyBytes(i));
            else
                appendEscaped(rows, programs.key(i).toLocal8Bit());
            rows.append('\t');
            appendEscaped(rows, programs.valueBytes(i));
            rows.append('\n');
            if (rows.size() >= kBlockBytes) {
                if (!platform::writeOut(rows))
                    return platform::writeErrorStatus;
                rows.resize(0); // keeps its capacity
            }
        }
        if (!platform::writeOut(rows))
            return platform::writeErrorStatus;
        return platform::flushOut() ? 0 : platform::writeErrorStatus;
    });
}

int addProgram(const QString &caption, const QString &commandLine)
{
    if (const auto problem = platform::checkProgramInput(commandLine, caption)) {
        printError(*problem);
        return 1;
    }
    return reportingErrors([&] {
        store::saveProgram({caption, commandLine});
        return 0;
    });
}

int cannotBeOneCommandLine(const QString &typed)
{
    printError(QCoreApplication::translate(
                   "quelvar::app",
                   "\"%1\" cannot be stored as a command line that starts the same program")
                   .arg(typed));
    return 1;
}

int deleteProgram(const QString &caption)
{
    return reportingErrors([&] {
        if (store::deleteProgram(caption))
            return 0;
        printError(QCoreApplication::translate("quelvar::app", "No program has the caption %1")
                       .arg(caption));
        return 1;
    });
}

} // namespace quelvar::app
