#pragma once

#include <QtGlobal>

class QWidget;

// Which window each of this process's windows stands over (its transient parent): the window
// manager keeps it above that one, and a Wayland compositor places it over it.
namespace quelvar::toolkit {

// From now on, a dialog shown without a parent of its own stands over this process's window that
// has the focus, else over foreignWindow: another process's window, by its native id (on X11
// only; 0 for none). Windows of their own (those in the task bar), popups, tool tips and the like
// are left alone, and so, on X11, are modal dialogs: a window manager keeps the focus off every
// window a modal one stands over, so the other process's window would be locked meanwhile.
void standOverTheFocusWindowOr(quintptr foreignWindow);

// Makes dialog, before it runs modally, modal to window alone and its transient: it blocks that
// window (and the windows window stands over), not the others, and the window manager or
// compositor keeps it above window, also when another process's window it stands over is
// raised. On X11 the dialog is not marked modal to the window manager once it is shown: a window
// manager keeps the focus off every window a modal one stands over however far up, which would
// lock the host the programs window stands over.
void standOverModally(QWidget &dialog, QWidget &window);

} // namespace quelvar::toolkit
