#pragma once

#include <QRect>

class QWidget;

// The platform's screen measures: lengths in twips, 1440 to the inch, converted with the screen's
// logical DPI (15 twips a pixel at 96 DPI).
namespace quelvar::toolkit {

inline constexpr int kTwipsPerInch = 1440;

// Pixels for a length in twips, across (X) and down (Y), rounded to the nearest pixel.
int twipsToPixelsX(int twips);
int twipsToPixelsY(int twips);

// The rectangle in pixels for a place given in twips; each of the four numbers is converted on its
// own, as the platform places controls.
QRect twipsToPixels(int left, int top, int width, int height);

// Twips for a length in pixels.
int pixelsToTwipsX(int pixels);
int pixelsToTwipsY(int pixels);

// The size of the screen in twips.
int screenWidth();
int screenHeight();

// Moves a top-level window so that its outer (frame) rectangle is centred on its screen; its size
// stays. A window that no window manager has framed yet counts with its client size; once one
// has framed it (after it is first shown), it is centred once more with its frame, unless it has
// been moved meanwhile.
void centreOnScreen(QWidget &window);

} // namespace quelvar::toolkit
