/*
 * Starts an add-in in a benchmark's host, calls it, and reads its process's memory and CPU time
 * from /proc. The connection reports each result to a Completion callback; Host passes that
 * callback on through test::waitForCompletion and so gives its callers a plain returned Outcome.
 * Classes are registered before a Host is built, because the add-in is created by its programmatic
 * name. A failed creation is kept in the failure member, which callers test before they call
 * anything.
 */
#include "bussupport.h"

#include "support/isolation.h"
#include "support/waitforcompletion.h"

#include "addin/registration.h"
#include "automation/classregistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <unistd.h>

namespace quelvar::bench {

using automation::Completion;
using automation::Outcome;

const QString kFloor = QStringLiteral("QuelvarBench.Floor");
const QString kFloorGui = QStringLiteral("QuelvarBench.FloorGui");
const QString kFloorMenu = QStringLiteral("QuelvarBench.FloorMenu");

void registerClasses()
{
    // An unset variable and an empty one both read as an empty string, so either falls back to the
    // build directory's program.
    const QString chosen = qEnvironmentVariable("QUELVAR_BENCH_QUELVAR");
    automation::registerClass(
        {QString::fromLatin1(addin::kProgId),
         QString::fromLatin1(addin::kClassId),
         QString::fromLatin1(addin::kInterfaceId),
         QString::fromLatin1(addin::kTypeLibraryDescription),
         chosen.isEmpty() ? QStringLiteral(QUELVAR_BUILD_DIR "/quelvar") : chosen});
    automation::registerClass({kFloor,
                               QStringLiteral("{7D0C4C1E-3F77-4A52-9E51-0B6E5D1F0A01}"),
                               QString(),
                               QString(),
                               QStringLiteral(QUELVAR_BENCH_FLOOR)});
    automation::registerClass({kFloorGui,
                               QStringLiteral("{7D0C4C1E-3F77-4A52-9E51-0B6E5D1F0A02}"),
                               QString(),
                               QString(),
                               QStringLiteral(QUELVAR_BENCH_FLOOR_GUI)});
    automation::registerClass({kFloorMenu,
                               QStringLiteral("{7D0C4C1E-3F77-4A52-9E51-0B6E5D1F0A03}"),
                               QString(),
                               QString(),
                               QStringLiteral(QUELVAR_BENCH_FLOOR_MENU)});
}

void deleteLaterObjects()
{
    // Deferred deletions otherwise wait until control returns to an event loop; naming their event
    // type sends them now, and the null receiver means those of all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool skipOnError(benchmark::State &state, const Outcome &outcome, const char *what)
{
    // An empty Outcome is success; a filled one holds the error.
    if (!outcome)
        return false;
    state.SkipWithError(QStringLiteral("%1: %2")
                            .arg(QLatin1String(what), outcome->description())
                            .toUtf8()
                            .constData());
    return true;
}

Host::Host(const QString &progId)
    : errorFile(
        QDir(test::scratchFolder()).filePath(QStringLiteral("addin-stderr-%1.txt").arg(progId)))
{
    // Both settings come before create, so they are in place when the add-in is asked for.
    connection->setHeadless(true);
    connection->setStandardErrorFile(errorFile);
    failure = test::waitForCompletion([&](Completion done) { connection->create(progId, done); });
}

Host::~Host()
{
    // This runs before the members are destroyed, so the menu, the application and the connection
    // all still exist during the unload.
    test::waitForCompletion([&](Completion done) { connection->unload(done); });
}

Outcome Host::connectAddIn()
{
    return test::waitForCompletion(
        [&](Completion done) { connection->connectAddIn(application, done); });
}

Outcome Host::call(const QString &member, const QVariantList &arguments)
{
    return test::waitForCompletion([&](Completion done) {
        // The reply's values are dropped and only its outcome passed on. done is captured by copy
        // because the outer lambda may have returned when the reply comes.
        connection->call(member, arguments, [done](const Outcome &outcome, const QVariantList &) {
            done(outcome);
        });
    });
}

QString Host::errorOutput() const
{
    QFile file(errorFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

EchoHost::EchoHost()
    : Host(kFloor)
{
    if (failure)
        return;
    // The path and the member name must match those the floor program calls. Echo is added first,
    // since the move below leaves this pointer null.
    auto echo = std::make_unique<automation::Servant>(automation::LocalObject{}, QStringList{});
    echo->add(QStringLiteral("Echo"), {QString(), [](const QVariantList &) {
                                           return QVariantList{};
                                       }});
    connection->link()->exportAt(QStringLiteral("/host/echo"), std::move(echo));
}

Outcome EchoHost::roundTrips(int count)
{
    // With a count of 1000 this is one call out, during which the floor makes 1000 blocking calls
    // back before it replies.
    return call(QStringLiteral("Calls"), {count});
}

namespace {
double statusKilobytes(qint64 pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // For "VmRSS:" the line "VmRSS:   51234 kB" is cut to "51234 kB" and gives 51234. The
        // field is passed with its colon.
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}
} // namespace

double residentKilobytes(qint64 pid)
{
    return statusKilobytes(pid, "VmRSS:");
}

double peakKilobytes(qint64 pid)
{
    return statusKilobytes(pid, "VmHWM:");
}

double cpuMilliseconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command's closing parenthesis: state is the 3rd, utime the 14th, stime 15th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Field n stands at index n - 3, so utime is at 11 and stime at 12; 13 entries are the fewest
    // that hold both.
    if (fields.size() < 13)
        return -1;
    const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();
    // At 100 ticks a second, 25 ticks are 250 ms, and no step smaller than 10 ms can be seen.
    return ticks * 1e3 / double(sysconf(_SC_CLK_TCK));
}

} // namespace quelvar::bench
