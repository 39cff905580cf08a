/*
 * Drives and inspects an X11 desktop by running xdotool, xwininfo, xprop and import, and reads
 * their text or image output. Windows are passed around as the id strings xdotool prints, so an id
 * found by a search goes straight into the next tool's arguments. The waiting functions poll
 * through QTest::qWaitFor, which keeps Qt's events running between tries. Text copied elsewhere
 * comes back through this process's own QClipboard, which is first filled with a marker so that a
 * change can be seen.
 */
#include "desktop.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace quelvar::journeys {

namespace {

struct ToolResult
{
    // Stays -1 when a tool does not start, crashes or runs past kWaitMs, so runTool's test for 0
    // covers those cases too.
    int exitCode = -1;
    QString output;
};

ToolResult run(const QString &program, const QStringList &arguments)
{
    // Local on purpose: after a timeout the destructor kills a tool that is still running.
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(kWaitMs) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput())};
}

// Gives one id per output line; a search that matches nothing or fails gives an empty list.
QList<WindowId> search(const QStringList &criteria)
{
    // Without --onlyvisible xdotool also finds windows that are gone or hidden.
    const ToolResult found
        = run(QStringLiteral("xdotool"),
              QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + criteria);
    return found.output.split(u'\n', Qt::SkipEmptyParts);
}

QString windowName(const WindowId &window)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window})
        .output.trimmed();
}

bool overrideRedirect(const WindowId &window)
{
    return run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window})
        .output.contains(QLatin1String("Override Redirect State: yes"));
}

// Stands in the clipboard before a copy, so that even copying the same text twice shows as a
// change.
constexpr char kNothingCopied[] = "\x01nothing copied\x01";

std::optional<QString> waitForNew(QClipboard::Mode mode)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Empty while the new owner has not answered yet; a busy add-in may take its time.
    const bool changed = QTest::qWaitFor(
        [&] {
            const QString text = clipboard->text(mode);
            return !text.isEmpty() && text != QLatin1String(kNothingCopied);
        },
        kWaitMs);
    if (!changed)
        return std::nullopt;
    return clipboard->text(mode);
}

} // namespace

std::optional<QString> runTool(const QString &program, const QStringList &arguments)
{
    const ToolResult result = run(program, arguments);
    if (result.exitCode != 0)
        return std::nullopt;
    return result.output;
}

bool xdotool(const QStringList &arguments)
{
    return runTool(QStringLiteral("xdotool"), arguments).has_value();
}

QList<WindowId> visibleWindows(const QString &titlePattern)
{
    return search({QStringLiteral("--name"), titlePattern});
}

// Waits for exactly one match: with two windows of that title it keeps polling, and gives nothing
// if both are still there at the end.
std::optional<WindowId> waitForWindow(const QString &titlePattern, int timeoutMs)
{
    QList<WindowId> found;
    (void)QTest::qWaitFor(
        [&] {
            found = visibleWindows(titlePattern);
            return found.size() == 1;
        },
        timeoutMs);
    if (found.size() != 1)
        return std::nullopt;
    return found.constFirst();
}

bool waitForNoWindow(const QString &titlePattern, int timeoutMs)
{
    return QTest::qWaitFor([&] { return visibleWindows(titlePattern).isEmpty(); }, timeoutMs);
}

QStringList visibleTitles()
{
    QStringList titles;
    // The pattern is a regular expression; "." matches every name with at least one character.
    for (const WindowId &window : search({QStringLiteral("--name"), QStringLiteral(".")}))
        titles.append(windowName(window));
    return titles;
}

bool activate(const WindowId &window)
{
    return xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
}

bool waitForActive(const WindowId &window, int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            const std::optional<QString> active
                = runTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
            // Ids are compared as text, so the newline that ends the tool's output has to go
            // first.
            return active && active->trimmed() == window;
        },
        timeoutMs);
}

void keys(const QStringList &names)
{
    xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers")} + names);
}

void key(const QString &name)
{
    keys({name});
}

void type(const QString &text)
{
    // The "--" ends the options, so a text such as "--flag" is typed and not taken as one.
    xdotool(
        {QStringLiteral("type"), QStringLiteral("--clearmodifiers"), QStringLiteral("--"), text});
}

void click(const WindowId &window, QPoint at, int repeat)
{
    // The position counts from the window's top left corner. Move and clicks share one xdotool
    // call, so a repeat of 2 arrives as a double click.
    xdotool({QStringLiteral("mousemove"),
             QStringLiteral("--sync"),
             QStringLiteral("--window"),
             window,
             QString::number(at.x()),
             QString::number(at.y()),
             QStringLiteral("click"),
             QStringLiteral("--repeat"),
             QString::number(repeat),
             QStringLiteral("1")});
}

void clickCloseBox(const WindowId &window)
{
    const QRect client = geometry(window);
    // For a client area 300 wide at (100, 120) and a frame with top 20 and right 1, right() is
    // 399, so the click lands at (399 + 1 - 10, 120 - 10) = (390, 110).
    const QMargins frame = frameExtents(window).value_or(QMargins());
    // openbox puts the close box last in the title bar, as wide as the bar is high.
    const int x = client.right() + frame.right() - frame.top() / 2;
    const int y = client.top() - frame.top() / 2;
    xdotool({QStringLiteral("mousemove"),
             QStringLiteral("--sync"),
             QString::number(x),
             QString::number(y),
             QStringLiteral("click"),
             QStringLiteral("1")});
}

QRect geometry(const WindowId &window)
{
    // xwininfo, since xdotool's position of a framed window is off by the frame.
    const QString text = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}).output;
    // The match is case-sensitive, so "Width" does not pick up the "Border width" line. A value
    // that is not found counts as 0.
    const auto value = [&text](const char *name) {
        const QRegularExpression pattern(QLatin1String(name) + QStringLiteral(":\\s*(-?\\d+)"));
        return pattern.match(text).captured(1).toInt();
    };
    return QRect(value("Absolute upper-left X"),
                 value("Absolute upper-left Y"),
                 value("Width"),
                 value("Height"));
}

std::optional<QMargins> frameExtents(const WindowId &window)
{
    const QString text = run(QStringLiteral("xprop"),
                             {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")})
                             .output;
    static const QRegularExpression numbers(
        QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)"));
    const QRegularExpressionMatch match = numbers.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The property lists left, right, top, bottom, while QMargins takes left, top, right, bottom:
    // "1, 1, 20, 5" becomes QMargins(1, 20, 1, 5).
    return QMargins(match.captured(1).toInt(),
                    match.captured(3).toInt(),
                    match.captured(2).toInt(),
                    match.captured(4).toInt());
}

// Empty when xwininfo reports no state, as for a window that no longer exists.
QString mapState(const WindowId &window)
{
    static const QRegularExpression state(QStringLiteral("Map State:\\s*(\\w+)"));
    return state.match(run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}).output)
        .captured(1);
}

QList<std::pair<WindowId, QRect>> openPopupMenuWindows(const WindowId &hostWindow)
{
    QList<std::pair<WindowId, QRect>> popups;
    for (const WindowId &window :
         search({QStringLiteral("--class"), QStringLiteral("addin-host")})) {
        // Menus bypass the window manager, which override redirect shows; ordinary windows of the
        // same class are left out by it.
        if (window != hostWindow && overrideRedirect(window))
            popups.append({window, geometry(window)});
    }
    // Ordered by left edge, so a submenu opened to the right of its parent comes after it.
    std::sort(popups.begin(), popups.end(), [](const auto &a, const auto &b) {
        return a.second.left() < b.second.left();
    });
    return popups;
}

QList<QRect> openPopupMenus(const WindowId &hostWindow)
{
    QList<QRect> popups;
    for (const auto &[window, rect] : openPopupMenuWindows(hostWindow))
        popups.append(rect);
    return popups;
}

QImage picture(const WindowId &window)
{
    QProcess process;
    process.start(QStringLiteral("import"),
                  {QStringLiteral("-window"), window, QStringLiteral("png:-")});
    if (!process.waitForFinished(kWaitMs))
        return {};
    // One fixed format lets callers compare pictures and pixels directly. Output that is no PNG
    // gives a null image.
    return QImage::fromData(process.readAllStandardOutput(), "PNG")
        .convertToFormat(QImage::Format_RGB32);
}

bool saveScreen(const QString &file)
{
    return runTool(QStringLiteral("import"),
                   {QStringLiteral("-window"), QStringLiteral("root"), file})
        .has_value();
}

std::optional<QString> copiedText(const QStringList &copyKeys)
{
    // The marker must be in place before the keys are sent, or the new text could be overwritten
    // by it.
    QGuiApplication::clipboard()->setText(QLatin1String(kNothingCopied), QClipboard::Clipboard);
    keys(copyKeys);
    return waitForNew(QClipboard::Clipboard);
}

std::optional<QString> selectedText(const WindowId &window, QPoint at)
{
    QGuiApplication::clipboard()->setText(QLatin1String(kNothingCopied), QClipboard::Selection);
    // Three clicks select the text under the pointer, and X11 offers a selection without any copy
    // key.
    click(window, at, 3);
    return waitForNew(QClipboard::Selection);
}

} // namespace quelvar::journeys
