/*
 * Sorts a system error number into not found, not permitted or the rest, which goes to
 * cannotRun(), and words the message through describe(), reason first; notAProgram() alone puts
 * the program first and takes its error number from the caller.
 */
#include "starterror.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

namespace quelvar::platform {

namespace {
// Both texts go in with one arg() call, so a "%2" in the reason or a "%1" in the program's name
// stays as it is.
QString describe(const QString &reason, const QString &program)
{
    //: %1 is why the program cannot start, %2 the program as the command line names it.
    return QCoreApplication::translate("quelvar::platform", "%1: \"%2\"").arg(reason, program);
}
} // namespace

Error startError(int systemError, const QString &program)
{
    switch (systemError) {
    case ENOENT:
    case ENOTDIR:
        return Error(FileNotFound, describe(Error::standardDescription(FileNotFound), program));
    case EACCES:
    case EPERM:
        return Error(PermissionDenied,
                     describe(Error::standardDescription(PermissionDenied), program));
    default:
        return cannotRun(systemError, program);
    }
}

Error cannotRun(int systemError, const QString &program)
{
    return Error(InvalidProcedureCall,
                 describe(QString::fromLocal8Bit(std::strerror(systemError)), program));
}

Error notAProgram(int number, const QString &why, const QString &program)
{
    return Error(number, QStringLiteral("\"%1\" %2").arg(program, why));
}

bool isMissing(int systemError)
{
    return systemError == ENOENT || systemError == ENOTDIR;
}

} // namespace quelvar::platform
