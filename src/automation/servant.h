#pragma once

#include "host/host.h"

#include <QStringList>
#include <QVariantList>

#include <functional>
#include <map>
#include <memory>

// The served side of an object on a link: its operations by name.
namespace quelvar::automation {

// What a served object can be taken as when a reference to it comes back over the link: the
// object itself, not a proxy of a proxy. Filled by casting, so one object can be several kinds
// (a QuelvarClass is also a ClickHandler).
struct LocalObject
{
    std::shared_ptr<void> keep; // keeps the object alive while it is exported
    const void *identity = nullptr;
    std::shared_ptr<host::HostApplication> application;
    std::shared_ptr<host::HostMenu> menu;
    std::shared_ptr<host::HostMenuItems> items;
    std::shared_ptr<host::HostMenuLine> line;
    std::shared_ptr<host::ClickHandler> handler;

    template<typename T> static LocalObject of(const std::shared_ptr<T> &object)
    {
        LocalObject local;
        local.keep = object;
        local.identity = dynamic_cast<const void *>(object.get());
        local.application = std::dynamic_pointer_cast<host::HostApplication>(object);
        local.menu = std::dynamic_pointer_cast<host::HostMenu>(object);
        local.items = std::dynamic_pointer_cast<host::HostMenuItems>(object);
        local.line = std::dynamic_pointer_cast<host::HostMenuLine>(object);
        local.handler = std::dynamic_pointer_cast<host::ClickHandler>(object);
        return local;
    }
};

// A line or submenu that the other end of a link added to one of this end's menus.
struct AddedEntry
{
    std::shared_ptr<host::HostMenuItems> items; // the entries it was added to
    std::shared_ptr<host::HostMenuEntry> entry;
};

// One operation: the D-Bus signature of its arguments ("", "s", "n", "o", ...) and what it does.
// run gets arguments of exactly that signature, gives the reply's values, and may raise Error.
struct Operation
{
    QString signature;
    std::function<QVariantList(const QVariantList &arguments)> run;
};

class Servant
{
public:
    // interfaces: the D-Bus interfaces it answers; a call may also name none.
    Servant(LocalObject object, QStringList interfaces);

    // Adds an operation, or replaces the one of the same name.
    Servant &add(const QString &member, Operation operation);
    Servant &addInterface(const QString &interface);

    const Operation *operation(const QString &member) const;
    bool answers(const QString &interface) const;
    const LocalObject &object() const { return m_object; }
    const QStringList &interfaces() const { return m_interfaces; }

private:
    LocalObject m_object;
    QStringList m_interfaces;
    std::map<QString, Operation> m_operations;
};

} // namespace quelvar::automation
