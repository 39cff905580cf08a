/*
 * Turns host objects and click handlers into object paths for a link, and paths back into objects.
 * Going out, the typed reference() overloads share referenceTo(), which reuses a proxy's path or
 * exports the object. Coming in, the object() specializations for single kinds share objectAt(),
 * which looks up this end's paths among its servants and gives a proxy for the other end's. A menu
 * entry may be of two kinds and is handled apart.
 */
#include "hostobjects.h"

#include "hostproxies.h"
#include "hostservants.h"
#include "protocol.h"

#include <QCoreApplication>

namespace quelvar::automation {

namespace {

template<typename T> QDBusObjectPath referenceTo(Link &link, const std::shared_ptr<T> &object)
{
    if (!object)
        return QDBusObjectPath(QLatin1String(kNothingPath));
    // The other end's object goes back under the path it came with, so its owner gets the object
    // itself and not a proxy of a proxy. A proxy of another link is exported like a local object,
    // since its path means nothing on this one.
    if (auto *proxy = dynamic_cast<const Proxy *>(object.get()); proxy && proxy->link() == &link)
        return proxy->path();
    const LocalObject local = LocalObject::of(object);
    // The lambda refers to locals, so it is good only while this call lasts.
    return reference(link, local, [&link, &local] { return hostKindsServant(link, local); });
}

// This end's object at path, taken as the kind that member selects.
template<typename T>
std::shared_ptr<T>
ownObject(Link &link, const QDBusObjectPath &path, std::shared_ptr<T> LocalObject::*member)
{
    const auto servant = link.servantAt(path.path());
    if (!servant)
        throw objectDisconnected();
    // The member pointer picks the kind: a path to an object that is only a menu, asked for as
    // &LocalObject::handler, finds a servant but a null pointer, and so raises a type mismatch and
    // not a disconnection.
    auto local = servant->object().*member;
    if (!local)
        throw automationError(TypeMismatch);
    return local;
}

// P comes first because callers have to name the proxy type; T follows from the member pointer.
template<typename P, typename T>
std::shared_ptr<T>
objectAt(Link &link, const QDBusObjectPath &path, std::shared_ptr<T> LocalObject::*member)
{
    if (path.path() == QLatin1String(kNothingPath))
        return nullptr;
    if (link.isOwnPath(path.path()))
        return ownObject(link, path, member);
    return link.proxy<P>(path);
}

} // namespace

QDBusObjectPath reference(Link &link,
                          const LocalObject &object,
                          const std::function<std::unique_ptr<Servant>()> &makeServant)
{
    // Unlike the typed overloads, this one tests neither for null nor for a proxy: the caller
    // passes an object of this end.
    return link.exportObject(object.identity, makeServant);
}

QDBusObjectPath reference(Link &link, const std::shared_ptr<host::HostApplication> &object)
{
    return referenceTo(link, object);
}

QDBusObjectPath reference(Link &link, const std::shared_ptr<host::HostMenu> &object)
{
    return referenceTo(link, object);
}

QDBusObjectPath reference(Link &link, const std::shared_ptr<host::HostMenuItems> &object)
{
    return referenceTo(link, object);
}

QDBusObjectPath reference(Link &link, const std::shared_ptr<host::HostMenuLine> &object)
{
    return referenceTo(link, object);
}

QDBusObjectPath reference(Link &link, const std::shared_ptr<host::ClickHandler> &object)
{
    return referenceTo(link, object);
}

template<> std::shared_ptr<host::HostApplication> object(Link &link, const QDBusObjectPath &path)
{
    return objectAt<RemoteHostApplication>(link, path, &LocalObject::application);
}

template<> std::shared_ptr<host::HostMenu> object(Link &link, const QDBusObjectPath &path)
{
    return objectAt<RemoteHostMenu>(link, path, &LocalObject::menu);
}

template<> std::shared_ptr<host::HostMenuItems> object(Link &link, const QDBusObjectPath &path)
{
    return objectAt<RemoteHostMenuItems>(link, path, &LocalObject::items);
}

template<> std::shared_ptr<host::HostMenuLine> object(Link &link, const QDBusObjectPath &path)
{
    return objectAt<RemoteHostMenuLine>(link, path, &LocalObject::line);
}

template<> std::shared_ptr<host::ClickHandler> object(Link &link, const QDBusObjectPath &path)
{
    return objectAt<RemoteClickHandler>(link, path, &LocalObject::handler);
}

template<> std::shared_ptr<host::HostMenuEntry> object(Link &link, const QDBusObjectPath &path)
{
    if (path.path() == QLatin1String(kNothingPath))
        return nullptr;
    if (!link.isOwnPath(path.path())) {
        // No proxy will take over the reference that came with this path, so the link is told
        // before the throw.
        link.refuseReference(path);
        throw automationError(
            TypeMismatch,
            QCoreApplication::translate("quelvar::automation", "not an entry of this end's menus"));
    }
    const auto servant = link.servantAt(path.path());
    if (!servant)
        throw objectDisconnected();
    // An object that is both a line and a menu counts as a line; one that is neither, such as an
    // application, falls through to the mismatch.
    if (servant->object().line)
        return servant->object().line;
    if (servant->object().menu)
        return servant->object().menu;
    throw automationError(TypeMismatch);
}

} // namespace quelvar::automation
