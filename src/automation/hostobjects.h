#pragma once

#include "link.h"
#include "servant.h"

#include "host/host.h"

#include <QDBusObjectPath>

#include <functional>
#include <memory>

// Host objects and click handlers on a link, as references both ways. Either end passes them as
// object paths and takes them back as the object itself (its own, served by hostservants.h) or as
// a proxy that implements the same src/host interface (the other end's, hostproxies.h).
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

} // namespace quelvar::automation
