/*
 * Connects the add-in's process to its host and answers the host's requests for new objects.
 * addClass() fills a table of makers by class id; serve() checks and watches the host's process,
 * opens the peer connection, wraps it in a Link and exports a class factory and a ping responder
 * before it tells the host it is ready. The end of the link and the end of the process both lead
 * to end().
 */
#include "classserver.h"

#include <QCoreApplication>

#include "hostprocesswatch.h"
#include "protocol.h"

#include <QDBusConnection>
#include <QDBusError>

namespace quelvar::automation {

using platform::Error;

ClassServer::ClassServer(QObject *parent)
    : QObject(parent)
{}

void ClassServer::addClass(const QString &classId, ObjectMaker makeObject)
{
    // Ids are upper-cased here and again at lookup, so "{ab-1}" and "{AB-1}" share one entry. A
    // second maker for an id replaces the first.
    m_classes.insert_or_assign(classId.toUpper(), std::move(makeObject));
}

void ClassServer::serve(const QString &address, pid_t host)
{
    auto *watch = new HostProcessWatch(host, this);
    if (watch->hostGone())
        throw automationError(
            AutomationFailure,
            QCoreApplication::translate("quelvar::automation", "the host (process %1) has ended")
                .arg(host));
    // The watch emits from the event loop, which has not run since it was made, so connecting only
    // now misses nothing.
    connect(watch, &HostProcessWatch::ended, this, &ClassServer::end);

    // A name of its own: connectToPeer gives the existing connection for a name in use.
    static int lastConnection = 0;
    const QDBusConnection connection = QDBusConnection::connectToPeer(
        address, QStringLiteral("quelvar-host-%1").arg(++lastConnection));
    if (!connection.isConnected()) {
        const QString reason = connection.lastError().message();
        // QtDBus keeps even a failed connection under its name until told to drop it.
        QDBusConnection::disconnectFromPeer(connection.name());
        throw automationError(AutomationFailure,
                              QCoreApplication::translate("quelvar::automation",
                                                          "cannot connect to the host at %1: %2")
                                  .arg(address, reason));
    }
    m_link = new Link(connection, LinkEnd::AddIn, this);
    connect(m_link, &Link::ended, this, &ClassServer::end);

    auto factory = std::make_unique<Servant>(LocalObject{},
                                             QStringList{QLatin1String(kClassFactoryInterface)});
    // The table is read at each call, so a class added after serve() is found too.
    factory->add(operation::kCreateInstance,
                 {QStringLiteral("s"), [this](const QVariantList &arguments) {
                      const QString classId = arguments.constFirst().toString();
                      const auto found = m_classes.find(classId.toUpper());
                      if (found == m_classes.end())
                          throw automationError(
                              CannotCreateObject,
                              QCoreApplication::translate("quelvar::automation",
                                                          "class %1 is not served here")
                                  .arg(classId));
                      return QVariantList{QVariant::fromValue(found->second(*m_link))};
                  }});
    m_link->exportAt(QLatin1String(kClassFactoryPath), std::move(factory));
    auto addInLink
        = std::make_unique<Servant>(LocalObject{}, QStringList{QLatin1String(kAddInLinkInterface)});
    // The empty reply is itself the sign of life that AnswerWatch waits for.
    addInLink->add(operation::kPing, {QString(), [](const QVariantList &) {
                                          return QVariantList{};
                                      }});
    m_link->exportAt(QLatin1String(kAddInLinkPath), std::move(addInLink));
    // Comes last: the host may ask for an object as soon as it hears this, and the factory must be
    // there by then.
    m_link->notify(QDBusObjectPath(QLatin1String(kHostLinkPath)),
                   QLatin1String(kHostLinkInterface),
                   operation::kReady);
}

void ClassServer::end()
{
    // A dying host can trigger both the link's signal and the watch's. The flag is set before the
    // emit, so a slot that leads back here emits nothing more.
    if (!std::exchange(m_ended, true))
        emit ended();
}

} // namespace quelvar::automation
