#include "busypointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace quelvar::toolkit {

void showBusyPointer(bool busy)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // The X11 platform plugin sends the change at once, so that it shows while the thread that
    // asked blocks in its wait.
    if (busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

} // namespace quelvar::toolkit
