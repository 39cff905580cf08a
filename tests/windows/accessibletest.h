#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QList>
#include <QString>
#include <QWidget>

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

} // namespace quelvar::test
