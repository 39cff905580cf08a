#pragma once

#include <QAccessible>
#include <QList>
#include <QString>
#include <QWidget>

#include <ostream>

namespace quelvar::test {

// One widget of a window that Tab stops at: its object name and its accessible name, the text a
// screen reader says for it.
struct FocusStop
{
    QString objectName;
    QString accessibleName;

    friend bool operator==(const FocusStop &, const FocusStop &) = default;
    friend void PrintTo(const FocusStop &stop, std::ostream *out)
    {
        *out << '{' << stop.objectName.toStdString() << ", \"" << stop.accessibleName.toStdString()
             << "\"}";
    }
};

// The widgets of window that Tab stops at, in tab order (the window's focus chain), each with its
// accessible name as QAccessible gives it.
inline QList<FocusStop> focusStops(QWidget &window)
{
    QList<FocusStop> stops;
    for (QWidget *widget = window.nextInFocusChain(); widget && widget != &window;
         widget = widget->nextInFocusChain()) {
        const bool stopsHere = widget->window() == &window
                               && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus
                               && widget->isEnabled() && widget->isVisibleTo(&window);
        if (!stopsHere)
            continue;
        const QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        stops.append(
            {widget->objectName(), accessible ? accessible->text(QAccessible::Name) : QString()});
    }
    return stops;
}

} // namespace quelvar::test
