#pragma once

#include "link.h"

#include "host/asyncclickhandler.h"
#include "host/host.h"

#include <QDBusObjectPath>

// The other end's objects as this end holds them: proxies that implement the src/host
// interfaces by calls on a link. The add-in's proxies of host objects block on every call; the
// host reaches the add-in's handlers through RemoteClickHandler::afterClickAsync. Made by
// object() (hostobjects.h) for a path of the other end's, one per path and kind.
namespace quelvar::automation {

class RemoteHostApplication : public host::HostApplication, public Proxy
{
public:
    RemoteHostApplication(Link *link, const QDBusObjectPath &path);
    std::shared_ptr<host::HostMenu> addInMenu() override;
};

class RemoteHostMenu : public host::HostMenu, public Proxy
{
public:
    RemoteHostMenu(Link *link, const QDBusObjectPath &path);
    std::shared_ptr<host::HostMenuItems> menuItems() override;
};

class RemoteHostMenuItems : public host::HostMenuItems, public Proxy
{
public:
    RemoteHostMenuItems(Link *link, const QDBusObjectPath &path);
    qint32 count() override;
    std::shared_ptr<host::HostMenuLine> addLine(const QString &caption) override;
    std::shared_ptr<host::HostMenu> addMenu(const QString &caption) override;
    // Entries are the host's own: only proxies of this link are passed back.
    void remove(const std::shared_ptr<host::HostMenuEntry> &entry) override;
};

class RemoteHostMenuLine : public host::HostMenuLine, public Proxy
{
public:
    RemoteHostMenuLine(Link *link, const QDBusObjectPath &path);
    qint32 connectEvents(const std::shared_ptr<host::ClickHandler> &handler) override;
    void disconnectEvents(qint32 connectionId) override;
};

// A click handler of the other end: the add-in's LaunchItemClass, AboutClass or QuelvarClass,
// as the host holds it on its lines.
class RemoteClickHandler : public host::AsyncClickHandler, public Proxy
{
public:
    RemoteClickHandler(Link *link, const QDBusObjectPath &path);

    // Blocks until the handler answered.
    void AfterClick() override;
    // Calls AfterClick without waiting; done runs once, from the event loop, with the error the
    // handler raised or nothing.
    void afterClickAsync(host::ClickAnswer done) override;
};

// The path in the first value of a reply that gives an object.
QDBusObjectPath pathResult(const QVariantList &values);

} // namespace quelvar::automation
