#include "screen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <optional>

namespace quelvar::toolkit {

namespace {

// Without a screen (no application yet) the platform's usual 96 DPI.
constexpr qreal kDefaultDpi = 96.0;

QScreen *primaryScreen()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
               ? QGuiApplication::primaryScreen()
               : nullptr;
}

qreal dpiX()
{
    const QScreen *screen = primaryScreen();
    return screen ? screen->logicalDotsPerInchX() : kDefaultDpi;
}

qreal dpiY()
{
    const QScreen *screen = primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : kDefaultDpi;
}

int toPixels(int twips, qreal dpi)
{
    return int(std::lround(twips * dpi / kTwipsPerInch));
}

int toTwips(int pixels, qreal dpi)
{
    return int(std::lround(pixels * kTwipsPerInch / dpi));
}

} // namespace

int twipsToPixelsX(int twips)
{
    return toPixels(twips, dpiX());
}

int twipsToPixelsY(int twips)
{
    return toPixels(twips, dpiY());
}

QRect twipsToPixels(int left, int top, int width, int height)
{
    return QRect(
        twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width), twipsToPixelsY(height));
}

int pixelsToTwipsX(int pixels)
{
    return toTwips(pixels, dpiX());
}

int pixelsToTwipsY(int pixels)
{
    return toTwips(pixels, dpiY());
}

int screenWidth()
{
    const QScreen *screen = primaryScreen();
    return screen ? pixelsToTwipsX(screen->geometry().width()) : 0;
}

int screenHeight()
{
    const QScreen *screen = primaryScreen();
    return screen ? pixelsToTwipsY(screen->geometry().height()) : 0;
}

namespace {

// Where window's frame goes to be centred; nothing without a screen.
std::optional<QPoint> centredPosition(const QWidget &window)
{
    const QScreen *screen = window.screen() ? window.screen() : primaryScreen();
    if (!screen)
        return std::nullopt;
    const QRect area = screen->geometry();
    const QSize outer = window.frameGeometry().size();
    return QPoint(area.x() + (area.width() - outer.width()) / 2,
                  area.y() + (area.height() - outer.height()) / 2);
}

// Centres a window again once its window manager has framed it: a window is centred when it
// loads, before it is shown, and its frame is not known until the window manager has put one
// around the shown window. Goes as soon as it has done so, or when the window has been moved
// from where it was centred (by the user, or by a window manager that places windows itself).
class FrameCentring : public QObject
{
public:
    FrameCentring(QWidget &window, QPoint placed)
        : QObject(&window)
        , m_window(window)
        , m_placed(placed)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_window
            && (event->type() == QEvent::Move || event->type() == QEvent::Show
                || event->type() == QEvent::Expose || event->type() == QEvent::Resize))
            check();
        return false;
    }

private:
    void check()
    {
        if (m_done || !m_window.isVisible())
            return;
        const QRect frame = m_window.frameGeometry();
        const QRect client = m_window.geometry();
        // Window managers keep either the frame or the client where it was asked for.
        if (frame.topLeft() != m_placed && client.topLeft() != m_placed) {
            finish();
            return;
        }
        if (frame == client)
            return; // not framed yet
        finish();
        if (const std::optional<QPoint> centred = centredPosition(m_window))
            m_window.move(*centred);
    }

    void finish()
    {
        m_done = true;
        m_window.removeEventFilter(this);
        deleteLater();
    }

    QWidget &m_window;
    const QPoint m_placed;
    bool m_done = false;
};

} // namespace

void centreOnScreen(QWidget &window)
{
    const std::optional<QPoint> centred = centredPosition(window);
    if (!centred)
        return;
    // move() places a window's frame, so this centres the outer rectangle.
    window.move(*centred);
    if (window.isWindow() && !window.isVisible() && window.frameGeometry() == window.geometry())
        new FrameCentring(window, *centred);
}

} // namespace quelvar::toolkit
