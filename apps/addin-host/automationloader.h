#pragma once

#include "addinloader.h"

#include <memory>
#include <vector>

class QMenu;

namespace quelvar::host {
class HostApplication;
}

namespace quelvar::automation {
class AddInConnection;
}

namespace quelvar::addinhost {

// The loader of the real host: each add-in in a process of its own, reached over its private
// link, with the host application on addInMenu exported to it.
class AutomationLoader : public AddInLoader
{
    Q_OBJECT
public:
    // headless: the add-in processes run without a display, their message boxes written to
    // standard error.
    AutomationLoader(QMenu *addInMenu, bool headless, QObject *parent = nullptr);
    ~AutomationLoader() override;

    void load(const QString &progId, Completion done) override;
    void unload(const QString &progId, Completion done) override;
    void call(const QString &progId, const QString &operation, Completion done) override;
    void click(QAction *line, Completion done) override;
    QStringList loaded() const override;
    qint64 processId(const QString &progId) const override;
    void afterPendingReports(std::function<void()> done) override;
    void setHostWindow(quintptr id, const QString &instanceName, const QString &className) override
    {
        m_hostWindow = id;
        m_hostWindowClass = instanceName;
        m_hostWindowClassName = className;
    }

private:
    struct AddIn
    {
        QString progId;
        automation::AddInConnection *connection;
    };
    automation::AddInConnection *connectionOf(const QString &progId) const;
    // No longer loaded.
    void drop(automation::AddInConnection *connection);
    // Kept as leaving while its process runs: it cannot be loaded again until the process ended.
    void leaveUntilEnded(automation::AddInConnection *connection, const QString &progId);
    bool isLeaving(const QString &progId) const;
    // Forgets the add-in; its connection goes once the event loop is back.
    void forget(automation::AddInConnection *connection);
    // The add-in died: forgotten at once, reported once its process ended, so that the report
    // can say how.
    void reportDeath(automation::AddInConnection *connection, const QString &progId);

    std::shared_ptr<host::HostApplication> m_application;
    quintptr m_hostWindow = 0;
    QString m_hostWindowClass;
    QString m_hostWindowClassName;
    bool m_headless;
    std::vector<AddIn> m_addIns;
    std::vector<AddIn> m_leaving; // unloaded, died or given up, whose processes still run
    int m_pendingReports = 0;     // deaths waiting for their process to be reaped
    std::vector<std::function<void()>> m_afterReports;
    // The add-ins the host has waited for longer than a moment: the busy pointer shows while
    // there are any.
    void setWaitingLong(automation::AddInConnection *connection, bool waiting);
    std::vector<automation::AddInConnection *> m_waitedFor;
};

// The loader addin-host runs with.
std::unique_ptr<AddInLoader> makeAddInLoader(QMenu *addInMenu, bool headless);

} // namespace quelvar::addinhost
