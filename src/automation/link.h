#pragma once

#include "servant.h"

#include "platform/error.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <typeindex>

// One private peer-to-peer D-Bus connection between a host and one add-in process, and the
// objects each end serves on it.
//
// Objects travel as object paths. Each end names its own objects under a prefix of its own
// ("/host/N", "/addin/N"), so a path that comes back is recognised and turned into the object
// itself, never into a proxy of a proxy. A path of the other end's arrives as a proxy
// (hostobjects.h).
//
// Lifetime: every time an end passes one of its objects, it counts one reference for the other
// end; the proxy that receives it counts what it received and, when its last shared_ptr goes,
// sends them back with a one-way Release(i). At zero the export is dropped, and with it the
// exporter's reference to the object. A call for a path no longer exported gets error 440. When
// the link ends, every export is dropped at once.
//
// Calls: call() blocks until the reply (the add-in's calls into the host); callAsync() returns at
// once and completes from the event loop (the host's calls into the add-in), so the host keeps
// serving the add-in's calls while it waits and neither end can deadlock. Incoming calls run one
// at a time on the thread the link lives on, never during a blocking call.
//
// Runs: the add-in's end tells the host with a one-way Settled() once it is back in its event
// loop after blocking calls, so the host knows where a run of calls (a menu's build) ends.
namespace quelvar::automation {

// The outcome of a call: empty when it succeeded, else the error that came back.
using Outcome = std::optional<platform::Error>;
using Completion = std::function<void(const Outcome &outcome)>;
// The outcome and, when the call succeeded, the values of its reply.
using ReplyHandler = std::function<void(const Outcome &outcome, const QVariantList &values)>;

class Proxy;

// Runs done later, exactly once, from the event loop of the current thread, with error: for a
// call that cannot be made at all.
void completeLater(ReplyHandler done, const platform::Error &error);

enum class LinkEnd { Host, AddIn };

class Link : public QObject
{
    Q_OBJECT
public:
    // Serves and calls on connection, an open peer-to-peer connection; end says which end this is.
    Link(const QDBusConnection &connection, LinkEnd end, QObject *parent = nullptr);
    // Closes the link.
    ~Link() override;

    bool isOpen() const { return m_open; }
    // Ends the link for real: the other end learns at once that it is gone. Every export is
    // dropped, pending asynchronous calls complete with error 440, and so do later calls.
    void close();
    // Closes the link because the other end gave no answer: the pending calls complete with why.
    void abandon(const platform::Error &why);
    LinkEnd end() const { return m_end; }

    // --- This end's objects

    // The path of the object identity, counting one more reference for the other end. An object
    // not yet exported is exported with the servant makeServant gives.
    QDBusObjectPath exportObject(const void *identity,
                                 const std::function<std::unique_ptr<Servant>()> &makeServant);
    // Serves servant at a fixed path under this end's prefix for as long as the link lives.
    void exportAt(const QString &path, std::unique_ptr<Servant> servant);
    // The servant of one of this end's paths, or null.
    std::shared_ptr<Servant> servantAt(const QString &path) const;
    bool isOwnPath(const QString &path) const;
    // Counted exports held now (fixed ones not included).
    int exportCount() const;

    // --- The other end's objects

    // The proxy of type P for a path the other end sent; one per path and type while it lives.
    template<typename P> std::shared_ptr<P> proxy(const QDBusObjectPath &path);
    // Gives back the reference that came with a path of the other end's that cannot be used.
    void refuseReference(const QDBusObjectPath &path);

    // --- Calls

    // Calls member on the other end's object at path and waits for the reply. Raises the Error
    // that came back, or 440 when the link is gone.
    QVariantList call(const QDBusObjectPath &path,
                      const QString &interface,
                      const QString &member,
                      const QVariantList &arguments = {});
    // Calls member without waiting; done runs exactly once, later, from the event loop of the
    // link's thread: when the reply came, or with error 440 when the link ended first. There is
    // no timeout: an add-in may be waiting for its user (the host's AnswerWatch tells a hung one).
    void callAsync(const QDBusObjectPath &path,
                   const QString &interface,
                   const QString &member,
                   const QVariantList &arguments,
                   ReplyHandler done);

    // Sends member to the other end's object at path as a one-way message: no reply, no error.
    void notify(const QDBusObjectPath &path,
                const QString &interface,
                const QString &member,
                const QVariantList &arguments = {});

    // Calls served so far (Release not counted).
    qint64 callsServed() const { return m_callsServed; }
    // Asynchronous calls sent and still waiting for their reply.
    int pendingCallCount() const { return int(m_pendingCalls.size()); }

    // The lines and submenus the other end added to this end's menus and has not removed, in the
    // order it added them. Kept by the host objects' servants; outlives the link's end, so that
    // the host can take away what a dead add-in left.
    std::vector<AddedEntry> &addedEntries() { return m_addedEntries; }

signals:
    // The link ended: closed by this end, by the other end, or because the other process died.
    // Emitted once.
    void ended();
    // An asynchronous call was sent; its reply is pending.
    void callSent();
    // The other end is back in its event loop after a run of blocking calls into this end.
    void settled();
    // The reply of an asynchronous call came; emitted before its handler runs.
    void callAnswered();

private slots:
    void otherEndGone();

private:
    class Dispatcher;
    friend class Dispatcher;
    friend class Proxy;

    struct Export
    {
        std::shared_ptr<Servant> servant;
        int references = 0;
        bool fixed = false;
    };
    using ImportKey = std::pair<QString, std::type_index>;

    QString prefix() const;
    void finish();
    void serve(const QDBusMessage &message);
    void release(const QString &path, int count);
    void adopt(Proxy &proxy, const ImportKey &key);
    void proxyGone(const ImportKey &key, int received);

    QDBusConnection m_connection;
    QString m_connectionName;
    LinkEnd m_end;
    bool m_open = true;
    // What the calls still pending when the link ends complete with.
    std::optional<platform::Error> m_endError;
    std::unique_ptr<Dispatcher> m_dispatcher;
    std::map<QString, Export> m_exports;
    std::map<const void *, QString> m_pathByIdentity;
    quint64 m_lastExportId = 0;
    std::map<ImportKey, std::weak_ptr<Proxy>> m_imports;
    std::map<quint64, ReplyHandler> m_pendingCalls;
    quint64 m_lastCallId = 0;
    qint64 m_callsServed = 0;
    std::vector<AddedEntry> m_addedEntries;
    // Armed by each blocking call: fires once the event loop runs again, at the end of the run.
    QTimer *m_runEnd = nullptr;
};

// The base of every proxy: an object of the other end, reached by its path on a link.
class Proxy
{
public:
    Proxy(Link *link, const QDBusObjectPath &path, QString interface);
    virtual ~Proxy();
    Proxy(const Proxy &) = delete;
    Proxy &operator=(const Proxy &) = delete;

    const QDBusObjectPath &path() const { return m_path; }
    Link *link() const { return m_link; }

protected:
    // Blocking and asynchronous calls on this object, as on Link.
    QVariantList call(const QString &member, const QVariantList &arguments = {}) const;
    void callAsync(const QString &member, const QVariantList &arguments, ReplyHandler done) const;

private:
    friend class Link;
    QPointer<Link> m_link;
    QDBusObjectPath m_path;
    QString m_interface;
    std::type_index m_kind = typeid(void);
    int m_received = 0;
};

template<typename P> std::shared_ptr<P> Link::proxy(const QDBusObjectPath &path)
{
    static_assert(std::is_base_of_v<Proxy, P>);
    const ImportKey key{path.path(), std::type_index(typeid(P))};
    auto existing = std::static_pointer_cast<P>(m_imports[key].lock());
    if (!existing) {
        existing = std::make_shared<P>(this, path);
        adopt(*existing, key);
        m_imports[key] = existing;
    }
    ++static_cast<Proxy &>(*existing).m_received;
    return existing;
}

} // namespace quelvar::automation
