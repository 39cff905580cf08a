#pragma once

#include "link.h"

#include "host/host.h"

#include <QObject>
#include <QProcess>

#include <memory>

class QDBusServer;
class QTemporaryDir;
class QTimer;

// The host's end of one add-in: creating its object by programmatic name in a process of its
// own, calling its operations by name, and ending it.
//
//   auto *addIn = new automation::AddInConnection(this);
//   connect(addIn, &AddInConnection::died, ...);            // the process went away unasked
//   addIn->create("Quelvar.QuelvarClass", [=](const Outcome &failed) {
//       if (!failed)
//           addIn->connectAddIn(application, report);
//   });
//   ...
//   addIn->unload(report);                                  // DisconnectAddIn, release, exit
//
// Every call returns at once; its completion runs later from the event loop, exactly once (also
// when the add-in died meanwhile: then with error 440), unless this object is destroyed first.
// While the host waits it keeps serving the add-in's calls into its menus, so ConnectAddIn calling
// back into the host cannot deadlock.
namespace quelvar::automation {

class AddInConnection : public QObject
{
    Q_OBJECT
public:
    enum class State {
        Idle,     // create() not called yet
        Starting, // the process is starting, or its class factory was asked for the object
        Ready,    // the object exists: calls by name go to it
        Ended,    // the link is gone (released, failed, or the add-in died)
    };
    Q_ENUM(State)

    explicit AddInConnection(QObject *parent = nullptr);
    // Ends the link; gives a process that is still running a moment to exit, then kills it.
    // Prefer unload() or release() and waiting for processEnded.
    ~AddInConnection() override;

    // Before create(): run the add-in process without a display, its message boxes written to
    // standard error as "message: TEXT" instead of waiting for a click.
    void setHeadless(bool headless) { m_headless = headless; }
    // Before create(): the host's main window on X11 (its id and the two halves of its class),
    // which the add-in's windows stand over and are grouped with; none by default.
    void setHostWindow(quintptr id, const QString &instanceName, const QString &className)
    {
        m_hostWindow = id;
        m_hostWindowClass = instanceName;
        m_hostWindowClassName = className;
    }
    // Before create(): where the process's standard error goes; by default the host's own.
    void setStandardErrorFile(const QString &path) { m_standardErrorFile = path; }
    // Before create(): how long the process may take to connect (default 30 s).
    void setStartTimeout(int milliseconds) { m_startTimeout = milliseconds; }

    // Creates a new object of progId: resolves it through the class registry, listens in a
    // private folder (mode 0700), starts the executable with the address in
    // QUELVAR_AUTOMATION_ADDRESS, and listens until a connection, authenticated by D-Bus as this
    // user, says Ready: that one is the child's, the only one kept; then it asks the child's
    // class factory for the object. done gets nothing when the object
    // is ready, else the error: 429 naming progId when it is not registered or the process failed
    // to start, to connect or to say Ready in time (it is killed then), or what the factory
    // raised. Once only.
    void create(const QString &progId, Completion done);

    // Calls operation by name on the object, with arguments of D-Bus basic types (bool, qint16,
    // qint32, QString, QDBusObjectPath from reference()). done gets the Error the add-in raised,
    // with its number and description, or nothing and the reply's values.
    void call(const QString &operation, const QVariantList &arguments, ReplyHandler done);
    // The same for an operation without arguments or results.
    void call(const QString &operation, Completion done);

    // ConnectAddIn(application): the add-in puts its entries into application's menus.
    void connectAddIn(const std::shared_ptr<host::HostApplication> &application, Completion done);
    // DisconnectAddIn(mode): the add-in takes its entries away.
    void disconnectAddIn(qint16 mode, Completion done);

    // Releases the object and ends the link: the add-in process closes its windows and exits.
    // Entries it added and did not remove are taken away. processEnded follows.
    void release();
    // DisconnectAddIn(0), then release(); done runs when the process ended, with DisconnectAddIn's
    // error if it failed.
    void unload(Completion done);

    State state() const { return m_state; }
    QString progId() const { return m_progId; }
    // The add-in process's id while it runs, else 0.
    qint64 processId() const;
    bool isProcessRunning() const;
    // How the add-in process ended when it did not end cleanly, as describeProcessEnd() puts it;
    // empty while it runs, when it exited with status 0, or when it never ran.
    QString abnormalEnd() const;
    // Whether the add-in was given up: a call into it was pending and it answered nothing for
    // answerTimeoutMs(), so its process was killed and its link closed (died() follows when it
    // was not being released).
    bool givenUp() const { return m_givenUp; }
    // Once create() has resolved the class: what to tell the user of class records that name a
    // program that is gone and were passed over for the one used; empty when there were none.
    QString staleRecordsMessage() const { return m_staleRecordsMessage; }
    // Why, for a user: "did not answer within 5 seconds".
    static QString notAnsweringText();
    // Whether a connection came while it listened, the child's or another's, Ready or not.
    bool wasConnected() const { return m_connected; }
    // The address the host listened on (no longer listening once the child connected).
    QString address() const { return m_address; }
    // The link, once the child connected, else null; closed once it ended, but still there
    // until this object goes.
    Link *link() const { return m_link; }

signals:
    // The link ended, whatever the reason; removedEntries: the lines and submenus the add-in had
    // left in the host's menus, now taken away. Once.
    void ended(int removedEntries);
    // The add-in went away without being released: its process died or closed the link. Emitted
    // once, after ended().
    void died();
    // The add-in process ended.
    void processEnded(int exitCode, QProcess::ExitStatus status);
    // The add-in is back in its event loop after a run of calls into the host (a menu's build).
    void settled();
    // The host has waited for the add-in longer than kLongWaitMs (its start, or any call's
    // answer): true once then, false once it waits no more. In pairs.
    void waitingLong(bool waiting);

private:
    // The steps of create(); each raises Error 429 when it fails.
    void makePrivateFolder();
    void listen();
    void makeProcess();
    void armStartTimer();

    void processFailed(QProcess::ProcessError error);
    void processFinished(int exitCode, QProcess::ExitStatus status);
    void failCreation(const platform::Error &error, bool stuck = false);
    void accept(const class QDBusConnection &connection);
    void takeLink(Link *link);
    platform::Error linkClosedEarly() const;
    void closeCandidates();
    void childReady();
    void askFactory();
    void linkEnded();
    void giveUp();
    void stopListening();
    // Whether the host waits for the add-in now, and so waitingLong's pair.
    bool waiting() const;
    void updateWaiting();

    State m_state = State::Idle;
    QString m_progId;
    QString m_classId;
    QString m_address;
    bool m_headless = false;
    quintptr m_hostWindow = 0;
    QString m_hostWindowClass;
    QString m_hostWindowClassName;
    bool m_released = false;
    QString m_standardErrorFile;
    int m_startTimeout = 30000;
    bool m_givenUp = false;
    Completion m_creationDone;
    std::unique_ptr<QTemporaryDir> m_folder;
    QDBusServer *m_server = nullptr;
    QTimer *m_startTimer = nullptr;
    QProcess *m_process = nullptr;
    Link *m_link = nullptr;
    // Connections that have not said Ready yet: none of them is the child's until it does.
    std::vector<Link *> m_candidates;
    bool m_connected = false; // some connection came, the child's or not
    QDBusObjectPath m_object;
    std::vector<Completion> m_waitingForExit;
    QString m_abnormalEnd;
    QString m_staleRecordsMessage;
    QTimer *m_waitTimer = nullptr;
    bool m_waitingLong = false;
};

// How long the host waits for an add-in before it shows that it does (waitingLong): a moment
// longer than an answer takes even on a busy machine, well before a user wonders.
inline constexpr int kLongWaitMs = 500;

// How a process ended, for a user: "Segmentation fault (signal 11)" or "exit status 3";
// empty for an exit with status 0. exitCode is the signal's number when status is CrashExit.
QString describeProcessEnd(int exitCode, QProcess::ExitStatus status);

} // namespace quelvar::automation
