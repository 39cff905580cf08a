/*
 * Turns the other end's calls into calls on this end's menu objects and click handlers.
 * hostKindsServant fills a Servant with lambdas, each filed under a member name with the signature
 * its arguments must have; Link::serve finds one by name, runs it and sends back the values it
 * returns or the error it throws. Objects leave as paths through reference() and come in as paths
 * through object(). Adding an entry also records it in the link's addedEntries, which removal
 * strikes out again and removeAddedEntries empties.
 */
#include "hostservants.h"

#include "hostobjects.h"
#include "protocol.h"

namespace quelvar::automation {

using platform::Error;
using namespace operation;

namespace {

QVariant pathValue(const QDBusObjectPath &path)
{
    return QVariant::fromValue(path);
}

// Needs at least one argument: Link::serve compares the signature before it runs an operation, so
// one declared with "o" has its path here.
QDBusObjectPath pathArgument(const QVariantList &arguments)
{
    return arguments.constFirst().value<QDBusObjectPath>();
}

void addApplicationOperations(Servant &servant,
                              Link &link,
                              const std::shared_ptr<host::HostApplication> &application)
{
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

// Matches by pointer, so entry must be the very object that was recorded, not another one for the
// same menu line.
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
                               // Recorded before the path is made: should reference() throw, the
                               // line is already in the menu and removeAddedEntries can still find
                               // it.
                               link.addedEntries().push_back({items, line});
                               return QVariantList{pathValue(reference(link, line))};
                           }});
    servant.add(kAddMenu, {QStringLiteral("s"), [&link, items](const QVariantList &arguments) {
                               const auto menu = items->addMenu(arguments.constFirst().toString());
                               link.addedEntries().push_back({items, menu});
                               return QVariantList{pathValue(reference(link, menu))};
                           }});
    servant.add(kRemove, {QStringLiteral("o"), [&link, items](const QVariantList &arguments) {
                              const auto entry
                                  = object<host::HostMenuEntry>(link, pathArgument(arguments));
                              // Remove first, forget second: when remove() throws, the entry stays
                              // on record and is tried again by removeAddedEntries.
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
                     const auto handler = object<host::ClickHandler>(link, pathArgument(arguments));
                     // The number returned is what the other end later passes to kDisconnectEvents
                     // to end this connection.
                     return QVariantList{int(line->connectEvents(handler))};
                 }});
    servant.add(kDisconnectEvents, {QStringLiteral("i"), [line](const QVariantList &arguments) {
                                        line->disconnectEvents(arguments.constFirst().toInt());
                                        return QVariantList{};
                                    }});
}

void addHandlerOperations(Servant &servant, const std::shared_ptr<host::ClickHandler> &handler)
{
    servant.add(kAfterClick, {QString(), [handler](const QVariantList &) {
                                  // Runs the handler within the call, so the reply leaves only
                                  // once AfterClick has returned.
                                  handler->AfterClick();
                                  return QVariantList{};
                              }});
}

} // namespace

std::unique_ptr<Servant> hostKindsServant(Link &link, const LocalObject &local)
{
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

    // Link::serve wants both the member and its interface known, so the list above and the
    // operations below must cover the same kinds. Members are looked up by name alone, whatever
    // the kind.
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

int removeAddedEntries(Link &link)
{
    // Emptying the record first makes a second call return 0 and keeps the loop clear of changes
    // to the link's list.
    auto added = std::exchange(link.addedEntries(), {});
    int removed = 0;
    // Backwards, a line added to a new submenu goes before the submenu itself: both are removed
    // and the count is 2.
    for (auto entry = added.rbegin(); entry != added.rend(); ++entry) {
        try {
            entry->items->remove(entry->entry);
            ++removed;
        } catch (const Error &) {
            // Gone with its submenu, or taken away by the host itself.
        }
    }
    return removed;
}

} // namespace quelvar::automation
