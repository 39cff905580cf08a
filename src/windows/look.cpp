#include "look.h"

#include "toolkit/screen.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPushButton>
#include <QWindow>

namespace quelvar::windows {

namespace {

// Shown if it is hidden, restored if it is minimised, raised and activated.
void bringToFront(QWidget &window)
{
    if (window.windowState() & Qt::WindowMinimized)
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    if (!window.isVisible())
        window.show();
    window.raise();
    window.activateWindow();
}

// Window managers may minimise a window that says it has no minimise button. A modal dialog
// minimised leaves every other window of the add-in blocked and no way to reach the dialog, so a
// modal one comes straight back.
class ModalStaysUp : public QObject
{
public:
    explicit ModalStaysUp(QDialog &window)
        : QObject(&window)
        , m_window(window)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_window && event->type() == QEvent::WindowStateChange
            && (m_window.windowState() & Qt::WindowMinimized) && m_window.isModal())
            // Not from within the window system's own state change.
            QMetaObject::invokeMethod(this, &ModalStaysUp::restore, Qt::QueuedConnection);
        return false;
    }

private:
    void restore()
    {
        if ((m_window.windowState() & Qt::WindowMinimized) && m_window.isVisible())
            bringToFront(m_window);
    }

    QDialog &m_window;
};

// Whether modal keeps window from input: all windows for one modal to the application, else the
// window it stands over and those that one stands over in turn.
bool blocks(const QWidget &modal, const QWidget &window)
{
    if (&modal == &window)
        return false;
    if (modal.windowModality() == Qt::ApplicationModal)
        return true;
    const QWindow *blocked = window.windowHandle();
    for (const QWindow *over
         = modal.windowHandle() ? modal.windowHandle()->transientParent() : nullptr;
         over;
         over = over->transientParent()) {
        if (over == blocked)
            return true;
    }
    return false;
}

} // namespace

void setUpFixedDialog(QDialog &window, int widthTwips, int heightTwips, TaskBar taskBar)
{
    const Qt::WindowFlags type = taskBar == TaskBar::NotShown ? Qt::Dialog : Qt::Window;
    window.setWindowFlags(type | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint);
    // The sizes given for the windows are those of their client areas: taken as outer sizes,
    // they would cut off the buttons along the windows' bottom edges.
    window.setFixedSize(toolkit::twipsToPixelsX(widthTwips), toolkit::twipsToPixelsY(heightTwips));
    window.setSizeGripEnabled(false);
    new ModalStaysUp(window);
}

void showFromMenu(QWidget &window)
{
    bringToFront(window);
    // A modal dialog that blocks the window comes with it, on top; one that blocks another window
    // (the add-program dialog over the programs window, for the about box) stays where it is.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && blocks(*modal, window))
        bringToFront(*modal);
}

QPushButton *newButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

void placeInTwips(QWidget &control, int left, int top, int width, int height)
{
    control.setGeometry(toolkit::twipsToPixels(left, top, width, height));
}

QFont platformFont(const QString &family, qreal pointSize, bool bold)
{
    QStringList families{family};
    if (family == QLatin1String("MS Sans Serif"))
        families.append(QStringLiteral("Microsoft Sans Serif"));
    families << QStringLiteral("Arial") << QStringLiteral("Liberation Sans")
             << QStringLiteral("Arimo") << QStringLiteral("Nimbus Sans")
             << QStringLiteral("Helvetica") << QStringLiteral("DejaVu Sans Condensed")
             << QStringLiteral("DejaVu Sans") << QStringLiteral("Sans Serif");
    families.removeDuplicates();

    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QColor colorFromBgr(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

} // namespace quelvar::windows
