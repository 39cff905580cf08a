#include "automationloader.h"

#include "automation/addinconnection.h"

#include <QAction>
#include <QMenu> // before modelhost.h: its inline accessors need the complete type

#include "hostmodel/modelhost.h"

#include <algorithm>

namespace quelvar::addinhost {

using automation::AddInConnection;

namespace {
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
        return addIn.progId == progId;
    });
    return found == m_addIns.end() ? nullptr : found->connection;
}

void AutomationLoader::forget(AddInConnection *connection)
{
    std::erase_if(m_addIns,
                  [connection](const AddIn &addIn) { return addIn.connection == connection; });
    disconnect(connection, nullptr, this, nullptr);
    connection->deleteLater();
}

void AutomationLoader::load(const QString &progId, Completion done)
{
    auto *connection = new AddInConnection(this);
    connection->setHeadless(m_headless);
    m_addIns.push_back({progId, connection});
    // The connection has already taken away what the add-in left in the menus.
    connect(connection, &AddInConnection::died, this, [this, connection, progId] {
        forget(connection);
        emit addInDied(progId);
    });
    connection->create(progId, [this, connection, done](const Outcome &failed) {
        if (failed) {
            forget(connection);
            done(failed);
            return;
        }
        connection->connectAddIn(m_application, [this, connection, done](const Outcome &failed) {
            // An add-in that could not even be connected is of no use: it goes again.
            if (failed) {
                disconnect(connection, &AddInConnection::died, this, nullptr);
                connection->release();
                forget(connection);
            }
            done(failed);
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
    // No longer loaded from now on; an end during DisconnectAddIn is the unload's error, not a
    // death.
    std::erase_if(m_addIns,
                  [connection](const AddIn &addIn) { return addIn.connection == connection; });
    disconnect(connection, nullptr, this, nullptr);
    connection->unload([connection, done](const Outcome &outcome) {
        connection->deleteLater();
        done(outcome);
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

QStringList AutomationLoader::loaded() const
{
    QStringList progIds;
    for (const AddIn &addIn : m_addIns)
        progIds.append(addIn.progId);
    return progIds;
}

qint64 AutomationLoader::processId(const QString &progId) const
{
    const AddInConnection *connection = connectionOf(progId);
    return connection ? connection->processId() : 0;
}

} // namespace quelvar::addinhost
