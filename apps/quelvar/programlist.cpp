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
        default:
            escaped += c;
        }
    }
    return escaped;
}

int listPrograms()
{
    return reportingErrors([] {
        // Read whole before anything is printed: an error prints no half list.
        const auto programs = store::readAllPrograms();
        QString text;
        for (const store::ProgramEntry &entry : programs.value_or(QList<store::ProgramEntry>()))
            text += escapedForList(entry.caption) + u'\t' + escapedForList(entry.command) + u'\n';
        if (!text.isEmpty())
            platform::printLine(text.chopped(1));
        return 0;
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
        const auto programs = store::readAllPrograms();
        const auto stored = [&caption](const store::ProgramEntry &entry) {
            return entry.caption == caption;
        };
        if (!programs || std::none_of(programs->cbegin(), programs->cend(), stored)) {
            printError(QCoreApplication::translate("quelvar::app", "No program has the caption %1")
                           .arg(caption));
            return 1;
        }
        store::deleteProgram(caption);
        return 0;
    });
}

} // namespace quelvar::app
