/*
 * Vets a command line and a caption before they are kept, giving the first complaint or nothing.
 * The tests that come first look at the text the user typed; only then does programToStart resolve
 * the program, and its path and failure decide the rest.
 */
#include "programcheck.h"

#include "commandlinelimit.h"
#include "filetime.h"
#include "programtostart.h"

#include <QCoreApplication>

namespace quelvar::platform {

namespace {
// The platform's Trim: spaces only, not other white space.
QString withoutSurroundingSpaces(const QString &text)
{
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && text.at(first) == u' ')
        ++first;
    while (end > first && text.at(end - 1) == u' ')
        --end;
    return text.mid(first, end - first);
}
} // namespace

std::optional<QString> checkProgramInput(const QString &commandLine, const QString &caption)
{
    if (withoutSurroundingSpaces(commandLine).isEmpty())
        return QCoreApplication::translate("quelvar::platform", "Program Name must be entered");
    if (withoutSurroundingSpaces(caption).isEmpty())
        return QCoreApplication::translate("quelvar::platform", "Caption Must be entered");
    if (const auto fault = commandLineFault(commandLine))
        return fault;
    // The program the line names, found where the start finds it.
    const ProgramToStart start = programToStart(commandLine);
    // Tested before start.failure, so a missing program gets this message and not the start's own
    // description, which may carry the whole command line.
    if (!FileExists(start.path))
        return QCoreApplication::translate("quelvar::platform", "Program does not exist");
    if (start.failure)
        return start.failure->description();
    return std::nullopt;
}

} // namespace quelvar::platform
