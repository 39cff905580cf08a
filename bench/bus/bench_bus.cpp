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
//  BM_ActivationCompared  the three in turn in every iteration, with the menu floor (the least
//                         add-in that builds Quelvar's menu, floor.cpp), so that a shared
//                         machine's load falls on all of them alike: their mean times and ratios
//                         as counters; ratio_gui, against the bare QApplication add-in, is the
//                         goal's (1.30)
//  BM_IdleMemory          resident size of the idle add-in after ConnectAddIn with 99 programs,
//                         and of the floors after their one call; idle_cpu_ms, the CPU time the
//                         idle add-in spends in two seconds, which should be none
// The load as the list grows and the live menu are bench_load's. All measure real time: most of
// the work is in the other process. The machines these run on are shared: compare medians of
// --benchmark_repetitions=5. QUELVAR_BENCH_QUELVAR names another build's quelvar to measure.

#include "bussupport.h"

#include "support/isolation.h"
#include "support/waitforcompletion.h"

#include "addin/registration.h"
#include "store/programstore.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace quelvar;
using namespace quelvar::bench;
using automation::AddInConnection;
using automation::Completion;
using automation::Outcome;

namespace {

const QString kQuelvar = QString::fromLatin1(addin::kProgId);

void storePrograms(int count)
{
    for (int i = 0; i < count; ++i)
        store::saveProgram(
            {QStringLiteral("Program %1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("/bin/true")});
}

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
    const QString kinds[] = {kQuelvar, kFloor, kFloorGui, kFloorMenu};
    qint64 nanoseconds[4] = {};
    QElapsedTimer timer;
    for (auto _ : state) {
        for (int kind = 0; kind < 4; ++kind) {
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
    state.counters["floor_menu_ms"] = milliseconds(3);
    state.counters["ratio"] = milliseconds(0) / milliseconds(1);
    state.counters["ratio_gui"] = milliseconds(0) / milliseconds(2);
    state.counters["ratio_menu"] = milliseconds(0) / milliseconds(3);
}
BENCHMARK(BM_ActivationCompared)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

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
        // Idle: no timer, no poll. The CPU time the add-in spends in two seconds after that.
        const qint64 pid = addIn.connection->processId();
        const double before = cpuMilliseconds(pid);
        QTimer::singleShot(2000, &idle, &QEventLoop::quit);
        idle.exec();
        const double after = cpuMilliseconds(pid);
        if (before < 0 || after < 0) {
            state.SkipWithError("the add-in was gone before its CPU time was measured");
            return;
        }
        state.counters["idle_cpu_ms"] = after - before;
    }
}
BENCHMARK(BM_IdleMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
