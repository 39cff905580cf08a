#pragma once

#include <QString>

class QFont;
class QMessageBox;
class QWidget;

// Window managers cut a title that does not fit the frame: the host's own windows are made wide
// enough for theirs.
namespace quelvar::addinhost {

// The title a window manager shows for window: its own, then the application's display name
// after a dash, as the toolkit hands it over on X11.
QString shownTitle(const QWidget *window);

// The least outer width whose title bar shows title whole: the text in font, made bold as most
// themes draw titles, plus a quarter for themes with a larger title font, plus room for the
// window menu, minimize, maximize and close buttons and the frame's edges.
int widthForTitle(const QString &title, const QFont &font);

// Widens window (not yet shown) to widthForTitle of its shown title in its own font.
void fitTitle(QWidget *window);
// The same for a message box, which chooses its own size when shown: it is kept at least that
// wide.
void fitTitle(QMessageBox *box);

} // namespace quelvar::addinhost
