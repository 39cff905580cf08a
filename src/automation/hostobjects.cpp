/*
 * Carries the host's menu objects and the add-in's click handlers across a link. reference() turns
 * an object into a path, exporting it through a servant unless it is the other end's; object()
 * turns a path back into this end's object or a proxy. A call on a proxy sends plain values and
 * paths; the servant at the other end resolves them, calls the real object and answers in the same
 * form. Servants also record on the link which entries the other end added, and
 * removeAddedEntries() clears the menus from that record.
 */
#include "hostobjects.h"

#include <QCoreApplication>

#include "protocol.h"

namespace quelvar::automation {

using platform::Error;

namespace {

using namespace operation;

QVariant pathValue(const QDBusObjectPath &path)
{
    return QVariant::fromValue(path);
}

// Needs a non-empty list, as constFirst() does not check; the operations that use it declare one
// object path, "o".
QDBusObjectPath pathArgument(const QVariantList &arguments)
{
    return arguments.constFirst().value<QDBusObjectPath>();
}

// --- Proxies: the add-in's view of the host's objects

// The object of kind T that a host operation gave. Every operation of the host that gives an
// object gives one, so Nothing raises 91 here, and a value that is not an object, or one of the
// add-in's own objects of another kind, 13: the reply is taken as T before anything uses it.
template<typename T>
std::shared_ptr<T> objectResult(Link &link, const QString &member, const QVariantList &values)
{
    // Serves both ways of giving nothing: a reply without values, and the nothing path, which
    // object() turns into null.
    const auto gaveNothing = [&member] {
        return Error(
            platform::ObjectNotSet,
            Error::standardDescription(platform::ObjectNotSet)
                + QCoreApplication::translate("quelvar::automation", ": the host's %1 gave Nothing")
                      .arg(member));
    };
    if (values.isEmpty())
        throw gaveNothing();
    // The type is checked first because value() gives a default path for what it cannot convert,
    // rather than failing.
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

// Keeps no menu of its own: every addInMenu() asks the host again.
class RemoteHostApplication : public host::HostApplication, public Proxy
{
public:
    RemoteHostApplication(Link *link, const QDBusObjectPath &path)
        : Proxy(link, path, QLatin1String(kHostApplicationInterface))
    {}

    std::shared_ptr<host::HostMenu> addInMenu() override
    {
        return objectResult<host::HostMenu>(*link(), kAddInMenu, call(kAddInMenu));
    }
};

class RemoteHostMenu : public host::HostMenu, public Proxy
{
public:
    RemoteHostMenu(Link *link, const QDBusObjectPath &path)
        : Proxy(link, path, QLatin1String(kHostMenuInterface))
    {}

    std::shared_ptr<host::HostMenuItems> menuItems() override
    {
        return objectResult<host::HostMenuItems>(*link(), kMenuItems, call(kMenuItems));
    }
};

// Captions go out as strings and entries as paths; new entries come back as paths, which
// objectResult() turns into the kind asked for.
class RemoteHostMenuItems : public host::HostMenuItems, public Proxy
{
public:
    RemoteHostMenuItems(Link *link, const QDBusObjectPath &path)
        : Proxy(link, path, QLatin1String(kHostMenuItemsInterface))
    {}

    qint32 count() override
    {
        const QVariantList values = call(kCount);
        // toInt() gives 0 for a value it cannot convert, so without this check a malformed reply
        // would pass for an empty menu.
        if (values.size() != 1 || values.constFirst().metaType() != QMetaType::fromType<int>())
            throw automationError(
                AutomationFailure,
                QCoreApplication::translate("quelvar::automation", "Count gave no number"));
        return values.constFirst().toInt();
    }

    std::shared_ptr<host::HostMenuLine> addLine(const QString &caption) override
    {
        return objectResult<host::HostMenuLine>(*link(), kAddLine, call(kAddLine, {caption}));
    }

    std::shared_ptr<host::HostMenu> addMenu(const QString &caption) override
    {
        return objectResult<host::HostMenu>(*link(), kAddMenu, call(kAddMenu, {caption}));
    }

    // An entry that entryPath() refuses raises its error before anything is sent.
    void remove(const std::shared_ptr<host::HostMenuEntry> &entry) override
    {
        call(kRemove, {pathValue(entryPath(entry))});
    }

private:
    // Entries are the host's own, so only proxies of this link are passed back.
    QDBusObjectPath entryPath(const std::shared_ptr<host::HostMenuEntry> &entry) const
    {
        // Null travels as the nothing path and is null again at the other end, so the host's
        // collection decides what removing nothing means.
        if (!entry)
            return QDBusObjectPath(QLatin1String(kNothingPath));
        // The interface does not tell where an entry lives; the cast across to Proxy does. A path
        // has a meaning only on its own link, so a proxy of another link is refused just as a
        // local object is.
        if (auto *proxy = dynamic_cast<const Proxy *>(entry.get());
            proxy && proxy->link() == link())
            return proxy->path();
        throw automationError(TypeMismatch,
                              QCoreApplication::translate("quelvar::automation",
                                                          "the entry is not one of the host's"));
    }
};

class RemoteHostMenuLine : public host::HostMenuLine, public Proxy
{
public:
    RemoteHostMenuLine(Link *link, const QDBusObjectPath &path)
        : Proxy(link, path, QLatin1String(kHostMenuLineInterface))
    {}

    qint32 connectEvents(const std::shared_ptr<host::ClickHandler> &handler) override
    {
        // Checked here because reference() needs a link to export the handler on, before call() is
        // reached.
        if (!link())
            throw objectDisconnected();
        const QVariantList values = call(kConnectEvents, {pathValue(reference(*link(), handler))});
        // A failed conversion would give 0, which the caller could take for a connection id.
        if (values.size() != 1 || values.constFirst().metaType() != QMetaType::fromType<int>())
            throw automationError(
                AutomationFailure,
                QCoreApplication::translate("quelvar::automation", "ConnectEvents gave no id"));
        return values.constFirst().toInt();
    }

    void disconnectEvents(qint32 connectionId) override { call(kDisconnectEvents, {connectionId}); }
};

// --- Servants: the host's objects (and the add-in's handlers) as the other end calls them

void addApplicationOperations(Servant &servant,
                              Link &link,
                              const std::shared_ptr<host::HostApplication> &application)
{
    // The function shares ownership of the application, which so lives as long as the operation,
    // but holds the link by reference: the link has to outlive its servants' operations.
    servant.add(kAddInMenu,
                {QString(), [&link, application](const QVariantList &) {
                     return QVariantList{pathValue(reference(link, application->addInMenu()))};
                 }});
}

void addMenuOperations(Servant &servant, Link &link, const std::shared_ptr<host::HostMenu> &menu)
{
    servant.add(kMenuItems, {QString(), [&link, menu](const QVariantList &) {
                                 return QVariantList{pathValue(reference(link, menu->menuItems()))};
                             }});
}

// Compares the pointers, so it drops the records of this very entry; for one that was never
// recorded, the list stays as it was.
void forgetAddedEntry(Link &link, const std::shared_ptr<host::HostMenuEntry> &entry)
{
    auto &added = link.addedEntries();
    std::erase_if(added, [&entry](const AddedEntry &known) { return known.entry == entry; });
}

void addItemsOperations(Servant &servant,
                        Link &link,
                        const std::shared_ptr<host::HostMenuItems> &items)
{
    servant.add(kCount, {QString(), [items](const QVariantList &) {
                             return QVariantList{int(items->count())};
                         }});
    servant.add(kAddLine, {QStringLiteral("s"), [&link, items](const QVariantList &arguments) {
                               const auto line = items->addLine(arguments.constFirst().toString());
                               // Recorded before reference(): should the export raise an error,
                               // the line is in the menu all the same, and removeAddedEntries()
                               // can still take it away. The collection is kept with it because
                               // removal goes through the collection that added it.
                               link.addedEntries().push_back({items, line});
                               return QVariantList{pathValue(reference(link, line))};
                           }});
    servant.add(kAddMenu, {QStringLiteral("s"), [&link, items](const QVariantList &arguments) {
                               const auto menu = items->addMenu(arguments.constFirst().toString());
                               // What the other end later adds inside this submenu is recorded
                               // after it, under the submenu's own collection;
                               // removeAddedEntries() relies on that order.
                               link.addedEntries().push_back({items, menu});
                               return QVariantList{pathValue(reference(link, menu))};
                           }});
    servant.add(kRemove, {QStringLiteral("o"), [&link, items](const QVariantList &arguments) {
                              const auto entry
                                  = object<host::HostMenuEntry>(link, pathArgument(arguments));
                              // Forgotten only once the collection has let it go: if remove()
                              // raises an error, the record stays for removeAddedEntries().
                              items->remove(entry);
                              forgetAddedEntry(link, entry);
                              return QVariantList{};
                          }});
}

void addLineOperations(Servant &servant,
                       Link &link,
                       const std::shared_ptr<host::HostMenuLine> &line)
{
    servant.add(kConnectEvents,
                {QStringLiteral("o"), [&link, line](const QVariantList &arguments) {
                     // An add-in's handler arrives as a RemoteClickHandler, so the line holds a
                     // proxy and its clicks travel back over the link. The nothing path is passed
                     // on as null.
                     const auto handler = object<host::ClickHandler>(link, pathArgument(arguments));
                     return QVariantList{int(line->connectEvents(handler))};
                 }});
    servant.add(kDisconnectEvents, {QStringLiteral("i"), [line](const QVariantList &arguments) {
                                        line->disconnectEvents(arguments.constFirst().toInt());
                                        return QVariantList{};
                                    }});
}

void addHandlerOperations(Servant &servant, const std::shared_ptr<host::ClickHandler> &handler)
{
    // The empty reply is given after AfterClick() returns, so its arrival tells the caller that
    // the handler is done.
    servant.add(kAfterClick, {QString(), [handler](const QVariantList &) {
                                  handler->AfterClick();
                                  return QVariantList{};
                              }});
}

// Null gives the nothing path, a proxy going home gives its original path, and the rest is
// exported. Without the second case an object sent back to its owner would arrive there as a proxy
// of a proxy.
template<typename T> QDBusObjectPath referenceTo(Link &link, const std::shared_ptr<T> &object)
{
    if (!object)
        return QDBusObjectPath(QLatin1String(kNothingPath));
    // Only a proxy of this very link qualifies: the path of another link's proxy would name some
    // other object here, or none, so that proxy is exported like an object of this end.
    if (auto *proxy = dynamic_cast<const Proxy *>(object.get()); proxy && proxy->link() == &link)
        return proxy->path();
    const LocalObject local = LocalObject::of(object);
    // The maker captures the local variable by reference, so it may run only during this call and
    // must not be kept.
    return reference(link, local, [&link, &local] { return hostKindsServant(link, local); });
}

// This end's object at path, taken as the kind that member selects.
template<typename T>
std::shared_ptr<T>
ownObject(Link &link, const QDBusObjectPath &path, std::shared_ptr<T> LocalObject::*member)
{
    // A path of this end without a servant names an object no longer exported, which is reported
    // as a disconnection and not as a wrong type.
    const auto servant = link.servantAt(path.path());
    if (!servant)
        throw objectDisconnected();
    // A null field means that the object is not of that kind: a line's path asked for with
    // &LocalObject::menu raises TypeMismatch, unless the object is a menu too.
    auto local = servant->object().*member;
    if (!local)
        throw automationError(TypeMismatch);
    return local;
}

// P is the proxy class to use for the other end's objects; T, the interface, follows from member.
// The nothing path is settled first, before the link is asked whose path it is.
template<typename P, typename T>
std::shared_ptr<T>
objectAt(Link &link, const QDBusObjectPath &path, std::shared_ptr<T> LocalObject::*member)
{
    if (path.path() == QLatin1String(kNothingPath))
        return nullptr;
    if (link.isOwnPath(path.path()))
        return ownObject(link, path, member);
    // No field is compared here as it is for this end's objects: P rests on the kind the caller
    // asked for.
    return link.proxy<P>(path);
}

} // namespace

QDBusObjectPath reference(Link &link,
                          const LocalObject &object,
                          const std::function<std::unique_ptr<Servant>()> &makeServant)
{
    // Only the identity is used here; what the other end can call is settled by the servant that
    // makeServant gives.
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

std::unique_ptr<Servant> hostKindsServant(Link &link, const LocalObject &local)
{
    // The kinds are tested one by one, not as alternatives: an object that is both a line and a
    // handler gets two interfaces and both sets of operations.
    QStringList interfaces;
    if (local.application)
        interfaces << QLatin1String(kHostApplicationInterface);
    if (local.menu)
        interfaces << QLatin1String(kHostMenuInterface);
    if (local.items)
        interfaces << QLatin1String(kHostMenuItemsInterface);
    if (local.line)
        interfaces << QLatin1String(kHostMenuLineInterface);
    if (local.handler)
        interfaces << QLatin1String(kClickHandlerInterface);

    // The constructor takes the finished list of names, so the same tests run again below for the
    // operations. A new kind needs its place in both runs, or its interface would be announced
    // without operations, or the reverse.
    auto servant = std::make_unique<Servant>(local, interfaces);
    if (local.application)
        addApplicationOperations(*servant, link, local.application);
    if (local.menu)
        addMenuOperations(*servant, link, local.menu);
    if (local.items)
        addItemsOperations(*servant, link, local.items);
    if (local.line)
        addLineOperations(*servant, link, local.line);
    if (local.handler)
        addHandlerOperations(*servant, local.handler);
    return servant;
}

// Each of these specializations pairs a proxy class with a LocalObject field, and both have to
// stand for the same kind: the first serves the other end's paths, the second this end's.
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

// An entry may be a line or a submenu, so no single proxy class or field fits and objectAt()
// cannot serve; the checks follow its order.
template<> std::shared_ptr<host::HostMenuEntry> object(Link &link, const QDBusObjectPath &path)
{
    if (path.path() == QLatin1String(kNothingPath))
        return nullptr;
    if (!link.isOwnPath(path.path())) {
        // No proxy comes to stand for this path, so the link is told of the refusal before the
        // error is raised.
        link.refuseReference(path);
        throw automationError(
            TypeMismatch,
            QCoreApplication::translate("quelvar::automation", "not an entry of this end's menus"));
    }
    const auto servant = link.servantAt(path.path());
    if (!servant)
        throw objectDisconnected();
    // A line is tried before a menu, and either is returned as an entry. An object that is
    // neither, such as a mere collection, ends in the mismatch below.
    if (servant->object().line)
        return servant->object().line;
    if (servant->object().menu)
        return servant->object().menu;
    throw automationError(TypeMismatch);
}

// Does not resolve the path as objectResult() does: the nothing path goes back to the caller as it
// is, and an empty reply is an AutomationFailure here, not ObjectNotSet.
QDBusObjectPath pathResult(const QVariantList &values)
{
    if (values.size() != 1
        || values.constFirst().metaType() != QMetaType::fromType<QDBusObjectPath>())
        throw automationError(
            AutomationFailure,
            QCoreApplication::translate("quelvar::automation", "the reply gave no object"));
    return values.constFirst().value<QDBusObjectPath>();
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
    // The callback owns done, since it runs after this method has returned. It passes the outcome
    // on and drops the reply's values, as AfterClick gives none.
    callAsync(
        kAfterClick, {}, [done = std::move(done)](const Outcome &outcome, const QVariantList &) {
            done(outcome);
        });
}

int removeAddedEntries(Link &link)
{
    // Swapping in an empty list gives the loop one of its own, which nothing that remove() sets
    // off can change through the link; a second call finds nothing left to take away.
    auto added = std::exchange(link.addedEntries(), {});
    int removed = 0;
    // With a submenu added first and a line inside it second, the line goes first; the other way
    // round, its collection's menu would be gone before its turn.
    for (auto entry = added.rbegin(); entry != added.rend(); ++entry) {
        try {
            entry->items->remove(entry->entry);
            // Reached only when remove() returned: of three entries where one removal raises
            // Error, the result is 2.
            ++removed;
        } catch (const Error &) {
            // Gone with its submenu, or taken away by the host itself.
        }
    }
    return removed;
}

} // namespace quelvar::automation
