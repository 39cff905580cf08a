#pragma once

#include <QColor>
#include <QFont>

class QDialog;
class QPushButton;
class QWidget;

// How the add-in's windows look: the platform's fixed dialog frames, places in twips, its font
// names and its colour numbers.
namespace quelvar::windows {

enum class TaskBar { Shown, NotShown };

// Makes window a fixed-size dialog window without minimise and maximise buttons, whose client
// area is width x height twips. A window left out of the task bar is a dialog-type window: window
// managers keep those, transient for the application, off their task bars. While the window runs
// modally it does not stay minimised, since it would leave the add-in's other windows blocked.
void setUpFixedDialog(QDialog &window, int widthTwips, int heightTwips, TaskBar taskBar);

// Shows a window from its menu line, modeless: shown if it is hidden, restored if it was
// minimised (window managers offer minimising even to windows that say they have no minimise
// button, and a window kept off the task bar is hard to find again), raised and activated. A
// modal dialog that blocks it, such as the add-program dialog over the programs window, comes
// back with it and on top, since the window is of no use without it; one that blocks only
// another window (that dialog, for the about box) is left where it is.
void showFromMenu(QWidget &window);

// A button whose object name is its control's name (cmdOK, ...), so it can be found by it.
QPushButton *newButton(const QString &name, const QString &text, QWidget *parent);

// Places a control, in twips, in its parent's client area.
void placeInTwips(QWidget &control, int left, int top, int width, int height);

// A font by the platform's name ("MS Sans Serif", "Arial") and size in points; where that face is
// not installed, the nearest one that is: a face with the same metrics if there is one, else a
// condensed sans serif, which keeps texts within the widths they were designed for.
QFont platformFont(const QString &family, qreal pointSize, bool bold = false);

// A colour written the platform's way, 0x00BBGGRR.
QColor colorFromBgr(quint32 bgr);

} // namespace quelvar::windows
