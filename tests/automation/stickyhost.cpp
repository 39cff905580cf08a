// A host whose link outlives it: it listens, starts the add-in given as its argument (headless),
// and once the add-in is connected forks a child that does nothing but hold every descriptor, the
// link's socket included, until it is killed. It keeps the link busy with a stream of pings and
// prints "addin PID holder PID" when all is set. Killed, it leaves a link that is open and that
// nobody reads: only the add-in's watch of its host's process can tell that the host is gone.

#include "automation/protocol.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include <unistd.h>

using namespace quelvar;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: quelvar-test-stickyhost ADDIN\n", stderr);
        return 2;
    }
    QTemporaryDir folder;
    QDBusServer server(QStringLiteral("unix:dir=") + folder.path());
    QProcess addIn;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(automation::kAddressVariable), server.address());
    environment.insert(QLatin1String(automation::kHeadlessVariable), QStringLiteral("1"));
    addIn.setProcessEnvironment(environment);
    addIn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    addIn.setStandardInputFile(QProcess::nullDevice());

    QTimer pings;
    QObject::connect(&server, &QDBusServer::newConnection, &app, [&](const QDBusConnection &link) {
        const pid_t holder = ::fork();
        if (holder == 0) {
            // Async-signal-safe only: this is a copy of a process with threads.
            for (;;)
                ::pause();
        }
        QObject::connect(&pings, &QTimer::timeout, &app, [link] {
            QDBusConnection(link).asyncCall(
                QDBusMessage::createMethodCall(QString(),
                                               QLatin1String(automation::kAddInLinkPath),
                                               QLatin1String(automation::kAddInLinkInterface),
                                               automation::operation::kPing));
        });
        pings.start(1);
        std::printf("addin %lld holder %d\n", addIn.processId(), int(holder));
        std::fflush(stdout);
    });
    addIn.start(QString::fromLocal8Bit(argv[1]), {});
    if (!addIn.waitForStarted())
        return 3;
    return app.exec();
}
