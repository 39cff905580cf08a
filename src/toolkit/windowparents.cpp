#include "windowparents.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#ifdef QUELVAR_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace quelvar::toolkit {

namespace {

void keepModalOverItsParent(QWindow &modal);

// A dialog; a window of its own (one in the task bar) stands over nothing, as the platform has it.
bool standsOverAnother(const QWindow *window)
{
    return window->type() == Qt::Dialog;
}

class ParentOnShow : public QObject
{
public:
    ParentOnShow(QWindow *foreign, QObject *parent)
        : QObject(parent)
        , m_foreign(foreign)
        , m_onX11(QGuiApplication::platformName() == QLatin1String("xcb"))
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Before the window reaches the display: the parent is told with its first mapping.
        if (event->type() != QEvent::Show || !watched->isWindowType())
            return false;
        auto *window = static_cast<QWindow *>(watched);
        // A modal window over one of ours (the file dialog over the add-program dialog) is kept
        // over it, and on X11 locks nothing the window manager would find above it.
        if (window->transientParent() && window->modality() != Qt::NonModal
            && window->transientParent() != m_foreign)
            keepModalOverItsParent(*window);
        if (window->transientParent() || !standsOverAnother(window) || window == m_foreign)
            return false;
        // On X11 a window manager keeps the focus off every window a modal one stands over,
        // however far up: the host would be locked while the add-in's dialog is open.
        if (m_onX11 && window->modality() != Qt::NonModal)
            return false;
        // A window just hidden may still be told as the focus window for a moment.
        QWindow *focus = QGuiApplication::focusWindow();
        if (focus && focus != window && focus->isVisible())
            window->setTransientParent(focus);
        else if (m_foreign)
            window->setTransientParent(m_foreign);
        return false;
    }

private:
    QWindow *m_foreign;
    bool m_onX11;
};

#ifdef QUELVAR_HAVE_XCB
xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie
        = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

// Asks the window manager to take the modal state off a mapped window, as EWMH has a client
// change the state of a window the window manager manages (a _NET_WM_STATE client message).
void dropModalState(QWindow &window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window.winId());
    message.type = atom(connection, "_NET_WM_STATE");
    message.data.data32[0] = 0; // remove
    message.data.data32[1] = atom(connection, "_NET_WM_STATE_MODAL");
    message.data.data32[3] = 1; // from an application
    xcb_send_event(connection,
                   0,
                   root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
}

// Once the window manager shows the window (it is managed by then), each time it is shown.
class UnmarkModalWhenShown : public QObject
{
public:
    explicit UnmarkModalWhenShown(QWindow &window)
        : QObject(&window)
        , m_window(window)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &m_window)
            return false;
        if (event->type() == QEvent::Hide)
            m_unmarked = false;
        else if (event->type() == QEvent::Expose && m_window.isExposed() && !m_unmarked) {
            m_unmarked = true;
            dropModalState(m_window);
        }
        return false;
    }

private:
    QWindow &m_window;
    bool m_unmarked = false;
};
#endif

// The window a modal one stands over (and so blocks), activated (a click on it, under a window
// manager that lets it have the focus), hands the focus on to the modal window, where the keys
// are of use. Owned by the modal window: it goes with it.
class FocusGoesToTheModal : public QObject
{
public:
    FocusGoesToTheModal(QWindow &modal, QWindow &blocked)
        : QObject(&modal)
        , m_modal(modal)
        , m_blocked(&blocked)
    {
        blocked.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_blocked && event->type() == QEvent::FocusIn && m_modal.isVisible()
            && m_modal.modality() != Qt::NonModal) {
            // Not from within the activation itself.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_modal.isVisible()) {
                        m_modal.raise();
                        m_modal.requestActivate();
                    }
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWindow &m_modal;
    QPointer<QWindow> m_blocked;
};

// A modal window that stands over another: the focus handed on to it, and on X11 no modal state
// for the window manager (see standOverModally). Once per window.
void keepModalOverItsParent(QWindow &modal)
{
    QWindow *parent = modal.transientParent();
    if (!parent || modal.findChild<FocusGoesToTheModal *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new FocusGoesToTheModal(modal, *parent);
#ifdef QUELVAR_HAVE_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        new UnmarkModalWhenShown(modal);
#endif
}

} // namespace

void standOverModally(QWidget &dialog, QWidget &window)
{
    dialog.setWindowModality(Qt::WindowModal);
    // The native windows, so that the dialog's can be told which one it stands over.
    dialog.winId();
    window.winId();
    QWindow *handle = dialog.windowHandle();
    if (handle->transientParent() == window.windowHandle())
        return;
    handle->setTransientParent(window.windowHandle());
    keepModalOverItsParent(*handle);
}

void standOverTheFocusWindowOr(quintptr foreignWindow)
{
    QWindow *foreign = nullptr;
    if (foreignWindow != 0 && QGuiApplication::platformName() == QLatin1String("xcb"))
        foreign = QWindow::fromWinId(WId(foreignWindow));
    if (foreign)
        static_cast<QObject *>(foreign)->setParent(qApp);
    qApp->installEventFilter(new ParentOnShow(foreign, qApp));
}

} // namespace quelvar::toolkit
