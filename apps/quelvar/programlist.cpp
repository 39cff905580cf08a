#include "programlist.h"

#include "platform/error.h"
#include "platform/options.h"
#include "platform/programcheck.h"
#include "store/programstore.h"

#include <QCoreApplication>

#include <array>
#include <functional>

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
        for (const qsizetype i : listing->order) {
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
