#include "windowparents.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

namespace quelvar::toolkit {

namespace {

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

} // namespace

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
