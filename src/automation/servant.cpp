/*
 * Keeps one served object with the interface names it answers and a table of operations by name,
 * filled through chainable calls and then searched for each call.
 */
#include "servant.h"

namespace quelvar::automation {

Servant::Servant(LocalObject object, QStringList interfaces)
    : m_object(std::move(object))
    , m_interfaces(std::move(interfaces))
{}

Servant &Servant::add(const QString &member, Operation operation)
{
    m_operations.insert_or_assign(member, std::move(operation));
    return *this;
}

Servant &Servant::addInterface(const QString &interface)
{
    if (!m_interfaces.contains(interface))
        m_interfaces.prepend(interface);
    return *this;
}

const Operation *Servant::operation(const QString &member) const
{
    // The pointer leads into the map, whose nodes stay put, so adding other operations later
    // leaves it valid.
    const auto found = m_operations.find(member);
    return found == m_operations.end() ? nullptr : &found->second;
}

bool Servant::answers(const QString &interface) const
{
    return interface.isEmpty() || m_interfaces.contains(interface);
}

} // namespace quelvar::automation
