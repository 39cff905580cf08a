#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QList>
#include <QString>
#include <QWidget>

#include <ostream>

// What assistive technology reads of a window's controls.
namespace quelvar::test {

// The name assistive technology reads for widget; empty when it has none.
inline QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The controls of window that take the focus (by Tab or by a click), in the order they were made.
inline QList<QWidget *> focusableWidgets(const QWidget &window)
{
    QList<QWidget *> focusable;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (widget->window() == &window && widget->focusPolicy() != Qt::NoFocus
            && widget->isEnabled() && !widget->isHidden() && !widget->focusProxy())
            focusable.append(widget);
    }
    return focusable;
}

// One widget of a window that Tab stops at: its object name and its accessible name.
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

// The widgets of window that Tab stops at, in tab order (the window's focus chain).
inline QList<FocusStop> focusStops(QWidget &window)
{
    QList<FocusStop> stops;
    for (QWidget *widget = window.nextInFocusChain(); widget && widget != &window;
         widget = widget->nextInFocusChain()) {
        const bool stopsHere = widget->window() == &window
                               && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus
                               && widget->isEnabled() && widget->isVisibleTo(&window);
        if (stopsHere)
            stops.append({widget->objectName(), accessibleName(widget)});
    }
    return stops;
}

} // namespace quelvar::test
