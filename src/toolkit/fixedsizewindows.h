#pragma once

class QWindow;

// Fixed-size windows on Wayland. Qt 6.4's own window decoration there (bradient) draws a
// maximise button on every window, whatever its flags say, and a click on it asks the compositor
// for the maximised state; a window whose minimum and maximum size are the same then answers the
// compositor's maximised size with its own, which weston takes for a protocol error and ends the
// process with. So a fixed-size window honours a maximise: it may grow while it is maximised and
// gets its fixed size back once it is restored.
namespace quelvar::toolkit {

// Watches window from now on (once; again is harmless). Only on Wayland: elsewhere the window
// manager offers no maximise to a window of a fixed size.
void honourMaximise(QWindow *window);
// The same on any platform, for tests where no compositor offers a maximise.
void honourMaximiseOnAnyPlatform(QWindow *window);

// Calls honourMaximise() for every window of this process as it is shown.
void honourMaximiseOfEveryWindow();

} // namespace quelvar::toolkit
