#include "fileerror.h"

#include "platform/error.h"

#include <QCoreApplication>

#include <cstring>

namespace quelvar::files {

void raiseFileError(const QString &action, const QString &path, const QString &reason)
{
    throw platform::Error(
        platform::PathFileAccessError,
        //: %1 is the platform's error text, %2 what failed ("cannot write"), %3 the file
        //: and %4 the reason.
        QCoreApplication::translate("quelvar::files", "%1: %2 \"%3\": %4")
            .arg(platform::Error::standardDescription(platform::PathFileAccessError),
                 action,
                 path,
                 reason));
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace quelvar::files
