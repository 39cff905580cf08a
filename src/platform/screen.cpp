/*
 * Converts between twips and pixels, and sizes and centres things on the screen. Each conversion
 * asks the primary screen for the logical DPI of its axis anew, so nothing is cached. Without a
 * screen the conversions use a fixed DPI, while the screen sizes give 0.
 */
#include "screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace quelvar::platform {

namespace {

// Without a screen (no application yet) the platform's usual 96 DPI.
constexpr qreal kDefaultDpi = 96.0;

QScreen *primaryScreen()
{
    // With no application object, or one without a GUI, the cast gives null and QGuiApplication is
    // not asked.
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
    // With 1440 twips to the inch and 96 DPI, 100 twips are 6.67 pixels and become 7.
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

void centreOnScreen(QWidget &window)
{
    const QScreen *screen = window.screen() ? window.screen() : primaryScreen();
    if (!screen)
        return;
    // The area's origin need not be 0: on a second screen at x 1920, 1920 wide, a 1000 wide window
    // lands at 1920 + 460 = 2380.
    const QRect area = screen->geometry();
    const QSize outer = window.frameGeometry().size();
    // move() places a window's frame, so this centres the outer rectangle.
    window.move(area.x() + (area.width() - outer.width()) / 2,
                area.y() + (area.height() - outer.height()) / 2);
}

} // namespace quelvar::platform
