#pragma once

#include <QString>

// Where the toolkit shows windows, and what a program says when it has nowhere to.
namespace quelvar::toolkit {

// Whether the environment names a display (X11 or Wayland) or a platform plugin of Qt's.
bool hasDisplay();

// Qt ends the process with abort() when its platform plugin cannot start: a display that does
// not answer, a plugin that is not installed. From beginStartWatch() to endStartWatch(), while
// the application object is made, that ends the process with status 1 instead: what Qt said on
// the way there (all of it under QT_DEBUG_PLUGINS=1), then the failure as one error line
// (printError), the same line as when no display is named at all. The messages of a start that
// went well are written out at its end.
void beginStartWatch(const QString &failure);
void endStartWatch();

} // namespace quelvar::toolkit
