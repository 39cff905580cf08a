// quelvar --add and --delete as the list grows, against two floors run in turn with the command
// in every iteration (the order turning), so that a shared machine's load falls on all alike:
//  floor_ms     bench-growth-plain: the least a program does to change one line of the file
//               and lose nothing (read whole, write the bytes around the line straight from the
//               buffer read, fsync, rename, fsync the folder), in plain C++
//  empty_qt_ms  an empty QCoreApplication's start and end, which a Qt program cannot avoid
//  ratio        command / plain floor: what counts for long lists, where the file is the work
//  ratio_qt     command / (plain floor + empty Qt start): what counts for short ones
//  BM_Add/N     a new caption the first time, then the same caption with its command changed
//  BM_Delete/N  a caption in the middle of the list, the file put back (and synced) before
//               every run
// The command and the floor see the same file, put in place before each run and not timed.
// QUELVAR_BENCH_QUELVAR names another build's quelvar to measure instead of this one's.

#include "growthsupport.h"

#include "support/isolation.h"

#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <unistd.h>

using namespace quelvar;

namespace {

const QString kPlain = QStringLiteral(QUELVAR_GROWTH_PLAIN);
const QString kEmptyQt = QStringLiteral(QUELVAR_GROWTH_EMPTY_QT);

template<typename Prepare>
void compare(benchmark::State &state,
             const QStringList &command,
             const QStringList &floor,
             const Prepare &prepare)
{
    test::IsolatedEnvironment environment;
    bench::useLocale(QStringLiteral("C.UTF-8"));
    const QString file = bench::writeProgramList(int(state.range(0)), bench::Shape::Mixed);
    const QString quelvar = bench::quelvarExecutable();
    bench::Totals totals;
    double plain = 0;
    double emptyQt = 0;
    for (auto _ : state) {
        const bool ran = bench::runInTurn(
            state,
            totals,
            [&] {
                prepare(file);
                return bench::run(quelvar, command);
            },
            [&] {
                prepare(file);
                return bench::run(kPlain, floor);
            },
            kEmptyQt,
            plain,
            emptyQt);
        if (!ran)
            return;
    }
    state.counters["floor_ms"] = totals.mean(plain);
    state.counters["empty_qt_ms"] = totals.mean(emptyQt);
    state.counters["ratio"] = totals.command / plain;
    state.counters["ratio_qt"] = totals.command / (plain + emptyQt);
    bench::reportPeak(state, totals, file);
}

void BM_Add(benchmark::State &state)
{
    int round = 0;
    const QString caption = QStringLiteral("Added program");
    QStringList command{QStringLiteral("--add"), caption, QString()};
    QStringList floor{QStringLiteral("add"), caption, QString()};
    compare(state, command, floor, [&](const QString &) {
        const QString program
            = ++round % 2 ? QStringLiteral("/bin/true") : QStringLiteral("/bin/false");
        command[2] = program;
        floor[2] = program;
    });
}

void BM_Delete(benchmark::State &state)
{
    const QString victim = bench::caption(bench::Shape::Mixed, int(state.range(0)) / 2);
    const auto putBack = [](const QString &file) {
        const QString kept = file + QStringLiteral(".kept");
        if (!QFileInfo::exists(kept))
            QFile::copy(file, kept);
        QFile::remove(file);
        QFile::copy(kept, file);
        // The copy's dirty pages would otherwise be written out by whichever fsync comes next
        // (ext4 commits them with its journal), charging the preparation to the run it precedes.
        QFile copy(file);
        if (copy.open(QIODevice::ReadOnly))
            ::fsync(copy.handle());
    };
    compare(
        state, {QStringLiteral("--delete"), victim}, {QStringLiteral("delete"), victim}, putBack);
}

// Short lists by time, long ones by count, so that the program ends in about a minute.
#define GROWTH(name)                                                                               \
    BENCHMARK(name)->Arg(10)->Arg(1000)->MinTime(0.3)->UseManualTime()->Unit(                      \
        benchmark::kMillisecond);                                                                  \
    BENCHMARK(name)->Arg(100'000)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);  \
    BENCHMARK(name)->Arg(1'000'000)->Arg(2'000'000)->Iterations(3)->UseManualTime()->Unit(         \
        benchmark::kMillisecond)

GROWTH(BM_Add);
GROWTH(BM_Delete);

} // namespace
