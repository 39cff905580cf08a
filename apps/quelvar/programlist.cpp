#include "programlist.h"

#include "platform/error.h"
#include "platform/options.h"
#include "store/programstore.h"
#include "windows/programchecks.h"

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
} // namespace

QString escapedForList(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            escaped += QStringLiteral("\\\\");
            break;
        case u'\t':
            escaped += QStringLiteral("\\t");
            break;
        case u'\n':
            escaped += QStringLiteral("\\n");
            break;
        case u'\r':
            escaped += QStringLiteral("\\r");
            break;
        case u'\0':
            escaped += QStringLiteral("\\0");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

int listPrograms()
{
    return reportingErrors([] {
        // Read whole before anything is printed: an error prints no half list. The rows are then
        // written one by one, not gathered into one text first.
        const auto programs = store::readAllPrograms();
        QString row;
        for (const store::ProgramEntry &entry : programs.value_or(QList<store::ProgramEntry>())) {
            row = escapedForList(entry.caption) + u'\t' + escapedForList(entry.command) + u'\n';
            if (!platform::writeOut(row.toLocal8Bit()))
                return platform::writeErrorStatus;
        }
        return platform::flushOut() ? 0 : platform::writeErrorStatus;
    });
}

int addProgram(const QString &caption, const QString &commandLine)
{
    if (const auto problem = windows::checkProgramInput(commandLine, caption)) {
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
