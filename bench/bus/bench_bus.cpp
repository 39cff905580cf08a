// The automation link across processes, measured at the host:
//  BM_BusRoundTrip        one empty blocking call from the add-in's end into the host and back
//  BM_BusMenuBuild/99     ConnectAddIn of the real build/quelvar with 99 stored programs, the host
//                         calls it made (host_calls), the time per call (per_call_us), and as
//                         many round trips right after each build (round_trip_us);
//                         goal_ratio = build time / (host calls x round trip)
//  BM_Activation          create "Quelvar.QuelvarClass" to ConnectAddIn done, empty store, a new
//                         process each time
//  BM_ActivationFloor     the same for the floor program (QCoreApplication), and ...FloorGui for
//                         the floor on a QApplication, as the add-in runs
//  BM_ActivationCompared  the three in turn in every iteration, so that a shared machine's load
//                         falls on all of them alike: their mean times and ratios as counters
//  BM_IdleMemory          resident size of the idle add-in after ConnectAddIn with 99 programs,
//                         and of the floors after their one call
//  BM_LoadGrowth/N        create "Quelvar.QuelvarClass" and ConnectAddIn with N stored programs,
//                         in turn with its floor: the floor add-in created, the same file read and
//                         split, and the 206 calls of a full menu's build made; counters: ratio,
//                         floor_ms, menu_lines, the add-in's messages (the slots' message of a
//                         list longer than the menu), and how many loads ended in an error
//                         (errors; the first one as the label) or were given up as hung (given_up)
// All measure real time: most of the work is in the other process.
// The machines these run on are shared: compare medians of --benchmark_repetitions=5.

#include "../files/floors.h"

#include "support/isolation.h"
#include "support/waitforcompletion.h"

#include "addin/registration.h"
#include "automation/addinconnection.h"
#include "automation/classregistry.h"
#include "files/settings.h"
#include "hostmodel/hostmodel.h"
#include "platform/appinfo.h"
#include "store/programstore.h"
#include "toolkit/application.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace quelvar;
using automation::AddInConnection;
using automation::Completion;
using automation::Outcome;

namespace {

const QString kQuelvar = QString::fromLatin1(addin::kProgId);
const QString kFloor = QStringLiteral("QuelvarBench.Floor");
const QString kFloorGui = QStringLiteral("QuelvarBench.FloorGui");

void registerClasses()
{
    automation::registerClass({kQuelvar,
                               QString::fromLatin1(addin::kClassId),
                               QString::fromLatin1(addin::kInterfaceId),
                               QString::fromLatin1(addin::kTypeLibraryDescription),
                               QStringLiteral(QUELVAR_BUILD_DIR "/quelvar")});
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
}

void storePrograms(int count)
{
    for (int i = 0; i < count; ++i)
        store::saveProgram(
            {QStringLiteral("Program %1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("/bin/true")});
}

void deleteLaterObjects()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A host's add-in menu and one add-in created in it, headless, its standard error in a file.
struct Host
{
    explicit Host(const QString &progId)
    {
        connection->setHeadless(true);
        connection->setStandardErrorFile(errorFile);
        failure
            = test::waitForCompletion([&](Completion done) { connection->create(progId, done); });
    }
    ~Host()
    {
        test::waitForCompletion([&](Completion done) { connection->unload(done); });
    }
    Outcome connectAddIn()
    {
        return test::waitForCompletion(
            [&](Completion done) { connection->connectAddIn(application, done); });
    }
    QString errorOutput() const
    {
        QFile file(errorFile);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QMenu menu;
    std::shared_ptr<hostmodel::ModelApplication> application
        = std::make_shared<hostmodel::ModelApplication>(&menu);
    QString errorFile = QDir(test::scratchFolder()).filePath(QStringLiteral("addin-stderr.txt"));
    std::unique_ptr<AddInConnection> connection = std::make_unique<AddInConnection>();
    Outcome failure;
};

bool skipOnError(benchmark::State &state, const Outcome &outcome, const char *what)
{
    if (!outcome)
        return false;
    state.SkipWithError(QStringLiteral("%1: %2")
                            .arg(QLatin1String(what), outcome->description())
                            .toUtf8()
                            .constData());
    return true;
}

// A floor add-in and the host's echo object, which its Calls(n) calls n times.
struct EchoHost : Host
{
    EchoHost()
        : Host(kFloor)
    {
        if (failure)
            return;
        auto echo = std::make_unique<automation::Servant>(automation::LocalObject{}, QStringList{});
        echo->add(QStringLiteral("Echo"), {QString(), [](const QVariantList &) {
                                               return QVariantList{};
                                           }});
        connection->link()->exportAt(QStringLiteral("/host/echo"), std::move(echo));
    }

    // The floor makes count empty calls into the host while the host serves them.
    Outcome roundTrips(int count)
    {
        return test::waitForCompletion([&](Completion done) {
            connection->call(
                QStringLiteral("Calls"),
                {count},
                [done](const Outcome &outcome, const QVariantList &) { done(outcome); });
        });
    }
};

void BM_BusRoundTrip(benchmark::State &state)
{
    test::IsolatedEnvironment environment;
    registerClasses();
    EchoHost host;
    if (skipOnError(state, host.failure, "create"))
        return;
    constexpr int kBatch = 200;
    while (state.KeepRunningBatch(kBatch)) {
        if (skipOnError(state, host.roundTrips(kBatch), "Calls"))
            return;
    }
}
BENCHMARK(BM_BusRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BusMenuBuild(benchmark::State &state)
{
    test::IsolatedEnvironment environment;
    registerClasses();
    storePrograms(int(state.range(0)));
    Host host(kQuelvar);
    EchoHost echo;
    if (skipOnError(state, host.failure, "create") || skipOnError(state, echo.failure, "create"))
        return;

    QElapsedTimer timer;
    qint64 nanoseconds = 0;
    qint64 roundTripNanoseconds = 0;
    qint64 hostCalls = 0;
    qint64 builds = 0;
    for (auto _ : state) {
        const qint64 served = host.connection->link()->callsServed();
        timer.start();
        const Outcome connected = host.connectAddIn();
        nanoseconds += timer.nsecsElapsed();
        const qint64 calls = host.connection->link()->callsServed() - served;
        hostCalls += calls;
        ++builds;
        state.PauseTiming();
        // As many empty round trips, right after, so that both meet the same load.
        timer.start();
        const Outcome echoed = echo.roundTrips(int(calls));
        roundTripNanoseconds += timer.nsecsElapsed();
        if (skipOnError(state, echoed, "Calls"))
            return;
        const bool complete
            = hostmodel::describeMenu(&host.menu).size() == 1 + int(state.range(0)) + 2;
        const Outcome disconnected = test::waitForCompletion(
            [&](Completion done) { host.connection->disconnectAddIn(0, done); });
        deleteLaterObjects();
        state.ResumeTiming();
        if (skipOnError(state, connected, "ConnectAddIn")
            || skipOnError(state, disconnected, "DisconnectAddIn"))
            return;
        if (!complete || !host.errorOutput().isEmpty()) {
            state.SkipWithError(
                ("the build did not complete cleanly: " + host.errorOutput()).toUtf8().constData());
            return;
        }
    }
    state.counters["host_calls"] = double(hostCalls) / double(builds);
    state.counters["per_call_us"] = double(nanoseconds) * 1e-3 / double(hostCalls);
    state.counters["round_trip_us"] = double(roundTripNanoseconds) * 1e-3 / double(hostCalls);
    state.counters["goal_ratio"] = double(nanoseconds) / double(roundTripNanoseconds);
}
BENCHMARK(BM_BusMenuBuild)->Arg(99)->Unit(benchmark::kMillisecond)->UseRealTime();

// Creates progId's object and connects it between startTimer and stopTimer; then unloads it,
// with the benchmark's own timing paused.
Outcome activateOnce(benchmark::State &state,
                     const QString &progId,
                     const std::shared_ptr<host::HostApplication> &application,
                     const std::function<void()> &startTimer,
                     const std::function<void()> &stopTimer)
{
    auto connection = std::make_unique<AddInConnection>();
    connection->setHeadless(true);
    startTimer();
    const Outcome created
        = test::waitForCompletion([&](Completion done) { connection->create(progId, done); });
    const Outcome connected = created ? created : test::waitForCompletion([&](Completion done) {
        connection->connectAddIn(application, done);
    });
    stopTimer();
    state.PauseTiming();
    test::waitForCompletion([&](Completion done) { connection->unload(done); });
    connection.reset();
    deleteLaterObjects();
    state.ResumeTiming();
    return connected;
}

void activation(benchmark::State &state, const QString &progId)
{
    test::IsolatedEnvironment environment;
    registerClasses();
    QMenu menu;
    const auto application = std::make_shared<hostmodel::ModelApplication>(&menu);
    for (auto _ : state) {
        if (skipOnError(state,
                        activateOnce(
                            state, progId, application, [] {}, [] {}),
                        "create and ConnectAddIn"))
            return;
    }
}

void BM_Activation(benchmark::State &state)
{
    activation(state, kQuelvar);
}
void BM_ActivationFloor(benchmark::State &state)
{
    activation(state, kFloor);
}
void BM_ActivationFloorGui(benchmark::State &state)
{
    activation(state, kFloorGui);
}
BENCHMARK(BM_Activation)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ActivationFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ActivationFloorGui)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ActivationCompared(benchmark::State &state)
{
    test::IsolatedEnvironment environment;
    registerClasses();
    QMenu menu;
    const auto application = std::make_shared<hostmodel::ModelApplication>(&menu);
    const QString kinds[] = {kQuelvar, kFloor, kFloorGui};
    qint64 nanoseconds[3] = {};
    QElapsedTimer timer;
    for (auto _ : state) {
        for (int kind = 0; kind < 3; ++kind) {
            const Outcome outcome = activateOnce(
                state,
                kinds[kind],
                application,
                [&] { timer.start(); },
                [&] { nanoseconds[kind] += timer.nsecsElapsed(); });
            if (skipOnError(state, outcome, "create and ConnectAddIn"))
                return;
        }
    }
    const auto milliseconds = [&](int kind) {
        return double(nanoseconds[kind]) * 1e-6 / double(state.iterations());
    };
    state.counters["addin_ms"] = milliseconds(0);
    state.counters["floor_ms"] = milliseconds(1);
    state.counters["floor_gui_ms"] = milliseconds(2);
    state.counters["ratio"] = milliseconds(0) / milliseconds(1);
    state.counters["ratio_gui"] = milliseconds(0) / milliseconds(2);
}
BENCHMARK(BM_ActivationCompared)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

double residentKilobytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

// Whether host's add-in was created and connected.
bool connected(Host &host)
{
    return !host.failure && !host.connectAddIn();
}

void BM_IdleMemory(benchmark::State &state)
{
    test::IsolatedEnvironment environment;
    registerClasses();
    storePrograms(99);
    for (auto _ : state) {
        Host addIn(kQuelvar);
        Host floor(kFloor);
        Host floorGui(kFloorGui);
        if (!connected(addIn) || !connected(floor) || !connected(floorGui)) {
            state.SkipWithError("an add-in did not start or connect");
            return;
        }
        // All three sit idle for the same moment after their one call.
        QEventLoop idle;
        QTimer::singleShot(500, &idle, &QEventLoop::quit);
        idle.exec();
        const double addInKb = residentKilobytes(addIn.connection->processId());
        const double floorKb = residentKilobytes(floor.connection->processId());
        const double floorGuiKb = residentKilobytes(floorGui.connection->processId());
        if (addInKb == 0 || floorKb == 0 || floorGuiKb == 0) {
            state.SkipWithError("an add-in was gone before it was measured");
            return;
        }
        state.counters["addin_kB"] = addInKb;
        state.counters["floor_kB"] = floorKb;
        state.counters["floor_gui_kB"] = floorGuiKb;
        state.counters["ratio"] = addInKb / floorKb;
        state.counters["ratio_gui"] = addInKb / floorGuiKb;
    }
}
BENCHMARK(BM_IdleMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadGrowth(benchmark::State &state)
{
    test::IsolatedEnvironment environment;
    registerClasses();
    const QString path = bench::writeProgramList(files::settingsFilePath(platform::App::title()),
                                                 int(state.range(0)),
                                                 bench::Captions::Scattered);
    QMenu menu;
    const auto application = std::make_shared<hostmodel::ModelApplication>(&menu);
    constexpr int kFullMenuCalls = 206;
    QElapsedTimer timer;
    qint64 loadNanoseconds = 0;
    qint64 floorNanoseconds = 0;
    int errors = 0;
    int givenUp = 0;
    QString firstError;
    qsizetype menuLines = 0;
    // The add-in's messages (the slots' message of a list longer than the menu), counted.
    const QString messageFile = QDir(test::scratchFolder()).filePath(QStringLiteral("messages"));
    qsizetype messages = 0;
    for (auto _ : state) {
        auto connection = std::make_unique<AddInConnection>();
        connection->setHeadless(true);
        connection->setStandardErrorFile(messageFile);
        timer.start();
        const Outcome created
            = test::waitForCompletion([&](Completion done) { connection->create(kQuelvar, done); });
        const Outcome loaded = created ? created : test::waitForCompletion([&](Completion done) {
            connection->connectAddIn(application, done);
        });
        loadNanoseconds += timer.nsecsElapsed();
        state.PauseTiming();
        menuLines = hostmodel::describeMenu(&menu).size();
        test::waitForCompletion([&](Completion done) { connection->unload(done); });
        connection.reset();
        deleteLaterObjects();
        QFile said(messageFile);
        if (said.open(QIODevice::ReadOnly))
            messages += said.readAll().count("message: ");
        said.remove();
        if (loaded) {
            if (firstError.isEmpty())
                firstError = loaded->description();
            ++errors;
            givenUp += loaded->description().contains(QLatin1String("did not answer"));
        }
        timer.start();
        {
            EchoHost floor;
            const qsizetype read = bench::readAndSplit(path).size();
            benchmark::DoNotOptimize(read);
            if (skipOnError(state, floor.failure, "create")
                || skipOnError(state, floor.roundTrips(kFullMenuCalls), "Calls"))
                return;
            floorNanoseconds += timer.nsecsElapsed();
        }
        deleteLaterObjects();
        state.ResumeTiming();
    }
    const double iterations = double(state.iterations());
    state.counters["floor_ms"] = double(floorNanoseconds) * 1e-6 / iterations;
    state.counters["ratio"] = double(loadNanoseconds) / double(floorNanoseconds);
    state.counters["menu_lines"] = double(menuLines);
    state.counters["errors"] = errors;
    state.counters["given_up"] = givenUp;
    state.counters["messages"] = double(messages);
    if (!firstError.isEmpty())
        state.SetLabel(firstError.toStdString());
}
BENCHMARK(BM_LoadGrowth)
    ->Arg(10)
    ->Arg(100)
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK(BM_LoadGrowth)
    ->Arg(1'000'000)
    ->Arg(2'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

} // namespace
