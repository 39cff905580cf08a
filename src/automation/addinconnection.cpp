#include "addinconnection.h"

#include "answerwatch.h"
#include "classregistry.h"
#include "hostobjects.h"
#include "hostproxies.h"
#include "hostservants.h"
#include "privatefolder.h"
#include "protocol.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusServer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>

namespace quelvar::automation {

using platform::Error;

namespace {

// A path as a value of a D-Bus address, where only [-0-9A-Za-z_/.\*] stand for themselves and
// every other byte is written %XX: a blank or a comma in the runtime folder's path would
// otherwise end the value or the address.
QString addressValue(const QString &path)
{
    return QString::fromLatin1(QFile::encodeName(path).toPercentEncoding("/\\*", "~"));
}

// Both values go in through one arg() call, so a "%1" inside why is not taken for a placeholder. A
// result reads: "Quelvar.QuelvarClass" did not connect within 30000 ms.
Error cannotCreate(const QString &progId, const QString &why)
{
    return automationError(CannotCreateObject, QStringLiteral("\"%1\" %2").arg(progId, why));
}

ReplyHandler withoutValues(Completion done)
{
    return [done = std::move(done)](const Outcome &outcome, const QVariantList &) {
        done(outcome);
    };
}

} // namespace

AddInConnection::AddInConnection(QObject *parent)
    : QObject(parent)
{}

AddInConnection::~AddInConnection()
{
    blockSignals(true);
    m_released = true;
    m_creationDone = nullptr;
    stopListening();
    closeCandidates();
    if (m_link)
        m_link->close();
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // It exits as soon as it sees the link go; only a stuck one is killed.
        if (!m_process->waitForFinished(2000)) {
            m_process->kill();
            m_process->waitForFinished(1000);
        }
    }
}

void AddInConnection::create(const QString &progId, Completion done)
{
    if (m_state != State::Idle) {
        completeLater(withoutValues(std::move(done)),
                      Error(platform::InvalidProcedureCall,
                            QCoreApplication::translate("quelvar::automation",
                                                        "This connection was used already")));
        return;
    }
    m_progId = progId;
    m_state = State::Starting;
    m_creationDone = std::move(done);
    updateWaiting();

    try {
        const ResolvedClass resolved = resolveClass(progId);
        const ClassRecord &record = resolved.record;
        m_staleRecordsMessage = automation::staleRecordsMessage(resolved);
        m_classId = record.classId;
        makePrivateFolder();
        listen();
        makeProcess();
        armStartTimer();
        m_process->start(record.executable, {});
    } catch (const Error &error) {
        // Reported from the event loop, as every other outcome of create().
        QTimer::singleShot(0, this, [this, error] { failCreation(error); });
    }
}

void AddInConnection::makePrivateFolder()
{
    try {
        // Qualified because the member function of the same name hides the free one.
        m_folder = automation::makePrivateFolder(QStringLiteral("quelvar-link-XXXXXX"));
    } catch (const Error &error) {
        throw cannotCreate(
            m_progId,
            QCoreApplication::translate("quelvar::automation",
                                        "cannot be reached: no private folder to listen in: %1")
                .arg(error.description()));
    }
}

void AddInConnection::listen()
{
    // Same-user authentication stays on: only this user's processes may connect.
    m_server = new QDBusServer(QStringLiteral("unix:dir=") + addressValue(m_folder->path()), this);
    if (!m_server->isConnected())
        throw cannotCreate(
            m_progId,
            QCoreApplication::translate("quelvar::automation", "cannot be reached: %1")
                .arg(m_server->lastError().message()));
    m_address = m_server->address();
    connect(m_server, &QDBusServer::newConnection, this, &AddInConnection::accept);
}

void AddInConnection::makeProcess()
{
    m_process = new QProcess(this);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kAddressVariable), m_address);
    if (m_headless)
        environment.insert(QLatin1String(kHeadlessVariable), QStringLiteral("1"));
    else
        environment.remove(QLatin1String(kHeadlessVariable));
    environment.remove(QLatin1String(kHostWindowVariable));
    environment.remove(QLatin1String(kHostWindowClassVariable));
    environment.remove(QLatin1String(kHostWindowClassNameVariable));
    if (m_hostWindow != 0 && !m_headless) {
        environment.insert(QLatin1String(kHostWindowVariable), QString::number(m_hostWindow));
        environment.insert(QLatin1String(kHostWindowClassVariable), m_hostWindowClass);
        environment.insert(QLatin1String(kHostWindowClassNameVariable), m_hostWindowClassName);
    }
    m_process->setProcessEnvironment(environment);
    if (m_standardErrorFile.isEmpty()) {
        m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    } else {
        m_process->setProcessChannelMode(QProcess::ForwardedOutputChannel);
        m_process->setStandardErrorFile(m_standardErrorFile);
    }
    m_process->setStandardInputFile(QProcess::nullDevice());
    connect(m_process, &QProcess::errorOccurred, this, &AddInConnection::processFailed);
    connect(m_process, &QProcess::finished, this, &AddInConnection::processFinished);
}

void AddInConnection::armStartTimer()
{
    m_startTimer = new QTimer(this);
    m_startTimer->setSingleShot(true);
    connect(m_startTimer, &QTimer::timeout, this, [this] {
        // stuck is true here: a child that connected but never said Ready has a link, and would
        // otherwise be left to exit by itself.
        if (m_state == State::Starting)
            failCreation(cannotCreate(m_progId,
                                      QCoreApplication::translate("quelvar::automation",
                                                                  "did not connect within %1 ms")
                                          .arg(m_startTimeout)),
                         true);
    });
    m_startTimer->start(m_startTimeout);
}

void AddInConnection::processFailed(QProcess::ProcessError error)
{
    // After FailedToStart QProcess sends no finished(), so it is reported here; a crash arrives in
    // processFinished() instead.
    if (error == QProcess::FailedToStart && m_state == State::Starting)
        failCreation(
            cannotCreate(m_progId,
                         QCoreApplication::translate("quelvar::automation", "cannot be started: %1")
                             .arg(m_process->errorString())));
}

void AddInConnection::processFinished(int exitCode, QProcess::ExitStatus status)
{
    // Known before the link's end is told: whoever hears of it can say how the process ended.
    m_abnormalEnd = describeProcessEnd(exitCode, status);
    if (m_state == State::Starting && !m_link && m_connected)
        failCreation(linkClosedEarly());
    else if (m_state == State::Starting && !m_link && status == QProcess::CrashExit)
        // A crash's exitCode is its signal's number, not an exit code.
        failCreation(cannotCreate(
            m_progId,
            QCoreApplication::translate("quelvar::automation", "ended before it connected: %1")
                .arg(m_abnormalEnd)));
    else if (m_state == State::Starting && !m_link)
        failCreation(
            cannotCreate(m_progId,
                         QCoreApplication::translate("quelvar::automation",
                                                     "ended before it connected (exit code %1)")
                             .arg(exitCode)));
    else if (m_link && m_link->isOpen())
        m_link->close(); // its link goes with it, also when the socket lingers
    emit processEnded(exitCode, status);
    for (const Completion &waiting : std::exchange(m_waitingForExit, {}))
        waiting(std::nullopt);
}

void AddInConnection::accept(const QDBusConnection &connection)
{
    if (m_link || m_state != State::Starting) {
        // Exactly one connection: any other is closed for good when the server goes.
        QDBusConnection::disconnectFromPeer(connection.name());
        return;
    }
    // Not the child's yet: a connection comes before D-Bus has authenticated its peer, and one
    // that only begins to authenticate must not take the child's place. Its first message,
    // Ready, comes only once D-Bus has taken it for this user.
    auto *candidate = new Link(connection, LinkEnd::Host, this);
    if (!candidate->isOpen()) {
        delete candidate;
        return;
    }
    m_candidates.push_back(candidate);
    m_connected = true;
    connect(candidate, &Link::ended, this, [this, candidate] {
        if (candidate == m_link)
            return;
        std::erase(m_candidates, candidate);
        candidate->deleteLater();
    });
    auto hostLink
        = std::make_unique<Servant>(LocalObject{}, QStringList{QLatin1String(kHostLinkInterface)});
    hostLink->add(operation::kReady, {QString(), [this, candidate](const QVariantList &) {
                                          takeLink(candidate);
                                          return QVariantList{};
                                      }});
    candidate->exportAt(QLatin1String(kHostLinkPath), std::move(hostLink));
}

Error AddInConnection::linkClosedEarly() const
{
    return cannotCreate(m_progId,
                        QCoreApplication::translate("quelvar::automation",
                                                    "closed its link before the object was made"));
}

void AddInConnection::takeLink(Link *link)
{
    if (m_link || m_state != State::Starting || !m_startTimer->isActive())
        return;
    m_link = link;
    std::erase(m_candidates, link);
    closeCandidates();
    disconnect(m_link, &Link::ended, this, nullptr);
    connect(m_link, &Link::ended, this, &AddInConnection::linkEnded);
    connect(m_link, &Link::settled, this, &AddInConnection::settled);
    auto *watch = new AnswerWatch(m_link, answerTimeoutMs(), this);
    connect(watch, &AnswerWatch::notAnswering, this, &AddInConnection::giveUp);
    connect(m_link, &Link::callSent, this, &AddInConnection::updateWaiting);
    connect(m_link, &Link::callAnswered, this, &AddInConnection::updateWaiting);
    // From the event loop: this runs inside a call on one of the server's connections.
    QMetaObject::invokeMethod(this, &AddInConnection::stopListening, Qt::QueuedConnection);
    childReady();
}

void AddInConnection::closeCandidates()
{
    for (Link *candidate : std::exchange(m_candidates, {})) {
        disconnect(candidate, nullptr, this, nullptr);
        candidate->close();
        candidate->deleteLater();
    }
}

void AddInConnection::childReady()
{
    if (m_state == State::Starting && m_object.path().isEmpty()) {
        m_startTimer->stop();
        askFactory();
    }
}

void AddInConnection::stopListening()
{
    // A QDBusServer cannot stop listening; destroyed, it closes its socket and removes its file
    // (a little later, from its own thread: the empty folder goes with this object).
    delete std::exchange(m_server, nullptr);
}

void AddInConnection::askFactory()
{
    QPointer<AddInConnection> self(this);
    m_link->callAsync(QDBusObjectPath(QLatin1String(kClassFactoryPath)),
                      QLatin1String(kClassFactoryInterface),
                      operation::kCreateInstance,
                      {m_classId},
                      [self](const Outcome &outcome, const QVariantList &values) {
                          if (!self || self->m_state != State::Starting)
                              return;
                          if (outcome) {
                              self->failCreation(*outcome);
                              return;
                          }
                          try {
                              self->m_object = pathResult(values);
                          } catch (const Error &error) {
                              self->failCreation(error);
                              return;
                          }
                          self->m_state = State::Ready;
                          self->updateWaiting();
                          if (Completion done = std::exchange(self->m_creationDone, nullptr))
                              done(std::nullopt);
                      });
}

void AddInConnection::failCreation(const Error &error, bool stuck)
{
    if (m_state != State::Starting)
        return;
    m_state = State::Ended;
    updateWaiting();
    m_released = true; // a creation that failed is reported once, by its completion
    if (m_startTimer)
        m_startTimer->stop();
    stopListening();
    closeCandidates();
    if (m_link)
        m_link->close();
    // A child that never connected, or never said it serves, is stuck: the link's end would not
    // reach it. One that did exits by itself when the link goes.
    if (m_process && m_process->state() != QProcess::NotRunning && (!m_link || stuck))
        m_process->kill();
    if (Completion done = std::exchange(m_creationDone, nullptr))
        done(error);
}

void AddInConnection::giveUp()
{
    if (m_state == State::Ended)
        return;
    m_givenUp = true;
    // Ended for good: a stopped or hung process would not see its link go, and must not come
    // back to a host that has forgotten it.
    if (isProcessRunning())
        m_process->kill();
    if (m_state == State::Starting) {
        failCreation(cannotCreate(m_progId, notAnsweringText()));
        return;
    }
    // The calls that waited for it fail as given up, which the host tells of once, itself.
    m_link->abandon(automationError(CallTimedOut, m_progId + u' ' + notAnsweringText()));
}

QString AddInConnection::notAnsweringText()
{
    // The time as set, which QUELVAR_ANSWER_TIMEOUT_MS may make 1 s or a fraction ("1.5").
    const int milliseconds = answerTimeoutMs();
    if (milliseconds == 1000)
        return QCoreApplication::translate("quelvar::automation", "did not answer within 1 second");
    return QCoreApplication::translate("quelvar::automation", "did not answer within %1 seconds")
        .arg(QLocale().toString(milliseconds / 1000.0, 'g', 9));
}

void AddInConnection::linkEnded()
{
    const bool wasReady = m_state == State::Ready;
    const int removed = removeAddedEntries(*m_link);
    if (m_state == State::Starting) {
        failCreation(linkClosedEarly());
        return;
    }
    m_state = State::Ended;
    updateWaiting();
    emit ended(removed);
    if (wasReady && !m_released)
        emit died();
}

void AddInConnection::call(const QString &operation,
                           const QVariantList &arguments,
                           ReplyHandler done)
{
    if (m_state == State::Idle || m_state == State::Starting) {
        completeLater(std::move(done), Error(platform::ObjectNotSet));
        return;
    }
    // m_link is not reset once set, so null here means that the connection ended before a child
    // connected.
    if (!m_link) {
        completeLater(std::move(done), objectDisconnected());
        return;
    }
    // By name only: the host needs to know no interface of the add-in's class.
    m_link->callAsync(m_object, QString(), operation, arguments, std::move(done));
}

void AddInConnection::call(const QString &operation, Completion done)
{
    call(operation, {}, withoutValues(std::move(done)));
}

void AddInConnection::connectAddIn(const std::shared_ptr<host::HostApplication> &application,
                                   Completion done)
{
    // The application is referenced only on a link that is open; otherwise call() is left to
    // deliver the error.
    if (m_state != State::Ready || !m_link->isOpen()) {
        call(operation::kConnectAddIn, {}, withoutValues(std::move(done)));
        return;
    }
    const QDBusObjectPath host = reference(*m_link, application);
    call(operation::kConnectAddIn, {QVariant::fromValue(host)}, withoutValues(std::move(done)));
}

void AddInConnection::disconnectAddIn(qint16 mode, Completion done)
{
    // fromValue() keeps the 16-bit type; a plain QVariant(mode) would hold an int and travel as
    // another D-Bus type.
    call(operation::kDisconnectAddIn, {QVariant::fromValue(mode)}, withoutValues(std::move(done)));
}

void AddInConnection::release()
{
    m_released = true;
    if (m_state == State::Starting) {
        // The creation ends here; its completion still comes from the event loop.
        if (Completion done = std::exchange(m_creationDone, nullptr))
            completeLater(withoutValues(std::move(done)), objectDisconnected());
        failCreation(objectDisconnected());
    }
    stopListening();
    if (m_link)
        m_link->close();
    m_state = State::Ended;
    updateWaiting();
}

void AddInConnection::unload(Completion done)
{
    QPointer<AddInConnection> self(this);
    // Runs whether DisconnectAddIn succeeded or failed; the object is released either way. While
    // the process still runs, done waits for processFinished() together with the stored outcome,
    // so an error 440 from DisconnectAddIn is still reported as 440 after a normal exit.
    auto finish = [self, done = std::move(done)](const Outcome &outcome) {
        if (!self) {
            done(outcome);
            return;
        }
        self->release();
        if (self->isProcessRunning())
            self->m_waitingForExit.emplace_back(
                [done, outcome](const Outcome &) { done(outcome); });
        else
            done(outcome);
    };
    // Without a Ready object DisconnectAddIn is not called; finish still runs later, releases
    // whatever was begun and passes on the disconnected error.
    if (m_state == State::Ready)
        disconnectAddIn(0, std::move(finish));
    else
        completeLater(withoutValues(std::move(finish)), objectDisconnected());
}

qint64 AddInConnection::processId() const
{
    return isProcessRunning() ? m_process->processId() : 0;
}

bool AddInConnection::isProcessRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

bool AddInConnection::waiting() const
{
    // A ping counts too: while it is out, the add-in has not answered yet.
    return m_state == State::Starting
           || (m_link && m_link->isOpen() && m_link->pendingCallCount() > 0);
}

void AddInConnection::updateWaiting()
{
    if (!waiting()) {
        if (m_waitTimer)
            m_waitTimer->stop();
        if (std::exchange(m_waitingLong, false))
            emit waitingLong(false);
        return;
    }
    if (m_waitingLong)
        return;
    if (!m_waitTimer) {
        m_waitTimer = new QTimer(this);
        m_waitTimer->setSingleShot(true);
        m_waitTimer->setInterval(kLongWaitMs);
        connect(m_waitTimer, &QTimer::timeout, this, [this] {
            if (waiting() && !m_waitingLong) {
                m_waitingLong = true;
                emit waitingLong(true);
            }
        });
    }
    if (!m_waitTimer->isActive())
        m_waitTimer->start();
}

QString AddInConnection::abnormalEnd() const
{
    return isProcessRunning() ? QString() : m_abnormalEnd;
}

QString describeProcessEnd(int exitCode, QProcess::ExitStatus status)
{
    if (status == QProcess::CrashExit) {
        // The system's name of the signal says what happened ("Killed", "Segmentation fault").
        const char *name = ::strsignal(exitCode);
        return name ? QCoreApplication::translate("quelvar::automation", "%1 (signal %2)")
                          .arg(QString::fromLocal8Bit(name))
                          .arg(exitCode)
                    : QCoreApplication::translate("quelvar::automation", "ended by signal %1")
                          .arg(exitCode);
    }
    return exitCode == 0
               ? QString()
               : QCoreApplication::translate("quelvar::automation", "exit status %1").arg(exitCode);
}

} // namespace quelvar::automation
