#pragma once

#include "link.h"

#include "host/asyncclickhandler.h"
#include "host/host.h"

#include <QDBusObjectPath>

#include <memory>

// Host objects and click handlers on a link. Either end passes them as object paths and takes
// them back as the object itself (its own) or as a proxy that implements the same src/host
// interface (the other end's). The add-in's proxies of host objects block on every call; the
// host reaches the add-in's handlers through RemoteClickHandler::afterClickAsync.
namespace quelvar::automation {

// The path that stands for object on link: "/" for none, the path of a proxy of link's other
// end, else object exported by this end (one more reference counted for the other end). An
// object is served with the operations of every kind it is: a QuelvarClass is a ClickHandler too.
QDBusObjectPath reference(Link &link, const std::shared_ptr<host::HostApplication> &object);
QDBusObjectPath reference(Link &link, const std::shared_ptr<host::HostMenu> &object);
QDBusObjectPath reference(Link &link, const std::shared_ptr<host::HostMenuItems> &object);
QDBusObjectPath reference(Link &link, const std::shared_ptr<host::HostMenuLine> &object);
QDBusObjectPath reference(Link &link, const std::shared_ptr<host::ClickHandler> &object);

// The same path, exporting any object through the servant that makeServant gives: for a class
// of the add-in's own, whose operations go beyond the host interfaces.
QDBusObjectPath reference(Link &link,
                          const LocalObject &object,
                          const std::function<std::unique_ptr<Servant>()> &makeServant);

// The servant of local with the operations of every host kind it is; its interfaces follow.
std::unique_ptr<Servant> hostKindsServant(Link &link, const LocalObject &local);

// The object path stands for: null for "/", this end's own object, else a proxy of the other
// end's. Raises Error 13 when path names one of this end's objects of another kind (and for a
// menu entry of the other end's: the host's menus hold only its own entries), 440 when it names
// an object of this end's that is no longer exported.
template<typename T> std::shared_ptr<T> object(Link &link, const QDBusObjectPath &path);

template<> std::shared_ptr<host::HostApplication> object(Link &link, const QDBusObjectPath &path);
template<> std::shared_ptr<host::HostMenu> object(Link &link, const QDBusObjectPath &path);
template<> std::shared_ptr<host::HostMenuItems> object(Link &link, const QDBusObjectPath &path);
template<> std::shared_ptr<host::HostMenuLine> object(Link &link, const QDBusObjectPath &path);
template<> std::shared_ptr<host::HostMenuEntry> object(Link &link, const QDBusObjectPath &path);
template<> std::shared_ptr<host::ClickHandler> object(Link &link, const QDBusObjectPath &path);

// The path in the first value of a reply that gives an object.
QDBusObjectPath pathResult(const QVariantList &values);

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

// Takes away what link's other end added to this end's menus and did not remove, the latest
// first; entries that are gone already are skipped. Gives how many were taken away.
int removeAddedEntries(Link &link);

} // namespace quelvar::automation
