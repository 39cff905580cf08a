#include "automationloader.h"

#include "automation/addinconnection.h"
#include "hostmodel/heldchanges.h"
#include "hostmodel/hostmodel.h"
#include "toolkit/busypointer.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace quelvar::addinhost {

using automation::AddInConnection;

namespace {
// How long a died add-in's process may go on before it is reported without how it ended (and
// killed as its connection goes): it ends by itself once its link is gone.
constexpr int kDeathGraceMs = 5000;

platform::Error notLoaded(const QString &progId)
{
    return platform::Error(platform::InvalidProcedureCall,
                           QStringLiteral("%1 is not loaded").arg(progId));
}
} // namespace

AutomationLoader::AutomationLoader(QMenu *addInMenu, bool headless, QObject *parent)
    : AddInLoader(parent)
    , m_application(std::make_shared<hostmodel::ModelApplication>(addInMenu))
    , m_headless(headless)
{}

AutomationLoader::~AutomationLoader() = default;

std::unique_ptr<AddInLoader> makeAddInLoader(QMenu *addInMenu, bool headless)
{
    return std::make_unique<AutomationLoader>(addInMenu, headless);
}

AddInConnection *AutomationLoader::connectionOf(const QString &progId) const
{
    const auto found = std::find_if(m_addIns.begin(), m_addIns.end(), [&](const AddIn &addIn) {
        return addIn.progId.compare(progId, Qt::CaseInsensitive) == 0;
    });
    return found == m_addIns.end() ? nullptr : found->connection;
}

void AutomationLoader::drop(AddInConnection *connection)
{
    std::erase_if(m_addIns,
                  [connection](const AddIn &addIn) { return addIn.connection == connection; });
    disconnect(connection, nullptr, this, nullptr);
    emit loadedChanged();
}

void AutomationLoader::leaveUntilEnded(AddInConnection *connection, const QString &progId)
{
    if (!connection->isProcessRunning())
        return;
    m_leaving.push_back({progId, connection});
    const auto left = [this, connection] {
        std::erase_if(m_leaving,
                      [connection](const AddIn &addIn) { return addIn.connection == connection; });
    };
    connect(connection, &AddInConnection::processEnded, this, left);
    connect(connection, &QObject::destroyed, this, left);
}

void AutomationLoader::forget(AddInConnection *connection)
{
    drop(connection);
    connection->deleteLater();
}

void AutomationLoader::reportDeath(AddInConnection *connection, const QString &progId)
{
    drop(connection);
    leaveUntilEnded(connection, progId);
    if (connection->givenUp()) {
        // How it ended says nothing new: the host ended it.
        emit addInNotAnswering(progId);
        connection->deleteLater();
        return;
    }
    // The connection goes after the report: a message box's event loop runs inside it.
    auto report = [this, connection, progId] {
        disconnect(connection, &AddInConnection::processEnded, this, nullptr);
        emit addInDied(progId, connection->abnormalEnd());
        connection->deleteLater();
    };
    if (!connection->isProcessRunning()) {
        report();
        return;
    }
    // The link usually goes a moment before the process is reaped.
    ++m_pendingReports;
    auto reportOnce = [this, report] {
        report();
        if (--m_pendingReports == 0) {
            for (const std::function<void()> &done : std::exchange(m_afterReports, {}))
                done();
        }
    };
    connect(connection, &AddInConnection::processEnded, this, reportOnce);
    QTimer::singleShot(kDeathGraceMs, connection, [connection, reportOnce] {
        if (connection->isProcessRunning())
            reportOnce();
    });
}

void AutomationLoader::afterPendingReports(std::function<void()> done)
{
    if (m_pendingReports == 0)
        done();
    else
        m_afterReports.push_back(std::move(done));
}

void AutomationLoader::load(const QString &progId, Completion done)
{
    // One process of an add-in at a time: its menu state would otherwise be there twice.
    if (isLeaving(progId)) {
        done(platform::Error(
            platform::InvalidProcedureCall,
            tr("The add-in %1 is still being unloaded; it can be loaded again once its process "
               "has ended.")
                .arg(progId)));
        return;
    }
    auto *connection = new AddInConnection(this);
    connect(connection, &AddInConnection::waitingLong, this, [this, connection](bool waiting) {
        setWaitingLong(connection, waiting);
    });
    // A connection that goes while it is waited for is waited for no more.
    connect(connection, &QObject::destroyed, this, [this, connection] {
        setWaitingLong(connection, false);
    });
    connection->setHeadless(m_headless);
    connection->setHostWindow(m_hostWindow, m_hostWindowClass, m_hostWindowClassName);
    m_addIns.push_back({progId, connection});
    emit loadedChanged();
    // A run of the add-in's menu calls shows as one change in an open menu: at its end, or when
    // the add-in is gone (and what it left in the menus with it).
    connect(connection, &AddInConnection::settled, this, &hostmodel::applyHeldMenuChanges);
    connect(connection, &AddInConnection::ended, this, &hostmodel::applyHeldMenuChanges);
    // The connection has already taken away what the add-in left in the menus.
    connect(connection, &AddInConnection::died, this, [this, connection, progId] {
        reportDeath(connection, progId);
    });
    connection->create(progId, [this, connection, done](const Outcome &notCreated) {
        if (notCreated) {
            forget(connection);
            done(notCreated);
            return;
        }
        // Told once the load is under way, before its outcome: the user's own stale record
        // would otherwise go on being passed over unsaid.
        if (const QString stale = connection->staleRecordsMessage(); !stale.isEmpty())
            emit classRecordsPassedOver(stale);
        connection->connectAddIn(
            m_application, [this, connection, done](const Outcome &notConnected) {
                // An add-in that could not even be connected is of no use: it goes again.
                if (notConnected) {
                    disconnect(connection, &AddInConnection::died, this, nullptr);
                    connection->release();
                    forget(connection);
                }
                done(notConnected);
            });
    });
}

void AutomationLoader::unload(const QString &progId, Completion done)
{
    AddInConnection *connection = connectionOf(progId);
    if (!connection) {
        done(notLoaded(progId));
        return;
    }
    // No longer loaded from now on; an end during DisconnectAddIn is the unload's, not a death.
    drop(connection);
    leaveUntilEnded(connection, progId);
    QPointer<AutomationLoader> self(this);
    QPointer<AddInConnection> unloading(connection);
    // Completes once the process ended, so how it ended is known; told before done runs, so that
    // a host that closes after its unloads still shows it.
    connection->unload([self, unloading, progId, done](const Outcome &outcome) {
        const QString how = unloading ? unloading->abnormalEnd() : QString();
        if (self && unloading && unloading->givenUp()) {
            // Its DisconnectAddIn was given up: the link going and the kill are the host's.
            emit self->addInNotAnswering(progId);
            done(std::nullopt);
        } else if (how.isEmpty() || !self) {
            done(outcome);
        } else {
            // What DisconnectAddIn gave back then is only the link going: the end says more.
            emit self->addInEndedAbnormally(progId, how);
            done(std::nullopt);
        }
        // Last: the event loops of message boxes run inside the report and done.
        if (unloading)
            unloading->deleteLater();
    });
}

void AutomationLoader::call(const QString &progId, const QString &operation, Completion done)
{
    AddInConnection *connection = connectionOf(progId);
    if (!connection) {
        done(notLoaded(progId));
        return;
    }
    connection->call(operation, std::move(done));
}

void AutomationLoader::click(QAction *line, Completion done)
{
    hostmodel::clickLine(line, [done = std::move(done)](const QList<platform::Error> &errors) {
        done(errors.isEmpty() ? Outcome() : Outcome(errors.first()));
    });
}

void AutomationLoader::setWaitingLong(AddInConnection *connection, bool waiting)
{
    const bool before = !m_waitedFor.empty();
    std::erase(m_waitedFor, connection);
    if (waiting)
        m_waitedFor.push_back(connection);
    if (before != !m_waitedFor.empty())
        toolkit::showBusyPointer(!m_waitedFor.empty());
}

QStringList AutomationLoader::loaded() const
{
    QStringList progIds;
    for (const AddIn &addIn : m_addIns)
        progIds.append(addIn.progId);
    return progIds;
}

bool AutomationLoader::isLeaving(const QString &progId) const
{
    return std::any_of(m_leaving.begin(), m_leaving.end(), [&](const AddIn &addIn) {
        return addIn.progId.compare(progId, Qt::CaseInsensitive) == 0;
    });
}

qint64 AutomationLoader::processId(const QString &progId) const
{
    const AddInConnection *connection = connectionOf(progId);
    return connection ? connection->processId() : 0;
}

} // namespace quelvar::addinhost
