#pragma once

#include <QtGlobal>

// Which window each of this process's windows stands over (its transient parent): the window
// manager keeps it above that one, and a Wayland compositor places it over it.
namespace quelvar::toolkit {

// From now on, a dialog shown without a parent of its own stands over this process's window that
// has the focus, else over foreignWindow: another process's window, by its native id (on X11
// only; 0 for none). Windows of their own (those in the task bar), popups, tool tips and the like
// are left alone, and so, on X11, are modal dialogs: a window manager keeps the focus off every
// window a modal one stands over, so the other process's window would be locked meanwhile.
void standOverTheFocusWindowOr(quintptr foreignWindow);

} // namespace quelvar::toolkit
