#include "hostwindow.h"

#include "addinloader.h"
#include "addinmanager.h"
#include "offeredaddins.h"
#include "titlewidth.h"

#include "automation/addinconnection.h"
#include "toolkit/messagebox.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

namespace quelvar::addinhost {

HostWindow::HostWindow()
{
    setObjectName(QStringLiteral("frmHost"));
    setWindowTitle(tr("Development Environment"));
    resize(640, 400);

    QMenu *fileMenu = menuBar()->addMenu(tr("&File"));
    fileMenu->setObjectName(QStringLiteral("mnuFile"));
    QAction *exitAction = fileMenu->addAction(tr("E&xit"));
    // Goes through close() so that leaving by the menu also passes closeEvent and its unloading.
    connect(exitAction, &QAction::triggered, this, &QWidget::close);

    m_addInMenu = menuBar()->addMenu(tr("&Add-Ins"));
    m_addInMenu->setObjectName(QStringLiteral("mnuAddIns"));
    m_addInManagerAction = m_addInMenu->addAction(tr("&Add-In Manager..."));
    connect(m_addInManagerAction, &QAction::triggered, this, &HostWindow::showAddInManager);
}

void HostWindow::setLoader(AddInLoader *loader)
{
    if (m_loader)
        disconnect(m_loader, nullptr, this, nullptr);
    m_loader = loader;
    if (!m_loader)
        return;
    // Said once for each death; the loader has already taken the add-in's entries away.
    // Each names the add-in as the Add-In Manager shows it.
    connect(m_loader, &AddInLoader::addInDied, this, [](const QString &progId, const QString &how) {
        const QString name = addInCaption(progId);
        //: %1 is the add-in's description, %2 how its process ended ("Killed (signal 9)").
        toolkit::MsgBox(
            how.isEmpty()
                ? tr("The add-in \"%1\" has ended unexpectedly; its menu entries were removed.")
                      .arg(name)
                : tr("The add-in \"%1\" has ended unexpectedly: %2. Its menu entries were "
                     "removed.")
                      .arg(name, how));
    });
    // Also while the host closes: the box comes before the window goes.
    connect(m_loader,
            &AddInLoader::addInEndedAbnormally,
            this,
            [](const QString &progId, const QString &how) {
                toolkit::MsgBox(
                    tr("The add-in \"%1\" was unloaded, but its process ended abnormally: %2.")
                        .arg(addInCaption(progId), how));
            });
    connect(m_loader, &AddInLoader::classRecordsPassedOver, this, [](const QString &message) {
        toolkit::MsgBox(message);
    });
    connect(m_loader, &AddInLoader::addInNotAnswering, this, [](const QString &progId) {
        //: %2 is how it failed, as "did not answer within 5 seconds" is translated.
        toolkit::MsgBox(
            tr("The add-in \"%1\" %2; it was ended and its menu entries were removed.")
                .arg(addInCaption(progId), automation::AddInConnection::notAnsweringText()));
    });
}

void HostWindow::closeEvent(QCloseEvent *event)
{
    if (!m_loader || m_unloaded || m_loader->loaded().isEmpty()) {
        event->accept();
        return;
    }
    event->ignore();
    // The first request gets false and goes on; a later one that comes this far gets true and
    // stays ignored, so no second unloadAll starts.
    if (std::exchange(m_unloading, true))
        return;
    unloadAll(*m_loader, [this] {
        // Closed also when an add-in failed to unload: it was asked.
        m_unloaded = true;
        close();
    });
}

namespace {
// Runs a job once, when a window is first exposed: by then a window manager has placed it.
class OnFirstExpose : public QObject
{
public:
    // The window is the parent, so a window destroyed before it was exposed takes the filter and
    // its job along.
    OnFirstExpose(QWindow *window, std::function<void()> job)
        : QObject(window)
        , m_window(window)
        , m_job(std::move(job))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An expose event also comes when a window stops being exposed, hence the second test.
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed()) {
            // Removed before the job is moved out, so that another expose cannot find an empty
            // m_job.
            m_window->removeEventFilter(this);
            // From the event loop: the job may open a modal box, which must not run inside the
            // window's own event.
            QTimer::singleShot(0, m_window, std::move(m_job));
            // Deferred, because this object's own eventFilter is still running.
            deleteLater();
        }
        return false;
    }

private:
    QWindow *m_window;
    std::function<void()> m_job;
};
} // namespace

void HostWindow::whenShown(std::function<void()> job)
{
    QWindow *window = windowHandle();
    // There is no window handle before the native window is created; the job then runs at once,
    // inside this call.
    if (!window || window->isExposed()) {
        job();
        return;
    }
    new OnFirstExpose(window, std::move(job));
}

void HostWindow::showAddInManager()
{
    if (!m_loader)
        return;
    // The loads and unloads that OK starts may complete after this dialog is gone; their callbacks
    // hold the loader, not the dialog.
    AddInManagerDialog dialog(*m_loader, this);
    dialog.exec();
}

std::unique_ptr<QMessageBox> HostWindow::messageBox(const QString &text)
{
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::NoIcon, windowTitle(), text, QMessageBox::Ok, this);
    fitTitle(box.get());
    return box;
}

void HostWindow::showMessage(const QString &text)
{
    // The temporary pointer keeps the box alive until exec returns, then deletes it.
    messageBox(text)->exec();
}

} // namespace quelvar::addinhost
