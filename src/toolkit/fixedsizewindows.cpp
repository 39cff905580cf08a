#include "fixedsizewindows.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace quelvar::toolkit {

namespace {

const QString kWatchName = QStringLiteral("quelvar-honour-maximise");

bool isMaximised(Qt::WindowStates states)
{
    return states & (Qt::WindowMaximized | Qt::WindowFullScreen);
}

// The widget whose window this is: its size limits are the widget's, which would put the
// window's back at the next layout.
QWidget *widgetOf(QWindow *window)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window)
            return widget;
    }
    return nullptr;
}

class MaximiseWatch : public QObject
{
public:
    explicit MaximiseWatch(QWindow *window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(kWatchName);
        // The decoration's click changes the state at once and only then does the compositor
        // answer: the limits must be gone before its answer is applied.
        connect(window, &QWindow::windowStateChanged, this, &MaximiseWatch::follow);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Restored: the compositor's answer gave the window its normal size back; only now may
        // the limits return, or the window would shrink while still configured maximised.
        if (watched == m_window && event->type() == QEvent::Resize && m_fixedSize
            && !isMaximised(m_window->windowStates()) && m_window->size() == *m_fixedSize)
            fixAgain();
        return false;
    }

private:
    void follow(Qt::WindowState state)
    {
        if (!isMaximised(state) || m_fixedSize)
            return;
        if (m_window->minimumSize() != m_window->maximumSize())
            return;
        m_fixedSize = m_window->minimumSize();
        if (QWidget *widget = widgetOf(m_window)) {
            widget->setMinimumSize(0, 0);
            widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        } else {
            m_window->setMinimumSize(QSize(0, 0));
            m_window->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        }
    }

    void fixAgain()
    {
        const QSize size = *std::exchange(m_fixedSize, std::nullopt);
        if (QWidget *widget = widgetOf(m_window)) {
            widget->setFixedSize(size);
        } else {
            m_window->setMinimumSize(size);
            m_window->setMaximumSize(size);
        }
    }

    QWindow *m_window;
    std::optional<QSize> m_fixedSize;
};

class ShownWindows : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWindowType())
            honourMaximise(static_cast<QWindow *>(watched));
        return false;
    }
};

} // namespace

void honourMaximise(QWindow *window)
{
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        honourMaximiseOnAnyPlatform(window);
}

void honourMaximiseOnAnyPlatform(QWindow *window)
{
    if (!window->findChild<MaximiseWatch *>(kWatchName, Qt::FindDirectChildrenOnly))
        new MaximiseWatch(window);
}

void honourMaximiseOfEveryWindow()
{
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return;
    qApp->installEventFilter(new ShownWindows(qApp));
}

} // namespace quelvar::toolkit
