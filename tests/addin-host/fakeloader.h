#pragma once

#include "addinloader.h"

#include <QMap>
#include <QTimer>

namespace quelvar::test {

// A loader without add-in processes: it records what the host asks of it and answers from the
// event loop, as the real one does.
class FakeLoader : public addinhost::AddInLoader
{
public:
    void load(const QString &progId, addinhost::Completion done) override
    {
        log.append(QStringLiteral("load ") + progId);
        const QString failure = failures.value(progId);
        if (failure.isEmpty()) {
            m_loaded.append(progId);
            emit loadedChanged();
        }
        answer(failure, std::move(done));
    }
    void unload(const QString &progId, addinhost::Completion done) override
    {
        log.append(QStringLiteral("unload ") + progId);
        m_loaded.removeAll(progId);
        emit loadedChanged();
        // As the real one: the end is told before the unload completes.
        if (const QString how = badEnds.value(progId); !how.isEmpty()) {
            QTimer::singleShot(0, this, [this, progId, how, done = std::move(done)] {
                emit addInEndedAbnormally(progId, how);
                done(std::nullopt);
            });
            return;
        }
        answer({}, std::move(done));
    }
    void call(const QString &progId, const QString &operation, addinhost::Completion done) override
    {
        log.append(QStringLiteral("call %1 %2").arg(progId, operation));
        answer({}, std::move(done));
    }
    void click(QAction *, addinhost::Completion done) override
    {
        log.append(QStringLiteral("click"));
        answer({}, std::move(done));
    }
    QStringList loaded() const override { return m_loaded; }
    qint64 processId(const QString &) const override { return 0; }

    // As if these had been loaded before.
    void preload(const QStringList &progIds)
    {
        m_loaded += progIds;
        emit loadedChanged();
    }
    void die(const QString &progId, const QString &how = {})
    {
        m_loaded.removeAll(progId);
        emit loadedChanged();
        emit addInDied(progId, how);
    }

    QStringList log;
    QMap<QString, QString> failures; // progId -> the description its load fails with
    QMap<QString, QString> badEnds;  // progId -> how its process ends when it is unloaded

private:
    void answer(const QString &failure, addinhost::Completion done)
    {
        QTimer::singleShot(0, this, [failure, done = std::move(done)] {
            if (failure.isEmpty())
                done(std::nullopt);
            else
                done(platform::Error(platform::InvalidProcedureCall, failure));
        });
    }

    QStringList m_loaded;
};

} // namespace quelvar::test
