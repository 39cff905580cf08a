/*
 * Lets code at one end use the other end's objects through the src/host interfaces. Methods send
 * their operation with call(), and those that give a result have the reply's shape checked first,
 * by objectResult() or numberResult(). Objects given as arguments travel as paths, and a path in a
 * reply becomes an object through object<T>(), normally another proxy to call on.
 * afterClickAsync() alone takes its answer in a callback.
 */
#include "hostproxies.h"

#include "hostobjects.h"
#include "protocol.h"

#include <QCoreApplication>

namespace quelvar::automation {

using platform::Error;
using namespace operation;

namespace {

// The object of kind T that a host operation gave. Every operation of the host that gives an
// object gives one, so Nothing raises 91 here, and a value that is not an object, or one of the
// add-in's own objects of another kind, 13: the reply is taken as T before anything uses it.
template<typename T>
std::shared_ptr<T> objectResult(Link &link, const QString &member, const QVariantList &values)
{
    const auto gaveNothing = [&member] {
        return Error(
            platform::ObjectNotSet,
            Error::standardDescription(platform::ObjectNotSet)
                + QCoreApplication::translate("quelvar::automation", ": the host's %1 gave Nothing")
                      .arg(member));
    };
    // Nothing comes in two forms: a reply without values, caught here, and the path "/", for which
    // object<T>() gives null below. Both raise the same error.
    if (values.isEmpty())
        throw gaveNothing();
    // The type must match exactly, so a string that spells a path is refused;
    // value<QDBusObjectPath>() would turn it into an empty path without complaint.
    if (values.size() != 1
        || values.constFirst().metaType() != QMetaType::fromType<QDBusObjectPath>())
        throw automationError(
            TypeMismatch,
            QCoreApplication::translate("quelvar::automation", "the host's %1 gave no object")
                .arg(member));
    auto result = object<T>(link, values.constFirst().value<QDBusObjectPath>());
    if (!result)
        throw gaveNothing();
    return result;
}

// The number a host operation gave, for what.
qint32 numberResult(const QVariantList &values, const char *noNumber)
{
    // Exactly one int passes: a string "3" or a 64-bit number is refused, not converted. The
    // callers only mark noNumber for translation; it is translated here, on failure.
    if (values.size() != 1 || values.constFirst().metaType() != QMetaType::fromType<int>())
        throw automationError(AutomationFailure,
                              QCoreApplication::translate("quelvar::automation", noNumber));
    return values.constFirst().toInt();
}

QVariant pathValue(const QDBusObjectPath &path)
{
    // Keeps the path's own type in the argument list, so that it is not sent as a plain string.
    return QVariant::fromValue(path);
}

} // namespace

RemoteHostApplication::RemoteHostApplication(Link *link, const QDBusObjectPath &path)
    : Proxy(link, path, QLatin1String(kHostApplicationInterface))
{}

std::shared_ptr<host::HostMenu> RemoteHostApplication::addInMenu()
{
    // A chain such as addInMenu()->menuItems()->addLine("Run") is three calls to the host, each
    // reply giving the proxy that the next call is made on.
    return objectResult<host::HostMenu>(*link(), kAddInMenu, call(kAddInMenu));
}

RemoteHostMenu::RemoteHostMenu(Link *link, const QDBusObjectPath &path)
    : Proxy(link, path, QLatin1String(kHostMenuInterface))
{}

std::shared_ptr<host::HostMenuItems> RemoteHostMenu::menuItems()
{
    return objectResult<host::HostMenuItems>(*link(), kMenuItems, call(kMenuItems));
}

RemoteHostMenuItems::RemoteHostMenuItems(Link *link, const QDBusObjectPath &path)
    : Proxy(link, path, QLatin1String(kHostMenuItemsInterface))
{}

qint32 RemoteHostMenuItems::count()
{
    return numberResult(call(kCount),
                        QT_TRANSLATE_NOOP("quelvar::automation", "Count gave no number"));
}

std::shared_ptr<host::HostMenuLine> RemoteHostMenuItems::addLine(const QString &caption)
{
    return objectResult<host::HostMenuLine>(*link(), kAddLine, call(kAddLine, {caption}));
}

std::shared_ptr<host::HostMenu> RemoteHostMenuItems::addMenu(const QString &caption)
{
    return objectResult<host::HostMenu>(*link(), kAddMenu, call(kAddMenu, {caption}));
}

void RemoteHostMenuItems::remove(const std::shared_ptr<host::HostMenuEntry> &entry)
{
    QDBusObjectPath path{QLatin1String(kNothingPath)};
    // A null entry is sent as "/", which leaves the answer to the host.
    if (entry) {
        const auto *proxy = dynamic_cast<const Proxy *>(entry.get());
        // Only a proxy of this same link has a path that the host can resolve: on another link the
        // same path could name a different object. An entry implemented in this process is refused
        // too, before anything is sent.
        if (!proxy || proxy->link() != link())
            throw automationError(TypeMismatch,
                                  QCoreApplication::translate(
                                      "quelvar::automation", "the entry is not one of the host's"));
        path = proxy->path();
    }
    call(kRemove, {pathValue(path)});
}

RemoteHostMenuLine::RemoteHostMenuLine(Link *link, const QDBusObjectPath &path)
    : Proxy(link, path, QLatin1String(kHostMenuLineInterface))
{}

qint32 RemoteHostMenuLine::connectEvents(const std::shared_ptr<host::ClickHandler> &handler)
{
    // The handler is exported on the link before call() is reached, so a link that is gone has to
    // be caught here.
    if (!link())
        throw objectDisconnected();
    // A handler of this end goes out as an exported reference through which the host can call
    // back; a null one goes as "/". The number returned is the id that disconnectEvents() takes.
    return numberResult(call(kConnectEvents, {pathValue(reference(*link(), handler))}),
                        QT_TRANSLATE_NOOP("quelvar::automation", "ConnectEvents gave no id"));
}

void RemoteHostMenuLine::disconnectEvents(qint32 connectionId)
{
    call(kDisconnectEvents, {connectionId});
}

RemoteClickHandler::RemoteClickHandler(Link *link, const QDBusObjectPath &path)
    : Proxy(link, path, QLatin1String(kClickHandlerInterface))
{}

void RemoteClickHandler::AfterClick()
{
    call(kAfterClick);
}

void RemoteClickHandler::afterClickAsync(host::ClickAnswer done)
{
    // The callback owns done and does not capture this, so it uses nothing of the proxy when the
    // answer comes. The reply's values are dropped; only the outcome is passed on.
    callAsync(
        kAfterClick, {}, [done = std::move(done)](const Outcome &outcome, const QVariantList &) {
            done(outcome);
        });
}

QDBusObjectPath pathResult(const QVariantList &values)
{
    // Stricter in one way and looser in another than objectResult(): an empty reply is a failure
    // like any other wrong shape, but the path is returned unresolved, so "/" passes and is left
    // to the caller.
    if (values.size() != 1
        || values.constFirst().metaType() != QMetaType::fromType<QDBusObjectPath>())
        throw automationError(
            AutomationFailure,
            QCoreApplication::translate("quelvar::automation", "the reply gave no object"));
    return values.constFirst().value<QDBusObjectPath>();
}

} // namespace quelvar::automation
