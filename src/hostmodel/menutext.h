#pragma once

#include <QString>

class QAction;
class QFontMetrics;
class QMenu;

// What a menu entry shows of its caption. A caption of any length must not make a menu as wide as
// the screen, so a long one is shortened in its middle and shown whole in the entry's tool tip.
namespace quelvar::hostmodel {

// The caption itself when it is at most maxWidth pixels wide in metrics, else its start and end
// with "…" between them, within maxWidth. "&" marks stay as they are: the access key (the first
// "&" before another character) is always kept, and "&&" (a literal "&") is never split.
QString shortenedMenuText(const QString &caption, const QFontMetrics &metrics, int maxWidth);

// The caption as a user reads it, without its access-key marks ("&&" reads "&").
QString withoutAccessKeys(const QString &caption);

// How wide an entry's text may be in menu: sixty average characters of its font, and never more
// than a third of its screen.
int menuTextWidthLimit(const QMenu &menu);

// Gives action, an entry of menu, caption: shortened past the width limit, the whole caption then
// in its tool tip. captionOf() gives it back whole.
void setMenuCaption(QMenu &menu, QAction &action, const QString &caption);
QString captionOf(const QAction &action);

} // namespace quelvar::hostmodel
