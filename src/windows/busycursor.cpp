#include "busycursor.h"

#include "files/filelock.h"

#include <QCursor>
#include <QGuiApplication>

namespace quelvar::windows {

void showBusyCursorWhileSavesWait()
{
    files::setLockWaitHook([](bool waiting) {
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return; // a program without windows (--list, --add): nothing to show it on
        // The X11 platform plugin sends the change at once, so that it shows while this thread
        // blocks in the wait.
        if (waiting)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    });
}

} // namespace quelvar::windows
