#pragma once

#include <QIcon>

namespace quelvar::toolkit {

// The application's icon, in every size it is painted in (icon/painticon.cpp, at build time):
// the host's window and every window of the add-in carry it, in the title bar a window manager
// or Qt's own Wayland decoration draws, and in the task bar. Its images are decoded when it is
// first asked for one.
QIcon applicationIcon();

// The same icon as Qt makes it from the image files: each image decoded as it is added.
QIcon applicationIconDecodedAtOnce();

} // namespace quelvar::toolkit
