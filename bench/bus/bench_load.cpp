// The load and the live menu as the list grows, each against the least add-in that builds the
// same menu (quelvar-bench-floor-menu, floor.cpp: one read of the list, views into its bytes, a
// partial sort of the 99 shown, only those decoded, and the same host calls in the same order),
// the two run in turn in every iteration (the order turning), so that a shared machine's load
// falls on both alike:
//  BM_LoadGrowth/N  create "Quelvar.QuelvarClass" and ConnectAddIn with N stored programs, to
//                   the menu built; counters: floor_ms, ratio, peak_mb and floor_peak_mb (each
//                   add-in's peak resident memory, VmHWM, taken after its load), peak_ratio,
//                   menu_lines, the add-in's messages (the slots' message of a list longer than
//                   the menu), and how many loads ended in an error (errors; the first one as
//                   the label) or were given up as hung (given_up)
//  BM_LiveMenu/N    an outside save of the list (a new file renamed over it, a new first
//                   program) until the host's menu shows it, whole, against the quiet time the
//                   add-in waits for a change to settle (kListSettleMs) plus the floor's
//                   rebuild (AddMenuItems: its lines taken away, the list read, the lines added
//                   again with the same calls); counters: floor_ms, ratio
// Linux carries a process's resident high-water mark across exec: an add-in's peak at or below
// this benchmark's own is that, not the add-in's, so peak figures tell something for long lists
// only. All measure real time. QUELVAR_BENCH_QUELVAR names another build's quelvar to measure.

#include "bussupport.h"

#include "../files/floors.h"

#include "support/isolation.h"
#include "support/waitforcompletion.h"

#include "addin/listfollower.h"
#include "addin/registration.h"
#include "files/settings.h"
#include "platform/appinfo.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace quelvar;
using namespace quelvar::bench;
using automation::AddInConnection;
using automation::Completion;
using automation::Outcome;

namespace {

const QString kQuelvar = QString::fromLatin1(addin::kProgId);
constexpr int kShownLines = 99 + 2;

QString writeList(int count)
{
    return bench::writeProgramList(
        files::settingsFilePath(platform::App::title()), count, bench::Captions::Scattered);
}

struct Load
{
    double seconds = 0;
    double peakKb = 0;
    qsizetype menuLines = 0;
    Outcome outcome;
};

// Creates progId's add-in and connects it; then, untimed, takes its peak memory, the menu's
// lines, and unloads it.
Load load(const QString &progId, QMenu &menu, const QString &messageFile)
{
    const auto application = std::make_shared<hostmodel::ModelApplication>(&menu);
    auto connection = std::make_unique<AddInConnection>();
    connection->setHeadless(true);
    connection->setStandardErrorFile(messageFile);
    Load result;
    QElapsedTimer timer;
    timer.start();
    const Outcome created
        = test::waitForCompletion([&](Completion done) { connection->create(progId, done); });
    result.outcome = created ? created : test::waitForCompletion([&](Completion done) {
        connection->connectAddIn(application, done);
    });
    result.seconds = double(timer.nsecsElapsed()) * 1e-9;
    result.peakKb = peakKilobytes(connection->processId());
    result.menuLines = hostmodel::describeMenu(&menu).size();
    test::waitForCompletion([&](Completion done) { connection->unload(done); });
    connection.reset();
    deleteLaterObjects();
    menu.clear();
    return result;
}

void BM_LoadGrowth(benchmark::State &state)
{
    test::IsolatedEnvironment environment;
    registerClasses();
    writeList(int(state.range(0)));
    QMenu menu;
    double seconds = 0;
    double floorSeconds = 0;
    double peakKb = 0;
    double floorPeakKb = 0;
    int errors = 0;
    int givenUp = 0;
    QString firstError;
    qsizetype menuLines = 0;
    // The add-in's messages (the slots' message of a list longer than the menu), counted.
    const QString messageFile = QDir(test::scratchFolder()).filePath(QStringLiteral("messages"));
    qsizetype messages = 0;
    int round = 0;
    for (auto _ : state) {
        Load quelvar;
        Load floor;
        for (int step = 0; step < 2; ++step) {
            if ((step + round) % 2 == 0)
                quelvar = load(kQuelvar, menu, messageFile);
            else
                floor = load(kFloorMenu, menu, QString());
        }
        ++round;
        state.SetIterationTime(quelvar.seconds);
        seconds += quelvar.seconds;
        floorSeconds += floor.seconds;
        peakKb = std::max(peakKb, quelvar.peakKb);
        floorPeakKb = std::max(floorPeakKb, floor.peakKb);
        menuLines = quelvar.menuLines;
        if (skipOnError(state, floor.outcome, "the floor's load"))
            return;
        QFile said(messageFile);
        if (said.open(QIODevice::ReadOnly))
            messages += said.readAll().count("message: ");
        said.remove();
        if (const Outcome &loaded = quelvar.outcome) {
            if (firstError.isEmpty())
                firstError = loaded->description();
            ++errors;
            givenUp += loaded->description().contains(QLatin1String("did not answer"));
        }
    }
    const double iterations = double(state.iterations());
    state.counters["floor_ms"] = floorSeconds * 1e3 / iterations;
    state.counters["ratio"] = seconds / floorSeconds;
    state.counters["peak_mb"] = peakKb / 1e3;
    state.counters["floor_peak_mb"] = floorPeakKb / 1e3;
    state.counters["peak_ratio"] = peakKb / floorPeakKb;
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
    ->Iterations(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGrowth)
    ->Arg(100'000)
    ->Iterations(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGrowth)
    ->Arg(1'000'000)
    ->Arg(2'000'000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Whether the add-in's submenu (the first entry of menu) shows first as its first line and is
// whole: as many lines as the list gives, the About line last.
bool showsWhole(const QMenu &menu, const QString &first, qsizetype lines)
{
    const QAction *submenu = menu.actions().value(0);
    if (!submenu || !submenu->menu())
        return false;
    const QList<QAction *> actions = submenu->menu()->actions();
    return actions.size() == lines && actions.first()->text().contains(first)
           && actions.last()->text().contains(QLatin1String("About"));
}

// Runs the event loop until done() or a minute has passed; gives how long it took, in seconds,
// or -1 when it did not come.
template<typename Done> double waitUntil(const Done &done)
{
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || timer.hasExpired(60'000))
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    return done() ? double(timer.nsecsElapsed()) * 1e-9 : -1;
}

void BM_LiveMenu(benchmark::State &state)
{
    test::IsolatedEnvironment environment;
    registerClasses();
    const int count = int(state.range(0));
    const QString path = writeList(count);
    QFile listFile(path);
    listFile.open(QIODevice::ReadOnly);
    const QByteArray entries = listFile.readAll().sliced(qstrlen("[Programs]\n"));
    listFile.close();
    const qsizetype lines = std::min(count + 1, 99) + 2;
    Host quelvar(kQuelvar);
    Host floor(kFloorMenu);
    if (skipOnError(state, quelvar.failure, "create") || skipOnError(state, floor.failure, "create")
        || skipOnError(state, quelvar.connectAddIn(), "ConnectAddIn")
        || skipOnError(state, floor.connectAddIn(), "the floor's ConnectAddIn"))
        return;
    // A new version of the list, written beside it and renamed over it: one event, as a save.
    const QString staged = QDir(test::scratchFolder()).filePath(QStringLiteral("staged.ini"));
    double seconds = 0;
    double floorSeconds = 0;
    int round = 0;
    for (auto _ : state) {
        const QString first = QStringLiteral("AAAA live %1").arg(round);
        QFile next(staged);
        next.open(QIODevice::WriteOnly | QIODevice::Truncate);
        next.write("[Programs]\n" + first.toUtf8() + "=/bin/true\n");
        next.write(entries);
        next.close();
        double live = 0;
        double rebuild = 0;
        for (int step = 0; step < 2; ++step) {
            if ((step + round) % 2 == 0) {
                QElapsedTimer timer;
                timer.start();
                std::rename(QFile::encodeName(staged).constData(),
                            QFile::encodeName(path).constData());
                if (waitUntil([&] { return showsWhole(quelvar.menu, first, lines); }) < 0) {
                    state.SkipWithError("the menu did not show the outside change");
                    return;
                }
                live = double(timer.nsecsElapsed()) * 1e-9;
            } else {
                QElapsedTimer timer;
                timer.start();
                if (skipOnError(
                        state, floor.call(QStringLiteral("AddMenuItems")), "the floor's rebuild"))
                    return;
                rebuild = double(timer.nsecsElapsed()) * 1e-9;
            }
        }
        ++round;
        state.SetIterationTime(live);
        seconds += live;
        floorSeconds += addin::kListSettleMs * 1e-3 + rebuild;
    }
    state.counters["floor_ms"] = floorSeconds * 1e3 / double(state.iterations());
    state.counters["ratio"] = seconds / floorSeconds;
}
BENCHMARK(BM_LiveMenu)
    ->Arg(10)
    ->Arg(10'000)
    ->Iterations(6)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveMenu)
    ->Arg(1'000'000)
    ->Arg(2'000'000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
