#pragma once

#include "platform/error.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;

// How the host reaches its add-ins. Every call is asynchronous: the host keeps serving the
// add-ins' calls into its menus while it waits, and learns the outcome from the completion.
namespace quelvar::addinhost {

// The outcome of an asynchronous call: empty when it succeeded, else the error that came back.
using Outcome = std::optional<platform::Error>;
using Completion = std::function<void(const Outcome &outcome)>;

class AddInLoader : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Creates the add-in's object by its programmatic name and calls ConnectAddIn with the host
    // application.
    virtual void load(const QString &progId, Completion done) = 0;
    // Calls DisconnectAddIn, releases the object, and completes when the add-in's process ended.
    virtual void unload(const QString &progId, Completion done) = 0;
    // Calls an operation without arguments by name on the add-in's object.
    virtual void call(const QString &progId, const QString &operation, Completion done) = 0;
    // Calls AfterClick on every handler connected to line; completes when all of them answered,
    // with the first error that came back.
    virtual void click(QAction *line, Completion done) = 0;

    // The add-ins loaded or being loaded, in the order their loads began, each named as its load
    // named it.
    virtual QStringList loaded() const = 0;
    // Programmatic names match without regard to case, as the class registry finds them.
    bool isLoaded(const QString &progId) const
    {
        return loaded().contains(progId, Qt::CaseInsensitive);
    }
    // The add-in's process id, or 0 when it has none.
    virtual qint64 processId(const QString &progId) const = 0;
    // Runs done once every add-in that died has been reported, so that a host that closes
    // still tells of one whose process was not reaped yet.
    virtual void afterPendingReports(std::function<void()> done) { done(); }
    // The host's main window on X11, given to the add-ins loaded from now on: their windows
    // stand over it and are grouped with it.
    virtual void
    setHostWindow(quintptr /*id*/, const QString & /*instanceName*/, const QString & /*className*/)
    {}

signals:
    // The add-in's process ended without being unloaded; what it added to the menus is gone.
    // how: how the process ended when it did not end cleanly ("Segmentation fault (signal 11)",
    // "exit status 3"), else empty.
    void addInDied(const QString &progId, const QString &how);
    // The add-in's process ended by a signal or with a non-zero status while it was unloaded
    // (the host closing too); the unload itself then reports no error of its own.
    void addInEndedAbnormally(const QString &progId, const QString &how);
    // A call into the add-in got no answer and the add-in gave no sign of life for
    // automation::answerTimeoutMs(): it was given up, its process ended by the host and what it
    // added to the menus taken away. Told instead of its death, or its unload's error.
    void addInNotAnswering(const QString &progId);
    // The add-ins loaded() gives changed.
    void loadedChanged();
    // A load passed over class records whose programs are gone; message names their files.
    void classRecordsPassedOver(const QString &message);
};

// Loads the add-ins one after the other, so that their menus come in this order; shows the error
// of a load that failed in a message box (but for one given up for not answering, which the
// loader's addInNotAnswering tells of) and goes on with the next. loaded runs for each one that
// loaded, done at the end.
void loadInOrder(AddInLoader &loader,
                 const QStringList &progIds,
                 std::function<void()> done = {},
                 std::function<void(const QString &progId)> loaded = {});

// Unloads every loaded add-in, the last loaded first, one after the other; shows the error of an
// unload that failed and goes on. done runs at the end, once every death has been reported.
void unloadAll(AddInLoader &loader, std::function<void()> done = {});

} // namespace quelvar::addinhost
