#include "modalguards.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace quelvar::toolkit {

CancelWhenOwnerHides::CancelWhenOwnerHides(QDialog &dialog, QWidget &owner)
    : QObject(&dialog)
    , m_dialog(dialog)
{
    owner.installEventFilter(this);
}

bool CancelWhenOwnerHides::eventFilter(QObject *, QEvent *event)
{
    // Not a hide the window manager sends (minimising, another desktop).
    if (event->type() == QEvent::Hide && !event->spontaneous() && m_dialog.isVisible())
        m_dialog.reject();
    return false;
}

// Owned by the application too: a release that never comes (the keys up before the application
// saw them, the program ending first) would leave it behind otherwise.
KeysDownAcrossClose::KeysDownAcrossClose()
    : QObject(QCoreApplication::instance())
{
    QCoreApplication::instance()->installEventFilter(this);
}

void KeysDownAcrossClose::swallowUntilReleased()
{
    m_swallowing = true;
    if (m_down.isEmpty())
        stop();
}

bool KeysDownAcrossClose::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return keyEvent(*static_cast<QKeyEvent *>(event));
    case QEvent::MouseButtonPress:
        if (m_swallowing)
            stop();
        return false;
    default:
        return false;
    }
}

bool KeysDownAcrossClose::keyEvent(const QKeyEvent &event)
{
    const int key = event.key();
    const bool press = event.type() == QEvent::KeyPress;
    if (!m_swallowing) {
        if (!event.isAutoRepeat()) {
            if (press)
                m_down.insert(key);
            else
                m_down.remove(key);
        }
        return false;
    }
    if (!m_down.contains(key) || (press && !event.isAutoRepeat())) {
        stop();
        return false;
    }
    if (!press && !event.isAutoRepeat()) {
        m_down.remove(key);
        if (m_down.isEmpty())
            stop();
    }
    return true;
}

void KeysDownAcrossClose::stop()
{
    QCoreApplication::instance()->removeEventFilter(this);
    deleteLater();
}

void closeCompletionOnAccept(QFileDialog &dialog)
{
    // The dialog announces the files chosen before it hides.
    QObject::connect(&dialog, &QFileDialog::filesSelected, &dialog, [&dialog] {
        for (const QLineEdit *box : dialog.findChildren<QLineEdit *>()) {
            if (const QCompleter *completion = box->completer())
                completion->popup()->hide();
        }
    });
}

} // namespace quelvar::toolkit
