#include "programlist.h"

#include "platform/error.h"
#include "platform/options.h"
#include "platform/programcheck.h"
#include "store/programstore.h"

#include <QCoreApplication>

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

// Appends text as --list prints it (see listPrograms): the runs between escapes are copied whole.
void appendEscaped(QString &row, QStringView text)
{
    qsizetype copied = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QLatin1StringView escape;
        switch (text[i].unicode()) {
        case u'\\':
            escape = QLatin1StringView("\\\\");
            break;
        case u'\t':
            escape = QLatin1StringView("\\t");
            break;
        case u'\n':
            escape = QLatin1StringView("\\n");
            break;
        case u'\r':
            escape = QLatin1StringView("\\r");
            break;
        case u'\0':
            escape = QLatin1StringView("\\0");
            break;
        default:
            continue;
        }
        row.append(text.sliced(copied, i - copied));
        row.append(escape);
        copied = i + 1;
    }
    row.append(text.sliced(copied));
}
} // namespace

int listPrograms()
{
    return reportingErrors([] {
        // Read whole before anything is printed: an error prints no half list. The rows are then
        // written one by one, not gathered into one text first.
        QStringList passedOver;
        const auto programs = store::readAllProgramsForListing(&passedOver);
        for (const QString &line : std::as_const(passedOver))
            printError(line);
        QString row;
        for (const store::ListedProgram &program :
             programs.value_or(QList<store::ListedProgram>())) {
            row.resize(0); // keeps its capacity
            appendEscaped(row, program.key);
            row.append(u'\t');
            appendEscaped(row, program.valueText());
            row.append(u'\n');
            if (!platform::writeOut(row.toLocal8Bit()))
                return platform::writeErrorStatus;
        }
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
