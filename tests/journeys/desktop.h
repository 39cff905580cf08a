#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

// What a user does and sees on the X display of $DISPLAY, through xdotool, xwininfo and
// ImageMagick's import: windows found by their titles, keys and clicks, pictures of windows, and
// texts read the way a user copies them (the clipboard and the selection of this process's own
// Qt connection to the same display).
namespace quelvar::journeys {

using WindowId = QString;

// A generous bound for anything another process has to do in answer to input.
inline constexpr int kWaitMs = 20000;

// Runs an X tool; gives its standard output, or nothing when it failed.
std::optional<QString> runTool(const QString &program, const QStringList &arguments);
bool xdotool(const QStringList &arguments);

// The visible windows whose title matches the regular expression (anchor it: "^Quelvar$").
QList<WindowId> visibleWindows(const QString &titlePattern);
// Waits for exactly one visible window of that title.
std::optional<WindowId> waitForWindow(const QString &titlePattern, int timeoutMs = kWaitMs);
// Waits until no visible window has that title.
bool waitForNoWindow(const QString &titlePattern, int timeoutMs = kWaitMs);
// Titles of every visible window, for failure messages.
QStringList visibleTitles();

// Raises the window and gives it the focus, waiting until it has it.
bool activate(const WindowId &window);
// Waits until the window manager has given window the keyboard focus (after another window went,
// it takes its time to hand it back); false when it did not within the time.
bool waitForActive(const WindowId &window, int timeoutMs = kWaitMs);
// Keys in xdotool's names ("alt+a", "Return"), to the window that has the focus.
void keys(const QStringList &names);
void key(const QString &name);
void type(const QString &text);
// Clicks inside the window's client area; repeat 2 is a double click.
void click(const WindowId &window, QPoint at, int repeat = 1);
// The close box in the window manager's frame, clicked.
void clickCloseBox(const WindowId &window);

QRect geometry(const WindowId &window);
// The frame around the client, from the window manager: left, right, top, bottom.
std::optional<QMargins> frameExtents(const WindowId &window);
// xwininfo's map state: "IsViewable", "IsUnMapped", "IsUnviewable".
QString mapState(const WindowId &window);

// The popup menus the host shows now (Qt menus are windows of their own), left to right.
QList<QRect> openPopupMenus(const WindowId &hostWindow);
// The same with their windows.
QList<std::pair<WindowId, QRect>> openPopupMenuWindows(const WindowId &hostWindow);

// A picture of the window's client area as it is on the screen.
QImage picture(const WindowId &window);
bool saveScreen(const QString &file);

// Clipboard: what the focused control copies with these keys; nothing when nothing was copied.
std::optional<QString> copiedText(const QStringList &copyKeys);
// Primary selection: what a triple click at that point of the window selects (a label's text).
std::optional<QString> selectedText(const WindowId &window, QPoint at);

} // namespace quelvar::journeys
