// An add-in that ends badly, for the host's reports: it serves one class whose ConnectAddIn does
// nothing, and whose DisconnectAddIn, or End, ends the process as QUELVAR_TEST_ADDIN_END says:
// "exit N" exits with status N, "signal N" raises signal N with its default action; unset, they
// answer. A third word changes the order in which the host learns of the two ends:
//   late   first closes the link and ends a second later, as a process that takes its time to go;
//   stays  closes the link and stays until it is killed, so the host sees the link go long before
//          the process;
//   held   leaves a child behind that holds the link open until the host closes it, so the host
//          sees the process end before the link.
// WaitForUser answers only after a while, serving the host's calls meanwhile (waitAsForAUser).
// CallHostBusily calls the host kBusyCalls times, kBusyPauseMs apart, without ever returning to its
// event loop: an add-in busy with the host, not a hung one.
// It exits cleanly once the host's link is gone.
// QUELVAR_TEST_ADDIN_START="mute FILE" makes it connect, write FILE and then never say that it
// serves, nor answer anything: a child stuck before it got going.

#include "automation/classserver.h"
#include "automation/hostobjects.h"
#include "automation/protocol.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <csignal>
#include <cstdio>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quelvar;

namespace {

struct BadAddIn
{
    virtual ~BadAddIn() = default;
    std::shared_ptr<host::HostApplication> vbInst;
};

// Shut down as well: a descriptor that another thread waits on stays open when closed.
void closeLink()
{
    for (int fd = 3; fd < 1024; ++fd) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
}

// A child that keeps every descriptor, the link's socket among them, until the host hangs up one
// of its sockets (the link), or a minute has gone as a safety net. Only async-signal-safe calls:
// the child of a threaded process.
void holdLinkInAChild()
{
    if (::fork() != 0)
        return;
    static pollfd sockets[1024];
    nfds_t count = 0;
    for (int fd = 3; fd < 1024; ++fd) {
        struct stat status;
        if (::fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode))
            sockets[count++] = {fd, POLLRDHUP, 0};
    }
    for (int waited = 0; waited < 600; ++waited) {
        if (::poll(sockets, count, 100) <= 0)
            continue;
        for (nfds_t i = 0; i < count; ++i) {
            if (sockets[i].revents & (POLLHUP | POLLRDHUP | POLLERR))
                ::_exit(0);
        }
    }
    ::_exit(0);
}

// Returns only when told nothing: DisconnectAddIn then answers, as a good add-in's does.
void endAsTold()
{
    const QString told = qEnvironmentVariable("QUELVAR_TEST_ADDIN_END");
    if (told.isEmpty())
        return;
    const QStringList how = told.split(u' ');
    const int number = how.value(1).toInt();
    const QString order = how.value(2);
    if (order == QLatin1String("late") || order == QLatin1String("stays")) {
        closeLink();
        if (order == QLatin1String("stays")) {
            for (;;)
                ::pause();
        }
        ::sleep(1);
    }
    if (order == QLatin1String("held"))
        holdLinkInAChild();
    if (how.value(0) == QLatin1String("signal")) {
        // The default action, whatever a sanitizer installed.
        std::signal(number, SIG_DFL);
        std::raise(number);
    }
    ::_exit(number);
}

// Answers only after the host has called it kWaitedCalls more times (its pings), running an
// event loop meanwhile as a message box waiting for its user does: longer than the host waits
// for an add-in that gives no sign of life.
constexpr int kWaitedCalls = 8;
void waitAsForAUser(automation::Link &link)
{
    const qint64 until = link.callsServed() + kWaitedCalls;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (link.callsServed() >= until || !link.isOpen())
            loop.quit();
    });
    poll.start(20);
    loop.exec();
}

constexpr int kBusyCalls = 60;
constexpr int kBusyPauseMs = 50;
void callHostBusily(automation::Link &link, const std::shared_ptr<host::HostApplication> &vbInst)
{
    for (int i = 0; i < kBusyCalls && link.isOpen(); ++i) {
        ::usleep(kBusyPauseMs * 1000);
        vbInst->addInMenu();
    }
}

QDBusObjectPath newBadAddIn(automation::Link &link)
{
    const auto object = std::make_shared<BadAddIn>();
    const auto local = automation::LocalObject::of(object);
    return automation::reference(link, local, [&local, &link, &object] {
        auto servant = std::make_unique<automation::Servant>(
            local, QStringList{QStringLiteral("org.quelvar.Test.BadAddIn")});
        servant->add(
            automation::operation::kConnectAddIn,
            {QStringLiteral("o"), [self = object.get(), &link](const QVariantList &arguments) {
                 self->vbInst = automation::object<host::HostApplication>(
                     link, arguments.value(0).value<QDBusObjectPath>());
                 return QVariantList{};
             }});
        servant->add(automation::operation::kDisconnectAddIn,
                     {QStringLiteral("n"), [](const QVariantList &) {
                          endAsTold();
                          return QVariantList{};
                      }});
        servant->add(QStringLiteral("End"), {QString(), [](const QVariantList &) {
                                                 endAsTold();
                                                 return QVariantList{};
                                             }});
        servant->add(QStringLiteral("CallHostBusily"),
                     {QString(), [self = object.get(), &link](const QVariantList &) {
                          callHostBusily(link, self->vbInst);
                          return QVariantList{};
                      }});
        servant->add(QStringLiteral("WaitForUser"), {QString(), [&link](const QVariantList &) {
                                                         waitAsForAUser(link);
                                                         return QVariantList{};
                                                     }});
        return servant;
    });
}

} // namespace

int main(int argc, char **argv)
{
    const QString address = qEnvironmentVariable(automation::kAddressVariable);
    qunsetenv(automation::kAddressVariable);
    QCoreApplication app(argc, argv);
    if (address.isEmpty())
        return 2;
    const QStringList start = qEnvironmentVariable("QUELVAR_TEST_ADDIN_START").split(u' ');
    if (start.value(0) == QLatin1String("mute")) {
        const QDBusConnection link
            = QDBusConnection::connectToPeer(address, QStringLiteral("quelvar-test-mute"));
        if (!link.isConnected())
            return 3;
        QFile connected(start.value(1));
        if (!connected.open(QIODevice::WriteOnly))
            return 4;
        connected.close();
        for (;;)
            ::pause();
    }
    automation::ClassServer server;
    server.addClass(QStringLiteral(QUELVAR_TEST_BADADDIN_CLASSID), newBadAddIn);
    QObject::connect(&server, &automation::ClassServer::ended, &app, &QCoreApplication::quit);
    try {
        server.serve(address, ::getppid());
    } catch (const platform::Error &error) {
        std::fputs((error.description() + u'\n').toUtf8().constData(), stderr);
        return 1;
    }
    return app.exec();
}
