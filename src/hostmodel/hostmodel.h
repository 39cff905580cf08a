#pragma once

#include "host/host.h"
#include "platform/error.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QMenu;

// The host's object model on real QMenu/QAction: what the stand-in development environment offers
// its add-ins, and what tests drive in-process.
namespace quelvar::hostmodel {

class ModelApplication : public host::HostApplication
{
public:
    // addInMenu is the menu add-ins extend; it must outlive the add-ins' use of it.
    explicit ModelApplication(QMenu *addInMenu);

    std::shared_ptr<host::HostMenu> addInMenu() override;

private:
    std::shared_ptr<host::HostMenu> m_addInMenu;
};

// A menu of the model: the host's add-in menu, or a submenu an add-in added to it.
class ModelMenu : public host::HostMenu
{
public:
    explicit ModelMenu(QMenu *menu);

    std::shared_ptr<host::HostMenuItems> menuItems() override;
    QMenu *menu() const;

private:
    QPointer<QMenu> m_menu;
};

class ModelMenuItems : public host::HostMenuItems
{
public:
    explicit ModelMenuItems(QMenu *menu);

    qint32 count() override;
    std::shared_ptr<host::HostMenuLine> addLine(const QString &caption) override;
    std::shared_ptr<host::HostMenu> addMenu(const QString &caption) override;
    void remove(const std::shared_ptr<host::HostMenuEntry> &entry) override;

private:
    QMenu *liveMenu() const;
    QPointer<QMenu> m_menu;
};

// One clickable line. Its handlers live with its QAction: a click calls each one's AfterClick once,
// in the order they were connected, for as long as the action is in a menu (see clickLine). A
// user's click (QAction::triggered) shows the description of each error in a message box, but
// for a handler given up for not answering (CallTimedOut), whose end the host tells of itself.
class ModelMenuLine : public host::HostMenuLine
{
public:
    explicit ModelMenuLine(QAction *action);

    qint32 connectEvents(const std::shared_ptr<host::ClickHandler> &handler) override;
    void disconnectEvents(qint32 connectionId) override;

    QAction *action() const;

private:
    QAction *liveAction() const;
    QPointer<QAction> m_action;
};

// The handlers now connected to an action, in connection order.
QList<std::shared_ptr<host::ClickHandler>> connectedHandlers(QAction *action);

// The errors that a click's handlers raised, in connection order; empty when all succeeded.
using ClickDone = std::function<void(const QList<platform::Error> &errors)>;

// Clicks line: calls AfterClick on each handler connected to it, in connection order. The host's
// own handlers run at once; one that answers later (host::AsyncClickHandler, as an add-in's does)
// is called without waiting, so the host keeps serving while the add-in works. done runs once, when
// every handler has answered: before clickLine returns when none is an add-in's, else later from
// the event loop (a handler whose add-in died answers with error 440).
void clickLine(QAction *line, ClickDone done);

// The menu as the stand-in host prints it: one row per entry, "POSITION CAPTION", positions
// 1-based, a submenu's entries following it as "2.1", "2.2", ...; each caption whole, as it was
// given, also where the menu shows it shortened.
QStringList describeMenu(const QMenu *menu);

// The action at a position of describeMenu ("2.3"), or nullptr.
QAction *actionAt(const QMenu *menu, const QString &position);

} // namespace quelvar::hostmodel
