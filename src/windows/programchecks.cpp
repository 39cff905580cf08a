#include "programchecks.h"

#include "frmmaint.h"

#include "platform/shell.h"

namespace quelvar::windows {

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

std::optional<QString> checkProgramInput(const QString &program, const QString &caption)
{
    if (withoutSurroundingSpaces(program).isEmpty())
        return frmMaint::tr("Program Name must be entered");
    if (withoutSurroundingSpaces(caption).isEmpty())
        return frmMaint::tr("Caption Must be entered");
    // What a start would run, found by the same rule: a bare name may be a program on PATH.
    if (!FileExists(platform::findProgram(program)))
        return frmMaint::tr("Program does not exist");
    return std::nullopt;
}

} // namespace quelvar::windows
