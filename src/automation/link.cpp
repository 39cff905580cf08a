#include "link.h"

#include <QCoreApplication>

#include "protocol.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>

#include <limits>

namespace quelvar::automation {

using platform::Error;

namespace {

const QString kLocalPath = QStringLiteral("/org/freedesktop/DBus/Local");
const QString kLocalInterface = QStringLiteral("org.freedesktop.DBus.Local");
using operation::kRelease;

// Runs handlers later from the event loop of the current thread, also when the link that owed
// them is gone by then.
void deliverLater(std::vector<ReplyHandler> handlers, const Error &error)
{
    if (handlers.empty())
        return;
    auto *courier = new QObject;
    QMetaObject::invokeMethod(
        courier,
        [courier, handlers = std::move(handlers), error] {
            courier->deleteLater();
            for (const ReplyHandler &handler : handlers)
                handler(error, {});
        },
        Qt::QueuedConnection);
}

// Our operations take basic types only, so a signature has one letter per argument.
Error wrongArguments(const QString &member, const QString &expected, const QString &given)
{
    const int number = expected.size() == given.size() ? TypeMismatch : WrongArguments;
    return automationError(
        number,
        QCoreApplication::translate("quelvar::automation", "%1 takes (%2), was given (%3)")
            .arg(member, expected, given));
}

// The values of a reply to member, or the error it is: the one the other end sent, or error 5 for
// values beyond the link's bounds, which this end takes no more than it sends.
QVariantList replyValues(const QString &member, const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw errorFromReply(reply);
    if (auto refused = beyondLinkBounds(member, reply.arguments(), Values::OfReply))
        throw *refused;
    return reply.arguments();
}

} // namespace

void completeLater(ReplyHandler done, const Error &error)
{
    deliverLater({std::move(done)}, error);
}

// Receives every call for a path under this end's prefix.
class Link::Dispatcher : public QDBusVirtualObject
{
public:
    explicit Dispatcher(Link *link)
        : m_link(link)
    {}

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        m_link->serve(message);
        return true;
    }

private:
    Link *m_link;
};

Link::Link(const QDBusConnection &connection, LinkEnd end, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_connectionName(connection.name())
    , m_end(end)
    , m_dispatcher(std::make_unique<Dispatcher>(this))
{
    m_open = m_connection.isConnected()
             && m_connection.registerVirtualObject(
                 prefix(), m_dispatcher.get(), QDBusConnection::SubPath);
    if (m_open)
        m_connection.connect(QString(),
                             kLocalPath,
                             kLocalInterface,
                             QStringLiteral("Disconnected"),
                             this,
                             SLOT(otherEndGone()));
    if (m_end == LinkEnd::AddIn) {
        m_runEnd = new QTimer(this);
        m_runEnd->setSingleShot(true);
        m_runEnd->setInterval(0);
        connect(m_runEnd, &QTimer::timeout, this, [this] {
            if (m_open)
                notify(QDBusObjectPath(QLatin1String(kHostLinkPath)),
                       QLatin1String(kHostLinkInterface),
                       operation::kSettled);
        });
    }
}

// Proxies that outlive the link see a null link and raise 440.
Link::~Link()
{
    close();
}

QString Link::prefix() const
{
    return m_end == LinkEnd::Host ? QStringLiteral("/host") : QStringLiteral("/addin");
}

bool Link::isOwnPath(const QString &path) const
{
    return path == prefix() || path.startsWith(prefix() + u'/');
}

void Link::close()
{
    if (!m_open)
        return;
    m_connection.unregisterObject(prefix(), QDBusConnection::UnregisterTree);
    // Our reference may be the connection's last. Should its thread still be delivering the other
    // end's "Disconnected" to us then, the delivery would take a reference of a connection already
    // being deleted, and the host crash when it drops it. Disconnecting waits for that thread, and
    // after it nothing of ours is left for it to deliver to.
    m_connection.disconnect(QString(),
                            kLocalPath,
                            kLocalInterface,
                            QStringLiteral("Disconnected"),
                            this,
                            SLOT(otherEndGone()));
    finish();
    QDBusConnection::disconnectFromPeer(m_connectionName);
}

void Link::abandon(const Error &why)
{
    if (!m_open)
        return;
    m_endError = why;
    close();
}

void Link::otherEndGone()
{
    close();
}

// Everything that ends with the link. The connection object goes too: the socket closes only
// when no QDBusConnection refers to it any more.
void Link::finish()
{
    m_open = false;
    m_connection = QDBusConnection(QString());

    std::vector<ReplyHandler> pending;
    for (auto &[id, handler] : std::exchange(m_pendingCalls, {}))
        pending.push_back(std::move(handler));
    deliverLater(std::move(pending), m_endError.value_or(objectDisconnected()));

    // Dropping a served object may run code that reaches for this link; it finds it closed.
    auto exports = std::exchange(m_exports, {});
    m_pathByIdentity.clear();
    exports.clear();

    emit ended();
}

QDBusObjectPath Link::exportObject(const void *identity,
                                   const std::function<std::unique_ptr<Servant>()> &makeServant)
{
    if (!m_open)
        throw objectDisconnected();
    if (const auto known = m_pathByIdentity.find(identity); known != m_pathByIdentity.end()) {
        ++m_exports.at(known->second).references;
        return QDBusObjectPath(known->second);
    }
    const QString path = prefix() + u'/' + QString::number(++m_lastExportId);
    m_exports.emplace(path, Export{std::shared_ptr<Servant>(makeServant()), 1, false});
    m_pathByIdentity.emplace(identity, path);
    return QDBusObjectPath(path);
}

void Link::exportAt(const QString &path, std::unique_ptr<Servant> servant)
{
    Q_ASSERT(isOwnPath(path));
    m_exports.insert_or_assign(path, Export{std::shared_ptr<Servant>(std::move(servant)), 0, true});
}

std::shared_ptr<Servant> Link::servantAt(const QString &path) const
{
    const auto found = m_exports.find(path);
    return found == m_exports.end() ? nullptr : found->second.servant;
}

int Link::exportCount() const
{
    return int(std::count_if(
        m_exports.begin(), m_exports.end(), [](const auto &entry) { return !entry.second.fixed; }));
}

void Link::release(const QString &path, int count)
{
    const auto found = m_exports.find(path);
    // The other end can give back only references it was given: a path it was never given, or
    // any other count, is its fault, and the exports stay as they were.
    if (found == m_exports.end())
        throw Error(platform::InvalidProcedureCall,
                    QCoreApplication::translate("quelvar::automation",
                                                "Release(%1) of %2, which is not exported")
                        .arg(count)
                        .arg(path));
    if (count <= 0 || count > found->second.references)
        throw Error(platform::InvalidProcedureCall,
                    QCoreApplication::translate("quelvar::automation",
                                                "Release(%1) of %2, which holds %3 references")
                        .arg(count)
                        .arg(path)
                        .arg(found->second.references));
    found->second.references -= count;
    if (found->second.references > 0)
        return;
    m_pathByIdentity.erase(found->second.servant->object().identity);
    // The servant may hold the last reference to an object whose destructor reaches this link.
    const auto servant = std::move(found->second.servant);
    m_exports.erase(found);
}

void Link::serve(const QDBusMessage &message)
{
    const QString member = message.member();
    if (member == kRelease && message.interface() == QLatin1String(kObjectInterface)) {
        // One-way as this end sends it; a peer that asks for a reply to a wrong one gets the error.
        try {
            if (message.signature() != QLatin1String("i"))
                throw wrongArguments(member, QStringLiteral("i"), message.signature());
            release(message.path(), message.arguments().constFirst().toInt());
            if (m_open && message.isReplyRequired())
                m_connection.send(message.createReply());
        } catch (const Error &error) {
            if (m_open && message.isReplyRequired())
                m_connection.send(errorReply(message, error));
        }
        return;
    }

    if (member == operation::kSettled && message.interface() == QLatin1String(kHostLinkInterface)
        && m_end == LinkEnd::Host) {
        emit settled();
        return;
    }

    ++m_callsServed;
    QDBusMessage reply;
    try {
        // Held for the whole call: what the call does may drop the export.
        const std::shared_ptr<Servant> servant = servantAt(message.path());
        if (!servant)
            throw objectDisconnected();
        const Operation *operation = servant->operation(member);
        if (!operation || !servant->answers(message.interface()))
            throw automationError(NotSupported, member);
        if (message.signature() != operation->signature)
            throw wrongArguments(member, operation->signature, message.signature());
        if (auto refused = beyondLinkBounds(member, message.arguments()))
            throw *refused;
        const QVariantList values = operation->run(message.arguments());
        if (auto refused = beyondLinkBounds(member, values, Values::OfReply))
            throw *refused;
        reply = message.createReply(values);
    } catch (...) {
        reply = errorReply(message, platform::currentError([](const QString &detail) {
                               return automationError(AutomationFailure, detail);
                           }));
    }
    if (m_open && message.isReplyRequired())
        m_connection.send(reply);
}

QVariantList Link::call(const QDBusObjectPath &path,
                        const QString &interface,
                        const QString &member,
                        const QVariantList &arguments)
{
    if (!m_open)
        throw objectDisconnected();
    if (auto refused = beyondLinkBounds(member, arguments))
        throw *refused;
    QDBusMessage message
        = QDBusMessage::createMethodCall(QString(), path.path(), interface, member);
    message.setArguments(arguments);
    const QDBusMessage reply = m_connection.call(message, QDBus::Block);
    if (m_runEnd && !m_runEnd->isActive())
        m_runEnd->start();
    return replyValues(member, reply);
}

void Link::callAsync(const QDBusObjectPath &path,
                     const QString &interface,
                     const QString &member,
                     const QVariantList &arguments,
                     ReplyHandler done)
{
    if (!m_open) {
        deliverLater({std::move(done)}, objectDisconnected());
        return;
    }
    if (auto refused = beyondLinkBounds(member, arguments)) {
        deliverLater({std::move(done)}, *refused);
        return;
    }
    QDBusMessage message
        = QDBusMessage::createMethodCall(QString(), path.path(), interface, member);
    message.setArguments(arguments);
    const QDBusPendingCall pending
        = m_connection.asyncCall(message, std::numeric_limits<int>::max());
    const quint64 id = ++m_lastCallId;
    m_pendingCalls.emplace(id, std::move(done));
    auto *watcher = new QDBusPendingCallWatcher(pending, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id, watcher, member] {
        watcher->deleteLater();
        const auto found = m_pendingCalls.find(id);
        if (found == m_pendingCalls.end())
            return;
        const ReplyHandler handler = std::move(found->second);
        m_pendingCalls.erase(found);
        emit callAnswered();
        QVariantList values;
        try {
            values = replyValues(member, watcher->reply());
        } catch (const Error &error) {
            handler(error, {});
            return;
        }
        handler(std::nullopt, values);
    });
    emit callSent();
}

void Link::notify(const QDBusObjectPath &path,
                  const QString &interface,
                  const QString &member,
                  const QVariantList &arguments)
{
    if (!m_open || beyondLinkBounds(member, arguments))
        return;
    QDBusMessage message
        = QDBusMessage::createMethodCall(QString(), path.path(), interface, member);
    message.setArguments(arguments);
    message.setAutoStartService(false);
    m_connection.send(message);
}

void Link::adopt(Proxy &proxy, const ImportKey &key)
{
    proxy.m_kind = key.second;
}

void Link::refuseReference(const QDBusObjectPath &path)
{
    if (isOwnPath(path.path()) || path.path() == QLatin1String(kNothingPath))
        return;
    notify(path, QLatin1String(kObjectInterface), kRelease, {1});
}

void Link::proxyGone(const ImportKey &key, int received)
{
    if (const auto found = m_imports.find(key); found != m_imports.end() && found->second.expired())
        m_imports.erase(found);
    if (received > 0)
        notify(QDBusObjectPath(key.first), QLatin1String(kObjectInterface), kRelease, {received});
}

Proxy::Proxy(Link *link, const QDBusObjectPath &path, QString interface)
    : m_link(link)
    , m_path(path)
    , m_interface(std::move(interface))
{}

Proxy::~Proxy()
{
    if (m_link)
        m_link->proxyGone({m_path.path(), m_kind}, m_received);
}

QVariantList Proxy::call(const QString &member, const QVariantList &arguments) const
{
    if (!m_link)
        throw objectDisconnected();
    return m_link->call(m_path, m_interface, member, arguments);
}

void Proxy::callAsync(const QString &member, const QVariantList &arguments, ReplyHandler done) const
{
    if (!m_link) {
        deliverLater({std::move(done)}, objectDisconnected());
        return;
    }
    m_link->callAsync(m_path, m_interface, member, arguments, std::move(done));
}

} // namespace quelvar::automation
