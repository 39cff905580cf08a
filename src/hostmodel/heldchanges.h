#pragma once

#include <QList>

class QAction;
class QMenu;

// A menu the user has open changes in one piece. Lines an add-in adds to it or takes from it while
// it is open wait, and come and go together: when the add-in's run of calls ends
// (applyHeldMenuChanges()), when the menu closes, or, for an add-in that never tells the end of
// its runs, kLongestHoldMs after the last change. So the user sees the old lines or the new ones,
// whole, never a menu half rebuilt. A menu that is not open changes at once.
namespace quelvar::hostmodel {

inline constexpr int kLongestHoldMs = 500;

// The entries of menu as the changes made to it give them, those that wait included.
QList<QAction *> entriesOf(QMenu &menu);

// Adds action, a child of menu, at the end of menu's entries.
void addEntry(QMenu &menu, QAction *action);
// Takes action from menu's entries and deletes it later; a submenu's action goes with its menu.
void removeEntry(QMenu &menu, QAction *action);

// Makes every change that waits, in every menu.
void applyHeldMenuChanges();

} // namespace quelvar::hostmodel
